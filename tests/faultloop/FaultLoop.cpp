// Fails the disk under a scripted session, once per I/O call, and checks after each run what the
// user was told and what the files hold.
//
//   tallisk-faultloop [--every K] [--first N] [--last N] [--verbose]
//
// A session starts the app's stores as the app does, adds an operation, edits one, deletes one,
// renames a custom category, sets this month's limits (one of them to zero, which deletes a budget)
// and syncs with a loopback server, each through the screen models the screens use. A first pass
// fails nothing and counts the calls through which SQLite opens, writes, syncs and truncates the
// store's and the preferences' files. Then, for every N (every K-th with --every), the session runs
// again from the same files and server with the N-th call failing: a write once as a full disk and
// once as an I/O error, any other call once, and finally every call from the N-th on failing until
// the session ends. After each step the checker requires:
//   - a step the app refused (a deletion not journaled, limits not saved, a sync that failed) came
//     with a text on its screen;
//   - while the home screen's store line is empty, the store file holds every change the user made
//     (a second connection reads it), and the preferences file holds what the app's preferences say;
// and after the session (the disk working again):
//   - the next change the user makes saves everything still pending, the store line clears, and the
//     next sync succeeds and leaves the server with every change;
//   - the store and the preferences reopen, nothing was set aside, and they hold every change the
//     app accepted and nothing it refused.
// Each run also checks that the N-th call was the same kind of call as in the counting pass, so
// that what one run tests is what the count promised.

#include "App/Budgets/BudgetEditorModel.h"
#include "App/Categories/CategoryEditorModel.h"
#include "App/Operations/AddTransactionModel.h"
#include "App/Operations/TransactionListModel.h"
#include "App/Runtime/TalliskWatchApp.h"
#include "App/ScreenKit/CurrencyContextProvider.h"
#include "App/ScreenKit/LedgerStore.h"
#include "App/ScreenKit/ScreenEnvironment.h"
#include "App/Settings/ServerAccountModel.h"
#include "Models/CustomCategory.h"
#include "Models/FinanceTransaction.h"
#include "Models/MonthlyBudget.h"
#include "Platform/Calendar.h"
#include "Platform/DeviceLocale.h"
#include "Platform/KeychainInMemory.h"
#include "Platform/Preferences.h"
#include "Platform/RecordStore/RecordContainer.h"
#include "Shared/ServerSync/Account/KeychainStore.h"
#include "Shared/ServerSync/Account/ServerAccountStore.h"
#include "Shared/ServerSync/Wire/ServerCoding.h"
#include "Shared/ServerSync/Wire/SyncPayloads.h"
#include "Shared/TalliskModelContainer.h"
#include "Utilities/Money.h"
#include "tests/support/FakeSyncServer.h"
#include "tests/support/FakeTalliskServer.h"
#include "tests/support/SqliteFaultInjector.h"
#include "tests/support/StoreFixtures.h"
#include "tests/support/SyncTestSupport.h"
#include "tests/support/TestSandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeZone>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

const QString kDone = QStringLiteral("Синхронизация завершена.");
const QString kCoffee = QStringLiteral("Кофе");
const QString kCoffeeRenamed = QStringLiteral("Кофе и чай");
const QString kFood = QStringLiteral("Продукты");
const QString kTransport = QStringLiteral("Транспорт");
// The operations of the session by their notes: the stored ones, the one the session adds, the
// one another device adds on the server, and the one added once the disk works again.
const QString kEdited = QStringLiteral("A");
const QString kCoffeeOperation = QStringLiteral("B");
const QString kDeleted = QStringLiteral("C");
const QString kAdded = QStringLiteral("added");
const QString kRemote = QStringLiteral("remote");
const QString kAfter = QStringLiteral("after");

QTimeZone zone() { return QTimeZone("Europe/Moscow"); }

Instant at(int year, int month, int day, int hour, int minute = 0)
{
    return Instants::fromMillis(QDateTime(QDate(year, month, day), QTime(hour, minute), zone()).toMSecsSinceEpoch());
}

const Instant kMonthStart = at(2024, 5, 1, 0);
const Instant kBaselineTime = at(2024, 5, 17, 12);
const Instant kRemoteTime = at(2024, 5, 17, 12, 30);
const Instant kSessionTime = at(2024, 5, 17, 13);

// What the files should hold: operations by note (amount in cents, category), custom category
// names, and this month's limits by category (cents).
struct Ledger {
    std::map<QString, std::pair<qint64, QString>> operations;
    std::set<QString> categories;
    std::map<QString, qint64> limits;

    friend bool operator==(const Ledger&, const Ledger&) = default;
};

std::string describe(const Ledger& ledger)
{
    std::string text = "operations {";
    for (const auto& [note, value] : ledger.operations)
        text += " " + note.toStdString() + "=" + std::to_string(value.first) + "/" + value.second.toStdString();
    text += " } categories {";
    for (const QString& name : ledger.categories)
        text += " " + name.toStdString();
    text += " } limits {";
    for (const auto& [name, cents] : ledger.limits)
        text += " " + name.toStdString() + "=" + std::to_string(cents);
    return text + " }";
}

Ledger readLedger(RecordContext& context)
{
    Ledger ledger;
    for (const auto& t : context.fetch(FetchDescriptor<FinanceTransaction>{}))
        ledger.operations[t->note()] = {Money::cents(t->amount()), t->categoryName()};
    for (const auto& c : context.fetch(FetchDescriptor<CustomCategory>{}))
        ledger.categories.insert(c->name());
    for (const auto& b : context.fetch(FetchDescriptor<MonthlyBudget>{}))
        if (b->monthStart() == kMonthStart)
            ledger.limits[b->categoryName()] = Money::cents(b->limit());
    return ledger;
}

// The ledger as the server holds it after a sync.
Ledger serverLedger(const FakeSyncServer& server)
{
    Ledger ledger;
    for (const SyncChange& change : server.records()) {
        if (change.deleted || !change.payload)
            continue;
        const QJsonObject payload = QJsonDocument::fromJson(*change.payload).object();
        if (change.entity == QLatin1String("transaction"))
            ledger.operations[payload.value(QStringLiteral("note")).toString()] = {
                Money::cents(payload.value(QStringLiteral("amount")).toDouble()), payload.value(QStringLiteral("categoryName")).toString()};
        else if (change.entity == QLatin1String("category"))
            ledger.categories.insert(payload.value(QStringLiteral("name")).toString());
        else if (change.entity == QLatin1String("budget"))
            ledger.limits[payload.value(QStringLiteral("categoryName")).toString()] = Money::cents(payload.value(QStringLiteral("limit")).toDouble());
    }
    return ledger;
}

using Values = std::map<QString, Preferences::Value>;

Values valuesOf(const Preferences& preferences)
{
    Values values;
    for (const QString& key : preferences.keys())
        values[key] = *preferences.value(key);
    return values;
}

QString preferencesPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/preferences.sqlite");
}

QStringList filesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

void emptyFolder(const QString& dir)
{
    QDir().mkpath(dir);
    for (const QString& name : filesIn(dir))
        QFile::remove(dir + u'/' + name);
}

void copyFolder(const QString& from, const QString& to)
{
    emptyFolder(to);
    for (const QString& name : filesIn(from))
        QFile::copy(from + u'/' + name, to + u'/' + name);
}

struct Run {
    // The scripted session, or closing the app's stores and preferences at its end.
    enum class Phase { session, closing };
    Phase phase = Phase::session;
    std::int64_t call = 0;
    SqliteFaultInjector::Error error = SqliteFaultInjector::Error::ioError;
    bool persistent = false;

    std::string label() const
    {
        if (call == 0)
            return "counting pass";
        return std::string(phase == Phase::closing ? "closing, " : "") + "call " + std::to_string(call) +
               (persistent ? " and every later one" : "") +
               (error == SqliteFaultInjector::Error::diskFull ? " (disk full)" : " (I/O error)");
    }
};

// What one run found.
struct Outcome {
    std::vector<std::string> failures;
    bool shown = false;
    bool fired = false;
    // The file whose call failed first.
    std::string file;
};

class FaultLoop {
public:
    FaultLoop() : m_injector(SqliteFaultInjector::install()) {}

    void prepareBaseline();
    Outcome run(const Run& run);
    const std::vector<SqliteFaultInjector::Kind>& countedKinds(Run::Phase phase) const
    {
        return phase == Run::Phase::session ? m_kinds : m_closingKinds;
    }

private:
    void restoreBaseline();
    void seedServer();
    std::shared_ptr<KeychainInMemory> signedInKeychain() const;
    void tick() { m_now += 1s; Clock::setNowForTesting(m_now); }

    SqliteFaultInjector& m_injector;
    FakeTalliskServer m_http;
    std::unique_ptr<FakeSyncServer> m_server;
    std::vector<SyncChange> m_serverSeed;
    QTemporaryDir m_baseline;
    QString m_dataDir;
    QString m_configDir;
    QString m_editedID;
    QString m_deletedID;
    QString m_categoryID;
    Ledger m_baselineLedger;
    Values m_baselinePreferences;
    Instant m_now{};
    std::vector<SqliteFaultInjector::Kind> m_kinds;
    std::vector<SqliteFaultInjector::Kind> m_closingKinds;
};

std::shared_ptr<KeychainInMemory> FaultLoop::signedInKeychain() const
{
    auto keychain = std::make_shared<KeychainInMemory>();
    keychain->add(KeychainStore::service, ServerAccountStore::sessionKey,
                  ServerCoding::encode(ServerSession{QStringLiteral("access"), QStringLiteral("refresh"), kSessionTime + 24h,
                                                     ServerUser{QStringLiteral("user-1"), QStringLiteral("anna@example.com")}}));
    return keychain;
}

void FaultLoop::seedServer()
{
    // The new server takes the old one's handlers over before the old one goes.
    auto fresh = std::make_unique<FakeSyncServer>(m_http);
    m_server = std::move(fresh);
    for (const SyncChange& change : m_serverSeed)
        m_server->store(change);
}

// The files every run starts from: a ledger synced once, after which another device added an
// operation on the server.
void FaultLoop::prepareBaseline()
{
    m_dataDir = RecordContainer::directory();
    m_configDir = QFileInfo(preferencesPath()).path();
    emptyFolder(m_dataDir);
    emptyFolder(m_configDir);
    m_now = kBaselineTime;
    Clock::setNowForTesting(m_now);
    m_server = std::make_unique<FakeSyncServer>(m_http);
    {
        Preferences preferences(preferencesPath());
        Preferences::setStandardForTesting(&preferences);
        preferences.setString(ServerAccountStore::serverKey, m_http.address());
        ServerAccountStore account(preferences, signedInKeychain());
        account.setRequestTimeoutForTesting(10s);
        {
            TalliskWatchApp app(preferences, account);
            RecordContext& context = app.store()->context();
            const auto add = [&](const QString& note, double amount, const QString& category) {
                const QUuid id = QUuid::createUuid();
                auto t = std::make_shared<FinanceTransaction>(id, amount, m_now, note, category, QStringLiteral("cart.fill"), QString(),
                                                              QStringLiteral("auto"), false, TransactionKind::expense, std::nullopt,
                                                              std::nullopt, m_now);
                t->setSyncID(id.toString(QUuid::WithoutBraces).toLower());
                context.insert(t);
                return id.toString(QUuid::WithoutBraces);
            };
            m_editedID = add(kEdited, 100, kFood);
            add(kCoffeeOperation, 200, kCoffee);
            m_deletedID = add(kDeleted, 300, kTransport);
            const QUuid categoryID = QUuid::createUuid();
            auto category = std::make_shared<CustomCategory>(categoryID, kCoffee, QStringLiteral("cup.and.saucer.fill"), QString(),
                                                             QStringLiteral("orange"), TransactionKind::expense, m_now, m_now);
            category->setSyncID(categoryID.toString(QUuid::WithoutBraces).toLower());
            context.insert(category);
            m_categoryID = categoryID.toString(QUuid::WithoutBraces);
            for (const auto& [name, limit] : {std::pair{kFood, 3000.0}, std::pair{kTransport, 1000.0}}) {
                const QUuid id = QUuid::createUuid();
                auto budget = std::make_shared<MonthlyBudget>(id, name, QStringLiteral("cart.fill"), QString(), limit, kMonthStart, m_now);
                budget->setSyncID(id.toString(QUuid::WithoutBraces).toLower());
                context.insert(budget);
            }
            context.save();
            runTask(account.sync(&context));
            if (account.message() != kDone)
                qFatal("The baseline sync failed: %s", qUtf8Printable(account.message().value_or(QString())));
            m_baselineLedger = readLedger(context);
        }
        m_baselinePreferences = valuesOf(preferences);
        Preferences::setStandardForTesting(nullptr);
    }
    SyncChange remote{QStringLiteral("transaction"), QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(), false, kRemoteTime};
    remote.payload = ServerCoding::payload(TransactionPayload{777, kRemoteTime, kRemote, kFood, QStringLiteral("cart.fill"), QString(),
                                                              QStringLiteral("orange"), false, QStringLiteral("expense")},
                                           std::nullopt);
    m_server->store(remote);
    m_serverSeed = m_server->records();
    copyFolder(m_dataDir, m_baseline.path() + QStringLiteral("/data"));
    copyFolder(m_configDir, m_baseline.path() + QStringLiteral("/config"));
}

void FaultLoop::restoreBaseline()
{
    copyFolder(m_baseline.path() + QStringLiteral("/data"), m_dataDir);
    copyFolder(m_baseline.path() + QStringLiteral("/config"), m_configDir);
}

Outcome FaultLoop::run(const Run& plan)
{
    Outcome outcome;
    const auto fail = [&](const std::string& what) { outcome.failures.push_back(what); };
    restoreBaseline();
    seedServer();
    m_now = kSessionTime;
    Clock::setNowForTesting(m_now);

    // The ledger the app accepted so far. The remote operation arrives with a sync: it may be
    // there or not until one has succeeded.
    Ledger expected = m_baselineLedger;
    bool remoteArrived = false;
    bool remoteMayHaveArrived = false;
    bool recovery = false;

    m_injector.reset();
    if (plan.call > 0 && plan.phase == Run::Phase::session)
        m_injector.arm(plan.call, plan.error, plan.persistent);

    auto preferences = std::make_unique<Preferences>(preferencesPath());
    Preferences::setStandardForTesting(preferences.get());
    // A preferences file the disk failed to open stays as it was, and this run has none: no server
    // address, no journal to record a deletion in.
    const bool preferencesLost = !preferences->isWritable();
    auto account = std::make_unique<ServerAccountStore>(*preferences, signedInKeychain());
    account->setRequestTimeoutForTesting(10s);
    auto app = std::make_unique<TalliskWatchApp>(*preferences, *account);
    LedgerStore* store = app->store();
    CurrencyContextProvider currency;
    currency.setStore(store);
    ScreenEnvironment environment;
    environment.setStore(store);
    environment.setCurrencyContext(&currency);
    environment.setAccount(account.get());

    // Every text the screens showed about a problem.
    std::vector<QString> texts;
    const auto noteText = [&](const QString& text) {
        if (!text.isEmpty())
            texts.push_back(text);
    };
    QObject::connect(store, &LedgerStore::problemChanged, [&] { noteText(store->problem()); });
    QObject::connect(account.get(), &ServerAccountStore::messageChanged, [&] {
        const QString message = account->message().value_or(QString());
        if (message != kDone)
            noteText(message);
    });
    noteText(store->problem());
    recovery = store->container()->configuration().isStoredInMemoryOnly;
    if (recovery && store->problem().isEmpty())
        fail("the store opened in memory without a word");

    // What a second connection finds in the files, read with the disk working.
    const auto checkFiles = [&](const std::string& step) {
        SqliteFaultInjector::Pause pause;
        if (!recovery && store->problem().isEmpty()) {
            try {
                auto second = RecordContainer::open(TalliskModelContainer::schema(), StoreConfiguration{});
                Ledger found = readLedger(second->mainContext());
                Ledger wanted = expected;
                if (remoteMayHaveArrived && !remoteArrived && found.operations.count(kRemote))
                    wanted.operations[kRemote] = found.operations[kRemote];
                if (found != wanted)
                    fail(step + ": the store line is empty, but the file holds " + describe(found) + " where the screens hold " +
                         describe(wanted));
            } catch (const StoreError& error) {
                fail(step + ": a second connection cannot open the store: " + error.what());
            }
        }
        Preferences second(preferencesPath());
        const Values onDisk = valuesOf(second);
        if (onDisk != (preferencesLost ? m_baselinePreferences : valuesOf(*preferences)))
            fail(step + ": the preferences file holds other values than the app's preferences");
    };
    const auto finishStep = [&](const std::string& step) {
        finishEventLoopTurn();
        tick();
        checkFiles(step);
    };
    checkFiles("start");

    // Add an operation.
    {
        AddTransactionModel add;
        add.setEnvironment(&environment);
        add.setAmount(250);
        add.setNote(kAdded);
        add.setCategoryName(kFood);
        if (!add.save())
            fail("adding: the form refused a valid operation");
        else
            expected.operations[kAdded] = {25000, kFood};
        finishStep("adding");
    }

    // Edit one.
    {
        AddTransactionModel edit;
        edit.setEnvironment(&environment);
        edit.setTransactionID(m_editedID);
        if (edit.isEditing()) {
            edit.setAmount(999);
            if (!edit.save())
                fail("editing: the form refused a valid amount");
            else
                expected.operations[kEdited].first = 99900;
        } else if (!recovery) {
            fail("editing: the stored operation was not found");
        }
        finishStep("editing");
    }

    // Delete one from the list.
    {
        TransactionListModel list;
        list.setEnvironment(&environment);
        int row = -1;
        for (int i = 0; i < list.rowCount(); ++i)
            if (list.data(list.index(i), TransactionListModel::RecordIDRole).toString() == m_deletedID)
                row = i;
        if (row >= 0) {
            if (list.remove(row))
                expected.operations.erase(kDeleted);
            else if (list.problem().isEmpty())
                fail("deleting: refused without a word");
            else
                noteText(list.problem());
        } else if (!recovery) {
            fail("deleting: the stored operation is not listed");
        }
        finishStep("deleting");
    }

    // Rename the custom category.
    {
        CategoryEditorModel editor;
        editor.setEnvironment(&environment);
        editor.setCategoryID(m_categoryID);
        if (editor.isEditing()) {
            editor.setName(kCoffeeRenamed);
            if (editor.save()) {
                expected.categories.erase(kCoffee);
                expected.categories.insert(kCoffeeRenamed);
                expected.operations[kCoffeeOperation].second = kCoffeeRenamed;
            } else {
                fail("renaming: refused without a word");
            }
        } else if (!recovery) {
            fail("renaming: the stored category was not found");
        }
        finishStep("renaming");
    }

    // Raise one limit of this month and take another away.
    {
        BudgetEditorModel editor;
        editor.setEnvironment(&environment);
        editor.setMonthStart(QDateTime::fromMSecsSinceEpoch(Instants::toMicros(kMonthStart) / 1000, QTimeZone::utc()));
        editor.componentComplete();
        editor.setLimit(kFood, 5000);
        editor.setLimit(kTransport, 0);
        const bool complete = editor.save();
        expected.limits[kFood] = 500000;
        if (complete)
            expected.limits.erase(kTransport);
        else if (editor.problem().isEmpty())
            fail("limits: a budget was kept without a word");
        else
            noteText(editor.problem());
        finishStep("limits");
    }

    // Sync from the server screen.
    {
        ServerAccountModel screen;
        screen.setEnvironment(&environment);
        runTask(screen.syncNow(false));
        remoteMayHaveArrived = true;
        if (screen.message() == kDone) {
            remoteArrived = true;
            expected.operations[kRemote] = {77700, kFood};
        } else if (screen.message().isEmpty()) {
            fail("syncing: the run ended without a word");
        }
        finishStep("syncing");
    }

    // Whether the armed call came, and was the call the counting pass saw there.
    const auto noteFired = [&](const std::vector<SqliteFaultInjector::Kind>& counted) {
        outcome.fired = m_injector.fired();
        outcome.file = outcome.fired ? QFileInfo(QString::fromStdString(m_injector.firstFailedFile())).fileName().toStdString() : std::string();
        if (outcome.fired && size_t(plan.call) <= counted.size() && m_injector.firstFailedKind() != counted[size_t(plan.call) - 1])
            fail(std::string("the failed call was a ") + SqliteFaultInjector::name(m_injector.firstFailedKind()) +
                 ", the counting pass had a " + SqliteFaultInjector::name(counted[size_t(plan.call) - 1]) + " there");
    };
    if (plan.call == 0)
        m_kinds = m_injector.trace();
    else if (plan.phase == Run::Phase::session)
        noteFired(m_kinds);

    // The disk works again: the next change saves whatever is pending, the next sync sends it.
    m_injector.disarm();
    {
        AddTransactionModel add;
        add.setEnvironment(&environment);
        add.setAmount(50);
        add.setNote(kAfter);
        add.setCategoryName(kFood);
        add.save();
        expected.operations[kAfter] = {5000, kFood};
        finishEventLoopTurn();
        tick();
    }
    // A preferences file that did not open at start stays closed for the run, and the line keeps saying
    // so; the records themselves must be saved.
    const bool preferencesClosed = !preferences->isWritable();
    if (!recovery && !store->problem().isEmpty() && !(preferencesClosed && !store->context().hasChanges()))
        fail("after the disk works again, a new change still shows: " + store->problem().toStdString());
    if (!recovery && store->context().hasChanges())
        fail("after the disk works again, a new change leaves changes unsaved");
    {
        ServerAccountModel screen;
        screen.setEnvironment(&environment);
        runTask(screen.syncNow(false));
        if (preferencesLost) {
            if (screen.message().isEmpty() || screen.message() == kDone)
                fail("without preferences, the sync after the disk works again says: " + screen.message().toStdString());
        } else {
            if (screen.message() != kDone)
                fail("the sync after the disk works again says: " + screen.message().toStdString());
            expected.operations[kRemote] = {77700, kFood};
            remoteArrived = true;
        }
        finishEventLoopTurn();
    }
    checkFiles("after the disk works again");
    if (!recovery && !preferencesLost) {
        const Ledger onServer = serverLedger(*m_server);
        if (onServer != expected)
            fail("the server holds " + describe(onServer) + " where the watch holds " + describe(expected));
    }

    outcome.shown = !texts.empty();
    const Values kept = preferencesLost ? m_baselinePreferences : valuesOf(*preferences);

    // The process ends: the stores and the preferences close.
    m_injector.reset();
    if (plan.call > 0 && plan.phase == Run::Phase::closing)
        m_injector.arm(plan.call, plan.error, plan.persistent);
    environment.setStore(nullptr);
    currency.setStore(nullptr);
    app.reset();
    account.reset();
    Preferences::setStandardForTesting(nullptr);
    preferences.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (plan.call == 0)
        m_closingKinds = m_injector.trace();
    else if (plan.phase == Run::Phase::closing)
        noteFired(m_closingKinds);
    m_injector.disarm();

    // Reopened as at the next start.
    if (!QDir(m_configDir).entryList({QStringLiteral("*.damaged-*")}).isEmpty())
        fail("the preferences file was set aside");
    {
        Preferences reopened(preferencesPath());
        if (valuesOf(reopened) != kept)
            fail("the reopened preferences differ from what the app held");
    }
    try {
        auto reopened = RecordContainer::open(TalliskModelContainer::schema(), StoreConfiguration{});
        const Ledger found = readLedger(reopened->mainContext());
        Ledger wanted = recovery ? m_baselineLedger : expected;
        if (remoteMayHaveArrived && !remoteArrived && found.operations.count(kRemote))
            wanted.operations[kRemote] = found.operations.at(kRemote);
        if (found != wanted)
            fail("the reopened store holds " + describe(found) + " where it should hold " + describe(wanted));
    } catch (const StoreError& error) {
        fail(std::string("the store does not reopen: ") + error.what());
    }
    if (outcome.fired && !outcome.shown && recovery)
        fail("the store fell back to memory without a word");
    return outcome;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir sandbox;
    enterTestSandbox(sandbox.path().toUtf8());
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tallisk"));
    QCoreApplication::setApplicationName(QStringLiteral("TalliskWatch"));
    DeviceLocale::setForTesting(QStringLiteral("ru_RU"));
    Calendar::setTimeZoneForTesting(zone());

    std::int64_t every = 1;
    std::int64_t first = 1;
    std::int64_t last = 0;
    bool verbose = false;
    for (int i = 1; i < argc; ++i)
        verbose = verbose || std::strcmp(argv[i], "--verbose") == 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--every") == 0)
            every = std::max<std::int64_t>(1, std::atoll(argv[i + 1]));
        else if (std::strcmp(argv[i], "--first") == 0)
            first = std::max<std::int64_t>(1, std::atoll(argv[i + 1]));
        else if (std::strcmp(argv[i], "--last") == 0)
            last = std::atoll(argv[i + 1]);
    }

    const auto started = std::chrono::steady_clock::now();
    FaultLoop loop;
    loop.prepareBaseline();
    const Outcome counting = loop.run(Run{});
    for (const std::string& failure : counting.failures)
        std::fprintf(stderr, "counting pass: %s\n", failure.c_str());
    if (!counting.failures.empty())
        return 1;
    // Every injection point in order: the session's calls, then those of closing.
    std::vector<std::pair<Run::Phase, std::int64_t>> points;
    std::vector<SqliteFaultInjector::Kind> kinds;
    for (const auto phase : {Run::Phase::session, Run::Phase::closing}) {
        const auto& counted = loop.countedKinds(phase);
        for (size_t i = 0; i < counted.size(); ++i) {
            points.emplace_back(phase, std::int64_t(i) + 1);
            kinds.push_back(counted[i]);
        }
    }
    std::map<SqliteFaultInjector::Kind, int> byKind;
    for (const auto kind : kinds)
        ++byKind[kind];
    std::printf("fault loop: %zu injection points, %zu in the session and %zu in closing (%d opens, %d writes, %d syncs, %d truncates)\n",
                kinds.size(), loop.countedKinds(Run::Phase::session).size(), loop.countedKinds(Run::Phase::closing).size(),
                byKind[SqliteFaultInjector::Kind::open], byKind[SqliteFaultInjector::Kind::write], byKind[SqliteFaultInjector::Kind::sync],
                byKind[SqliteFaultInjector::Kind::truncate]);
    std::fflush(stdout);

    if (last <= 0 || last > std::int64_t(kinds.size()))
        last = std::int64_t(kinds.size());
    int runs = 0, failed = 0, shown = 0, absorbed = 0, unfired = 0;
    const auto report = [&](const Run& plan, const Outcome& outcome) {
        ++runs;
        if (!outcome.fired)
            ++unfired;
        else if (outcome.shown)
            ++shown;
        else
            ++absorbed;
        if (verbose)
            std::printf("%s, a %s of %s: %s\n", plan.label().c_str(), SqliteFaultInjector::name(loop.countedKinds(plan.phase)[size_t(plan.call) - 1]),
                        outcome.file.c_str(), !outcome.fired ? "never came" : outcome.shown ? "the user was told" : "unnoticed");
        for (const std::string& failure : outcome.failures)
            std::fprintf(stderr, "%s, a %s: %s\n", plan.label().c_str(),
                         SqliteFaultInjector::name(loop.countedKinds(plan.phase)[size_t(plan.call) - 1]), failure.c_str());
        failed += outcome.failures.empty() ? 0 : 1;
    };
    for (std::int64_t point = first; point <= last; point += every) {
        const auto [phase, call] = points[size_t(point) - 1];
        if (kinds[size_t(point) - 1] == SqliteFaultInjector::Kind::write) {
            const Run full{phase, call, SqliteFaultInjector::Error::diskFull, false};
            report(full, loop.run(full));
        }
        const Run once{phase, call, SqliteFaultInjector::Error::ioError, false};
        report(once, loop.run(once));
        const Run onward{phase, call, SqliteFaultInjector::Error::ioError, true};
        report(onward, loop.run(onward));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("fault loop: %d runs (every %lld. call of %lld to %lld), %d failed; the user was shown a text in %d, %d passed unnoticed "
                "without loss, %d never reached their call; %.1f s\n",
                runs, static_cast<long long>(every), static_cast<long long>(first), static_cast<long long>(last), failed, shown, absorbed,
                unfired, seconds);
    return failed == 0 ? 0 : 1;
}

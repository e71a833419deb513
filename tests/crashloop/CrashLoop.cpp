// Kills a scripted session with SIGKILL at random moments and checks, after each kill, that the
// stores and the preferences still open and that nothing reported saved was lost.
//
//   tallisk-crashloop [kills] [seed]
//
// The session (this program run with --session) inserts, edits and deletes operations in two ledger
// scopes, journals every deletion before it, switches scopes, saves explicitly and lets the
// automatic save run. It tells the checker on a pipe, one line each:
//   I <scope> <id> <amount>   about to set an operation's amount (insert or edit)
//   J <scope> <id>            a deletion was journaled (the call returned)
//   X <scope> <id>            about to delete an operation
//   C <scope>                 every change announced before this line is saved in that scope's store
// The checker then requires: every operation is in the state last confirmed, or in one announced
// after that; an operation that was ever confirmed stored and is gone has its deletion in the
// scope's journal; every journaled deletion is still in the journal; both stores and the
// preferences open, and no preferences file was set aside.

#include "Models/FinanceTransaction.h"
#include "Platform/Preferences.h"
#include "Shared/LedgerContainers.h"
#include "Shared/LedgerSelection.h"
#include "Shared/ServerSync/Journal/SyncDeletionStore.h"
#include "Shared/TalliskModelContainer.h"
#include "tests/support/TestSandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString kSharedScope = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString kScopes[] = {QString(), kSharedScope};

QString scopeTag(const QString& scope) { return scope.isEmpty() ? QStringLiteral("-") : scope; }
QString scopeFromTag(const QString& tag) { return tag == QLatin1String("-") ? QString() : tag; }

void tell(int fd, const QString& line)
{
    const QByteArray bytes = (line + u'\n').toUtf8();
    // Lines are shorter than PIPE_BUF, so each arrives whole or not at all.
    if (write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size())
        _exit(3);
}

// The scripted session: runs until it is killed.
int runSession(int fd, unsigned seed)
{
    std::mt19937 random(seed);
    LedgerContainers containers;
    SyncDeletionStore journal(Preferences::standard());
    std::map<QString, std::vector<std::shared_ptr<FinanceTransaction>>> live;
    for (const QString& scope : kScopes)
        live[scope] = containers.container(scope)->mainContext().fetch(FetchDescriptor<FinanceTransaction>{});

    QString scope = Preferences::standard().string(LedgerSelection::scopeKey).value_or(QString());
    for (;;) {
        RecordContext& context = containers.container(scope)->mainContext();
        auto& records = live[scope];
        const unsigned roll = random() % 100;
        if (roll < 5) {
            scope = scope.isEmpty() ? kSharedScope : QString();
            if (!Preferences::standard().setString(LedgerSelection::scopeKey, scope))
                return 4;
        } else if (roll < 45 || records.empty()) {
            auto t = std::make_shared<FinanceTransaction>();
            const int amount = int(random() % 100000);
            tell(fd, QStringLiteral("I %1 %2 %3").arg(scopeTag(scope), t->id().toString(QUuid::WithoutBraces)).arg(amount));
            t->setAmount(amount);
            t->setNote(QStringLiteral("crash loop %1").arg(amount));
            context.insert(t);
            records.push_back(t);
        } else if (roll < 70) {
            auto& t = records[random() % records.size()];
            const int amount = int(random() % 100000);
            tell(fd, QStringLiteral("I %1 %2 %3").arg(scopeTag(scope), t->id().toString(QUuid::WithoutBraces)).arg(amount));
            t->setAmount(amount);
        } else if (roll < 82) {
            const size_t victim = random() % records.size();
            const QString id = records[victim]->id().toString(QUuid::WithoutBraces);
            // The journal first: a deletion must never reach the store without its entry.
            if (!journal.add(QStringLiteral("transaction"), id, Clock::now())) {
                std::fprintf(stderr, "session: the journal could not store a deletion; the record stays\n");
                continue;
            }
            tell(fd, QStringLiteral("J %1 %2").arg(scopeTag(scope), id));
            tell(fd, QStringLiteral("X %1 %2").arg(scopeTag(scope), id));
            context.remove(records[victim]);
            records.erase(records.begin() + qsizetype(victim));
        } else if (roll < 90) {
            try {
                context.save();
                tell(fd, QStringLiteral("C %1").arg(scopeTag(scope)));
            } catch (const StoreError& error) {
                std::fprintf(stderr, "session: save failed: %s\n", error.what());
                return 6;
            }
        } else {
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            for (const QString& each : kScopes)
                if (!containers.container(each)->mainContext().hasChanges())
                    tell(fd, QStringLiteral("C %1").arg(scopeTag(each)));
        }
    }
}

// What the checker knows of one operation.
struct Known {
    // The last confirmed state: an amount, or absent (deleted, or never confirmed stored).
    std::optional<int> confirmed;
    bool everStored = false;
    // States announced since then: an amount, or absent for a deletion.
    std::vector<std::optional<int>> announced;
};

struct ScopeModel {
    std::map<QString, Known> operations;
    std::set<QString> journaled;
};

struct Failure {
    std::string what;
};

void applyLine(std::map<QString, ScopeModel>& model, const QString& line)
{
    const QStringList parts = line.split(u' ');
    if (parts.size() < 2)
        return;
    ScopeModel& scope = model[scopeFromTag(parts[1])];
    if (parts[0] == QLatin1String("I") && parts.size() == 4)
        scope.operations[parts[2]].announced.push_back(parts[3].toInt());
    else if (parts[0] == QLatin1String("X") && parts.size() == 3)
        scope.operations[parts[2]].announced.push_back(std::nullopt);
    else if (parts[0] == QLatin1String("J") && parts.size() == 3)
        scope.journaled.insert(parts[2]);
    else if (parts[0] == QLatin1String("C")) {
        for (auto& [id, known] : scope.operations) {
            if (known.announced.empty())
                continue;
            known.confirmed = known.announced.back();
            known.everStored = known.everStored || known.confirmed.has_value();
            known.announced.clear();
        }
    }
}

// Opens both stores and the preferences as the app would and compares them with the model; then
// takes what was found as the new confirmed state.
std::vector<Failure> check(std::map<QString, ScopeModel>& model, const QString& preferencesPath)
{
    std::vector<Failure> failures;
    Preferences preferences(preferencesPath);
    Preferences::setStandardForTesting(&preferences);
    if (!QDir(QFileInfo(preferencesPath).path()).entryList({QStringLiteral("*.damaged-*")}).isEmpty())
        failures.push_back({"the preferences file was set aside"});

    for (const QString& scope : kScopes) {
        ScopeModel& expected = model[scope];
        StoreConfiguration configuration;
        if (!scope.isEmpty())
            configuration.name = QStringLiteral("TalliskLedger-") + scope;
        std::shared_ptr<RecordContainer> store;
        try {
            store = RecordContainer::open(TalliskModelContainer::schema(), configuration);
        } catch (const StoreError& error) {
            failures.push_back({"the store of scope " + scopeTag(scope).toStdString() + " does not open: " + error.what()});
            continue;
        }
        std::map<QString, int> found;
        for (const auto& t : store->mainContext().fetch(FetchDescriptor<FinanceTransaction>{}))
            found[t->id().toString(QUuid::WithoutBraces)] = int(t->amount());

        if (!preferences.setString(LedgerSelection::scopeKey, scope))
            failures.push_back({"the preferences cannot be written"});
        std::set<QString> journal;
        for (const auto& entry : SyncDeletionStore(preferences).entries())
            journal.insert(entry.recordID);
        for (const QString& id : expected.journaled)
            if (!journal.count(id))
                failures.push_back({"a journaled deletion is missing from the journal: " + id.toStdString()});

        for (auto& [id, known] : expected.operations) {
            auto it = found.find(id);
            const std::optional<int> actual = it == found.end() ? std::nullopt : std::optional<int>(it->second);
            bool allowed = actual == known.confirmed;
            for (const auto& state : known.announced)
                allowed = allowed || actual == state;
            if (!allowed) {
                failures.push_back({"operation " + id.toStdString() + " in scope " + scopeTag(scope).toStdString() + " is " +
                                    (actual ? std::to_string(*actual) : "gone") + ", expected " +
                                    (known.confirmed ? std::to_string(*known.confirmed) : "gone") + " or a later change"});
            }
            if (!actual && known.everStored && !journal.count(id))
                failures.push_back({"operation " + id.toStdString() + " left the store without a journal entry"});
            known.confirmed = actual;
            known.everStored = known.everStored || actual.has_value();
            known.announced.clear();
        }
        for (const auto& [id, amount] : found) {
            if (!expected.operations.count(id))
                failures.push_back({"an operation nobody announced is in the store: " + id.toStdString()});
        }
        expected.journaled = journal;
    }
    Preferences::setStandardForTesting(nullptr);
    return failures;
}

int runChecker(int kills, unsigned seed, const char* self)
{
    std::mt19937 random(seed);
    std::map<QString, ScopeModel> model;
    const QString preferencesPath = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/preferences.sqlite");
    int losses = 0;
    long lines = 0;
    for (int round = 0; round < kills; ++round) {
        int channel[2];
        if (pipe(channel) != 0)
            return 2;
        const pid_t child = fork();
        if (child == 0) {
            dup2(channel[1], 3);
            close(channel[0]);
            const std::string childSeed = std::to_string(seed * 1000003u + unsigned(round));
            execl(self, self, "--session", childSeed.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(channel[1]);
        fcntl(channel[0], F_SETFL, O_NONBLOCK);

        // Somewhere from the opening of the stores to well into the session.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(random() % 1500);
        QByteArray pending;
        const auto drain = [&] {
            char buffer[65536];
            ssize_t n;
            while ((n = read(channel[0], buffer, sizeof buffer)) > 0)
                pending.append(buffer, n);
            qsizetype end;
            while ((end = pending.indexOf('\n')) >= 0) {
                applyLine(model, QString::fromUtf8(pending.left(end)));
                pending.remove(0, end + 1);
                ++lines;
            }
            return n == 0;
        };
        bool ended = false;
        while (!ended && std::chrono::steady_clock::now() < deadline) {
            pollfd wait{channel[0], POLLIN, 0};
            poll(&wait, 1, 5);
            ended = drain();
        }
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        while (!drain()) {
        }
        close(channel[0]);
        if (!WIFSIGNALED(status)) {
            std::fprintf(stderr, "round %d: the session ended by itself (status %d)\n", round, WEXITSTATUS(status));
            return 2;
        }

        const std::vector<Failure> failures = check(model, preferencesPath);
        for (const Failure& failure : failures)
            std::fprintf(stderr, "round %d: %s\n", round, failure.what.c_str());
        losses += int(failures.size());
    }
    std::size_t operations = 0;
    for (const auto& [scope, m] : model)
        for (const auto& [id, known] : m.operations)
            operations += known.confirmed ? 1 : 0;
    std::printf("crash loop: %d kills, %d losses, %ld lines of session log, %zu operations stored at the end\n", kills, losses,
                lines, operations);
    return losses == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const bool session = argc >= 3 && std::strcmp(argv[1], "--session") == 0;
    std::optional<QTemporaryDir> sandbox;
    if (!session) {
        sandbox.emplace();
        enterTestSandbox(sandbox->path().toUtf8());
    }
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tallisk"));
    QCoreApplication::setApplicationName(QStringLiteral("TalliskWatch"));
    if (session)
        return runSession(3, unsigned(std::stoul(argv[2])));
    const int kills = argc >= 2 ? std::atoi(argv[1]) : 250;
    const unsigned seed = argc >= 3 ? unsigned(std::stoul(argv[2])) : unsigned(std::random_device{}());
    std::printf("crash loop: seed %u\n", seed);
    return runChecker(kills, seed, "/proc/self/exe");
}

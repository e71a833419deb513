/*
 * Runs the sync client against a loopback fake server and checks which operations are marked as
 * unsent, how many changes are counted as waiting and what the status line says. Each history
 * starts with three operations and acts on them through the fixture's helpers; then the operations
 * list, the home rows, the count and the line are compared with the case. The marks depend on
 * change stamps and on the last run, so the helpers move the test clock between runs and edits.
 * The last tests call the status line's rules without any sync.
 */
#include "App/Home/HomeScreenModel.h"
#include "App/Home/SyncStatusLine.h"
#include "App/Operations/TransactionListModel.h"
#include "Models/CustomCategory.h"
#include "Models/MonthlyBudget.h"
#include "Models/SyncRecord.h"
#include "Platform/Http/HttpClient.h"
#include "tests/support/FakeSyncServer.h"
#include "tests/support/FakeTalliskServer.h"
#include "tests/support/SyncTestSupport.h"
#include "tests/unit/App/AppTestSupport.h"

#include <QAbstractItemModelTester>

#include <functional>
#include <map>

using namespace std::chrono_literals;

namespace {

const Instant kStart = Instants::fromMillis(1'760'000'000'000);

// A watch signed in to the loopback server with three operations, "a", "b" and "c", each made here.
class SyncStateTest : public ScreenTest {
public:
    void SetUp() override
    {
        ScreenTest::SetUp();
        Clock::setNowForTesting(kStart);
        // Stored before account() is called, so that the client uses the loopback server.
        Preferences::standard().setString(ServerAccountStore::serverKey, http.address());
        client = &account(true, 2);
        client->setRequestTimeoutForTesting(5s);
        environment.setStore(store.get());
        environment.setAccount(client);
        for (const char* name : {"a", "b", "c"}) {
            operations[name] = addTransaction(100, Clock::now(), TransactionKind::expense, QString::fromLatin1(name));
            // Gives each operation its own second, with "a" the oldest, and puts the first run
            // later than all three.
            tick();
        }
        home.setEnvironment(&environment);
        list.setEnvironment(&environment);
        finishEventLoopTurn();
    }
    void TearDown() override
    {
        HttpClient::clearConnectionCache();
        // A short spin after dropping the connections lets their closing be handled before the
        // base fixture takes the rest down.
        spinEventLoop(20ms);
        ScreenTest::TearDown();
    }

    static void tick() { Clock::setNowForTesting(Clock::now() + 1s); }

    void sync()
    {
        // The clock moves on only after the run has ended, so whatever follows is later than the
        // run.
        runTask(client->sync(&context()));
        tick();
    }
    void edit(const char* name)
    {
        tick();
        operations[name]->setAmount(operations[name]->amount() + 1);
        // The stamp is set by hand next to the amount, because it is what tells a change made
        // after the last run from one already sent.
        operations[name]->setSyncUpdatedAt(Clock::now());
    }
    void resync() { runTask(client->resetSynchronization(&context())); }
    void signOut() { runTask(client->logout()); }
    // The queued answer is used up by one request, so a second sync() after it succeeds.
    void failNextPush() { http.enqueue(QStringLiteral("/v1/sync"), FakeResponse::json(500, "{}")); }
    void removeThroughList(const char* name)
    {
        for (int row = 0; row < list.rowCount(); ++row) {
            if (list.index(row).data(TransactionListModel::CategoryNameRole).toString() == QLatin1String(name)) {
                ASSERT_TRUE(list.remove(row));
                operations.erase(name);
                // Leaves at once, as the removal has shifted the rows that the loop was counting.
                return;
            }
        }
        FAIL() << "no row " << name;
    }

    // The operations marked in the operations list, checked against the home screen's newest rows.
    QStringList unsentNames()
    {
        finishEventLoopTurn();
        std::map<QString, bool> onHome;
        const QStringList homeNames = roleTexts(*home.recentTransactionModel(), "categoryName");
        const QVariantList homeUnsent = roleValues(*home.recentTransactionModel(), "unsent");
        for (qsizetype row = 0; row < homeNames.size(); ++row)
            onHome[homeNames.at(row)] = homeUnsent.value(row).toBool();
        QStringList names;
        for (int row = 0; row < list.rowCount(); ++row) {
            const QString name = list.index(row).data(TransactionListModel::CategoryNameRole).toString();
            const bool unsent = list.index(row).data(TransactionListModel::UnsentRole).toBool();
            // at() throws for an operation missing from the home screen. The home list holds four
            // rows, so the fixture's three fit; a test with more than four operations could not
            // use this helper.
            EXPECT_EQ(onHome.at(name), unsent) << name.toStdString();
            if (unsent)
                names.append(name);
        }
        // The list is not in alphabetical order, while the expected names are.
        names.sort();
        return names;
    }

    FakeTalliskServer http;
    FakeSyncServer server{http};
    // Not owned here; it points at the account made in SetUp.
    ServerAccountStore* client = nullptr;
    std::map<std::string, std::shared_ptr<FinanceTransaction>> operations;
    HomeScreenModel home;
    TransactionListModel list;
    // Attached while the list is still empty, so filling it in SetUp is checked too.
    QAbstractItemModelTester tester{&list, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

struct HistoryCase {
    const char* name;
    // Called from outside the fixture, which is why the fixture's members are public.
    std::function<void(SyncStateTest&)> history;
    QStringList unsent;
    // Can be larger than the number of marked names: a deletion that waits is counted but has no
    // row left to mark.
    int count;
    SyncStatusLine::State line;
};

class SyncStateHistoryTest : public SyncStateTest, public ::testing::WithParamInterface<HistoryCase> {};

// Operations "a", "b" and "c" exist before each history.
const HistoryCase kHistories[] = {
    {"NothingSentYet", [](SyncStateTest&) {}, {"a", "b", "c"}, 3, SyncStatusLine::State::pending},
    {"SentByARunThatEndedWell", [](SyncStateTest& t) { t.sync(); }, {}, 0, SyncStatusLine::State::synced},
    {"EditedAfterTheRun",
     [](SyncStateTest& t) {
         t.sync();
         t.edit("b");
     },
     {"b"}, 1, SyncStatusLine::State::pending},
    {"FailedPushKeepsTheMark",
     [](SyncStateTest& t) {
         t.sync();
         t.edit("b");
         t.failNextPush();
         t.sync();
     },
     {"b"}, 1, SyncStatusLine::State::failed},
    {"NextGoodRunClearsIt",
     [](SyncStateTest& t) {
         t.sync();
         t.edit("b");
         t.failNextPush();
         t.sync();
         t.sync();
     },
     {}, 0, SyncStatusLine::State::synced},
    {"EditedWhileTheRunWaitsForTheServer",
     [](SyncStateTest& t) {
         // Edits "c" in the middle of the run, when the push already carries its old amount. The
         // run then ends well, yet the mark must stay, or the newer amount would look sent. The
         // flag limits this to the first push, and returning nothing lets the server answer as
         // usual.
         t.server.intercept = [&t, done = false](const SyncRequest& request) mutable -> std::optional<FakeResponse> {
             if (!request.pull && !done) {
                 done = true;
                 t.edit("c");
             }
             return std::nullopt;
         };
         t.sync();
     },
     {"c"}, 1, SyncStatusLine::State::pending},
    {"DeletionWaitingIsCounted",
     [](SyncStateTest& t) {
         t.sync();
         t.removeThroughList("a");
     },
     {}, 1, SyncStatusLine::State::pending},
    {"DeletionAcceptedIsNot",
     [](SyncStateTest& t) {
         t.sync();
         t.removeThroughList("a");
         t.sync();
     },
     {}, 0, SyncStatusLine::State::synced},
    {"FullResyncThatFailsMarksEverything",
     [](SyncStateTest& t) {
         // The good run does not help here: a full resync starts over, so when its push fails all
         // three operations are unsent again.
         t.sync();
         t.failNextPush();
         t.resync();
     },
     {"a", "b", "c"}, 3, SyncStatusLine::State::failed},
    {"FullResync",
     [](SyncStateTest& t) {
         t.sync();
         t.edit("a");
         t.resync();
     },
     {}, 0, SyncStatusLine::State::synced},
    {"ClockSetBackAfterTheRun",
     [](SyncStateTest& t) {
         t.sync();
         // The last run now lies an hour in the future, so stamps can no longer show what came
         // after it. Everything is marked, not just "b", whose new stamp is older than the run.
         Clock::setNowForTesting(Clock::now() - 1h);
         t.edit("b");
     },
     {"a", "b", "c"}, 3, SyncStatusLine::State::pending},
    {"SignedOut",
     [](SyncStateTest& t) {
         t.sync();
         t.edit("b");
         t.signOut();
     },
     {}, 0, SyncStatusLine::State::hidden},
};

TEST_P(SyncStateHistoryTest, MarksWhatTheServerHasNotAccepted)
{
    const HistoryCase& c = GetParam();

    c.history(*this);

    // Goes first because it finishes the event loop turn that the count and the line below rely
    // on.
    EXPECT_EQ(unsentNames(), c.unsent);
    EXPECT_EQ(home.unsentCount(), c.count);
    EXPECT_EQ(home.syncLine().state, c.line) << home.syncLineText().toStdString();
}

// The names become part of the test names, so they have to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Histories, SyncStateHistoryTest, ::testing::ValuesIn(kHistories),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SyncStateTest, CountsCategoriesBudgetsAndSettingsChangedAfterTheRun)
{
    // Sends the three operations first, so that they do not add to the count below.
    sync();
    tick();

    for (std::shared_ptr<Record> record : {std::shared_ptr<Record>(std::make_shared<CustomCategory>()),
                                           std::shared_ptr<Record>(std::make_shared<MonthlyBudget>())}) {
        context().insert(record);
    }
    for (const auto& category : context().fetch(FetchDescriptor<CustomCategory>{}))
        category->setSyncUpdatedAt(Clock::now());
    for (const auto& budget : context().fetch(FetchDescriptor<MonthlyBudget>{}))
        budget->setSyncUpdatedAt(Clock::now());
    context().insert(std::make_shared<SyncRecord>(QStringLiteral("setting"), QStringLiteral("base"), QByteArray("{}"), Clock::now()));
    // Other kept records are never pushed.
    context().insert(std::make_shared<SyncRecord>(QStringLiteral("account"), QStringLiteral("x"), QByteArray("{}"), Clock::now()));
    finishEventLoopTurn();

    // One category, one budget and one setting; the account record is left out.
    EXPECT_EQ(home.unsentCount(), 3);
    EXPECT_EQ(home.syncLineText(), QStringLiteral("Не отправлено: 3"));
}

TEST_F(SyncStateTest, LineShowsTheFailureInShortWithAWarning)
{
    // Answers every request with the failure, pushes and pulls alike.
    server.intercept = [](const SyncRequest&) -> std::optional<FakeResponse> {
        return FakeResponse::error(503, QStringLiteral("unavailable"), QStringLiteral("down"));
    };

    sync();
    finishEventLoopTurn();

    EXPECT_TRUE(home.syncLineIsWarning());
    EXPECT_EQ(home.syncLineSymbol(), QStringLiteral("exclamationmark.triangle"));
    EXPECT_EQ(home.syncLineText(), SyncStatusLine::shortError(*client->lastSyncError()));
    // Without this, an empty short form would match itself in the check above.
    EXPECT_FALSE(home.syncLineText().isEmpty());
}

struct LineCase {
    const char* name;
    bool signedIn;
    std::optional<const char16_t*> error;
    int pending;
    std::optional<std::chrono::seconds> lastSyncAgo;
    const char16_t* text;
    SyncStatusLine::State state;
};

class SyncStatusLineTest : public ScreenTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(SyncStatusLineTest, SaysWhatMattersMost)
{
    const LineCase& c = GetParam();
    const Instant now = Instants::fromMillis(1'760'000'000'000);
    ServerAccountStore& client = account(c.signedIn);
    if (c.error)
        client.setLastSyncError(QString::fromUtf16(*c.error));
    if (c.lastSyncAgo)
        client.setLastSyncAt(now - *c.lastSyncAgo);

    // Takes the moment as an argument, so the ages need no change to the test clock.
    const SyncStatusLine line = SyncStatusLine::of(&client, c.pending, now);

    EXPECT_EQ(line.state, c.state);
    EXPECT_EQ(line.text, QString::fromUtf16(c.text));
}

// The rows set the order of importance: being signed out hides even three pending changes, a
// failure comes before the pending count, and that comes before the age of the last run. The
// failure is cut to its first sentence without the full stop, and 150 seconds read as 2 whole
// minutes.
INSTANTIATE_TEST_SUITE_P(
    States, SyncStatusLineTest,
    ::testing::Values(LineCase{"SignedOut", false, std::nullopt, 3, 120s, u"", SyncStatusLine::State::hidden},
                      LineCase{"Synced", true, std::nullopt, 0, 150s, u"Синхронизировано · 2 мин", SyncStatusLine::State::synced},
                      LineCase{"SyncedJustNow", true, std::nullopt, 0, 59s, u"Синхронизировано · сейчас", SyncStatusLine::State::synced},
                      LineCase{"Pending", true, std::nullopt, 3, 120s, u"Не отправлено: 3", SyncStatusLine::State::pending},
                      LineCase{"FailureFirst", true, u"Сервер не поддерживает общие бюджеты. Выберите личное пространство.", 3, 120s,
                               u"Сервер не поддерживает общие бюджеты", SyncStatusLine::State::failed},
                      LineCase{"NeverSynced", true, std::nullopt, 0, std::nullopt, u"Ещё не синхронизировано",
                               SyncStatusLine::State::neverSynced}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SyncStatusLineAge, CountsWholeMinutesHoursAndDays)
{
    // Parts of a unit are dropped and never rounded up: 3599 seconds are 59 minutes and 86399 are
    // 23 hours. A negative age, as after the clock is set back, reads as now.
    const std::pair<std::chrono::seconds, const char16_t*> cases[] = {
        {-5s, u"сейчас"}, {59s, u"сейчас"}, {60s, u"1 мин"},  {3599s, u"59 мин"},
        {3600s, u"1 ч"},  {86399s, u"23 ч"}, {86400s, u"1 дн"}, {86400s * 9 + 5s, u"9 дн"},
    };
    for (const auto& [elapsed, text] : cases)
        EXPECT_EQ(SyncStatusLine::age(elapsed), QString::fromUtf16(text)) << elapsed.count();
}

} // namespace

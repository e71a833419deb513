/*
 * Drives whole sync runs of a watch against a fake server and checks what a run sends, stores and
 * reports. The tests place records, settings and deletions around a fixed epoch, run a sync, then
 * read the requests received, the saved cursor and push watermark, and the final message. A run
 * pushes first and pulls second, and the cases cover push windows and page sizes, rules for pulled
 * cursors, and a space, clock or record that changes under a run. Several tests use a new watch
 * for each round while the fake server keeps its history.
 */
#include "Shared/ServerSync/Wire/SyncPayloads.h"
#include "tests/unit/Shared/ServerSync/Run/SyncRunFixture.h"

#include <QTcpServer>

#include <algorithm>
#include <set>

namespace {

// Writes each change as entity:id, so one string comparison covers which changes were sent, of
// what kind and in what order.
QString idsOf(const std::vector<SyncChange>& changes)
{
    QStringList ids;
    for (const SyncChange& c : changes)
        ids << c.entity + QLatin1Char(':') + c.id;
    return ids.join(QLatin1Char(' '));
}

// Holds one number for each push so far, in order; a push without changes would show up as 0.
std::vector<size_t> pushSizes(const FakeSyncServer& server)
{
    std::vector<size_t> sizes;
    for (const SyncRequest& push : server.pushes())
        sizes.push_back(push.changes.size());
    return sizes;
}

TEST_F(SyncRunTest, DoesNothingWhenSignedOutOrAlreadyRunning)
{
    Watch signedOut;
    // Built without signIn(), on a keychain that holds no session. The server address is set all
    // the same, because the preferences are shared with the fixture's watch, so it is the absent
    // session that stops the run.
    signedOut.client = std::make_unique<ServerAccountStore>(Preferences::standard(), signedOut.keychain);
    signedOut.client->setMessage(QStringLiteral("earlier"));
    runTask(signedOut.client->sync(&signedOut.context()));
    EXPECT_TRUE(http.requests().empty());
    EXPECT_EQ(signedOut.client->message(), QStringLiteral("earlier"));
    EXPECT_FALSE(signedOut.client->isBusy());

    FakeResponse slow = FakeResponse::json(200, R"({"contract":2,"ledgers":true})");
    // The slow answer keeps the first run waiting while a second one is tried.
    slow.delay = 300ms;
    http.enqueue(QStringLiteral("/v1/capabilities"), slow);
    auto first = client().sync(&context());
    EXPECT_TRUE(client().isBusy());
    // The second call ends without doing anything, and the client must still be busy afterwards:
    // the refused call must not clear a flag that belongs to the first run. One capabilities
    // request and one pull at the end confirm that a single run took place.
    runTask(client().sync(&context()));
    EXPECT_TRUE(client().isBusy());
    runTask(std::move(first));

    EXPECT_EQ(http.requestsTo(QStringLiteral("/v1/capabilities")).size(), 1u);
    EXPECT_EQ(server.pulls().size(), 1u);
    EXPECT_EQ(watch.message(), kDone);
}

TEST_F(SyncRunTest, FirstRunPushesEverythingThenPullsFromZero)
{
    auto t1 = watch.addTransaction(10, kSyncEpoch - 48h);
    auto t2 = watch.addTransaction(20, kSyncEpoch - 1h);
    auto category = std::make_shared<CustomCategory>(QUuid::createUuid(), QStringLiteral("Кофе"), QStringLiteral("cup.and.saucer.fill"),
                                                     QStringLiteral("☕"), QStringLiteral("brown"), TransactionKind::expense, kSyncEpoch,
                                                     kSyncEpoch - 2h);
    context().insert(category);
    auto budget = std::make_shared<MonthlyBudget>(QUuid::createUuid(), QStringLiteral("Кофе"), QStringLiteral("cup.and.saucer.fill"),
                                                  QStringLiteral("☕"), 5000, kSyncEpoch, kSyncEpoch - 3h);
    context().insert(budget);
    context().insert(std::make_shared<SyncRecord>(QStringLiteral("setting"), QStringLiteral("baseCurrency"), QByteArray(R"({"value":"USD"})"),
                                                  kSyncEpoch - 4h));
    const QString deleted = QUuid::createUuid().toString(QUuid::WithoutBraces);
    watch.client->deletionJournal().add(QStringLiteral("transaction"), deleted, kSyncEpoch - 5h);

    watch.sync();

    EXPECT_EQ(watch.message(), kDone);
    const std::vector<SyncChange> pushed = pushedChanges();
    // Changes go out by kind: operations, category, budget, setting, then the pending deletion.
    // The last four are stamped 2, 3, 4 and 5 hours back, so sorting by time would give another
    // order.
    EXPECT_EQ(idsOf(pushed), QStringList({"transaction:" + t1->wireID(), "transaction:" + t2->wireID(), "category:" + category->wireID(),
                                          "budget:" + budget->wireID(), "setting:baseCurrency", "transaction:" + deleted})
                                 .join(QLatin1Char(' ')));
    for (const SyncChange& change : pushed) {
        // Version and sequence stay unset in what the client sends. A deletion is marked by its
        // flag and carries no payload.
        EXPECT_FALSE(change.version || change.sequence);
        EXPECT_EQ(change.deleted, change.id == deleted);
        EXPECT_EQ(change.payload.has_value(), change.id != deleted);
    }
    // The category is built with two times; the last one, two hours before the epoch, is the one
    // that travels.
    EXPECT_EQ(pushed[2].updatedAt, kSyncEpoch - 2h);
    for (const SyncRequest& push : server.pushes()) {
        EXPECT_FALSE(push.pull);
        EXPECT_EQ(push.cursor, 0);
        EXPECT_EQ(push.deviceId, client().deviceID());
    }
    ASSERT_EQ(server.pulls().size(), 1u);
    EXPECT_EQ(server.pulls()[0].cursor, 0);
    EXPECT_TRUE(server.pulls()[0].changes.empty());
    // The watermark takes the time of the run, and the cursor the last sequence on the server,
    // which includes the changes just pushed. As the clock stands still, this test cannot tell the
    // run's start from its end.
    EXPECT_EQ(Preferences::standard().instant(client().pushKey()), kSyncEpoch);
    EXPECT_EQ(Preferences::standard().integer(client().cursorKey()), server.lastSequence());
    EXPECT_EQ(client().lastSyncAt(), kSyncEpoch);
    EXPECT_EQ(Preferences::standard().instant(ServerAccountStore::lastSyncKey), kSyncEpoch);
    EXPECT_TRUE(watch.client->deletionJournal().page(kSyncEpoch, 0, 100).empty()) << "the pulled tombstone supersedes the pending deletion";
    EXPECT_EQ(t1->amount(), 10) << "own changes coming back leave the records as they are";
    EXPECT_EQ(watch.all<FinanceTransaction>().size(), 2u);
    EXPECT_TRUE(client().deviceID().size() == 36 && client().deviceID() == client().deviceID().toUpper());
}

TEST_F(SyncRunTest, PushWindowStartsFiveSecondsBeforeTheWatermarkUnlessTheClockWentBack)
{
    struct Case {
        const char* name;
        std::optional<std::chrono::milliseconds> watermark; // relative to the run's start
        std::vector<std::chrono::milliseconds> records;     // syncUpdatedAt relative to the run's start
        std::set<qint64> pushed;                            // indexes into records
    };
    // The window opens 5 s before the watermark and closes at the run's start, both ends included.
    // With a watermark at -60000 ms it spans -65000 to 0, so -65001 and 1 are left out. With one 3
    // s ahead it opens at -2000. With one 6 s ahead it would open at +1000, after the run's start,
    // so the watermark is disregarded and all records up to the start are sent.
    const std::vector<Case> cases{
        {"bounds are inclusive", -60000ms, {-65001ms, -65000ms, -1000ms, 0ms, 1ms}, {1, 2, 3}},
        {"watermark 3 s ahead", 3000ms, {-2001ms, -2000ms, 0ms}, {1, 2}},
        {"watermark 6 s ahead: everything again", 6000ms, {-8760h, -1000ms}, {0, 1}},
        {"no watermark", std::nullopt, {-87600h}, {0}},
    };
    for (const Case& c : cases) {
        SetUp();
        // Has to follow SetUp(), which clears the preferences.
        if (c.watermark)
            Preferences::standard().setInstant(client().pushKey(), kSyncEpoch + *c.watermark);
        std::vector<QString> ids;
        for (auto offset : c.records)
            ids.push_back(watch.addTransaction(1, kSyncEpoch + offset)->wireID());
        // The server still holds the pushes of earlier cases, so the changes of this one begin at
        // index `before`.
        const size_t before = pushedChanges().size();

        watch.sync();

        std::set<qint64> pushed;
        const std::vector<SyncChange> changes = pushedChanges();
        // Turns each id sent back into its index in `records`. An id that is not among them gives
        // ids.size(), which no case expects, so a stray push fails the comparison.
        for (size_t i = before; i < changes.size(); ++i)
            pushed.insert(std::find(ids.begin(), ids.end(), changes[i].id) - ids.begin());
        EXPECT_EQ(pushed, c.pushed) << c.name;
        EXPECT_EQ(watch.message(), kDone) << c.name;
        // Replaces the store along with the watch, so that records of this case do not enter the
        // window of the next.
        watch = Watch();
        Preferences::standard().clear();
        watch.signIn(http.address());
    }
}

TEST_F(SyncRunTest, PushesInPagesOfOneHundred)
{
    // 100 fills one page exactly and must not be followed by an empty push, 101 leaves a single
    // change for a second page, and 250 gives two full pages and one of 50.
    for (const int count : {100, 101, 250}) {
        SetUp();
        const size_t before = server.pushes().size();
        for (int i = 0; i < count; ++i)
            watch.addTransaction(i, kSyncEpoch - std::chrono::seconds(count - i));

        watch.sync();

        std::vector<size_t> sizes = pushSizes(server);
        // Drops the pushes of earlier rounds, which the server still lists.
        sizes.erase(sizes.begin(), sizes.begin() + qsizetype(before));
        const std::vector<size_t> expected = count == 100 ? std::vector<size_t>{100} : count == 101 ? std::vector<size_t>{100, 1}
                                                                                               : std::vector<size_t>{100, 100, 50};
        EXPECT_EQ(sizes, expected) << count;
        watch = Watch();
        Preferences::standard().clear();
        watch.signIn(http.address());
    }
}

TEST_F(SyncRunTest, PagesStayCompleteWhenRecordsChangeDuringThePush)
{
    std::vector<std::shared_ptr<FinanceTransaction>> records;
    for (int i = 0; i < 250; ++i)
        records.push_back(watch.addTransaction(i, kSyncEpoch - std::chrono::seconds(300 - i)));

    auto task = syncStalledInFirstPush(300ms);
    // While the first page is on its way, the user edits and deletes operations it carried.
    records[0]->setNote(QStringLiteral("edited during the run"));
    // A second past the run's start, record 0 drops out of the window, and record 1 is removed
    // altogether. A run that read its second page from the store at offset 100 would now begin two
    // records too far and skip two, so the test asks for all 250 ids.
    records[0]->setSyncUpdatedAt(Clock::now() + 1s);
    context().remove(records[1]);
    runTask(std::move(task));

    std::set<QString> sent;
    // The first push got the queued response, so the bodies are read from the HTTP log, which
    // holds that request too.
    for (const RecordedRequest& request : http.requestsTo(QStringLiteral("/v1/sync")))
        for (const SyncChange& change : ServerCoding::decode<SyncRequest>(request.body).changes)
            sent.insert(change.id);
    EXPECT_EQ(sent.size(), 250u) << "no operation of the window is skipped";
    EXPECT_EQ(watch.message(), kDone);
}

TEST_F(SyncRunTest, SettingsArePushedOnlyToServersWithAccounts)
{
    context().insert(std::make_shared<SyncRecord>(QStringLiteral("setting"), QStringLiteral("baseCurrency"), QByteArray(R"({"value":"EUR"})"),
                                                  kSyncEpoch - 1s));
    // A server that states no contract counts as contract 1. The setting is held back there, yet
    // the run ends normally.
    server.contract.reset();

    watch.sync();

    EXPECT_EQ(client().capabilities()->contract, 1);
    EXPECT_TRUE(pushedChanges().empty());
    EXPECT_EQ(watch.message(), kDone);

    // Still inside the next run's window (its watermark overlap), so it goes out once the server can take it.
    server.contract = 2;
    Clock::setNowForTesting(kSyncEpoch + 2s);
    watch.sync();

    EXPECT_EQ(idsOf(pushedChanges()), QStringLiteral("setting:baseCurrency"));
}

TEST_F(SyncRunTest, APayloadOverTheLimitStopsTheRunBeforeItsListIsSent)
{
    const auto noteFilling = [](qsizetype payloadBytes) {
        FinanceTransaction probe(QUuid::createUuid(), 1, kSyncEpoch, QString(), QStringLiteral("Продукты"), QStringLiteral("cart.fill"),
                                 QString(), QStringLiteral("auto"), false, TransactionKind::expense, std::nullopt, std::nullopt, kSyncEpoch);
        // Measures the payload with an empty note and fills the rest with x, one byte each in
        // UTF-8, so the result has exactly the wanted size. This holds as long as the other fields
        // encode to the same length as those addTransaction() sets, such as amount 1 and the same
        // category.
        const qsizetype empty = ServerCoding::payload(TransactionPayload{1, kSyncEpoch, QString(), probe.categoryName(), probe.categoryIcon(),
                                                                         QString(), probe.categoryColorName(), false, QStringLiteral("expense"),
                                                                         std::nullopt, std::nullopt},
                                                      std::nullopt)
                                    .size();
        return QString(payloadBytes - empty, QLatin1Char('x'));
    };
    auto fits = watch.addTransaction(1, kSyncEpoch - 2s);
    // A payload of exactly the limit still goes out; the second record below is one byte over.
    fits->setNote(noteFilling(ServerAccountStore::maxPayloadBytes));
    fits->setSyncUpdatedAt(kSyncEpoch - 2s);

    watch.sync();
    EXPECT_EQ(watch.message(), kDone);
    ASSERT_EQ(pushedChanges().size(), 1u);
    EXPECT_EQ(pushedChanges()[0].payload->size(), ServerAccountStore::maxPayloadBytes);

    auto tooLarge = watch.addTransaction(1, kSyncEpoch + 1s);
    tooLarge->setNote(noteFilling(ServerAccountStore::maxPayloadBytes + 1));
    tooLarge->setSyncUpdatedAt(kSyncEpoch + 1s);
    // The window now opens at -5 s and takes in the first record again along with the large one.
    // Even the record that fits is not sent, so the sizes are checked before the first push of the
    // list.
    Clock::setNowForTesting(kSyncEpoch + 2s);
    const size_t before = server.pushes().size();
    watch.sync();

    EXPECT_EQ(watch.message(), QStringLiteral("Одна из операций содержит слишком большую заметку для синхронизации."));
    EXPECT_EQ(server.pushes().size(), before);
    EXPECT_EQ(Preferences::standard().instant(client().pushKey()), kSyncEpoch) << "the watermark stays at the last good run";
}

TEST_F(SyncRunTest, OversizedBodiesAreSplitInHalves)
{
    for (int i = 0; i < 5; ++i)
        watch.addTransaction(i, kSyncEpoch - std::chrono::seconds(10 - i))->setNote(QString(1000, QLatin1Char('n')));
    for (auto& t : watch.all<FinanceTransaction>())
        t->setSyncUpdatedAt(kSyncEpoch - 1s);
    // Room for three changes of this size in one body, not four.
    client().setPushBodyLimitForTesting(3 * 1300 + 400);

    watch.sync();

    // The limit set above is 3 * 1300 + 400 = 4300 bytes. Five changes exceed it, so the list is
    // cut in the middle, 2 and then 3, and both halves fit.
    EXPECT_EQ(pushSizes(server), (std::vector<size_t>{2, 3}));
    EXPECT_EQ(watch.message(), kDone);

    // A note of 1000 characters alone is larger than 900 bytes. Halving cannot go below a single
    // change, so the run has to end with a message.
    client().setPushBodyLimitForTesting(900);
    watch.addTransaction(9, Clock::now())->setNote(QString(1000, QLatin1Char('n')));
    watch.sync();
    EXPECT_EQ(watch.message(), QStringLiteral("Одна запись слишком велика для отправки на сервер."));
}

TEST_F(SyncRunTest, PulledCursorsMustNotGoBackAndPagesMustAdvance)
{
    // The watch keeps this goal as a SyncRecord, so counting those records tells whether the page
    // was applied.
    const QString goal = QStringLiteral(R"({"entity":"goal","id":"G","deleted":false,"updatedAt":"2025-01-01T00:00:00Z","payload":{"n":1}})");
    const auto page = [&](int cursor, std::optional<bool> hasMore) {
        // An empty `hasMore` leaves the key out of the JSON, which is a different answer from an
        // explicit false.
        QString body = QStringLiteral(R"({"cursor":%1,"changes":[%2],"serverTime":"2025-01-01T00:00:00Z"%3})")
                           .arg(cursor)
                           .arg(goal)
                           .arg(hasMore ? QStringLiteral(",\"hasMore\":") + (*hasMore ? "true" : "false") : QString());
        return FakeResponse::json(200, body.toUtf8());
    };
    struct Case {
        const char* name;
        int cursor;
        std::optional<bool> hasMore;
        QString message;
        bool applied;
    };
    // The saved cursor is 7. An equal cursor is fine when no more pages are announced; with
    // hasMore it ends the run, though the page has been applied by then. A cursor of 6 is refused
    // before anything is applied, so the store stays empty and the saved cursor stays 7.
    const std::vector<Case> cases{
        {"same cursor, no more pages", 7, false, kDone, true},
        {"hasMore absent reads as false", 9, std::nullopt, kDone, true},
        {"same cursor but more announced", 7, true, QStringLiteral("Сервер не смог продолжить постраничную синхронизацию."), true},
        {"cursor went back", 6, false, QStringLiteral("Сервер вернул некорректный курсор синхронизации."), false},
    };
    for (const Case& c : cases) {
        SetUp();
        Preferences::standard().setInteger(client().cursorKey(), 7);
        // The store is empty, so there is nothing to push and the queued page answers the pull.
        http.enqueue(QStringLiteral("/v1/sync"), page(c.cursor, c.hasMore));

        watch.sync();

        EXPECT_EQ(watch.message(), c.message) << c.name;
        EXPECT_EQ(watch.all<SyncRecord>().size(), c.applied ? 1u : 0u) << c.name;
        EXPECT_EQ(Preferences::standard().integer(client().cursorKey()), c.applied ? c.cursor : 7) << c.name;
        watch = Watch();
        Preferences::standard().clear();
        watch.signIn(http.address());
    }
}

TEST_F(SyncRunTest, FullResyncForgetsOnlyThisScopesStateAndStartsOver)
{
    watch.addTransaction(1, kSyncEpoch - 1h);
    watch.sync();
    const QString otherScope = QStringLiteral("tallisk.server.cursor.https://other.example.com.user-1");
    Preferences::standard().setInteger(otherScope, 99);
    // Stamped at the very time the clock is set to next, which the window still includes.
    watch.client->deletionJournal().add(QStringLiteral("budget"), QUuid::createUuid().toString(QUuid::WithoutBraces), kSyncEpoch + 1h);
    Clock::setNowForTesting(kSyncEpoch + 1h);
    const size_t pushesBefore = pushedChanges().size();

    // The operation is an hour older than the first run's watermark, so an ordinary run would not
    // send it again. It goes out because the reset drops the watermark, and the pull from 0 shows
    // that the cursor went too. The deletion journal has to survive the reset.
    runTask(client().resetSynchronization(&context()));

    EXPECT_EQ(watch.message(), kDone);
    EXPECT_EQ(server.pulls().back().cursor, 0);
    EXPECT_EQ(pushedChanges().size(), pushesBefore + 2) << "the old operation again, and the still pending deletion";
    EXPECT_EQ(Preferences::standard().integer(otherScope), 99);

    FakeResponse slow = FakeResponse::json(200, R"({"contract":2,"ledgers":true})");
    slow.delay = 200ms;
    http.enqueue(QStringLiteral("/v1/capabilities"), slow);
    // A reset called during a run must leave the state alone. Had it cleared the state under the
    // running sync, the cursor key would be gone.
    auto running = client().sync(&context());
    runTask(client().resetSynchronization(&context()));
    EXPECT_TRUE(Preferences::standard().contains(client().cursorKey()));
    runTask(std::move(running));
}

TEST_F(SyncRunTest, SharedLedgersTravelUnderTheirHeaderAndNeedServerSupport)
{
    client().selectLedger(ServerLedger{QStringLiteral("L-7"), QStringLiteral("Семья"), std::nullopt});
    watch.addTransaction(5, kSyncEpoch - 1s);

    watch.sync();

    EXPECT_EQ(watch.message(), kDone);
    // The operation is filed under the ledger's id and the personal records stay empty. Pushes and
    // pulls share one path, so the header check below covers both.
    EXPECT_EQ(server.records(QStringLiteral("L-7")).size(), 1u);
    EXPECT_TRUE(server.records().empty());
    for (const RecordedRequest& request : http.requestsTo(QStringLiteral("/v1/sync")))
        EXPECT_EQ(request.header("x-tallisk-ledger"), QByteArray("L-7"));
    // The ledger is part of the cursor key, so its position is kept apart from that of the
    // personal space.
    EXPECT_TRUE(client().cursorKey().endsWith(QStringLiteral(".ledger.") + client().ledgerScope(QStringLiteral("L-7"))));

    // The same client learns on its next run that ledgers are no longer offered, and stops before
    // it sends a sync request.
    server.offersLedgers = false;
    const size_t requests = http.requestsTo(QStringLiteral("/v1/sync")).size();
    watch.sync();
    EXPECT_EQ(watch.message(), QStringLiteral("Сервер не поддерживает общие бюджеты. Выберите личное пространство."));
    EXPECT_EQ(http.requestsTo(QStringLiteral("/v1/sync")).size(), requests);
}

TEST_F(SyncRunTest, SwitchingToThePersonalSpaceDuringARunStopsIt)
{
    client().selectLedger(ServerLedger{QStringLiteral("L-7"), QStringLiteral("Семья"), std::nullopt});
    // 150 operations need two pushes. The first is held open while the space changes, so the
    // second, with the remaining 50, is the one that must not leave.
    for (int i = 0; i < 150; ++i)
        watch.addTransaction(i, kSyncEpoch - std::chrono::seconds(200 - i));

    auto task = syncStalledInFirstPush(200ms);
    client().selectLedger(std::nullopt);
    runTask(std::move(task));

    EXPECT_EQ(watch.message(), QStringLiteral("Синхронизация прервана: выбрано другое пространство."));
    EXPECT_TRUE(server.records().empty()) << "nothing of the shared ledger reaches the personal space";
}

TEST_F(SyncRunTest, ASpaceSwitchWhileARefreshIsHeldOpenSendsNothingOutsideTheRunsLedger)
{
    // The refresh before a push (the token is about to run out), and the one after a 401.
    for (const bool afterA401 : {false, true}) {
        // The loop below waits for a refresh request to appear, and one left over from the first
        // round would end that wait at once.
        http.clearRequests();
        Preferences::standard().clear();
        // The session is replaced and a new client is built on it. With 30 s left, the token is
        // refreshed before the push. With 24 h left it is used as it is, and the empty set of
        // accepted tokens turns the push into a 401.
        watch.keychain->remove(KeychainStore::service, ServerAccountStore::sessionKey);
        watch.keychain->add(KeychainStore::service, ServerAccountStore::sessionKey,
                            ServerCoding::encode(makeSession(QStringLiteral("a"), afterA401 ? 24h : 30s)));
        Preferences::standard().setString(ServerAccountStore::serverKey, http.address());
        watch.client = std::make_unique<ServerAccountStore>(Preferences::standard(), watch.keychain);
        if (afterA401)
            server.acceptedTokens = QSet<QString>{};
        client().selectLedger(ServerLedger{QStringLiteral("L-7"), QStringLiteral("Семья"), std::nullopt});
        watch.addTransaction(5, kSyncEpoch - 1s);
        FakeResponse slowRefresh = FakeResponse::json(
            200, ServerCoding::encode(ServerSession{QStringLiteral("access-new"), QStringLiteral("refresh-new"), kSyncEpoch + 1h,
                                                    ServerUser{QStringLiteral("user-1"), QStringLiteral("anna@example.com")}}));
        slowRefresh.delay = 200ms;
        http.enqueue(QStringLiteral("/v1/auth/refresh"), slowRefresh);

        auto task = client().sync(&context());
        // Waits until the refresh has reached the server, so the switch falls between the start of
        // the run and its next request.
        while (http.requestsTo(QStringLiteral("/v1/auth/refresh")).empty())
            spinEventLoop(5ms);
        client().selectLedger(std::nullopt);
        runTask(std::move(task));

        EXPECT_EQ(watch.message(), QStringLiteral("Синхронизация прервана: выбрано другое пространство.")) << afterA401;
        // After a 401 one push has already gone out under L-7 and must not be repeated. In the
        // other round the refresh comes first, so there must be no sync request at all.
        EXPECT_EQ(http.requestsTo(QStringLiteral("/v1/sync")).size(), afterA401 ? 1u : 0u);
        for (const RecordedRequest& request : http.requestsTo(QStringLiteral("/v1/sync")))
            EXPECT_EQ(request.header("x-tallisk-ledger"), QByteArray("L-7")) << afterA401;
        EXPECT_TRUE(server.records().empty()) << afterA401;
        server.acceptedTokens.reset();
    }
}

TEST_F(SyncRunTest, AStoredRecordThatCannotBeWrittenIsLeftOutAndTheRunGoesOn)
{
    // Stored before dates the writer refuses were refused when reading: late on 31 Dec of year -1 in UTC.
    auto unwritable = watch.addTransaction(1, kSyncEpoch - 2s);
    unwritable->setDate(Instant{std::chrono::sys_days{std::chrono::year{0} / 1 / 1}} - 30min);
    auto fine = watch.addTransaction(2, kSyncEpoch - 1s);
    // A record on the server makes the pull visible: the watch must end up with three operations,
    // its own two and this one.
    server.store(SyncChange{QStringLiteral("transaction"), QUuid::createUuid().toString(QUuid::WithoutBraces), false, kSyncEpoch - 1h,
                            std::nullopt, std::nullopt,
                            QByteArray(R"({"amount":3,"date":"2025-01-01T00:00:00Z","note":"","categoryName":"Дом","categoryIcon":"house.fill",)"
                                       R"("categoryEmoji":"","categoryColorName":"auto","isBalanceAdjustment":false,"kindRawValue":"expense"})")});

    watch.sync();

    EXPECT_EQ(watch.message(), kDone);
    const std::vector<SyncChange> pushed = pushedChanges();
    ASSERT_EQ(pushed.size(), 1u);
    EXPECT_EQ(pushed[0].id, fine->wireID());
    EXPECT_EQ(watch.all<FinanceTransaction>().size(), 3u) << "the pull was reached, and the unwritable record stays on the watch";
}

TEST_F(SyncRunTest, AWriteThatLostToALocalDeletionDoesNotBringTheRecordBack)
{
    // Makes the server pass on writes that lost to a newer version, the situation the last run
    // below has to cope with.
    server.forwardsLosingWrites = true;
    auto deleted = watch.addTransaction(5, kSyncEpoch - 10s);
    const QString id = deleted->wireID();
    watch.sync();
    // Journaling the deletion and removing the record are two separate steps. The stamp of +1 s
    // makes the deletion later than the write of -10 s that the server holds.
    ASSERT_TRUE(watch.client->deletionJournal().add(QStringLiteral("transaction"), id, kSyncEpoch + 1s));
    context().remove(deleted);
    // Two tombstones on either side of the pruning age: the one of 89 days must stay and the one
    // of 91 days must go.
    auto recent = std::make_shared<SyncTombstone>(QStringLiteral("budget"), QUuid::createUuid().toString(QUuid::WithoutBraces),
                                                  kSyncEpoch - std::chrono::days(89));
    context().insert(recent);
    context().insert(std::make_shared<SyncTombstone>(QStringLiteral("budget"), QUuid::createUuid().toString(QUuid::WithoutBraces),
                                                     kSyncEpoch - std::chrono::days(91)));
    Clock::setNowForTesting(kSyncEpoch + 2s);
    watch.sync();
    ASSERT_EQ(watch.message(), kDone);

    // Another watch that had not heard of the deletion pushes its older version; the server keeps
    // the deletion and forwards the losing write.
    SyncChange stale = pushedChanges().front();
    stale.updatedAt = kSyncEpoch - 5s;
    server.store(stale);
    Clock::setNowForTesting(kSyncEpoch + 3s);
    watch.sync();

    EXPECT_EQ(watch.message(), kDone);
    EXPECT_TRUE(watch.all<FinanceTransaction>().empty());
    EXPECT_TRUE(server.records().front().deleted);
    const auto kept = watch.all<SyncTombstone>();
    std::set<QString> keptIDs;
    for (const auto& tombstone : kept)
        keptIDs.insert(tombstone->recordID());
    // The deletion of the record itself must be among the tombstones kept, next to the one of 89
    // days.
    EXPECT_EQ(keptIDs, (std::set<QString>{id, recent->recordID()})) << "the 91-day-old tombstone is pruned";
}

TEST_F(SyncRunTest, UnknownPayloadFieldsGoBackToTheServer)
{
    const QUuid id = QUuid::createUuid();
    // `receipt` plays the part of a field the watch does not know. It is nested, so an object and
    // an array both have to survive the way there and back.
    SyncChange remote{QStringLiteral("transaction"), id.toString(QUuid::WithoutBraces), false, kSyncEpoch - 1h, std::nullopt, std::nullopt,
                      QByteArray(R"({"amount":3,"date":"2025-01-01T00:00:00Z","note":"old","categoryName":"Дом","categoryIcon":"house.fill",)"
                                 R"("categoryEmoji":"","categoryColorName":"auto","isBalanceAdjustment":false,"kindRawValue":"expense",)"
                                 R"("receipt":{"shop":"Лента","lines":[1,2]}})")};
    server.store(remote);
    watch.sync();
    auto pulled = watch.all<FinanceTransaction>();
    ASSERT_EQ(pulled.size(), 1u);

    pulled[0]->setNote(QStringLiteral("new"));
    // With the stamp at +1 s and the clock moved to +2 s, the edit lies inside the next window,
    // which ends at the run's start.
    pulled[0]->setSyncUpdatedAt(Clock::now() + 1s);
    Clock::setNowForTesting(kSyncEpoch + 2s);
    watch.sync();

    const SyncChange sent = pushedChanges().back();
    const JSONValue payload = ServerCoding::decodeValue(*sent.payload);
    ASSERT_TRUE(payload.asObject());
    const JSONValue::Object& fields = *payload.asObject();
    ASSERT_TRUE(fields.count("receipt"));
    // Parsed values are compared instead of bytes, so the spacing of the JSON does not matter.
    EXPECT_EQ(fields.at("receipt"), ServerCoding::decodeValue(R"({"shop":"Лента","lines":[1,2]})"));
    EXPECT_EQ(*fields.at("note").asString(), "new");
}


// The clock set back after a run: an edit then is stamped before that run's start. It reaches the
// server once the clock is right again, whether or not a run failed in between.
TEST_F(SyncRunTest, AnEditStampedBeforeTheLastSyncIsPushedOnceTheClockIsRightAgain)
{
    for (const bool failedRunWhileBehind : {false, true}) {
        SetUp();
        // This run puts the push watermark at the epoch, ahead of the clock that is set back next.
        watch.sync();
        ASSERT_EQ(watch.message(), kDone);
        Clock::setNowForTesting(kSyncEpoch - 1h);
        // The stamp comes from localChangeStamp(), which is given the client, and not from the
        // plain clock. With the watermark left at the epoch, the run at +1 h would open its window
        // at -5 s and miss a change stamped an hour before the epoch.
        const QString edited = watch.addTransaction(7, ServerAccountStore::localChangeStamp(&client()))->wireID();
        if (failedRunWhileBehind) {
            // The 503 answers the first sync request of this run, so the run fails while the clock
            // is still behind.
            http.enqueue(QStringLiteral("/v1/sync"), FakeResponse::json(503, "{}"));
            watch.sync();
            ASSERT_NE(watch.message(), kDone);
        }
        const size_t before = pushedChanges().size();

        Clock::setNowForTesting(kSyncEpoch + 1h);
        watch.sync();

        ASSERT_EQ(watch.message(), kDone);
        const std::vector<SyncChange> pushed = pushedChanges();
        // Counts just the changes sent since the clock was put right: 0 would mean that the edit
        // was lost, 2 that it went out twice.
        const auto sent = std::count_if(pushed.begin() + std::ptrdiff_t(before), pushed.end(),
                                        [&](const SyncChange& change) { return change.id == edited; });
        EXPECT_EQ(sent, 1) << "failed run in between: " << failedRunWhileBehind;
        const std::vector<SyncChange> kept = server.records();
        EXPECT_EQ(std::count_if(kept.begin(), kept.end(), [&](const SyncChange& change) { return change.id == edited; }), 1);
        watch = Watch();
        Preferences::standard().clear();
        watch.signIn(http.address());
    }
}

// A change pulled with a time ahead of this clock (another device's clock runs fast), then edited
// here: the edit is the later write on the server and here, and nothing is doubled.
TEST_F(SyncRunTest, AnEditOfAChangeStampedInTheFutureWinsOnceTheClockPassesIt)
{
    const QUuid id = QUuid::createUuid();
    const Instant ahead = kSyncEpoch + 10min;
    server.store(SyncChange{QStringLiteral("transaction"), id.toString(QUuid::WithoutBraces), false, ahead, std::nullopt, std::nullopt,
                            QByteArray(R"({"amount":3,"date":"2025-06-15T10:00:00Z","note":"там","categoryName":"Дом",)"
                                       R"("categoryIcon":"house.fill","categoryEmoji":"","categoryColorName":"auto",)"
                                       R"("isBalanceAdjustment":false,"kindRawValue":"expense"})")});
    watch.sync();
    auto pulled = watch.all<FinanceTransaction>();
    ASSERT_EQ(pulled.size(), 1u);
    // The stamp is stored as received, although the clock is ten minutes behind it.
    ASSERT_EQ(pulled[0]->syncUpdatedAt(), ahead);

    Clock::setNowForTesting(kSyncEpoch + 1min);
    pulled[0]->setNote(QStringLiteral("здесь"));
    // The earlier stamp is passed in so that the new one comes after it. The clock reads +1 min,
    // and an edit stamped with that would look older than the pulled version of +10 min and lose
    // on the server.
    pulled[0]->setSyncUpdatedAt(ServerAccountStore::localChangeStamp(&client(), pulled[0]->syncUpdatedAt()));
    watch.sync();
    // In the run at +1 min the edit is still beyond the window, which ends at the run's start. The
    // runs at +11 and +13 min start after the pulled stamp, so the edit can go out, and repeating
    // the run must not double the record.
    Clock::setNowForTesting(kSyncEpoch + 11min);
    watch.sync();
    Clock::setNowForTesting(kSyncEpoch + 13min);
    watch.sync();

    ASSERT_EQ(watch.message(), kDone);
    const std::vector<SyncChange> kept = server.records();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_GT(kept[0].updatedAt, ahead);
    EXPECT_TRUE(kept[0].payload && kept[0].payload->contains("здесь")) << "the server keeps the edit";
    const auto local = watch.all<FinanceTransaction>();
    ASSERT_EQ(local.size(), 1u);
    EXPECT_EQ(local[0]->note(), QStringLiteral("здесь"));
}

} // namespace

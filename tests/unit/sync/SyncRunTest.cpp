/*
 * Runs whole sync passes of the client against a fake HTTP server and checks the requests sent and
 * the state kept afterwards. A run asks for the server's capabilities, pushes local changes in
 * pages, then pulls from the stored cursor. The push watermark and the cursor live in the shared
 * standard Preferences, so tests that loop over several cases reset these between runs. The
 * server's log keeps growing through such a loop, so those tests compare only what was added since
 * the case began.
 */
#include "tests/unit/sync/SyncRunFixture.h"

#include <QTcpServer>

#include <set>

namespace {

// Keeps the order of the changes, so comparing the text also checks the order in which they were
// sent.
QString idsOf(const std::vector<SyncChange>& changes)
{
    QStringList ids;
    for (const SyncChange& c : changes)
        ids << c.entity + QLatin1Char(':') + c.id;
    return ids.join(QLatin1Char(' '));
}

std::vector<size_t> pushSizes(const FakeSyncServer& server)
{
    std::vector<size_t> sizes;
    for (const SyncRequest& push : server.pushes())
        sizes.push_back(push.changes.size());
    return sizes;
}

// Both refusals must leave no trace: the signed-out call keeps the earlier message, and the second
// call returns without clearing the busy flag that belongs to the first.
TEST_F(SyncRunTest, DoesNothingWhenSignedOutOrAlreadyRunning)
{
    Watch signedOut;
    signedOut.client = std::make_unique<ServerAccountStore>(Preferences::standard(), signedOut.keychain);
    signedOut.client->setMessage(QStringLiteral("earlier"));
    runTask(signedOut.client->sync(&signedOut.context()));
    EXPECT_TRUE(http.requests().empty());
    EXPECT_EQ(signedOut.client->message(), QStringLiteral("earlier"));
    EXPECT_FALSE(signedOut.client->isBusy());

    FakeResponse slow = FakeResponse::json(200, R"({"contract":2,"ledgers":true})");
    // The delay keeps the first run waiting for its answer while the second call starts and ends.
    slow.delay = 300ms;
    http.enqueue(QStringLiteral("/v1/capabilities"), slow);
    auto first = client().sync(&context());
    EXPECT_TRUE(client().isBusy());
    runTask(client().sync(&context()));
    EXPECT_TRUE(client().isBusy());
    runTask(std::move(first));

    EXPECT_EQ(http.requestsTo(QStringLiteral("/v1/capabilities")).size(), 1u);
    EXPECT_EQ(server.pulls().size(), 1u);
    EXPECT_EQ(watch.message(), kDone);
}

// Changes go out grouped by kind, with deletions last, and not by time across kinds: the
// transaction changed 1 h before the run precedes the category changed 2 h before it, and the
// deletion from 5 h before closes the list.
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
    SyncDeletionStore::add(QStringLiteral("transaction"), deleted, kSyncEpoch - 5h);

    watch.sync();

    EXPECT_EQ(watch.message(), kDone);
    const std::vector<SyncChange> pushed = pushedChanges();
    EXPECT_EQ(idsOf(pushed), QStringList({"transaction:" + t1->wireID(), "transaction:" + t2->wireID(), "category:" + category->wireID(),
                                          "budget:" + budget->wireID(), "setting:baseCurrency", "transaction:" + deleted})
                                 .join(QLatin1Char(' ')));
    // Nothing here has been synced before, so no change may carry a version or sequence. A
    // deletion travels without a payload, whereas the others must have one.
    for (const SyncChange& change : pushed) {
        EXPECT_FALSE(change.version || change.sequence);
        EXPECT_EQ(change.deleted, change.id == deleted);
        EXPECT_EQ(change.payload.has_value(), change.id != deleted);
    }
    EXPECT_EQ(pushed[2].updatedAt, kSyncEpoch - 2h);
    for (const SyncRequest& push : server.pushes()) {
        EXPECT_FALSE(push.pull);
        EXPECT_EQ(push.cursor, 0);
        EXPECT_EQ(push.deviceId, client().deviceID());
    }
    // Pushing and pulling are separate requests: the pushes ask for nothing back, and the single
    // pull carries no changes of its own.
    ASSERT_EQ(server.pulls().size(), 1u);
    EXPECT_EQ(server.pulls()[0].cursor, 0);
    EXPECT_TRUE(server.pulls()[0].changes.empty());
    // The watermark becomes the start time of the run, while the cursor becomes the server's last
    // sequence, which already counts the changes just pushed.
    EXPECT_EQ(Preferences::standard().instant(client().pushKey()), kSyncEpoch);
    EXPECT_EQ(Preferences::standard().integer(client().cursorKey()), server.lastSequence());
    EXPECT_EQ(client().lastSyncAt(), kSyncEpoch);
    EXPECT_EQ(Preferences::standard().instant(ServerAccountStore::lastSyncKey), kSyncEpoch);
    EXPECT_TRUE(SyncDeletionStore::page(kSyncEpoch, 0, 100).empty()) << "the pulled tombstone supersedes the pending deletion";
    EXPECT_EQ(t1->amount(), 10) << "own changes coming back leave the records as they are";
    EXPECT_EQ(watch.all<FinanceTransaction>().size(), 2u);
    EXPECT_TRUE(client().deviceID().size() == 36 && client().deviceID() == client().deviceID().toUpper());
}

// The window runs from five seconds before the watermark to the start of the run, both ends
// included. A watermark 60 s back gives a lower bound of -65000 ms, so -65001 ms stays out. One 3
// s ahead still gives -2000 ms, but one 6 s ahead would put the bound 1 s after the start, leaving
// an empty window, so everything is sent again.
TEST_F(SyncRunTest, PushWindowStartsFiveSecondsBeforeTheWatermarkUnlessTheClockWentBack)
{
    struct Case {
        const char* name;
        std::optional<std::chrono::milliseconds> watermark; // relative to the run's start
        std::vector<std::chrono::milliseconds> records;     // syncUpdatedAt relative to the run's start
        std::set<qint64> pushed;                            // indexes into records
    };
    const std::vector<Case> cases{
        {"bounds are inclusive", -60000ms, {-65001ms, -65000ms, -1000ms, 0ms, 1ms}, {1, 2, 3}},
        {"watermark 3 s ahead", 3000ms, {-2001ms, -2000ms, 0ms}, {1, 2}},
        {"watermark 6 s ahead: everything again", 6000ms, {-8760h, -1000ms}, {0, 1}},
        {"no watermark", std::nullopt, {-87600h}, {0}},
    };
    for (const Case& c : cases) {
        // GoogleTest calls SetUp once per test and not once per loop pass, so each case calls it
        // itself.
        SetUp();
        if (c.watermark)
            Preferences::standard().setInstant(client().pushKey(), kSyncEpoch + *c.watermark);
        std::vector<QString> ids;
        for (auto offset : c.records)
            ids.push_back(watch.addTransaction(1, kSyncEpoch + offset)->wireID());
        const size_t before = pushedChanges().size();

        watch.sync();

        std::set<qint64> pushed;
        const std::vector<SyncChange> changes = pushedChanges();
        // Turns each pushed id back into its index in records. An unknown id yields ids.size(), an
        // index that no expected set contains, so it fails the comparison.
        for (size_t i = before; i < changes.size(); ++i)
            pushed.insert(std::find(ids.begin(), ids.end(), changes[i].id) - ids.begin());
        EXPECT_EQ(pushed, c.pushed) << c.name;
        EXPECT_EQ(watch.message(), kDone) << c.name;
        // Starts the next case with a new device state; clearing the preferences also drops the
        // watermark and cursor this run has stored.
        watch = Watch();
        Preferences::standard().clear();
        watch.signIn(http.address());
    }
}

// Exactly 100 changes must give one request with no empty page after it, and 101 must give a
// second request holding the one left over.
TEST_F(SyncRunTest, PushesInPagesOfOneHundred)
{
    for (const int count : {100, 101, 250}) {
        SetUp();
        const size_t before = server.pushes().size();
        // Times lie one second apart and end one second before the run, so all records fall inside
        // the window and no two share a time.
        for (int i = 0; i < count; ++i)
            watch.addTransaction(i, kSyncEpoch - std::chrono::seconds(count - i));

        watch.sync();

        std::vector<size_t> sizes = pushSizes(server);
        sizes.erase(sizes.begin(), sizes.begin() + qsizetype(before));
        const std::vector<size_t> expected = count == 100 ? std::vector<size_t>{100} : count == 101 ? std::vector<size_t>{100, 1}
                                                                                               : std::vector<size_t>{100, 100, 50};
        EXPECT_EQ(sizes, expected) << count;
        watch = Watch();
        Preferences::standard().clear();
        watch.signIn(http.address());
    }
}

// Guards against paging by position in a live query. Once two records of the first page leave the
// window, a second page starting at position 100 would begin two records too late and skip them.
TEST_F(SyncRunTest, PagesStayCompleteWhenRecordsChangeDuringThePush)
{
    std::vector<std::shared_ptr<FinanceTransaction>> records;
    for (int i = 0; i < 250; ++i)
        records.push_back(watch.addTransaction(i, kSyncEpoch - std::chrono::seconds(300 - i)));
    // This queued answer takes the place of the server's reply to the first push and holds it back
    // for 300 ms, which leaves time for the edits below.
    FakeResponse slow = FakeResponse::json(200, R"({"cursor":0,"changes":[],"serverTime":"2025-01-01T00:00:00Z"})");
    slow.delay = 300ms;
    http.enqueue(QStringLiteral("/v1/sync"), slow);

    auto task = client().sync(&context());
    // Waits until the first page has been sent; an earlier edit would change the window before it
    // was read.
    while (http.requestsTo(QStringLiteral("/v1/sync")).empty())
        spinEventLoop(5ms);
    // While the first page is on its way, the user edits and deletes operations it carried.
    records[0]->setNote(QStringLiteral("edited during the run"));
    // A time after the start of the run moves the record past the upper end of the window.
    records[0]->setSyncUpdatedAt(Clock::now() + 1s);
    context().remove(records[1]);
    runTask(std::move(task));

    // A set counts each id once, so a record sent twice cannot hide one that was skipped.
    std::set<QString> sent;
    for (const RecordedRequest& request : http.requestsTo(QStringLiteral("/v1/sync")))
        for (const SyncChange& change : ServerCoding::decode<SyncRequest>(request.body).changes)
            sent.insert(change.id);
    EXPECT_EQ(sent.size(), 250u) << "no operation of the window is skipped";
    EXPECT_EQ(watch.message(), kDone);
}

} // namespace

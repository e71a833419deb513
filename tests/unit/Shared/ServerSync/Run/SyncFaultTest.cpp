/*
 * Checks that a sync run hit by one fault ends with the right text, keeps the watch's records and
 * leaves a state from which a normal run recovers. A table pairs each fault with a function that
 * installs it and the text expected, and one parameterised test body runs once per row. SetUp
 * gives the server 150 operations and the watch three new ones plus a pending deletion, so a run
 * has changes to push and two pages to pull. The body takes a snapshot, installs the fault, syncs,
 * undoes all kinds of fault and syncs again.
 */
#include "Shared/ServerSync/Wire/SyncPayloads.h"
#include "tests/unit/Shared/ServerSync/Run/SyncRunFixture.h"

#include <QTcpServer>

#include <map>

namespace {

// What one record holds, for comparing the watch with the server.
using AmountsByID = std::map<QString, double>;

// One row of the table. The test body undoes all faults the same way, whichever was installed, so
// a new kind of fault needs its undo step there too.
struct Fault {
    const char* name;
    // Installs the fault; the run that follows must end with `message` (or any platform text when empty).
    std::function<void(SyncRunTest&, FakeTalliskServer&, FakeSyncServer&, Watch&)> install;
    QString message;
    // When set, `message` may stand anywhere in the run's text, because the test looks for it with
    // contains().
    bool messageIsPrefix = false;
};

// The parameter is an index into faults(), which the test body and the name generator both look
// up.
class SyncFaultTest : public SyncRunTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        SyncRunTest::SetUp();
        // The page size must stay below 150, or the run would need a single pull and the faults
        // placed on the second pull (index 1) would not fire.
        server.pageSize = 100;
        // The server already holds 150 operations from another device: two pulled pages.
        for (int i = 0; i < 150; ++i) {
            const QUuid id = QUuid::createUuid();
            server.store(SyncChange{QStringLiteral("transaction"), id.toString(QUuid::WithoutBraces), false, kSyncEpoch - std::chrono::minutes(300 - i),
                                    std::nullopt, std::nullopt,
                                    QStringLiteral(R"({"amount":%1,"date":"2025-01-01T00:00:00Z","note":"","categoryName":"Дом",)"
                                                   R"("categoryIcon":"house.fill","categoryEmoji":"","categoryColorName":"auto",)"
                                                   R"("isBalanceAdjustment":false,"kindRawValue":"expense"})")
                                        .arg(i)
                                        .toUtf8()});
        }
        // Amounts 1000 to 1002 cannot be confused with the server's 0 to 149. The stamps, 10, 9
        // and 8 seconds before the epoch, are older than the five-second overlap of the push
        // window: if a failed push still moved the watermark to the epoch, the next window would
        // open at -5 s and these three would stay unsent.
        for (int i = 0; i < 3; ++i)
            local.push_back(watch.addTransaction(1000 + i, kSyncEpoch - std::chrono::seconds(10 - i)));
        // This id belongs to no record on either side, so the deletion does not change the
        // snapshots; the test follows it through the journal.
        const QString deletedOnWatch = QUuid::createUuid().toString(QUuid::WithoutBraces);
        watch.client->deletionJournal().add(QStringLiteral("transaction"), deletedOnWatch, kSyncEpoch - 1s);
    }

    AmountsByID localSnapshot()
    {
        AmountsByID snapshot;
        for (const auto& t : watch.all<FinanceTransaction>())
            snapshot[t->wireID().toLower()] = t->amount();
        return snapshot;
    }

    AmountsByID serverSnapshot()
    {
        AmountsByID snapshot;
        // Deletions are skipped before the payload is read, because they carry none and
        // dereferencing it would be undefined.
        for (const SyncChange& change : server.records())
            if (!change.deleted && change.entity == QLatin1String("transaction"))
                snapshot[change.id.toLower()] = ServerCoding::decode<TransactionPayload>(*change.payload).amount;
        return snapshot;
    }

    std::vector<std::shared_ptr<FinanceTransaction>> local;
};

// Answers the n-th sync request of the given kind with `response` instead.
void failRequest(FakeSyncServer& server, bool pull, int index, FakeResponse response)
{
    // The counter sits behind a shared_ptr because the lambda's captures are const and
    // std::function may be copied; the copies then count together.
    auto seen = std::make_shared<int>(0);
    server.intercept = [=](const SyncRequest& request) -> std::optional<FakeResponse> {
        // The kind is tested first, so requests of the other kind do not advance the counter. With
        // pull = true and index = 1, pushes are ignored, the first pull counts as 0 and passes,
        // the second gets `response`, and later pulls pass again.
        if (request.pull != pull || (*seen)++ != index)
            return std::nullopt;
        return response;
    };
}

FakeResponse okPage(const QByteArray& body) { return FakeResponse::json(200, body); }

const std::vector<Fault>& faults()
{
    static const std::vector<Fault> all{
        {"a 401 on the push is answered by one refresh and a repeat",
         [](SyncRunTest&, FakeTalliskServer&, FakeSyncServer& server, Watch&) { server.acceptedTokens = QSet<QString>{}; },
         QStringLiteral("Синхронизация завершена.")},
        {"a second 401 ends the run with the server's text",
         [](SyncRunTest&, FakeTalliskServer&, FakeSyncServer& server, Watch&) {
             server.acceptedTokens = QSet<QString>{};
             // The intercept refuses sync requests whatever token they carry, so the repeat after
             // the refresh fails as well and the run has to give up.
             server.intercept = [](const SyncRequest&) -> std::optional<FakeResponse> {
                 return FakeResponse::error(401, QStringLiteral("unauthorized"), QStringLiteral("Сессия истекла"));
             };
         },
         QStringLiteral("Сессия истекла")},
        {"a 500 with an HTML body",
         [](SyncRunTest&, FakeTalliskServer&, FakeSyncServer& server, Watch&) { failRequest(server, true, 1, FakeResponse::html(500)); },
         QStringLiteral("Ошибка сервера: HTTP 500")},
        {"a success body that is not JSON",
         [](SyncRunTest&, FakeTalliskServer&, FakeSyncServer& server, Watch&) { failRequest(server, false, 0, okPage("<html>OK</html>")); },
         QString()},
        {"a body cut short",
         [](SyncRunTest&, FakeTalliskServer&, FakeSyncServer& server, Watch&) {
             FakeResponse cut = okPage(R"({"cursor":200,"changes":[],"serverTime":"2025-01-01T00:00:00Z"})");
             cut.fault = FakeResponse::Fault::cutBody;
             failRequest(server, true, 1, cut);
         },
         QString()},
        {"a refused connection",
         [](SyncRunTest&, FakeTalliskServer&, FakeSyncServer&, Watch& watch) {
             // Listening without a port lets the system pick a free one. Closing the server again
             // leaves a port on which nobody listens, so the connection is refused rather than
             // timed out.
             QTcpServer closed;
             closed.listen(QHostAddress::LocalHost);
             const quint16 port = closed.serverPort();
             closed.close();
             Preferences::standard().setString(ServerAccountStore::serverKey, QStringLiteral("http://127.0.0.1:%1").arg(port));
         },
         QString()},
        {"a server that does not answer in time",
         [](SyncRunTest&, FakeTalliskServer&, FakeSyncServer& server, Watch& watch) {
             watch.client->setRequestTimeoutForTesting(300ms);
             FakeResponse slow = okPage(R"({"cursor":0,"changes":[],"serverTime":"2025-01-01T00:00:00Z"})");
             slow.delay = 2s;
             failRequest(server, false, 0, slow);
         },
         QString()},
        {"a cursor that goes backwards",
         [](SyncRunTest&, FakeTalliskServer&, FakeSyncServer& server, Watch&) {
             // The first page has brought 100 records, so a cursor of 3 lies behind the one the
             // run has reached.
             failRequest(server, true, 1, okPage(R"({"cursor":3,"changes":[],"serverTime":"2025-01-01T00:00:00Z"})"));
         },
         QStringLiteral("Сервер вернул некорректный курсор синхронизации.")},
        {"more pages announced without progress",
         [](SyncRunTest&, FakeTalliskServer&, FakeSyncServer& server, Watch&) {
             // The first pull starts from cursor 0. Getting 0 back together with hasMore would
             // make the client ask for the same page for ever, so it must stop.
             failRequest(server, true, 0, okPage(R"({"cursor":0,"changes":[],"serverTime":"2025-01-01T00:00:00Z","hasMore":true})"));
         },
         QStringLiteral("Сервер не смог продолжить постраничную синхронизацию.")},
        {"a date the reader rejects inside a page",
         [](SyncRunTest&, FakeTalliskServer&, FakeSyncServer& server, Watch&) {
             failRequest(server, true, 1,
                         okPage(R"({"cursor":500,"changes":[{"entity":"goal","id":"g","deleted":false,"updatedAt":"2025-13-45T99:00:00Z"}],)"
                              R"("serverTime":"2025-01-01T00:00:00Z"})"));
         },
         QStringLiteral("Invalid ISO-8601 date"), true},
        {"a body larger than any honest answer",
         [](SyncRunTest&, FakeTalliskServer&, FakeSyncServer& server, Watch&) {
             // One byte over the limit. A blank body would fail as JSON too, so the expected text
             // also shows that the size is checked first.
             failRequest(server, true, 1, okPage(QByteArray(ServerAccountStore::maxResponseBodyBytes + 1, ' ')));
         },
         QStringLiteral("Сервер прислал слишком большой ответ.")},
        {"the store failing to save a pulled page",
         [](SyncRunTest&, FakeTalliskServer&, FakeSyncServer&, Watch& watch) {
             // Saving first puts the watch's own records on disk before the size is read. The cap
             // then equals the current page count, so the database cannot grow when pulled records
             // are written. Without the save, the cap would hit the watch's own inserts as well.
             watch.context().save();
             const std::string cap = "PRAGMA max_page_count = " + std::to_string(watch.container->database().prepare("PRAGMA page_count").scalar());
             watch.container->database().exec(cap.c_str());
         },
         QString()},
    };
    return all;
}

TEST_P(SyncFaultTest, EndsWithItsTextLosesNothingAndTheNextRunCatchesUp)
{
    const Fault& fault = faults()[size_t(GetParam())];
    const AmountsByID before = localSnapshot();
    fault.install(*this, http, server, watch);

    watch.sync();

    const QString message = watch.message();
    if (fault.message.isEmpty())
        EXPECT_TRUE(message != kDone && message != QStringLiteral("(none)") && !message.isEmpty()) << fault.name << ": " << message.toStdString();
    else if (fault.messageIsPrefix)
        EXPECT_TRUE(message.contains(fault.message)) << fault.name << ": " << message.toStdString();
    else
        EXPECT_EQ(message, fault.message) << fault.name;
    // A client that stays busy ignores further sync() calls, so the second run below would do
    // nothing.
    EXPECT_FALSE(client().isBusy());

    // The fault goes away; nothing of the watch's was lost, and the next run brings both sides into step.
    server.intercept = nullptr;
    // Clears the optional itself, whereas the faults set it to an empty set, which accepts no
    // token.
    server.acceptedTokens.reset();
    Preferences::standard().setString(ServerAccountStore::serverKey, http.address());
    watch.client->setRequestTimeoutForTesting(5s);
    watch.container->database().exec("PRAGMA max_page_count = 1073741823");
    const AmountsByID after = localSnapshot();
    // The first run may have pulled records before it failed, so `after` can be larger and just
    // the earlier records are compared. A lost one reads as -1, which is no amount used here.
    for (const auto& [id, amount] : before)
        EXPECT_EQ(after.count(id) ? after.at(id) : -1, amount) << fault.name << ": local record lost or changed";
    Clock::setNowForTesting(kSyncEpoch + 1min);
    watch.sync();

    EXPECT_EQ(watch.message(), kDone) << fault.name;
    EXPECT_EQ(localSnapshot(), serverSnapshot()) << fault.name;
    // 150 from the server plus the watch's three. Equal snapshots alone would also pass if both
    // sides had lost the same records.
    EXPECT_EQ(localSnapshot().size(), 153u) << fault.name;
    EXPECT_TRUE(watch.client->deletionJournal().page(Clock::now(), 0, 100).empty()) << fault.name;
}

// GoogleTest takes letters, digits and underscores in parameter names, so other characters are
// dropped: "a 500 with an HTML body" becomes "a500withanHTMLbody". Names must be unique, so two
// rows must not differ in spaces or punctuation alone.
INSTANTIATE_TEST_SUITE_P(Faults, SyncFaultTest, ::testing::Range(0, int(faults().size())), [](const auto& info) {
    QString name = QString::fromUtf8(faults()[size_t(info.param)].name);
    QString id;
    for (const QChar c : name)
        if (c.isLetterOrNumber())
            id += c;
    return id.toStdString();
});

} // namespace

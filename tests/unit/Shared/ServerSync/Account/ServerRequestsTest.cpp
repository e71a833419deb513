// The request layer on its own, with a plain owner in place of the account.
#include "Platform/Http/HttpClient.h"
#include "Shared/ServerSync/Account/ServerRequests.h"
#include "tests/support/FakeTalliskServer.h"
#include "tests/support/SyncTestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Stands in for the account and records each refreshed session. It also makes that session
// current, so whatever reads currentSession() afterwards sees the new token.
struct PlainOwner : ServerRequests::Owner {
    QString server;
    std::optional<ServerSession> session;
    QString ledgerID;
    std::vector<ServerSession> handedBack;

    QString savedServer() const override { return server; }
    const std::optional<ServerSession>& currentSession() const override { return session; }
    QString selectedLedgerID() const override { return ledgerID; }
    void keepRefreshedSession(const ServerSession& fresh) override
    {
        handedBack.push_back(fresh);
        session = fresh;
    }
};

QByteArray emptyPage()
{
    return R"({"cursor":1,"changes":[],"serverTime":"2024-01-01T00:00:00Z"})";
}

class ServerRequestsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        owner.server = server.address();
        owner.session = makeSession("old", 1h);
    }

    // Deferred deletions are delivered before the connection cache is cleared, and the short spin
    // lets events caused by either step run before the next test.
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        HttpClient::clearConnectionCache();
        spinEventLoop(20ms);
    }

    // Turns an exception into the text shown to the user, so a test can compare failures as
    // strings. A task that throws nothing gives "succeeded".
    QString failureOf(QCoro::Task<SyncResponse> task)
    {
        try {
            runTask(std::move(task));
        } catch (const std::exception& error) {
            return ServerSyncError::describe(error);
        }
        return QStringLiteral("succeeded");
    }

    // Members are destroyed in reverse order, so the requests go before the owner they were given.
    FakeTalliskServer server;
    PlainOwner owner;
    ServerRequests requests{owner};
};

} // namespace

TEST_F(ServerRequestsTest, ARefusedTokenIsRefreshedAndTheFreshSessionHandedToTheOwner)
{
    // The queued 401 answers the first call only. The reply set on the next line answers the
    // repeat made with the new token.
    server.enqueue("/v1/sync", FakeResponse::error(401, "unauthorized", "Token expired"));
    server.setResponse("/v1/sync", FakeResponse::json(200, emptyPage()));
    server.setResponse("/v1/auth/refresh", FakeResponse::json(200, ServerCoding::encode(makeSession("new", 1h))));

    runTask(requests.syncCall(ServerCoding::encode(SyncRequest{0, "DEVICE", {}, true}), {"", "user-1"}));

    ASSERT_EQ(owner.handedBack.size(), 1u);
    EXPECT_EQ(owner.handedBack[0].accessToken, "access-new");
    const auto sync = server.requestsTo("/v1/sync");
    ASSERT_EQ(sync.size(), 2u);
    EXPECT_EQ(sync[1].header("Authorization"), QByteArray("Bearer access-new"));
}

TEST_F(ServerRequestsTest, ARunsCallsNameItsLedgerAndStopWhenTheOwnerMovedOn)
{
    server.setResponse("/v1/sync", FakeResponse::json(200, emptyPage()));
    owner.ledgerID = "L-1";
    // The pin names the ledger and user the run began with, and each later call is checked against
    // the owner's values at that moment.
    const ServerRequests::RunPin pin{"L-1", "user-1"};
    const QByteArray pull = ServerCoding::encode(SyncRequest{0, "DEVICE", {}, true});

    runTask(requests.syncCall(pull, pin));
    owner.ledgerID = "L-2";
    const QString otherLedger = failureOf(requests.syncCall(pull, pin));
    // The ledger is put back first, so the user is the only mismatch in the last call.
    owner.ledgerID = "L-1";
    owner.session = makeSession("x", 1h, "user-2");
    const QString otherUser = failureOf(requests.syncCall(pull, pin));

    // One request for three calls shows that both mismatches are caught before anything is sent.
    ASSERT_EQ(server.requestsTo("/v1/sync").size(), 1u);
    EXPECT_EQ(server.requestsTo("/v1/sync")[0].header("X-Tallisk-Ledger"), QByteArray("L-1"));
    EXPECT_EQ(otherLedger, QStringLiteral("Синхронизация прервана: выбрано другое пространство."));
    EXPECT_EQ(otherUser, ServerSyncError::notSignedIn().text());
}

/*
 * Sets up a signed-in watch against a fake server under a fixed clock, so that tests can run a
 * sync and compare exact times and requests. The watch bundles keychain, in-memory store and
 * client, while the server address lives in the process-wide preferences that all watches share.
 * SetUp fixes the clock, clears those preferences and then signs in, and TearDown releases the
 * client before it drains deferred deletions and cached connections.
 */
#pragma once

#include "Models/CustomCategory.h"
#include "Models/FinanceTransaction.h"
#include "Models/MonthlyBudget.h"
#include "Models/SyncRecord.h"
#include "Models/SyncTombstone.h"
#include "Platform/Http/HttpClient.h"
#include "Platform/KeychainInMemory.h"
#include "Platform/Preferences.h"
#include "Shared/ServerSync/Account/ServerAccountStore.h"
#include "Shared/ServerSync/Journal/SyncDeletionStore.h"
#include "tests/support/FakeSyncServer.h"
#include "tests/support/StoreFixtures.h"
#include "tests/support/SyncTestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

// The fixed "now" of the tests, 2025-06-15T15:06:40Z; stamps are written as offsets from it.
inline const Instant kSyncEpoch = Instants::fromMillis(1'750'000'000'000);
inline const QString kDone = QStringLiteral("Синхронизация завершена.");

// One watch: a store, a sync client signed in to the fake server, and the standard preferences.
struct Watch {
    // Shared with the client, so a test can replace the stored session from outside.
    std::shared_ptr<KeychainInMemory> keychain = std::make_shared<KeychainInMemory>();
    std::shared_ptr<RecordContainer> container = makeMemoryStore();
    // Null until signIn() or the test creates it; sync() and message() need it.
    std::unique_ptr<ServerAccountStore> client;

    void signIn(const QString& address, const QString& token = QStringLiteral("a"))
    {
        // Address and session are stored before the client is built on them. The 24-hour session
        // keeps a token refresh out of tests that do not ask for one.
        Preferences::standard().setString(ServerAccountStore::serverKey, address);
        keychain->add(KeychainStore::service, ServerAccountStore::sessionKey, ServerCoding::encode(makeSession(token, 24h)));
        client = std::make_unique<ServerAccountStore>(Preferences::standard(), keychain);
        client->setRequestTimeoutForTesting(5s);
    }

    RecordContext& context() { return container->mainContext(); }
    void sync() { runTask(client->sync(&context())); }
    QString message() const { return client->message().value_or(QStringLiteral("(none)")); }

    std::shared_ptr<FinanceTransaction> addTransaction(double amount, Instant updatedAt = Clock::now())
    {
        const QUuid id = QUuid::createUuid();
        // `updatedAt` serves both as the operation's date and as its sync stamp, which decides
        // whether a push window includes it. The record is inserted but not saved here.
        auto t = std::make_shared<FinanceTransaction>(id, amount, updatedAt, QStringLiteral("note"), QStringLiteral("Продукты"),
                                                      QStringLiteral("cart.fill"), QString(), QStringLiteral("auto"), false,
                                                      TransactionKind::expense, std::nullopt, std::nullopt, updatedAt);
        t->setSyncID(id.toString(QUuid::WithoutBraces));
        context().insert(t);
        return t;
    }

    template <class R>
    std::vector<std::shared_ptr<R>> all()
    {
        return context().fetch(FetchDescriptor<R>{});
    }
};

class SyncRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clock::setNowForTesting(kSyncEpoch);
        // Must come before signIn(), which writes the server address there. Tests that loop call
        // SetUp() again, and it replaces neither the store nor the fake server.
        Preferences::standard().clear();
        watch.signIn(http.address());
    }

    void TearDown() override
    {
        Clock::setNowForTesting(std::nullopt);
        watch.client.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        HttpClient::clearConnectionCache();
        spinEventLoop(20ms);
    }

    RecordContext& context() { return watch.context(); }
    ServerAccountStore& client() { return *watch.client; }

    // Starts a run whose first push is answered only after `delay`, and returns once that push
    // has reached the server: the run is then mid-flight for the test to interfere with.
    auto syncStalledInFirstPush(std::chrono::milliseconds delay)
    {
        FakeResponse slow = FakeResponse::json(200, R"({"cursor":0,"changes":[],"serverTime":"2025-01-01T00:00:00Z"})");
        slow.delay = delay;
        http.enqueue(QStringLiteral("/v1/sync"), slow);
        auto task = client().sync(&context());
        // Relies on no sync request having been recorded earlier in the test; otherwise the wait
        // would end at once.
        while (http.requestsTo(QStringLiteral("/v1/sync")).empty())
            spinEventLoop(5ms);
        return task;
    }

    // Every change the client sent in push requests, in order.
    std::vector<SyncChange> pushedChanges() const
    {
        // Covers all pushes since the test began, so a test with several runs has to note the size
        // before the run it looks at.
        std::vector<SyncChange> all;
        for (const SyncRequest& push : server.pushes())
            all.insert(all.end(), push.changes.begin(), push.changes.end());
        return all;
    }

    FakeTalliskServer http;
    // Built on `http`, which must therefore be declared before it.
    FakeSyncServer server{http};
    Watch watch;
};

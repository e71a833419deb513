#pragma once

#include "Platform/Http/HttpClient.h"
#include "Platform/KeychainInMemory.h"
#include "Platform/Preferences.h"
#include "Shared/ServerSync/Account/ServerAccountStore.h"
#include "Shared/ServerSync/Wire/SyncDocuments.h"
#include "tests/support/FakeTalliskServer.h"
#include "tests/support/SyncTestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

// A sync client on the standard preferences and an in-memory keychain, pointed at a fake server.
// The client is created on first use, so a test can first lay out what it restores at start.
class SyncClientFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clock::setNowForTesting(std::nullopt);
        defaults().clear();
        defaults().setString(ServerAccountStore::serverKey, server.address());
    }

    void TearDown() override
    {
        Clock::setNowForTesting(std::nullopt);
        m_store.reset();
        // Finished transfers are deleted later and kept connections stay open between requests;
        // both are cleaned up now, so nothing is left over when the test program ends.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        HttpClient::clearConnectionCache();
        spinEventLoop(std::chrono::milliseconds(20));
    }

    static Preferences& defaults() { return Preferences::standard(); }

    ServerAccountStore& store()
    {
        if (!m_store)
            m_store = std::make_unique<ServerAccountStore>(defaults(), keychain);
        return *m_store;
    }

    // Puts a session in the keychain for the client to restore at start.
    void storeSession(const ServerSession& session)
    {
        keychain->remove(KeychainStore::service, ServerAccountStore::sessionKey);
        keychain->add(KeychainStore::service, ServerAccountStore::sessionKey, ServerCoding::encode(session));
    }

    std::optional<ServerSession> keptSession() const
    {
        const auto bytes = keychain->read(KeychainStore::service, ServerAccountStore::sessionKey);
        if (!bytes)
            return std::nullopt;
        return ServerCoding::decode<ServerSession>(*bytes);
    }

    // The text a failed task leaves for the user, or "succeeded".
    template <class T>
    QString failureOf(QCoro::Task<T> task)
    {
        try {
            runTask(std::move(task));
        } catch (const std::exception& error) {
            return ServerSyncError::describe(error);
        }
        return QStringLiteral("succeeded");
    }

    static QByteArray emptyPage() { return R"({"cursor":1,"changes":[],"serverTime":"2024-01-01T00:00:00Z"})"; }

    QCoro::Task<SyncResponse> pull()
    {
        return store().request<SyncResponse>(QStringLiteral("v1/sync"), QStringLiteral("POST"),
                                             SyncRequest{0, QStringLiteral("DEVICE"), {}, true}, true, true);
    }

    FakeTalliskServer server;
    std::shared_ptr<KeychainInMemory> keychain = std::make_shared<KeychainInMemory>();

private:
    std::unique_ptr<ServerAccountStore> m_store;
};

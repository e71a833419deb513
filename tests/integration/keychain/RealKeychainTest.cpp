#include "Platform/KeychainBackend.h"
#include "Platform/Preferences.h"
#include "Shared/ServerSync/Account/ServerAccountStore.h"
#include "tests/support/FakeTalliskServer.h"
#include "tests/support/SyncTestSupport.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

// These run against the desktop secret service: under with-keyring.sh for a real gnome-keyring,
// and with no session bus at all for the failure path (see tests/keychain.cmake).

namespace {

const QString kAccount = ServerAccountStore::sessionKey;

} // namespace

TEST(RealKeychain, KeepsReplacesAndRemovesTheItem)
{
    const KeychainStore store(KeychainBackend::system());
    store.remove(kAccount);

    const std::optional<QByteArray> before = store.read(kAccount);
    store.write(R"({"first":1})", kAccount);
    store.write(QByteArray("{\"second\":\"\xD0\xB4\"}\0tail", 20), kAccount);
    const std::optional<QByteArray> written = store.read(kAccount);
    store.remove(kAccount);
    const std::optional<QByteArray> after = store.read(kAccount);

    EXPECT_EQ(before, std::nullopt);
    EXPECT_EQ(written, QByteArray("{\"second\":\"\xD0\xB4\"}\0tail", 20));
    EXPECT_EQ(after, std::nullopt);
}

TEST(RealKeychain, ASignedInSessionSurvivesARestartOfTheClient)
{
    Preferences::standard().clear();
    FakeTalliskServer server;
    Preferences::standard().setString(ServerAccountStore::serverKey, server.address());
    const ServerSession session = makeSession("k", std::chrono::hours(1), "user-3", "vera@example.com");
    server.setResponse("/v1/auth/login", FakeResponse::json(200, ServerCoding::encode(session)));
    server.setResponse("/v1/auth/logout", FakeResponse::json(200, "{}"));

    {
        ServerAccountStore client(Preferences::standard(), KeychainBackend::system());
        runTask(client.authenticate("v1/auth/login", "vera@example.com", "pw", nullptr));
        EXPECT_EQ(client.message(), QStringLiteral("Вход выполнен. Запускаю синхронизацию…"));
    }
    ServerAccountStore restarted(Preferences::standard(), KeychainBackend::system());
    const std::optional<ServerSession> restored = restarted.session();
    runTask(restarted.logout());
    ServerAccountStore afterLogout(Preferences::standard(), KeychainBackend::system());

    EXPECT_EQ(restored, session);
    EXPECT_EQ(restarted.signedInEmail(), std::nullopt);
    EXPECT_EQ(afterLogout.session(), std::nullopt);
}

TEST(KeychainWithoutBus, FailsPromptlyWithTheKeychainText)
{
    const KeychainStore store(KeychainBackend::system());
    QElapsedTimer clock;
    clock.start();

    QString failure;
    try {
        store.write("{}", kAccount);
    } catch (const ServerSyncError& error) {
        failure = error.text();
    }
    const std::optional<QByteArray> read = store.read(kAccount);
    store.remove(kAccount);

    EXPECT_EQ(failure, QStringLiteral("Не удалось сохранить сессию в Keychain."));
    EXPECT_EQ(read, std::nullopt);
    EXPECT_LT(clock.elapsed(), 10000);
}

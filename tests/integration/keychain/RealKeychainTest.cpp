/*
 * Checks that a sign-in is kept by the desktop's secret service, or lasts only for the current run
 * when that service is locked or out of reach. The tests work at two levels: KeychainStore reads,
 * writes and removes one item directly, while ServerAccountStore signs in against a fake HTTP
 * server and is then built anew to stand for a restarted app. The suites need different desktop
 * conditions, so a suite passes only in the environment its name describes. Tests share the
 * process-wide preferences, the environment and one keychain account, which is why they clear
 * these around their work.
 */
#include "Models/FinanceTransaction.h"
#include "Platform/DataDirectory.h"
#include "Platform/KeychainBackend.h"
#include "Platform/Preferences.h"
#include "Shared/ServerSync/Account/ServerAccountStore.h"
#include "Shared/TalliskModelContainer.h"
#include "tests/support/FakeSyncServer.h"
#include "tests/support/FakeTalliskServer.h"
#include "tests/support/SyncTestSupport.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

// These run against the desktop secret service: under with-keyring.sh for a real gnome-keyring
// (unlocked, or with its login collection locked), on a session bus where no secret service can
// start, and with no session bus at all (see tests/keychain.cmake).

namespace {

const QString kAccount = ServerAccountStore::sessionKey;

// Signs in through a keychain that cannot keep the session, as the server screen does, then
// pushes an operation with that session and starts the client again. `reason` is the keychain's
// sentence the user should read each time.
void expectSessionForThisRunOnly(const QString& reason)
{
    // Has to come before the server address is saved below, and keeps settings of an earlier test
    // from reaching this client.
    Preferences::standard().clear();
    FakeTalliskServer http;
    FakeSyncServer sync(http);
    // A push is accepted only with this token or with one a refresh has handed out, so a sync that
    // completes shows that the client still holds a usable session in memory.
    sync.acceptedTokens = QSet<QString>{QStringLiteral("access-k")};
    Preferences::standard().setString(ServerAccountStore::serverKey, http.address());
    http.setResponse("/v1/auth/login", FakeResponse::json(200, ServerCoding::encode(makeSession("k", std::chrono::hours(1)))));
    auto container = RecordContainer::open(TalliskModelContainer::schema(), StoreConfiguration{std::nullopt, true, true});
    const QUuid id = QUuid::createUuid();
    auto operation = std::make_shared<FinanceTransaction>(id, 250, Clock::now(), QString(), QStringLiteral("Продукты"),
                                                          QStringLiteral("cart.fill"), QString(), QStringLiteral("auto"), false,
                                                          TransactionKind::expense, std::nullopt, std::nullopt, Clock::now());
    // The identifier is the bare UUID in lower case, and the pushed record is later looked for
    // under the operation's wire ID.
    operation->setSyncID(id.toString(QUuid::WithoutBraces).toLower());
    container->mainContext().insert(operation);

    // The results outlive the block below, so the first client is gone before the second one is
    // built and nothing can pass between them in memory. The message is copied before the sync
    // because the same property then reports the sync's outcome.
    std::optional<QString> atFirstStart, afterSignIn, signInMessage, syncMessage;
    std::optional<QString> signedInEmail;
    {
        ServerAccountStore client(Preferences::standard(), KeychainBackend::system());
        atFirstStart = client.keychainProblem();
        runTask(client.authenticate("v1/auth/login", "anna@example.com", "password", &container->mainContext()));
        signInMessage = client.message();
        afterSignIn = client.keychainProblem();
        signedInEmail = client.signedInEmail();
        runTask(client.sync(&container->mainContext()));
        syncMessage = client.message();
    }
    // Uses the same preferences and a fresh system backend, so whatever it knows of the sign-in
    // must come from what was stored on disk or in the keychain. The expected answer is no
    // session, no email and the reason why.
    ServerAccountStore restarted(Preferences::standard(), KeychainBackend::system());

    EXPECT_EQ(atFirstStart, reason + QStringLiteral(" Сохранённый вход недоступен."));
    EXPECT_EQ(signInMessage, QStringLiteral("Не удалось сохранить сессию в Keychain."));
    EXPECT_EQ(afterSignIn, reason + QStringLiteral(" Вход действует до перезапуска приложения."));
    EXPECT_EQ(signedInEmail, QStringLiteral("anna@example.com"));
    EXPECT_EQ(syncMessage, QStringLiteral("Синхронизация завершена."));
    // Stops here on a wrong count, because front() on an empty list would be undefined behaviour.
    ASSERT_EQ(sync.records().size(), 1u);
    EXPECT_EQ(sync.records().front().id, operation->wireID());
    EXPECT_EQ(restarted.session(), std::nullopt);
    EXPECT_EQ(restarted.signedInEmail(), std::nullopt);
    EXPECT_EQ(restarted.keychainProblem(), reason + QStringLiteral(" Сохранённый вход недоступен."));
}

} // namespace

TEST(RealKeychain, KeepsReplacesAndRemovesTheItem)
{
    const KeychainStore store(KeychainBackend::system());
    // An earlier run may have left an item in the keyring, and the first read below expects none.
    store.remove(kAccount);

    const std::optional<QByteArray> before = store.read(kAccount);
    store.write(R"({"first":1})", kAccount);
    // The explicit size carries the bytes past the embedded zero: 15 bytes of JSON, the zero and
    // "tail" make 20. Without the size the array would end at the zero. The write also goes over
    // an existing item, so the read shows that the second value replaced the first in full,
    // non-ASCII bytes included.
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
    // Copied before logout, which is expected to clear the session both in this client and in the
    // keychain. A third client, built after the logout, then shows that nothing was left to
    // restore.
    const std::optional<ServerSession> restored = restarted.session();
    runTask(restarted.logout());
    ServerAccountStore afterLogout(Preferences::standard(), KeychainBackend::system());

    EXPECT_EQ(restored, session);
    EXPECT_EQ(restarted.signedInEmail(), std::nullopt);
    EXPECT_EQ(restarted.keychainProblem(), std::nullopt);
    EXPECT_EQ(afterLogout.session(), std::nullopt);
    EXPECT_EQ(afterLogout.keychainProblem(), std::nullopt);
}

TEST(LockedKeychain, ASignInLastsForThisRunAndARestartSaysWhyItIsSignedOut)
{
    expectSessionForThisRunOnly(QStringLiteral("Keychain заблокирован."));
}

TEST(NoSecretService, ASignInLastsForThisRunAndARestartSaysWhyItIsSignedOut)
{
    expectSessionForThisRunOnly(QStringLiteral("Keychain недоступен."));
}

// Two copies of the app with folders of their own (TALLISK_DATA_DIR) on one desktop: signing in or
// out in one leaves the other's session alone, and a copy without the variable keeps the item it
// always had.
TEST(RealKeychain, EachDataFolderKeepsASessionOfItsOwn)
{
    // Sets or unsets the variable before making the backend. The stores are used after the
    // variable has changed again, so the expectations hold only if each backend settles on its
    // folder when it is made.
    const auto backendFor = [](const char* folder) {
        if (folder)
            qputenv(DataDirectory::kVariable, folder);
        else
            qunsetenv(DataDirectory::kVariable);
        return KeychainBackend::system();
    };
    const KeychainStore first(backendFor("/tmp/tallisk-a"));
    // The trailing slash is deliberate: the later read through "/tmp/tallisk-b" expects the same
    // item, so both spellings must name one folder.
    const KeychainStore second(backendFor("/tmp/tallisk-b/"));
    const KeychainStore plain(backendFor(nullptr));
    for (const KeychainStore* store : {&first, &second, &plain})
        store->remove(kAccount);

    // All three items are written before any is read. If two stores shared an item, the later
    // write would show up in the earlier store's read.
    plain.write("plain", kAccount);
    first.write("first", kAccount);
    second.write("second", kAccount);
    const std::optional<QByteArray> firstRead = first.read(kAccount);
    const std::optional<QByteArray> secondRead = second.read(kAccount);
    first.remove(kAccount);
    const std::optional<QByteArray> secondAfterFirstSignedOut = second.read(kAccount);
    const std::optional<QByteArray> plainRead = plain.read(kAccount);
    const std::optional<QByteArray> sameFolderAgain = KeychainStore(backendFor("/tmp/tallisk-b")).read(kAccount);
    // The environment belongs to the whole process, so the variable is unset before later tests
    // make their backends.
    qunsetenv(DataDirectory::kVariable);
    second.remove(kAccount);
    plain.remove(kAccount);

    EXPECT_EQ(firstRead, QByteArray("first"));
    EXPECT_EQ(secondRead, QByteArray("second"));
    EXPECT_EQ(secondAfterFirstSignedOut, QByteArray("second"));
    EXPECT_EQ(plainRead, QByteArray("plain"));
    EXPECT_EQ(sameFolderAgain, QByteArray("second"));
}

TEST(KeychainWithoutBus, FailsPromptlyWithTheKeychainText)
{
    const KeychainStore store(KeychainBackend::system());
    QElapsedTimer clock;
    clock.start();

    // Stays null if the write does not throw, which fails the comparison below. The read and the
    // removal are expected to return without throwing.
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
    // The limit of 10000 ms covers the write, the read and the removal together, so a long wait in
    // one of them is enough to fail.
    EXPECT_LT(clock.elapsed(), 10000);
}

TEST(KeychainWithoutBus, ASignInLastsForThisRunAndARestartSaysWhyItIsSignedOut)
{
    expectSessionForThisRunOnly(QStringLiteral("Keychain недоступен."));
}

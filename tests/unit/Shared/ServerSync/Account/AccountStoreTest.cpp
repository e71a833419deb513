/*
 * Drives ServerAccountStore against a local test server, a test keychain and preferences, and
 * checks what it keeps, clears and reports while signing in and out, changing the server, probing
 * capabilities and choosing ledgers. The client starts from what the keychain and preferences
 * hold, so a test stores a session or settings before its first store() call. Network calls are
 * coroutines: a test may start one, act while it waits for the server, and then finish it with
 * runTask. Session, selected ledger, busy flag and message are the state these calls share.
 */
#include "Shared/LedgerSelection.h"
#include "tests/unit/Shared/ServerSync/Account/SyncClientFixture.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTcpServer>

using namespace std::chrono_literals;

namespace {

// Has no leading slash because authenticate() takes the path this way; the test server's routes do
// have one, hence "/" + kLogin below.
const QString kLogin = QStringLiteral("v1/auth/login");
const QString kSignedIn = QStringLiteral("Вход выполнен. Запускаю синхронизацию…");
const QString kBusy = QStringLiteral("Дождитесь завершения текущей синхронизации.");

// Holds an answer back so that a test can act while the client is still waiting for it.
FakeResponse delayed(FakeResponse response, std::chrono::milliseconds delay)
{
    response.delay = delay;
    return response;
}

} // namespace

class AccountStoreTest : public SyncClientFixture {
protected:
    // Starts a ledger listing that the server answers only after `delay`, so the client is busy meanwhile.
    QCoro::Task<std::optional<std::vector<ServerLedger>>> startBusyListing(std::chrono::milliseconds delay = 400ms)
    {
        server.enqueue("/v1/ledgers", delayed(FakeResponse::json(200, R"({"ledgers":[]})"), delay));
        auto task = store().loadLedgers();
        // The coroutine runs up to its first wait inside the call above, so the client is busy
        // before the event loop turns. The caller must keep the returned task and run it to its
        // end.
        EXPECT_TRUE(store().isBusy());
        return task;
    }

    // The session has to be in the keychain before store() is called, because the client picks it
    // up when it starts. The user id matters to tests that build cursor keys from it.
    void givenSignedIn(const QString& userID = QStringLiteral("user-1"))
    {
        storeSession(makeSession("a", 1h, userID));
        store();
    }

    ServerLedger family{"Ledger-7", "Семья", "owner"};
};

TEST_F(AccountStoreTest, StartsFromTheKeychainAndThePreferences)
{
    const ServerSession session = makeSession("a", 1h);
    storeSession(session);
    defaults().setString(ServerAccountStore::ledgerIDKey, "L1");
    defaults().setString(ServerAccountStore::ledgerNameKey, "Дача");
    defaults().setInstant(ServerAccountStore::lastSyncKey, Instants::fromSeconds(1700000000));
    // Written as raw JSON rather than through the encoder, which pins the stored format.
    defaults().setBytes(ServerAccountStore::capabilitiesKey, R"({"contract":2,"ledgers":true})");

    EXPECT_EQ(store().session(), session);
    EXPECT_EQ(store().signedInEmail(), QStringLiteral("anna@example.com"));
    EXPECT_EQ(store().ledgerID(), "L1");
    EXPECT_EQ(store().ledgerName(), "Дача");
    EXPECT_EQ(store().lastSyncAt(), Instants::fromSeconds(1700000000));
    EXPECT_EQ(store().capabilities(), (ServerCapabilities{2, true}));
    EXPECT_TRUE(store().supportsLedgers());
    EXPECT_FALSE(store().isBusy());
    EXPECT_EQ(store().message(), std::nullopt);
    // Reads through Qt's property system, the way QML would, where the capabilities appear as a
    // map.
    EXPECT_EQ(store().property("signedInEmail").toString(), QStringLiteral("anna@example.com"));
    EXPECT_EQ(store().property("capabilities").toMap().value("contract").toLongLong(), 2);
}

TEST_F(AccountStoreTest, AnUnreadableStoredSessionOrCapabilitiesAreIgnored)
{
    // Valid JSON with most of the session's fields missing, so decoding fails. The client starts
    // signed out without a message and leaves the entry in the keychain.
    keychain->add(KeychainStore::service, ServerAccountStore::sessionKey, R"({"accessToken":"a"})");
    defaults().setBytes(ServerAccountStore::capabilitiesKey, "not json");

    EXPECT_EQ(store().session(), std::nullopt);
    EXPECT_EQ(store().signedInEmail(), std::nullopt);
    EXPECT_FALSE(store().property("signedInEmail").isValid());
    EXPECT_EQ(store().capabilities(), std::nullopt);
    EXPECT_EQ(store().message(), std::nullopt);
    EXPECT_TRUE(keychain->contains(KeychainStore::service, ServerAccountStore::sessionKey));
}

TEST_F(AccountStoreTest, SavingTheSameAddressAgainKeepsEverything)
{
    givenSignedIn();
    store().selectLedger(family);
    // Sync progress is kept per server address and user id; a shared ledger's key also ends in
    // ".ledger." and its scope.
    const QString cursorKey = "tallisk.server.cursor." + server.address() + ".user-1";
    defaults().setInteger(cursorKey, 42);

    // Surrounding whitespace and the trailing slash are removed before the comparison, so this
    // counts as the address already saved and neither the session nor the progress is dropped.
    store().saveServer("  " + server.address() + "/ \n");

    EXPECT_TRUE(store().session());
    EXPECT_TRUE(keptSession());
    EXPECT_EQ(store().ledgerID(), family.id);
    EXPECT_EQ(defaults().integer(cursorKey), 42);
}

TEST_F(AccountStoreTest, SavingAnotherAddressSignsOutAndForgetsAllSyncProgress)
{
    givenSignedIn();
    store().setCapabilities(ServerCapabilities{2, true});
    store().selectLedger(family);
    // Has to be taken before the address changes: the scope depends on the server and the
    // signed-in user, and both are gone afterwards.
    const QString scope = store().ledgerScope(family.id);
    // Includes keys of another server and of other users, so clearing must go by the kind of key
    // and not by the current account.
    const QStringList progress = {
        "tallisk.server.cursor." + server.address() + ".user-1",
        "tallisk.server.cursor." + server.address() + ".user-1.ledger." + scope,
        "tallisk.server.lastPush." + server.address() + ".user-1",
        "tallisk.server.lastPush.https://old.example.com.anonymous.ledger.0123",
        "tallisk.server.cursor.https://old.example.com.user-9",
    };
    for (const QString& key : progress)
        defaults().setInteger(key, 7);
    // These share the "tallisk.server." beginning with the progress keys, apart from the currency,
    // so clearing by that beginning alone would lose the device id and the deletion journals.
    const QStringList kept = {"tallisk.server.deviceID", "tallisk.server.lastSync", "tallisk.server.deletionJournal.v1",
                              "tallisk.server.deletionJournal.v1.ledger." + scope, "currencyCode"};
    for (const QString& key : kept)
        defaults().setString(key, "x");
    // Attached after signing in, so the one expected change is the sign-out.
    QSignalSpy emailChanges(&store(), &ServerAccountStore::signedInEmailChanged);

    store().saveServer(" https://tallisk.example.com/ ");

    EXPECT_EQ(defaults().string(ServerAccountStore::serverKey), QStringLiteral("https://tallisk.example.com"));
    EXPECT_EQ(store().session(), std::nullopt);
    EXPECT_EQ(store().signedInEmail(), std::nullopt);
    EXPECT_EQ(emailChanges.count(), 1);
    EXPECT_FALSE(keychain->contains(KeychainStore::service, ServerAccountStore::sessionKey));
    for (const QString& key : progress)
        EXPECT_FALSE(defaults().contains(key)) << key.toStdString();
    for (const QString& key : kept)
        EXPECT_TRUE(defaults().contains(key)) << key.toStdString();
    EXPECT_EQ(store().capabilities(), std::nullopt);
    EXPECT_FALSE(defaults().contains(ServerAccountStore::capabilitiesKey));
    EXPECT_EQ(store().ledgerID(), "");
    EXPECT_EQ(defaults().string(LedgerSelection::scopeKey), QString());
    // Clearing the selection also clears the scope preference that LedgerSelection reads, so
    // preference keys lose their ledger suffix again.
    EXPECT_EQ(LedgerSelection::keySuffix(), QString());
}

TEST_F(AccountStoreTest, SavingARefusedAddressOrWhileBusyChangesNothing)
{
    givenSignedIn();
    const QString saved = server.address();

    // Returns "saved" when nothing is thrown, so a save that wrongly succeeds shows up as a
    // differing text.
    const auto failureOfSave = [this](const QString& text) {
        try {
            store().saveServer(text);
        } catch (const ServerSyncError& error) {
            return error.text();
        }
        return QStringLiteral("saved");
    };
    const QString insecure = failureOfSave("http://192.168.0.10:8080");
    const QString invalid = failureOfSave("tallisk.example.com");
    auto listing = startBusyListing();
    // This address would be accepted at any other time, so being busy is the one reason left to
    // refuse it.
    const QString busy = failureOfSave("https://tallisk.example.com");
    runTask(std::move(listing));

    EXPECT_EQ(insecure, ServerSyncError::insecureURL().text());
    EXPECT_EQ(invalid, ServerSyncError::invalidURL().text());
    EXPECT_EQ(busy, kBusy);
    EXPECT_EQ(defaults().string(ServerAccountStore::serverKey), saved);
    EXPECT_TRUE(store().session());
}

TEST_F(AccountStoreTest, AnAddressThePreferencesCannotKeepIsRefusedAndNothingChanges)
{
    QTemporaryDir folder;
    QFile blocker(folder.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    // The path lies below a regular file, so the preferences file cannot be created, whatever
    // permissions the test runs with.
    Preferences unwritable(blocker.fileName() + "/preferences.sqlite");
    storeSession(makeSession("a", 1h));
    // A client of its own, because store() works on the fixture's writable preferences.
    ServerAccountStore client(unwritable, keychain);

    QString failure;
    try {
        client.saveServer("https://tallisk.example.com");
    } catch (const ServerSyncError& error) {
        failure = error.text();
    }

    EXPECT_FALSE(unwritable.isWritable());
    EXPECT_EQ(failure, QStringLiteral("Адрес не сохранён: не удалось записать настройки."));
    // The refused address must not be readable from memory either, and the session checks below
    // show that the failed write comes before any sign-out.
    EXPECT_EQ(unwritable.string(ServerAccountStore::serverKey), std::nullopt);
    EXPECT_TRUE(client.session());
    EXPECT_TRUE(keychain->contains(KeychainStore::service, ServerAccountStore::sessionKey));
}

TEST_F(AccountStoreTest, SigningInKeepsTheSessionInTheKeychainOnly)
{
    const ServerSession session = makeSession("s", 1h, "user-5", "boris@example.com");
    server.setResponse("/v1/auth/register", delayed(FakeResponse::json(200, ServerCoding::encode(session)), 50ms));
    QSignalSpy busyChanges(&store(), &ServerAccountStore::isBusyChanged);
    // An old text is set so that its disappearance at the start of the sign-in can be seen.
    store().setMessage(QStringLiteral("old text"));

    // The spaces around the address and the password are deliberate: both must reach the server
    // exactly as typed, unlike an invitation code, which is trimmed.
    auto signingIn = store().authenticate("v1/auth/register", " boris@example.com ", " pass word ", nullptr);
    // Read before runTask, while the answer is still outstanding; afterwards the flag is already
    // down.
    const bool busyMeanwhile = store().isBusy();
    const std::optional<QString> messageMeanwhile = store().message();
    runTask(std::move(signingIn));

    EXPECT_TRUE(busyMeanwhile);
    EXPECT_EQ(messageMeanwhile, std::nullopt);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].header("Authorization"), std::nullopt);
    EXPECT_EQ(ServerCoding::decode<CredentialsBody>(server.requests()[0].body),
              (CredentialsBody{" boris@example.com ", " pass word "}));
    EXPECT_EQ(store().session(), session);
    EXPECT_EQ(store().signedInEmail(), QStringLiteral("boris@example.com"));
    EXPECT_EQ(keptSession(), session);
    EXPECT_EQ(store().message(), kSignedIn);
    EXPECT_FALSE(store().isBusy());
    // One change to busy and one back.
    EXPECT_EQ(busyChanges.count(), 2);
    // Looks through the stored preferences for the tokens, which makeSession("s") names access-s
    // and refresh-s. Strings and byte arrays are the types searched; other values count as empty
    // text.
    for (const QString& key : defaults().keys()) {
        const auto value = defaults().value(key);
        const QByteArray text = std::holds_alternative<QString>(*value) ? std::get<QString>(*value).toUtf8()
                                : std::holds_alternative<QByteArray>(*value) ? std::get<QByteArray>(*value) : QByteArray();
        EXPECT_FALSE(text.contains("access-s") || text.contains("refresh-s")) << key.toStdString();
    }
}

TEST_F(AccountStoreTest, ARefusedSignInLeavesTheErrorAndStaysSignedOut)
{
    server.setResponse("/" + kLogin, FakeResponse::error(401, "invalid_credentials", "Неверный e-mail или пароль."));

    runTask(store().authenticate(kLogin, "anna@example.com", "wrong", nullptr));

    EXPECT_EQ(store().message(), QStringLiteral("Неверный e-mail или пароль."));
    EXPECT_EQ(store().session(), std::nullopt);
    EXPECT_FALSE(store().isBusy());
    // A 401 to a sign-in is final: the client neither refreshes nor tries again.
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(AccountStoreTest, AKeychainThatRefusesTheSessionLeavesItInMemoryWithItsText)
{
    keychain->setRefusesAdds(true);
    server.setResponse("/" + kLogin, FakeResponse::json(200, ServerCoding::encode(makeSession("s", 1h))));

    runTask(store().authenticate(kLogin, "anna@example.com", "pw", nullptr));

    EXPECT_EQ(store().message(), QStringLiteral("Не удалось сохранить сессию в Keychain."));
    // The sign-in still holds for this run; what fails is keeping it for the next one.
    EXPECT_TRUE(store().session());
    EXPECT_EQ(store().signedInEmail(), QStringLiteral("anna@example.com"));
    EXPECT_FALSE(keychain->contains(KeychainStore::service, ServerAccountStore::sessionKey));
    EXPECT_FALSE(store().isBusy());
    EXPECT_FALSE(store().message()->contains(QStringLiteral("access-s")));
}

// Pairs a keychain failure with the sentence the client must begin its explanation with; the test
// appends what follows from it at that moment.
struct KeychainFailureCase {
    KeychainFailure failure;
    const char* reason;
};

// Makes GoogleTest print the reason instead of raw bytes when a case fails. It is found through
// the argument's type, so it must stay in the same namespace as the struct.
void PrintTo(const KeychainFailureCase& c, std::ostream* out) { *out << c.reason; }

class KeychainFailureTest : public AccountStoreTest, public ::testing::WithParamInterface<KeychainFailureCase> {};

// Follows one client through four steps: starting with a failing keychain, signing in, refreshing
// while the failure lasts, and refreshing once it is gone. The results are collected first and
// compared at the end, since each step overwrites the state of the one before.
TEST_P(KeychainFailureTest, TheClientSaysWhyTheSessionIsNotKeptUntilTheKeychainTakesIt)
{
    const QString reason = QString::fromUtf8(GetParam().reason);
    storeSession(makeSession("old", 1h));
    // Set after the old session is stored and before the first store() call, so that it is the
    // client's reading at start that fails.
    keychain->setFailure(GetParam().failure);
    server.setResponse("/" + kLogin, FakeResponse::json(200, ServerCoding::encode(makeSession("s", 1h))));
    server.setResponse("/v1/auth/refresh", FakeResponse::json(200, ServerCoding::encode(makeSession("r", 1h))));

    const std::optional<ServerSession> atStart = store().session();
    const std::optional<QString> startProblem = store().keychainProblem();
    QSignalSpy changes(&store(), &ServerAccountStore::keychainProblemChanged);
    runTask(store().authenticate(kLogin, "anna@example.com", "pw", nullptr));
    const std::optional<QString> signInMessage = store().message();
    const std::optional<QString> signedInProblem = store().keychainProblem();
    const QString refreshFailure = failureOf(store().refreshSession());
    // The refresh reports a failure, yet the new token is already in use: the session in memory is
    // replaced even when the keychain refuses it.
    const std::optional<QString> refreshedToken = store().session() ? std::optional(store().session()->accessToken) : std::nullopt;
    keychain->setFailure(std::nullopt);
    const QString refreshAfterUnlock = failureOf(store().refreshSession());

    EXPECT_EQ(atStart, std::nullopt);
    EXPECT_EQ(startProblem, reason + QStringLiteral(" Сохранённый вход недоступен."));
    EXPECT_EQ(signInMessage, QStringLiteral("Не удалось сохранить сессию в Keychain."));
    EXPECT_EQ(signedInProblem, reason + QStringLiteral(" Вход действует до перезапуска приложения."));
    EXPECT_EQ(refreshFailure, QStringLiteral("Не удалось сохранить сессию в Keychain."));
    EXPECT_EQ(refreshedToken, QStringLiteral("access-r"));
    EXPECT_EQ(refreshAfterUnlock, QStringLiteral("succeeded"));
    EXPECT_EQ(store().keychainProblem(), std::nullopt);
    EXPECT_EQ(keptSession(), store().session());
    // The spy starts after the first text is set. Signing in changes the text and the last refresh
    // clears it; the failed refresh in between leaves the same text and signals nothing.
    EXPECT_EQ(changes.count(), 2);
}

// A further KeychainFailure value needs its own entry here to be covered.
INSTANTIATE_TEST_SUITE_P(AccountStoreTest, KeychainFailureTest,
                         ::testing::Values(KeychainFailureCase{KeychainFailure::unavailable, "Keychain недоступен."},
                                           KeychainFailureCase{KeychainFailure::locked, "Keychain заблокирован."},
                                           KeychainFailureCase{KeychainFailure::refused, "Keychain отказал в доступе."}));

TEST_F(AccountStoreTest, SigningOutEndsWhatWasSaidAboutKeepingTheSession)
{
    keychain->setRefusesAdds(true);
    server.setResponse("/" + kLogin, FakeResponse::json(200, ServerCoding::encode(makeSession("s", 1h))));
    server.setResponse("/v1/auth/logout", FakeResponse::json(200, "{}"));
    runTask(store().authenticate(kLogin, "anna@example.com", "pw", nullptr));
    const std::optional<QString> signedInProblem = store().keychainProblem();

    runTask(store().logout());

    EXPECT_EQ(signedInProblem, QStringLiteral("Keychain отказал в доступе. Вход действует до перезапуска приложения."));
    // The keychain still refuses additions at this point; the text goes because there is no longer
    // a session to keep.
    EXPECT_EQ(store().keychainProblem(), std::nullopt);
}

TEST_F(AccountStoreTest, SignInWhileBusyDoesNothingButSignOutWhileBusySignsOutAndEndsWhatWasOnItsWay)
{
    givenSignedIn();
    store().selectLedger(family);
    server.setResponse("/v1/auth/logout", FakeResponse::json(200, "{}"));
    auto listing = startBusyListing();

    // Returns without sending a request, since the listing is still running. Unlike signing out,
    // signing in has to wait its turn.
    runTask(store().authenticate(kLogin, "other@example.com", "pw", nullptr));
    const bool loginSent = !server.requestsTo("/" + kLogin).empty();
    runTask(store().logout());
    // Taken before the listing is finished: signing out must clear the busy flag at once and not
    // when the delayed answer comes in.
    const bool busyAfterLogout = store().isBusy();
    // The server does answer this listing with 200, but the session it was started for has ended,
    // so the result is dropped and the sign-out message stays.
    const auto listed = runTask(std::move(listing));

    EXPECT_FALSE(loginSent);
    EXPECT_FALSE(busyAfterLogout);
    EXPECT_EQ(listed, std::nullopt);
    EXPECT_EQ(store().session(), std::nullopt);
    EXPECT_EQ(store().ledgerID(), "");
    EXPECT_EQ(store().message(), QStringLiteral("Вы вышли из аккаунта."));
    ASSERT_EQ(server.requestsTo("/v1/auth/logout").size(), 1u);
    // The body carries the token of the session being ended, so it has to be taken before the
    // session is cleared.
    EXPECT_EQ(server.requestsTo("/v1/auth/logout")[0].body, QByteArray(R"({"refreshToken":"refresh-a"})"));
}

TEST_F(AccountStoreTest, SignOutSucceedsLocallyWhenTheServerCannotBeTold)
{
    givenSignedIn();
    server.setResponse("/v1/auth/logout", FakeResponse::html(500));
    defaults().setInteger("tallisk.server.cursor." + server.address() + ".user-1", 3);

    runTask(store().logout());

    EXPECT_EQ(store().session(), std::nullopt);
    EXPECT_FALSE(keychain->contains(KeychainStore::service, ServerAccountStore::sessionKey));
    EXPECT_EQ(store().message(), QStringLiteral("Вы вышли из аккаунта."));
    EXPECT_EQ(defaults().string(ServerAccountStore::serverKey), server.address());
    // Signing out, unlike changing the server, keeps the address and the sync position, which is
    // stored under this user's own key.
    EXPECT_EQ(defaults().integer("tallisk.server.cursor." + server.address() + ".user-1"), 3);
}

TEST_F(AccountStoreTest, ASignOutDuringARefreshIsNotUndoneByIt)
{
    // With 30 seconds left the session is near enough to its end for loadLedgers to refresh it
    // first; the sessions of one hour used elsewhere go straight to the listing.
    storeSession(makeSession("old", 30s));
    server.setResponse("/v1/auth/refresh", delayed(FakeResponse::json(200, ServerCoding::encode(makeSession("new", 1h))), 300ms));
    server.setResponse("/v1/auth/logout", FakeResponse::json(200, "{}"));

    auto listing = store().loadLedgers();
    // Runs while the refresh is held back for 300 ms. The new session that arrives later must be
    // written neither to memory nor to the keychain, and the listing that waited for it must not
    // be sent.
    runTask(store().logout());
    const auto ledgers = runTask(std::move(listing));

    EXPECT_EQ(ledgers, std::nullopt);
    EXPECT_EQ(store().session(), std::nullopt);
    EXPECT_EQ(store().signedInEmail(), std::nullopt);
    EXPECT_FALSE(keychain->contains(KeychainStore::service, ServerAccountStore::sessionKey));
    EXPECT_TRUE(server.requestsTo("/v1/ledgers").empty());
}

TEST_F(AccountStoreTest, CapabilitiesComeFromTheProbeOrStayWhenItFails)
{
    givenSignedIn();
    store().selectLedger(family);
    struct Case {
        const char* name;
        FakeResponse answer;
        std::optional<ServerCapabilities> expected;
        bool supportsLedgers;
    };
    // The order matters, because the cases share one client. The three that keep the capabilities
    // expect the {2, true} left by the case before them, and would fail if moved ahead of it.
    const std::vector<Case> cases = {
        {"404 means contract 1", FakeResponse::error(404, "not_found", "x"), ServerCapabilities{1, false}, false},
        {"contract 2 without ledgers", FakeResponse::json(200, R"({"contract":2})"), ServerCapabilities{2, std::nullopt}, false},
        {"contract 2 with ledgers", FakeResponse::json(200, R"({"contract":2,"ledgers":true})"), ServerCapabilities{2, true}, true},
        {"a server error keeps them", FakeResponse::html(500), ServerCapabilities{2, true}, true},
        {"an unreadable answer keeps them", FakeResponse::json(200, R"({"ledgers":true})"), ServerCapabilities{2, true}, true},
        {"a dropped connection keeps them", FakeResponse::faulty(FakeResponse::Fault::dropConnection), ServerCapabilities{2, true}, true},
        {"contract 1 with ledgers", FakeResponse::json(200, R"({"contract":1,"ledgers":true})"), ServerCapabilities{1, true}, false},
    };
    for (const Case& c : cases) {
        server.setResponse("/v1/capabilities", c.answer);

        runTask(store().refreshCapabilities());

        EXPECT_EQ(store().capabilities(), c.expected) << c.name;
        EXPECT_EQ(store().supportsLedgers(), c.supportsLedgers) << c.name;
        // The stored copy must follow the one in memory, also after a failed probe.
        EXPECT_EQ(ServerCoding::decode<ServerCapabilities>(*defaults().bytes(ServerAccountStore::capabilitiesKey)), *c.expected)
            << c.name;
    }
    const RecordedRequest probe = server.requestsTo("/v1/capabilities").front();
    EXPECT_EQ(probe.method, "GET");
    // The probe carries neither the token nor the ledger, although a user is signed in and a
    // ledger is selected.
    EXPECT_EQ(probe.header("Authorization"), std::nullopt);
    EXPECT_EQ(probe.header("X-Tallisk-Ledger"), std::nullopt);
    EXPECT_TRUE(probe.body.isEmpty());
}

TEST_F(AccountStoreTest, SupportForLedgersNeedsASessionContract2AndLedgers)
{
    struct Case {
        bool signedIn;
        std::optional<ServerCapabilities> capabilities;
        bool ledgers;
        bool accounts;
    };
    // Accounts need a session and contract 2 or later; ledgers also need the ledgers flag to be
    // true. So {2, nullopt} while signed in gives accounts but no ledgers, and {1, true} gives
    // neither.
    const std::vector<Case> cases = {
        {true, std::nullopt, false, false},
        {true, ServerCapabilities{1, true}, false, false},
        {true, ServerCapabilities{2, std::nullopt}, false, true},
        {true, ServerCapabilities{2, false}, false, true},
        {true, ServerCapabilities{2, true}, true, true},
        {true, ServerCapabilities{3, true}, true, true},
        {false, ServerCapabilities{2, true}, false, false},
    };
    for (const Case& c : cases) {
        // Each case starts from nothing stored, because a new client would otherwise take over the
        // session or capabilities of the case before.
        keychain->remove(KeychainStore::service, ServerAccountStore::sessionKey);
        defaults().remove(ServerAccountStore::capabilitiesKey);
        if (c.signedIn)
            storeSession(makeSession("a", 1h));
        ServerAccountStore client(defaults(), keychain);
        QSignalSpy ledgerChanges(&client, &ServerAccountStore::supportsLedgersChanged);

        client.setCapabilities(c.capabilities);

        EXPECT_EQ(client.supportsLedgers(), c.ledgers);
        EXPECT_EQ(client.supportsAccounts(), c.accounts);
        EXPECT_EQ(client.property("supportsLedgers").toBool(), c.ledgers);
        // The new client starts without ledger support, so a signal is due just when support turns
        // on, not whenever capabilities are set.
        EXPECT_EQ(ledgerChanges.count(), c.ledgers ? 1 : 0);
        EXPECT_EQ(defaults().contains(ServerAccountStore::capabilitiesKey), c.capabilities.has_value());
    }
}

TEST_F(AccountStoreTest, ListingLedgersNeedsASessionAndKeepsTheMessageOnSuccess)
{
    // Uses the same server setting with an empty keychain of its own, so the missing session is
    // what stops the request.
    ServerAccountStore signedOutClient(defaults(), std::make_shared<KeychainInMemory>());
    const auto signedOut = runTask(signedOutClient.loadLedgers());
    EXPECT_EQ(signedOut, std::nullopt);
    EXPECT_TRUE(server.requests().empty());

    givenSignedIn();
    store().setMessage(QStringLiteral("Синхронизация завершена."));
    // Queued answers are given out in order, so the first listing succeeds and the second is
    // refused. The second ledger has no role, which must decode to no value instead of failing the
    // whole list.
    server.enqueue("/v1/ledgers", FakeResponse::json(200, R"({"ledgers":[{"id":"L1","name":"Семья","role":"owner"},{"id":"L2","name":"Дача"}]})"));
    server.enqueue("/v1/ledgers", FakeResponse::error(403, "forbidden", "x"));

    const auto listed = runTask(store().loadLedgers());
    const std::optional<QString> messageAfterListing = store().message();
    const auto refused = runTask(store().loadLedgers());

    ASSERT_TRUE(listed);
    EXPECT_EQ(*listed, (std::vector<ServerLedger>{{"L1", "Семья", "owner"}, {"L2", "Дача", std::nullopt}}));
    EXPECT_EQ(messageAfterListing, QStringLiteral("Синхронизация завершена."));
    EXPECT_EQ(refused, std::nullopt);
    EXPECT_EQ(store().message(), QStringLiteral("Нет доступа к общему бюджету."));
    EXPECT_FALSE(store().isBusy());
}

TEST_F(AccountStoreTest, JoiningTrimsTheCodeRefusesABlankOneAndDoesNotSelect)
{
    givenSignedIn();
    server.enqueue("/v1/ledgers/join", FakeResponse::json(200, R"({"id":"L9","name":"Поход","role":"member"})"));
    server.enqueue("/v1/ledgers/join", FakeResponse::error(400, "invalid_code", "Invalid code"));

    // Nothing is left after trimming, so no request goes out and the first queued answer is still
    // there for the real code below.
    const auto blank = runTask(store().joinLedger(" \n\t "));
    const bool sentForBlank = !server.requests().empty();
    const auto joined = runTask(store().joinLedger("  K7-QP\n"));
    const std::optional<QString> joinedMessage = store().message();
    const auto refused = runTask(store().joinLedger("OLD"));

    EXPECT_EQ(blank, std::nullopt);
    EXPECT_FALSE(sentForBlank);
    EXPECT_EQ(joined, (ServerLedger{"L9", "Поход", "member"}));
    EXPECT_EQ(joinedMessage, QStringLiteral("Вы присоединились к «Поход»."));
    EXPECT_EQ(server.requests()[0].body, QByteArray(R"({"code":"K7-QP"})"));
    // Joining returns the ledger but leaves the selection alone; switching to it takes a separate
    // selectLedger call.
    EXPECT_EQ(store().ledgerID(), "");
    EXPECT_EQ(refused, std::nullopt);
    EXPECT_EQ(store().message(), QStringLiteral("Код приглашения неверный или устарел."));
}

TEST_F(AccountStoreTest, SelectingALedgerWritesItsScopeAndIsRefusedWhileBusy)
{
    givenSignedIn();
    store().selectLedger(family);
    const QString scope = store().ledgerScope(family.id);

    EXPECT_EQ(defaults().string(ServerAccountStore::ledgerIDKey), family.id);
    EXPECT_EQ(defaults().string(ServerAccountStore::ledgerNameKey), family.name);
    EXPECT_EQ(defaults().string(LedgerSelection::scopeKey), scope);
    EXPECT_EQ(LedgerSelection::keySuffix(), ".ledger." + scope);

    auto listing = startBusyListing();
    store().selectLedger(ServerLedger{"L2", "Дача", std::nullopt});
    const QString whileBusy = store().ledgerID();
    // Still called while the listing runs. Changing to another ledger is refused then, but going
    // back to no ledger is accepted.
    store().selectLedger(std::nullopt);
    runTask(std::move(listing));

    EXPECT_EQ(whileBusy, family.id);
    EXPECT_EQ(store().ledgerID(), "");
    EXPECT_EQ(store().ledgerName(), "");
    EXPECT_EQ(defaults().string(ServerAccountStore::ledgerIDKey), QString(""));
    EXPECT_EQ(defaults().string(LedgerSelection::scopeKey), QString(""));
    EXPECT_EQ(LedgerSelection::keySuffix(), "");
}

TEST_F(AccountStoreTest, TheScopeIgnoresTheLedgerIdsCaseButNotTheServerOrTheUser)
{
    defaults().setString(ServerAccountStore::serverKey, "https://tallisk.example.com");
    givenSignedIn("user-1");

    const QString scope = store().ledgerScope("Ledger-7");
    const QString scopeInUpperCase = store().ledgerScope("LEDGER-7");
    // Replacing the stored session does not affect store(), which already holds user-1, so a
    // second client is needed to get the other user's scope.
    storeSession(makeSession("b", 1h, "user-2"));
    ServerAccountStore secondUser(defaults(), keychain);
    const QString scopeOfSecondUser = secondUser.ledgerScope("ledger-7");
    defaults().setString(ServerAccountStore::serverKey, "https://other.example.com");
    // The same client now gives another scope: the address is read from the preferences at each
    // call, while the user comes from the session in memory.
    const QString scopeOnOtherServer = store().ledgerScope("ledger-7");

    // Pins the exact result, because the scope is part of store names and preference keys. Were
    // its derivation to change, ledgers already on a device would be looked for under new names.
    EXPECT_EQ(scope, QStringLiteral("73c02267e15d9956098572d5ae719b12"));
    EXPECT_EQ(scopeInUpperCase, scope);
    EXPECT_NE(scopeOfSecondUser, scope);
    EXPECT_NE(scopeOnOtherServer, scope);
    // A shared ledger's store is opened from a file just for scopes of this length, in lower-case
    // hex.
    EXPECT_EQ(scopeOnOtherServer.size(), 32);
}

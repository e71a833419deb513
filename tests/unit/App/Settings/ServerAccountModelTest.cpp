/*
 * Drives the account settings screen's model without any UI: typed fields, saving of the server
 * address, the ledger section, the last sync text, and registering and syncing against a fake
 * server. A test first writes the state it needs into the shared Preferences, then gets a store
 * from account(), then opens the model over it through the environment. What the model shows is
 * checked together with what reached Preferences, the store or the server. Runs that need no
 * answer use a dead loopback address; the last fixture swaps in a local HTTP server. Messages are
 * compared as whole Russian strings, so rewording one in the application breaks tests here.
 */
#include "App/Settings/ServerAccountModel.h"
#include "Platform/Calendar.h"
#include "Platform/DeviceLocale.h"
#include "Platform/Http/HttpClient.h"
#include "Shared/LedgerSelection.h"
#include "Shared/ServerSync/Wire/ServerPaths.h"
#include "tests/support/FakeSyncServer.h"
#include "tests/support/FakeTalliskServer.h"
#include "tests/support/SyncTestSupport.h"
#include "tests/unit/App/AppTestSupport.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

using namespace std::chrono_literals;

namespace {

// A loopback port nobody listens on: a request the model sends there fails at once, on this machine.
const QString kServer = QStringLiteral("https://127.0.0.1:9");
// The full refusal shown for a plain http address that is not local. It says that a remote server
// needs HTTPS and that HTTP is allowed only for localhost.
const QString kInsecureText = QStringLiteral("Для удалённого сервера требуется HTTPS. HTTP разрешён только для localhost.");

class ServerAccountModelTest : public ScreenTest {
protected:
    // The connection cache, locale and time zone are static and would leak into the next test of
    // the process. They are reset before the base class tears down its part. Fixture members are
    // destroyed only after TearDown, so cached connections go while a derived fixture's fake
    // server still exists.
    void TearDown() override
    {
        HttpClient::clearConnectionCache();
        DeviceLocale::setForTesting(std::nullopt);
        Calendar::setTimeZoneForTesting(std::nullopt);
        ScreenTest::TearDown();
    }

    // The environment gets its store and account before the model sees it, so the model starts
    // from a complete environment. The environment takes the client by address, so the client has
    // to outlive the model. The caller owns the model, and as a local of the test body it is gone
    // before TearDown runs.
    std::unique_ptr<ServerAccountModel> open(ServerAccountStore& client)
    {
        auto model = std::make_unique<ServerAccountModel>();
        environment.setStore(store.get());
        environment.setAccount(&client);
        model->setEnvironment(&environment);
        return model;
    }

    // Signed in to a server that offers shared ledgers (or not), with a ledger selected (or not).
    ServerAccountStore& signedIn(bool ledgers, const QString& selected)
    {
        Preferences::standard().setString(ServerAccountStore::serverKey, kServer);
        // The capabilities are put in place as encoded bytes because nothing answers at kServer,
        // so they could not be fetched from there.
        Preferences::standard().setBytes(ServerAccountStore::capabilitiesKey, ServerCoding::encode(ServerCapabilities{2, ledgers}));
        // With an empty selection neither ledger key is written, which the model shows as the
        // personal ledger, "Личный".
        if (!selected.isEmpty()) {
            Preferences::standard().setString(ServerAccountStore::ledgerIDKey, selected);
            Preferences::standard().setString(ServerAccountStore::ledgerNameKey, QStringLiteral("Семья"));
        }
        // Called last, once the address, capabilities and ledger are already in Preferences.
        return account(true);
    }
};

// One row of typed fields with the expected state of both buttons. The texts are UTF-16 literals
// so that flags and combining accents reach the model exactly as written.
struct EnablingCase {
    const char* name;
    const char16_t* server;
    const char16_t* email;
    const char16_t* password;
    bool canLogin;
    bool canRegister;
};

class SignInButtonsTest : public ServerAccountModelTest, public ::testing::WithParamInterface<EnablingCase> {};

// Login needs three non-empty fields; registering also needs a password of at least eight visible
// characters. Nothing is trimmed before the check, so a field holding one space counts as filled.
TEST_P(SignInButtonsTest, FollowTheTypedFieldsUntrimmedCountingCharactersAsTheyLook)
{
    auto model = open(account(false));
    const EnablingCase& c = GetParam();

    model->setServer(QString::fromUtf16(c.server));
    model->setEmail(QString::fromUtf16(c.email));
    model->setPassword(QString::fromUtf16(c.password));

    EXPECT_EQ(model->canLogin(), c.canLogin);
    EXPECT_EQ(model->canRegister(), c.canRegister);
}

// Seven and eight digits mark the two sides of the length limit. The seven flags take 28 UTF-16
// units, so a count by QString::size() would wrongly enable registering. The last argument turns
// each row's name into the test's suffix, which is why names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Fields, SignInButtonsTest,
    ::testing::Values(EnablingCase{"EmptyPassword", u"https://a.org", u"a@b.c", u"", false, false},
                      EnablingCase{"SevenCharacters", u"https://a.org", u"a@b.c", u"1234567", true, false},
                      EnablingCase{"EightCharacters", u"https://a.org", u"a@b.c", u"12345678", true, true},
                      EnablingCase{"EmptyAddress", u"", u"a@b.c", u"12345678", false, false},
                      EnablingCase{"EmptyEmail", u"https://a.org", u"", u"12345678", false, false},
                      EnablingCase{"OnlySpaces", u" ", u" ", u"        ", true, true},
                      // Fourteen code points, seven flags.
                      EnablingCase{"SevenFlags", u"https://a.org", u"a@b.c", u"🇷🇺🇷🇺🇷🇺🇷🇺🇷🇺🇷🇺🇷🇺", true, false},
                      // Each letter with its combining accent is one character.
                      EnablingCase{"EightAccentedLetters", u"https://a.org", u"a@b.c", u"e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301", true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServerAccountModelTest, FieldsStartFromTheSavedAddressAndTheSignedInEmailOnceAndKeepWhatIsTyped)
{
    ServerAccountStore& client = signedIn(false, QString());
    auto model = open(client);
    EXPECT_EQ(model->server(), kServer);
    // No email was typed yet, so this one comes from the session that account(true) provides.
    EXPECT_EQ(model->email(), QStringLiteral("anna@example.com"));
    EXPECT_EQ(model->password(), QString());
    EXPECT_TRUE(model->signedIn());
    EXPECT_EQ(model->accountTitle(), QStringLiteral("Аккаунт"));

    // Typed before the logout so that any later refill of the field would show as a lost value.
    model->setEmail(QStringLiteral("other@example.com"));
    // No one listens at the saved address, so a request made by the logout can only fail. The
    // model must still end up signed out.
    runTask(model->logoutNow());
    // The environment brings the client again: the fields stay as they are.
    environment.setAccount(nullptr);
    // Filling the fields whenever a client arrives would replace the typed email at this point.
    environment.setAccount(&client);

    EXPECT_FALSE(model->signedIn());
    EXPECT_EQ(model->signedInEmail(), QString());
    EXPECT_EQ(model->accountTitle(), QStringLiteral("Вход или регистрация"));
    EXPECT_EQ(model->email(), QStringLiteral("other@example.com"));
    EXPECT_EQ(model->server(), kServer);
    EXPECT_EQ(model->message(), QStringLiteral("Вы вышли из аккаунта."));
}

// An address in the local network still counts as remote. The refusal changes only the message:
// the spaces and the closing slash stay in the field for the user to correct.
TEST_F(ServerAccountModelTest, SavingARemoteHttpAddressShowsTheHttpsTextAndKeepsTheFieldAsTyped)
{
    auto model = open(account(false));
    model->setServer(QStringLiteral(" http://192.168.1.5:8080/ "));

    model->saveServer();

    EXPECT_EQ(model->message(), kInsecureText);
    EXPECT_EQ(model->server(), QStringLiteral(" http://192.168.1.5:8080/ "));
    // No address was stored beforehand, so its absence shows that the refused one never got into
    // Preferences.
    EXPECT_FALSE(Preferences::standard().string(ServerAccountStore::serverKey));
}

// Whether the session survives depends on the normalised address, not on the typed text. The first
// save normalises to the stored address and keeps session and ledger; the second leads to another
// server and drops both.
TEST_F(ServerAccountModelTest, SavingShowsTheNormalisedAddressAndTheSavedTextEachTimeKeepingTheSessionWhenUnchanged)
{
    ServerAccountStore& client = signedIn(true, QStringLiteral("L1"));
    auto model = open(client);
    // An older message is in place so that the save has to replace it.
    client.setMessage(QStringLiteral("Синхронизация завершена."));

    model->setServer("  " + kServer + "/  ");
    model->saveServer();

    EXPECT_EQ(model->server(), kServer);
    EXPECT_EQ(model->message(), ServerAccountModel::savedText);
    EXPECT_TRUE(model->signedIn());
    EXPECT_EQ(client.ledgerID(), QStringLiteral("L1"));

    // Clears the store's message, so the second save has to show the saved text anew.
    client.setMessage(std::nullopt);
    // The tab, the newline and both closing slashes are dropped, while the path /budget is part of
    // the address and stays.
    model->setServer(QStringLiteral("\thttps://tallisk.example.net/budget//\n"));
    model->saveServer();

    EXPECT_EQ(model->server(), QStringLiteral("https://tallisk.example.net/budget"));
    EXPECT_EQ(Preferences::standard().string(ServerAccountStore::serverKey), QStringLiteral("https://tallisk.example.net/budget"));
    EXPECT_EQ(model->message(), ServerAccountModel::savedText);
    // Session and selected ledger belong to the former server, so neither may remain after the
    // address changes.
    EXPECT_FALSE(model->signedIn());
    EXPECT_FALSE(model->showsLedger());
    EXPECT_EQ(client.ledgerID(), QString());
}

// The expected text is checked even where the section is hidden: the signed-out row expects
// "Семья" with shows set to false.
struct LedgerSectionCase {
    const char* name;
    bool signedIn;
    bool serverOffersLedgers;
    const char16_t* selected;
    bool shows;
    const char16_t* value;
};

class LedgerSectionTest : public ServerAccountModelTest, public ::testing::WithParamInterface<LedgerSectionCase> {};

TEST_P(LedgerSectionTest, ShowsWhenSignedInAndLedgersAreOfferedOrOneIsStillSelected)
{
    const LedgerSectionCase& c = GetParam();
    const QString selected = QString::fromUtf16(c.selected);
    ServerAccountStore& client = c.signedIn ? signedIn(c.serverOffersLedgers, selected) : account(false);
    // The signed-out branch skips signedIn(), so the ledger is selected on the store directly. The
    // capabilities are not stored either, which leaves serverOffersLedgers without effect in such
    // a row.
    if (!c.signedIn && !selected.isEmpty())
        client.selectLedger(ServerLedger{selected, QStringLiteral("Семья"), std::nullopt});
    auto model = open(client);

    EXPECT_EQ(model->showsLedger(), c.shows);
    EXPECT_EQ(model->ledgerText(), QString::fromUtf16(c.value));
}

// A selected ledger keeps the section visible after the server stops offering ledgers: offered
// false with "L1" gives true, offered false with no selection gives false. Being signed out hides
// it in spite of a selection.
INSTANTIATE_TEST_SUITE_P(Sections, LedgerSectionTest,
                         ::testing::Values(LedgerSectionCase{"Personal", true, true, u"", true, u"Личный"},
                                           LedgerSectionCase{"Shared", true, true, u"L1", true, u"Семья"},
                                           LedgerSectionCase{"NoLedgersNoneSelected", true, false, u"", false, u"Личный"},
                                           LedgerSectionCase{"LedgersDroppedOneSelected", true, false, u"L1", true, u"Семья"},
                                           LedgerSectionCase{"SignedOut", false, true, u"L1", false, u"Семья"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The sync time is set after the model was opened, and the locale changes between two reads of the
// same model. The text must therefore follow the current values rather than those at opening.
TEST_F(ServerAccountModelTest, TheLastSyncShowsOnlyOnceThereWasOneInTheLocalesAbbreviatedDateAndShortTime)
{
    DeviceLocale::setForTesting(QStringLiteral("ru_RU"));
    // A fixed zone keeps the expected hour independent of the machine that runs the test.
    Calendar::setTimeZoneForTesting(QTimeZone("Europe/Moscow"));
    ServerAccountStore& client = signedIn(true, QString());
    auto model = open(client);
    EXPECT_EQ(model->lastSyncText(), QString());

    // 09:05 UTC is 12:05 in Moscow.
    client.setLastSyncAt(Instants::fromMillis(QDateTime(QDate(2024, 5, 17), QTime(9, 5), Qt::UTC).toMSecsSinceEpoch()));

    // The expected texts hold U+202F, a narrow no-break space, before "г." and before "PM". An
    // ordinary space there would not compare equal.
    EXPECT_EQ(model->lastSyncText(), QStringLiteral("17 мая 2024\u202fг., 12:05"));
    DeviceLocale::setForTesting(QStringLiteral("en_US"));
    EXPECT_EQ(model->lastSyncText(), QStringLiteral("May 17, 2024, 12:05\u202fPM"));
}

// Adds a local HTTP server with sync and sign-in answers. The member http has to be declared
// before server, which is built on a reference to it.
class ServerAccountAgainstServerTest : public ServerAccountModelTest {
protected:
    void SetUp() override
    {
        ServerAccountModelTest::SetUp();
        // Registering and logging in get the same answer, so a test tells them apart by the path
        // that was requested. The handlers capture the fixture, which owns the server that calls
        // them.
        http.setHandler(QStringLiteral("/v1/auth/register"), [this](const RecordedRequest& request) { return answerSignIn(request); });
        http.setHandler(QStringLiteral("/v1/auth/login"), [this](const RecordedRequest& request) { return answerSignIn(request); });
    }

    // Returns the email from the request, so the signed-in email shows exactly what the model
    // sent. A body that is not a JSON object would give an empty email. The session expires an
    // hour ahead and is still valid for a sync that follows.
    FakeResponse answerSignIn(const RecordedRequest& request)
    {
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        const QString email = body.value(QStringLiteral("email")).toString();
        return FakeResponse::json(200, ServerCoding::encode(ServerSession{QStringLiteral("access"), QStringLiteral("refresh"),
                                                                          Clock::now() + 1h, ServerUser{QStringLiteral("u-1"), email}}));
    }

    FakeTalliskServer http;
    FakeSyncServer server{http};
};

TEST_F(ServerAccountAgainstServerTest, RegisteringSendsTheFieldsAsTypedThenSyncsTheOpenStore)
{
    ServerAccountStore& client = account(false);
    auto model = open(client);
    model->setServer(http.address());
    model->saveServer();
    // The only record in the store, and so the one expected on the server at the end.
    addTransaction(250, Clock::now());
    // The outer spaces are deliberate: both values must arrive unchanged, since trimming a
    // password would make it a different one.
    model->setEmail(QStringLiteral(" Anna@Example.com"));
    model->setPassword(QStringLiteral("secret 123 "));

    // The argument true selects registering. The one task also covers the sync afterwards, so its
    // result can be checked as soon as runTask returns.
    runTask(model->authenticate(true));

    const auto sent = http.requestsTo(QStringLiteral("/v1/auth/register"));
    ASSERT_EQ(sent.size(), 1u);
    const QJsonObject body = QJsonDocument::fromJson(sent[0].body).object();
    EXPECT_EQ(body.value(QStringLiteral("email")).toString(), QStringLiteral(" Anna@Example.com"));
    EXPECT_EQ(body.value(QStringLiteral("password")).toString(), QStringLiteral("secret 123 "));
    EXPECT_TRUE(http.requestsTo(QStringLiteral("/v1/auth/login")).empty());
    EXPECT_TRUE(model->signedIn());
    EXPECT_EQ(model->signedInEmail(), QStringLiteral(" Anna@Example.com"));
    EXPECT_EQ(model->message(), QStringLiteral("Синхронизация завершена."));
    EXPECT_NE(model->lastSyncText(), QString());
    EXPECT_EQ(server.records().size(), 1u);
    // The fields are not cleared.
    EXPECT_EQ(model->password(), QStringLiteral("secret 123 "));
}

TEST_F(ServerAccountAgainstServerTest, WhileASyncRunsEveryActionIsHeldBackAndTheLedgerStillShows)
{
    // The reply is held back for 400 ms, which keeps the sync running while the checks below are
    // made. It reports no further pages, so one request completes the sync.
    http.enqueue(QStringLiteral("/v1/sync"), [] {
        FakeResponse slow = FakeResponse::json(200, R"({"changes":[],"cursor":0,"serverTime":"2024-05-17T09:00:00Z","hasMore":false})");
        slow.delay = 400ms;
        return slow;
    }());
    // Set by hand because signedIn() would store the dead address instead of the fake server's.
    Preferences::standard().setString(ServerAccountStore::serverKey, http.address());
    Preferences::standard().setBytes(ServerAccountStore::capabilitiesKey, ServerCoding::encode(ServerCapabilities{2, true}));
    ServerAccountStore& client = account(true);
    auto model = open(client);
    // Eight characters make registering possible now, so the refusal further down can only come
    // from the running sync.
    model->setPassword(QStringLiteral("12345678"));
    ASSERT_TRUE(model->canRegister());
    int changes = 0;
    QObject::connect(model.get(), &ServerAccountModel::stateChanged, [&] { ++changes; });

    // The model is busy as soon as the call returns. The task is kept in run and finished later by
    // runTask.
    auto run = model->syncNow(false);

    EXPECT_TRUE(model->busy());
    EXPECT_GT(changes, 0);
    EXPECT_FALSE(model->canSaveServer());
    EXPECT_FALSE(model->canLogin());
    EXPECT_FALSE(model->canRegister());
    EXPECT_TRUE(model->showsLedger());
    // These calls go past the disabled buttons, so the model itself has to refuse them. The
    // request counts after the sync prove that it did.
    model->login();
    model->logout();
    model->sync();
    model->saveServer();
    EXPECT_EQ(model->message(), QStringLiteral("Дождитесь завершения текущей синхронизации."));
    runTask(std::move(run));

    EXPECT_FALSE(model->busy());
    EXPECT_TRUE(model->signedIn());
    EXPECT_TRUE(model->canSaveServer());
    EXPECT_TRUE(http.requestsTo(QStringLiteral("/v1/auth/login")).empty());
    EXPECT_TRUE(http.requestsTo(QStringLiteral("/v1/auth/logout")).empty());
    // Still one request: the sync() call made meanwhile was neither run alongside nor queued for
    // later.
    EXPECT_EQ(http.requestsTo(QStringLiteral("/v1/sync")).size(), 1u);
    EXPECT_EQ(model->message(), QStringLiteral("Синхронизация завершена."));
}

} // namespace

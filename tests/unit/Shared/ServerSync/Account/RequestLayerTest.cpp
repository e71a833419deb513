/*
 * Sends the account store's requests to a fake server and checks both what went over the wire and
 * what is left in memory and in the keychain. Tests seed the settings and the session, script
 * replies by path, run a coroutine to its end and then look at the recorded requests. A signed-in
 * call refreshes a token close to expiry, sends its headers, repeats once after a 401 and turns a
 * remaining error status into a text. A reply given to setResponse keeps answering, while an
 * enqueued one is used up first, so a path that must answer differently twice needs both.
 */
#include "Platform/Http/HttpClient.h"
#include "tests/unit/Shared/ServerSync/Account/SyncClientFixture.h"

#include <QTcpServer>

using namespace std::chrono_literals;

namespace {

// The variant lets one equality check cover both outcomes, and a text can't be mistaken for an
// error kind.
struct AddressCase {
    QString typed;
    // The normalised text, or the error kind.
    std::variant<QString, ServerSyncError::Kind> expected;
};

// Folds the thrown error into the returned value, so accepted and rejected addresses go through
// the same comparison in the table loop. Another exception type passes through and fails the test.
std::variant<QString, ServerSyncError::Kind> normalize(const QString& text)
{
    try {
        return ServerAccountStore::normalizedServer(text);
    } catch (const ServerSyncError& error) {
        return error.kind();
    }
}

// Requests take the path without a leading slash, because it is joined to a saved address that may
// have a path of its own. The fake server is scripted and searched by the full path with the
// slash.
const QString kSync = QStringLiteral("v1/sync");
const QString kSyncPath = QStringLiteral("/v1/sync");
const QString kRefreshPath = QStringLiteral("/v1/auth/refresh");

} // namespace

TEST(ServerAddress, NormalisesTypedAddressesAndAllowsPlainHttpOnlyOnThisDevice)
{
    using Kind = ServerSyncError::Kind;
    // Outer whitespace and trailing slashes go, while letter case, port and inner path stay:
    // ":8443/api/" ends up as ":8443/api". Plain HTTP is judged by the whole host, so
    // "localhost.example.com" is refused although it starts with an allowed name, and private
    // network addresses count as remote. Without a scheme the address is invalid rather than
    // insecure, even for localhost.
    const std::vector<AddressCase> cases = {
        {"  https://tallisk.example.com/ \n", "https://tallisk.example.com"},
        {"https://tallisk.example.com///", "https://tallisk.example.com"},
        {"HTTPS://Tallisk.Example.com", "HTTPS://Tallisk.Example.com"},
        {"https://tallisk.example.com:8443/api/", "https://tallisk.example.com:8443/api"},
        {"http://localhost", "http://localhost"},
        {"http://localhost:8080/", "http://localhost:8080"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"http://[::1]", "http://[::1]"},
        {"http://[::1]:8080/tallisk", "http://[::1]:8080/tallisk"},
        {"http://tallisk.example.com", Kind::insecureURL},
        {"http://192.168.1.20:8080", Kind::insecureURL},
        {"http://10.0.0.2", Kind::insecureURL},
        {"http://localhost.example.com", Kind::insecureURL},
        {"tallisk.example.com", Kind::invalidURL},
        {"tallisk.example.com:8443", Kind::invalidURL},
        {"localhost:8080", Kind::invalidURL},
        {"ftp://tallisk.example.com", Kind::invalidURL},
        {"ws://localhost", Kind::invalidURL},
        {"https://", Kind::invalidURL},
        {"https://tallisk example.com", Kind::invalidURL},
        {"", Kind::invalidURL},
        {"   ", Kind::invalidURL},
    };
    for (const AddressCase& c : cases)
        EXPECT_EQ(normalize(c.typed), c.expected) << c.typed.toStdString();
}

TEST(ServerAddress, ErrorsCarryTheirFixedTexts)
{
    EXPECT_EQ(ServerSyncError::insecureURL().text(),
              QStringLiteral("Для удалённого сервера требуется HTTPS. HTTP разрешён только для localhost."));
    EXPECT_EQ(ServerSyncError::notSignedIn().text(), QStringLiteral("Сначала войдите в аккаунт."));
    EXPECT_TRUE(ServerSyncError::invalidURL().text().startsWith(QStringLiteral("Укажите полный адрес сервера, например https://")));
}

class RequestLayerTest : public SyncClientFixture {};

TEST_F(RequestLayerTest, WithoutASavedAddressNothingIsSent)
{
    // The missing address has to stop the call before it reaches the network, which the empty
    // request log confirms.
    defaults().remove(ServerAccountStore::serverKey);

    EXPECT_EQ(failureOf(pull()), ServerSyncError::invalidURL().text());
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(RequestLayerTest, SyncCallsCarryTheBearerAndTheSelectedLedger)
{
    storeSession(makeSession("a", 1h));
    defaults().setString(ServerAccountStore::ledgerIDKey, "Ledger-7");
    server.setResponse(kSyncPath, FakeResponse::json(200, emptyPage()));
    server.setResponse("/v1/ledgers", FakeResponse::json(200, R"({"ledgers":[]})"));
    server.setResponse("/v1/auth/logout", FakeResponse::json(200, "{}"));

    const SyncResponse page = runTask(pull());
    // The fourth argument asks for the bearer. It is true here and false for the logout below,
    // which therefore goes out without Authorization although a session is stored.
    runTask(store().request<LedgerList>("v1/ledgers", "GET", std::nullopt, true, true));
    runTask(store().request<EmptyResponse>("v1/auth/logout", "POST", RefreshTokenBody{"refresh-a"}, false, true));

    ASSERT_EQ(server.requests().size(), 3u);
    const RecordedRequest& sync = server.requests()[0];
    EXPECT_EQ(page.cursor, 1);
    EXPECT_EQ(sync.method, "POST");
    EXPECT_EQ(sync.header("Authorization"), QByteArray("Bearer access-a"));
    EXPECT_EQ(sync.header("X-Tallisk-Ledger"), QByteArray("Ledger-7"));
    EXPECT_EQ(sync.header("Content-Type"), QByteArray("application/json"));
    // Decoded before comparing, so the order of keys in the JSON doesn't matter here.
    EXPECT_EQ(ServerCoding::decode<SyncRequest>(sync.body), (SyncRequest{0, "DEVICE", {}, true}));

    const RecordedRequest& list = server.requests()[1];
    EXPECT_EQ(list.method, "GET");
    EXPECT_EQ(list.header("Authorization"), QByteArray("Bearer access-a"));
    // Ledger-7 is still selected, yet listing the ledgers doesn't send it. With no body there is
    // no Content-Type either.
    EXPECT_EQ(list.header("X-Tallisk-Ledger"), std::nullopt);
    EXPECT_EQ(list.header("Content-Type"), std::nullopt);
    EXPECT_TRUE(list.body.isEmpty());

    const RecordedRequest& logout = server.requests()[2];
    EXPECT_EQ(logout.header("Authorization"), std::nullopt);
    EXPECT_EQ(logout.body, QByteArray(R"({"refreshToken":"refresh-a"})"));
}

TEST_F(RequestLayerTest, PersonalSpaceSendsNoLedgerHeaderAndNoSessionNoBearer)
{
    server.setResponse(kSyncPath, FakeResponse::json(200, emptyPage()));

    runTask(pull());

    ASSERT_EQ(server.requests().size(), 1u);
    // The header is left out altogether; an empty value would not equal nullopt.
    EXPECT_EQ(server.requests()[0].header("X-Tallisk-Ledger"), std::nullopt);
    EXPECT_EQ(server.requests()[0].header("Authorization"), std::nullopt);
}

TEST_F(RequestLayerTest, AnAddressWithAPathPrefixKeepsIt)
{
    // The saved address ends in a slash on purpose: joining it with "v1/sync" must give
    // "/tallisk/v1/sync", with neither a doubled slash nor a lost prefix.
    defaults().setString(ServerAccountStore::serverKey, server.address() + "/tallisk/");
    server.setResponse("/tallisk/v1/sync", FakeResponse::json(200, emptyPage()));

    runTask(pull());

    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].path, "/tallisk/v1/sync");
}

TEST_F(RequestLayerTest, ATokenCloseToExpiryIsRefreshedFirstAndAFreshOneIsNot)
{
    // The two lifetimes lie on either side of the refresh margin: a token with 30 s left is
    // renewed before the call, one with 90 s left is used as it is.
    for (const auto& [validFor, refreshes] : {std::pair{30s, true}, std::pair{90s, false}}) {
        server.clearRequests();
        storeSession(makeSession("old", validFor));
        // A client built in each round starts from the session just stored, with nothing carried
        // over in memory from the round before.
        ServerAccountStore client(defaults(), keychain);
        server.setResponse(kRefreshPath, FakeResponse::json(200, ServerCoding::encode(makeSession("new", 1h))));
        server.setResponse(kSyncPath, FakeResponse::json(200, emptyPage()));

        runTask(client.request<SyncResponse>(kSync, "POST", SyncRequest{}, true, true));

        const auto sync = server.requestsTo(kSyncPath);
        ASSERT_EQ(sync.size(), 1u);
        EXPECT_EQ(server.requestsTo(kRefreshPath).size(), refreshes ? 1u : 0u);
        EXPECT_EQ(sync[0].header("Authorization"), refreshes ? QByteArray("Bearer access-new") : QByteArray("Bearer access-old"));
        if (refreshes) {
            EXPECT_EQ(server.requestsTo(kRefreshPath)[0].body, QByteArray(R"({"refreshToken":"refresh-old"})"));
            // The refresh token in the body identifies the caller, so the expiring access token is
            // not sent along.
            EXPECT_EQ(server.requestsTo(kRefreshPath)[0].header("Authorization"), std::nullopt);
        }
        // The renewed session has to reach the keychain too, otherwise a later start would load
        // the replaced tokens.
        EXPECT_EQ(keptSession()->accessToken, refreshes ? "access-new" : "access-old");
    }
}

TEST_F(RequestLayerTest, A401IsAnsweredWithOneRefreshAndOneRepeat)
{
    storeSession(makeSession("old", 1h));
    // The token has an hour left, so the refresh can come only from this 401. The queued reply
    // answers the first attempt and is then gone; the lasting 200 below answers the repeat.
    server.enqueue(kSyncPath, FakeResponse::error(401, "unauthorized", "Token expired"));
    server.setResponse(kSyncPath, FakeResponse::json(200, emptyPage()));
    // The e-mail differs from the stored one, which shows that the user's details are taken from
    // the refresh reply along with the tokens.
    ServerSession renewed = makeSession("new", 1h, "user-1", "renamed@example.com");
    server.setResponse(kRefreshPath, FakeResponse::json(200, ServerCoding::encode(renewed)));

    const SyncResponse page = runTask(pull());

    const auto sync = server.requestsTo(kSyncPath);
    ASSERT_EQ(sync.size(), 2u);
    EXPECT_EQ(page.cursor, 1);
    EXPECT_EQ(sync[0].header("Authorization"), QByteArray("Bearer access-old"));
    EXPECT_EQ(sync[1].header("Authorization"), QByteArray("Bearer access-new"));
    EXPECT_EQ(sync[1].body, sync[0].body);
    EXPECT_EQ(server.requestsTo(kRefreshPath).size(), 1u);
    EXPECT_EQ(store().session(), renewed);
    EXPECT_EQ(store().signedInEmail(), QStringLiteral("renamed@example.com"));
    EXPECT_EQ(keptSession(), renewed);
}

TEST_F(RequestLayerTest, ASecond401IsMappedLikeAnyOtherStatus)
{
    storeSession(makeSession("old", 1h));
    server.setResponse(kRefreshPath, FakeResponse::json(200, ServerCoding::encode(makeSession("new", 1h))));

    // This 401 is not used up, so the repeat after the refresh gets it as well, and that second
    // refusal becomes the text.
    server.setResponse(kSyncPath, FakeResponse::error(401, "unauthorized", "Сессия истекла"));
    const QString withEnvelope = failureOf(pull());
    // Without a body there is no message to pass on, which leaves the text built from the status
    // number.
    FakeResponse bare;
    bare.status = 401;
    server.setResponse(kSyncPath, bare);
    const QString withoutEnvelope = failureOf(pull());

    EXPECT_EQ(withEnvelope, QStringLiteral("Сессия истекла"));
    EXPECT_EQ(withoutEnvelope, QStringLiteral("Ошибка сервера: HTTP 401"));
    // Two pulls with two attempts give 4 sync requests, and one refresh in each pull gives 2. A
    // further retry within a pull would raise both counts.
    EXPECT_EQ(server.requestsTo(kSyncPath).size(), 4u);
    EXPECT_EQ(server.requestsTo(kRefreshPath).size(), 2u);
}

TEST_F(RequestLayerTest, A401OnAnUnauthorizedCallIsNotRetried)
{
    server.setResponse("/v1/auth/login", FakeResponse::error(401, "invalid_credentials", "Неверный e-mail или пароль"));

    // A call made without the bearer can't be helped by a new token: its 401 is about the
    // credentials, so the server's message is passed on after one request.
    const QString failure = failureOf(store().request<ServerSession>("v1/auth/login", "POST",
                                                                     CredentialsBody{"a@example.com", "pw"}, false, true));

    EXPECT_EQ(failure, QStringLiteral("Неверный e-mail или пароль"));
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(RequestLayerTest, AFailedRefreshIsTheFailureAndKeepsTheOldSession)
{
    const ServerSession old = makeSession("old", 1h);
    storeSession(old);
    server.setResponse(kSyncPath, FakeResponse::error(401, "unauthorized", "Token expired"));
    server.setResponse(kRefreshPath, FakeResponse::error(401, "invalid_refresh", "Войдите снова"));

    // Two refusals happen in this call, and the one from the refresh is reported rather than
    // "Token expired", which merely set it off.
    const QString failure = failureOf(pull());

    EXPECT_EQ(failure, QStringLiteral("Войдите снова"));
    EXPECT_EQ(store().session(), old);
    EXPECT_EQ(keptSession(), old);
    // One request means the sync call was not repeated with the token that had just been refused.
    EXPECT_EQ(server.requestsTo(kSyncPath).size(), 1u);
}

TEST_F(RequestLayerTest, A401WithoutASessionAsksToSignIn)
{
    server.setResponse(kSyncPath, FakeResponse::error(401, "unauthorized", "No token"));

    // With no session there is no refresh token to send, so both a 401 and a direct refresh end
    // locally, before a refresh request goes out.
    EXPECT_EQ(failureOf(pull()), ServerSyncError::notSignedIn().text());
    EXPECT_EQ(failureOf(store().refreshSession()), ServerSyncError::notSignedIn().text());
    EXPECT_TRUE(server.requestsTo(kRefreshPath).empty());
}

TEST_F(RequestLayerTest, ErrorStatusesBecomeTheFixedTexts)
{
    // sharedLedger decides whether a ledger is selected for the call, because the same status on
    // the same path can read differently with and without one.
    struct Case {
        QString path;
        bool sharedLedger;
        FakeResponse response;
        QString expected;
    };
    const QString update = QStringLiteral("Обновите Tallisk Server до версии из текущего архива приложения.");
    // Path, status, error code and ledger selection together choose the text. For example,
    // invalid_json asks for a server update on sync but passes "Bad JSON" through on login, and a
    // 403 on sync speaks of the shared budget only while a ledger is selected. Where no fixed text
    // applies, the server's message is shown. If that can't be had either, as with an HTML page or
    // an error object holding just a code, the status number is used.
    const std::vector<Case> cases = {
        {"v1/sync", false, FakeResponse::error(400, "invalid_json", "bad body"), update},
        {"v1/sync", true, FakeResponse::error(400, "invalid_json", "bad body"), update},
        {"v1/sync", true, FakeResponse::error(403, "forbidden", "Forbidden"), "Нет доступа к общему бюджету."},
        {"v1/sync", false, FakeResponse::error(403, "forbidden", "Forbidden"), "Forbidden"},
        {"v1/sync", true, FakeResponse::error(404, "not_found", "gone"), "Общий бюджет не найден."},
        {"v1/sync", true, FakeResponse::error(409, "conflict", "Конфликт версий"), "Конфликт версий"},
        {"v1/ledgers/join", false, FakeResponse::error(400, "invalid_code", "bad"), "Код приглашения неверный или устарел."},
        {"v1/ledgers/join", false, FakeResponse::error(403, "forbidden", "x"), "Нет доступа к общему бюджету."},
        {"v1/ledgers", false, FakeResponse::error(404, "not_found", "x"), "Общий бюджет не найден."},
        {"v1/ledgers", false, FakeResponse::error(409, "owner_cannot_leave", "x"), "Владелец не может выйти, пока есть участники."},
        {"v1/ledgers", false, FakeResponse::error(400, "other", "Что-то не так"), "Что-то не так"},
        {"v1/auth/login", false, FakeResponse::error(400, "invalid_json", "Bad JSON"), "Bad JSON"},
        {"v1/auth/login", false, FakeResponse::error(403, "forbidden", "Registration closed"), "Registration closed"},
        {"v1/sync", false, FakeResponse::html(500), "Ошибка сервера: HTTP 500"},
        {"v1/sync", true, FakeResponse::html(502), "Ошибка сервера: HTTP 502"},
        {"v1/ledgers", false, FakeResponse::json(503, ""), "Ошибка сервера: HTTP 503"},
        {"v1/sync", false, FakeResponse::json(400, R"({"error":{"code":"x"}})"), "Ошибка сервера: HTTP 400"},
    };
    for (const Case& c : cases) {
        defaults().setString(ServerAccountStore::ledgerIDKey, c.sharedLedger ? "L1" : "");
        // Built after the setting is written, so the client starts with this case's ledger
        // selection.
        ServerAccountStore client(defaults(), keychain);
        server.setResponse("/" + c.path, c.response);
        try {
            runTask(client.request<EmptyResponse>(c.path, "POST", InviteBody{"x"}, false, false));
            // Without this, a call that returned normally would skip both checks in the handler
            // and pass unnoticed.
            ADD_FAILURE() << c.path.toStdString() << " succeeded";
        } catch (const ServerSyncError& error) {
            EXPECT_EQ(error.kind(), ServerSyncError::Kind::response);
            EXPECT_EQ(error.text(), c.expected) << c.path.toStdString() << " " << c.response.body.toStdString();
        }
    }
}

TEST_F(RequestLayerTest, EmptyResponsesAreNotReadAndOtherBodiesMustRead)
{
    FakeResponse noContent;
    noContent.status = 204;
    server.setResponse("/v1/auth/logout", noContent);
    server.setResponse("/v1/ledgers", FakeResponse::json(200, R"({"items":[]})"));

    // A 204 has no body, so decoding it as JSON would fail. Asking for EmptyResponse skips that
    // step.
    EXPECT_NO_THROW(runTask(store().request<EmptyResponse>("v1/auth/logout", "POST", RefreshTokenBody{"r"}, false, true)));
    // The reply is valid JSON with status 200 but lacks the "ledgers" key, so success of the HTTP
    // exchange alone is not enough.
    EXPECT_THROW(runTask(store().request<LedgerList>("v1/ledgers", "GET", std::nullopt, false, false)), DecodingError);
}

TEST_F(RequestLayerTest, TransportFailuresReachTheUserInRussianAndKeepTheSession)
{
    const ServerSession session = makeSession("a", 1h);
    storeSession(session);
    // Well below the 3 s delay of the slow reply, so the timeout wins without holding up the test.
    store().setRequestTimeoutForTesting(300ms);
    // The text a failed pull leaves, and whether it came from below HTTP.
    auto failure = [this](FakeResponse response) -> std::pair<QString, bool> {
        server.setResponse(kSyncPath, std::move(response));
        try {
            runTask(pull());
        } catch (const HttpTransportError& error) {
            return {QString::fromUtf8(error.what()), true};
        } catch (const std::exception& error) {
            return {ServerSyncError::describe(error), false};
        }
        return {QString(), false};
    };
    FakeResponse slow = FakeResponse::json(200, emptyPage());
    slow.delay = 3s;

    const auto timedOut = failure(slow);
    const auto dropped = failure(FakeResponse::faulty(FakeResponse::Fault::dropConnection));
    const auto cut = failure(FakeResponse::faulty(FakeResponse::Fault::cutBody));
    const auto notHttp = failure(FakeResponse::faulty(FakeResponse::Fault::notHttp));
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    // Listening briefly makes the system pick an unused port. The number has to be read before
    // close(), since a closed QTcpServer reports port 0.
    const quint16 closedPort = closed.serverPort();
    closed.close();
    defaults().setString(ServerAccountStore::serverKey, QStringLiteral("http://127.0.0.1:%1").arg(closedPort));
    // The saved address now points at the closed port, so the reply scripted here is not reached.
    const auto refused = failure(FakeResponse::json(200, emptyPage()));

    using Failure = std::pair<QString, bool>;
    EXPECT_EQ(timedOut, Failure(QStringLiteral("Сервер не ответил вовремя."), true));
    EXPECT_EQ(dropped, Failure(QStringLiteral("Соединение с сервером прервалось."), true));
    EXPECT_EQ(cut, Failure(QStringLiteral("Соединение с сервером прервалось."), true));
    // The peer did answer, just not in HTTP, so this is reported as another exception type and the
    // flag is false.
    EXPECT_EQ(notHttp, Failure(QStringLiteral("Сервер не вернул HTTP-ответ."), false));
    EXPECT_EQ(refused, Failure(QStringLiteral("Нет соединения с сервером."), true));
    EXPECT_EQ(store().session(), session);
    EXPECT_EQ(keptSession(), session);
    EXPECT_EQ(store().signedInEmail(), session.user.email);
}

TEST_F(RequestLayerTest, RedirectsAreNotFollowedAndLeaveTheSessionAsItWas)
{
    const ServerSession session = makeSession("a", 1h);
    storeSession(session);
    // Login here would hand out another user's session and sync a valid page, so following a
    // redirect would show up as a success or a changed session, besides the entry in this server's
    // log.
    FakeTalliskServer elsewhere;
    elsewhere.setResponse("/v1/auth/login", FakeResponse::json(200, ServerCoding::encode(makeSession("evil", 1h, "intruder", "eve@example.com"))));
    elsewhere.setResponse(kSyncPath, FakeResponse::json(200, emptyPage()));
    elsewhere.setResponse("/v1/ledgers", FakeResponse::json(200, R"({"items":[]})"));

    // A client that follows 307 or 308 repeats the method and the body, so a followed login would
    // carry the password to the other host.
    for (const int status : {302, 307, 308}) {
        const QString expected = QStringLiteral("Ошибка сервера: HTTP %1").arg(status);
        for (const QString& path : {QStringLiteral("/v1/auth/login"), kSyncPath, QStringLiteral("/v1/ledgers")})
            server.setResponse(path, FakeResponse::redirect(status, elsewhere.address() + path));

        // Signing in and loading ledgers leave their failure in message(), while a pull throws, so
        // the same status text is collected in two ways.
        runTask(store().authenticate(QStringLiteral("v1/auth/login"), QStringLiteral("anna@example.com"), QStringLiteral("secret"), nullptr));
        EXPECT_EQ(store().message(), expected);
        EXPECT_EQ(failureOf(pull()), expected);
        EXPECT_FALSE(runTask(store().loadLedgers()).has_value());
        EXPECT_EQ(store().message(), expected);
    }

    // Gives a stray request time to arrive before the log is taken as proof that none was sent.
    spinEventLoop(50ms);
    EXPECT_TRUE(elsewhere.requests().empty()) << "the other host heard from the watch";
    EXPECT_EQ(store().session(), session);
    EXPECT_EQ(keptSession(), session);
    EXPECT_EQ(store().signedInEmail(), session.user.email);
}

TEST_F(RequestLayerTest, ABodyLargerThanAnyHonestAnswerFailsTheCall)
{
    storeSession(makeSession("a", 1h));
    // One byte over the limit. The same body is sent in two ways, the second time ended by closing
    // the connection, because a limit that relied on a declared length would miss that form.
    const QByteArray huge(ServerAccountStore::maxResponseBodyBytes + 1, ' ');
    FakeResponse announced = FakeResponse::json(200, huge);
    FakeResponse unannounced = FakeResponse::json(200, huge);
    unannounced.fault = FakeResponse::Fault::untilClose;
    // Trailing spaces are legal after a JSON value, so padding the page by the limit minus its own
    // size gives a readable reply of exactly the limit, which must still be accepted.
    FakeResponse largestHonest = FakeResponse::json(200, emptyPage() + QByteArray(ServerAccountStore::maxResponseBodyBytes - emptyPage().size(), ' '));

    for (const FakeResponse& response : {announced, unannounced}) {
        server.setResponse(kSyncPath, response);
        EXPECT_EQ(failureOf(pull()), QStringLiteral("Сервер прислал слишком большой ответ."));
    }
    server.setResponse(kSyncPath, largestHonest);
    EXPECT_EQ(failureOf(pull()), QStringLiteral("succeeded"));
}

TEST_F(RequestLayerTest, ASwitchOfLedgerOrASignOutEndsTheCallsOnTheirWayAtOnce)
{
    const ServerSession session = makeSession("a", 1h);
    storeSession(session);
    FakeResponse never = FakeResponse::json(200, emptyPage());
    // Each waiting loop below gives up after 1000 rounds of 10 ms, about 10 s, so a call that ends
    // in time was ended by the action and not by this reply.
    never.delay = 50s;
    server.setResponse(kSyncPath, never);
    server.setResponse("/v1/auth/logout", FakeResponse::json(200, "{}"));
    // Runs `task` until the server has its request, then does `act`; the text it ends with.
    auto endedBy = [this](QCoro::Task<SyncResponse> task, const std::function<void()>& act) {
        std::optional<QString> failure;
        // The call is taken by value, so the coroutine's frame owns it while it is suspended.
        auto waiter = [&failure](QCoro::Task<SyncResponse> call) -> QCoro::Task<> {
            try {
                co_await std::move(call);
                failure = QStringLiteral("succeeded");
            } catch (const std::exception& error) {
                failure = ServerSyncError::describe(error);
            }
        };
        // Counted before the event loop runs, so the wait recognises this call's request even when
        // earlier calls are already in the log.
        const size_t before = server.requestsTo(kSyncPath).size();
        // Not awaited: the coroutine runs to its first suspension, and the loops below drive it
        // further.
        waiter(std::move(task));
        for (int i = 0; i < 1000 && server.requestsTo(kSyncPath).size() == before; ++i)
            spinEventLoop(10ms);
        // Acting before the request has arrived would test a call that had not been sent yet, not
        // one on its way.
        act();
        // Far short of the server's answer.
        for (int i = 0; i < 1000 && !failure; ++i)
            spinEventLoop(10ms);
        // A call that doesn't end becomes a readable mismatch instead of a hanging test.
        return failure.value_or(QStringLiteral("still waiting"));
    };
    const QByteArray body = ServerCoding::encode(SyncRequest{0, QStringLiteral("DEVICE"), {}, true});

    // The call is tied to an empty ledger ID and this user, so selecting "l-1" leaves it working
    // for a space that is no longer current.
    const QString switched = endedBy(store().requests().syncCall(body, {QString(), session.user.id}),
                                     [this] { store().selectLedger(ServerLedger{QStringLiteral("l-1"), QStringLiteral("Семья")}); });
    // Signing out comes second because it drops the session that the first call depends on. The
    // two causes have separate texts, so a switch isn't reported as a plain cancellation.
    const QString signedOut = endedBy(pull(), [this] { store().logout(); });

    EXPECT_EQ(switched, QStringLiteral("Синхронизация прервана: выбрано другое пространство."));
    EXPECT_EQ(signedOut, QStringLiteral("Запрос отменён."));
    EXPECT_FALSE(store().session().has_value());
}

/*
 * Builds HTTP requests to the saved server and turns each answer into a body or a ServerSyncError.
 * Calls end up in send, which renews a session near expiry, checks the run's pin, then reads
 * ledger, address and token from the owner, in that order, because they may change during a wait.
 * A 401 can lead to refreshSession, which goes back through send unauthorized, and then to one
 * repeat. Calls share the cancellation object that was current when they began, so abandonAll ends
 * them together.
 */
#include "Shared/ServerSync/Account/ServerRequests.h"

#include "Platform/Instant.h"
#include "Shared/ServerSync/Wire/ServerPaths.h"
#include "Shared/ServerSync/Wire/SyncResponseReader.h"

#include <QCoreApplication>
#include <QUrl>

namespace {

bool isLoopbackHost(const QString& host)
{
    return host == u"localhost" || host == u"127.0.0.1" || host == u"::1";
}

// Translates the codes a user can act on; an unlisted code falls through to the server's own
// message.
QString ledgerErrorText(const ServerErrorEnvelope::Detail& error)
{
    if (error.code == u"invalid_code")
        return QCoreApplication::translate("ServerRequests", "Код приглашения неверный или устарел.");
    if (error.code == u"forbidden")
        return QCoreApplication::translate("ServerRequests", "Нет доступа к общему бюджету.");
    if (error.code == u"not_found")
        return QCoreApplication::translate("ServerRequests", "Общий бюджет не найден.");
    if (error.code == u"owner_cannot_leave")
        return QCoreApplication::translate("ServerRequests", "Владелец не может выйти, пока есть участники.");
    return error.message;
}

} // namespace

QString ServerRequests::normalizedServer(const QString& text)
{
    const QString spaceless = text.trimmed();
    // The start < end bounds stop both loops on input made only of slashes: for "//" start reaches
    // 2, end stays 2, and the empty result throws invalidURL below.
    qsizetype start = 0;
    qsizetype end = spaceless.size();
    while (start < end && spaceless.at(start) == u'/')
        ++start;
    while (end > start && spaceless.at(end - 1) == u'/')
        --end;
    const QString trimmed = spaceless.mid(start, end - start);

    const QUrl url(trimmed, QUrl::StrictMode);
    // The host check catches an address typed without a scheme: "localhost:8080" parses with
    // localhost as the scheme and no host.
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        throw ServerSyncError::invalidURL();
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https")
        return trimmed;
    if (scheme == u"http") {
        if (!isLoopbackHost(url.host()))
            throw ServerSyncError::insecureURL();
        return trimmed;
    }
    throw ServerSyncError::invalidURL();
}

QCoro::Task<> ServerRequests::refreshIfNeeded()
{
    const std::optional<ServerSession>& session = m_owner.currentSession();
    // With the 60-second margin, a token with 45 seconds left is renewed and one with 90 is used
    // as it is. Without a session this does nothing.
    if (session && session->expiresAt < Clock::now() + refreshMargin)
        co_await refreshSession();
}

QCoro::Task<> ServerRequests::refreshSession()
{
    if (!m_owner.currentSession())
        throw ServerSyncError::notSignedIn();
    // A copy, because the owner may replace or clear its session during the wait and the
    // comparison afterwards needs the earlier value.
    const ServerSession current = *m_owner.currentSession();
    RefreshTokenBody body{current.refreshToken};
    // The first false keeps send from calling refreshIfNeeded, which would lead back here without
    // end; the second makes a 401 to the refresh itself a plain failure.
    ServerSession fresh = co_await request<ServerSession>(ServerPaths::refresh, QStringLiteral("POST"),
                                                          std::move(body), false, false);
    // A sign-out while the refresh was on its way must not be undone by it.
    if (m_owner.currentSession() != current)
        throw ServerSyncError::notSignedIn();
    m_owner.keepRefreshedSession(fresh);
}

QCoro::Task<QByteArray> ServerRequests::send(QString path, QString method, std::optional<QByteArray> body,
                                                 bool authorized, bool retry, std::optional<RunPin> pin)
{
    // Taken before the first wait, so a call abandoned while it refreshes never goes out.
    const std::shared_ptr<HttpCancellation> cancellation = m_inFlight;
    if (authorized) {
        try {
            co_await refreshIfNeeded();
        } catch (const HttpTransportError& error) {
            // Throws if the pin no longer holds; otherwise it returns and the transport error is
            // passed on.
            explainAbandoned(error, pin);
            throw;
        }
    }
    // The user may have switched space or account while we waited: a run's request goes out only
    // for the ledger and account it started with, and always names that ledger.
    if (pin)
        checkPin(*pin);
    const QString ledgerID = pin ? pin->ledgerID : m_owner.selectedLedgerID();

    // Checked again on each call, so an unacceptable stored address throws before the token is put
    // in a header. The result has no trailing slash, so one is added before the path.
    const QString address = normalizedServer(m_owner.savedServer());
    const QUrl url(address + u'/' + path, QUrl::StrictMode);
    if (!url.isValid())
        throw ServerSyncError::invalidURL();

    HttpRequest request;
    request.url = url;
    request.method = method.toUtf8();
    request.timeout = m_timeout;
    request.maxBodyBytes = maxResponseBodyBytes;
    // The session is read after the refresh, so this is the new token. With no session the call
    // goes out without the header.
    if (const std::optional<ServerSession>& session = m_owner.currentSession(); authorized && session)
        request.headers.emplace_back("Authorization", "Bearer " + session->accessToken.toUtf8());
    // An empty id means the personal space, which is expressed by leaving the header out.
    if ((path == ServerPaths::sync || path.startsWith(ServerPaths::attachmentsPrefix)) && !ledgerID.isEmpty())
        request.headers.emplace_back("X-Tallisk-Ledger", ledgerID.toUtf8());
    if (body) {
        request.headers.emplace_back("Content-Type", "application/json");
        // Copied, not moved, because the repeat after a 401 sends the same body again.
        request.body = body;
    }

    request.cancellation = cancellation;

    std::optional<HttpResponse> answer;
    try {
        answer = co_await HttpClient::send(std::move(request));
    } catch (const HttpTransportError& error) {
        explainAbandoned(error, pin);
        throw;
    }
    const HttpResponse& response = *answer;
    // Tested before the status, so an oversized 401 fails here and starts no refresh.
    if (response.bodyTooLarge)
        throw ServerSyncError::response(QCoreApplication::translate("ServerRequests", "Сервер прислал слишком большой ответ."));
    if (!response.status)
        throw ServerSyncError::response(QCoreApplication::translate("ServerRequests", "Сервер не вернул HTTP-ответ."));
    const int status = *response.status;
    if (status == 401 && authorized && retry) {
        try {
            co_await refreshSession();
        } catch (const HttpTransportError& error) {
            explainAbandoned(error, pin);
            throw;
        }
        // The repeat runs all the steps again, including the pin check. It passes false for retry,
        // so a second 401 goes to errorForStatus instead of looping.
        co_return co_await send(std::move(path), std::move(method), std::move(body), true, false, std::move(pin));
    }
    // Redirects are not followed, so a 3xx lands here with every other status outside 2xx.
    if (status >= 200 && status <= 299)
        co_return response.body;
    throw errorForStatus(path, status, response.body, ledgerID);
}

QCoro::Task<SyncResponse> ServerRequests::syncCall(QByteArray body, RunPin pin)
{
    std::optional<QByteArray> sent(std::move(body));
    std::optional<RunPin> pinned(std::move(pin));
    const QByteArray data = co_await send(ServerPaths::sync, QStringLiteral("POST"), std::move(sent), true, true, std::move(pinned));
    co_return SyncResponseReader::read(data, SyncResponseReader::Payloads::typed);
}

void ServerRequests::explainAbandoned(const HttpTransportError& error, const std::optional<RunPin>& pin) const
{
    // A run's call abandoned because its ledger or account changed says which.
    if (error.kind() == HttpTransportError::Kind::cancelled && pin)
        checkPin(*pin);
}

void ServerRequests::abandonAll()
{
    // The new object is in place before the old one is cancelled, so calls begun from then on are
    // unaffected. Calls under way hold their own pointer to the old one.
    std::exchange(m_inFlight, std::make_shared<HttpCancellation>())->cancel();
}

void ServerRequests::checkPin(const RunPin& pin) const
{
    const std::optional<ServerSession>& session = m_owner.currentSession();
    // The account is compared first, so a run whose account and ledger both changed reports
    // notSignedIn.
    if (!session || session->user.id != pin.userID)
        throw ServerSyncError::notSignedIn();
    if (m_owner.selectedLedgerID() != pin.ledgerID)
        throw ServerSyncError::response(QCoreApplication::translate("ServerRequests", "Синхронизация прервана: выбрано другое пространство."));
}

ServerSyncError ServerRequests::errorForStatus(const QString& path, int status, const QByteArray& body,
                                               const QString& ledgerID)
{
    std::optional<ServerErrorEnvelope> envelope;
    try {
        envelope = ServerCoding::decode<ServerErrorEnvelope>(body);
    } catch (const std::exception&) {
        // No envelope: the status alone speaks (a redirect's body, an HTML error page).
    }
    // Comes before the ledger texts, so a sync body the server cannot read gives the same advice
    // in personal and shared spaces.
    if (path == ServerPaths::sync && envelope && envelope->error.code == u"invalid_json")
        return ServerSyncError::response(QCoreApplication::translate("ServerRequests", "Обновите Tallisk Server до версии из текущего архива приложения."));
    if (!envelope)
        return ServerSyncError::response(QCoreApplication::translate("ServerRequests", "Ошибка сервера: HTTP %1").arg(status));
    // A sync call counts only when it named a ledger; in the personal space the server's own
    // message is shown.
    const bool ledgerRelated = path.startsWith(ServerPaths::ledgers) || (path == ServerPaths::sync && !ledgerID.isEmpty());
    if (ledgerRelated)
        return ServerSyncError::response(ledgerErrorText(envelope->error));
    return ServerSyncError::response(envelope->error.message);
}

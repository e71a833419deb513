/*
 * Runs one request per call as a coroutine and sorts libcurl's result codes into a few kinds of
 * failure, each with a text for the user. send() keeps the transfer as a local, starts it,
 * suspends until it is over and then returns the response or lets the stored error be thrown. The
 * remaining functions adjust state that requests share: the offline flag here, the settings of
 * CurlTransfer and the one CurlMulti.
 */
#include "Platform/Http/HttpClient.h"

#include "Platform/Http/CurlMulti.h"
#include "Platform/Http/CurlTransfer.h"

#include <QCoreApplication>

#include <curl/curl.h>

// The text is translated here and stored as UTF-8, so what() keeps the language that was active
// when the error was made.
HttpTransportError::HttpTransportError(Kind kind, int transportCode)
    : std::runtime_error(text(kind).toStdString()), m_kind(kind), m_transportCode(transportCode)
{
}

QString HttpTransportError::text(Kind kind)
{
    // There is no default label, so a compiler can warn when a new kind has no text. Kind::other
    // leaves the switch and gets the general text at the end.
    switch (kind) {
    case Kind::noConnection:
        return QCoreApplication::translate("HttpTransportError", "Нет соединения с сервером.");
    case Kind::hostNotFound:
        return QCoreApplication::translate("HttpTransportError", "Сервер не найден. Проверьте адрес и сеть.");
    case Kind::timedOut:
        return QCoreApplication::translate("HttpTransportError", "Сервер не ответил вовремя.");
    case Kind::secureConnectionFailed:
        return QCoreApplication::translate("HttpTransportError", "Не удалось установить защищённое соединение с сервером.");
    case Kind::connectionLost:
        return QCoreApplication::translate("HttpTransportError", "Соединение с сервером прервалось.");
    case Kind::unsendable:
        return QCoreApplication::translate("HttpTransportError", "Запрос не может быть отправлен.");
    case Kind::cancelled:
        return QCoreApplication::translate("HttpTransportError", "Запрос отменён.");
    case Kind::other:
        break;
    }
    return QCoreApplication::translate("HttpTransportError", "Не удалось связаться с сервером.");
}

// Codes not listed end up as other, CURLE_OK among them, so this is meant for codes of failed
// transfers. A proxy that cannot be resolved counts as hostNotFound, just like the server itself.
HttpTransportError::Kind HttpTransportError::kindOfTransportCode(int code)
{
    switch (CURLcode(code)) {
    case CURLE_COULDNT_CONNECT:
        return Kind::noConnection;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return Kind::hostNotFound;
    case CURLE_OPERATION_TIMEDOUT:
        return Kind::timedOut;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
        return Kind::secureConnectionFailed;
    // These cover an exchange that broke down on the way, including an answer whose content coding
    // could not be undone.
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_SEND_FAIL_REWIND:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_HTTP3:
    case CURLE_QUIC_CONNECT_ERROR:
    case CURLE_BAD_CONTENT_ENCODING:
        return Kind::connectionLost;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return Kind::unsendable;
    default:
        return Kind::other;
    }
}

namespace HttpClient {

namespace {
// Read once at the start of each send(), so switching it leaves transfers already under way alone.
bool offline = false;
} // namespace

QCoro::Task<HttpResponse> send(HttpRequest request)
{
    if (offline)
        throw HttpTransportError(HttpTransportError::Kind::noConnection);
    // On the coroutine's frame: destroying the frame ends the transfer.
    CurlTransfer transfer(std::move(request));
    transfer.start();
    // If start() has already finished the transfer, await_ready() is true and the coroutine runs
    // on without suspending, so an early failure needs no wake-up.
    co_await transfer.finished();
    co_return transfer.takeResult();
}

void clearConnectionCache()
{
    CurlMulti::shared().reset();
}

void setCertificateAuthoritiesForTesting(const QString& pemFile)
{
    CurlTransfer::setTrustedAuthorities(pemFile);
}

void setOfflineForTesting(bool value)
{
    offline = value;
}

void setMaxConnectionAgeForTesting(std::chrono::seconds age)
{
    CurlTransfer::setMaxConnectionAge(age);
}

} // namespace HttpClient

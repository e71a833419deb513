#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

class CurlTransfer;

// Ends, at once, every request that carries it: a sign-out or a switch of ledger abandons what is
// on its way. A request started after the cancel fails before it goes out.
class HttpCancellation {
public:
    HttpCancellation() = default;
    HttpCancellation(const HttpCancellation&) = delete;
    HttpCancellation& operator=(const HttpCancellation&) = delete;
    ~HttpCancellation();

    void cancel();
    bool isCancelled() const { return m_cancelled; }

private:
    friend class CurlTransfer;
    bool m_cancelled = false;
    std::vector<CurlTransfer*> m_transfers;
};

struct HttpRequest {
    QUrl url;
    QByteArray method = "GET";
    QList<std::pair<QByteArray, QByteArray>> headers;
    std::optional<QByteArray> body;
    // The whole exchange, from the first connection attempt to the last byte of the answer.
    std::chrono::milliseconds timeout{std::chrono::seconds(60)};
    // A longer body is not read: the transfer stops and the response says it was too large.
    std::optional<qsizetype> maxBodyBytes;
    std::shared_ptr<HttpCancellation> cancellation;
};

struct HttpResponse {
    // Absent when the peer answered, but not in HTTP.
    std::optional<int> status;
    QByteArray body;
    // The body outgrew the request's limit; `body` is then empty.
    bool bodyTooLarge = false;
};

// A failure below HTTP: no network, refused connection, time-out, connection cut, or a request that
// was abandoned. what() is a short text for the user.
class HttpTransportError : public std::runtime_error {
public:
    enum class Kind {
        noConnection,
        hostNotFound,
        timedOut,
        secureConnectionFailed,
        connectionLost,
        // The request itself cannot go out (a header that would end its line, an address the
        // transport cannot use).
        unsendable,
        cancelled,
        other,
    };

    HttpTransportError(Kind kind, int transportCode = 0);
    Kind kind() const { return m_kind; }
    // The transport library's own code, for the log; 0 when it never ran.
    int transportCode() const { return m_transportCode; }

    static QString text(Kind kind);
    // What a code of the transport library means for the user.
    static Kind kindOfTransportCode(int code);

private:
    Kind m_kind;
    int m_transportCode;
};

namespace HttpClient {

// Sends one request, reusing a recent connection to the same place when there is one. Every HTTP
// status is a response, a redirect included: none is followed, so a credential or body never
// travels to a host the caller did not choose. A request with a body is never sent twice: when a
// kept connection dies under it, the caller gets the transport error. Only transport failures
// throw (HttpTransportError). Destroying the waiting coroutine ends the transfer.
QCoro::Task<HttpResponse> send(HttpRequest request);

// Closes the connections kept between requests. Nothing may be in flight.
void clearConnectionCache();

// Tests trust their own certificate authority (a PEM file) instead of the system's; empty restores
// the system's.
void setCertificateAuthoritiesForTesting(const QString& pemFile);
// Tests age kept connections out in a second instead of half a minute.
void setMaxConnectionAgeForTesting(std::chrono::seconds age);
// Offline, every request fails at once with noConnection and no socket is opened: the snapshot
// renderer's signed-in screens never reach for a server.
void setOfflineForTesting(bool offline);

} // namespace HttpClient

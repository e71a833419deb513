#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <utility>

struct HttpRequest {
    QUrl url;
    QByteArray method = "GET";
    QList<std::pair<QByteArray, QByteArray>> headers;
    std::optional<QByteArray> body;
    // No data moving for this long ends the request.
    std::chrono::milliseconds timeout{std::chrono::seconds(60)};
    // A longer body is not read: the transfer stops and the response says it was too large.
    std::optional<qsizetype> maxBodyBytes;
};

struct HttpResponse {
    // Absent when the peer answered, but not in HTTP.
    std::optional<int> status;
    QByteArray body;
    // The body outgrew the request's limit; `body` is then empty.
    bool bodyTooLarge = false;
};

// A failure below HTTP: no network, refused connection, time-out, connection cut. what() is the
// platform's description of it.
class HttpTransportError : public std::runtime_error {
public:
    HttpTransportError(QNetworkReply::NetworkError code, const QString& description)
        : std::runtime_error(description.toStdString()), m_code(code) {}
    QNetworkReply::NetworkError code() const { return m_code; }

private:
    QNetworkReply::NetworkError m_code;
};

namespace HttpClient {

// Sends one request over HTTP/1.1, on a kept connection to the same place when there is one. Every
// HTTP status is a response, a redirect included: none is followed, so a credential or body never
// travels to a host the caller did not choose. Only transport failures throw (HttpTransportError).
// Destroying the waiting coroutine closes the request's connection.
QCoro::Task<HttpResponse> send(HttpRequest request);

// Closes the connections kept between requests.
void clearConnectionCache();

} // namespace HttpClient

/*
 * Writes one HTTP/1.1 request to a socket and feeds what comes back to a response parser until
 * there is a result. start() checks the request, builds all its bytes in m_wire and uses a pooled
 * socket or opens a new one. Socket signals and the idle timer then drive the exchange, and each
 * way to a result goes through respond() or fail(), which give up the socket, store m_result and
 * queue the waiter's resumption. m_socket is null whenever the exchange holds no connection.
 */
#include "Platform/HttpExchange.h"

#include "Platform/HttpConnectionPool.h"

#include <QSslSocket>
#include <QTcpSocket>

#include <algorithm>
#include <utility>

namespace {

bool isToken(QByteArrayView text)
{
    static constexpr QByteArrayView extra = "!#$%&'*+-.^_`|~";
    // Names and methods must not be empty; a space, a colon or a non-ASCII byte rules them out.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || extra.contains(c);
    });
}

// A value that could end its line early would let the rest of it pass as headers of its own.
bool isHeaderValue(QByteArrayView text)
{
    return !text.contains('\r') && !text.contains('\n') && !text.contains('\0');
}

bool sameName(const QByteArray& name, QByteArrayView other)
{
    return name.compare(other, Qt::CaseInsensitive) == 0;
}

} // namespace

HttpExchange::HttpExchange(HttpRequest request, HttpConnectionPool& pool, QObject* parent)
    : QObject(parent), m_request(std::move(request)), m_pool(pool)
{
    // Restarted by each read and each write that makes progress, so it measures silence and not
    // the total time: with 60 seconds, an answer that brings a byte every 50 seconds never times
    // out.
    m_idle.setSingleShot(true);
    m_idle.setInterval(m_request.timeout);
    connect(&m_idle, &QTimer::timeout, this,
            [this] { fail(QNetworkReply::TimeoutError, QStringLiteral("The request timed out.")); });
}

HttpExchange::~HttpExchange()
{
    if (m_socket) {
        // abort() can emit disconnected, which would call peerClosed() on an object being
        // destroyed. The socket itself is a child and is deleted with it.
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

void HttpExchange::start()
{
    const QString scheme = m_request.url.scheme().toLower();
    if (scheme != u"http" && scheme != u"https") {
        // Nobody waits yet when start() fails. The result is stored at once, so the co_await that
        // follows does not suspend.
        fail(QNetworkReply::ProtocolUnknownError, QStringLiteral("Protocol \"%1\" is unknown").arg(scheme));
        return;
    }
    bool sendable = isToken(m_request.method);
    for (const auto& [name, value] : m_request.headers)
        sendable = sendable && isToken(name) && isHeaderValue(value);
    if (!sendable) {
        fail(QNetworkReply::ProtocolInvalidOperationError, QStringLiteral("The request has a header that cannot be sent."));
        return;
    }

    const bool secure = scheme == u"https";
    // The port is always spelled out and the host lowercased, so https with no port and https with
    // port 443 share their kept connections.
    m_key = scheme + QStringLiteral("://") + m_request.url.host().toLower() + u':' + QString::number(m_request.url.port(secure ? 443 : 80));

    // A URL with a query but no path yields "?q=1" here and becomes "/?q=1", since the request
    // line needs a leading slash.
    QByteArray target = m_request.url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (!target.startsWith('/'))
        target.prepend('/');
    const auto given = [this](QByteArrayView name) {
        return std::any_of(m_request.headers.cbegin(), m_request.headers.cend(),
                           [name](const auto& header) { return sameName(header.first, name); });
    };
    const qsizetype bodySize = m_request.body ? m_request.body->size() : 0;
    m_wire.reserve(512 + bodySize);
    m_wire += m_request.method + ' ' + target + " HTTP/1.1\r\n";
    // User name and password from the URL are left out; a port written in the URL stays.
    if (!given("Host"))
        m_wire += "Host: " + m_request.url.adjusted(QUrl::RemoveUserInfo).authority(QUrl::FullyEncoded).toUtf8() + "\r\n";
    for (const auto& [name, value] : m_request.headers)
        m_wire += name + ": " + value + "\r\n";
    // A POST, PUT or PATCH without a body still announces a length of 0, so the server does not
    // wait for one. A GET without a body announces nothing.
    const bool bodyExpected = m_request.method == "POST" || m_request.method == "PUT" || m_request.method == "PATCH";
    if ((m_request.body || bodyExpected) && !given("Content-Length"))
        m_wire += "Content-Length: " + QByteArray::number(bodySize) + "\r\n";
    m_wire += "\r\n";
    if (m_request.body)
        m_wire += *m_request.body;

    // Started before there is a connection, so name lookup, connecting and the TLS handshake count
    // as silence too.
    m_idle.start();
    // A kept socket is already connected, and encrypted for https, so the request goes out at
    // once. A new one has to signal that it is ready first.
    if (QTcpSocket* kept = m_pool.take(m_key)) {
        m_reused = true;
        attach(kept);
        transmit();
    } else {
        openConnection();
    }
}

void HttpExchange::abandon()
{
    // With the waiter cleared, a resumption that is already queued does nothing. This also runs
    // after a success; by then respond() has given a reusable socket to the pool, so dropSocket()
    // does not touch it.
    m_waiter = {};
    m_idle.stop();
    dropSocket();
}

HttpResponse HttpExchange::takeResult()
{
    // Needs a finished exchange and works once, because the result is moved out.
    auto result = std::move(*m_result);
    if (const auto* error = std::get_if<HttpTransportError>(&result))
        throw *error;
    return std::get<HttpResponse>(std::move(result));
}

void HttpExchange::openConnection()
{
    m_reused = false;
    const bool secure = m_request.url.scheme().toLower() == u"https";
    QTcpSocket* socket = secure ? new QSslSocket(this) : new QTcpSocket(this);
    attach(socket);
    // Each request goes out in one write; without this its last segment can wait for the peer's
    // delayed acknowledgement of the one before.
    connect(socket, &QTcpSocket::connected, this,
            [socket] { socket->setSocketOption(QAbstractSocket::LowDelayOption, 1); });
    const QString host = m_request.url.host();
    if (secure) {
        auto* ssl = static_cast<QSslSocket*>(socket);
        // A TLS socket emits connected before its handshake, so the request waits for encrypted
        // instead.
        connect(ssl, &QSslSocket::encrypted, this, &HttpExchange::transmit);
        ssl->connectToHostEncrypted(host, quint16(m_request.url.port(443)));
    } else {
        connect(socket, &QTcpSocket::connected, this, &HttpExchange::transmit);
        socket->connectToHost(host, quint16(m_request.url.port(80)));
    }
}

void HttpExchange::attach(QTcpSocket* socket)
{
    m_socket = socket;
    socket->setParent(this);
    // A new parser for each connection, so a second attempt starts with nothing left over from the
    // first.
    m_parser.emplace(m_request.method == "HEAD", m_request.maxBodyBytes);
    connect(socket, &QTcpSocket::readyRead, this, &HttpExchange::readAvailable);
    connect(socket, &QTcpSocket::bytesWritten, this, [this] { m_idle.start(); });
    connect(socket, &QTcpSocket::disconnected, this, &HttpExchange::peerClosed);
    connect(socket, &QTcpSocket::errorOccurred, this, &HttpExchange::socketFailed);
}

void HttpExchange::transmit()
{
    m_idle.start();
    m_socket->write(m_wire);
    // Out now rather than at the next turn of the event loop: a caller may start a request and
    // then work for a while before it waits for the answer.
    m_socket->flush();
}

void HttpExchange::readAvailable()
{
    if (!m_socket || isFinished())
        return;
    const QByteArray data = m_socket->readAll();
    if (data.isEmpty())
        return;
    m_idle.start();
    switch (m_parser->feed(data)) {
    case HttpResponseParser::Outcome::needMore:
        return;
    case HttpResponseParser::Outcome::complete: {
        // An answer can come before the whole request went out (a refusal of a large body): the rest
        // of that request would be read as the start of the next, so the connection is not kept.
        const auto* secure = qobject_cast<QSslSocket*>(m_socket);
        // Unread bytes would be taken for the start of the next response. A TLS socket has a
        // second buffer of encrypted bytes, which must be empty as well.
        const bool reusable = m_parser->keepAlive() && m_socket->state() == QAbstractSocket::ConnectedState
            && m_socket->bytesAvailable() == 0 && m_socket->bytesToWrite() == 0
            && (!secure || secure->encryptedBytesToWrite() == 0);
        respond(HttpResponse{m_parser->status(), m_parser->takeBody()}, reusable);
        return;
    }
    case HttpResponseParser::Outcome::tooLarge:
        respond(HttpResponse{m_parser->status(), QByteArray(), true}, false);
        return;
    case HttpResponseParser::Outcome::malformed:
        // The answer began as HTTP but broke its rules, so the caller gets a response without a
        // status and not an exception.
        respond(HttpResponse{std::nullopt, QByteArray()}, false);
        return;
    case HttpResponseParser::Outcome::notHttp:
        // The peer's words are not HTTP, so all it said is as good as a closed connection.
        fail(QNetworkReply::RemoteHostClosedError, QStringLiteral("Connection closed"));
        return;
    }
}

void HttpExchange::peerClosed()
{
    if (!m_socket || isFinished())
        return;
    // The last bytes may still be unread when the close is signalled, and they can complete the
    // response. Only after that can the parser judge what the close means.
    readAvailable();
    if (isFinished())
        return;
    if (m_parser->closed() == HttpResponseParser::Outcome::complete) {
        respond(HttpResponse{m_parser->status(), m_parser->takeBody()}, false);
        return;
    }
    // A kept connection the server had already given up on: the request never reached it, so it
    // goes once more on a fresh connection. Anything heard back means it did arrive.
    if (m_reused && !m_retried && !m_parser->receivedAnything()) {
        m_retried = true;
        dropSocket();
        openConnection();
        return;
    }
    fail(QNetworkReply::RemoteHostClosedError, QStringLiteral("Connection closed"));
}

void HttpExchange::socketFailed(QAbstractSocket::SocketError error)
{
    if (!m_socket || isFinished())
        return;
    switch (error) {
    case QAbstractSocket::RemoteHostClosedError:
        // Qt reports a remote close both as an error and through disconnected. Whichever comes
        // first settles it: dropSocket() cuts the old socket's signals, so the second cannot
        // disturb a retry.
        peerClosed();
        return;
    case QAbstractSocket::ConnectionRefusedError:
        fail(QNetworkReply::ConnectionRefusedError, QStringLiteral("Connection refused"));
        return;
    case QAbstractSocket::HostNotFoundError:
        fail(QNetworkReply::HostNotFoundError, QStringLiteral("Host %1 not found").arg(m_request.url.host()));
        return;
    case QAbstractSocket::SocketTimeoutError:
        fail(QNetworkReply::TimeoutError, QStringLiteral("The request timed out."));
        return;
    case QAbstractSocket::SslHandshakeFailedError:
        fail(QNetworkReply::SslHandshakeFailedError, QStringLiteral("SSL handshake failed: ") + m_socket->errorString());
        return;
    default:
        fail(QNetworkReply::UnknownNetworkError, m_socket->errorString());
        return;
    }
}

void HttpExchange::respond(HttpResponse response, bool reusable)
{
    if (reusable) {
        // m_socket is emptied before the pool takes over, so neither abandon() nor the destructor
        // can abort a socket that is no longer ours.
        QTcpSocket* socket = std::exchange(m_socket, nullptr);
        socket->disconnect(this);
        m_pool.keep(m_key, socket);
    } else {
        dropSocket();
    }
    m_result = std::move(response);
    conclude();
}

void HttpExchange::fail(QNetworkReply::NetworkError code, const QString& description)
{
    dropSocket();
    m_result = HttpTransportError(code, description);
    conclude();
}

void HttpExchange::conclude()
{
    m_idle.stop();
    // Resumed from the event loop, never from inside a socket's signal.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The waiter is taken out before it is resumed, so it is resumed once at most. It is
            // empty if the exchange failed before anyone waited or was abandoned.
            if (const std::coroutine_handle<> waiter = std::exchange(m_waiter, {}))
                waiter.resume();
        },
        Qt::QueuedConnection);
}

void HttpExchange::dropSocket()
{
    // Nulled and disconnected before abort(), whose signals would otherwise re-enter the exchange.
    // Deletion is deferred because this can run inside one of the socket's own signals.
    if (QTcpSocket* socket = std::exchange(m_socket, nullptr)) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

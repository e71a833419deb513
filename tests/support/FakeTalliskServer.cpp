/*
 * Serves scripted HTTP/1.1 answers on loopback through Qt's socket signals, so it makes progress
 * only while an event loop runs. Arriving bytes gather in a buffer per socket until a whole
 * request is there; the request is then parsed, recorded if wanted, matched to an answer by its
 * path and replied to at once or after a delay. Connections stay open between requests unless an
 * answer asks for a fault that closes them. The small factories at the top build the answers that
 * tests queue, fix or return from handlers.
 */
#include "tests/support/FakeTalliskServer.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    default: return "Status";
    }
}

} // namespace

// Lower-cases the name because the parser stores names that way. An absent header gives nullopt,
// while one sent without a value gives an empty array.
std::optional<QByteArray> RecordedRequest::header(const QByteArray& name) const
{
    const auto it = headers.constFind(name.toLower());
    if (it == headers.cend())
        return std::nullopt;
    return *it;
}

FakeResponse FakeResponse::json(int status, const QByteArray& body)
{
    FakeResponse response;
    response.status = status;
    response.headers.emplace_back("Content-Type", "application/json");
    response.body = body;
    return response;
}

// Nests the two fields as {"error":{"code":…,"message":…}}, with the JSON writer taking care of
// escaping.
FakeResponse FakeResponse::error(int status, const QString& code, const QString& message)
{
    const QJsonObject detail{{QStringLiteral("code"), code}, {QStringLiteral("message"), message}};
    return json(status, QJsonDocument(QJsonObject{{QStringLiteral("error"), detail}}).toJson(QJsonDocument::Compact));
}

FakeResponse FakeResponse::redirect(int status, const QString& location)
{
    FakeResponse response;
    response.status = status;
    response.headers.emplace_back("Location", location.toUtf8());
    response.headers.emplace_back("Content-Type", "text/html");
    response.body = "<html><body>Moved</body></html>";
    return response;
}

FakeResponse FakeResponse::html(int status)
{
    FakeResponse response;
    response.status = status;
    response.headers.emplace_back("Content-Type", "text/html");
    response.body = "<html><body><h1>" + QByteArray::number(status) + " " + reasonPhrase(status) + "</h1></body></html>";
    return response;
}

FakeResponse FakeResponse::faulty(Fault fault)
{
    // The body is a well-formed, empty sync answer, so what goes wrong for the client comes from
    // the transport fault and not from the content.
    FakeResponse response = json(200, R"({"cursor":0,"changes":[],"serverTime":"2024-01-01T00:00:00.000Z"})");
    response.fault = fault;
    return response;
}

FakeTalliskServer::FakeTalliskServer() : FakeTalliskServer(0)
{
    // Port 0 lets the system pick a free port. Failure is fatal only here; with a chosen port the
    // caller has to ask isListening().
    if (!isListening())
        qFatal("The fake server cannot listen on 127.0.0.1: %s", qPrintable(errorString()));
}

FakeTalliskServer::FakeTalliskServer(quint16 port) : m_server(new QTcpServer(this))
{
    m_server->listen(QHostAddress::LocalHost, port);
    connect(m_server, &QTcpServer::newConnection, this, &FakeTalliskServer::acceptConnections);
}

FakeTalliskServer::~FakeTalliskServer() = default;

bool FakeTalliskServer::isListening() const { return m_server->isListening(); }

QString FakeTalliskServer::errorString() const { return m_server->errorString(); }

quint16 FakeTalliskServer::port() const
{
    return m_server->serverPort();
}

QString FakeTalliskServer::address() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void FakeTalliskServer::setResponse(const QString& path, FakeResponse response)
{
    m_fixed.insert(path, std::move(response));
}

void FakeTalliskServer::enqueue(const QString& path, FakeResponse response)
{
    m_queued[path].push_back(std::move(response));
}

void FakeTalliskServer::setHandler(const QString& path, Handler handler)
{
    m_handlers.insert(path, std::move(handler));
}

std::vector<RecordedRequest> FakeTalliskServer::requestsTo(const QString& path) const
{
    std::vector<RecordedRequest> matching;
    for (const RecordedRequest& request : m_requests) {
        if (request.path == path)
            matching.push_back(request);
    }
    return matching;
}

void FakeTalliskServer::acceptConnections()
{
    // One signal may stand for several waiting connections, so the queue is emptied each time.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            // Deletion is deferred because the socket is still emitting its signal at this point.
            // Its buffer goes first, which is also what ends the loop in readFrom() when a reply
            // closes the connection.
            socket->deleteLater();
        });
    }
}

void FakeTalliskServer::readFrom(QTcpSocket* socket)
{
    m_buffers[socket] += socket->readAll();
    // A client that writes a request in pieces with Nagle's algorithm on waits for each piece to be
    // acknowledged; acknowledging at once spares it the delayed-acknowledgement timer (about 40 ms).
    if (m_acknowledgesAtOnce) {
        // Linux does not keep this option set for good, so it is renewed after each read.
        int quickAck = 1;
        ::setsockopt(int(socket->socketDescriptor()), IPPROTO_TCP, TCP_QUICKACK, &quickAck, sizeof quickAck);
    }
    // Answering can close the socket, which drops its buffer, so the buffer is looked up afresh.
    while (m_buffers.contains(socket) && socket->state() == QAbstractSocket::ConnectedState) {
        QByteArray& buffer = m_buffers[socket];
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        // The headers are not complete yet. The bytes stay in the buffer, and parsing starts over
        // when more arrive.
        if (headerEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        // The split on line feeds leaves a carriage return at the end, which trimming removes.
        // value() gives an empty array for a missing part, so a malformed request line yields an
        // empty method or path instead of an out-of-range access.
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        RecordedRequest request;
        request.method = requestLine.value(0);
        const QByteArray target = requestLine.value(1);
        request.path = QString::fromUtf8(target.left(target.contains('?') ? target.indexOf('?') : target.size()));
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        // A missing or unreadable length counts as 0. The 4 below is the blank-line separator:
        // with headers ending at 120 and a body of 30, the request is complete at 154 bytes. Until
        // then nothing is removed from the buffer.
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        // Taken out before answering, since the reply may close the socket and drop the buffer
        // this reference points into. Bytes of a following request remain for the next round.
        buffer.remove(0, headerEnd + 4 + length);

        if (m_keepsRequests)
            m_requests.push_back(request);
        const FakeResponse response = answerFor(request);
        if (response.delay.count() > 0) {
            // The socket is the timer's context, so the delayed reply is dropped if the socket is
            // deleted first. The answer is captured by value because the local one is gone by
            // then.
            QTimer::singleShot(response.delay, socket, [this, socket, response] { reply(socket, response); });
        } else {
            reply(socket, response);
        }
    }
}

FakeResponse FakeTalliskServer::answerFor(const RecordedRequest& request)
{
    auto queued = m_queued.find(request.path);
    // A queue that has run empty stays in the hash, so finding the path is not enough. Once its
    // one-shot answers are used up, the path falls back to its handler or fixed response.
    if (queued != m_queued.end() && !queued->empty()) {
        FakeResponse response = std::move(queued->front());
        queued->pop_front();
        return response;
    }
    if (const auto handler = m_handlers.constFind(request.path); handler != m_handlers.cend())
        return (*handler)(request);
    if (const auto fixed = m_fixed.constFind(request.path); fixed != m_fixed.cend())
        return *fixed;
    return FakeResponse::error(404, QStringLiteral("not_found"), QStringLiteral("No route for ") + request.path);
}

void FakeTalliskServer::reply(QTcpSocket* socket, const FakeResponse& response)
{
    // The client may have hung up during a delay.
    if (socket->state() != QAbstractSocket::ConnectedState)
        return;
    switch (response.fault) {
    case FakeResponse::Fault::dropConnection:
        socket->abort();
        return;
    case FakeResponse::Fault::notHttp:
        socket->write("* OK this port does not speak HTTP\r\n");
        // Unlike abort() above, this sends what is still waiting to be written before it closes.
        socket->disconnectFromHost();
        return;
    default:
        break;
    }

    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " " + reasonPhrase(response.status) + "\r\n";
    for (const auto& [name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    // Has to be handled before the length is added, because here the closing connection is the
    // only mark of where the body ends.
    if (response.fault == FakeResponse::Fault::untilClose) {
        socket->write(head + "Connection: close\r\n\r\n");
        socket->write(response.body);
        socket->disconnectFromHost();
        return;
    }
    // A 204 answer has no body, so neither a length nor content is sent for it, even if the
    // response holds some.
    if (response.status != 204)
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    head += "Connection: keep-alive\r\n\r\n";
    socket->write(head);
    if (response.fault == FakeResponse::Fault::cutBody) {
        // The head has already announced the full size. For the 65-byte body of faulty(), the
        // client is promised 65 bytes and gets 32 before the connection closes.
        socket->write(response.body.left(response.body.size() / 2));
        socket->disconnectFromHost();
        return;
    }
    if (response.status != 204)
        socket->write(response.body);
}

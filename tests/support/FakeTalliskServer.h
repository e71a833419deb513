#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QTcpServer;
class QTcpSocket;

// One request as the fake server received it.
struct RecordedRequest {
    QByteArray method;
    // The path of the request line, without the query.
    QString path;
    // Header names in lower case.
    QHash<QByteArray, QByteArray> headers;
    QByteArray body;

    std::optional<QByteArray> header(const QByteArray& name) const;
};

// What the fake server answers, or how it misbehaves.
struct FakeResponse {
    enum class Fault {
        none,
        // Close the connection without answering.
        dropConnection,
        // Announce the whole body, send half of it, close.
        cutBody,
        // Answer with bytes that are not HTTP, then close.
        notHttp,
        // Announce no length: the body runs until the connection closes.
        untilClose,
    };

    int status = 200;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    std::chrono::milliseconds delay{0};
    Fault fault = Fault::none;

    static FakeResponse json(int status, const QByteArray& body);
    // A body shaped like the server's error envelope.
    static FakeResponse error(int status, const QString& code, const QString& message);
    static FakeResponse html(int status);
    static FakeResponse faulty(Fault fault);
    // A redirect of `status` to `location`.
    static FakeResponse redirect(int status, const QString& location);
};

// A Tallisk server on loopback: real HTTP/1.1 on 127.0.0.1, on a free port unless one is asked for,
// served by the owner's event loop (the tests', or the demo server's). For each path it answers, in this order, with the next one-shot response queued for
// it, its handler, or its fixed response; other paths get a 404 error envelope. Every request is
// recorded. Handlers get the request and may keep state of their own, which is how a test grows
// this into a small sync server.
class FakeTalliskServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<FakeResponse(const RecordedRequest&)>;

    // Listens on a free port; a failure to listen ends the program.
    FakeTalliskServer();
    // Listens on `port`; isListening() and errorString() tell whether that worked.
    explicit FakeTalliskServer(quint16 port);
    ~FakeTalliskServer() override;

    bool isListening() const;
    QString errorString() const;
    quint16 port() const;
    // "http://127.0.0.1:<port>", the form the client saves.
    QString address() const;

    void setResponse(const QString& path, FakeResponse response);
    void enqueue(const QString& path, FakeResponse response);
    void setHandler(const QString& path, Handler handler);

    const std::vector<RecordedRequest>& requests() const { return m_requests; }
    std::vector<RecordedRequest> requestsTo(const QString& path) const;
    void clearRequests() { m_requests.clear(); }
    // Off: requests are answered but not kept, so a long run holds no copy of what it sent.
    void setKeepsRequests(bool keeps) { m_keepsRequests = keeps; }
    // Off: what arrives is acknowledged when the kernel's delayed-acknowledgement timer says, as
    // most servers do, instead of at once.
    void setAcknowledgesAtOnce(bool atOnce) { m_acknowledgesAtOnce = atOnce; }

private:
    void acceptConnections();
    void readFrom(QTcpSocket* socket);
    FakeResponse answerFor(const RecordedRequest& request);
    void reply(QTcpSocket* socket, const FakeResponse& response);

    QTcpServer* m_server;
    QHash<QString, std::deque<FakeResponse>> m_queued;
    QHash<QString, Handler> m_handlers;
    QHash<QString, FakeResponse> m_fixed;
    std::vector<RecordedRequest> m_requests;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    bool m_keepsRequests = true;
    bool m_acknowledgesAtOnce = true;
};

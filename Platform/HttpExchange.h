#pragma once

#include "Platform/HttpClient.h"
#include "Platform/HttpResponseParser.h"

#include <QAbstractSocket>
#include <QObject>
#include <QTimer>

#include <coroutine>
#include <optional>
#include <variant>

class HttpConnectionPool;
class QTcpSocket;

// One request and its response over a kept or a fresh connection.
class HttpExchange : public QObject {
public:
    HttpExchange(HttpRequest request, HttpConnectionPool& pool, QObject* parent = nullptr);
    ~HttpExchange() override;

    void start();
    // Stops where it stands and closes the connection; nobody waits for the result any more.
    void abandon();

    bool isFinished() const { return m_result.has_value(); }
    // The response; a transport failure is thrown as HttpTransportError.
    HttpResponse takeResult();

    // co_await-able: resumes the awaiting coroutine from the event loop once the exchange is finished.
    struct Completion {
        HttpExchange& exchange;
        bool await_ready() const noexcept { return exchange.isFinished(); }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { exchange.m_waiter = waiter; }
        void await_resume() const noexcept {}
    };
    Completion finished() { return Completion{*this}; }

private:
    void openConnection();
    void attach(QTcpSocket* socket);
    void transmit();
    void readAvailable();
    void peerClosed();
    void socketFailed(QAbstractSocket::SocketError error);
    void respond(HttpResponse response, bool reusable);
    void fail(QNetworkReply::NetworkError code, const QString& description);
    void conclude();
    void dropSocket();

    HttpRequest m_request;
    HttpConnectionPool& m_pool;
    QString m_key;
    QByteArray m_wire;
    QTcpSocket* m_socket = nullptr;
    bool m_reused = false;
    bool m_retried = false;
    std::optional<HttpResponseParser> m_parser;
    QTimer m_idle;
    std::optional<std::variant<HttpResponse, HttpTransportError>> m_result;
    std::coroutine_handle<> m_waiter;
};

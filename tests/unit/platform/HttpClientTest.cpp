#include "Platform/HttpClient.h"
#include "Platform/HttpConnectionPool.h"
#include "Platform/HttpExchange.h"
#include "tests/support/SyncTestSupport.h"

#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <functional>
#include <vector>

namespace {

// Answers each request head (requests here carry no body) with what `answer` does to the socket.
class ScriptedServer : public QObject {
public:
    using Answer = std::function<void(QTcpSocket& socket, int connection)>;

    explicit ScriptedServer(Answer answer) : m_answer(std::move(answer))
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                const int connection = int(clientPorts.size());
                clientPorts.push_back(socket->peerPort());
                connect(socket, &QTcpSocket::disconnected, this, [this] { ++disconnects; });
                connect(socket, &QTcpSocket::readyRead, this, [this, socket, connection] {
                    const QByteArray data = socket->readAll();
                    received += data;
                    m_buffers[socket] += data;
                    qsizetype end;
                    while ((end = m_buffers[socket].indexOf("\r\n\r\n")) >= 0) {
                        heads.push_back(m_buffers[socket].left(end + 4));
                        m_buffers[socket].remove(0, end + 4);
                        m_answer(*socket, connection);
                    }
                });
            }
        });
    }

    QString url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path); }

    std::vector<quint16> clientPorts;
    std::vector<QByteArray> heads;
    QByteArray received;
    int disconnects = 0;

private:
    QTcpServer m_server;
    Answer m_answer;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

void answerOk(QTcpSocket& socket)
{
    socket.write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
}

HttpResponse get(const QString& url, QList<std::pair<QByteArray, QByteArray>> headers = {})
{
    HttpRequest request;
    request.url = QUrl(url);
    request.headers = std::move(headers);
    return runTask(HttpClient::send(std::move(request)));
}

// The option as this process's socket bound to `localPort` has it.
std::optional<int> noDelayOfLocalSocket(quint16 localPort)
{
    for (int fd = 0; fd < 4096; ++fd) {
        sockaddr_in address{};
        socklen_t length = sizeof address;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 || address.sin_family != AF_INET
            || ntohs(address.sin_port) != localPort)
            continue;
        int value = 0;
        socklen_t size = sizeof value;
        if (::getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &value, &size) == 0)
            return value;
    }
    return std::nullopt;
}

// A self-signed certificate for 127.0.0.1, trusted by nobody.
constexpr const char* untrustedCertificate = R"(-----BEGIN CERTIFICATE-----
MIIBkTCCATagAwIBAgIUDf2rQC/MSMBMn/TumpyuFnG/e5cwCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIxNzAxNDYyM1oYDzIxMjYxMTIz
MDE0NjIzWjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAARZ/5edUfF0EntzpwSlAk8nUa9/KzFduWHKa982bikuWFmCe+e/m/D8
X339i4XIp0ewmXQlmBK3ArXr7FPmMhyHo2QwYjAdBgNVHQ4EFgQUUioAkMcz3cUM
AeO9nc8aXzdJfeUwHwYDVR0jBBgwFoAUUioAkMcz3cUMAeO9nc8aXzdJfeUwDwYD
VR0TAQH/BAUwAwEB/zAPBgNVHREECDAGhwR/AAABMAoGCCqGSM49BAMCA0kAMEYC
IQDRGx5GBrEZpd7eSRHfQ3eGIvio5KLcDYcUki0gb2w+BAIhAOmm8YjgLOr5+BZi
x5Ijl9RMKNrzWcnkSIn+uBP/DhwX
-----END CERTIFICATE-----)";
constexpr const char* untrustedKey = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgIZbbordjky/Rfd3m
XBBt/SZMl+2sOy9MLhV1g1pNeWahRANCAARZ/5edUfF0EntzpwSlAk8nUa9/KzFd
uWHKa982bikuWFmCe+e/m/D8X339i4XIp0ewmXQlmBK3ArXr7FPmMhyH
-----END PRIVATE KEY-----)";

class HttpClientTest : public ::testing::Test {
protected:
    void TearDown() override { HttpClient::clearConnectionCache(); }
};

} // namespace

TEST_F(HttpClientTest, RequestsGoOutWithoutDelayOnOneKeptConnection)
{
    ScriptedServer server([](QTcpSocket& socket, int) { answerOk(socket); });

    const HttpResponse first = get(server.url("/v1/a?x=1"), {{"X-Tallisk-Ledger", "L 7"}});
    const HttpResponse second = get(server.url("/v1/b"));

    EXPECT_EQ(first.status, 200);
    EXPECT_EQ(first.body, QByteArray("ok"));
    EXPECT_EQ(second.body, QByteArray("ok"));
    ASSERT_EQ(server.clientPorts.size(), 1u);
    ASSERT_EQ(server.heads.size(), 2u);
    const QByteArray host = "Host: 127.0.0.1:" + QByteArray::number(QUrl(server.url("")).port()) + "\r\n";
    EXPECT_EQ(server.heads[0], "GET /v1/a?x=1 HTTP/1.1\r\n" + host + "X-Tallisk-Ledger: L 7\r\n\r\n");
    EXPECT_EQ(server.heads[1], "GET /v1/b HTTP/1.1\r\n" + host + "\r\n");
    // Kept between requests, so the client's end is still open to look at.
    EXPECT_EQ(noDelayOfLocalSocket(server.clientPorts[0]), 1);
}

TEST_F(HttpClientTest, AKeptConnectionTheServerDroppedIsTriedOnceMoreOnAFreshOne)
{
    // The first two connections answer one request each and drop the next; later ones drop at once.
    ScriptedServer server([](QTcpSocket& socket, int connection) {
        if (connection < 2 && socket.property("answered").isNull()) {
            socket.setProperty("answered", true);
            answerOk(socket);
        } else {
            socket.abort();
        }
    });

    EXPECT_EQ(get(server.url("/a")).body, QByteArray("ok"));
    EXPECT_EQ(get(server.url("/a")).body, QByteArray("ok"));
    EXPECT_EQ(server.clientPorts.size(), 2u);
    EXPECT_EQ(server.heads.size(), 3u);

    try {
        get(server.url("/a"));
        ADD_FAILURE() << "a dropped request succeeded";
    } catch (const HttpTransportError& error) {
        EXPECT_EQ(error.code(), QNetworkReply::RemoteHostClosedError);
        EXPECT_STREQ(error.what(), "Connection closed");
    }
    // The kept connection, then one fresh one: a request dropped on a fresh connection is not repeated.
    EXPECT_EQ(server.clientPorts.size(), 3u);
    EXPECT_EQ(server.heads.size(), 5u);
}

TEST_F(HttpClientTest, AConnectionAnsweredBeforeItsRequestWentOutIsNotKept)
{
    // Answers as soon as the head is in, long before a large body can be.
    ScriptedServer server([](QTcpSocket& socket, int) { answerOk(socket); });
    HttpRequest upload;
    upload.url = QUrl(server.url("/v1/attachments/a"));
    upload.method = "PUT";
    upload.body = QByteArray(32 * 1024 * 1024, 'x');

    EXPECT_EQ(runTask(HttpClient::send(std::move(upload))).body, QByteArray("ok"));
    EXPECT_EQ(get(server.url("/v1/b")).body, QByteArray("ok"));

    EXPECT_EQ(server.clientPorts.size(), 2u);
    ASSERT_EQ(server.heads.size(), 2u);
    EXPECT_TRUE(server.heads[1].startsWith("GET /v1/b ")) << server.heads[1].left(40).toStdString();
}

TEST_F(HttpClientTest, HeadersThatWouldEndTheirLineAreNotSent)
{
    ScriptedServer server([](QTcpSocket& socket, int) { answerOk(socket); });

    EXPECT_THROW(get(server.url("/a"), {{"Authorization", "Bearer x\r\nX-Injected: 1"}}), HttpTransportError);
    EXPECT_TRUE(server.heads.empty());
}

TEST_F(HttpClientTest, AnHttpsAddressNeverSendsTheRequestInClear)
{
    ScriptedServer server([](QTcpSocket& socket, int) { answerOk(socket); });
    HttpRequest request;
    request.url = QUrl(server.url("/v1/auth/login").replace("http:", "https:"));
    request.method = "POST";
    request.body = QByteArray(R"({"password":"secret"})");
    request.timeout = std::chrono::milliseconds(300);

    EXPECT_THROW(runTask(HttpClient::send(std::move(request))), HttpTransportError);

    ASSERT_FALSE(server.received.isEmpty());
    EXPECT_EQ(server.received.front(), '\x16') << "not a TLS handshake";
    EXPECT_FALSE(server.received.contains("secret"));
    EXPECT_TRUE(server.heads.empty());
}

TEST_F(HttpClientTest, AnAbandonedRequestClosesItsConnection)
{
    ScriptedServer server([](QTcpSocket&, int) {});
    HttpRequest request;
    request.url = QUrl(server.url("/v1/sync"));
    auto exchange = std::make_unique<HttpExchange>(std::move(request), HttpConnectionPool::shared());
    exchange->start();
    for (int i = 0; i < 100 && server.heads.empty(); ++i)
        spinEventLoop(std::chrono::milliseconds(10));
    ASSERT_EQ(server.heads.size(), 1u);

    exchange.reset();
    for (int i = 0; i < 100 && server.disconnects == 0; ++i)
        spinEventLoop(std::chrono::milliseconds(10));

    EXPECT_EQ(server.disconnects, 1);
}

TEST_F(HttpClientTest, AServerWhoseCertificateIsNotTrustedHearsNoRequest)
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(QSslCertificate(QByteArray(untrustedCertificate)));
    configuration.setPrivateKey(QSslKey(QByteArray(untrustedKey), QSsl::Ec));
    ASSERT_FALSE(configuration.privateKey().isNull());
    QSslServer server;
    server.setSslConfiguration(configuration);
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QByteArray heard;
    QObject::connect(&server, &QSslServer::pendingConnectionAvailable, &server, [&] {
        while (QTcpSocket* socket = server.nextPendingConnection())
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [&heard, socket] { heard += socket->readAll(); });
    });
    HttpRequest request;
    request.url = QUrl(QStringLiteral("https://127.0.0.1:%1/v1/sync").arg(server.serverPort()));
    request.method = "POST";
    request.body = QByteArray("{}");
    request.timeout = std::chrono::seconds(5);

    try {
        runTask(HttpClient::send(std::move(request)));
        ADD_FAILURE() << "an untrusted server was accepted";
    } catch (const HttpTransportError& error) {
        EXPECT_EQ(error.code(), QNetworkReply::SslHandshakeFailedError) << error.what();
    }
    spinEventLoop(std::chrono::milliseconds(50));
    EXPECT_TRUE(heard.isEmpty()) << heard.toStdString();
}

/*
 * Runs the HTTP client against real sockets on the loopback address, so that what goes over the
 * wire can be checked byte for byte. A scripted server in the same thread gathers whole requests,
 * counts connections and hands each request to a lambda that answers, stays silent, trickles or
 * drops the socket. The tests build a request, send it through a blocking helper, and then look at
 * either the response, the kind of transport error, or what the server recorded. Kept connections,
 * their age limit and the certificate authorities belong to the client as a whole, so the fixture
 * resets them after each test. One table test needs no server and checks how transport codes
 * become kinds and texts.
 */
#include "Platform/Http/HttpClient.h"
#include "tests/support/SyncTestSupport.h"
#include "tests/support/TestCertificates.h"

#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryFile>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <functional>
#include <vector>

using namespace std::chrono_literals;

namespace {

// One whole request as the scripted server read it.
struct ReadRequest {
    QByteArray head;
    QByteArray body;
    // Which accepted connection it came on, counted from 0; two requests with the same number
    // shared one socket.
    int connection = 0;
    // Its place among the requests of its connection, from 0.
    int onConnection = 0;
};

// Real HTTP/1.1 on 127.0.0.1, plain or TLS: reads each request whole (head and Content-Length
// body) and lets `answer` do what it likes to the socket.
class ScriptedServer : public QObject {
public:
    using Answer = std::function<void(QTcpSocket& socket, const ReadRequest& request)>;

    // No port is given to listen, so the system picks a free one and url() and port() report it;
    // several servers can run side by side.
    explicit ScriptedServer(Answer answer, std::optional<QSslConfiguration> tls = std::nullopt) : m_answer(std::move(answer))
    {
        if (tls) {
            // A TLS server is a QTcpServer too, so the rest of the class handles both alike. Its
            // sockets become pending only once the handshake is done, which means a client that
            // refuses the certificate brings no request here.
            auto* server = new QSslServer(this);
            server->setSslConfiguration(*tls);
            m_server = server;
        } else {
            m_server = new QTcpServer(this);
        }
        m_server->listen(QHostAddress::LocalHost);
        connect(m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            // Connections can queue up before the slot runs, so the queue is emptied rather than
            // taking one per signal.
            while (QTcpSocket* socket = m_server->nextPendingConnection())
                accept(socket);
        });
    }

    QString url(const QString& path, const char* scheme = "http") const
    {
        return QStringLiteral("%1://127.0.0.1:%2%3").arg(QLatin1String(scheme)).arg(m_server->serverPort()).arg(path);
    }
    quint16 port() const { return m_server->serverPort(); }

    // The counters and lists are filled from socket signals, so a test reads them only after the
    // event loop has had time to deliver what it waits for.
    int connections = 0;
    int disconnects = 0;
    std::vector<ReadRequest> requests;
    // Every byte that arrived, handshakes included.
    QByteArray received;
    // The client's own port for each connection, in the order of acceptance; it lets a test find
    // the client's end of the socket in this process.
    std::vector<quint16> clientPorts;

private:
    void accept(QTcpSocket* socket)
    {
        const int connection = connections++;
        clientPorts.push_back(socket->peerPort());
        // The counter and the buffer belong to one connection but must outlive a single readyRead
        // call. Shared pointers keep them with the slot and let the lambda change them although
        // its captures are const.
        auto onConnection = std::make_shared<int>(0);
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, this, [this] { ++disconnects; });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, connection, onConnection, buffer] {
            const QByteArray data = socket->readAll();
            received += data;
            *buffer += data;
            // One read may bring part of a request or more than one, so the loop takes whole
            // requests off the front of the buffer until what is left is incomplete.
            for (;;) {
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                // The four bytes of the blank line stay in the head, so a test can compare it to
                // the very end and notice a header it did not expect.
                const QByteArray head = buffer->left(end + 4);
                // Without a Content-Length line the body counts as empty. With one, the value
                // starts after the 15 characters of the name and colon, and trimming also removes
                // the carriage return left by splitting at line feeds.
                qsizetype length = 0;
                for (const QByteArray& line : head.split('\n')) {
                    if (line.toLower().startsWith("content-length:"))
                        length = line.mid(15).trimmed().toLongLong();
                }
                // The body may still be on its way. With the blank line at 60 and a length of 5,
                // nothing is handed on until 69 bytes are there; the next readyRead starts over
                // with the same buffer.
                if (buffer->size() < end + 4 + length)
                    return;
                ReadRequest request{head, buffer->mid(end + 4, length), connection, (*onConnection)++};
                // The request leaves the buffer before it is answered, so the next round of the
                // loop starts at the first byte after it.
                buffer->remove(0, end + 4 + length);
                requests.push_back(request);
                m_answer(*socket, request);
                // The answer may have aborted or begun to close the socket; requests still in the
                // buffer are then not recorded or answered.
                if (socket->state() != QAbstractSocket::ConnectedState)
                    return;
            }
        });
    }

    // Owned through its QObject parent, this server, so it is not deleted by hand.
    QTcpServer* m_server;
    Answer m_answer;
};

// The exact Content-Length tells the client where the answer ends without closing the socket,
// which is what leaves the connection fit for another request.
void answerOk(QTcpSocket& socket, const QByteArray& body = "ok")
{
    socket.write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
}

HttpRequest requestTo(const QString& url, QByteArray method = "GET", std::optional<QByteArray> body = std::nullopt)
{
    HttpRequest request;
    request.url = QUrl(url);
    request.method = std::move(method);
    request.body = std::move(body);
    // A limit well above what a loopback answer takes, so a request that hangs ends in a timeout
    // failure; tests about time or cancelling set their own.
    request.timeout = 5s;
    return request;
}

HttpResponse send(HttpRequest request)
{
    return runTask(HttpClient::send(std::move(request)));
}

// The kind of transport failure `request` ends with, or nothing when it answers.
std::optional<HttpTransportError::Kind> failureOf(HttpRequest request)
{
    // Only transport errors are turned into a value. Another exception passes through and fails
    // the test, and an HTTP error status is an answer, so it gives nothing.
    try {
        send(std::move(request));
    } catch (const HttpTransportError& error) {
        return error.kind();
    }
    return std::nullopt;
}

// The option as this process's socket bound to `localPort` has it.
std::optional<int> noDelayOfLocalSocket(quint16 localPort)
{
    // The client does not hand out its socket, so the descriptors of the process are tried one by
    // one. Closed ones and those that are not sockets fail getsockname and are passed over. The
    // server's end of the same connection has the listening port as its local port, so it cannot
    // be mistaken for the client's.
    for (int fd = 0; fd < 4096; ++fd) {
        sockaddr_in address{};
        // Set anew for each descriptor, because getsockname overwrites it with the size it found.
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

// The certificates passed here share one EC key, so the cases differ in the certificate alone. The
// self-signed one has a key of its own and is set up in its test.
QSslConfiguration serverTls(const char* certificate)
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(QSslCertificate(QByteArray(certificate)));
    configuration.setPrivateKey(QSslKey(QByteArray(TestCertificates::serverKey), QSsl::Ec));
    return configuration;
}

class HttpClientTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // These are static settings of the client. Left as a test set them, a kept connection or a
        // short age limit would change the connection counts of the tests that follow.
        HttpClient::clearConnectionCache();
        HttpClient::setMaxConnectionAgeForTesting(30s);
        HttpClient::setCertificateAuthoritiesForTesting(QString());
    }
};

} // namespace

// Both heads are compared whole, so a header the client adds by itself, such as a user agent or an
// accept line, fails the test. The two requests run one after the other, since the second can take
// over the connection only when the first is done with it.
TEST_F(HttpClientTest, RequestsGoOutWithoutDelayOnOneKeptConnectionWithOnlyTheirOwnHeaders)
{
    ScriptedServer server([](QTcpSocket& socket, const ReadRequest&) { answerOk(socket); });
    HttpRequest first = requestTo(server.url("/v1/a?x=1"));
    first.headers = {{"X-Tallisk-Ledger", "L 7"}};
    // Large enough that a client asking for a go-ahead first would do so.
    const QByteArray upload(2 * 1024 * 1024, 'u');
    HttpRequest second = requestTo(server.url("/v1/b"), "POST", upload);
    second.headers = {{"Content-Type", "application/json"}};

    const HttpResponse a = send(std::move(first));
    const HttpResponse b = send(std::move(second));

    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.body, QByteArray("ok"));
    EXPECT_EQ(b.body, QByteArray("ok"));
    // The checks below index into the recorded requests and ports, so the test stops here if the
    // counts are off.
    ASSERT_EQ(server.connections, 1);
    ASSERT_EQ(server.requests.size(), 2u);
    // The port is part of Host because it is not the default one of the scheme.
    const QByteArray host = "Host: 127.0.0.1:" + QByteArray::number(server.port()) + "\r\n";
    EXPECT_EQ(server.requests[0].head, "GET /v1/a?x=1 HTTP/1.1\r\n" + host + "X-Tallisk-Ledger: L 7\r\n\r\n");
    EXPECT_EQ(server.requests[1].head, "POST /v1/b HTTP/1.1\r\n" + host + "Content-Type: application/json\r\n"
                                       "Content-Length: " + QByteArray::number(upload.size()) + "\r\n\r\n");
    EXPECT_EQ(server.requests[1].body, upload);
    // Kept between requests, so the client's end is still open to look at.
    EXPECT_EQ(noDelayOfLocalSocket(server.clientPorts[0]), 1);
}

TEST_F(HttpClientTest, AKeptConnectionDroppedBeforeAnyAnswerRepeatsAGetButNeverAPost)
{
    // Every connection answers its first request and drops the next one unanswered.
    ScriptedServer server([](QTcpSocket& socket, const ReadRequest& request) {
        // Counting per connection rather than overall lets a fresh connection answer again, so a
        // repeated request can succeed.
        if (request.onConnection == 0)
            answerOk(socket);
        else
            socket.abort();
    });

    // Opens connection 0 and leaves it kept. The next GET is the second request there and is
    // dropped, then repeated as the first request of connection 1: two connections and three
    // requests in all.
    ASSERT_EQ(send(requestTo(server.url("/a"))).body, QByteArray("ok"));
    EXPECT_EQ(send(requestTo(server.url("/a"))).body, QByteArray("ok"));
    // The GET went out on the kept connection, died there, and once more on a fresh one.
    EXPECT_EQ(server.connections, 2);
    EXPECT_EQ(server.requests.size(), 3u);

    // The POST is the second request on connection 1, so it is dropped as well. The client cannot
    // know whether the server acted on it, and sending it again could apply the changes twice, so
    // the loss is reported.
    EXPECT_EQ(failureOf(requestTo(server.url("/v1/sync"), "POST", QByteArray(R"({"changes":[]})"))),
              HttpTransportError::Kind::connectionLost);
    // A repeat would arrive through the event loop, so it gets time to show up before the requests
    // are counted.
    spinEventLoop(20ms);
    // The POST reached the server once, on the kept connection, and nowhere again.
    ASSERT_EQ(server.requests.size(), 4u);
    EXPECT_TRUE(server.requests[3].head.startsWith("POST /v1/sync ")) << server.requests[3].head.toStdString();
    EXPECT_EQ(server.requests[3].connection, 1);
}

// Bytes of a second answer are waiting on the kept connection when the next request starts.
// Reusing it would give the caller of /b the body meant for nobody, so the client has to open
// another connection.
TEST_F(HttpClientTest, AnAnswerNobodyAskedForIsNeverHandedToTheNextRequest)
{
    // The first connection answers its one request twice over; the second answers as it should.
    ScriptedServer server([](QTcpSocket& socket, const ReadRequest& request) {
        if (request.connection == 0) {
            answerOk(socket, "first");
            answerOk(socket, "stale");
        } else {
            answerOk(socket, "fresh");
        }
    });

    EXPECT_EQ(send(requestTo(server.url("/a"))).body, QByteArray("first"));
    // Lets the surplus answer reach the client's socket while it is idle; without the wait the
    // second request might start before there is anything to notice.
    spinEventLoop(50ms);
    EXPECT_EQ(send(requestTo(server.url("/b"))).body, QByteArray("fresh"));
    EXPECT_EQ(server.connections, 2);
}

TEST_F(HttpClientTest, AnIdleConnectionPastItsAgeIsNotUsedAgain)
{
    // With a limit of 1 an age in whole seconds has to read 2 before the connection is given up,
    // hence the wait of 2100 ms below. The two requests before the wait show that a young
    // connection is still shared.
    HttpClient::setMaxConnectionAgeForTesting(1s);
    ScriptedServer server([](QTcpSocket& socket, const ReadRequest&) { answerOk(socket); });

    send(requestTo(server.url("/a")));
    send(requestTo(server.url("/a")));
    ASSERT_EQ(server.connections, 1);
    // Ages are whole seconds, and a connection goes once its age is past the limit.
    spinEventLoop(2100ms);
    send(requestTo(server.url("/a")));

    EXPECT_EQ(server.connections, 2);
}

// The head arrives at once and a byte keeps coming every 50 ms, so a limit on silence would not
// end this request. Only a deadline over the whole exchange does.
TEST_F(HttpClientTest, AServerThatTricklesItsAnswerIsCutOffByTheOverallDeadline)
{
    ScriptedServer server([](QTcpSocket& socket, const ReadRequest&) {
        socket.write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n");
        // The timer is a child of the socket, so it stops and goes with it when the connection
        // ends.
        auto* drip = new QTimer(&socket);
        QObject::connect(drip, &QTimer::timeout, &socket, [&socket] { socket.write("x"); });
        // Twenty bytes a second make the announced 1000 bytes take 50 seconds, far beyond the 600
        // ms deadline set below.
        drip->start(50);
    });
    HttpRequest request = requestTo(server.url("/v1/sync"));
    request.timeout = 600ms;

    EXPECT_EQ(failureOf(std::move(request)), HttpTransportError::Kind::timedOut);
}

// The caller gets the 302 itself with its body. The Location points to another port of this
// machine, so following it would end in something other than this status and text.
TEST_F(HttpClientTest, RedirectsAreAnswersAndAreNotFollowed)
{
    ScriptedServer server([](QTcpSocket& socket, const ReadRequest&) {
        socket.write("HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:9/elsewhere\r\nContent-Length: 5\r\n\r\nmoved");
    });

    const HttpResponse response = send(requestTo(server.url("/v1/ledgers")));

    EXPECT_EQ(response.status, 302);
    EXPECT_EQ(response.body, QByteArray("moved"));
    EXPECT_EQ(server.requests.size(), 1u);
}

// Going over the cap is not a transport failure: the response comes back with its status, the flag
// set and an empty body, so no part of a cut body can be taken for the whole.
TEST_F(HttpClientTest, ABodyOverTheCapIsRefusedWhetherAnnouncedOrStreamed)
{
    ScriptedServer server([](QTcpSocket& socket, const ReadRequest& request) {
        if (request.head.startsWith("GET /announced ")) {
            socket.write("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n" + QByteArray(5000, 'a'));
        } else {
            // No length is announced here, so the client can only notice while reading. 320 is
            // hexadecimal for 800 bytes; the first chunk fits under the cap of 1000 and the second
            // brings the total to 1600.
            socket.write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
            for (int i = 0; i < 3; ++i)
                socket.write("320\r\n" + QByteArray(800, 'c') + "\r\n");
            socket.write("0\r\n\r\n");
        }
    });
    for (const char* path : {"/announced", "/streamed"}) {
        HttpRequest request = requestTo(server.url(QString::fromLatin1(path)));
        request.maxBodyBytes = 1000;

        const HttpResponse response = send(std::move(request));

        EXPECT_TRUE(response.bodyTooLarge) << path;
        EXPECT_EQ(response.status, 200) << path;
        EXPECT_TRUE(response.body.isEmpty()) << path;
    }
}

TEST_F(HttpClientTest, TheFramingsAServerMayUseAreReadAndABrokenOneIsNot)
{
    struct Case {
        const char* name;
        QByteArray answer;
        // Whether the server closes after writing; disconnectFromHost sends what is still queued
        // first.
        bool close;
        std::optional<QByteArray> body;  // absent: the transport fails
        // An absent status stands for an answer without an HTTP status line, which still comes
        // back as a response and not as an error.
        std::optional<int> status = 200;
    };
    // The chunks of 3 and 2 bytes join to "abcde". Without a length the end of the connection ends
    // the body, and a 204 has none. "cut short" delivers 4 of 10 announced bytes, so the half body
    // must surface as a lost connection rather than as a short answer.
    const std::vector<Case> cases = {
        {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n", false, "abcde"},
        {"until close", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nto the end", true, "to the end"},
        {"empty 204", "HTTP/1.1 204 No Content\r\n\r\n", false, "", 204},
        {"cut short", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhalf", true, std::nullopt},
        {"closed unanswered", "", true, std::nullopt},
        {"not http", "* OK this port does not speak HTTP\r\n", true, "", std::nullopt},
    };
    for (const Case& c : cases) {
        ScriptedServer server([&c](QTcpSocket& socket, const ReadRequest&) {
            socket.write(c.answer);
            if (c.close)
                socket.disconnectFromHost();
        });

        if (!c.body) {
            EXPECT_EQ(failureOf(requestTo(server.url("/a"))), HttpTransportError::Kind::connectionLost) << c.name;
            continue;
        }
        const HttpResponse response = send(requestTo(server.url("/a")));
        EXPECT_EQ(response.status, c.status) << c.name;
        EXPECT_EQ(response.body, *c.body) << c.name;
        // The server of this case goes at the end of the round, so the connection kept to it is
        // dropped before the next one starts.
        HttpClient::clearConnectionCache();
    }
}

// A line break inside a value would start a header of its own, and a zero byte would cut the value
// short. Such a request is refused before a connection is opened, which the count of 0 shows.
TEST_F(HttpClientTest, HeadersThatWouldEndTheirLineAreNotSent)
{
    ScriptedServer server([](QTcpSocket& socket, const ReadRequest&) { answerOk(socket); });
    // The value with the zero byte needs its length given, since a QByteArray made from a plain
    // literal would end at that byte.
    for (const QByteArray& value : {QByteArray("Bearer x\r\nX-Injected: 1"), QByteArray("Bearer x\nX: 1"), QByteArray("a\0b", 3)}) {
        HttpRequest request = requestTo(server.url("/a"));
        request.headers = {{"Authorization", value}};

        EXPECT_EQ(failureOf(std::move(request)), HttpTransportError::Kind::unsendable);
    }
    spinEventLoop(20ms);
    EXPECT_EQ(server.connections, 0);
}

TEST_F(HttpClientTest, AnHttpsServerIsTrustedOnlyWithAGoodCertificateAndHearsNothingOtherwise)
{
    QTemporaryFile authority;
    ASSERT_TRUE(authority.open());
    authority.write(TestCertificates::authority);
    // The client is given the file's name and reads it itself, so the certificate has to leave
    // this object's buffer first. The file is removed with the object, which therefore lives until
    // the end of the test.
    authority.flush();
    HttpClient::setCertificateAuthoritiesForTesting(authority.fileName());
    QSslConfiguration selfSigned = QSslConfiguration::defaultConfiguration();
    selfSigned.setLocalCertificate(QSslCertificate(QByteArray(TestCertificates::selfSigned)));
    selfSigned.setPrivateKey(QSslKey(QByteArray(TestCertificates::selfSignedKey), QSsl::Ec));
    struct Case {
        const char* name;
        QSslConfiguration tls;
        bool trusted;
    };
    // The three refused cases fail for different reasons: the validity period, the name of the
    // host and the issuer.
    const std::vector<Case> cases = {
        {"good", serverTls(TestCertificates::good), true},
        {"expired", serverTls(TestCertificates::expired), false},
        {"other host", serverTls(TestCertificates::otherHost), false},
        {"untrusted", selfSigned, false},
    };
    for (const Case& c : cases) {
        ScriptedServer server([](QTcpSocket& socket, const ReadRequest&) { answerOk(socket); }, c.tls);
        // The request carries a password on purpose: for the refused servers it must not leave the
        // client, so the check must come before the first byte of the request and not after the
        // answer.
        HttpRequest request = requestTo(server.url("/v1/auth/login", "https"), "POST", QByteArray(R"({"password":"secret"})"));

        const std::optional<HttpTransportError::Kind> failure = failureOf(std::move(request));
        HttpClient::clearConnectionCache();

        if (c.trusted) {
            EXPECT_EQ(failure, std::nullopt) << c.name;
            EXPECT_EQ(server.requests.size(), 1u) << c.name;
        } else {
            EXPECT_EQ(failure, HttpTransportError::Kind::secureConnectionFailed) << c.name;
            EXPECT_TRUE(server.requests.empty()) << c.name;
        }
    }
}

// The server speaks no TLS and sees the raw bytes the client opens with. They hold no complete
// HTTP head, so it stays silent and the short timeout ends the attempt; which kind of failure that
// gives does not matter here.
TEST_F(HttpClientTest, AnHttpsAddressNeverSendsTheRequestInClear)
{
    ScriptedServer server([](QTcpSocket& socket, const ReadRequest&) { answerOk(socket); });
    HttpRequest request = requestTo(server.url("/v1/auth/login", "https"), "POST", QByteArray(R"({"password":"secret"})"));
    request.timeout = 500ms;

    EXPECT_TRUE(failureOf(std::move(request)).has_value());

    // Reading the first byte of an empty array is undefined, so the test stops here if nothing
    // arrived.
    ASSERT_FALSE(server.received.isEmpty());
    // 0x16 is the record type of a TLS handshake, the first byte of a client's greeting.
    EXPECT_EQ(server.received.front(), '\x16') << "not a TLS handshake";
    EXPECT_FALSE(server.received.contains("secret"));
    EXPECT_TRUE(server.requests.empty());
}

TEST_F(HttpClientTest, ACancelledRequestEndsAtOnceAndALaterOneNeverGoesOut)
{
    ScriptedServer server([](QTcpSocket&, const ReadRequest&) {});
    auto cancellation = std::make_shared<HttpCancellation>();
    HttpRequest request = requestTo(server.url("/v1/sync"), "POST", QByteArray("{}"));
    // Much longer than the waits below, so an end within their one second can only come from the
    // cancellation.
    request.timeout = 30s;
    request.cancellation = cancellation;
    std::optional<HttpTransportError::Kind> failure;
    // A coroutine lambda keeps its captures in the closure, not in the coroutine. It is stored in
    // a variable so that the references stay valid while the request is suspended.
    auto waiter = [&]() -> QCoro::Task<> {
        try {
            co_await HttpClient::send(std::move(request));
        } catch (const HttpTransportError& error) {
            failure = error.kind();
        }
    };
    // The task starts running at the call and goes on in the event loop; its outcome is read from
    // `failure`, not from the returned task.
    waiter();
    // Waits up to a second for the request to arrive, so that the cancellation hits one that is
    // under way and not one still being prepared.
    for (int i = 0; i < 100 && server.requests.empty(); ++i)
        spinEventLoop(10ms);
    ASSERT_EQ(server.requests.size(), 1u);

    cancellation->cancel();
    // Both ends must notice: the caller gets its error and the server sees the socket close. They
    // arrive in no fixed order, so the loop waits for both.
    for (int i = 0; i < 100 && (server.disconnects == 0 || !failure); ++i)
        spinEventLoop(10ms);

    EXPECT_EQ(failure, HttpTransportError::Kind::cancelled);
    EXPECT_EQ(server.disconnects, 1);
    // The same cancellation object is already used up, so this request fails before it connects
    // and the count stays at 1.
    HttpRequest later = requestTo(server.url("/v1/sync"));
    later.cancellation = cancellation;
    EXPECT_EQ(failureOf(std::move(later)), HttpTransportError::Kind::cancelled);
    EXPECT_EQ(server.connections, 1);
}

TEST_F(HttpClientTest, TheProxyOfTheEnvironmentCarriesTheRequest)
{
    // The proxy is a loopback server; the host it is asked for is never looked up here.
    ScriptedServer proxy([](QTcpSocket& socket, const ReadRequest&) { answerOk(socket, "via proxy"); });
    // An exemption list in the surrounding environment could send the request past the proxy, so
    // both spellings are taken out for the duration of the request and put back before the checks.
    const QByteArray noProxy = qgetenv("no_proxy");
    const QByteArray upperNoProxy = qgetenv("NO_PROXY");
    qunsetenv("no_proxy");
    qunsetenv("NO_PROXY");
    qputenv("http_proxy", proxy.url(QString()).toUtf8());

    const HttpResponse response = send(requestTo(QStringLiteral("http://tallisk.invalid/v1/capabilities")));

    qunsetenv("http_proxy");
    qputenv("no_proxy", noProxy);
    qputenv("NO_PROXY", upperNoProxy);
    EXPECT_EQ(response.body, QByteArray("via proxy"));
    ASSERT_EQ(proxy.requests.size(), 1u);
    // A proxy is asked with the full address in the request line, where a server asked directly
    // gets only the path.
    EXPECT_TRUE(proxy.requests[0].head.startsWith("GET http://tallisk.invalid/v1/capabilities HTTP/1.1\r\n"))
        << proxy.requests[0].head.toStdString();
}

// Several transport codes share one kind, and the text depends on the kind alone, so the user
// reads the same sentence for each of them. The last check covers cancelling, which is built
// without a transport code.
TEST(HttpTransportErrorTest, EachTransportFailureReadsAsAShortRussianText)
{
    using Kind = HttpTransportError::Kind;
    const std::vector<std::tuple<CURLcode, Kind, const char*>> cases = {
        {CURLE_COULDNT_CONNECT, Kind::noConnection, "Нет соединения с сервером."},
        {CURLE_COULDNT_RESOLVE_HOST, Kind::hostNotFound, "Сервер не найден. Проверьте адрес и сеть."},
        {CURLE_COULDNT_RESOLVE_PROXY, Kind::hostNotFound, "Сервер не найден. Проверьте адрес и сеть."},
        {CURLE_OPERATION_TIMEDOUT, Kind::timedOut, "Сервер не ответил вовремя."},
        {CURLE_PEER_FAILED_VERIFICATION, Kind::secureConnectionFailed, "Не удалось установить защищённое соединение с сервером."},
        {CURLE_SSL_CONNECT_ERROR, Kind::secureConnectionFailed, "Не удалось установить защищённое соединение с сервером."},
        {CURLE_GOT_NOTHING, Kind::connectionLost, "Соединение с сервером прервалось."},
        {CURLE_RECV_ERROR, Kind::connectionLost, "Соединение с сервером прервалось."},
        {CURLE_SEND_FAIL_REWIND, Kind::connectionLost, "Соединение с сервером прервалось."},
        {CURLE_URL_MALFORMAT, Kind::unsendable, "Запрос не может быть отправлен."},
        {CURLE_OUT_OF_MEMORY, Kind::other, "Не удалось связаться с сервером."},
    };
    for (const auto& [code, kind, text] : cases) {
        const HttpTransportError error(HttpTransportError::kindOfTransportCode(code), code);

        EXPECT_EQ(error.kind(), kind) << code;
        EXPECT_STREQ(error.what(), text) << code;
    }
    EXPECT_STREQ(HttpTransportError(Kind::cancelled).what(), "Запрос отменён.");
}

TEST_F(HttpClientTest, AClosedPortReadsAsNoConnection)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    // The port is read before closing, because a server that no longer listens reports 0. Nothing
    // listens there afterwards, so the connection is refused rather than timing out.
    const quint16 port = closed.serverPort();
    closed.close();

    EXPECT_EQ(failureOf(requestTo(QStringLiteral("http://127.0.0.1:%1/a").arg(port))), HttpTransportError::Kind::noConnection);
}

/*
 * Feeds canned response bytes to the parser and checks its verdict, the status, the body and
 * whether the connection may be reused. A table row holds the wire, optional settings such as a
 * body limit, and the expected results; a fresh parser reads it for every run. Each row runs in
 * one-byte pieces, in seven-byte pieces and as a whole, so a result that depends on where the
 * bytes are split fails.
 */
#include "Platform/HttpResponseParser.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Outcome = HttpResponseParser::Outcome;

// Rows fill these fields by position, so a new field belongs at the end; placed earlier, it would
// shift the values of the existing rows.
struct WireCase {
    std::string name;
    QByteArray wire;
    Outcome expected;
    std::optional<int> status = std::nullopt;
    QByteArray body = {};
    bool keepAlive = false;
    // The peer closes the connection after the wire.
    bool closes = false;
    bool head = false;
    std::optional<qsizetype> maxBodyBytes = std::nullopt;
};

struct Read {
    Outcome outcome;
    std::optional<int> status;
    QByteArray body;
    bool keepAlive;
};

// The loop does not stop at a final outcome: later pieces are fed too and the last answer counts.
// A verdict therefore has to survive further input, as when the chunks after a bad chunk size keep
// coming.
Read readInPieces(const WireCase& c, qsizetype piece)
{
    HttpResponseParser parser(c.head, c.maxBodyBytes);
    Outcome outcome = Outcome::needMore;
    // The last piece may be shorter, and the minimum keeps the slice inside the wire: 17 bytes in
    // sevens go in as 7, 7 and 3.
    for (qsizetype at = 0; at < c.wire.size(); at += piece)
        outcome = parser.feed(QByteArrayView(c.wire).sliced(at, std::min(piece, c.wire.size() - at)));
    if (c.closes)
        outcome = parser.closed();
    return Read{outcome, parser.status(), parser.takeBody(), parser.keepAlive()};
}

const QByteArray ok = "HTTP/1.1 200 OK\r\n";
// Built from ok, which must stay defined above it, since globals of one source file are
// initialized in order of definition.
const QByteArray chunked = ok + "Transfer-Encoding: chunked\r\n\r\n";

} // namespace

TEST(HttpResponseParser, ReadsTheSameResponseHoweverItsBytesArrive)
{
    // With a limit of 4, an announced length of 5 is too large while 4 passes; two chunks of 5
    // exceed a limit of 8 at the second. The tooLarge rows expect an empty body even where some
    // bytes fitted.
    const std::vector<WireCase> cases = {
        {"length", ok + "Content-Length: 5\r\nContent-Type: text/plain\r\n\r\nhello", Outcome::complete, 200, "hello", true},
        {"bare line feeds", "HTTP/1.1 201 Created\nContent-Length: 2\n\nok", Outcome::complete, 201, "ok", true},
        {"chunked with extensions and trailers",
         chunked + "5;name=\"v\"\r\nhello\r\n6 \r\n world\r\n0\r\nX-Checksum: 1\r\n\r\n", Outcome::complete, 200, "hello world", true},
        {"bad chunk size", chunked + "zz\r\nhello\r\n0\r\n\r\n", Outcome::malformed, 200},
        {"negative chunk size", chunked + "-5\r\nhello\r\n0\r\n\r\n", Outcome::malformed, 200},
        {"chunk longer than announced", chunked + "3\r\nhello\r\n0\r\n\r\n", Outcome::malformed, 200},
        {"over-long header", ok + "X-Padding: " + QByteArray(HttpResponseParser::maxHeadBytes, 'a') + "\r\n\r\n", Outcome::malformed, 200},
        {"folded header", ok + "X-A: 1\r\n continued\r\nContent-Length: 0\r\n\r\n", Outcome::malformed, 200},
        {"conflicting lengths", ok + "Content-Length: 2\r\nContent-Length: 3\r\n\r\nabc", Outcome::malformed, 200},
        {"missing length, body until close", ok + "\r\nabc", Outcome::complete, 200, "abc", false, true},
        {"missing length, still open", ok + "\r\nabc", Outcome::needMore, 200},
        {"cut short by the close", ok + "Content-Length: 10\r\n\r\nhello", Outcome::needMore, 200, {}, false, true},
        {"announced length over the limit", ok + "Content-Length: 5\r\n\r\nhello", Outcome::tooLarge, 200, {}, false, false, false, 4},
        {"chunks growing past the limit", chunked + "5\r\nhello\r\n5\r\nworld\r\n0\r\n\r\n", Outcome::tooLarge, 200, {}, false, false, false, 8},
        {"body until close growing past the limit", ok + "\r\nabc", Outcome::tooLarge, 200, {}, false, true, false, 2},
        {"exactly the limit", ok + "Content-Length: 4\r\n\r\nfour", Outcome::complete, 200, "four", true, false, false, 4},
        {"not HTTP", "* OK this port does not speak HTTP\r\n", Outcome::notHttp},
        {"bad status code", "HTTP/1.1 2x0 OK\r\n\r\n", Outcome::malformed},
        {"HEAD has no body", ok + "Content-Length: 5\r\n\r\n", Outcome::complete, 200, {}, true, false, true},
        {"204 has no body", "HTTP/1.1 204 No Content\r\n\r\n", Outcome::complete, 204, {}, true},
        {"304 has no body", "HTTP/1.1 304 Not Modified\r\nContent-Length: 9\r\n\r\n", Outcome::complete, 304, {}, true},
        {"interim answer first", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 302 Found\r\nLocation: /x\r\nContent-Length: 2\r\n\r\nok",
         Outcome::complete, 302, "ok", true},
        {"closed on request", ok + "Connection: close\r\nContent-Length: 2\r\n\r\nok", Outcome::complete, 200, "ok", false},
        {"HTTP/1.0 closes by default", "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok", Outcome::complete, 200, "ok", false},
        {"HTTP/1.0 kept when asked", "HTTP/1.0 200 OK\r\nConnection: Keep-Alive\r\nContent-Length: 2\r\n\r\nok", Outcome::complete, 200, "ok", true},
        {"bytes after the response", ok + "Content-Length: 2\r\n\r\nokHTTP/1.1 200", Outcome::complete, 200, "ok", false},
    };
    for (const WireCase& c : cases) {
        for (const qsizetype piece : {qsizetype(1), qsizetype(7), c.wire.size()}) {
            const Read read = readInPieces(c, piece);
            SCOPED_TRACE(c.name + " in pieces of " + std::to_string(piece));
            EXPECT_EQ(read.outcome, c.expected);
            EXPECT_EQ(read.status, c.status);
            // For the other outcomes the body and keepAlive are not compared, so the defaults in
            // those rows claim nothing about a partly read body.
            if (c.expected == Outcome::complete || c.expected == Outcome::tooLarge) {
                EXPECT_EQ(read.body, c.body);
                EXPECT_EQ(read.keepAlive, c.keepAlive);
            }
        }
    }
}

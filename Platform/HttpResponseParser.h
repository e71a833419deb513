#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// Reads one HTTP/1.x response as its bytes arrive, in pieces of any size.
class HttpResponseParser {
public:
    enum class Outcome {
        needMore,
        complete,
        // The first line is not an HTTP status line.
        notHttp,
        // An HTTP answer whose framing cannot be trusted (bad length, bad chunk, over-long head).
        malformed,
        // The body is, or would grow, longer than the limit; reading stops.
        tooLarge,
    };

    static constexpr qsizetype maxHeadBytes = 64 * 1024;
    static constexpr qsizetype maxChunkLineBytes = 4 * 1024;

    // A response to HEAD has no body whatever its headers say.
    HttpResponseParser(bool headRequest, std::optional<qsizetype> maxBodyBytes);

    Outcome feed(QByteArrayView data);
    // The peer closed the connection: completes a body that runs until the close.
    Outcome closed();

    Outcome outcome() const { return m_outcome; }
    bool receivedAnything() const { return m_receivedAnything; }
    std::optional<int> status() const { return m_status; }
    QByteArray takeBody() { return std::move(m_body); }
    // Whether the connection may carry another request once this response is complete.
    bool keepAlive() const { return m_outcome == Outcome::complete && m_keepAlive && m_pending.isEmpty(); }

private:
    enum class Phase { statusLine, headers, lengthBody, chunkSize, chunkData, chunkEnd, trailers, untilClose, done };

    bool takeLine(qsizetype& pos, qsizetype limit, QByteArrayView& line);
    Outcome statusLine(QByteArrayView line);
    Outcome header(QByteArrayView line);
    Outcome headEnded();
    Outcome chunkSize(QByteArrayView line);
    Outcome appendBody(QByteArrayView data);
    Outcome finish();

    const bool m_headRequest;
    const std::optional<qsizetype> m_maxBodyBytes;
    Phase m_phase = Phase::statusLine;
    Outcome m_outcome = Outcome::needMore;
    QByteArray m_pending;
    QByteArray m_body;
    qsizetype m_headBytes = 0;
    qsizetype m_remaining = 0;
    std::optional<int> m_status;
    std::optional<qsizetype> m_contentLength;
    bool m_http10 = false;
    bool m_chunked = false;
    bool m_otherCoding = false;
    bool m_closeAsked = false;
    bool m_keepAliveAsked = false;
    bool m_keepAlive = false;
    bool m_receivedAnything = false;
};

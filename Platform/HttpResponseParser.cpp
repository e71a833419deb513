/*
 * Reads an HTTP/1.x response piece by piece, however the network cuts it up. feed() appends to
 * m_pending and steps through phases: status line, headers, then a body framed by length, by
 * chunks or by the end of the connection. The helpers handle one line or one run of body bytes,
 * set the next phase and return an outcome; the first one other than needMore is final. Unfinished
 * lines stay in m_pending for the next call, and closed() must be told of a disconnect, since only
 * that ends a body without a length.
 */
#include "Platform/HttpResponseParser.h"

#include <QList>

#include <algorithm>

namespace {

bool isDigits(QByteArrayView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

QByteArray lowered(QByteArrayView text)
{
    return text.toByteArray().trimmed().toLower();
}

} // namespace

HttpResponseParser::HttpResponseParser(bool headRequest, std::optional<qsizetype> maxBodyBytes)
    : m_headRequest(headRequest), m_maxBodyBytes(maxBodyBytes)
{
}

HttpResponseParser::Outcome HttpResponseParser::feed(QByteArrayView data)
{
    if (m_outcome != Outcome::needMore) {
        // Bytes after a complete response: the connection is not in a state to be used again.
        m_pending.append(data);
        return m_outcome;
    }
    if (!data.isEmpty())
        m_receivedAnything = true;
    m_pending.append(data);

    qsizetype pos = 0;
    Outcome result = Outcome::needMore;
    while (result == Outcome::needMore && m_phase != Phase::done && pos < m_pending.size()) {
        QByteArrayView line;
        // This view and the lines cut from it point into m_pending, so the buffer must not change
        // until the loop is over.
        const QByteArrayView rest = QByteArrayView(m_pending).sliced(pos);
        switch (m_phase) {
        case Phase::statusLine:
        case Phase::headers:
        case Phase::trailers: {
            const qsizetype before = pos;
            // One budget covers the status line, headers and trailers, and interim answers use it
            // up too, because m_headBytes is never reset.
            if (!takeLine(pos, maxHeadBytes - m_headBytes, line)) {
                // Judged before the line ends, so a peer that never sends one is not waited for.
                if (m_phase == Phase::statusLine && !QByteArrayView("HTTP/").startsWith(rest.first(std::min<qsizetype>(5, rest.size()))))
                    result = Outcome::notHttp;
                else if (rest.size() > maxHeadBytes - m_headBytes)
                    result = Outcome::malformed;
                goto waiting;
            }
            m_headBytes += pos - before;
            if (m_phase == Phase::statusLine)
                result = statusLine(line);
            else if (m_phase == Phase::headers)
                result = header(line);
            else if (line.isEmpty())
                result = finish();
            break;
        }
        case Phase::chunkSize:
            if (!takeLine(pos, maxChunkLineBytes, line)) {
                if (rest.size() > maxChunkLineBytes)
                    result = Outcome::malformed;
                goto waiting;
            }
            result = chunkSize(line);
            break;
        case Phase::chunkEnd:
            if (!takeLine(pos, maxChunkLineBytes, line)) {
                // Only a line break may follow a chunk's data. A lone CR waits for its LF, but
                // three bytes without one cannot be right.
                if (rest.size() > 2)
                    result = Outcome::malformed;
                goto waiting;
            }
            if (!line.isEmpty())
                result = Outcome::malformed;
            else
                m_phase = Phase::chunkSize;
            break;
        case Phase::lengthBody:
        case Phase::chunkData: {
            // With 10 bytes due and 4 at hand, 4 are taken and 6 stay due. Bytes beyond the body
            // are left for the next phase.
            const qsizetype taken = std::min(m_remaining, rest.size());
            result = appendBody(rest.first(taken));
            pos += taken;
            m_remaining -= taken;
            if (result == Outcome::needMore && m_remaining == 0) {
                if (m_phase == Phase::lengthBody)
                    result = finish();
                else
                    m_phase = Phase::chunkEnd;
            }
            break;
        }
        case Phase::untilClose:
            result = appendBody(rest);
            pos = m_pending.size();
            break;
        case Phase::done:
            break;
        }
    }
waiting:
    // Consumed bytes are removed in one go; pos still stands at the start of an unfinished line,
    // which is therefore kept.
    m_pending.remove(0, pos);
    m_outcome = result;
    return result;
}

HttpResponseParser::Outcome HttpResponseParser::closed()
{
    // With any other framing a close leaves needMore standing, which tells the caller that the
    // response was cut short.
    if (m_outcome == Outcome::needMore && m_phase == Phase::untilClose)
        m_outcome = finish();
    return m_outcome;
}

bool HttpResponseParser::takeLine(qsizetype& pos, qsizetype limit, QByteArrayView& line)
{
    const QByteArrayView rest = QByteArrayView(m_pending).sliced(pos);
    const qsizetype end = rest.indexOf('\n');
    // The limit includes the line feed. On failure pos does not move, so the same line is tried
    // again with more data.
    if (end < 0 || end + 1 > limit)
        return false;
    line = rest.first(end);
    // A bare LF ends a line as well: "ab\r\n" and "ab\n" both give "ab".
    if (line.endsWith('\r'))
        line.chop(1);
    pos += end + 1;
    return true;
}

HttpResponseParser::Outcome HttpResponseParser::statusLine(QByteArrayView line)
{
    if (!line.startsWith("HTTP/"))
        return Outcome::notHttp;
    // "HTTP/1.1 200 Reason"
    const qsizetype space = line.indexOf(' ');
    if (space < 0)
        return Outcome::malformed;
    const QByteArrayView version = line.first(space);
    if (!version.startsWith("HTTP/1."))
        return Outcome::malformed;
    m_http10 = version == "HTTP/1.0";
    const QByteArrayView rest = line.sliced(space + 1);
    const QByteArrayView code = rest.first(std::min<qsizetype>(3, rest.size()));
    // The reason may be missing, so "HTTP/1.1 200" passes, but "HTTP/1.1 2000" fails on its fourth
    // digit.
    if (code.size() != 3 || !isDigits(code) || (rest.size() > 3 && rest[3] != ' '))
        return Outcome::malformed;
    const int status = code.toInt();
    if (status < 100)
        return Outcome::malformed;
    m_status = status;
    m_phase = Phase::headers;
    return Outcome::needMore;
}

HttpResponseParser::Outcome HttpResponseParser::header(QByteArrayView line)
{
    if (line.isEmpty())
        return headEnded();
    // Folded continuation lines are obsolete and a known way to smuggle a header.
    if (line.front() == ' ' || line.front() == '\t')
        return Outcome::malformed;
    const qsizetype colon = line.indexOf(':');
    // Refuses a line without a colon (-1) and one with an empty name (0).
    if (colon <= 0)
        return Outcome::malformed;
    const QByteArrayView name = line.first(colon);
    if (name.contains(' ') || name.contains('\t'))
        return Outcome::malformed;
    const QByteArray key = lowered(name);
    const QByteArray value = lowered(line.sliced(colon + 1));
    if (key == "content-length") {
        // Eighteen digits fit a signed 64-bit number, so the conversion cannot overflow. A
        // repeated length is accepted only if it is the same.
        if (!isDigits(value) || value.size() > 18)
            return Outcome::malformed;
        const qsizetype length = value.toLongLong();
        if (m_contentLength && *m_contentLength != length)
            return Outcome::malformed;
        m_contentLength = length;
    } else if (key == "transfer-encoding") {
        // The last coding decides: "gzip, chunked" is framed by chunks, while "gzip" alone leaves
        // the end of the connection as the only end of the body.
        const QByteArray last = value.split(',').constLast().trimmed();
        m_chunked = last == "chunked";
        m_otherCoding = !m_chunked;
    } else if (key == "connection") {
        for (const QByteArray& token : value.split(',')) {
            m_closeAsked = m_closeAsked || token.trimmed() == "close";
            m_keepAliveAsked = m_keepAliveAsked || token.trimmed() == "keep-alive";
        }
    }
    return Outcome::needMore;
}

HttpResponseParser::Outcome HttpResponseParser::headEnded()
{
    const int status = *m_status;
    if (status < 200 && status != 101) {
        // An interim answer; the real one follows on the same connection.
        m_contentLength.reset();
        // The framing of an interim answer must not carry over to the real one. Status and version
        // are set again by the next status line.
        m_chunked = m_otherCoding = m_closeAsked = m_keepAliveAsked = false;
        m_phase = Phase::statusLine;
        return Outcome::needMore;
    }
    // HTTP/1.1 stays open unless close was named, HTTP/1.0 only if keep-alive was; close wins when
    // both appear.
    m_keepAlive = status != 101 && !m_closeAsked && (!m_http10 || m_keepAliveAsked);
    // These answers have no body, whatever length their headers give.
    if (m_headRequest || status == 101 || status == 204 || status == 304)
        return finish();
    // Tested before the length, so chunks win when a response declares both.
    if (m_chunked) {
        m_phase = Phase::chunkSize;
        return Outcome::needMore;
    }
    if (m_contentLength && !m_otherCoding) {
        if (m_maxBodyBytes && *m_contentLength > *m_maxBodyBytes)
            return Outcome::tooLarge;
        // Finished here, because the loop in feed() needs another byte to go on and an empty body
        // brings none.
        if (*m_contentLength == 0)
            return finish();
        m_remaining = *m_contentLength;
        m_phase = Phase::lengthBody;
        return Outcome::needMore;
    }
    // Only the close marks the end of this body, so the connection cannot serve another request.
    m_keepAlive = false;
    m_phase = Phase::untilClose;
    return Outcome::needMore;
}

HttpResponseParser::Outcome HttpResponseParser::chunkSize(QByteArrayView line)
{
    const qsizetype extension = line.indexOf(';');
    const QByteArray digits = (extension < 0 ? line : line.first(extension)).toByteArray().trimmed();
    // Fifteen hex digits are 60 bits and fit a signed 64-bit number. "1A;x=y" loses its extension
    // and gives 26.
    if (digits.isEmpty() || digits.size() > 15)
        return Outcome::malformed;
    bool ok = false;
    const qsizetype size = digits.toLongLong(&ok, 16);
    // toLongLong() accepts a sign, which a chunk size must not have.
    if (!ok || digits.startsWith('+') || digits.startsWith('-'))
        return Outcome::malformed;
    if (size == 0) {
        m_phase = Phase::trailers;
        return Outcome::needMore;
    }
    // Judged from the announced size, before the data arrives: 90 bytes held plus a chunk of 20
    // exceeds a limit of 100.
    if (m_maxBodyBytes && m_body.size() + size > *m_maxBodyBytes) {
        m_body.clear();
        return Outcome::tooLarge;
    }
    m_remaining = size;
    m_phase = Phase::chunkData;
    return Outcome::needMore;
}

HttpResponseParser::Outcome HttpResponseParser::appendBody(QByteArrayView data)
{
    // Declared lengths and chunk sizes have been checked by now, so this is what stops a body that
    // runs until the close.
    if (m_maxBodyBytes && m_body.size() + data.size() > *m_maxBodyBytes) {
        m_body.clear();
        return Outcome::tooLarge;
    }
    m_body.append(data);
    return Outcome::needMore;
}

HttpResponseParser::Outcome HttpResponseParser::finish()
{
    m_phase = Phase::done;
    return Outcome::complete;
}

/*
 * Walks the text once with a single cursor, as a recursive descent in which each JSON construct
 * has its own method. document() calls value(), which picks a method by the first byte, and
 * object() and array() call back into value() for what they hold. Strings, keys and the text of
 * decimal numbers pass through one shared buffer on their way to the event handler. A false from a
 * scanning step or from the handler ends the whole scan, and events already sent are not taken
 * back.
 */
#include "Shared/ServerSync/Wire/PlainJsonScanner.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <system_error>

namespace PlainJsonScanner {

namespace {

bool inRange(unsigned char byte, unsigned char low, unsigned char high) { return byte >= low && byte <= high; }

// The length of the UTF-8 sequence at `at` if it is one the library accepts (RFC 3629: no
// overlong forms, no surrogates, nothing above U+10FFFF), else 0.
int sequenceLength(const unsigned char* at, const unsigned char* end)
{
    const auto left = end - at;
    const unsigned char lead = at[0];
    // Checks the bound before reading, so the chained tests below stop at a cut-off sequence
    // instead of reading past the end.
    const auto tail = [&](int i) { return i < left && inRange(at[i], 0x80, 0xBF); };
    if (inRange(lead, 0xC2, 0xDF))
        return tail(1) ? 2 : 0;
    // The second byte starts at A0 because E0 A0 80 is U+0800, the first code point that needs
    // three bytes.
    if (lead == 0xE0)
        return left > 2 && inRange(at[1], 0xA0, 0xBF) && tail(2) ? 3 : 0;
    if (inRange(lead, 0xE1, 0xEC) || inRange(lead, 0xEE, 0xEF))
        return tail(1) && tail(2) ? 3 : 0;
    // ED 9F BF is U+D7FF; a second byte of A0 or more would land in the surrogates from U+D800 on.
    if (lead == 0xED)
        return left > 2 && inRange(at[1], 0x80, 0x9F) && tail(2) ? 3 : 0;
    // F0 90 80 80 is U+10000, the first code point that needs four bytes.
    if (lead == 0xF0)
        return left > 3 && inRange(at[1], 0x90, 0xBF) && tail(2) && tail(3) ? 4 : 0;
    if (inRange(lead, 0xF1, 0xF3))
        return tail(1) && tail(2) && tail(3) ? 4 : 0;
    // F4 8F BF BF is U+10FFFF, so a second byte above 8F would pass the limit.
    if (lead == 0xF4)
        return left > 3 && inRange(at[1], 0x80, 0x8F) && tail(2) && tail(3) ? 4 : 0;
    return 0;
}

bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// The bytes a string holds as they stand: printable ASCII but the quote and the backslash.
constexpr std::array<bool, 256> kPlainBytes = [] {
    // Starts all false, so control bytes and everything from 0x80 up stop the fast loop in
    // string() and are judged there.
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c)
        plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
    return plain;
}();

class Scanner {
public:
    // Keeps pointers into the bytes and a reference to the handler, so both must outlive the
    // scanner.
    Scanner(const QByteArray& bytes, ServerCoding::WireEvents& events)
        : m_at(reinterpret_cast<const unsigned char*>(bytes.constData())), m_end(m_at + bytes.size()), m_events(events)
    {
    }

    bool document()
    {
        skipSpace();
        if (!value(0))
            return false;
        skipSpace();
        // Text after the value fails the scan: for "1 2" the event for 1 has already gone out when
        // this returns false.
        return m_at == m_end;
    }

private:
    bool value(int depth)
    {
        if (m_at == m_end)
            return false;
        switch (*m_at) {
        case '{':
            return object(depth + 1);
        case '[':
            return array(depth + 1);
        case '"':
            return string() && m_events.string(m_text);
        case 't':
            return literal("true") && m_events.boolean(true);
        case 'f':
            return literal("false") && m_events.boolean(false);
        case 'n':
            return literal("null") && m_events.null();
        default:
            // Any other byte ends up here, and number() refuses it unless it is a minus or a
            // digit.
            return number();
        }
    }

    bool object(int depth)
    {
        // The outermost container has depth 1, so 256 levels pass and the 257th is refused, the
        // same limit parseEvents applies.
        if (depth > ServerCoding::kMaxNesting)
            return false;
        ++m_at;
        // The size -1 is the library's way of saying that the member count is not known in
        // advance.
        if (!m_events.start_object(static_cast<std::size_t>(-1)))
            return false;
        skipSpace();
        if (take('}'))
            return m_events.end_object();
        for (;;) {
            // string() steps over its first byte unseen, so the quote must be checked here. This
            // also refuses a trailing comma, as in {"a":1,}.
            if (m_at == m_end || *m_at != '"' || !string() || !m_events.key(m_text))
                return false;
            skipSpace();
            if (!take(':'))
                return false;
            skipSpace();
            if (!value(depth))
                return false;
            skipSpace();
            if (take('}'))
                return m_events.end_object();
            if (!take(','))
                return false;
            skipSpace();
        }
    }

    bool array(int depth)
    {
        if (depth > ServerCoding::kMaxNesting)
            return false;
        ++m_at;
        if (!m_events.start_array(static_cast<std::size_t>(-1)))
            return false;
        skipSpace();
        if (take(']'))
            return m_events.end_array();
        for (;;) {
            // After a comma a value is required: in [1,] the closing bracket reaches number(),
            // which refuses it.
            if (!value(depth))
                return false;
            skipSpace();
            if (take(']'))
                return m_events.end_array();
            if (!take(','))
                return false;
            skipSpace();
        }
    }

    // A string without escapes, into m_text.
    bool string()
    {
        // The caller has already seen the opening quote; the text starts just after it.
        const unsigned char* first = ++m_at;
        while (m_at != m_end) {
            while (m_at != m_end && kPlainBytes[*m_at])
                ++m_at;
            if (m_at == m_end)
                break;
            const unsigned char c = *m_at;
            if (c == '"') {
                m_text.assign(reinterpret_cast<const char*>(first), static_cast<std::size_t>(m_at - first));
                ++m_at;
                return true;
            }
            // Only a control byte or a backslash is left here among the ASCII bytes.
            if (c < 0x80)
                return false;
            const int length = sequenceLength(m_at, m_end);
            if (length == 0)
                return false;
            // Cannot pass m_end, since sequenceLength has checked that the whole sequence is
            // there.
            m_at += length;
        }
        return false;
    }

    bool number()
    {
        const unsigned char* first = m_at;
        const bool negative = take('-');
        const unsigned char* digits = m_at;
        // A leading zero must stand alone: 0 and 0.5 go on, 01 is refused.
        if (take('0')) {
            if (m_at != m_end && isDigit(*m_at))
                return false;
        } else {
            if (m_at == m_end || !isDigit(*m_at))
                return false;
            while (m_at != m_end && isDigit(*m_at))
                ++m_at;
        }
        // Taken before any fraction or exponent and without the minus, so -12 counts two digits.
        const std::ptrdiff_t integerDigits = m_at - digits;
        bool integral = true;
        if (take('.')) {
            integral = false;
            if (!skipDigits())
                return false;
        }
        if (m_at != m_end && (*m_at == 'e' || *m_at == 'E')) {
            integral = false;
            ++m_at;
            // Accepts at most one sign; in 1e+-5 the minus is left for skipDigits, which finds no
            // digit and refuses.
            if (!take('+'))
                take('-');
            if (!skipDigits())
                return false;
        }
        if (integral) {
            // Up to 18 digits fit either integer type exactly; longer ones are left to the library.
            if (integerDigits > 18)
                return false;
            std::uint64_t value = 0;
            for (const unsigned char* c = digits; c != m_at; ++c)
                value = value * 10 + static_cast<std::uint64_t>(*c - '0');
            // Eighteen nines stay below 2^63, so neither the cast nor the negation can overflow.
            if (negative)
                return m_events.number_integer(-static_cast<std::int64_t>(value));
            return m_events.number_unsigned(value);
        }
        // Correctly rounded, as the library's strtod is; out of range is left to the library.
        double value = 0;
        const auto [end, error] = std::from_chars(reinterpret_cast<const char*>(first), reinterpret_cast<const char*>(m_at), value);
        if (error != std::errc() || end != reinterpret_cast<const char*>(m_at) || !std::isfinite(value))
            return false;
        m_text.assign(reinterpret_cast<const char*>(first), static_cast<std::size_t>(m_at - first));
        return m_events.number_float(value, m_text);
    }

    // Needs at least one digit, which is what refuses "1." and "1e".
    bool skipDigits()
    {
        const unsigned char* first = m_at;
        while (m_at != m_end && isDigit(*m_at))
            ++m_at;
        return m_at != first;
    }

    bool literal(const char* word)
    {
        const auto length = static_cast<std::ptrdiff_t>(std::strlen(word));
        // The length is compared first so that memcmp stays inside the text. What follows the word
        // is not checked here: "truex" matches, and the caller then fails on the x.
        if (m_end - m_at < length || std::memcmp(m_at, word, static_cast<std::size_t>(length)) != 0)
            return false;
        m_at += length;
        return true;
    }

    // Moves the cursor only on a match, so callers can try one character after another.
    bool take(char c)
    {
        if (m_at == m_end || *m_at != static_cast<unsigned char>(c))
            return false;
        ++m_at;
        return true;
    }

    void skipSpace()
    {
        while (m_at != m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t'))
            ++m_at;
    }

    const unsigned char* m_at;
    const unsigned char* m_end;
    ServerCoding::WireEvents& m_events;
    // Overwritten by each string, key or decimal number, so its content holds only for the event
    // being sent.
    std::string m_text;
};

} // namespace

bool scan(const QByteArray& bytes, ServerCoding::WireEvents& events)
{
    return Scanner(bytes, events).document();
}

} // namespace PlainJsonScanner

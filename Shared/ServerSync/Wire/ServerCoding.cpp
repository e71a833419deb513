#include "Shared/ServerSync/Wire/ServerCoding.h"

#include "Shared/ServerSync/SyncLogging.h"
#include "Shared/ServerSync/Wire/WireTextWriter.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <type_traits>
#include <utility>
#include <vector>

namespace ServerCoding {

namespace {

constexpr const char* kTooDeep = "The data couldn't be read because it is nested too deeply.";

bool nestsTooDeeply(const QByteArray& bytes)
{
    // A text with no more opening brackets than that cannot nest deeper, whatever its strings hold;
    // counting them is far cheaper than following strings and escapes, and most texts stop here.
    if (bytes.count('[') + bytes.count('{') <= kMaxNesting)
        return false;
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : bytes) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxNesting)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

int digits(std::string_view text, std::size_t at, std::size_t count)
{
    if (at + count > text.size())
        return -1;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

template <class Json>
QByteArray dumpText(const Json& json)
{
    try {
        const std::string text = json.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
        return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
    } catch (const nlohmann::json::exception&) {
        throw EncodingError("A text value is not valid UTF-8.");
    }
}

// Every number on the wire is a double; one JSON cannot hold is refused.
double wireNumber(const WireJson& json)
{
    const double number = json.get<double>();
    if (!std::isfinite(number))
        throw EncodingError("A number that JSON cannot hold (NaN or infinity).");
    return number;
}

// A value as it is after passing through JSONValue, built directly: members in byte order of their
// keys (the plain tree keeps its objects sorted), every number a double.
nlohmann::json wireForm(const WireJson& json)
{
    switch (json.type()) {
    case WireJson::value_t::null:
        return nullptr;
    case WireJson::value_t::boolean:
        return json.get<bool>();
    case WireJson::value_t::number_integer:
    case WireJson::value_t::number_unsigned:
    case WireJson::value_t::number_float:
        return wireNumber(json);
    case WireJson::value_t::string:
        return json.get_ref<const std::string&>();
    case WireJson::value_t::object: {
        nlohmann::json object = nlohmann::json::object();
        for (auto it = json.begin(); it != json.end(); ++it)
            object[it.key()] = wireForm(it.value());
        return object;
    }
    case WireJson::value_t::array: {
        nlohmann::json array = nlohmann::json::array();
        for (const WireJson& item : json)
            array.push_back(wireForm(item));
        return array;
    }
    default:
        throw DecodingError("The data holds no JSON value.");
    }
}

template <class Exception>
std::string refusalText(const Exception& exception)
{
    if constexpr (std::is_same_v<Exception, nlohmann::detail::parse_error>) {
        // The library's own text quotes the input, which may be a session; report the position only.
        return "The data couldn't be read because it isn't valid JSON (at byte " + std::to_string(exception.byte) + ").";
    } else {
        // A number too large for a double, such as 1e400.
        return "The data couldn't be read because it holds a number out of range.";
    }
}

// The library's tree builder, refusing without an exception: malformed input is the common case
// for a reader of untrusted bytes, and a throw per refusal dominated the cost of reading them.
class TreeBuilder : public nlohmann::detail::json_sax_dom_parser<WireJson> {
public:
    explicit TreeBuilder(WireJson& tree) : json_sax_dom_parser(tree, false) {}

    template <class Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& exception)
    {
        error = refusalText(exception);
        return json_sax_dom_parser::parse_error(position, token, exception);
    }

    std::string error;
};

// Hands the parser's events on to a reader's handler and keeps the refusal's text.
class EventForwarder {
public:
    using string_t = WireJson::string_t;

    explicit EventForwarder(WireEvents& events) : m_events(events) {}

    bool null() { return m_events.null(); }
    bool boolean(bool value) { return m_events.boolean(value); }
    bool number_integer(WireJson::number_integer_t value) { return m_events.number_integer(value); }
    bool number_unsigned(WireJson::number_unsigned_t value) { return m_events.number_unsigned(value); }
    bool number_float(WireJson::number_float_t value, const string_t& text) { return m_events.number_float(value, text); }
    bool string(string_t& value) { return m_events.string(value); }
    bool binary(WireJson::binary_t& value) { return m_events.binary(value); }
    bool start_object(std::size_t size) { return m_events.start_object(size); }
    bool key(string_t& value) { return m_events.key(value); }
    bool end_object() { return m_events.end_object(); }
    bool start_array(std::size_t size) { return m_events.start_array(size); }
    bool end_array() { return m_events.end_array(); }

    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& exception)
    {
        error = refusalText(exception);
        return false;
    }

    std::string error;

private:
    WireEvents& m_events;
};

WireTextWriter<WireTreeNode>& wireWriter()
{
    return WireTextWriter<WireTreeNode>::local();
}

// Parses with one of the handlers above, which keeps the text of a refusal in `error`.
template <class Handler>
bool parseWith(const QByteArray& bytes, Handler& handler, std::string& error)
{
    if (nestsTooDeeply(bytes)) {
        error = kTooDeep;
        return false;
    }
    if (WireJson::sax_parse(bytes.cbegin(), bytes.cend(), &handler))
        return true;
    error = std::move(handler.error);
    return false;
}

// Whether `known` holds the key. Keys are nearly always ASCII, and are looked up through one
// reused text rather than a new one each: a pulled page asks this for every key of every payload.
bool names(const QSet<QString>& known, std::string_view key)
{
    thread_local QString text;
    text.resize(static_cast<qsizetype>(key.size()));
    QChar* out = text.data();
    for (const char c : key) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return known.contains(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())));
        *out++ = QLatin1Char(c);
    }
    return known.contains(text);
}

} // namespace

bool parseInto(const QByteArray& bytes, WireJson& tree, std::string& error)
{
    TreeBuilder builder(tree);
    return parseWith(bytes, builder, error);
}

bool parseEvents(const QByteArray& bytes, WireEvents& events, std::string& error)
{
    EventForwarder forwarder(events);
    return parseWith(bytes, forwarder, error);
}

WireJson parse(const QByteArray& bytes)
{
    WireJson tree;
    std::string error;
    if (!parseInto(bytes, tree, error))
        throw DecodingError(error);
    return tree;
}

QByteArray dump(const WireJson& json)
{
    return dumpText(json);
}

bool isWritable(Instant instant)
{
    using namespace std::chrono;
    const int year = static_cast<int>(year_month_day{floor<days>(floor<milliseconds>(instant))}.year());
    return year >= 0 && year <= 9999;
}

std::string dateString(Instant instant)
{
    using namespace std::chrono;
    if (!isWritable(instant))
        throw EncodingError("A date outside the years 0000-9999 cannot be written.");
    const auto millis = floor<milliseconds>(instant);
    const auto day = floor<days>(millis);
    const year_month_day date{day};
    const hh_mm_ss time{millis - day};
    const int year = static_cast<int>(date.year());
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", year, static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<int>(time.hours().count()),
                  static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()),
                  static_cast<int>(time.subseconds().count()));
    return text;
}

std::optional<Instant> parseDate(std::string_view text)
{
    using namespace std::chrono;
    // yyyy-MM-ddTHH:mm:ss
    const int y = digits(text, 0, 4), mo = digits(text, 5, 2), d = digits(text, 8, 2);
    const int h = digits(text, 11, 2), mi = digits(text, 14, 2), s = digits(text, 17, 2);
    if (y < 0 || mo < 0 || d < 0 || h < 0 || mi < 0 || s < 0 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':')
        return std::nullopt;
    const year_month_day date{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    if (!date.ok() || h > 23 || mi > 59 || s > 59)
        return std::nullopt;

    std::size_t at = 19;
    std::int64_t fractionMicros = 0;
    if (at < text.size() && text[at] == '.') {
        ++at;
        const std::size_t first = at;
        std::int64_t scale = 100000;
        while (at < text.size() && isDigit(text[at])) {
            // Digits beyond the microsecond are cut off.
            fractionMicros += (text[at] - '0') * scale;
            scale /= 10;
            ++at;
        }
        if (at == first)
            return std::nullopt;
    }

    if (at >= text.size())
        return std::nullopt;
    minutes offset{0};
    if (text[at] == 'Z') {
        ++at;
    } else if (text[at] == '+' || text[at] == '-') {
        const int oh = digits(text, at + 1, 2), om = digits(text, at + 4, 2);
        if (oh < 0 || om < 0 || text[at + 3] != ':' || oh > 23 || om > 59)
            return std::nullopt;
        offset = hours{oh} + minutes{om};
        if (text[at] == '-')
            offset = -offset;
        at += 6;
    } else {
        return std::nullopt;
    }
    if (at != text.size())
        return std::nullopt;

    const auto local = sys_days{date} + hours{h} + minutes{mi} + seconds{s} + microseconds{fractionMicros};
    // An offset can carry the instant past year 0000 or 9999 in UTC; what could not be written
    // back is not read, or it would wedge every later push of the record.
    const Instant instant{local - offset};
    if (!isWritable(instant))
        return std::nullopt;
    return instant;
}

JSONValue decodeValue(const QByteArray& bytes)
{
    return JSONValue::fromJson(parse(bytes));
}

QByteArray encodeValue(const JSONValue& value)
{
    return dump(value.toJson());
}

QByteArray wireText(const WireJson& json)
{
    return wireWriter().text(&json);
}

void numbersAsDoubles(WireJson& json)
{
    if (json.is_number_integer()) {
        json = json.get<double>();
    } else if (json.is_structured()) {
        for (WireJson& item : json)
            numbersAsDoubles(item);
    }
}

QByteArray mergedPayload(const WireJson& typed, const std::optional<QByteArray>& extras)
{
    nlohmann::json merged = nlohmann::json::object();
    if (extras) {
        try {
            nlohmann::json kept = wireForm(parse(*extras));
            if (kept.is_object())
                merged = std::move(kept);
        } catch (const std::exception& error) {
            // Unreadable extras are dropped; the typed fields still go out.
            qCWarning(syncLog) << "Kept payload fields could not be read and are left out:" << error.what();
        }
    }
    if (typed.is_object()) {
        for (auto it = typed.begin(); it != typed.end(); ++it)
            merged[it.key()] = wireForm(it.value());
    }
    return dumpText(merged);
}

std::optional<QByteArray> extras(const QByteArray& payload, const QSet<QString>& known)
{
    try {
        return extrasIn(parse(payload), known);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

namespace {

template <class Known>
std::optional<QByteArray> keptExtras(const WireJson& payload, const Known& isKnown)
{
    if (!payload.is_object())
        return std::nullopt;
    try {
        // Written in wire form straight from the payload, without a sorted copy of the kept members.
        return wireWriter().members(&payload, [&isKnown](std::string_view key) { return !isKnown(key); });
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

std::optional<QByteArray> extrasIn(const WireJson& payload, const QSet<QString>& known)
{
    return keptExtras(payload, [&known](std::string_view key) { return names(known, key); });
}

std::optional<QByteArray> extrasIn(const WireJson& payload, const std::vector<std::string>& sortedKnown)
{
    return keptExtras(payload, [&sortedKnown](std::string_view key) { return isSortedKey(sortedKnown, key); });
}

bool isSortedKey(const std::vector<std::string>& sortedKnown, std::string_view key)
{
    return std::binary_search(sortedKnown.begin(), sortedKnown.end(), key, std::less<>());
}

std::vector<std::string> sortedKeys(const QSet<QString>& keys)
{
    std::vector<std::string> sorted;
    sorted.reserve(size_t(keys.size()));
    for (const QString& key : keys)
        sorted.push_back(key.toStdString());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

} // namespace ServerCoding

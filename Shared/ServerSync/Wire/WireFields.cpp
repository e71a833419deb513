/*
 * Converts single JSON values to and from the Qt and C++ types of the wire documents. Reading
 * takes two steps: a tree node is flattened into a WireValue, then a read function checks its kind
 * and converts it or throws a DecodingError. Because the readers see only a WireValue, values from
 * another parser meet the same checks and messages. Writing goes straight to a WireJson, and
 * nothing here keeps state between calls.
 */
#include "Shared/ServerSync/Wire/WireFields.h"

#include "Shared/ServerSync/Wire/ServerCoding.h"

#include <cmath>
#include <limits>

namespace WireFields {

void throwWrongKind(const char* key, const char* expected)
{
    throw DecodingError(std::string("Expected ") + expected + " under \"" + key + "\".");
}

// The text of a string is a view into `json`, so the node must outlive the result and stay
// unchanged. Objects and arrays pass on their kind alone.
WireValue wireValue(const WireJson& json)
{
    WireValue value;
    switch (json.type()) {
    case WireJson::value_t::null:
        value.kind = WireValue::Kind::null;
        break;
    case WireJson::value_t::boolean:
        value.kind = WireValue::Kind::boolean;
        value.boolean = json.get<bool>();
        break;
    case WireJson::value_t::number_integer:
        value.kind = WireValue::Kind::integer;
        value.integer = json.get<std::int64_t>();
        break;
    // The JSON parser stores a whole number without a minus sign as unsigned, so 5 arrives here
    // and -5 in the case above. Readers of whole numbers must therefore accept both kinds.
    case WireJson::value_t::number_unsigned:
        value.kind = WireValue::Kind::unsignedInteger;
        value.unsignedInteger = json.get<std::uint64_t>();
        break;
    case WireJson::value_t::number_float:
        value.kind = WireValue::Kind::number;
        value.number = json.get<double>();
        break;
    case WireJson::value_t::string:
        value.kind = WireValue::Kind::string;
        value.text = json.get_ref<const std::string&>();
        break;
    case WireJson::value_t::object:
        value.kind = WireValue::Kind::object;
        break;
    case WireJson::value_t::array:
        value.kind = WireValue::Kind::array;
        break;
    default:
        value.kind = WireValue::Kind::other;
        break;
    }
    return value;
}

const WireJson& expectObject(const WireJson& json, const char* what)
{
    if (!json.is_object())
        throw DecodingError(std::string("Expected an object for ") + what + ".");
    // This is the argument itself, handed back so that the check can stand inside a larger
    // expression.
    return json;
}

void expectObject(const WireValue& value, const char* what)
{
    if (value.kind != WireValue::Kind::object)
        throw DecodingError(std::string("Expected an object for ") + what + ".");
}

const WireJson* find(const WireJson& object, const char* key)
{
    // On a node that is not an object the lookup gives end(), so a wrong document reads as a
    // missing key unless expectObject has run first.
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    // Points into `object`. An ordered tree keeps its members in a vector, so adding or removing a
    // key can invalidate the pointer.
    return &*it;
}

void throwMissing(const char* key)
{
    throw DecodingError(std::string("No value for the required key \"") + key + "\".");
}

QString readString(const WireValue& value, const char* key)
{
    if (value.kind != WireValue::Kind::string)
        throwWrongKind(key, "a string");
    return QString::fromUtf8(value.text.data(), static_cast<qsizetype>(value.text.size()));
}

qint64 readInteger(const WireValue& value, const char* key)
{
    switch (value.kind) {
    case WireValue::Kind::integer:
        return value.integer;
    case WireValue::Kind::unsignedInteger:
        // The cast below would turn anything larger into a negative number: 9223372036854775808
        // would become the smallest qint64.
        if (value.unsignedInteger > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            throwWrongKind(key, "a 64-bit integer");
        return static_cast<qint64>(value.unsignedInteger);
    case WireValue::Kind::number: {
        // Payloads pass through doubles, so an integral value may come back as 5.0.
        const double v = value.number;
        // The range is tested before the cast because converting a double outside it is undefined.
        // The upper bound is strict, since 2^63 fits a double but not a qint64, while -2^63 fits
        // both. 5.0 passes and 5.5 fails the trunc test.
        if (std::isfinite(v) && v == std::trunc(v) && v >= -9223372036854775808.0 && v < 9223372036854775808.0)
            return static_cast<qint64>(v);
        break;
    }
    default:
        break;
    }
    throwWrongKind(key, "a 64-bit integer");
}

double readNumber(const WireValue& value, const char* key)
{
    switch (value.kind) {
    case WireValue::Kind::integer:
        // A double holds whole numbers exactly only up to 2^53, so 9007199254740993 reads as
        // 9007199254740992.
        return static_cast<double>(value.integer);
    case WireValue::Kind::unsignedInteger:
        return static_cast<double>(value.unsignedInteger);
    case WireValue::Kind::number:
        return value.number;
    default:
        throwWrongKind(key, "a number");
    }
}

bool readBool(const WireValue& value, const char* key)
{
    if (value.kind != WireValue::Kind::boolean)
        throwWrongKind(key, "a boolean");
    return value.boolean;
}

Instant readDate(const WireValue& value, const char* key)
{
    if (value.kind != WireValue::Kind::string)
        throwWrongKind(key, "a date string");
    const std::optional<Instant> instant = ServerCoding::parseDate(value.text);
    if (!instant)
        throw DecodingError("Invalid ISO-8601 date");
    return *instant;
}

WireJson writeValue(const QString& value)
{
    return value.toStdString();
}

WireJson writeValue(qint64 value)
{
    return static_cast<std::int64_t>(value);
}

WireJson writeValue(double value)
{
    // The JSON library would write NaN or infinity as null without complaint, and the reader would
    // then take the value for a missing one.
    if (!std::isfinite(value))
        throw EncodingError("A number that JSON cannot hold (NaN or infinity).");
    return value;
}

WireJson writeValue(bool value)
{
    return value;
}

WireJson writeValue(Instant value)
{
    return ServerCoding::dateString(value);
}

} // namespace WireFields

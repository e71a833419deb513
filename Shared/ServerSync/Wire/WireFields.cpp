#include "Shared/ServerSync/Wire/WireFields.h"

#include "Shared/ServerSync/Wire/ServerCoding.h"

#include <cmath>

namespace WireFields {

namespace {

[[noreturn]] void throwWrongKind(const char* key, const char* expected)
{
    throw DecodingError(std::string("Expected ") + expected + " under \"" + key + "\".");
}

} // namespace

const WireJson& expectObject(const WireJson& json, const char* what)
{
    if (!json.is_object())
        throw DecodingError(std::string("Expected an object for ") + what + ".");
    return json;
}

const WireJson* find(const WireJson& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

void throwMissing(const char* key)
{
    throw DecodingError(std::string("No value for the required key \"") + key + "\".");
}

QString readString(const WireJson& value, const char* key)
{
    if (!value.is_string())
        throwWrongKind(key, "a string");
    return QString::fromStdString(value.get_ref<const std::string&>());
}

qint64 readInteger(const WireJson& value, const char* key)
{
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<std::int64_t>();
    if (value.is_number_unsigned()) {
        const std::uint64_t v = value.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            throwWrongKind(key, "a 64-bit integer");
        return static_cast<qint64>(v);
    }
    if (value.is_number_float()) {
        // Payloads pass through doubles, so an integral value may come back as 5.0.
        const double v = value.get<double>();
        if (std::isfinite(v) && v == std::trunc(v) && v >= -9223372036854775808.0 && v < 9223372036854775808.0)
            return static_cast<qint64>(v);
    }
    throwWrongKind(key, "a 64-bit integer");
}

double readNumber(const WireJson& value, const char* key)
{
    if (!value.is_number())
        throwWrongKind(key, "a number");
    return value.get<double>();
}

bool readBool(const WireJson& value, const char* key)
{
    if (!value.is_boolean())
        throwWrongKind(key, "a boolean");
    return value.get<bool>();
}

Instant readDate(const WireJson& value, const char* key)
{
    if (!value.is_string())
        throwWrongKind(key, "a date string");
    const std::optional<Instant> instant = ServerCoding::parseDate(value.get_ref<const std::string&>());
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

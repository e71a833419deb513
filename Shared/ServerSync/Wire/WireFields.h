#pragma once

#include "Platform/Instant.h"
#include "Shared/ServerSync/Wire/CodingError.h"
#include "Shared/ServerSync/Wire/WireJson.h"

#include <nlohmann/json.hpp>

#include <QString>
#include <QtGlobal>

#include <concepts>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// Reading and writing the keys of one wire object. A required key that is missing or null, or a
// value of the wrong JSON kind, fails the whole document with a DecodingError; an optional key
// that is missing or null reads as absent, and an absent optional value is left out when writing.
namespace WireFields {

template <class T>
concept Document = requires(const WireJson& json, const T& value) {
    { T::fromJson(json) } -> std::same_as<T>;
    { value.toJson() } -> std::same_as<WireJson>;
};

// One JSON value as the readers below see it, whichever parser produced it: its kind and, for a
// scalar, its value. A string's text is borrowed from the parser's own value.
struct WireValue {
    enum class Kind { null, boolean, integer, unsignedInteger, number, string, object, array, other };
    Kind kind = Kind::null;
    bool boolean = false;
    std::int64_t integer = 0;
    std::uint64_t unsignedInteger = 0;
    double number = 0;
    std::string_view text;
};

WireValue wireValue(const WireJson& json);

// Throws unless `json` is an object; `what` names the document in the error.
const WireJson& expectObject(const WireJson& json, const char* what);
void expectObject(const WireValue& value, const char* what);
// The value under `key`, or null when the key is missing or holds null.
const WireJson* find(const WireJson& object, const char* key);

QString readString(const WireValue& value, const char* key);
qint64 readInteger(const WireValue& value, const char* key);
double readNumber(const WireValue& value, const char* key);
bool readBool(const WireValue& value, const char* key);
Instant readDate(const WireValue& value, const char* key);

template <class T>
T readValue(const WireValue& value, const char* key)
{
    if constexpr (std::same_as<T, QString>)
        return readString(value, key);
    else if constexpr (std::same_as<T, qint64>)
        return readInteger(value, key);
    else if constexpr (std::same_as<T, double>)
        return readNumber(value, key);
    else if constexpr (std::same_as<T, bool>)
        return readBool(value, key);
    else
        return readDate(value, key);
}

template <class T>
T readValue(const WireJson& value, const char* key)
{
    if constexpr (std::same_as<T, QString> || std::same_as<T, qint64> || std::same_as<T, double> || std::same_as<T, bool> ||
                  std::same_as<T, Instant>)
        return readValue<T>(wireValue(value), key);
    else
        return T::fromJson(value);
}

[[noreturn]] void throwMissing(const char* key);
// `expected` names the kind with its article: "an array".
[[noreturn]] void throwWrongKind(const char* key, const char* expected);

// The same for a value already looked up (a pointer to a tree's node, or an optional WireValue):
// empty when the key is missing or holds null.
template <class T, class Found>
T requiredValue(const Found& value, const char* key)
{
    if (!value)
        throwMissing(key);
    return readValue<T>(*value, key);
}

template <class T, class Found>
std::optional<T> optionalValue(const Found& value, const char* key)
{
    if (!value)
        return std::nullopt;
    return readValue<T>(*value, key);
}

template <class T>
T required(const WireJson& object, const char* key)
{
    return requiredValue<T>(find(object, key), key);
}

template <class T>
std::optional<T> optional(const WireJson& object, const char* key)
{
    return optionalValue<T>(find(object, key), key);
}

template <class T>
std::vector<T> requiredArray(const WireJson& object, const char* key)
{
    const WireJson* value = find(object, key);
    if (!value)
        throwMissing(key);
    if (!value->is_array())
        throwWrongKind(key, "an array");
    std::vector<T> items;
    items.reserve(value->size());
    for (const WireJson& item : *value)
        items.push_back(readValue<T>(item, key));
    return items;
}

WireJson writeValue(const QString& value);
WireJson writeValue(qint64 value);
// Throws EncodingError for NaN and infinity, which JSON cannot hold.
WireJson writeValue(double value);
WireJson writeValue(bool value);
// Throws EncodingError outside the years 0000-9999.
WireJson writeValue(Instant value);
template <Document T>
WireJson writeValue(const T& value)
{
    return value.toJson();
}

template <class T>
void put(WireJson& object, const char* key, const T& value)
{
    object[key] = writeValue(value);
}

template <class T>
void put(WireJson& object, const char* key, const std::optional<T>& value)
{
    if (value)
        object[key] = writeValue(*value);
}

template <class T>
void put(WireJson& object, const char* key, const std::vector<T>& items)
{
    WireJson array = WireJson::array();
    for (const T& item : items)
        array.push_back(writeValue(item));
    object[key] = std::move(array);
}

} // namespace WireFields

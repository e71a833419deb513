#pragma once

#include "Shared/ServerSync/Wire/WireJson.h"

#include <map>
#include <string>
#include <variant>
#include <vector>

// Any JSON value, used to carry payloads and their unknown fields without knowing their shape.
// Every number is a double, so integers above 2^53 lose precision on the way through.
class JSONValue {
public:
    using Object = std::map<std::string, JSONValue>;
    using Array = std::vector<JSONValue>;
    enum class Kind { string, number, boolean, object, array, null };

    JSONValue() = default;
    static JSONValue string(std::string text) { return JSONValue(std::in_place_type<std::string>, std::move(text)); }
    static JSONValue number(double value) { return JSONValue(std::in_place_type<double>, value); }
    static JSONValue boolean(bool value) { return JSONValue(std::in_place_type<bool>, value); }
    static JSONValue object(Object members) { return JSONValue(std::in_place_type<Object>, std::move(members)); }
    static JSONValue array(Array items) { return JSONValue(std::in_place_type<Array>, std::move(items)); }
    static JSONValue null() { return JSONValue(); }

    Kind kind() const;
    bool isNull() const { return kind() == Kind::null; }

    // Each accessor is null when the value is of another kind.
    const std::string* asString() const { return std::get_if<std::string>(&m_value); }
    const double* asNumber() const { return std::get_if<double>(&m_value); }
    const bool* asBool() const { return std::get_if<bool>(&m_value); }
    const Object* asObject() const { return std::get_if<Object>(&m_value); }
    Object* asObject() { return std::get_if<Object>(&m_value); }
    const Array* asArray() const { return std::get_if<Array>(&m_value); }

    // Throws DecodingError only for a tree that holds no JSON value.
    static JSONValue fromJson(const WireJson& json);
    // Throws EncodingError for a number that JSON cannot hold (NaN, infinity).
    WireJson toJson() const;

    bool operator==(const JSONValue& other) const { return m_value == other.m_value; }

private:
    using Storage = std::variant<std::nullptr_t, bool, double, std::string, Array, Object>;
    template <class T, class Arg>
    JSONValue(std::in_place_type_t<T> kind, Arg&& value) : m_value(kind, std::forward<Arg>(value)) {}
    Storage m_value;
};

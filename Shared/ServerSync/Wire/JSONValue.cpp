/*
 * Converts between the parser's JSON tree and JSONValue, recursing through arrays and objects in
 * both directions. Reading folds every number type into double, and writing refuses numbers that
 * JSON has no form for.
 */
#include "Shared/ServerSync/Wire/JSONValue.h"

#include "Shared/ServerSync/Wire/CodingError.h"

#include <nlohmann/json.hpp>

#include <cmath>

// The case numbers are positions in Storage, so reordering its alternatives means changing them
// here. Position 0, and a variant left without a value, give null.
JSONValue::Kind JSONValue::kind() const
{
    switch (m_value.index()) {
    case 1: return Kind::boolean;
    case 2: return Kind::number;
    case 3: return Kind::string;
    case 4: return Kind::array;
    case 5: return Kind::object;
    default: return Kind::null;
    }
}

JSONValue JSONValue::fromJson(const WireJson& json)
{
    switch (json.type()) {
    case WireJson::value_t::null:
        return null();
    case WireJson::value_t::boolean:
        return boolean(json.get<bool>());
    // For example, the integer 9007199254740993 is read as 9007199254740992.
    case WireJson::value_t::number_integer:
    case WireJson::value_t::number_unsigned:
    case WireJson::value_t::number_float:
        return number(json.get<double>());
    case WireJson::value_t::string:
        return string(json.get_ref<const std::string&>());
    case WireJson::value_t::object: {
        Object members;
        for (const auto& [key, value] : json.items())
            members.insert_or_assign(key, fromJson(value));
        return object(std::move(members));
    }
    case WireJson::value_t::array: {
        Array items;
        items.reserve(json.size());
        for (const auto& value : json)
            items.push_back(fromJson(value));
        return array(std::move(items));
    }
    // Reached for the library's binary and discarded values.
    default:
        throw DecodingError("The data holds no JSON value.");
    }
}

WireJson JSONValue::toJson() const
{
    switch (kind()) {
    case Kind::null:
        return nullptr;
    case Kind::boolean:
        return *asBool();
    case Kind::number:
        // Checked here because the library would otherwise write such a number as null without an
        // error.
        if (!std::isfinite(*asNumber()))
            throw EncodingError("A number that JSON cannot hold (NaN or infinity).");
        return *asNumber();
    case Kind::string:
        return *asString();
    case Kind::array: {
        WireJson json = WireJson::array();
        for (const JSONValue& item : *asArray())
            json.push_back(item.toJson());
        return json;
    }
    case Kind::object: {
        WireJson json = WireJson::object();
        for (const auto& [key, value] : *asObject())
            json.emplace(key, value.toJson());
        return json;
    }
    }
    // Not reached while the switch handles all six kinds.
    return nullptr;
}

#pragma once

#include "Shared/ServerSync/Wire/CodingError.h"
#include "Shared/ServerSync/Wire/WireJson.h"

#include <nlohmann/json.hpp>

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A value's text in the wire's own form, as payloads are kept and pushed: compact, members in byte
// order of their keys (of a repeated key the last value), every number a double. Written straight
// from the parser's value: a pulled page holds thousands of payloads, and a sorted copy of each cost
// more than the writing. Strings and numbers are written by the JSON library's own serializer, so
// their text is the same whichever parser read them.
//
// `Node` says how to read a parser's value:
//   using Value = ...;                                      // cheap to copy
//   enum class Kind; static Kind kind(Value)                // null, boolean, number, string, object, array, other
//   static bool boolean(Value); static double number(Value); static std::string_view string(Value);
//   static void members(Value, F f) / items(Value, F f)     // f(std::string_view key, Value) / f(Value)
//   static constexpr bool validUtf8                         // whether its strings are known to be valid UTF-8
template <class Node>
class WireTextWriter {
public:
    using Value = typename Node::Value;

    WireTextWriter()
        : m_serializer(nlohmann::detail::output_adapter<char, std::string>(m_out), ' ', nlohmann::json::error_handler_t::strict)
    {
    }

    // Throws EncodingError for a number JSON cannot hold or a string that is not UTF-8.
    QByteArray text(Value value)
    {
        m_out.clear();
        m_members.clear();
        guarded([&] { write(value); });
        return QByteArray(m_out.data(), static_cast<qsizetype>(m_out.size()));
    }

    // The members of an object that `keep` selects by key, written as an object of their own;
    // absent when it selects none. Throws as text does.
    template <class Keep>
    std::optional<QByteArray> members(Value object, Keep keep)
    {
        m_out.clear();
        m_members.clear();
        Node::members(object, [&](std::string_view key, Value value) {
            if (keep(key))
                m_members.emplace_back(key, value);
        });
        if (m_members.empty())
            return std::nullopt;
        guarded([&] { writeMembers(0); });
        return QByteArray(m_out.data(), static_cast<qsizetype>(m_out.size()));
    }

    // One writer serves a thread's payloads one after another, so its buffers are made once.
    static WireTextWriter& local()
    {
        thread_local WireTextWriter writer;
        return writer;
    }

private:
    using Kind = typename Node::Kind;

    template <class Write>
    void guarded(Write write)
    {
        try {
            write();
        } catch (const nlohmann::json::exception&) {
            throw EncodingError("A text value is not valid UTF-8.");
        }
    }

    // Whether the serializer would write the text as it stands between quotes: no quote,
    // backslash or control character, and ASCII unless the text is known to be valid UTF-8 (the
    // serializer checks it otherwise).
    static bool isPlain(std::string_view text)
    {
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x20 || c == '"' || c == '\\' || (byte >= 0x7F && !Node::validUtf8))
                return false;
        }
        return true;
    }

    void writeString(std::string_view text)
    {
        if (isPlain(text)) {
            m_out += '"';
            m_out += text;
            m_out += '"';
        } else {
            m_serializer.dump(WireJson(std::string(text)), false, false, 0);
        }
    }

    void write(Value value)
    {
        switch (Node::kind(value)) {
        case Kind::null:
            m_out += "null";
            return;
        case Kind::boolean:
            m_out += Node::boolean(value) ? "true" : "false";
            return;
        case Kind::number: {
            const double number = Node::number(value);
            if (!std::isfinite(number))
                throw EncodingError("A number that JSON cannot hold (NaN or infinity).");
            m_serializer.dump(WireJson(number), false, false, 0);
            return;
        }
        case Kind::string:
            writeString(Node::string(value));
            return;
        case Kind::object: {
            const size_t first = m_members.size();
            Node::members(value, [&](std::string_view key, Value member) { m_members.emplace_back(key, member); });
            writeMembers(first);
            return;
        }
        case Kind::array: {
            m_out += '[';
            bool first = true;
            Node::items(value, [&](Value item) {
                if (!std::exchange(first, false))
                    m_out += ',';
                write(item);
            });
            m_out += ']';
            return;
        }
        default:
            throw DecodingError("The data holds no JSON value.");
        }
    }

    // Writes the members from `first` on as an object, in byte order of their keys, the last of a
    // repeated key only, and drops them.
    void writeMembers(size_t first)
    {
        std::stable_sort(m_members.begin() + static_cast<std::ptrdiff_t>(first), m_members.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        const size_t end = m_members.size();
        m_out += '{';
        bool written = false;
        for (size_t i = first; i < end; ++i) {
            if (i + 1 < end && m_members[i + 1].first == m_members[i].first)
                continue;
            if (std::exchange(written, true))
                m_out += ',';
            // The members of an object written inside this one go after `end` and are dropped there.
            const auto [key, value] = m_members[i];
            writeString(key);
            m_out += ':';
            write(value);
        }
        m_out += '}';
        m_members.erase(m_members.begin() + static_cast<std::ptrdiff_t>(first), m_members.end());
    }

    std::string m_out;
    // The members of the objects being written, innermost last.
    std::vector<std::pair<std::string_view, Value>> m_members;
    nlohmann::detail::serializer<WireJson> m_serializer;
};

// How the writer reads the wire codec's own tree.
struct WireTreeNode {
    using Value = const WireJson*;
    enum class Kind { null, boolean, number, string, object, array, other };
    // Trees are also built from values the watch made, which are checked when written.
    static constexpr bool validUtf8 = false;

    static Kind kind(Value json)
    {
        switch (json->type()) {
        case WireJson::value_t::null:
            return Kind::null;
        case WireJson::value_t::boolean:
            return Kind::boolean;
        case WireJson::value_t::number_integer:
        case WireJson::value_t::number_unsigned:
        case WireJson::value_t::number_float:
            return Kind::number;
        case WireJson::value_t::string:
            return Kind::string;
        case WireJson::value_t::object:
            return Kind::object;
        case WireJson::value_t::array:
            return Kind::array;
        default:
            return Kind::other;
        }
    }
    static bool boolean(Value json) { return json->get<bool>(); }
    static double number(Value json) { return json->get<double>(); }
    static std::string_view string(Value json) { return json->get_ref<const std::string&>(); }
    template <class F>
    static void members(Value json, F f)
    {
        for (auto it = json->begin(); it != json->end(); ++it)
            f(std::string_view(it.key()), &it.value());
    }
    template <class F>
    static void items(Value json, F f)
    {
        for (const WireJson& item : *json)
            f(&item);
    }
};

#include "Shared/ServerSync/Wire/SyncResponseReader.h"

#include "Shared/ServerSync/Wire/PulledPayload.h"
#include "Shared/ServerSync/Wire/ServerCoding.h"
#include "Shared/ServerSync/Wire/SyncDocuments.h"
#include "Shared/ServerSync/Wire/WireTextWriter.h"

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

namespace SyncResponseReader {

namespace {

using namespace WireFields;
using simdjson::dom::element;
using simdjson::dom::element_type;

// The container a value is known to be. Read into a value made beforehand: the compiler cannot
// tell that the parser's own result type is always filled.
simdjson::dom::object objectOf(element value)
{
    simdjson::dom::object object;
    if (value.get(object) != simdjson::SUCCESS)
        return {};
    return object;
}

simdjson::dom::array arrayOf(element value)
{
    simdjson::dom::array array;
    if (value.get(array) != simdjson::SUCCESS)
        return {};
    return array;
}

// How the wire text writer reads the parser's values.
struct ParsedNode {
    using Value = element;
    enum class Kind { null, boolean, number, string, object, array, other };
    // The parser refuses a text that is not UTF-8.
    static constexpr bool validUtf8 = true;

    static Kind kind(Value value)
    {
        switch (value.type()) {
        case element_type::NULL_VALUE:
            return Kind::null;
        case element_type::BOOL:
            return Kind::boolean;
        case element_type::INT64:
        case element_type::UINT64:
        case element_type::DOUBLE:
            return Kind::number;
        case element_type::STRING:
            return Kind::string;
        case element_type::OBJECT:
            return Kind::object;
        case element_type::ARRAY:
            return Kind::array;
        }
        return Kind::other;
    }
    static bool boolean(Value value) { return value.get_bool().value_unsafe(); }
    static double number(Value value)
    {
        switch (value.type()) {
        case element_type::INT64:
            return static_cast<double>(value.get_int64().value_unsafe());
        case element_type::UINT64:
            return static_cast<double>(value.get_uint64().value_unsafe());
        default:
            return value.get_double().value_unsafe();
        }
    }
    static std::string_view string(Value value) { return value.get_string().value_unsafe(); }
    template <class F>
    static void members(Value value, F f)
    {
        for (const simdjson::dom::key_value_pair member : objectOf(value))
            f(member.key, member.value);
    }
    template <class F>
    static void items(Value value, F f)
    {
        for (const element item : arrayOf(value))
            f(item);
    }
};

using ParsedWriter = WireTextWriter<ParsedNode>;

// A parsed value as the field readers see it. A payload's numbers are doubles, as in its wire text.
WireValue valueOf(element value, bool numbersAsDoubles)
{
    WireValue read;
    switch (value.type()) {
    case element_type::NULL_VALUE:
        read.kind = WireValue::Kind::null;
        break;
    case element_type::BOOL:
        read.kind = WireValue::Kind::boolean;
        read.boolean = value.get_bool().value_unsafe();
        break;
    case element_type::INT64:
        read.kind = WireValue::Kind::integer;
        read.integer = value.get_int64().value_unsafe();
        break;
    case element_type::UINT64:
        read.kind = WireValue::Kind::unsignedInteger;
        read.unsignedInteger = value.get_uint64().value_unsafe();
        break;
    case element_type::DOUBLE:
        read.kind = WireValue::Kind::number;
        read.number = value.get_double().value_unsafe();
        break;
    case element_type::STRING:
        read.kind = WireValue::Kind::string;
        read.text = value.get_string().value_unsafe();
        break;
    case element_type::OBJECT:
        read.kind = WireValue::Kind::object;
        break;
    case element_type::ARRAY:
        read.kind = WireValue::Kind::array;
        break;
    }
    if (numbersAsDoubles && (read.kind == WireValue::Kind::integer || read.kind == WireValue::Kind::unsignedInteger)) {
        read.number = ParsedNode::number(value);
        read.kind = WireValue::Kind::number;
    }
    return read;
}

// Absent when the key was missing or its last value is null.
std::optional<WireValue> present(const std::optional<element>& value, bool numbersAsDoubles = false)
{
    if (!value || value->is_null())
        return std::nullopt;
    return valueOf(*value, numbersAsDoubles);
}

// A payload's members sorted out in one pass: the last value of each of P's keys, and whether any
// other key is there to keep as extras.
template <class P>
class PayloadMembers {
public:
    explicit PayloadMembers(simdjson::dom::object object)
    {
        const std::vector<std::string>& known = sortedPayloadKeys<P>();
        for (const simdjson::dom::key_value_pair member : object) {
            const auto at = std::lower_bound(known.begin(), known.end(), member.key, std::less<>());
            if (at != known.end() && *at == member.key)
                m_values[static_cast<std::size_t>(at - known.begin())] = member.value;
            else
                m_extras = true;
        }
    }

    // For PayloadFields::readFound: absent when the key is missing or its last value is null.
    std::optional<WireValue> operator()(const char* key) const
    {
        const std::vector<std::string>& known = sortedPayloadKeys<P>();
        const auto at = std::lower_bound(known.begin(), known.end(), std::string_view(key), std::less<>());
        return present(m_values[static_cast<std::size_t>(at - known.begin())], true);
    }

    bool hasExtras() const { return m_extras; }

private:
    std::array<std::optional<element>, std::tuple_size_v<decltype(P::fields())>> m_values;
    bool m_extras = false;
};

// The payload read as P straight from the parsed value, as PulledPayload::fromTree reads its tree.
template <class P>
PulledPayload typedPayload(element payload)
{
    try {
        if (payload.type() != element_type::OBJECT) {
            // Refused for its kind alone, with the text decoding gives.
            P::fromJson(WireJson());
        }
        const PayloadMembers<P> members(objectOf(payload));
        P typed = PayloadFields::readFound<P>([&members](const char* key) { return members(key); });
        std::optional<QByteArray> extras;
        if (members.hasExtras()) {
            try {
                const std::vector<std::string>& known = sortedPayloadKeys<P>();
                extras = ParsedWriter::local().members(payload, [&known](std::string_view key) { return !ServerCoding::isSortedKey(known, key); });
            } catch (const std::exception&) {
                // As ServerCoding::extrasIn: extras that cannot be written are not kept.
            }
        }
        return {TypedPayload<P>{std::move(typed), std::move(extras)}};
    } catch (const DecodingError& error) {
        return {std::string(error.what())};
    }
}

// The payload's value as the tree decoder builds it: members in their first place with their last
// value, every number a double.
WireJson treeOf(element value)
{
    switch (value.type()) {
    case element_type::NULL_VALUE:
        return WireJson();
    case element_type::BOOL:
        return WireJson(value.get_bool().value_unsafe());
    case element_type::INT64:
    case element_type::UINT64:
    case element_type::DOUBLE:
        return WireJson(ParsedNode::number(value));
    case element_type::STRING:
        return WireJson(std::string(value.get_string().value_unsafe()));
    case element_type::ARRAY: {
        WireJson array = WireJson::array();
        for (const element item : arrayOf(value))
            array.push_back(treeOf(item));
        return array;
    }
    case element_type::OBJECT: {
        WireJson object = WireJson::object();
        for (const simdjson::dom::key_value_pair member : objectOf(value))
            object[std::string(member.key)] = treeOf(member.value);
        return object;
    }
    }
    return WireJson();
}

// The keys of a change that decoding reads, in the order it reads them.
enum ChangeKey { Entity, Id, Deleted, UpdatedAt, Version, Sequence, Payload, ChangeKeys };

std::optional<ChangeKey> changeKey(std::string_view key)
{
    static constexpr std::array<std::string_view, ChangeKeys> names{"entity", "id", "deleted", "updatedAt", "version", "sequence", "payload"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (key == names[i])
            return static_cast<ChangeKey>(i);
    }
    return std::nullopt;
}

SyncChange readChange(element item, Payloads payloads)
{
    expectObject(valueOf(item, false), "a change");
    std::array<std::optional<element>, ChangeKeys> found;
    for (const simdjson::dom::key_value_pair member : objectOf(item)) {
        if (const std::optional<ChangeKey> key = changeKey(member.key))
            found[*key] = member.value;
    }
    // Braced, so the keys are read (and the first bad one refused) in order.
    SyncChange change{requiredValue<QString>(present(found[Entity]), "entity"),
                      requiredValue<QString>(present(found[Id]), "id"),
                      requiredValue<bool>(present(found[Deleted]), "deleted"),
                      requiredValue<Instant>(present(found[UpdatedAt]), "updatedAt"),
                      optionalValue<qint64>(present(found[Version]), "version"),
                      optionalValue<qint64>(present(found[Sequence]), "sequence"),
                      std::nullopt};
    // A payload that is a present null is kept as the text "null".
    if (const std::optional<element>& payload = found[Payload]) {
        change.payload = ParsedWriter::local().text(*payload);
        if (payloads == Payloads::trees) {
            change.payloadTree = std::make_shared<const WireJson>(treeOf(*payload));
        } else {
            withPayloadType(change.entity, [&]<class P>() { change.pulled = std::make_shared<const PulledPayload>(typedPayload<P>(*payload)); });
        }
    }
    return change;
}

// Decodes the parsed page as SyncResponse::fromJson decodes its tree.
SyncResponse readParsed(element root, Payloads payloads)
{
    expectObject(valueOf(root, false), "a sync response");
    std::optional<element> cursor, changes, serverTime, hasMore;
    for (const simdjson::dom::key_value_pair member : objectOf(root)) {
        if (member.key == "cursor")
            cursor = member.value;
        else if (member.key == "changes")
            changes = member.value;
        else if (member.key == "serverTime")
            serverTime = member.value;
        else if (member.key == "hasMore")
            hasMore = member.value;
    }
    SyncResponse response;
    response.cursor = requiredValue<qint64>(present(cursor), "cursor");
    if (!changes || changes->is_null())
        throwMissing("changes");
    if (changes->type() != element_type::ARRAY)
        throwWrongKind("changes", "an array");
    const simdjson::dom::array items = arrayOf(*changes);
    response.changes.reserve(items.size());
    for (const element item : items)
        response.changes.push_back(readChange(item, payloads));
    response.serverTime = requiredValue<Instant>(present(serverTime), "serverTime");
    response.hasMore = optionalValue<bool>(present(hasMore), "hasMore");
    return response;
}

// The text decoded from its whole tree, as the library reads it: for what the fast parser does not
// take (a byte order mark, an integer beyond 64 bits) and for every refusal, whose text is the
// library's.
SyncResponse readTree(const QByteArray& bytes, Payloads payloads)
{
    WireJson tree = ServerCoding::parse(bytes);
    SyncResponse response = SyncResponse::fromJson(tree);
    WireJson& items = tree["changes"];
    for (std::size_t i = 0; i < response.changes.size(); ++i) {
        SyncChange& change = response.changes[i];
        const auto payload = items[i].find("payload");
        if (payload == items[i].end())
            continue;
        ServerCoding::numbersAsDoubles(*payload);
        if (payloads == Payloads::trees) {
            change.payloadTree = std::make_shared<const WireJson>(std::move(*payload));
        } else {
            withPayloadType(change.entity, [&]<class P>() {
                change.pulled = std::make_shared<const PulledPayload>(PulledPayload::fromTree<P>(*payload));
            });
        }
    }
    return response;
}

simdjson::dom::parser& parser()
{
    thread_local simdjson::dom::parser parser = [] {
        simdjson::dom::parser made;
        // As deep as the library is allowed to nest, and no deeper, so that both refuse the same texts.
        if (made.allocate(64 * 1024, ServerCoding::kMaxNesting) != simdjson::SUCCESS)
            throw std::bad_alloc();
        return made;
    }();
    return parser;
}

} // namespace

SyncResponse read(const QByteArray& bytes, Payloads payloads)
{
    element root;
    if (parser().parse(bytes.constData(), static_cast<std::size_t>(bytes.size()), true).get(root) != simdjson::SUCCESS)
        return readTree(bytes, payloads);
    return readParsed(root, payloads);
}

} // namespace SyncResponseReader

#pragma once

#include "Platform/Instant.h"
#include "Shared/ServerSync/Wire/CodingError.h"
#include "Shared/ServerSync/Wire/JSONValue.h"
#include "Shared/ServerSync/Wire/WireFields.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The one JSON configuration of the wire: every request body, response, stored session, payload
// and extras is written and read here. Dates are the only non-default: written in UTC with
// milliseconds and "Z", read with or without fractional seconds and with "Z" or a ±hh:mm offset.
namespace ServerCoding {

// Objects and arrays nested deeper than this are refused before parsing, so hostile input cannot
// exhaust the stack of the recursive walks over a tree.
inline constexpr int kMaxNesting = 256;

// Parses UTF-8 JSON text. Throws DecodingError for anything else.
WireJson parse(const QByteArray& bytes);
// The same without throwing: false, with the text parse would throw in `error`, for anything else;
// `tree` is then left in an unspecified state.
bool parseInto(const QByteArray& bytes, WireJson& tree, std::string& error);
// The parser's events, for a reader that builds its own values instead of a tree.
using WireEvents = WireJson::json_sax_t;
// Parses with `events` as handler; false, with the text parse would throw in `error`, for what
// parse refuses.
bool parseEvents(const QByteArray& bytes, WireEvents& events, std::string& error);
// Compact UTF-8 text. Throws EncodingError when a string holds invalid UTF-8.
QByteArray dump(const WireJson& json);

// Whether dateString can write the instant: its UTC year lies in 0000-9999.
bool isWritable(Instant instant);
// "2024-03-05T07:08:09.123Z"; sub-millisecond parts are cut off.
std::string dateString(Instant instant);
// Absent for any text that is not an internet date-time, and for one dateString cannot write.
std::optional<Instant> parseDate(std::string_view text);

// The shared writer and reader for the documents of the wire.
template <WireFields::Document T>
QByteArray encode(const T& document)
{
    return dump(document.toJson());
}

template <WireFields::Document T>
T decode(const QByteArray& bytes)
{
    return T::fromJson(parse(bytes));
}

JSONValue decodeValue(const QByteArray& bytes);
QByteArray encodeValue(const JSONValue& value);
// The text of a value in the wire's own form, as payloads are kept and pushed: compact, members in
// byte order of their keys, every number a double. The same text as encodeValue gives for it.
QByteArray wireText(const WireJson& json);
// Turns every number in the value into a double, as in its wire form: read from the tree so made,
// a value reads as it would from its wire text.
void numbersAsDoubles(WireJson& json);

// The payload to push for a typed payload: its fields laid over the record's kept extras, typed
// fields winning. Extras that are not a JSON object are dropped. Throws only when the typed value
// cannot be written.
template <WireFields::Document P>
QByteArray payload(const P& typed, const std::optional<QByteArray>& extras);
QByteArray mergedPayload(const WireJson& typed, const std::optional<QByteArray>& extras);

// The fields of a received payload that `known` does not name, to keep beside the record; absent
// when there are none or the payload is not a JSON object. Never throws.
std::optional<QByteArray> extras(const QByteArray& payload, const QSet<QString>& known);
// The same for a payload already parsed.
std::optional<QByteArray> extrasIn(const WireJson& payload, const QSet<QString>& known);
// The same with the known keys as made by sortedKeys, for a reader of many payloads of one type.
std::optional<QByteArray> extrasIn(const WireJson& payload, const std::vector<std::string>& sortedKnown);
// The keys as UTF-8 texts in byte order.
std::vector<std::string> sortedKeys(const QSet<QString>& keys);
// Whether keys made by sortedKeys hold the key.
bool isSortedKey(const std::vector<std::string>& sortedKnown, std::string_view key);

template <WireFields::Document P>
QByteArray payload(const P& typed, const std::optional<QByteArray>& extras)
{
    return mergedPayload(typed.toJson(), extras);
}

} // namespace ServerCoding

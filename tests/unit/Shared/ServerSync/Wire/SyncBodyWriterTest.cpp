/*
 * Checks the direct text writers against slower reference routes that must give the same bytes.
 * For payloads, the reference decodes to JSONValue and encodes again, and wireText, extras and
 * payload are compared with it over a shared set of texts. For whole requests,
 * SyncBodyWriter::write is compared with ServerCoding::encode. The last test requires both request
 * routes to refuse a time that cannot be written.
 */
#include "Shared/ServerSync/Wire/ServerCoding.h"
#include "Shared/ServerSync/Wire/SyncBodyWriter.h"
#include "Shared/ServerSync/Wire/SyncPayloads.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

const Instant kBodyMoment = Instants::fromMillis(1709640489123);

// What a payload's text was when every payload passed through JSONValue on its way out.
QByteArray throughJsonValue(const QByteArray& text)
{
    return ServerCoding::encodeValue(ServerCoding::decodeValue(text));
}

// The pushed payload as it was built through JSONValue: the typed fields laid over the extras.
QByteArray mergedThroughJsonValue(const WireJson& typed, const QByteArray& extras)
{
    // Stays empty when the extras don't parse or aren't an object, so the result is then the typed
    // fields alone.
    JSONValue::Object merged;
    try {
        const JSONValue kept = ServerCoding::decodeValue(extras);
        if (const JSONValue::Object* members = kept.asObject())
            merged = *members;
    } catch (const DecodingError&) {
    }
    // Held in a named variable because the loop below walks members that belong to it. The typed
    // JSON must be an object, as the pointer is not checked.
    const JSONValue fields = JSONValue::fromJson(typed);
    for (const auto& [key, value] : *fields.asObject())
        merged.insert_or_assign(key, value);
    return ServerCoding::encodeValue(JSONValue::object(std::move(merged)));
}

// 12345678901234567890 fits an unsigned 64-bit integer but has no exact double, so a writer that
// kept the integer's digits would differ from the route through JSONValue. The other texts cover
// escapes, key order by bytes and roots that aren't objects.
const std::vector<QByteArray> kTexts = {
    R"({"b":1,"a":[1,2.5,-0.0,1e300,12345678901234567890],"c":{"z":null,"y":true,"x":"q\"\\\n\t\u0001é😀"}})",
    R"({"amount":250,"note":"","Note":"upper sorts first","ключ":"значение","é":1})",
    R"([1,"two",{"k":[[]]},{}])",
    R"({"k\"\\\n\u001f":"\u007f~ ","":"","~":" !#[]"})",
    "null",
    R"("text")",
    "0.1",
};

} // namespace

TEST(SyncBodyWriter, PayloadTextInTheWiresFormIsWhatJsonValueWrote)
{
    for (const QByteArray& text : kTexts)
        EXPECT_EQ(ServerCoding::wireText(ServerCoding::parse(text)), throughJsonValue(text)) << text.toStdString();
}

TEST(SyncBodyWriter, ExtrasAreWhatJsonValueWroteForTheUnknownKeys)
{
    // "k" matches no top-level key: it occurs as a whole key only inside an array root, and the
    // fourth text's key merely begins with it. Only the root's own members are filtered.
    const QSet<QString> known{QStringLiteral("b"), QStringLiteral("amount"), QStringLiteral("é"), QStringLiteral("k")};
    for (const QByteArray& text : kTexts) {
        // Remains empty for a root that isn't an object and for an object whose members are all
        // known, the two cases where extras must return nullopt.
        std::optional<QByteArray> expected;
        const JSONValue value = ServerCoding::decodeValue(text);
        if (const JSONValue::Object* members = value.asObject()) {
            JSONValue::Object kept;
            for (const auto& [key, member] : *members) {
                if (!known.contains(QString::fromStdString(key)))
                    kept.insert_or_assign(key, member);
            }
            if (!kept.empty())
                expected = ServerCoding::encodeValue(JSONValue::object(std::move(kept)));
        }
        EXPECT_EQ(ServerCoding::extras(text, known), expected) << text.toStdString();
    }
}

TEST(SyncBodyWriter, MergedPayloadsAreWhatJsonValueWrote)
{
    // The note ends in a control character that JSON requires to be escaped, and one optional is
    // set while the other is empty.
    const TransactionPayload typed{250.5, kBodyMoment, "n\u0007", "Еда", "fork.knife", "", "auto", false, "expense", QStringLiteral("acc"), std::nullopt};
    for (const QByteArray& extras : {QByteArray(R"({"zeta":1,"mood":"ok","note":"stale","nested":{"b":[1,{"a":2}]}})"), QByteArray("{}"),
                                     QByteArray("[1]"), QByteArray("not json")})
        EXPECT_EQ(ServerCoding::payload(typed, extras), mergedThroughJsonValue(typed.toJson(), extras)) << extras.toStdString();
    // Absent extras must give the same bytes as an empty object.
    EXPECT_EQ(ServerCoding::payload(typed, std::nullopt), mergedThroughJsonValue(typed.toJson(), "{}"));
}

TEST(SyncBodyWriter, WritesTheBytesOfTheEncodedRequest)
{
    std::vector<SyncChange> changes;
    // Payloads go through wireText first, so the two routes are compared only on payload text
    // already in the wire's form.
    for (const QByteArray& text : kTexts)
        changes.push_back(SyncChange{"transaction", "3F2504E0-4F89-11D3-9A0C-0305E82C3301", false, kBodyMoment, std::nullopt, std::nullopt,
                                     ServerCoding::wireText(ServerCoding::parse(text))});
    // Covers a deleted change without a payload, an id full of characters to escape, and a time
    // just before 1970 that has to round down.
    changes.push_back(SyncChange{"setting", "id \"quoted\"\\ \n\x1f ünïcode", true, Instants::fromMicros(-1), 7, -3, std::nullopt});
    // 9007199254740993 is 2^53 + 1, which a double cannot hold. A detour through double would
    // write ...992.
    changes.push_back(SyncChange{"budget", "", false, Instants::distantPast(), std::nullopt, 9007199254740993, std::nullopt});

    const std::vector<SyncRequest> requests = {
        {42, QStringLiteral("device\t\"1\""), changes, false},
        {0, QString(), {}, true},
        {-1, QStringLiteral("d"), {changes.back()}, false},
    };
    for (const SyncRequest& request : requests)
        EXPECT_EQ(SyncBodyWriter::write(request), ServerCoding::encode(request));
}

TEST(SyncBodyWriter, RefusesATimeTheWireCannotHold)
{
    // This is about two years before 0001-01-01T00:00:00Z, which lies at -62135596800000 ms.
    const SyncRequest request{0, "d", {SyncChange{"transaction", "x", true, Instants::fromMillis(-62200000000000), {}, {}, {}}}, false};
    EXPECT_THROW(ServerCoding::encode(request), EncodingError);
    EXPECT_THROW(SyncBodyWriter::write(request), EncodingError);
}

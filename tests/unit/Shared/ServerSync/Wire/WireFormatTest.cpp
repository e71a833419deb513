/*
 * Tests how sync and account documents turn into JSON bytes and back through ServerCoding. Two
 * helpers carry much of it: expectRoundTrip encodes a value, decodes the bytes and compares, while
 * decodeError reduces a decode to its error text or the word "decoded" so that tables can compare
 * plain strings. The later tests fix the exact written text, the reading of integers, what error
 * messages may contain and how deep input may nest. They share just the constant kNoon and the
 * sample change from pushedChange, so no test depends on another having run.
 */
#include "Shared/ServerSync/Wire/AccountDocuments.h"
#include "Shared/ServerSync/Wire/ServerCoding.h"
#include "Shared/ServerSync/Wire/SyncDocuments.h"
#include "Shared/ServerSync/Wire/SyncPayloads.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// The 123 milliseconds matter: a writer that dropped the fraction would fail the round trips that
// carry this instant.
const Instant kNoon = Instants::fromMillis(1709640489123); // 2024-03-05T12:08:09.123Z

// Equality is judged on the decoded value rather than on text, so T needs operator==. The encoded
// bytes are printed on failure to show which side lost the data.
template <class T>
void expectRoundTrip(const T& value)
{
    const QByteArray bytes = ServerCoding::encode(value);
    EXPECT_EQ(ServerCoding::decode<T>(bytes), value) << bytes.toStdString();
}

// Catches DecodingError and nothing else, so another exception type escapes and fails the calling
// test. T can't be deduced from the text and has to be named by the caller.
template <class T>
std::string decodeError(const char* json)
{
    try {
        ServerCoding::decode<T>(QByteArray(json));
    } catch (const DecodingError& error) {
        return error.what();
    }
    // Marks success. It shares the return channel with real messages, so callers compare against
    // this exact word.
    return "decoded";
}

// The payload is already in the form the encoder writes, compact and with its keys in order, so it
// comes back byte for byte. A payload such as {"n":1} would return as {"n":1.0} and break the
// round trip.
SyncChange pushedChange()
{
    return SyncChange{"transaction", "ABC", false, kNoon, std::nullopt, std::nullopt, QByteArray(R"({"note":"x"})")};
}

} // namespace

// Documents with optional fields appear both filled and empty where the two paths differ, as with
// the capabilities holding true and then nullopt. Cyrillic, umlauts and emoji check that text
// stays UTF-8, and -12.5, 15000.75 and 1.25 are exact in binary, so comparing doubles by equality
// is sound here.
TEST(WireFormat, EveryDocumentSurvivesARoundTrip)
{
    expectRoundTrip(ServerUser{"u1", "anna@example.com"});
    expectRoundTrip(ServerSession{"a", "r", kNoon, ServerUser{"u1", "anna@example.com"}});
    expectRoundTrip(ServerCapabilities{2, true});
    expectRoundTrip(ServerCapabilities{1, std::nullopt});
    expectRoundTrip(ServerLedger{"L1", "Семья", "owner"});
    expectRoundTrip(LedgerList{{ServerLedger{"L1", "Семья", std::nullopt}, ServerLedger{"L2", "Дача", "member"}}});
    expectRoundTrip(LedgerList{});
    expectRoundTrip(ServerErrorEnvelope{{"forbidden", "No access"}});
    expectRoundTrip(CredentialsBody{"anna@example.com", "pässwörd"});
    expectRoundTrip(RefreshTokenBody{"r"});
    expectRoundTrip(InviteBody{"K7-QP"});
    expectRoundTrip(SyncRequest{42, "DEVICE", {pushedChange()}, false});
    expectRoundTrip(SyncResponse{7, {SyncChange{"rate", "r1", true, kNoon, 3, 9, std::nullopt}}, kNoon, std::nullopt});
    expectRoundTrip(SyncResponse{7, {}, kNoon, false});
    expectRoundTrip(TransactionPayload{-12.5, kNoon, "обед 🍜", "Еда", "fork.knife", "🍔", "orange", false, "expense",
                                       "acc-1", "EUR"});
    expectRoundTrip(TransactionPayload{1, kNoon, "", "", "", "", "", true, "income", std::nullopt, std::nullopt});
    expectRoundTrip(CategoryPayload{"Кофе", "cup.and.saucer", "☕", "brown", "expense", kNoon});
    expectRoundTrip(BudgetPayload{"Еда", "fork.knife", "🍔", 15000.75, kNoon});
    expectRoundTrip(AccountPayload{"Card", "card", "creditcard", "blue", "RUB", kNoon, false, 3});
    expectRoundTrip(AccountPayload{});
    expectRoundTrip(TransferPayload{"a", "b", 100, 1.25, kNoon, "move"});
    expectRoundTrip(TransferPayload{});
    expectRoundTrip(RatePayload{"USD", "RUB", "92.5", kNoon});
    expectRoundTrip(RatePayload{});
}

// The two levels follow different rules. The change's own keys keep a fixed order that isn't
// alphabetical, while the payload is parsed and written again: its spaces go, "a" moves ahead of
// "b", and 1 becomes 1.0.
TEST(WireFormat, ChangeKeysAreWrittenInTheFixedOrderWithThePayloadNested)
{
    SyncChange change = pushedChange();
    change.version = 4;
    change.sequence = 11;
    change.payload = R"( { "b" : [1, true, null], "a" : "x" } )";

    EXPECT_EQ(ServerCoding::encode(change).toStdString(),
              R"({"entity":"transaction","id":"ABC","deleted":false,"updatedAt":"2024-03-05T12:08:09.123Z",)"
              R"("version":4,"sequence":11,"payload":{"a":"x","b":[1.0,true,null]}})");
}

// Three states must stay distinct for the payload: a key holding null gives the four bytes "null",
// a missing key gives nullopt, and an object gives its JSON text. Treating null as absent would
// merge the first two.
TEST(WireFormat, PayloadKeyPresentNullAndAbsentAreToldApart)
{
    const char* withNull = R"({"entity":"setting","id":"s","deleted":false,"updatedAt":"2024-03-05T12:08:09Z","payload":null})";
    const char* without = R"({"entity":"setting","id":"s","deleted":true,"updatedAt":"2024-03-05T12:08:09Z"})";
    const char* nested = R"({"entity":"setting","id":"s","deleted":false,"updatedAt":"2024-03-05T12:08:09Z","payload":{"value":"RUB"}})";

    EXPECT_EQ(ServerCoding::decode<SyncChange>(withNull).payload, QByteArray("null"));
    EXPECT_EQ(ServerCoding::decode<SyncChange>(without).payload, std::nullopt);
    EXPECT_EQ(ServerCoding::decode<SyncChange>(nested).payload, QByteArray(R"({"value":"RUB"})"));

    // The writing side of the same rule: an empty optional leaves its key out altogether, so the
    // names themselves must not occur in the text.
    SyncChange deletion{"budget", "B", true, kNoon, std::nullopt, std::nullopt, std::nullopt};
    const std::string written = ServerCoding::encode(deletion).toStdString();
    EXPECT_EQ(written.find("payload"), std::string::npos);
    EXPECT_EQ(written.find("version"), std::string::npos);
    EXPECT_EQ(written.find("sequence"), std::string::npos);
}

// An empty change list is written as [] and a cursor of 0 as 0, so default-looking values don't
// make keys vanish as empty optionals do.
TEST(WireFormat, ARequestAlwaysCarriesItsFourKeysAndFailsWithAPayloadThatIsNotJson)
{
    EXPECT_EQ(ServerCoding::encode(SyncRequest{0, "D", {}, true}).toStdString(),
              R"({"cursor":0,"deviceId":"D","changes":[],"pull":true})");

    // The payload text stops after the colon. The valid change placed before it shows that one bad
    // payload fails the whole request instead of being dropped from the list.
    SyncChange broken = pushedChange();
    broken.payload = QByteArray(R"({"note":)");
    EXPECT_THROW(ServerCoding::encode(SyncRequest{0, "D", {pushedChange(), broken}, false}), EncodingError);
}

TEST(WireFormat, RequiredOptionalNullAndWrongKinds)
{
    // Each row holds its decode as a callable because the rows name different document types,
    // which one template argument for the whole table couldn't express.
    struct Case {
        const char* name;
        std::function<std::string()> decode;
        std::string expected;
    };
    const std::string ok = "decoded";
    // Null under a required key reads as missing, while null under an optional one is accepted. A
    // value of the wrong kind is an error even for an optional key, as with text under "ledgers".
    // Byte positions count from one: in [1,2] x the stray x is the seventh byte. The row of 300
    // open brackets is also unclosed, yet the nesting error is the one reported, so the depth
    // limit has to stay below 300 for it to hold.
    const std::vector<Case> cases = {
        {"response without hasMore", [] { return decodeError<SyncResponse>(R"({"cursor":1,"changes":[],"serverTime":"2024-01-01T00:00:00Z"})"); }, ok},
        {"response with null hasMore", [] { return decodeError<SyncResponse>(R"({"cursor":1,"changes":[],"serverTime":"2024-01-01T00:00:00Z","hasMore":null})"); }, ok},
        {"response without serverTime", [] { return decodeError<SyncResponse>(R"({"cursor":1,"changes":[]})"); }, "No value for the required key \"serverTime\"."},
        {"response with null cursor", [] { return decodeError<SyncResponse>(R"({"cursor":null,"changes":[],"serverTime":"2024-01-01T00:00:00Z"})"); }, "No value for the required key \"cursor\"."},
        {"response with text cursor", [] { return decodeError<SyncResponse>(R"({"cursor":"5","changes":[],"serverTime":"2024-01-01T00:00:00Z"})"); }, "Expected a 64-bit integer under \"cursor\"."},
        {"response with a bad date in a change", [] { return decodeError<SyncResponse>(R"({"cursor":1,"serverTime":"2024-01-01T00:00:00Z","changes":[{"entity":"x","id":"1","deleted":false,"updatedAt":"yesterday"}]})"); }, "Invalid ISO-8601 date"},
        {"response that is an array", [] { return decodeError<SyncResponse>("[]"); }, "Expected an object for a sync response."},
        {"session without user", [] { return decodeError<ServerSession>(R"({"accessToken":"a","refreshToken":"r","expiresAt":"2024-01-01T00:00:00Z"})"); }, "No value for the required key \"user\"."},
        {"capabilities with unknown keys", [] { return decodeError<ServerCapabilities>(R"({"contract":2,"name":"x"})"); }, ok},
        {"capabilities with a fractional contract", [] { return decodeError<ServerCapabilities>(R"({"contract":2.5})"); }, "Expected a 64-bit integer under \"contract\"."},
        {"capabilities with text ledgers", [] { return decodeError<ServerCapabilities>(R"({"contract":2,"ledgers":"yes"})"); }, "Expected a boolean under \"ledgers\"."},
        {"envelope without message", [] { return decodeError<ServerErrorEnvelope>(R"({"error":{"code":"x"}})"); }, "No value for the required key \"message\"."},
        {"transaction payload without note", [] { return decodeError<TransactionPayload>(R"({"amount":1,"date":"2024-01-01T00:00:00Z","categoryName":"","categoryIcon":"","categoryEmoji":"","categoryColorName":"","isBalanceAdjustment":false,"kindRawValue":"expense"})"); }, "No value for the required key \"note\"."},
        {"rate payload with a numeric rate", [] { return decodeError<RatePayload>(R"({"from":"USD","to":"RUB","rate":92.5})"); }, "Expected a string under \"rate\"."},
        {"rate payload with a text rate", [] { return decodeError<RatePayload>(R"({"from":"USD","to":"RUB","rate":"92.5"})"); }, ok},
        {"empty account payload", [] { return decodeError<AccountPayload>("{}"); }, ok},
        {"account payload that is null", [] { return decodeError<AccountPayload>("null"); }, "Expected an object for an account payload."},
        {"response with a number beyond double", [] { return decodeError<SyncResponse>(R"({"cursor":1e400,"changes":[],"serverTime":"2024-01-01T00:00:00Z"})"); }, "The data couldn't be read because it holds a number out of range."},
        {"transfer payload with a bad optional date", [] { return decodeError<TransferPayload>(R"({"date":"2024-01-01"})"); }, "Invalid ISO-8601 date"},
        {"response that is not JSON", [] { return decodeError<SyncResponse>(R"({"cursor":})"); }, "The data couldn't be read because it isn't valid JSON (at byte 11)."},
        {"response with text after the value", [] { return decodeError<SyncResponse>("[1,2] x"); }, "The data couldn't be read because it isn't valid JSON (at byte 7)."},
        {"response nested too deeply", [] { return decodeError<SyncResponse>(std::string(300, '[').c_str()); }, "The data couldn't be read because it is nested too deeply."},
    };
    // The row name is attached to the failure because the compared strings alone don't identify
    // the case.
    for (const Case& c : cases)
        EXPECT_EQ(c.decode(), c.expected) << c.name;
}

// Whole numbers written as 3.0 or 2E0 must read as integers, since payload numbers are written
// with a fraction. The largest 64-bit value must still be exact: a detour through double would
// round 9223372036854775807 up to 9223372036854775808, the very number the next check expects to
// be refused. 1e300 fits a double but not 64 bits, so it is refused too.
TEST(WireFormat, IntegersThatPassedThroughDoublesReadBack)
{
    EXPECT_EQ(ServerCoding::decode<AccountPayload>(R"({"sortOrder":3.0})").sortOrder, 3);
    EXPECT_EQ(ServerCoding::decode<ServerCapabilities>(R"({"contract":2E0})").contract, 2);
    EXPECT_EQ(ServerCoding::decode<SyncResponse>(R"({"cursor":9223372036854775807,"changes":[],"serverTime":"2024-01-01T00:00:00Z"})").cursor,
              std::numeric_limits<qint64>::max());
    EXPECT_THROW(ServerCoding::decode<SyncResponse>(R"({"cursor":9223372036854775808,"changes":[],"serverTime":"2024-01-01T00:00:00Z"})"),
                 DecodingError);
    EXPECT_THROW(ServerCoding::decode<SyncResponse>(R"({"cursor":1e300,"changes":[],"serverTime":"2024-01-01T00:00:00Z"})"),
                 DecodingError);
}

// Searching for "null" covers the optionals together: none may be written as an explicit null.
// JSON has no notation for NaN or infinity, so encoding must throw, both for a plain double and
// for one held in an optional-bearing document.
TEST(WireFormat, AbsentOptionalsAreLeftOutAndNumbersJsonCannotHoldAreRefused)
{
    const std::string ledger = ServerCoding::encode(ServerLedger{"L", "N", std::nullopt}).toStdString();
    const std::string payload = ServerCoding::encode(
        TransactionPayload{1, kNoon, "", "", "", "", "", false, "expense", std::nullopt, std::nullopt}).toStdString();

    EXPECT_EQ(ledger, R"({"id":"L","name":"N"})");
    EXPECT_EQ(payload.find("accountId"), std::string::npos);
    EXPECT_EQ(payload.find("currency"), std::string::npos);
    EXPECT_EQ(payload.find("null"), std::string::npos);
    EXPECT_THROW(ServerCoding::encode(BudgetPayload{"", "", "", std::nan(""), kNoon}), EncodingError);
    EXPECT_THROW(ServerCoding::encode(TransferPayload{std::nullopt, std::nullopt, INFINITY}), EncodingError);
}

TEST(WireFormat, ReadingFailuresNeverQuoteTheData)
{
    // The text ends inside the token, so the parser fails right where the secret value stands, the
    // likeliest place for a message to echo its input.
    const std::string error = decodeError<ServerSession>(R"({"accessToken":"sekrit-token-1234)");

    // Needed beside the next check, because "decoded" doesn't contain the token either and a
    // wrongly accepted text would pass unnoticed.
    EXPECT_NE(error, "decoded");
    EXPECT_EQ(error.find("sekrit"), std::string::npos) << error;
}

// The limit is inclusive: kMaxNesting levels pass and one more is refused. What counts is depth at
// a given moment, not the number of brackets, and brackets inside a string don't count.
TEST(WireFormat, HostileNestingIsRefusedWithoutExhaustingTheStack)
{
    const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
    const QByteArray allowed = QByteArray(ServerCoding::kMaxNesting, '[') + QByteArray(ServerCoding::kMaxNesting, ']');
    const QByteArray oneTooDeep = "[" + allowed + "]";
    // Opens more than twice kMaxNesting brackets but is never deeper than three: the outer array,
    // an inner array and its object. A counter that forgot to go down on closing brackets would
    // refuse it.
    const QByteArray manyButShallow = "[" + QByteArray("[{}],").repeated(ServerCoding::kMaxNesting) + "[]]";
    const QByteArray bracketsInText = R"({"value":")" + QByteArray(100000, '[') + R"("})";

    EXPECT_THROW(ServerCoding::decodeValue(deep), DecodingError);
    EXPECT_THROW(ServerCoding::decodeValue(oneTooDeep), DecodingError);
    EXPECT_NO_THROW(ServerCoding::decodeValue(allowed));
    EXPECT_NO_THROW(ServerCoding::decodeValue(manyButShallow));
    EXPECT_NO_THROW(ServerCoding::decodeValue(bracketsInText));
}

// Covers the six kinds in one object. The input keys are out of order and 7 has no fraction, so
// the expected text shows both sorting and the 7.0 form.
TEST(JSONValue, ReadsEveryKindAndWritesItBack)
{
    const JSONValue value = ServerCoding::decodeValue(R"({"s":"т","n":7,"f":-0.5,"b":true,"o":{"k":null},"a":[1,"x"]})");

    const JSONValue::Object& object = *value.asObject();
    EXPECT_EQ(*object.at("s").asString(), "т");
    EXPECT_EQ(*object.at("n").asNumber(), 7.0);
    EXPECT_EQ(*object.at("f").asNumber(), -0.5);
    EXPECT_EQ(*object.at("b").asBool(), true);
    EXPECT_TRUE(object.at("o").asObject()->at("k").isNull());
    EXPECT_EQ(object.at("a").asArray()->size(), 2u);
    EXPECT_EQ(object.at("a").kind(), JSONValue::Kind::array);
    EXPECT_EQ(ServerCoding::encodeValue(value).toStdString(),
              R"({"a":[1.0,"x"],"b":true,"f":-0.5,"n":7.0,"o":{"k":null},"s":"т"})");
    // Compares values, not text, so the change from 7 to 7.0 must not alter what is read.
    EXPECT_EQ(ServerCoding::decodeValue(ServerCoding::encodeValue(value)), value);
}

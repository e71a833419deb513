/*
 * Pins down how ServerCoding writes and reads dates, and how it carries payload members that the
 * typed structs don't know. On the way in, extras takes the received text and the typed keys and
 * returns the remaining members as JSON text, or nullopt if there are none. On the way out,
 * payload lays the typed fields over those extras. The payload tests follow that round trip and
 * then its edge cases: conflicts, unusable extras and nothing left to keep.
 */
#include "Shared/ServerSync/Wire/ServerCoding.h"
#include "Shared/ServerSync/Wire/SyncPayloads.h"

#include <gtest/gtest.h>

namespace {

// The 456 microseconds are there to be cut off by the writer, which keeps .123.
const Instant kMoment = Instants::fromMicros(1709640489123456); // 2024-03-05T12:08:09.123456Z

TransactionPayload lunch(const QString& note)
{
    // The date has whole milliseconds, so it survives being written and read back. The two empty
    // optionals at the end are not written, which leaves nine keys.
    return TransactionPayload{250, Instants::fromMillis(1709640489123), note, "Еда", "fork.knife", "", "auto", false, "expense", std::nullopt, std::nullopt};
}

JSONValue::Object objectOf(const QByteArray& bytes)
{
    // The bytes must hold a JSON object, since the pointer is dereferenced unchecked. Returning by
    // value copies the members before the temporary they belong to is destroyed.
    return *ServerCoding::decodeValue(bytes).asObject();
}

} // namespace

TEST(ServerCodingDates, AreWrittenInUtcWithExactlyThreeFractionalDigits)
{
    // Times before 1970 round down, not towards zero: -1 microsecond becomes 23:59:59.999 of the
    // day before, where plain truncation would give 00:00:00.000.
    const std::vector<std::pair<Instant, std::string>> cases = {
        {Instants::fromMicros(0), "1970-01-01T00:00:00.000Z"},
        {kMoment, "2024-03-05T12:08:09.123Z"},
        {Instants::fromMicros(-1), "1969-12-31T23:59:59.999Z"},
        {Instants::distantPast(), "0001-01-01T00:00:00.000Z"},
        {Instants::fromMillis(951782400000), "2000-02-29T00:00:00.000Z"},
    };
    for (const auto& [instant, text] : cases)
        EXPECT_EQ(ServerCoding::dateString(instant), text);
    EXPECT_THROW(ServerCoding::dateString(Instants::fromSeconds(253402300800)), EncodingError); // year 10000
}

TEST(ServerCodingDates, ReadWithOrWithoutFractionAndWithZuluOrAnOffset)
{
    // An offset is subtracted to reach UTC: 07:38:09-04:30 is 12:08:09Z, and 00:08:09+12:00 falls
    // on the previous day. A fraction is read by place value, so .5 is 500 ms, and digits beyond
    // microseconds are dropped.
    const Instant base = Instants::fromSeconds(1709640489); // 2024-03-05T12:08:09Z
    const std::vector<std::pair<std::string, Instant>> accepted = {
        {"2024-03-05T12:08:09Z", base},
        {"2024-03-05T12:08:09.123Z", base + std::chrono::milliseconds(123)},
        {"2024-03-05T12:08:09.5Z", base + std::chrono::milliseconds(500)},
        {"2024-03-05T12:08:09.123456789Z", base + std::chrono::microseconds(123456)},
        {"2024-03-05T15:08:09+03:00", base},
        {"2024-03-05T15:08:09.250+03:00", base + std::chrono::milliseconds(250)},
        {"2024-03-05T07:38:09-04:30", base},
        {"2024-03-06T00:08:09+12:00", base},
        {"2024-02-29T00:00:00Z", Instants::fromSeconds(1709164800)},
    };
    for (const auto& [text, instant] : accepted)
        EXPECT_EQ(ServerCoding::parseDate(text), instant) << text;

    // Refusal is an empty result, not an exception. The last entry looks valid by itself, but its
    // offset moves it to 00:30 on the first day of year 10000.
    const std::vector<std::string> refused = {
        "", "2024-03-05", "2024-03-05 12:08:09Z", "2024-03-05T12:08:09", "2024-03-05T12:08Z",
        "2024-03-05T12:08:09.Z", "2024-03-05T12:08:09+0300", "2024-03-05T12:08:09+03", "2024-03-05T12:08:09z",
        "2024-13-05T12:08:09Z", "2023-02-29T12:08:09Z", "2024-03-05T24:00:00Z", "2024-03-05T12:60:09Z",
        "2024-03-05T12:08:60Z", "2024-03-05T12:08:09ZZ", "2024-3-5T12:08:09Z", "+2024-03-05T12:08:09Z",
        "2024-03-05T12:08:09+24:00", "1709640489", "2024-03-05T12:08:09.123Z\n",
        // Offsets that carry the instant out of the years the writer can write.
        "0000-01-01T00:30:00+01:00", "9999-12-31T23:30:00-01:00",
    };
    for (const std::string& text : refused)
        EXPECT_EQ(ServerCoding::parseDate(text), std::nullopt) << text;
}

TEST(ServerCodingPayloads, UnknownKeysAreKeptAndMergedBackUnderTheTypedFields)
{
    const QByteArray received =
        R"({"amount":250,"date":"2024-03-05T12:08:09Z","note":"old","categoryName":"Еда","categoryIcon":"fork.knife",)"
        R"("categoryEmoji":"","categoryColorName":"auto","isBalanceAdjustment":false,"kindRawValue":"expense",)"
        R"("tags":["lunch",2],"photo":{"id":"p1"}})";

    const std::optional<QByteArray> kept = ServerCoding::extras(received, TransactionPayload::keys());
    ASSERT_TRUE(kept);
    // The kept text is not a copy of the received bytes: keys come out sorted, photo before tags,
    // and the integer 2 becomes 2.0.
    EXPECT_EQ(kept->toStdString(), R"({"photo":{"id":"p1"},"tags":["lunch",2.0]})");

    const JSONValue::Object pushed = objectOf(ServerCoding::payload(lunch("new"), kept));
    EXPECT_EQ(*pushed.at("note").asString(), "new");
    EXPECT_EQ(*pushed.at("photo").asObject()->at("id").asString(), "p1");
    EXPECT_EQ(pushed.at("tags").asArray()->size(), 2u);
    EXPECT_EQ(pushed.size(), 9u + 2u);
    // Decoding ignores the two extra members, so the typed value comes back equal.
    EXPECT_EQ(ServerCoding::decode<TransactionPayload>(ServerCoding::payload(lunch("new"), kept)), lunch("new"));
}

TEST(ServerCodingPayloads, TypedFieldsWinOverKeptOnes)
{
    // The stale amount is a string while the typed one is a number, so the override has to replace
    // the value whatever its type.
    const QByteArray extras = R"({"note":"stale","amount":"1","mood":"ok"})";

    const JSONValue::Object pushed = objectOf(ServerCoding::payload(lunch("fresh"), extras));

    EXPECT_EQ(*pushed.at("note").asString(), "fresh");
    EXPECT_EQ(*pushed.at("amount").asNumber(), 250.0);
    EXPECT_EQ(*pushed.at("mood").asString(), "ok");
}

TEST(ServerCodingPayloads, ExtrasThatAreNotAnObjectAreDroppedQuietly)
{
    const QByteArray plain = ServerCoding::payload(lunch("n"), std::nullopt);

    // Valid JSON of another type and text that doesn't parse are treated alike: the result is byte
    // for byte the payload without extras, and nothing is thrown.
    for (const QByteArray& extras : {QByteArray("[1,2]"), QByteArray("null"), QByteArray("not json"), QByteArray("\"x\"")})
        EXPECT_EQ(ServerCoding::payload(lunch("n"), extras), plain) << extras.toStdString();
}

TEST(ServerCodingPayloads, NoExtrasForKnownKeysOnlyOrPayloadsThatAreNotObjects)
{
    const QSet<QString> known = RatePayload::keys();

    // When every member is known the result is nullopt, not an empty object.
    EXPECT_EQ(ServerCoding::extras(R"({"from":"USD","to":"RUB","rate":"92.5","date":"2024-01-01T00:00:00Z"})", known), std::nullopt);
    EXPECT_EQ(ServerCoding::extras("{}", known), std::nullopt);
    EXPECT_EQ(ServerCoding::extras("null", known), std::nullopt);
    EXPECT_EQ(ServerCoding::extras("[1]", known), std::nullopt);
    EXPECT_EQ(ServerCoding::extras("{broken", known), std::nullopt);
    EXPECT_EQ(ServerCoding::extras(R"({"from":"USD","source":"cbr"})", known), QByteArray(R"({"source":"cbr"})"));
}

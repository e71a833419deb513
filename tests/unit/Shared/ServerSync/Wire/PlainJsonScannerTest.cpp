/*
 * Runs the same JSON bytes through PlainJsonScanner::scan and ServerCoding::parseEvents and
 * compares what each reports. A Recorder handed to a parser turns the callbacks into lines of
 * text, so two runs agree exactly when their vectors of strings are equal. The first test needs
 * both parsers to accept a text and report the same events. The second asks only that scan returns
 * false, even for valid JSON that it leaves to the library.
 */
#include "Shared/ServerSync/Wire/PlainJsonScanner.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

namespace {

// Every event as a line, numbers with their kind and exact bits.
class Recorder final : public ServerCoding::WireEvents {
public:
    std::vector<std::string> events;

    bool null() override { return add("null"); }
    bool boolean(bool v) override { return add(v ? "true" : "false"); }
    // Signed and unsigned get different prefixes, so a scanner that reports 0 through the wrong
    // callback fails although the digits match.
    bool number_integer(number_integer_t v) override { return add("int " + std::to_string(v)); }
    bool number_unsigned(number_unsigned_t v) override { return add("unsigned " + std::to_string(v)); }
    // The bit pattern is written because std::to_string on a double keeps six decimals and would
    // hide a last-bit difference. The source text the library passes along is ignored.
    bool number_float(number_float_t v, const string_t&) override { return add("double " + std::to_string(std::bit_cast<std::uint64_t>(v))); }
    bool string(string_t& v) override { return add("string " + v); }
    bool binary(binary_t&) override { return add("binary"); }
    // The size hint is dropped here and for arrays, so a difference in it goes unnoticed.
    bool start_object(std::size_t) override { return add("{"); }
    bool key(string_t& v) override { return add("key " + v); }
    bool end_object() override { return add("}"); }
    bool start_array(std::size_t) override { return add("["); }
    bool end_array() override { return add("]"); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    // Returns true because a false from a callback tells the parser to stop.
    bool add(std::string line)
    {
        events.push_back(std::move(line));
        return true;
    }
};

QByteArray bytesOf(const std::string& text) { return QByteArray(text.data(), static_cast<qsizetype>(text.size())); }

} // namespace

TEST(PlainJsonScanner, HandsOnTheLibrarysEventsForPlainText)
{
    // The limits sit here: integers of 18 digits and nesting of 256 are still taken.
    const std::vector<std::string> texts = {
        R"({"cursor":7,"changes":[{"entity":"transaction","payload":{"amount":12.34,"note":"","n":null,"t":true,"f":false}}],"hasMore":false})",
        " \t\r\n[ 0 , -0 , -0.0 , 1 , -1 , 999999999999999999 , -999999999999999999 , 0.1 , 2.5e3 , 1E+2 , -1.5e-3 , 1e308 ] \n",
        R"({"ключ":"значение","é":"😀","€":"ࠀ","":"","~":" !#[]{}:,/"})",
        "\"text\"",
        "{}",
        "[[],{},[{}]]",
        "\"\x7f\"",
        std::string(256, '[') + std::string(256, ']'),
    };
    for (const std::string& text : texts) {
        Recorder scanned;
        Recorder parsed;
        std::string error;
        ASSERT_TRUE(PlainJsonScanner::scan(bytesOf(text), scanned)) << text;
        ASSERT_TRUE(ServerCoding::parseEvents(bytesOf(text), parsed, error)) << text;
        EXPECT_EQ(scanned.events, parsed.events) << text;
    }
}

TEST(PlainJsonScanner, GivesUpOnWhatItDoesNotRead)
{
    // Just past those limits, 19 digits are declined even where the value fits 64 bits, and so is
    // nesting of 257. The byte sequences near the end are a bad continuation byte, an overlong
    // form, an encoded surrogate, a code point above U+10FFFF and a cut-off character.
    const std::vector<std::string> texts = {
        // Read by the library.
        R"(["a\nb"])",
        R"({"k\"":1})",
        "[1234567890123456789]",
        "[18446744073709551615]",
        "[1e-400]",
        "\xEF\xBB\xBF[]",
        // Refused by it.
        "[1e400]",
        "",
        "   ",
        "[1,]",
        "{\"a\" 1}",
        "{\"a\":1,}",
        "[01]",
        "[1.]",
        "[.5]",
        "[-]",
        "[1e]",
        "[+1]",
        "[tru]",
        "[nul]",
        "[1] x",
        "[1][2]",
        "{1:2}",
        "[\"a\x01\"]",
        "[\"\xC3\x28\"]",
        "[\"\xC0\xAF\"]",
        "[\"\xED\xA0\x80\"]",
        "[\"\xF4\x90\x80\x80\"]",
        "[\"\xE2\x82\"]",
        "[\"open",
        std::string(257, '[') + std::string(257, ']'),
    };
    for (const std::string& text : texts) {
        Recorder scanned;
        EXPECT_FALSE(PlainJsonScanner::scan(bytesOf(text), scanned)) << text;
    }
}

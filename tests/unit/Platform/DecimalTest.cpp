/*
 * These tests check Decimal's parsing, rounding, conversion, multiplication and division, first on
 * hand-picked values and then on random ones. The fixed cases turn text into a Decimal with dec()
 * and compare its text, exponent or integer value. The random test does the same sums on digit
 * strings with the oracle, rounds those to 38 digits and compares mantissa, exponent and sign. It
 * therefore relies on Decimal keeping a single canonical form for each value.
 */
#include "Platform/Decimal.h"
#include "tests/unit/Platform/DecimalOracle.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace {

// Text that does not parse records a failure and yields zero, so the calling test carries on; an
// ASSERT could not be used in a function that returns a value.
Decimal dec(const char* text)
{
    const std::optional<Decimal> value = Decimal::parse(text);
    EXPECT_TRUE(value.has_value()) << text;
    return value.value_or(Decimal{});
}

// Peels off the lowest digit and puts it in front, so 105 is built as 5, 05, 105. Zero never
// enters the loop and is returned as "0". The sign is not part of the text; expectSameValue checks
// it separately.
std::string mantissaDigits(const Decimal& d)
{
    std::string digits;
    for (Decimal::Mantissa m = d.mantissa(); m != 0; m /= 10)
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(m % 10)));
    return digits.empty() ? "0" : digits;
}

} // namespace

TEST(Decimal, ParsesPosixTextIntoCanonicalForm)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    // Canonical form drops trailing zeros, the plus sign and the minus of zero. In the last case
    // 38 of 42 digits are kept: the dropped 9012 rounds ...678 up to ...679, and four zeros fill
    // the places.
    const Case cases[] = {
        {"92.5", "92.5"},
        {"007", "7"},
        {"92.50", "92.5"},
        {"0.0105", "0.0105"},
        {"-2.5", "-2.5"},
        {"+2.5", "2.5"},
        {"-0", "0"},
        {"0.000", "0"},
        {".5", "0.5"},
        {"5.", "5"},
        {"1e3", "1000"},
        {"1.5E-2", "0.015"},
        {"1e-05", "0.00001"},
        {"1e+22", "10000000000000000000000"},
        // 39 significant digits: the last one rounds half away from zero.
        {"1.00000000000000000000000000000000000005", "1.0000000000000000000000000000000000001"},
        {"1.00000000000000000000000000000000000004", "1"},
        {"99999999999999999999999999999999999999.5", "100000000000000000000000000000000000000"},
        {"123456789012345678901234567890123456789012", "123456789012345678901234567890123456790000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dec(c.text).toString(), c.expected) << c.text;
}

TEST(Decimal, RejectsWhatThePosixLocaleDoesNotRead)
{
    // The whole text has to be a number: blanks are not trimmed, an exponent needs digits, and the
    // last entry is a digit outside ASCII.
    for (const char* text : {"", "-", ".", "1,5", "1.2.3", " 1", "1 ", "1e", "1e+", "e5", "0x10", "1_000", "١"})
        EXPECT_FALSE(Decimal::parse(text).has_value()) << text;
}

TEST(Decimal, RoundsToScaleZeroHalvesAwayFromZero)
{
    struct Case {
        const char* value;
        std::int64_t expected;
    };
    const Case cases[] = {
        {"2.5", 3},      {"-2.5", -3},     {"2.4999999", 2}, {"-2.4999999", -2}, {"0.5", 1},
        {"-0.5", -1},    {"0.4", 0},       {"-0.4", 0},      {"1.5", 2},         {"3.5", 4},
        {"12345.5", 12346}, {"0.00000000000000000000000000000000000000000001", 0},
        {"9.99999999999999999999999999999999999999e-1", 1},
    };
    for (const Case& c : cases) {
        const Decimal rounded = dec(c.value).rounded(0);
        EXPECT_EQ(rounded.toInt64(), c.expected) << c.value;
        // A negative exponent would mean that a fraction had survived the rounding.
        EXPECT_TRUE(rounded.exponent() >= 0) << c.value;
    }
    // 1.005 is held exactly and so is a true half. As a binary double it would lie just below and
    // round to 1.
    EXPECT_EQ(dec("1.005").rounded(2).toString(), "1.01");
    EXPECT_EQ(dec("-1.005").rounded(2).toString(), "-1.01");
    EXPECT_EQ(dec("-0.4").rounded(0), Decimal{}) << "a negative value rounding to zero is plain zero";
}

TEST(Decimal, Int64ConversionTruncatesAndSaturatesOutsideTheRange)
{
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    // The lowest value has a magnitude one above kMax, so it cannot be converted by negating a
    // positive int64.
    EXPECT_EQ(Decimal::fromInt64(kMin).toInt64(), kMin);
    EXPECT_EQ(Decimal::fromInt64(kMax).toInt64(), kMax);
    EXPECT_EQ(dec("9223372036854775808").toInt64(), kMax);
    // This one fits exactly; the next line is one further out and saturates to the same result.
    EXPECT_EQ(dec("-9223372036854775808").toInt64(), kMin);
    EXPECT_EQ(dec("-9223372036854775809").toInt64(), kMin);
    EXPECT_EQ(dec("1e30").toInt64(), kMax);
    EXPECT_EQ(dec("-1e30").toInt64(), kMin);
    // Conversion cuts towards zero, where rounded(0) would give 13.
    EXPECT_EQ(dec("12.99").toInt64(), 12);
    EXPECT_EQ(dec("-12.99").toInt64(), -12);
    EXPECT_EQ(dec("1e-50").toInt64(), 0);
}

TEST(Decimal, ExponentsBeyondTheRangeUnderflowToZeroOrSaturate)
{
    EXPECT_EQ(dec("1e-40000"), Decimal{});
    // Rounded at the smallest exponent rather than dropped.
    EXPECT_EQ(dec("5e-32769").toString(), "1e-32768");
    // Too large a value becomes the largest one there is, 38 nines at the top exponent, and
    // multiplying that by itself stays at the top exponent.
    const Decimal huge = dec("1e40000");
    EXPECT_EQ(huge.exponent(), Decimal::kMaxExponent);
    EXPECT_EQ(mantissaDigits(huge), std::string(38, '9'));
    EXPECT_EQ((huge * huge).exponent(), Decimal::kMaxExponent);
    // Here the exponent's own text is too large for a signed 64-bit integer, so reading it must
    // not wrap round.
    EXPECT_EQ(dec("1e99999999999999999999").exponent(), Decimal::kMaxExponent);
    // Shortest texts of the extreme doubles are well inside the range.
    EXPECT_EQ(dec("1.7976931348623157e308").toString(), "17976931348623157e292");
    EXPECT_EQ(dec("5e-324").toString(), "5e-324");
}

TEST(Decimal, DivisionIsExactWhenTheQuotientEndsAndAbsentForZero)
{
    EXPECT_EQ(dec("9250").dividedBy(dec("92.5"))->toString(), "100");
    EXPECT_EQ(dec("1").dividedBy(dec("4"))->toString(), "0.25");
    EXPECT_EQ(dec("-1").dividedBy(dec("8"))->toString(), "-0.125");
    // The quotient never ends, so digit 39, a 6, rounds digit 38 up to 7; for 1/3 it is a 3 and is
    // dropped.
    EXPECT_EQ(dec("2").dividedBy(dec("3"))->toString(), "0.66666666666666666666666666666666666667");
    EXPECT_EQ(dec("1").dividedBy(dec("3"))->toString(), "0.33333333333333333333333333333333333333");
    EXPECT_EQ(Decimal{}.dividedBy(dec("3")), Decimal{});
    // Division by zero is reported as an empty optional, so callers have to check before using the
    // result.
    EXPECT_FALSE(dec("1").dividedBy(Decimal{}).has_value());
}

TEST(Decimal, ProductRoundsTo38DigitsAndCarriesIntoANewDigit)
{
    // (10^38 − 1) × 9 needs 39 digits; the last one (1) is dropped.
    const Decimal nines = dec("99999999999999999999999999999999999999");
    EXPECT_EQ((nines * dec("9")).toString(), "8" + std::string(37, '9') + "0");
    // 12 × 83333333333333333333333333333333333333 is 38 nines and a 6: rounding up carries into a new digit.
    EXPECT_EQ((dec("12") * dec("83333333333333333333333333333333333333")).toString(), "1" + std::string(39, '0'));
    EXPECT_EQ((dec("-2") * dec("3.5")).toString(), "-7");
    EXPECT_EQ((dec("-2") * dec("-3.5")).toString(), "7");
    EXPECT_EQ(dec("2") * Decimal{}, Decimal{});
}

TEST(Decimal, FromDoubleKeepsTheBinaryValueTo38Digits)
{
    // The double nearest 0.1 continues ...2702118..., and the 8 at digit 39 rounds the end up to
    // 212. Going through the shortest text would give plain 0.1 instead.
    EXPECT_EQ(Decimal::fromDouble(0.1).toString(), "0.10000000000000000555111512312578270212");
    EXPECT_EQ(Decimal::fromDouble(-2.5).toString(), "-2.5");
    // Infinity and NaN have no decimal value and come out as zero, so a caller that must tell them
    // apart has to test the double first.
    EXPECT_EQ(Decimal::fromDouble(std::numeric_limits<double>::infinity()), Decimal{});
    EXPECT_EQ(Decimal::fromDouble(std::numeric_limits<double>::quiet_NaN()), Decimal{});
}

namespace {

std::string randomDigits(std::mt19937_64& rng, int minLength, int maxLength)
{
    std::uniform_int_distribution<int> length(minLength, maxLength);
    std::uniform_int_distribution<int> digit(0, 9);
    std::string digits;
    const int n = length(rng);
    for (int i = 0; i < n; ++i)
        digits.push_back(static_cast<char>('0' + digit(rng)));
    // A leading zero would shorten the number. Replacing it also keeps the result from ever being
    // zero, which the division in the random test depends on.
    if (digits.front() == '0')
        digits.front() = '1';
    // Runs of nines and trailing fives make carries and exact halves likely.
    if (rng() % 4 == 0)
        std::fill(digits.begin() + static_cast<long>(digits.size() / 2), digits.end(), '9');
    // Runs after the nines, so both can apply and give an ending such as 9995.
    if (rng() % 4 == 0)
        digits.back() = '5';
    return digits;
}

void expectSameValue(const Decimal& actual, oracle::Value expected, bool negative, const std::string& what)
{
    // Rounding has to come first: a carry can leave trailing zeros, which canonical() then moves
    // into the exponent to match Decimal's form.
    expected = oracle::canonical(oracle::roundTo38(expected));
    // Zero has no sign in Decimal, so `negative` is ignored here.
    if (expected.digits == "0") {
        EXPECT_EQ(actual, Decimal{}) << what;
        return;
    }
    EXPECT_EQ(mantissaDigits(actual), expected.digits) << what;
    EXPECT_EQ(actual.exponent(), expected.exponent) << what;
    EXPECT_EQ(actual.isNegative(), negative) << what;
}

} // namespace

TEST(Decimal, RandomProductsAndQuotientsMatchExactArithmetic)
{
    // The fixed seed gives the same operands on every run with the same standard library, so a
    // failure can be repeated.
    std::mt19937_64 rng(20240611);
    // Small enough that neither products nor quotients come near Decimal's exponent limits, which
    // the oracle does not model.
    std::uniform_int_distribution<int> exponent(-40, 40);
    for (int i = 0; i < 3000; ++i) {
        const std::string a = randomDigits(rng, 1, 45);
        const std::string b = randomDigits(rng, 1, 45);
        const int ea = exponent(rng);
        const int eb = exponent(rng);
        const bool na = rng() % 2 == 0;
        const bool nb = rng() % 2 == 0;
        const std::string ta = (na ? "-" : "") + a + "e" + std::to_string(ea);
        const std::string tb = (nb ? "-" : "") + b + "e" + std::to_string(eb);
        const Decimal da = dec(ta.c_str());
        const Decimal db = dec(tb.c_str());

        // Parsing keeps 38 digits of each operand; the oracle works from those.
        const oracle::Value va = oracle::roundTo38({a, ea});
        const oracle::Value vb = oracle::roundTo38({b, eb});
        expectSameValue(da, va, na, ta);

        // The oracle's product is exact, up to 76 digits, and is rounded once inside
        // expectSameValue.
        expectSameValue(da * db, {oracle::multiply(va.digits, vb.digits), va.exponent + vb.exponent}, na != nb,
                        ta + " * " + tb);

        // The quotient to 45 more digits than needed, truncated: enough to round at digit 39.
        const auto extra = static_cast<std::int64_t>(45 + vb.digits.size());
        // Appending `extra` zeros scales the numerator, and the exponent below takes them off
        // again. For 1 / 3, extra is 46 and q is 46 threes with exponent -46. Digit 39 alone
        // decides the rounding, so the cut tail cannot change it.
        const oracle::Digits q =
            oracle::divide(va.digits + std::string(static_cast<std::size_t>(extra), '0'), vb.digits);
        expectSameValue(*da.dividedBy(db), {q, va.exponent - vb.exponent - extra}, na != nb, ta + " / " + tb);

        // Halves go away from zero on both sides, so rounding the magnitude and adding the sign
        // afterwards is enough. Many operands exceed 64 bits, so this covers saturation too.
        const oracle::Digits whole = oracle::roundToWhole(oracle::canonical(va));
        EXPECT_EQ(da.rounded(0).toInt64(), oracle::saturatedInt64(whole, na)) << ta;
    }
}

/*
 * Pins the three conversions of Money: rate text to a Decimal, a double amount to 64-bit cents,
 * and cents multiplied or divided by a rate. Tables of chosen cases fix the edges, then random
 * inputs are compared with a second, slower computation built from printf, strtod and the digit
 * strings of the oracle namespace. That second path has to stay free of Money's own code, or both
 * sides could be wrong together. The seeds are fixed, so a failing draw comes back when the same
 * build runs again.
 */
#include "Utilities/Money.h"
#include "tests/unit/Platform/DecimalOracle.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>

TEST(MoneyRate, AcceptsPlainPositiveDecimalsBetweenSpaces)
{
    struct Case {
        QString text;
        const char* expected;
    };
    const Case cases[] = {
        {QStringLiteral("92.5"), "92.5"},
        {QStringLiteral("  92.5\t"), "92.5"},
        {QStringLiteral("\u00A092.5\u2003"), "92.5"}, // no-break and em spaces are space separators
        {QStringLiteral("007"), "7"},
        {QStringLiteral("0.0105"), "0.0105"},
        {QStringLiteral("100"), "100"},
    };
    for (const Case& c : cases) {
        const std::optional<Decimal> rate = Money::rate(c.text);
        // Has to be an ASSERT: the next line dereferences the optional, which is undefined when it
        // is empty.
        ASSERT_TRUE(rate.has_value()) << c.text.toStdString();
        // Comparing text also pins the canonical form: "007" comes back as 7.
        EXPECT_EQ(rate->toString(), c.expected) << c.text.toStdString();
    }
}

TEST(MoneyRate, RejectsEverythingElse)
{
    const QString cases[] = {
        QStringLiteral(".5"),    QStringLiteral("5."),     QStringLiteral("1.2.3"), QStringLiteral("1,5"),
        QStringLiteral("-2"),    QStringLiteral("+2"),     QStringLiteral("1e3"),   QStringLiteral("0"),
        QStringLiteral("0.000"), QStringLiteral(""),       QStringLiteral("   "),   QStringLiteral("9 2"),
        QStringLiteral("92.5\n"), QStringLiteral("\n92.5"), QStringLiteral("١٢"),    QStringLiteral("abc"),
        QStringLiteral("\u000B5"),
    };
    for (const QString& text : cases)
        EXPECT_FALSE(Money::rate(text).has_value()) << text.toStdString();
}

TEST(MoneyCents, ReadsAmountsThroughTheirShortestText)
{
    struct Case {
        double amount;
        std::int64_t expected;
    };
    // The extremes differ: infinity and NaN give 0, while a finite amount too large for 64-bit
    // cents stops at the nearer limit. Halves move away from zero for large amounts too:
    // 123456789012.345 is 12345678901234.5 cents and becomes 12345678901235.
    const Case cases[] = {
        {0.1, 10},
        {19.99, 1999},
        {0.005, 1},
        {-0.005, -1},
        {0.004, 0},
        {10.005, 1001},
        {1.005, 101}, // binary 1.00499999999999989… but written 1.005
        {2.675, 268},
        {0.1 + 0.2, 30}, // 0.30000000000000004
        {-0.0, 0},
        {1e-300, 0},
        {123456789012.345, 12345678901235},
        // From 2^53 up the shortest digits, not the binary value's every digit.
        {4.61168601842739e16, 4611686018427390000},
        {-4.61168601842739e16, -4611686018427390000},
        {7.3e16, 7300000000000000000},
        {9007199254740992.0, 900719925474099200},
        {std::numeric_limits<double>::infinity(), 0},
        {-std::numeric_limits<double>::infinity(), 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {1e300, std::numeric_limits<std::int64_t>::max()},
        {-1e300, std::numeric_limits<std::int64_t>::min()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Money::cents(c.amount), c.expected) << c.amount;
}

TEST(MoneyConvert, MultipliesOrDividesThenRoundsHalvesAwayFromZero)
{
    struct Case {
        std::int64_t cents;
        const char* rate;
        // False multiplies the cents by the rate, true divides them by it.
        bool inverse;
        std::int64_t expected;
    };
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    // Some results traced: 3 * 0.5 = 1.5 gives 2, 1 / 2 = 0.5 gives 1, 1 / 3 gives 0, and 10000 /
    // 0.0105 = 952380.95 gives 952381. The minimum times 1 must survive unchanged, although its
    // magnitude of 2^63 doesn't fit into a positive 64-bit integer.
    const Case cases[] = {
        {10000, "92.5", false, 925000},
        {9250, "92.5", true, 100},
        {1, "0.5", false, 1},
        {-1, "0.5", false, -1},
        {3, "0.5", false, 2},
        {1, "2", true, 1},
        {-1, "2", true, -1},
        {1, "3", true, 0},
        {10000, "0.0105", true, 952381},
        {110, "92", false, 10120},
        {kMax, "2", false, kMax},
        {kMin, "2", false, kMin},
        {kMin, "1", false, kMin},
        {kMin, "0.5", true, kMin},
        {kMax, "0.00000000000000000001", true, kMax},
        {5, "12345678901234567890123456789012345678", false, kMax},
        {5, "12345678901234567890123456789012345678", true, 0},
        {0, "92.5", true, 0},
    };
    for (const Case& c : cases) {
        // The optional is dereferenced unchecked, so the rate text of a case has to be a valid
        // number.
        const Decimal rate = *Decimal::parse(c.rate);
        EXPECT_EQ(Money::convert(c.cents, rate, c.inverse), c.expected)
            << c.cents << (c.inverse ? " / " : " * ") << c.rate;
    }
    // Dividing by a default Decimal has to give 0 and not trap.
    EXPECT_EQ(Money::convert(100, Decimal{}, true), 0);
}

namespace {

// The shortest text that reads back as `amount`, found by trying every precision through printf and
// strtod, independently of the library's own shortest formatting.
std::string shortestText(double amount)
{
    char buffer[64];
    // Seventeen significant digits bring any finite double back, so the loop leaves a matching
    // text in the buffer. %e writes one digit before the point, hence digits - 1: for 1.005 the
    // fourth try matches with 1.005e+00.
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*e", digits - 1, amount);
        if (std::strtod(buffer, nullptr) == amount)
            break;
    }
    return buffer;
}

std::int64_t oracleCents(double amount)
{
    const std::string text = shortestText(amount);
    oracle::Value value = oracle::parse(text);
    // Raising the exponent by two multiplies by 100 without touching a digit, so nothing is lost:
    // 1.005 becomes 100.5, which rounds to 101.
    value.exponent += 2;
    return oracle::saturatedInt64(oracle::roundToWhole(value), amount < 0);
}

std::int64_t oracleConvert(std::int64_t cents, const std::string& rateText, bool inverse)
{
    // The rate is cut to 38 significant digits before use, because the Decimal on the other side
    // of the comparison holds no more than that.
    const oracle::Value rate = oracle::roundTo38(oracle::parse(rateText));
    const oracle::Digits magnitude = oracle::magnitudeDigits(cents);
    oracle::Value exact;
    if (!inverse) {
        exact = {oracle::multiply(magnitude, rate.digits), rate.exponent};
    } else {
        // The division yields whole digits only, so zeros are appended to the dividend first. With
        // 45 more than the divisor's length, a non-zero amount gives at least 45 quotient digits,
        // enough for the 38 that are kept; the exponent takes the zeros back.
        const auto extra = static_cast<std::int64_t>(45 + rate.digits.size());
        exact = {oracle::divide(magnitude + std::string(static_cast<std::size_t>(extra), '0'), rate.digits),
                 -extra - rate.exponent};
    }
    // Two roundings in this order, not one: the first can lift a value just under a half to
    // exactly a half, and the second then takes it up.
    return oracle::saturatedInt64(oracle::roundToWhole(oracle::roundTo38(exact)), cents < 0);
}

std::string randomRate(std::mt19937_64& rng)
{
    std::uniform_int_distribution<int> digit(0, 9);
    auto digits = [&](int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s.push_back(static_cast<char>('0' + digit(rng)));
        return s;
    };
    switch (rng() % 5) {
    case 0: // everyday quotes: 92.5, 0.0105, 1.0843
        // The closing 5 keeps the rate above zero and makes exact halves frequent.
        return std::to_string(rng() % 200) + "." + digits(1 + static_cast<int>(rng() % 4)) + "5";
    case 1: // a small fraction with many leading zeros
        return "0.0000" + digits(static_cast<int>(rng() % 12)) + "1";
    case 2: // long rates, past 38 significant digits too
        return std::to_string(1 + rng() % 999) + "." + digits(static_cast<int>(15 + rng() % 30));
    case 3: // integers, some large
        return std::to_string(1 + rng() % 1000000000000ULL);
    default: // exact halves of simple fractions
        return rng() % 2 ? "0.5" : "2.5";
    }
}

std::int64_t randomCents(std::mt19937_64& rng)
{
    std::int64_t magnitude = 0;
    switch (rng() % 4) {
    case 0:
        magnitude = static_cast<std::int64_t>(rng() % 100000);
        break;
    case 1:
        magnitude = static_cast<std::int64_t>(rng() % 10000000000000LL);
        break;
    case 2:
        // The shift clears the top bit, so the value fits a positive 64-bit integer and its sign
        // can be changed below without overflow.
        magnitude = static_cast<std::int64_t>(rng() >> 1);
        break;
    default:
        magnitude = static_cast<std::int64_t>(2 * (rng() % 50000) + 1); // odd: halves with rates like 0.5
        break;
    }
    return rng() % 2 ? -magnitude : magnitude;
}

} // namespace

TEST(MoneyConvert, RandomAmountsAndRatesMatchExactArithmetic)
{
    std::mt19937_64 rng(7731);
    for (int i = 0; i < 8000; ++i) {
        const std::int64_t cents = randomCents(rng);
        const std::string rateText = randomRate(rng);
        const std::optional<Decimal> rate = Money::rate(QString::fromStdString(rateText));
        if (!rate)
            continue; // an all-zero fraction such as "0.00000"
        for (const bool inverse : {false, true}) {
            // ASSERT ends the test at the first mismatch, so one defect doesn't print thousands of
            // failures.
            ASSERT_EQ(Money::convert(cents, *rate, inverse), oracleConvert(cents, rateText, inverse))
                << cents << (inverse ? " / " : " * ") << rateText;
        }
    }
}

TEST(MoneyCents, RandomAmountsMatchTheirShortestTextExactly)
{
    std::mt19937_64 rng(9001);
    std::uniform_int_distribution<std::int64_t> cents(-100000000000000LL, 100000000000000LL);
    std::uniform_int_distribution<std::int64_t> thousandths(-100000000000LL, 100000000000LL);
    // Powers from 10^-6 to 10^22 reach from far below a cent to well past about 9.2 * 10^16 units,
    // where 64-bit cents end.
    std::uniform_real_distribution<double> exponent(-6, 22);
    for (int i = 0; i < 60000; ++i) {
        double amount = 0;
        switch (i % 5) {
        case 0: // whole cents, the usual case
            amount = static_cast<double>(cents(rng)) / 100.0;
            break;
        case 1: // thousandths: half cents and below
            amount = static_cast<double>(thousandths(rng)) / 1000.0;
            break;
        case 2: // any magnitude, including past the 64-bit range of cents
            amount = std::pow(10.0, exponent(rng)) * (rng() % 2 ? 1 : -1);
            break;
        case 3: // from 2^53 to the end of the 64-bit range of cents, where doubles are whole numbers
            // rng() >> 12 leaves 52 random bits, which scaled by 2^-52 fill the whole fraction
            // after the leading 1. The exponents 53 to 56 then spread the amounts from 2^53 up to
            // just under 2^57.
            amount = std::ldexp(1.0 + std::ldexp(double(rng() >> 12), -52), 53 + int(rng() % 4)) * (rng() % 2 ? 1 : -1);
            break;
        default: // arbitrary bit patterns of finite doubles
            // Draws again on infinity and NaN, for which the decimal text has no digits to
            // compare. memcpy copies the bits without breaking the aliasing rules.
            do {
                const std::uint64_t bits = rng();
                std::memcpy(&amount, &bits, sizeof amount);
            } while (!std::isfinite(amount));
            break;
        }
        ASSERT_EQ(Money::cents(amount), oracleCents(amount)) << amount;
    }
}

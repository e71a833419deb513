#include "Utilities/Money.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace Money {

namespace {

using u128 = unsigned __int128;

bool isTrimmable(QChar c)
{
    // Tabs and the Unicode space separators; line breaks stay and then fail the digit check.
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

std::int64_t saturated(bool negative, u128 magnitude)
{
    constexpr u128 kPositiveLimit = static_cast<u128>(std::numeric_limits<std::int64_t>::max());
    if (negative)
        return magnitude > kPositiveLimit ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(magnitude);
    return magnitude > kPositiveLimit ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(magnitude);
}

// numerator ÷ divisor rounded to a whole number, halves away from zero; in 64 bits when both fit,
// which is the common case and several times faster.
u128 dividedRounded(u128 numerator, u128 divisor)
{
    constexpr u128 k64 = std::numeric_limits<std::uint64_t>::max();
    if (numerator <= k64 && divisor <= k64) {
        const auto n = static_cast<std::uint64_t>(numerator);
        const auto d = static_cast<std::uint64_t>(divisor);
        const std::uint64_t quotient = n / d;
        const std::uint64_t remainder = n % d;
        return quotient + (remainder >= d - remainder ? 1 : 0);
    }
    const u128 quotient = numerator / divisor;
    const u128 remainder = numerator % divisor;
    return quotient + (remainder >= divisor - remainder ? 1 : 0);
}

// magnitude × 10^exponent rounded to a whole number, halves away from zero. `magnitude` is below 10^38.
std::int64_t roundedToWhole(bool negative, u128 magnitude, int exponent)
{
    if (exponent >= 0) {
        if (exponent > 19 || magnitude > std::numeric_limits<std::uint64_t>::max())
            return saturated(negative, std::numeric_limits<u128>::max());
        return saturated(negative, magnitude * Decimal::powerOfTen(exponent));
    }
    if (exponent < -38)
        return 0;
    return saturated(negative, dividedRounded(magnitude, Decimal::powerOfTen(-exponent)));
}

u128 magnitudeOf(std::int64_t value)
{
    return value < 0 ? static_cast<u128>(-(value + 1)) + 1 : static_cast<u128>(value);
}

} // namespace

std::optional<Decimal> rate(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmable(text[begin]))
        ++begin;
    while (end > begin && isTrimmable(text[end - 1]))
        --end;
    if (begin == end)
        return std::nullopt;

    std::string ascii;
    ascii.reserve(static_cast<std::size_t>(end - begin));
    int points = 0;
    for (qsizetype i = begin; i < end; ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'.')
            ++points;
        else if (c < u'0' || c > u'9')
            return std::nullopt;
        ascii.push_back(static_cast<char>(c));
    }
    if (points >= 2 || ascii.front() == '.' || ascii.back() == '.')
        return std::nullopt;

    std::optional<Decimal> value = Decimal::parse(ascii);
    if (!value || value->isZero() || value->isNegative())
        return std::nullopt;
    return value;
}

std::int64_t cents(double amount)
{
    if (!std::isfinite(amount))
        return 0;

    // Most amounts are already the double nearest to a whole number of cents. Below 10^12 two
    // neighbouring doubles are less than a cent apart, so such an amount's shortest text is exactly
    // that number of cents and need not be written out. Any candidate that passes the check is
    // right, so a rough rounding is enough to find it.
    if (std::fabs(amount) < 1e12) {
        const double scaled = amount * 100.0;
        const auto candidate = static_cast<std::int64_t>(scaled + (scaled < 0 ? -0.5 : 0.5));
        if (static_cast<double>(candidate) / 100.0 == amount)
            return candidate;
    }

    // Scientific form: the plain form writes every binary digit of large doubles (from 2^53 up),
    // not the shortest digits that read back as the same double.
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, amount, std::chars_format::scientific);
    std::optional<Decimal> value =
        Decimal::parse(std::string_view(buffer, static_cast<std::size_t>(written.ptr - buffer)));
    if (!value)
        value = Decimal::fromDouble(amount);
    // Times 100 is exact in decimal: a shift of the exponent.
    return Decimal::fromParts(value->isNegative(), value->mantissa(), static_cast<std::int64_t>(value->exponent()) + 2)
        .rounded(0)
        .toInt64();
}

std::int64_t convert(std::int64_t cents, const Decimal& rate, bool inverse)
{
    if (cents == 0 || rate.isZero())
        return 0;

    const bool negative = (cents < 0) != rate.isNegative();
    const u128 magnitude = magnitudeOf(cents);
    const u128 mantissa = rate.mantissa();
    const int exponent = rate.exponent();
    const u128 tenTo19 = Decimal::powerOfTen(19);

    // Fast paths in 128-bit integers for the usual rates. Each gives exactly what the decimal path
    // below gives: a product under 10^38 is exact, and a quotient by a divisor under 10^19 cannot
    // come within a 38-digit rounding step of a half cent unless it is already out of range.
    if (!inverse) {
        u128 product = 0;
        if (!__builtin_mul_overflow(magnitude, mantissa, &product) && product < Decimal::powerOfTen(38))
            return roundedToWhole(negative, product, exponent);
    } else {
        u128 dividend = magnitude;
        u128 divisor = mantissa;
        bool usable = false;
        if (exponent <= 0 && exponent >= -19 && mantissa < tenTo19) {
            dividend = magnitude * Decimal::powerOfTen(-exponent); // below 2^63 · 10^19 < 2^127
            usable = true;
        } else if (exponent > 0 && exponent < 19 && mantissa < tenTo19 / Decimal::powerOfTen(exponent)) {
            divisor = mantissa * Decimal::powerOfTen(exponent);
            usable = true;
        }
        if (usable)
            return saturated(negative, dividedRounded(dividend, divisor));
    }

    const Decimal amount = Decimal::fromInt64(cents);
    const Decimal result = inverse ? *amount.dividedBy(rate) : amount * rate;
    return result.rounded(0).toInt64();
}

} // namespace Money

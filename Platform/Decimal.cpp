/*
 * Computes with decimal numbers held as a sign, a mantissa of at most 38 digits and a power-of-ten
 * exponent. Parsing, multiplication, division and rounding all hand their raw parts to fromParts,
 * which brings them to one normal form. Products and quotients are first formed in 256 bits and
 * cut to 38 digits by fromWide. Dropped digits round halves away from zero, whereas toInt64
 * truncates.
 */
#include "Platform/Decimal.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

using u128 = unsigned __int128;

// The table ends at 10^38 because that is the largest power of ten below 2^128, about 3.4 × 10^38.
constexpr std::array<u128, 39> makePowersOfTen()
{
    std::array<u128, 39> powers{};
    powers[0] = 1;
    for (std::size_t i = 1; i < powers.size(); ++i)
        powers[i] = powers[i - 1] * 10;
    return powers;
}

// 10^0 … 10^38.
constexpr std::array<u128, 39> kPow10 = makePowersOfTen();
// The largest power of ten that fits in 64 bits, hence the steps of 19 digits below.
constexpr std::uint64_t kPow10To19 = 10000000000000000000ULL;

// Zero counts as one digit. The limit of 39 keeps the index inside the table. For 100 the loop
// passes 10 and 100, stops at 1000 and gives 3.
int digitCount(u128 value)
{
    int digits = 1;
    while (digits < 39 && value >= kPow10[digits])
        ++digits;
    return digits;
}

// Wide enough for the exact product of two mantissas and for a dividend scaled to give a
// 39-digit quotient (both below 10^77 < 2^256).
struct U256 {
    std::array<std::uint64_t, 4> w{}; // least significant limb first

    static U256 from(u128 value)
    {
        U256 r;
        r.w[0] = static_cast<std::uint64_t>(value);
        r.w[1] = static_cast<std::uint64_t>(value >> 64);
        return r;
    }

    bool fitsU128() const { return w[2] == 0 && w[3] == 0; }
    // Ignores the two upper limbs, so it gives the whole value only where fitsU128() holds.
    u128 low128() const { return (static_cast<u128>(w[1]) << 64) | w[0]; }

    // Divides in place; returns the remainder.
    std::uint64_t divideSmall(std::uint64_t divisor)
    {
        u128 remainder = 0;
        // Long division by limbs, from the top down. The remainder carried in is below the
        // divisor, so each partial quotient fits in 64 bits.
        for (int i = 3; i >= 0; --i) {
            const u128 current = (remainder << 64) | w[i];
            w[i] = static_cast<std::uint64_t>(current / divisor);
            remainder = current % divisor;
        }
        return static_cast<std::uint64_t>(remainder);
    }

    // Callers guarantee the product stays below 2^256.
    void multiplySmall(std::uint64_t factor)
    {
        u128 carry = 0;
        for (auto& limb : w) {
            // Cannot overflow: the largest product of two 64-bit numbers still leaves room in 128
            // bits for a 64-bit carry.
            const u128 current = static_cast<u128>(limb) * factor + carry;
            limb = static_cast<std::uint64_t>(current);
            carry = current >> 64;
        }
    }

    void multiplyByPowerOfTen(int exponent)
    {
        // Each factor must fit in 64 bits, so an exponent of 45 is applied as 19, 19 and 7.
        while (exponent > 0) {
            const int step = exponent < 19 ? exponent : 19;
            multiplySmall(static_cast<std::uint64_t>(kPow10[step]));
            exponent -= step;
        }
    }

    // Position of the highest set bit plus one, and 0 for zero. The test of each limb also matters
    // because __builtin_clzll is undefined for 0.
    int bitLength() const
    {
        for (int i = 3; i >= 0; --i) {
            if (w[i] != 0)
                return i * 64 + 64 - __builtin_clzll(w[i]);
        }
        return 0;
    }
    bool bit(int i) const { return (w[i / 64] >> (i % 64)) & 1U; }
    void setBit(int i) { w[i / 64] |= std::uint64_t{1} << (i % 64); }
};

// Full product from four 64-bit partial products. The two cross products p01 and p10 sit one limb
// up, so their halves fall into limbs 1 and 2.
U256 multiplyWide(u128 a, u128 b)
{
    const auto a0 = static_cast<std::uint64_t>(a), a1 = static_cast<std::uint64_t>(a >> 64);
    const auto b0 = static_cast<std::uint64_t>(b), b1 = static_cast<std::uint64_t>(b >> 64);
    const u128 p00 = static_cast<u128>(a0) * b0;
    const u128 p01 = static_cast<u128>(a0) * b1;
    const u128 p10 = static_cast<u128>(a1) * b0;
    const u128 p11 = static_cast<u128>(a1) * b1;

    U256 r;
    r.w[0] = static_cast<std::uint64_t>(p00);
    // Three 64-bit terms can carry up to 2 into the next limb, so the sum is kept in 128 bits.
    const u128 middle = (p00 >> 64) + static_cast<std::uint64_t>(p01) + static_cast<std::uint64_t>(p10);
    r.w[1] = static_cast<std::uint64_t>(middle);
    const u128 high = (middle >> 64) + (p01 >> 64) + (p10 >> 64) + static_cast<std::uint64_t>(p11);
    r.w[2] = static_cast<std::uint64_t>(high);
    r.w[3] = static_cast<std::uint64_t>((high >> 64) + (p11 >> 64));
    return r;
}

// Truncating quotient. The divisor is a mantissa (below 10^38 < 2^127), so the running remainder
// shifted by one bit still fits in 128 bits.
U256 divideWide(const U256& dividend, u128 divisor)
{
    U256 quotient;
    u128 remainder = 0;
    // Binary long division from the top bit. For 7 / 2 the remainder goes 1, then 3, which sets
    // bit 1 and leaves 1, then 3 again, which sets bit 0: quotient 3. A zero dividend skips the
    // loop.
    for (int i = dividend.bitLength() - 1; i >= 0; --i) {
        remainder = (remainder << 1) | (dividend.bit(i) ? 1U : 0U);
        if (remainder >= divisor) {
            remainder -= divisor;
            quotient.setBit(i);
        }
    }
    return quotient;
}

// Works on its own copy. A value too wide for 128 bits has at least 39 digits, so taking 19 off
// never leaves zero.
int digitCount(U256 value)
{
    int digits = 0;
    while (!value.fitsU128()) {
        value.divideSmall(kPow10To19);
        digits += 19;
    }
    return digits + digitCount(value.low128());
}

} // namespace

// n indexes the table directly and must lie in 0 to 38.
Decimal::Mantissa Decimal::powerOfTen(int n) { return kPow10[static_cast<std::size_t>(n)]; }

// Rounds to 38 digits, strips trailing zeros, then fits the exponent into its range, in that
// order. For example, 1200 with exponent -2 becomes 12 with exponent 0.
Decimal Decimal::fromParts(bool negative, Mantissa mantissa, std::int64_t exponent)
{
    // A 128-bit mantissa has at most 39 digits: round the 39th away.
    if (mantissa >= kPow10[38]) {
        const auto digit = static_cast<unsigned>(mantissa % 10);
        mantissa /= 10;
        if (digit >= 5)
            ++mantissa;
        ++exponent;
    }
    if (mantissa == kPow10[38]) {
        mantissa = kPow10[37];
        ++exponent;
    }
    // Drops sign and exponent, so there is no negative zero. The stripping loops below also rely
    // on this, as zero would keep them running forever.
    if (mantissa == 0)
        return Decimal{};

    if (mantissa <= std::numeric_limits<std::uint64_t>::max()) {
        // 64-bit division is several times cheaper than 128-bit, and most mantissas fit.
        auto narrow = static_cast<std::uint64_t>(mantissa);
        while (narrow % 10 == 0) {
            narrow /= 10;
            ++exponent;
        }
        mantissa = narrow;
    } else {
        while (mantissa % 10 == 0) {
            mantissa /= 10;
            ++exponent;
        }
    }

    if (exponent < kMinExponent) {
        const std::int64_t shift = kMinExponent - exponent;
        // The mantissa is below 10^38, so losing 39 digits or more leaves less than a tenth of the
        // smallest step.
        if (shift >= 39)
            return Decimal{};
        // Divides by one power less to keep the first dropped digit for rounding. With a shift of
        // 2, 1274 gives 127, whose last digit 7 rounds 12 up to 13.
        u128 kept = mantissa / kPow10[shift - 1];
        const auto digit = static_cast<unsigned>(kept % 10);
        kept /= 10;
        if (digit >= 5)
            ++kept;
        // Rounding may have produced zero or new trailing zeros, so the result is normalised
        // again. The exponent is now the minimum, so this branch is not entered a second time.
        return fromParts(negative, kept, kMinExponent);
    }
    if (exponent > kMaxExponent) {
        // Too large an exponent is traded for zeros in the mantissa while they fit: 12 with an
        // exponent 3 too high becomes 12000. Otherwise the value saturates at the largest
        // magnitude, keeping its sign.
        const std::int64_t shift = exponent - kMaxExponent;
        if (digitCount(mantissa) + shift <= kMaxDigits)
            mantissa *= kPow10[shift];
        else
            mantissa = kPow10[38] - 1;
        exponent = kMaxExponent;
    }

    Decimal result;
    result.m_mantissa = mantissa;
    result.m_exponent = static_cast<int>(exponent);
    result.m_negative = negative;
    return result;
}

namespace {

// Rounds a wide value to 38 digits. Only the first dropped digit decides the rounding (halves go
// away from zero), so the digits below it may be cut off first.
Decimal fromWide(bool negative, U256 value, std::int64_t exponent)
{
    if (value.fitsU128())
        return Decimal::fromParts(negative, value.low128(), exponent);
    // At least 39 digits here. With 45, the exponent grows by 7: the loop cuts off 6 digits and
    // the division by 10 below yields the seventh, which decides the rounding.
    const int digits = digitCount(value);
    exponent += digits - 38;
    for (int drop = digits - 39; drop > 0;) {
        const int step = drop < 19 ? drop : 19;
        value.divideSmall(static_cast<std::uint64_t>(kPow10[step]));
        drop -= step;
    }
    const std::uint64_t roundingDigit = value.divideSmall(10);
    u128 mantissa = value.low128(); // 38 digits now
    // Thirty-eight nines round up to 10^38, one digit too many, which fromParts takes off again.
    if (roundingDigit >= 5)
        ++mantissa;
    return Decimal::fromParts(negative, mantissa, exponent);
}

} // namespace

Decimal Decimal::fromInt64(std::int64_t value)
{
    const bool negative = value < 0;
    // Magnitude without negating INT64_MIN.
    const u128 magnitude = negative ? static_cast<u128>(-(value + 1)) + 1 : static_cast<u128>(value);
    return fromParts(negative, magnitude, 0);
}

// The whole text must match: an optional sign, digits with at most one point, and an optional
// exponent. Spaces are refused, while ".5" and "5." are accepted. "-12.50e3" collects 1250 with
// exponent -2 + 3 = 1, stored as -125 with exponent 2.
std::optional<Decimal> Decimal::parse(std::string_view text)
{
    std::size_t i = 0;
    const std::size_t n = text.size();
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }

    u128 mantissa = 0;
    std::int64_t exponent = 0;
    int significant = 0;
    int roundingDigit = 0;
    bool anyDigit = false;
    bool seenPoint = false;
    for (; i < n; ++i) {
        const char c = text[i];
        if (c == '.') {
            if (seenPoint)
                return std::nullopt;
            seenPoint = true;
            continue;
        }
        if (c < '0' || c > '9')
            break;
        anyDigit = true;
        const int digit = c - '0';
        // Leading zeros use up none of the digit limit, but those after the point still shift the
        // value: "0.005" ends as 5 with exponent -3.
        if (significant == 0 && digit == 0) {
            if (seenPoint)
                --exponent;
        } else if (significant < kMaxDigits) {
            mantissa = mantissa * 10 + static_cast<unsigned>(digit);
            ++significant;
            if (seenPoint)
                --exponent;
        } else {
            // Only the first digit past the limit is kept for rounding. Further digits before the
            // point still scale the number, so each raises the exponent.
            if (significant == kMaxDigits)
                roundingDigit = digit;
            ++significant;
            if (!seenPoint)
                ++exponent;
        }
    }
    if (!anyDigit)
        return std::nullopt;

    if (i < n) {
        if (text[i] != 'e' && text[i] != 'E')
            return std::nullopt;
        ++i;
        bool exponentNegative = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            exponentNegative = text[i] == '-';
            ++i;
        }
        std::int64_t written = 0;
        bool anyExponentDigit = false;
        for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
            anyExponentDigit = true;
            // Far beyond the exponent range already; stop growing so nothing overflows.
            if (written < 1'000'000'000)
                written = written * 10 + (text[i] - '0');
        }
        // Refuses an exponent without digits, as in "1e", and anything left over after it.
        if (!anyExponentDigit || i != n)
            return std::nullopt;
        exponent += exponentNegative ? -written : written;
    }

    // Done here because fromParts never sees the digits cut off above.
    if (roundingDigit >= 5)
        ++mantissa;
    return fromParts(negative, mantissa, exponent);
}

// NaN and infinities become zero. The double's binary value is written out to the full digit
// limit, not its shortest text, so 0.1 keeps its tail 0.1000000000000000055…
Decimal Decimal::fromDouble(double value)
{
    if (!std::isfinite(value))
        return Decimal{};
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, kMaxDigits - 1);
    return parse(std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer))).value_or(Decimal{});
}

Decimal Decimal::operator-() const
{
    Decimal result = *this;
    // Zero keeps its sign unchanged, so negating it does not create a negative zero.
    if (!isZero())
        result.m_negative = !m_negative;
    return result;
}

Decimal operator*(const Decimal& a, const Decimal& b)
{
    if (a.isZero() || b.isZero())
        return Decimal{};
    // 1.5 × -0.2 multiplies 15 by 2 and adds the exponents -1 and -1: 30 with exponent -2,
    // normalised to -3 with exponent -1.
    return fromWide(a.m_negative != b.m_negative, multiplyWide(a.m_mantissa, b.m_mantissa),
                    static_cast<std::int64_t>(a.m_exponent) + b.m_exponent);
}

std::optional<Decimal> Decimal::dividedBy(const Decimal& divisor) const
{
    // Tested before the dividend, so zero divided by zero is absent too.
    if (divisor.isZero())
        return std::nullopt;
    if (isZero())
        return Decimal{};
    // Scale the dividend so that the quotient has at least 39 digits: 38 to keep, one to round on.
    const int scale = 39 + digitCount(divisor.m_mantissa) - digitCount(m_mantissa);
    U256 dividend = U256::from(m_mantissa);
    dividend.multiplyByPowerOfTen(scale);
    // For 1 / 3 the scale is 39: 10^39 / 3 gives 39 threes, and the last is rounded away. The
    // discarded remainder lies below the rounding digit and cannot change the result.
    return fromWide(m_negative != divisor.m_negative, divideWide(dividend, divisor.m_mantissa),
                    static_cast<std::int64_t>(m_exponent) - divisor.m_exponent - scale);
}

// `scale` is the number of decimals kept; a negative one rounds to tens, hundreds and so on. A
// number that already has few enough decimals is returned as it is.
Decimal Decimal::rounded(int scale) const
{
    const std::int64_t dropped = -static_cast<std::int64_t>(m_exponent) - scale;
    if (isZero() || dropped <= 0)
        return *this;
    // The mantissa has at most 38 digits, so dropping 39 or more leaves less than a half.
    if (dropped >= 39)
        return Decimal{};
    u128 kept = 0;
    unsigned digit = 0;
    // Faster route with the same result. The limit of 20 keeps the divisor at 10^19 or less, which
    // fits in 64 bits.
    if (m_mantissa <= std::numeric_limits<std::uint64_t>::max() && dropped <= 20) {
        std::uint64_t narrow = static_cast<std::uint64_t>(m_mantissa) / static_cast<std::uint64_t>(kPow10[dropped - 1]);
        digit = static_cast<unsigned>(narrow % 10);
        kept = narrow / 10;
    } else {
        // 12.345 to two decimals drops one digit: the 5 is read off and 1234 becomes 1235.
        kept = m_mantissa / kPow10[dropped - 1];
        digit = static_cast<unsigned>(kept % 10);
        kept /= 10;
    }
    if (digit >= 5)
        ++kept;
    return fromParts(m_negative, kept, -static_cast<std::int64_t>(scale));
}

// Drops the fraction towards zero, so -2.7 gives -2, and holds values out of range at the nearest
// 64-bit limit.
std::int64_t Decimal::toInt64() const
{
    constexpr u128 kPositiveLimit = static_cast<u128>(std::numeric_limits<std::int64_t>::max());
    constexpr u128 kNegativeLimit = kPositiveLimit + 1;

    u128 magnitude = 0;
    bool saturated = false;
    if (m_exponent >= 0) {
        // Anything of 20 digits or more is beyond 2^63; below that the product cannot overflow.
        if (m_exponent > 19 || m_mantissa > std::numeric_limits<std::uint64_t>::max())
            saturated = true;
        else
            magnitude = m_mantissa * kPow10[m_exponent];
    } else if (-m_exponent <= 38) {
        // With more than 38 decimals the value is below 1, and the magnitude stays 0.
        magnitude = m_mantissa / kPow10[-m_exponent];
    }

    if (m_negative) {
        // A magnitude of exactly 2^63 belongs here as well: it is the minimum itself, but does not
        // fit a positive int64 to be negated.
        if (saturated || magnitude >= kNegativeLimit)
            return std::numeric_limits<std::int64_t>::min();
        return -static_cast<std::int64_t>(magnitude);
    }
    if (saturated || magnitude > kPositiveLimit)
        return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(magnitude);
}

// Writes plain digits for exponents from -60 to 40 and the mantissa with "e" beyond that. The
// forms it produces can be read back by parse.
std::string Decimal::toString() const
{
    if (isZero())
        return "0";
    std::string digits;
    for (u128 m = m_mantissa; m != 0; m /= 10)
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(m % 10)));

    std::string out = m_negative ? "-" : "";
    if (m_exponent >= 0 && m_exponent <= 40) {
        out += digits;
        out.append(static_cast<std::size_t>(m_exponent), '0');
    } else if (m_exponent < 0 && m_exponent >= -60) {
        const auto fractionDigits = static_cast<std::size_t>(-m_exponent);
        // 1234 with exponent -2 has digits on both sides of the point and gives "12.34"; 5 with
        // exponent -3 has too few and is padded to "0.005".
        if (digits.size() > fractionDigits) {
            digits.insert(digits.size() - fractionDigits, ".");
            out += digits;
        } else {
            out += "0.";
            out.append(fractionDigits - digits.size(), '0');
            out += digits;
        }
    } else {
        out += digits + "e" + std::to_string(m_exponent);
    }
    return out;
}

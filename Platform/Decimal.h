#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A base-10 floating decimal: sign × mantissa × 10^exponent with at most 38 significant digits.
// Products and quotients are exact up to 38 significant digits; beyond that they are rounded half
// away from zero. No binary floating point is involved anywhere.
//
// Values are canonical (no trailing zeros in the mantissa, zero is +0 × 10^0), so equal values
// compare equal member by member.
//
// The exponent is kept within [kMinExponent, kMaxExponent]: a result too small for it becomes
// zero (after rounding at the smallest exponent), a result too large saturates at the largest
// representable magnitude. Every double's shortest text fits comfortably inside that range.
class Decimal {
public:
    using Mantissa = unsigned __int128;

    static constexpr int kMaxDigits = 38;
    static constexpr int kMinExponent = -32768;
    static constexpr int kMaxExponent = 32767;

    constexpr Decimal() = default;

    static Decimal fromInt64(std::int64_t value);
    // Builds sign × mantissa × 10^exponent, rounding the mantissa to 38 digits half away from zero.
    static Decimal fromParts(bool negative, Mantissa mantissa, std::int64_t exponent);

    // Reads decimal text the way the POSIX locale does: an optional sign, digits with an optional
    // "." as the decimal point (no grouping), and an optional exponent ("e" or "E", optional sign,
    // digits). Nothing else is allowed, not even surrounding spaces. Digits past the 38th
    // significant one are rounded half away from zero. Absent for anything else.
    static std::optional<Decimal> parse(std::string_view text);

    // The double's binary value to 38 significant digits. Infinities and NaN give zero.
    static Decimal fromDouble(double value);

    // 10^n for n in 0…38.
    static Mantissa powerOfTen(int n);

    bool isZero() const { return m_mantissa == 0; }
    bool isNegative() const { return m_negative; }
    Mantissa mantissa() const { return m_mantissa; }
    int exponent() const { return m_exponent; }

    Decimal operator-() const;
    friend Decimal operator*(const Decimal& a, const Decimal& b);
    // Absent when the divisor is zero.
    std::optional<Decimal> dividedBy(const Decimal& divisor) const;

    // Rounds to `scale` digits after the decimal point with the plain mode: halves away from zero
    // (2.5 → 3, −2.5 → −3).
    Decimal rounded(int scale) const;

    // The integer part (the fraction is dropped toward zero). Values outside the signed 64-bit
    // range saturate at INT64_MIN or INT64_MAX.
    std::int64_t toInt64() const;

    // Plain notation ("-92.5", "0.0105") for moderate exponents, "<digits>e<exponent>" otherwise.
    // parse() reads it back to the same value.
    std::string toString() const;

    friend bool operator==(const Decimal&, const Decimal&) = default;

private:
    Mantissa m_mantissa = 0;
    int m_exponent = 0;
    bool m_negative = false;
};

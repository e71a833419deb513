#pragma once

// Exact decimal arithmetic on digit strings, written independently of Decimal, to check it against.
// Slow and simple on purpose: schoolbook multiplication and long division, one digit at a time.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace oracle {

// A non-negative integer as decimal digits, most significant first, without leading zeros ("0" for zero).
using Digits = std::string;

inline Digits trimmed(Digits d)
{
    const auto first = d.find_first_not_of('0');
    return first == Digits::npos ? Digits("0") : d.substr(first);
}

inline int compare(const Digits& a, const Digits& b)
{
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

inline Digits subtract(const Digits& a, const Digits& b) // a >= b
{
    Digits out = a;
    int borrow = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const std::size_t ia = out.size() - 1 - i;
        int d = (out[ia] - '0') - borrow - (i < b.size() ? b[b.size() - 1 - i] - '0' : 0);
        borrow = d < 0;
        out[ia] = static_cast<char>('0' + (d + 10) % 10);
    }
    return trimmed(out);
}

inline Digits multiply(const Digits& a, const Digits& b)
{
    std::string result(a.size() + b.size(), 0);
    std::vector<int> acc(a.size() + b.size(), 0);
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < b.size(); ++j)
            acc[i + j + 1] += (a[i] - '0') * (b[j] - '0');
    for (std::size_t k = acc.size() - 1; k > 0; --k) {
        acc[k - 1] += acc[k] / 10;
        acc[k] %= 10;
    }
    for (std::size_t k = 0; k < acc.size(); ++k)
        result[k] = static_cast<char>('0' + acc[k]);
    return trimmed(result);
}

inline Digits divide(const Digits& numerator, const Digits& denominator) // truncating
{
    Digits quotient;
    Digits remainder = "0";
    for (char c : numerator) {
        remainder = trimmed(remainder + c);
        int q = 0;
        while (compare(remainder, denominator) >= 0) {
            remainder = subtract(remainder, denominator);
            ++q;
        }
        quotient.push_back(static_cast<char>('0' + q));
    }
    return trimmed(quotient);
}

inline Digits increment(Digits d)
{
    for (std::size_t i = d.size(); i-- > 0;) {
        if (d[i] != '9') {
            ++d[i];
            return d;
        }
        d[i] = '0';
    }
    return "1" + d;
}

// digits × 10^exponent.
struct Value {
    Digits digits = "0";
    std::int64_t exponent = 0;
};

// Keeps 38 significant digits; the first dropped digit decides, halves going up in magnitude.
inline Value roundTo38(Value v)
{
    v.digits = trimmed(v.digits);
    if (v.digits.size() > 38) {
        const bool up = v.digits[38] >= '5';
        v.exponent += static_cast<std::int64_t>(v.digits.size()) - 38;
        v.digits = v.digits.substr(0, 38);
        if (up)
            v.digits = increment(v.digits);
    }
    return v;
}

// Strips trailing zeros into the exponent, for comparing with Decimal's canonical form.
inline Value canonical(Value v)
{
    v.digits = trimmed(v.digits);
    if (v.digits == "0")
        return Value{};
    while (v.digits.size() > 1 && v.digits.back() == '0') {
        v.digits.pop_back();
        ++v.exponent;
    }
    return v;
}

// The whole number nearest to v, halves away from zero, as digits.
inline Digits roundToWhole(const Value& v)
{
    if (v.exponent >= 0)
        return trimmed(v.digits + std::string(static_cast<std::size_t>(v.exponent), '0'));
    const auto fraction = static_cast<std::size_t>(-v.exponent);
    Digits padded = v.digits;
    if (padded.size() < fraction + 1)
        padded.insert(0, fraction + 1 - padded.size(), '0');
    Digits whole = padded.substr(0, padded.size() - fraction);
    if (padded[padded.size() - fraction] >= '5')
        whole = increment(whole);
    return trimmed(whole);
}

inline std::int64_t saturatedInt64(const Digits& magnitude, bool negative)
{
    const Digits limit = negative ? "9223372036854775808" : "9223372036854775807";
    if (compare(magnitude, limit) >= 0)
        return negative ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    const std::int64_t m = std::stoll(magnitude);
    return negative ? -m : m;
}

inline Digits magnitudeDigits(std::int64_t value)
{
    if (value == std::numeric_limits<std::int64_t>::min())
        return "9223372036854775808";
    return std::to_string(value < 0 ? -value : value);
}

// Plain decimal text (digits, an optional ".", an optional exponent "e±n") as an exact value.
inline Value parse(const std::string& text)
{
    Value v;
    std::string digits;
    std::int64_t exponent = 0;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    bool fraction = false;
    for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
        if (text[i] == '.') {
            fraction = true;
            continue;
        }
        digits.push_back(text[i]);
        if (fraction)
            --exponent;
    }
    if (i < text.size())
        exponent += std::stoll(text.substr(i + 1));
    v.digits = trimmed(digits);
    v.exponent = exponent;
    return v;
}

} // namespace oracle

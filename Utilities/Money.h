#pragma once

#include "Platform/Decimal.h"

#include <QString>

#include <cstdint>
#include <optional>

// Exact money: amounts become whole cents through decimal arithmetic, rates become decimals, and
// conversion rounds in one place with one rule (halves away from zero).
namespace Money {

// A rate text as received: plain digits with at most one inner ".", surrounded by nothing but
// spaces or tabs. Absent for anything else and for zero.
std::optional<Decimal> rate(const QString& text);

// The amount (major units) in whole cents, read through its shortest decimal text, so 0.1 is
// exactly 10 cents and 0.005 is 1. A non-finite amount is 0. Beyond the signed 64-bit range the
// result saturates.
std::int64_t cents(double amount);

// cents × rate, or cents ÷ rate when `inverse`, rounded to whole cents. A result beyond the signed
// 64-bit range saturates. Rates come from rate(), which never yields zero; dividing by a zero rate
// gives 0 rather than a made-up number.
std::int64_t convert(std::int64_t cents, const Decimal& rate, bool inverse);

} // namespace Money

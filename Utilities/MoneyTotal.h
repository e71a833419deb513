#pragma once

#include <QString>

#include <cstdint>
#include <set>

// A total in cents of the base currency, with the currencies that had no rate and so were left out.
struct MoneyTotal {
    std::int64_t cents = 0;
    // Upper-case codes.
    std::set<QString> missing;

    friend bool operator==(const MoneyTotal&, const MoneyTotal&) = default;
};

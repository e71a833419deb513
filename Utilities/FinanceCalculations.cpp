#include "Utilities/FinanceCalculations.h"

#include <limits>

namespace FinanceCalculations::detail {

std::int64_t add(std::int64_t a, std::int64_t b)
{
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return sum;
}

std::int64_t negated(std::int64_t value)
{
    return value == std::numeric_limits<std::int64_t>::min() ? std::numeric_limits<std::int64_t>::max() : -value;
}

void addInBase(std::int64_t& total, std::set<QString>& missing, std::int64_t cents, const QString& currency,
               const CurrencyConverter& converter)
{
    if (const std::optional<std::int64_t> converted = converter.toBase(cents, currency))
        total = add(total, *converted);
    else
        missing.insert(currency);
}

} // namespace FinanceCalculations::detail

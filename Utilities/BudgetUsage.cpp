/*
 * Compares spending with a limit in whole cents and words the result for display. `of` turns the
 * limit into cents once, and the later sums work on those integers; doubles return only when an
 * amount is formatted.
 */
#include "Utilities/BudgetUsage.h"

#include "Utilities/CurrencyFormatting.h"
#include "Utilities/Money.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>

namespace {

std::int64_t saturated(__int128 value)
{
    return std::int64_t(std::clamp<__int128>(value, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()));
}

QString money(std::int64_t cents, const QString& code) { return formattedCurrency(static_cast<double>(cents) / 100.0, code); }

} // namespace

std::optional<BudgetUsage> BudgetUsage::of(double limit, std::int64_t spentCents)
{
    const std::int64_t limitCents = Money::cents(limit);
    // The test is on the cents, so a positive limit that Money::cents turns into 0 counts as no
    // limit.
    if (limitCents <= 0)
        return std::nullopt;
    return BudgetUsage{limitCents, spentCents};
}

// Widened before subtracting, because a large limit minus negative spending can pass the 64-bit
// range.
std::int64_t BudgetUsage::remainingCents() const { return saturated(__int128(limitCents) - spentCents); }

std::int64_t BudgetUsage::excessCents() const { return saturated(__int128(spentCents) - limitCents); }

QString BudgetUsage::text(const QString& code) const
{
    if (isOver())
        return QCoreApplication::translate("BudgetUsage", "Превышение %1").arg(money(excessCents(), code));
    return QCoreApplication::translate("BudgetUsage", "Останется %1 из %2").arg(money(remainingCents(), code), money(limitCents, code));
}

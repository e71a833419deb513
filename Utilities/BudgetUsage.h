#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// A category's spending in a month against its limit, both in whole cents of the base currency.
// Every screen that tells whether a limit is exceeded asks here, so they all agree to the cent.
struct BudgetUsage {
    std::int64_t limitCents = 0;
    std::int64_t spentCents = 0;

    // Absent when the limit is not above zero: such a budget sets no limit to exceed.
    static std::optional<BudgetUsage> of(double limit, std::int64_t spentCents);

    // Spending exactly the limit stays within it.
    bool isOver() const { return spentCents > limitCents; }
    // What stays of the limit, or by how much it is exceeded; saturates at the 64-bit range.
    std::int64_t remainingCents() const;
    std::int64_t excessCents() const;

    // "Останется 1 250 ₽ из 5 000 ₽", or "Превышение 350 ₽" once over, in the base currency `code`.
    QString text(const QString& code) const;
};

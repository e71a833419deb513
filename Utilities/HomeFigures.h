#pragma once

#include "Platform/DateInterval.h"
#include "Utilities/CurrencyContext.h"
#include "Utilities/FinancePeriodSummary.h"
#include "Utilities/MoneyTotal.h"
#include "Utilities/TransactionValues.h"
#include "Utilities/TransferValues.h"

#include <cstdint>
#include <vector>

// The home screen's figures, the total balance, one period's summary and the period's spending per
// category name, kept from the finance calculations over the operations' plain values. After a few
// operations changed, the figures move by those operations alone instead of being summed again over
// the whole history.
class HomeFigures {
public:
    void recompute(const std::vector<TransactionValues>& transactions, const std::vector<TransferValues>& transfers,
                   const DateInterval& period, const CurrencyContext& context);

    // Takes out `removed` and puts in `added`, as the operations were before and are after a change.
    // False when that cannot give the figures a recompute would (a currency without a rate leaves,
    // the period moved, the figures were invalidated, or the sums come near the ends of their range);
    // the figures are then unchanged and a recompute is due.
    bool follow(const std::vector<TransactionValues>& removed, const std::vector<TransactionValues>& added,
                const DateInterval& period, const CurrencyContext& context);

    // After a change that is not one of operations (another context, transfers): only a recompute will do.
    void invalidate() { m_valid = false; }

    const MoneyTotal& total() const { return m_total; }
    const FinancePeriodSummary& summary() const { return m_summary; }
    // The period's expenses of the category with exactly this name in whole cents of the base
    // currency, as spending by category counts them (operations without a rate left out).
    std::int64_t spentCents(const QString& categoryName) const;

private:
    MoneyTotal m_total;
    FinancePeriodSummary m_summary;
    std::int64_t m_incomeCents = 0;
    std::int64_t m_expenseCents = 0;
    // By category name number.
    std::vector<std::int64_t> m_spentCents;
    DateInterval m_period{};
    bool m_valid = false;
};

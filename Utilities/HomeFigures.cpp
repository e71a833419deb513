#include "Utilities/HomeFigures.h"

#include "Utilities/FinanceCalculations.h"

#include <cmath>

namespace {

// Far enough inside the signed 64-bit range that no partial sum of a recompute can have stopped at
// its ends, so adding and taking out amounts gives the same figure.
constexpr __int128 kSafeMagnitude = __int128(1) << 61;

bool safe(__int128 value) { return value > -kSafeMagnitude && value < kSafeMagnitude; }

std::int64_t centsOf(double majorUnits) { return std::llround(majorUnits * 100.0); }

} // namespace

void HomeFigures::recompute(const std::vector<TransactionValues>& transactions, const std::vector<TransferValues>& transfers,
                            const DateInterval& period, const CurrencyContext& context)
{
    m_total = FinanceCalculations::totalBalance(transactions, transfers, context);
    m_summary = FinanceCalculations::summary(transactions, period, context);
    m_incomeCents = centsOf(m_summary.income);
    m_expenseCents = centsOf(m_summary.expense);
    m_period = period;
    m_valid = safe(m_total.cents) && safe(m_incomeCents) && safe(m_expenseCents);
}

bool HomeFigures::follow(const std::vector<TransactionValues>& removed, const std::vector<TransactionValues>& added,
                         const DateInterval& period, const CurrencyContext& context)
{
    if (!m_valid || period.start != m_period.start || period.end != m_period.end)
        return false;
    static const std::vector<TransferValues> noTransfers;
    const MoneyTotal out = FinanceCalculations::totalBalance(removed, noTransfers, context);
    const FinancePeriodSummary outOfPeriod = FinanceCalculations::summary(removed, period, context);
    // Whether another operation still lacks that rate is not known here.
    if (!out.missing.empty() || !outOfPeriod.missing.empty())
        return false;
    const MoneyTotal in = FinanceCalculations::totalBalance(added, noTransfers, context);
    const FinancePeriodSummary intoPeriod = FinanceCalculations::summary(added, period, context);

    const __int128 total = __int128(m_total.cents) - out.cents + in.cents;
    const __int128 income = __int128(m_incomeCents) - centsOf(outOfPeriod.income) + centsOf(intoPeriod.income);
    const __int128 expense = __int128(m_expenseCents) - centsOf(outOfPeriod.expense) + centsOf(intoPeriod.expense);
    if (!safe(total) || !safe(income) || !safe(expense) || !safe(in.cents) || !safe(out.cents))
        return false;

    m_total.cents = std::int64_t(total);
    m_total.missing.insert(in.missing.begin(), in.missing.end());
    m_incomeCents = std::int64_t(income);
    m_expenseCents = std::int64_t(expense);
    m_summary.income = static_cast<double>(m_incomeCents) / 100.0;
    m_summary.expense = static_cast<double>(m_expenseCents) / 100.0;
    m_summary.missing.insert(intoPeriod.missing.begin(), intoPeriod.missing.end());
    return true;
}

/*
 * Keeps the running balance, income, expense and spending per category. recompute sums the whole
 * history and sets the baseline; follow then shifts it by the operations taken out and put in,
 * working in local variables and writing the members after its last check, so a refusal leaves the
 * figures untouched. Categories are reached through their name number, an index into one flat
 * vector.
 */
#include "Utilities/HomeFigures.h"

#include "Utilities/FinanceCalculations.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace {

// Far enough inside the signed 64-bit range that no partial sum of a recompute can have stopped at
// its ends, so adding and taking out amounts gives the same figure.
constexpr __int128 kSafeMagnitude = __int128(1) << 61;

bool safe(__int128 value) { return value > -kSafeMagnitude && value < kSafeMagnitude; }

// Rounding recovers the whole cents behind a double: 0.29 * 100.0 comes out just below 29, and
// plain truncation would give 28.
std::int64_t centsOf(double majorUnits) { return std::llround(majorUnits * 100.0); }

// What an operation adds to its category's spending in `period`: nothing unless it is an expense
// that is no balance adjustment; in the base currency, nothing without a rate.
bool spends(const TransactionValues& entry, const DateInterval& period)
{
    return FinanceCalculations::detail::inPeriod(period, entry.date()) && !entry.isBalanceAdjustment()
        && entry.kind() == TransactionKind::expense;
}

// Starting from zero isolates this one entry's contribution, which follow can then add or
// subtract.
std::int64_t spentInBase(const TransactionValues& entry, FinanceCalculations::detail::CurrencyMemo& memo)
{
    std::int64_t cents = 0;
    std::set<QString> ignored;
    memo.addInBase(cents, ignored, entry.cents(), entry);
    return cents;
}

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

    m_spentCents.clear();
    FinanceCalculations::detail::CurrencyMemo memo(context);
    std::set<QString> ignored;
    for (const TransactionValues& entry : transactions) {
        if (!spends(entry, period))
            continue;
        // Grows on demand: number 7 with 3 slots resizes to 8, and the new slots start at zero. It
        // has to come before the indexing below.
        if (entry.categoryNameNumber() >= m_spentCents.size())
            m_spentCents.resize(std::size_t(entry.categoryNameNumber()) + 1, 0);
        memo.addInBase(m_spentCents[entry.categoryNameNumber()], ignored, entry.cents(), entry);
    }
    m_valid = m_valid && std::all_of(m_spentCents.begin(), m_spentCents.end(), safe);
}

std::int64_t HomeFigures::spentCents(const QString& categoryName) const
{
    // A number past the end belongs to a name without counted spending in the period.
    const std::uint32_t number = TransactionValues::categoryNameNumber(categoryName);
    return number < m_spentCents.size() ? m_spentCents[number] : 0;
}

bool HomeFigures::follow(const std::vector<TransactionValues>& removed, const std::vector<TransactionValues>& added,
                         const DateInterval& period, const CurrencyContext& context)
{
    if (!m_valid || period.start != m_period.start || period.end != m_period.end)
        return false;
    // Transfers are not part of such a change; their share stays inside m_total, so both
    // differences are taken without them.
    static const std::vector<TransferValues> noTransfers;
    const MoneyTotal out = FinanceCalculations::totalBalance(removed, noTransfers, context);
    const FinancePeriodSummary outOfPeriod = FinanceCalculations::summary(removed, period, context);
    // Whether another operation still lacks that rate is not known here.
    if (!out.missing.empty() || !outOfPeriod.missing.empty())
        return false;
    const MoneyTotal in = FinanceCalculations::totalBalance(added, noTransfers, context);
    const FinancePeriodSummary intoPeriod = FinanceCalculations::summary(added, period, context);

    // 128 bits keep the intermediate steps from overflowing before the check. Income of 50000
    // cents with 120.00 taken out and 150.00 put in becomes 50000 - 12000 + 15000 = 53000.
    const __int128 total = __int128(m_total.cents) - out.cents + in.cents;
    const __int128 income = __int128(m_incomeCents) - centsOf(outOfPeriod.income) + centsOf(intoPeriod.income);
    const __int128 expense = __int128(m_expenseCents) - centsOf(outOfPeriod.expense) + centsOf(intoPeriod.expense);
    // The sums in and out are tested by themselves too, since two huge ones could cancel into a
    // modest total.
    if (!safe(total) || !safe(income) || !safe(expense) || !safe(in.cents) || !safe(out.cents))
        return false;

    // The few categories these operations move, with their sums after the move.
    std::map<std::uint32_t, __int128> spent;
    FinanceCalculations::detail::CurrencyMemo memo(context);
    // The first touch of a category seeds its sum from m_spentCents and later ones build on it: at
    // 3000 cents, an expense edited from 500 to 700 gives 3000 - 500 + 700 = 3200.
    const auto move = [&](const TransactionValues& entry, int sign) {
        if (!spends(entry, period))
            return;
        const std::uint32_t number = entry.categoryNameNumber();
        const auto at = spent.try_emplace(number, number < m_spentCents.size() ? m_spentCents[number] : 0).first;
        at->second += sign * __int128(spentInBase(entry, memo));
    };
    for (const TransactionValues& entry : removed)
        move(entry, -1);
    for (const TransactionValues& entry : added)
        move(entry, 1);
    if (!std::all_of(spent.begin(), spent.end(), [](const auto& sum) { return safe(sum.second); }))
        return false;
    for (const auto& [number, sum] : spent) {
        if (number >= m_spentCents.size())
            m_spentCents.resize(std::size_t(number) + 1, 0);
        m_spentCents[number] = std::int64_t(sum);
    }

    m_total.cents = std::int64_t(total);
    m_total.missing.insert(in.missing.begin(), in.missing.end());
    m_incomeCents = std::int64_t(income);
    m_expenseCents = std::int64_t(expense);
    // Dividing the cents anew, rather than adding to the doubles, keeps repeated moves from piling
    // up fractions.
    m_summary.income = static_cast<double>(m_incomeCents) / 100.0;
    m_summary.expense = static_cast<double>(m_expenseCents) / 100.0;
    m_summary.missing.insert(intoPeriod.missing.begin(), intoPeriod.missing.end());
    return true;
}

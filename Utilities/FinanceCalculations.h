#pragma once

#include "Models/TransactionKind.h"
#include "Platform/DateInterval.h"
#include "Utilities/CategorySpending.h"
#include "Utilities/CurrencyContext.h"
#include "Utilities/FinancePeriodSummary.h"
#include "Utilities/Money.h"
#include "Utilities/MoneyTotal.h"
#include "Utilities/TextCase.h"

#include <QHash>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

// The figures the screens show, from operations and transfers, all in signed 64-bit cents.
//
// Every function takes any range of operations (LedgerEntry-like objects, or pointers to them such
// as the std::shared_ptr results of a live query) and of transfers (LedgerTransfer-like), and makes
// one pass over them. Each amount is turned into cents first and converted on its own, so the
// total is the sum of rounded conversions, as a bank statement adds them up. Sums that would leave
// the signed 64-bit range stop at its ends instead of wrapping.
namespace FinanceCalculations {

namespace detail {

template <class Item>
decltype(auto) element(const Item& item)
{
    if constexpr (requires { *item; })
        return (*item);
    else
        return (item);
}

std::int64_t add(std::int64_t a, std::int64_t b);
std::int64_t negated(std::int64_t value);

template <class Entry>
std::int64_t signedCents(const Entry& entry)
{
    const std::int64_t cents = Money::cents(entry.amount());
    return entry.kind() == TransactionKind::income ? cents : negated(cents);
}

// The interval is half-open: its start belongs to it, its end does not.
inline bool inPeriod(const DateInterval& interval, Instant date) { return interval.start <= date && date < interval.end; }

// Adds `cents` of `currency` (upper case) to `total` in the base currency, or notes the currency as
// missing a rate.
void addInBase(std::int64_t& total, std::set<QString>& missing, std::int64_t cents, const QString& currency,
               const CurrencyConverter& converter);

template <class Entry>
QString currencyOf(const Entry& entry, const CurrencyContext& context)
{
    return context.currency(entry.currency(), entry.accountID());
}

} // namespace detail

// All operations (balance adjustments included) and both legs of every transfer, in the base
// currency. Amounts in currencies without a rate are left out and their codes listed in `missing`.
template <class Entries, class Transfers>
MoneyTotal totalBalance(const Entries& transactions, const Transfers& transfers, const CurrencyContext& context)
{
    MoneyTotal total;
    const CurrencyConverter& converter = context.converter();
    for (const auto& item : transactions) {
        const auto& entry = detail::element(item);
        detail::addInBase(total.cents, total.missing, detail::signedCents(entry), detail::currencyOf(entry, context),
                          converter);
    }
    for (const auto& item : transfers) {
        const auto& transfer = detail::element(item);
        const auto& toAmount = transfer.toAmount();
        detail::addInBase(total.cents, total.missing, Money::cents(toAmount ? *toAmount : transfer.amount()),
                          context.accountCurrency(transfer.toAccountID()), converter);
        detail::addInBase(total.cents, total.missing, detail::negated(Money::cents(transfer.amount())),
                          context.accountCurrency(transfer.fromAccountID()), converter);
    }
    return total;
}

// The balance of one account in its own currency: nothing is converted and the operations' own
// currencies are not looked at. Ids compare in lower case.
template <class Entries, class Transfers>
std::int64_t accountBalance(const QString& accountID, const Entries& transactions, const Transfers& transfers)
{
    const QString key = TextCase::lower(accountID);
    std::int64_t sum = 0;
    for (const auto& item : transactions) {
        const auto& entry = detail::element(item);
        const auto& id = entry.accountID();
        if (id && TextCase::lower(*id) == key)
            sum = detail::add(sum, detail::signedCents(entry));
    }
    for (const auto& item : transfers) {
        const auto& transfer = detail::element(item);
        if (TextCase::lower(transfer.toAccountID()) == key) {
            const auto& toAmount = transfer.toAmount();
            sum = detail::add(sum, Money::cents(toAmount ? *toAmount : transfer.amount()));
        }
        if (TextCase::lower(transfer.fromAccountID()) == key)
            sum = detail::add(sum, detail::negated(Money::cents(transfer.amount())));
    }
    return sum;
}

// Per currency, the unconverted balance of the operations without an account (an empty id is an
// account). A currency whose operations cancel out keeps its entry at 0.
template <class Entries>
std::map<QString, std::int64_t> unassignedBalances(const Entries& transactions, const CurrencyContext& context)
{
    std::map<QString, std::int64_t> balances;
    for (const auto& item : transactions) {
        const auto& entry = detail::element(item);
        if (entry.accountID())
            continue;
        std::int64_t& slot = balances[detail::currencyOf(entry, context)];
        slot = detail::add(slot, detail::signedCents(entry));
    }
    return balances;
}

// Income and expense in [interval.start, interval.end) in the base currency, balance adjustments
// left out.
template <class Entries>
FinancePeriodSummary summary(const Entries& transactions, const DateInterval& interval, const CurrencyContext& context)
{
    std::int64_t income = 0;
    std::int64_t expense = 0;
    FinancePeriodSummary result;
    const CurrencyConverter& converter = context.converter();
    for (const auto& item : transactions) {
        const auto& entry = detail::element(item);
        if (!detail::inPeriod(interval, entry.date()) || entry.isBalanceAdjustment())
            continue;
        detail::addInBase(entry.kind() == TransactionKind::income ? income : expense, result.missing,
                          Money::cents(entry.amount()), detail::currencyOf(entry, context), converter);
    }
    result.income = static_cast<double>(income) / 100.0;
    result.expense = static_cast<double>(expense) / 100.0;
    return result;
}

// Expenses in [interval.start, interval.end) grouped by exact category name, largest first (equal
// amounts keep the order in which their categories first appear). Operations without a rate are
// left out silently. Reads the category fields of FinanceTransaction records.
template <class Transactions>
std::vector<CategorySpending> spendingByCategory(const Transactions& transactions, const DateInterval& interval,
                                                 const CurrencyContext& context)
{
    std::vector<CategorySpending> rows;
    std::vector<std::int64_t> sums;
    QHash<QString, std::size_t> rowOfName;
    std::set<QString> ignoredMissing;
    const CurrencyConverter& converter = context.converter();
    for (const auto& item : transactions) {
        const auto& transaction = detail::element(item);
        if (transaction.kind() == TransactionKind::income || transaction.isBalanceAdjustment()
            || !detail::inPeriod(interval, transaction.date()))
            continue;
        auto row = rowOfName.constFind(transaction.categoryName());
        if (row == rowOfName.cend()) {
            row = rowOfName.insert(transaction.categoryName(), rows.size());
            rows.push_back(CategorySpending{transaction.categoryName(), transaction.categoryIcon(),
                                            transaction.categoryEmoji(), transaction.categoryColorName(), 0});
            sums.push_back(0);
        }
        detail::addInBase(sums[row.value()], ignoredMissing, Money::cents(transaction.amount()),
                          detail::currencyOf(transaction, context), converter);
    }
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].amount = static_cast<double>(sums[i]) / 100.0;
    std::stable_sort(rows.begin(), rows.end(),
                     [](const CategorySpending& a, const CategorySpending& b) { return a.amount > b.amount; });
    return rows;
}

} // namespace FinanceCalculations

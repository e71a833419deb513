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
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <ranges>
#include <set>
#include <type_traits>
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

// Live-query results are pointers to records spread over the heap, and the figures read a few
// fields of each, the texts behind them included. Loading them some records ahead lets the loop run
// at arithmetic speed instead of waiting on memory at every record. These are hints only: any
// record layout gives the same results.
constexpr std::size_t kPrefetchDistance = 16;

enum class Reads {
    // Most fields of every record, and the currency and account texts.
    wholeRecords,
    // Mostly the date, to pick a few records out of many: only the record's first lines, where the
    // date sits next to the amount. The few records picked wait for the rest.
    leadingLines,
};

// Raw and smart pointers to records; plain records need no loading ahead.
template <class Item>
concept RecordPointer = std::is_pointer_v<Item> || requires(const Item& item) { item.operator->(); };

template <class Item>
void prefetchRecord(const Item& item, Reads reads)
{
    if constexpr (RecordPointer<Item>) {
        const auto* record = std::to_address(item);
        if (!record)
            return;
        const char* first = reinterpret_cast<const char*>(record);
        const std::size_t size = sizeof(*record);
        const std::size_t bytes = reads == Reads::wholeRecords ? size : std::min<std::size_t>(128, size);
        for (std::size_t offset = 0; offset < bytes; offset += 64)
            __builtin_prefetch(first + offset);
    }
}

// Second step, once the record itself has arrived: the texts it points to.
template <class Item>
void prefetchTexts(const Item& item)
{
    if constexpr (RecordPointer<Item>) {
        const auto* record = std::to_address(item);
        if (!record)
            return;
        if constexpr (requires { record->currency(); record->accountID(); }) {
            if (const auto& currency = record->currency())
                __builtin_prefetch(currency->constData());
            if (const auto& account = record->accountID())
                __builtin_prefetch(account->constData());
        }
        // A stored operation reads its kind from this text.
        if constexpr (requires { record->kindRawValue().constData(); })
            __builtin_prefetch(record->kindRawValue().constData());
    }
}

// Calls body(element) for every item, in order.
template <class Range, class Body>
void forEach(const Range& items, Reads reads, Body&& body)
{
    if constexpr (std::ranges::random_access_range<const Range> && std::ranges::sized_range<const Range>) {
        const auto first = std::ranges::begin(items);
        const auto count = static_cast<std::size_t>(std::ranges::size(items));
        for (std::size_t i = 0; i < count; ++i) {
            if (i + kPrefetchDistance < count)
                prefetchRecord(first[static_cast<std::ptrdiff_t>(i + kPrefetchDistance)], reads);
            if (reads == Reads::wholeRecords && i + kPrefetchDistance / 2 < count)
                prefetchTexts(first[static_cast<std::ptrdiff_t>(i + kPrefetchDistance / 2)]);
            body(element(first[static_cast<std::ptrdiff_t>(i)]));
        }
    } else {
        for (const auto& item : items)
            body(element(item));
    }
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

// What the currency of an operation comes to in one context: its code, and how amounts in it
// reach the base. Operations share their texts (a store hands out each distinct code and account id
// once), so a few slots keyed by where those texts live spare the lookups, case checks and rate
// search on almost every operation; an operation with texts of its own only misses. Gives exactly
// what CurrencyContext::currencyRef and CurrencyConverter::toBase give.
class CurrencyMemo {
public:
    explicit CurrencyMemo(const CurrencyContext& context) : m_context(context) {}

    template <class Entry>
    const QString& currency(const Entry& entry)
    {
        return slotFor(entry.currency(), entry.accountID()).code;
    }

    // Adds `cents` in the entry's currency to `total` in the base, or notes the currency as missing a rate.
    template <class Entry>
    void addInBase(std::int64_t& total, std::set<QString>& missing, std::int64_t cents, const Entry& entry)
    {
        const Slot& slot = slotFor(entry.currency(), entry.accountID());
        if (slot.rate == nullptr && !slot.isBase && cents != 0)
            missing.insert(slot.code);
        else
            total = add(total, slot.isBase || cents == 0 ? cents : Money::convert(cents, slot.rate->rate, slot.rate->inverse));
    }

private:
    struct Slot {
        const QChar* own = nullptr;
        qsizetype ownSize = -1;
        const QChar* account = nullptr;
        qsizetype accountSize = -1;
        bool filled = false;
        QString scratch;
        QString code;
        bool isBase = false;
        const CurrencyConverter::Rate* rate = nullptr;
    };

    Slot& slotFor(const std::optional<QString>& own, const std::optional<QString>& account);

    const CurrencyContext& m_context;
    std::array<Slot, 64> m_slots;
};

// One running sum per account id in lower case. Operations share their id texts, so a few slots
// keyed by where a text lives find its sum without lower-casing or hashing it again; an id with a
// text of its own only misses. A slot holds on to its text, so that the place cannot be taken by
// another text meanwhile. References stay valid while sums are added.
class AccountSums {
public:
    std::int64_t& of(const QString& id);
    QHash<QString, std::int64_t> byAccount() const;

private:
    struct Slot {
        QString text;
        std::int64_t* sum = nullptr;
    };
    std::array<Slot, 64> m_slots;
    std::deque<std::pair<QString, std::int64_t>> m_sums;
    QHash<QString, std::int64_t*> m_sumOfID;
};

} // namespace detail

// All operations (balance adjustments included) and both legs of every transfer, in the base
// currency. Amounts in currencies without a rate are left out and their codes listed in `missing`.
template <class Entries, class Transfers>
MoneyTotal totalBalance(const Entries& transactions, const Transfers& transfers, const CurrencyContext& context)
{
    MoneyTotal total;
    const CurrencyConverter& converter = context.converter();
    detail::CurrencyMemo memo(context);
    detail::forEach(transactions, detail::Reads::wholeRecords, [&](const auto& entry) {
        memo.addInBase(total.cents, total.missing, detail::signedCents(entry), entry);
    });
    detail::forEach(transfers, detail::Reads::wholeRecords, [&](const auto& transfer) {
        const auto& toAmount = transfer.toAmount();
        detail::addInBase(total.cents, total.missing, Money::cents(toAmount ? *toAmount : transfer.amount()),
                          context.accountCurrencyRef(transfer.toAccountID()), converter);
        detail::addInBase(total.cents, total.missing, detail::negated(Money::cents(transfer.amount())),
                          context.accountCurrencyRef(transfer.fromAccountID()), converter);
    });
    return total;
}

// The balance of one account in its own currency: nothing is converted and the operations' own
// currencies are not looked at. Ids compare in lower case.
template <class Entries, class Transfers>
std::int64_t accountBalance(const QString& accountID, const Entries& transactions, const Transfers& transfers)
{
    const QString key = TextCase::lower(accountID);
    std::int64_t sum = 0;
    detail::forEach(transactions, detail::Reads::wholeRecords, [&](const auto& entry) {
        const auto& id = entry.accountID();
        if (id && TextCase::same(TextCase::lower(*id), key))
            sum = detail::add(sum, detail::signedCents(entry));
    });
    detail::forEach(transfers, detail::Reads::wholeRecords, [&](const auto& transfer) {
        if (TextCase::same(TextCase::lower(transfer.toAccountID()), key)) {
            const auto& toAmount = transfer.toAmount();
            sum = detail::add(sum, Money::cents(toAmount ? *toAmount : transfer.amount()));
        }
        if (TextCase::same(TextCase::lower(transfer.fromAccountID()), key))
            sum = detail::add(sum, detail::negated(Money::cents(transfer.amount())));
    });
    return sum;
}

// accountBalance of every account id found among the operations and transfers, in one pass, keyed
// by the id in lower case.
template <class Entries, class Transfers>
QHash<QString, std::int64_t> accountBalances(const Entries& transactions, const Transfers& transfers)
{
    detail::AccountSums sums;
    detail::forEach(transactions, detail::Reads::wholeRecords, [&](const auto& entry) {
        if (const auto& id = entry.accountID()) {
            std::int64_t& sum = sums.of(*id);
            sum = detail::add(sum, detail::signedCents(entry));
        }
    });
    detail::forEach(transfers, detail::Reads::wholeRecords, [&](const auto& transfer) {
        const auto& toAmount = transfer.toAmount();
        std::int64_t& to = sums.of(transfer.toAccountID());
        to = detail::add(to, Money::cents(toAmount ? *toAmount : transfer.amount()));
        std::int64_t& from = sums.of(transfer.fromAccountID());
        from = detail::add(from, detail::negated(Money::cents(transfer.amount())));
    });
    return sums.byAccount();
}

// Per currency, the unconverted balance of the operations without an account (an empty id is an
// account). A currency whose operations cancel out keeps its entry at 0.
template <class Entries>
std::map<QString, std::int64_t> unassignedBalances(const Entries& transactions, const CurrencyContext& context)
{
    std::map<QString, std::int64_t> balances;
    detail::CurrencyMemo memo(context);
    detail::forEach(transactions, detail::Reads::wholeRecords, [&](const auto& entry) {
        if (entry.accountID())
            return;
        std::int64_t& slot = balances[memo.currency(entry)];
        slot = detail::add(slot, detail::signedCents(entry));
    });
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
    detail::CurrencyMemo memo(context);
    // The home screen asks for one month out of years of history.
    detail::forEach(transactions, detail::Reads::leadingLines, [&](const auto& entry) {
        if (!detail::inPeriod(interval, entry.date()) || entry.isBalanceAdjustment())
            return;
        memo.addInBase(entry.kind() == TransactionKind::income ? income : expense, result.missing, Money::cents(entry.amount()),
                       entry);
    });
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
    detail::CurrencyMemo memo(context);
    detail::forEach(transactions, detail::Reads::wholeRecords, [&](const auto& transaction) {
        if (!detail::inPeriod(interval, transaction.date()) || transaction.isBalanceAdjustment()
            || transaction.kind() == TransactionKind::income)
            return;
        auto row = rowOfName.constFind(transaction.categoryName());
        if (row == rowOfName.cend()) {
            row = rowOfName.insert(transaction.categoryName(), rows.size());
            rows.push_back(CategorySpending{transaction.categoryName(), transaction.categoryIcon(),
                                            transaction.categoryEmoji(), transaction.categoryColorName(), 0});
            sums.push_back(0);
        }
        memo.addInBase(sums[row.value()], ignoredMissing, Money::cents(transaction.amount()), transaction);
    });
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].amount = static_cast<double>(sums[i]) / 100.0;
    std::stable_sort(rows.begin(), rows.end(),
                     [](const CategorySpending& a, const CategorySpending& b) { return a.amount > b.amount; });
    return rows;
}

} // namespace FinanceCalculations

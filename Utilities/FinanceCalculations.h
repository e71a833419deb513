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
#include <limits>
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

inline std::int64_t add(std::int64_t a, std::int64_t b)
{
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return sum;
}

inline std::int64_t negated(std::int64_t value)
{
    return value == std::numeric_limits<std::int64_t>::min() ? std::numeric_limits<std::int64_t>::max() : -value;
}

// Plain values hold their amount in cents already.
template <class Entry>
std::int64_t centsOf(const Entry& entry)
{
    if constexpr (requires { entry.cents(); })
        return entry.cents();
    else
        return Money::cents(entry.amount());
}

template <class Entry>
std::int64_t signedCents(const Entry& entry)
{
    const std::int64_t cents = centsOf(entry);
    return entry.kind() == TransactionKind::income ? cents : negated(cents);
}

template <class Entry>
bool hasAccount(const Entry& entry)
{
    if constexpr (requires { entry.accountNumber(); })
        return entry.accountNumber() != 0;
    else
        return entry.accountID().has_value();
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
// search on almost every operation; an operation with texts of its own only misses. Plain values
// that number their texts are looked up by those numbers instead, and never miss twice. Gives
// exactly what CurrencyContext::currencyRef and CurrencyConverter::toBase give.
class CurrencyMemo {
public:
    struct Slot {
        QString code;
        bool isBase = false;
        const CurrencyConverter::Rate* rate = nullptr;
        // The caller's own note on this currency, cleared whenever the slot is filled anew.
        std::int64_t* sum = nullptr;
        // The set of missing codes this one was last put into.
        const std::set<QString>* notedIn = nullptr;
    };

    explicit CurrencyMemo(const CurrencyContext& context) : m_context(context) {}

    template <class Entry>
    Slot& slot(const Entry& entry)
    {
        if constexpr (requires { entry.currencyNumber(); entry.accountNumber(); }) {
            // An operation's own code decides alone; without one (or with an empty one) its account does.
            const std::uint32_t own = entry.currencyNumber();
            if (own < m_slotOfOwn.size()) {
                Slot* slot = m_slotOfOwn[own];
                if (slot == &m_noOwnCode) {
                    const std::uint32_t account = entry.accountNumber();
                    if (account < m_slotOfAccount.size() && m_slotOfAccount[account])
                        return *m_slotOfAccount[account];
                } else if (slot) {
                    return *slot;
                }
            }
            return numberedSlot(own, entry.accountNumber(), entry.currency(), entry.accountID());
        } else {
            return slotFor(entry.currency(), entry.accountID());
        }
    }

    template <class Entry>
    const QString& currency(const Entry& entry)
    {
        return slot(entry).code;
    }

    // Adds `cents` in the entry's currency to `total` in the base, or notes the currency as missing a rate.
    template <class Entry>
    void addInBase(std::int64_t& total, std::set<QString>& missing, std::int64_t cents, const Entry& entry)
    {
        Slot& slot = this->slot(entry);
        if (slot.rate == nullptr && !slot.isBase && cents != 0) {
            if (slot.notedIn != &missing) {
                missing.insert(slot.code);
                slot.notedIn = &missing;
            }
        } else
            total = add(total, slot.isBase || cents == 0 ? cents : Money::convert(cents, slot.rate->rate, slot.rate->inverse));
    }

private:
    struct TextSlot : Slot {
        const QChar* own = nullptr;
        qsizetype ownSize = -1;
        const QChar* account = nullptr;
        qsizetype accountSize = -1;
        bool filled = false;
        QString scratch;
    };

    Slot& slotFor(const std::optional<QString>& own, const std::optional<QString>& account);
    Slot& numberedSlot(std::uint32_t ownNumber, std::uint32_t accountNumber, const std::optional<QString>& own,
                       const std::optional<QString>& account);
    void fill(Slot& slot, const std::optional<QString>& own, const std::optional<QString>& account, QString& scratch);

    const CurrencyContext& m_context;
    std::array<TextSlot, 64> m_slots;
    // By text number: the slot, null while not known yet, or `m_noOwnCode` when the account decides.
    std::vector<Slot*> m_slotOfOwn;
    std::vector<Slot*> m_slotOfAccount;
    std::deque<Slot> m_numbered;
    Slot m_noOwnCode;
};

// One running sum per account id in lower case. Operations share their id texts, so a few slots
// keyed by where a text lives find its sum without lower-casing or hashing it again; an id with a
// text of its own only misses. A slot holds on to its text, so that the place cannot be taken by
// another text meanwhile. Plain values that number their ids find the sum by that number. References
// stay valid while sums are added.
class AccountSums {
public:
    std::int64_t& of(const QString& id);
    // The sum of an operation's account; it must have one.
    template <class Entry>
    std::int64_t& ofEntry(const Entry& entry)
    {
        if constexpr (requires { entry.accountNumber(); }) {
            const std::uint32_t number = entry.accountNumber();
            if (number < m_sumOfNumber.size() && m_sumOfNumber[number])
                return *m_sumOfNumber[number];
            if (number >= m_sumOfNumber.size())
                m_sumOfNumber.resize(std::size_t(number) + 1, nullptr);
            m_sumOfNumber[number] = &of(*entry.accountID());
            return *m_sumOfNumber[number];
        } else {
            return of(*entry.accountID());
        }
    }
    QHash<QString, std::int64_t> byAccount() const;

private:
    struct Slot {
        QString text;
        std::int64_t* sum = nullptr;
    };
    std::array<Slot, 64> m_slots;
    std::deque<std::pair<QString, std::int64_t>> m_sums;
    QHash<QString, std::int64_t*> m_sumOfID;
    std::vector<std::int64_t*> m_sumOfNumber;
};

} // namespace detail

// The figures below as folds: each takes one operation or transfer at a time, so that a long history
// can be read row by row and summed without being kept. The functions further down are these folds
// over a range; both give the same figures to the cent.

// All operations (balance adjustments included) and both legs of every transfer, in the base
// currency. Amounts in currencies without a rate are left out and their codes listed in `missing`.
class TotalBalanceFold {
public:
    explicit TotalBalanceFold(const CurrencyContext& context) : m_context(context), m_memo(context) {}

    template <class Entry>
    void add(const Entry& entry)
    {
        m_memo.addInBase(m_total.cents, m_total.missing, detail::signedCents(entry), entry);
    }

    template <class Transfer>
    void addTransfer(const Transfer& transfer)
    {
        const CurrencyConverter& converter = m_context.converter();
        const auto& toAmount = transfer.toAmount();
        detail::addInBase(m_total.cents, m_total.missing, Money::cents(toAmount ? *toAmount : transfer.amount()),
                          m_context.accountCurrencyRef(transfer.toAccountID()), converter);
        detail::addInBase(m_total.cents, m_total.missing, detail::negated(Money::cents(transfer.amount())),
                          m_context.accountCurrencyRef(transfer.fromAccountID()), converter);
    }

    const MoneyTotal& result() const { return m_total; }

private:
    const CurrencyContext& m_context;
    detail::CurrencyMemo m_memo;
    MoneyTotal m_total;
};

// The balance of every account id found among the operations and transfers in its own currency,
// keyed by the id in lower case: nothing is converted and the operations' own currencies are not
// looked at.
class AccountBalancesFold {
public:
    template <class Entry>
    void add(const Entry& entry)
    {
        if (detail::hasAccount(entry)) {
            std::int64_t& sum = m_sums.ofEntry(entry);
            sum = detail::add(sum, detail::signedCents(entry));
        }
    }

    template <class Transfer>
    void addTransfer(const Transfer& transfer)
    {
        const auto& toAmount = transfer.toAmount();
        std::int64_t& to = m_sums.of(transfer.toAccountID());
        to = detail::add(to, Money::cents(toAmount ? *toAmount : transfer.amount()));
        std::int64_t& from = m_sums.of(transfer.fromAccountID());
        from = detail::add(from, detail::negated(Money::cents(transfer.amount())));
    }

    QHash<QString, std::int64_t> result() const { return m_sums.byAccount(); }

private:
    detail::AccountSums m_sums;
};

// Per currency, the unconverted balance of the operations without an account (an empty id is an
// account). A currency whose operations cancel out keeps its entry at 0.
class UnassignedBalancesFold {
public:
    explicit UnassignedBalancesFold(const CurrencyContext& context) : m_memo(context) {}

    template <class Entry>
    void add(const Entry& entry)
    {
        if (detail::hasAccount(entry))
            return;
        auto& slot = m_memo.slot(entry);
        if (!slot.sum)
            slot.sum = &m_balances[slot.code];
        *slot.sum = detail::add(*slot.sum, detail::signedCents(entry));
    }

    const std::map<QString, std::int64_t>& result() const { return m_balances; }

private:
    detail::CurrencyMemo m_memo;
    std::map<QString, std::int64_t> m_balances;
};

// Income and expense in [interval.start, interval.end) in the base currency, balance adjustments
// left out.
class SummaryFold {
public:
    SummaryFold(const DateInterval& interval, const CurrencyContext& context) : m_interval(interval), m_memo(context) {}

    template <class Entry>
    void add(const Entry& entry)
    {
        if (!detail::inPeriod(m_interval, entry.date()) || entry.isBalanceAdjustment())
            return;
        m_memo.addInBase(entry.kind() == TransactionKind::income ? m_income : m_expense, m_missing, detail::centsOf(entry),
                         entry);
    }

    FinancePeriodSummary result() const
    {
        FinancePeriodSummary summary;
        summary.income = static_cast<double>(m_income) / 100.0;
        summary.expense = static_cast<double>(m_expense) / 100.0;
        summary.missing = m_missing;
        return summary;
    }

private:
    DateInterval m_interval;
    detail::CurrencyMemo m_memo;
    std::int64_t m_income = 0;
    std::int64_t m_expense = 0;
    std::set<QString> m_missing;
};

template <class Entries, class Transfers>
MoneyTotal totalBalance(const Entries& transactions, const Transfers& transfers, const CurrencyContext& context)
{
    TotalBalanceFold fold(context);
    detail::forEach(transactions, detail::Reads::wholeRecords, [&](const auto& entry) { fold.add(entry); });
    detail::forEach(transfers, detail::Reads::wholeRecords, [&](const auto& transfer) { fold.addTransfer(transfer); });
    return fold.result();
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

// accountBalance of every account id found among the operations and transfers, in one pass.
template <class Entries, class Transfers>
QHash<QString, std::int64_t> accountBalances(const Entries& transactions, const Transfers& transfers)
{
    AccountBalancesFold fold;
    detail::forEach(transactions, detail::Reads::wholeRecords, [&](const auto& entry) { fold.add(entry); });
    detail::forEach(transfers, detail::Reads::wholeRecords, [&](const auto& transfer) { fold.addTransfer(transfer); });
    return fold.result();
}

template <class Entries>
std::map<QString, std::int64_t> unassignedBalances(const Entries& transactions, const CurrencyContext& context)
{
    UnassignedBalancesFold fold(context);
    detail::forEach(transactions, detail::Reads::wholeRecords, [&](const auto& entry) { fold.add(entry); });
    return fold.result();
}

template <class Entries>
FinancePeriodSummary summary(const Entries& transactions, const DateInterval& interval, const CurrencyContext& context)
{
    SummaryFold fold(interval, context);
    // The home screen asks for one month out of years of history.
    detail::forEach(transactions, detail::Reads::leadingLines, [&](const auto& entry) { fold.add(entry); });
    return fold.result();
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
    constexpr std::size_t kNoRow = std::size_t(-1);
    std::vector<std::size_t> rowOfNumber;
    std::set<QString> ignoredMissing;
    detail::CurrencyMemo memo(context);
    detail::forEach(transactions, detail::Reads::wholeRecords, [&](const auto& transaction) {
        if (!detail::inPeriod(interval, transaction.date()) || transaction.isBalanceAdjustment()
            || transaction.kind() == TransactionKind::income)
            return;
        const auto rowOf = [&]() -> std::size_t {
            auto row = rowOfName.constFind(transaction.categoryName());
            if (row == rowOfName.cend()) {
                row = rowOfName.insert(transaction.categoryName(), rows.size());
                rows.push_back(CategorySpending{transaction.categoryName(), transaction.categoryIcon(),
                                                transaction.categoryEmoji(), transaction.categoryColorName(), 0});
                sums.push_back(0);
            }
            return row.value();
        };
        std::size_t row = 0;
        // Plain values number their category texts: the name is looked up once per number.
        if constexpr (requires { transaction.categoryNumber(); }) {
            const std::uint32_t number = transaction.categoryNumber();
            if (number >= rowOfNumber.size())
                rowOfNumber.resize(std::size_t(number) + 1, kNoRow);
            if (rowOfNumber[number] == kNoRow)
                rowOfNumber[number] = rowOf();
            row = rowOfNumber[number];
        } else {
            row = rowOf();
        }
        memo.addInBase(sums[row], ignoredMissing, detail::centsOf(transaction), transaction);
    });
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].amount = static_cast<double>(sums[i]) / 100.0;
    std::stable_sort(rows.begin(), rows.end(),
                     [](const CategorySpending& a, const CategorySpending& b) { return a.amount > b.amount; });
    return rows;
}

} // namespace FinanceCalculations

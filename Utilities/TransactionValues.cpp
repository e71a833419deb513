/*
 * Reduces an operation to plain numbers, whether it comes from separate arguments, a loaded record
 * or a row of the table. Account ids and currencies are numbered in one process-wide table and
 * category names in another, so a number means something only in the table that issued it. All
 * three sources number their texts through the same tables, which is what lets values be compared
 * and grouped by number alone.
 */
#include "Utilities/TransactionValues.h"

#include "Models/FinanceTransaction.h"
#include "Utilities/Money.h"

#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

// Every distinct account id and currency text seen, numbered from 1; 0 is no text. Texts are never
// dropped: a ledger has few, and a number must keep its meaning while any value holds it.
struct TextTable {
    // The placeholder at index 0 makes the first real text number 1. A deque does not move its
    // elements when it grows at the end, so references handed out by text() stay valid.
    std::deque<std::optional<QString>> texts{std::nullopt};
    // Owns the bytes that the map's keys and lastKey point into. A vector could move short strings
    // as it grew and leave those views dangling.
    std::deque<std::string> utf8;
    std::unordered_map<std::string_view, std::uint32_t> numbers;
    // Long runs of rows repeat the same text: the last one answers without hashing.
    std::string_view lastKey;
    std::uint32_t lastNumber = 0;

    // The key is the UTF-8 form of the text. Row readers pass a null QString, and the key is then
    // decoded, but only when it is new.
    std::uint32_t number(std::string_view key, const QString& text)
    {
        // The test for 0 matters on the very first call: an empty key equals the still empty
        // lastKey, and would otherwise be answered with 0, the number for no text.
        if (lastNumber != 0 && key == lastKey)
            return lastNumber;
        auto found = numbers.find(key);
        if (found == numbers.end()) {
            // The size before appending is the index the new text will take: 1 while only the
            // placeholder is there.
            const auto next = std::uint32_t(texts.size());
            texts.emplace_back(text.isNull() ? QString::fromUtf8(key.data(), qsizetype(key.size())) : text);
            found = numbers.emplace(utf8.emplace_back(key), next).first;
        }
        // Points at the stored copy and not at the argument, whose buffer belongs to the caller
        // and may be gone by the next call.
        lastKey = found->first;
        lastNumber = found->second;
        return lastNumber;
    }
};

TextTable& textTable()
{
    static TextTable shared;
    return shared;
}

// Category names apart from account ids and currencies; an empty cell reads as the record's
// default, the empty name.
TextTable& categoryNames()
{
    static TextTable shared;
    return shared;
}

// A NULL cell is numbered as the empty name, so it gets a real number and not 0.
std::uint32_t nameNumberOf(const SqliteStatement& stmt, int column)
{
    return categoryNames().number(stmt.isNull(column) ? std::string_view() : stmt.utf8(column), QString());
}

} // namespace

// The cents, the three text numbers and the two one-byte fields already take 22 bytes before the
// date and any padding.
static_assert(sizeof(TransactionValues) <= 32, "a long history keeps one of these per operation");

// The index is not checked, so it must come from numberOf(); a category name's number would pick
// an unrelated text.
const std::optional<QString>& TransactionValues::text(std::uint32_t number) { return textTable().texts[number]; }

// A missing text is 0, while a text that is present but empty gets a number of its own.
std::uint32_t TransactionValues::numberOf(const std::optional<QString>& text)
{
    if (!text)
        return 0;
    const QByteArray utf8 = text->toUtf8();
    return textTable().number(std::string_view(utf8.constData(), std::size_t(utf8.size())), *text);
}

// Asking for the number of a name not seen before adds it to the table.
std::uint32_t TransactionValues::categoryNameNumber(const QString& name)
{
    const QByteArray utf8 = name.toUtf8();
    return categoryNames().number(std::string_view(utf8.constData(), std::size_t(utf8.size())), name);
}

std::uint32_t TransactionValues::numberOf(const SqliteStatement& stmt, int column)
{
    if (stmt.isNull(column))
        return 0;
    return textTable().number(stmt.utf8(column), QString());
}

TransactionValues::TransactionValues(double amount, Instant date, TransactionKind kind, bool isBalanceAdjustment,
                                     const std::optional<QString>& accountID, const std::optional<QString>& currency,
                                     const QString& categoryName)
    : m_cents(Money::cents(amount)), m_date(date), m_accountID(numberOf(accountID)), m_currency(numberOf(currency)),
      m_categoryName(categoryNameNumber(categoryName)), m_kind(std::uint8_t(kind)), m_isBalanceAdjustment(isBalanceAdjustment)
{
}

TransactionValues::TransactionValues(const FinanceTransaction& transaction)
    : TransactionValues(transaction.amount(), transaction.date(), transaction.kind(), transaction.isBalanceAdjustment(),
                        transaction.accountID(), transaction.currency(), transaction.categoryName())
{
}

// Reads six columns in a fixed order starting at the given index, so both column lists below must
// begin with the same six. The category's number stays 0.
TransactionValues TransactionValues::readBalanceColumns(const SqliteStatement& stmt, int first)
{
    TransactionValues values;
    values.m_cents = Money::cents(stmt.real(first));
    // Empty cells read as the record's declared defaults, as a loaded record has them.
    values.m_date = stmt.isNull(first + 1) ? Clock::now() : Instants::fromMicros(stmt.int64(first + 1));
    // Anything but the exact text "income" counts as an expense, NULL included.
    values.m_kind = std::uint8_t(!stmt.isNull(first + 2) && stmt.utf8(first + 2) == "income" ? TransactionKind::income
                                                                                            : TransactionKind::expense);
    values.m_isBalanceAdjustment = stmt.int64(first + 3) != 0;
    values.m_accountID = numberOf(stmt, first + 4);
    values.m_currency = numberOf(stmt, first + 5);
    return values;
}

// The category name comes seventh, hence the offset of 6 after the shared columns.
const RowReading<TransactionValues>& TransactionValues::reading()
{
    static const RowReading<TransactionValues> reading{
        &FinanceTransaction::entityDescription,
        {"amount", "date", "kindRawValue", "isBalanceAdjustment", "accountID", "currency", "categoryName"},
        [](const SqliteStatement& stmt, int first) {
            TransactionValues values = readBalanceColumns(stmt, first);
            values.m_categoryName = nameNumberOf(stmt, first + 6);
            return values;
        },
        [](const Record& record) { return TransactionValues(static_cast<const FinanceTransaction&>(record)); }};
    return reading;
}

const RowReading<TransactionValues>& TransactionValues::balanceReading()
{
    static const RowReading<TransactionValues> reading{
        &FinanceTransaction::entityDescription,
        {"amount", "date", "kindRawValue", "isBalanceAdjustment", "accountID", "currency"},
        &readBalanceColumns,
        [](const Record& record) {
            TransactionValues values(static_cast<const FinanceTransaction&>(record));
            // The constructor has numbered the name; clearing it makes a value taken from a record
            // equal to one read from the row.
            values.m_categoryName = 0;
            return values;
        }};
    return reading;
}

/*
 * Reduces operations to the few values the figures need, either from a loaded record or straight
 * from table columns. Both lambdas of reading() end in a TransactionValues constructor, and the
 * record one delegates to the constructor that takes separate values.
 */
#include "Models/TransactionValues.h"

#include "Models/FinanceTransaction.h"

namespace {

// Keeps a NULL cell apart from an empty text: only NULL reads as absent.
std::optional<QString> optionalText(const SqliteStatement& stmt, int column)
{
    if (stmt.isNull(column))
        return std::nullopt;
    return internedText(stmt, column);
}

} // namespace

TransactionValues::TransactionValues(double amount, Instant date, TransactionKind kind, bool isBalanceAdjustment,
                                     std::optional<QString> accountID, std::optional<QString> currency)
    : m_amount(amount), m_date(date), m_accountID(std::move(accountID)), m_currency(std::move(currency)), m_kind(kind),
      m_isBalanceAdjustment(isBalanceAdjustment)
{
}

TransactionValues::TransactionValues(const FinanceTransaction& transaction)
    : TransactionValues(transaction.amount(), transaction.date(), transaction.kind(), transaction.isBalanceAdjustment(),
                        transaction.accountID(), transaction.currency())
{
}

const RowReading<TransactionValues>& TransactionValues::reading()
{
    // The lambda finds columns by position, counted from `first`: amount is first + 0 and currency
    // first + 5. Reordering or inserting a name in the list means changing these offsets too.
    static const RowReading<TransactionValues> reading{
        &FinanceTransaction::entityDescription,
        {"amount", "date", "kindRawValue", "isBalanceAdjustment", "accountID", "currency"},
        [](const SqliteStatement& stmt, int first) {
            // Empty cells read as the record's declared defaults, as a loaded record has them.
            Instant date = stmt.isNull(first + 1) ? Clock::now() : Instants::fromMicros(stmt.int64(first + 1));
            // Same rule as TransactionKinds::fromStored: exactly "income" is income, and NULL or
            // other text is expense.
            const TransactionKind kind = !stmt.isNull(first + 2) && stmt.utf8(first + 2) == "income" ? TransactionKind::income
                                                                                                   : TransactionKind::expense;
            return TransactionValues(stmt.real(first), date, kind, stmt.int64(first + 3) != 0, optionalText(stmt, first + 4),
                                     optionalText(stmt, first + 5));
        },
        [](const Record& record) { return TransactionValues(static_cast<const FinanceTransaction&>(record)); }};
    return reading;
}

/*
 * Builds a transfer's plain values from a loaded record or straight from a table row, with both
 * ways ending in the same constructor.
 */
#include "Utilities/TransferValues.h"

#include "Models/FinanceTransfer.h"

TransferValues::TransferValues(QString fromAccountID, QString toAccountID, double amount, std::optional<double> toAmount)
    : m_fromAccountID(std::move(fromAccountID)), m_toAccountID(std::move(toAccountID)), m_amount(amount), m_toAmount(toAmount)
{
}

TransferValues::TransferValues(const FinanceTransfer& transfer)
    : TransferValues(transfer.fromAccountID(), transfer.toAccountID(), transfer.amount(), transfer.toAmount())
{
}

const RowReading<TransferValues>& TransferValues::reading()
{
    static const RowReading<TransferValues> reading{
        &FinanceTransfer::entityDescription,
        {"fromAccountID", "toAccountID", "amount", "toAmount"},
        [](const SqliteStatement& stmt, int first) {
            // The offsets follow the order of the column list above. A NULL toAmount stays absent
            // and does not turn into 0, so the two cases can be told apart.
            return TransferValues(internedText(stmt, first), internedText(stmt, first + 1), stmt.real(first + 2),
                                  stmt.isNull(first + 3) ? std::nullopt : std::optional<double>(stmt.real(first + 3)));
        },
        [](const Record& record) { return TransferValues(static_cast<const FinanceTransfer&>(record)); }};
    return reading;
}

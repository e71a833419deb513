#pragma once

#include "Models/TransactionKind.h"
#include "Platform/Instant.h"
#include "Platform/RecordStore/LiveRows.h"

#include <QString>

#include <optional>

class FinanceTransaction;

// What the figures read of an operation (amount, date, kind, the adjustment flag, account and own
// currency) as plain values: the finance calculations take these as they take the records.
class TransactionValues {
public:
    TransactionValues() = default;
    TransactionValues(double amount, Instant date, TransactionKind kind, bool isBalanceAdjustment,
                      std::optional<QString> accountID, std::optional<QString> currency);
    explicit TransactionValues(const FinanceTransaction& transaction);

    double amount() const { return m_amount; }
    Instant date() const { return m_date; }
    TransactionKind kind() const { return m_kind; }
    bool isBalanceAdjustment() const { return m_isBalanceAdjustment; }
    const std::optional<QString>& accountID() const { return m_accountID; }
    const std::optional<QString>& currency() const { return m_currency; }

    // The operations' table read for these columns only.
    static const RowReading<TransactionValues>& reading();

    friend bool operator==(const TransactionValues&, const TransactionValues&) = default;

private:
    double m_amount = 0;
    Instant m_date{};
    std::optional<QString> m_accountID;
    std::optional<QString> m_currency;
    TransactionKind m_kind = TransactionKind::expense;
    bool m_isBalanceAdjustment = false;
};

#pragma once

#include "Platform/RecordStore/LiveRows.h"

#include <QString>

#include <optional>

class FinanceTransfer;

// What the figures read of a transfer (both accounts and both amounts) as plain values.
class TransferValues {
public:
    TransferValues() = default;
    TransferValues(QString fromAccountID, QString toAccountID, double amount, std::optional<double> toAmount);
    explicit TransferValues(const FinanceTransfer& transfer);

    const QString& fromAccountID() const { return m_fromAccountID; }
    const QString& toAccountID() const { return m_toAccountID; }
    double amount() const { return m_amount; }
    const std::optional<double>& toAmount() const { return m_toAmount; }

    // The transfers' table read for these columns only.
    static const RowReading<TransferValues>& reading();

    friend bool operator==(const TransferValues&, const TransferValues&) = default;

private:
    QString m_fromAccountID;
    QString m_toAccountID;
    double m_amount = 0;
    std::optional<double> m_toAmount;
};

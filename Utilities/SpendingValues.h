#pragma once

#include "Utilities/TransactionValues.h"

#include <QString>

#include <cstdint>

// What spending by category reads of an operation as plain values: the figures' values (amount,
// date, kind, the adjustment flag, account and own currency) and the category's name, icon, emoji
// and colour. A ledger repeats a few categories over its whole history, so each distinct set of the
// four category texts is kept once for the process and an operation costs 40 bytes.
class SpendingValues {
public:
    SpendingValues() = default;
    SpendingValues(const TransactionValues& values, const QString& categoryName, const QString& categoryIcon,
                   const QString& categoryEmoji, const QString& categoryColorName);
    explicit SpendingValues(const FinanceTransaction& transaction);

    std::int64_t cents() const { return m_values.cents(); }
    double amount() const { return m_values.amount(); }
    Instant date() const { return m_values.date(); }
    TransactionKind kind() const { return m_values.kind(); }
    bool isBalanceAdjustment() const { return m_values.isBalanceAdjustment(); }
    const std::optional<QString>& accountID() const { return m_values.accountID(); }
    const std::optional<QString>& currency() const { return m_values.currency(); }
    std::uint32_t accountNumber() const { return m_values.accountNumber(); }
    std::uint32_t currencyNumber() const { return m_values.currencyNumber(); }
    // Equal numbers, equal name, icon, emoji and colour.
    std::uint32_t categoryNumber() const { return m_category; }
    const QString& categoryName() const;
    const QString& categoryIcon() const;
    const QString& categoryEmoji() const;
    const QString& categoryColorName() const;

    // The operations' table read for these columns only.
    static const RowReading<SpendingValues>& reading();

    friend bool operator==(const SpendingValues&, const SpendingValues&) = default;

private:
    TransactionValues m_values;
    std::uint32_t m_category = 0;
};

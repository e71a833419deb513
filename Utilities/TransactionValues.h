#pragma once

#include "Models/TransactionKind.h"
#include "Platform/Instant.h"
#include "Platform/RecordStore/LiveRows.h"

#include <QString>

#include <cstdint>
#include <optional>

class FinanceTransaction;

// What the figures read of an operation (amount, date, kind, the adjustment flag, account, own
// currency and category name) as plain values: the finance calculations take these as they take
// the records, and give the same figures to the cent. The texts are numbers of texts kept once for
// the whole process (a ledger has few distinct ones), so a long history costs 32 bytes an operation.
class TransactionValues {
public:
    TransactionValues() = default;
    TransactionValues(double amount, Instant date, TransactionKind kind, bool isBalanceAdjustment,
                      const std::optional<QString>& accountID, const std::optional<QString>& currency,
                      const QString& categoryName = QString());
    explicit TransactionValues(const FinanceTransaction& transaction);

    // The amount as the figures count it: in whole cents, rounded once when read.
    std::int64_t cents() const { return m_cents; }
    double amount() const { return static_cast<double>(m_cents) / 100.0; }
    Instant date() const { return m_date; }
    TransactionKind kind() const { return TransactionKind(m_kind); }
    bool isBalanceAdjustment() const { return m_isBalanceAdjustment; }
    const std::optional<QString>& accountID() const { return text(m_accountID); }
    const std::optional<QString>& currency() const { return text(m_currency); }
    // The number of each text: equal numbers, equal texts (0 is none). The figures group by them.
    std::uint32_t accountNumber() const { return m_accountID; }
    std::uint32_t currencyNumber() const { return m_currency; }
    // The category's exact name, numbered the same way; categoryNameNumber gives the number of a name.
    std::uint32_t categoryNameNumber() const { return m_categoryName; }
    static std::uint32_t categoryNameNumber(const QString& name);

    // The operations' table read for these columns only.
    static const RowReading<TransactionValues>& reading();
    // The same without the category name (its number reads 0, no name): for balances, which do
    // not look at it.
    static const RowReading<TransactionValues>& balanceReading();

    friend bool operator==(const TransactionValues&, const TransactionValues&) = default;

private:
    static const std::optional<QString>& text(std::uint32_t number);
    static std::uint32_t numberOf(const std::optional<QString>& text);
    static std::uint32_t numberOf(const SqliteStatement& stmt, int column);
    static TransactionValues readBalanceColumns(const SqliteStatement& stmt, int first);

    std::int64_t m_cents = 0;
    Instant m_date{};
    std::uint32_t m_accountID = 0;
    std::uint32_t m_currency = 0;
    std::uint32_t m_categoryName = 0;
    // One byte, so that the category's number fits where the padding was.
    std::uint8_t m_kind = std::uint8_t(TransactionKind::expense);
    bool m_isBalanceAdjustment = false;
};

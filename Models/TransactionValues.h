#pragma once

#include "Models/TransactionKind.h"
#include "Platform/Instant.h"
#include "Platform/RecordStore/LiveRows.h"

#include <QString>

#include <cstdint>
#include <optional>

class FinanceTransaction;

// What the figures read of an operation (amount, date, kind, the adjustment flag, account and own
// currency) as plain values: the finance calculations take these as they take the records, and
// give the same figures to the cent. The account and currency are numbers of texts kept once for
// the whole process (a ledger has few distinct ones), so a long history costs 32 bytes an operation.
class TransactionValues {
public:
    TransactionValues() = default;
    TransactionValues(double amount, Instant date, TransactionKind kind, bool isBalanceAdjustment,
                      const std::optional<QString>& accountID, const std::optional<QString>& currency);
    explicit TransactionValues(const FinanceTransaction& transaction);

    // The amount as the figures count it: in whole cents, rounded once when read.
    std::int64_t cents() const { return m_cents; }
    double amount() const { return static_cast<double>(m_cents) / 100.0; }
    Instant date() const { return m_date; }
    TransactionKind kind() const { return m_kind; }
    bool isBalanceAdjustment() const { return m_isBalanceAdjustment; }
    const std::optional<QString>& accountID() const { return text(m_accountID); }
    const std::optional<QString>& currency() const { return text(m_currency); }
    // The number of each text: equal numbers, equal texts (0 is none). The figures group by them.
    std::uint32_t accountNumber() const { return m_accountID; }
    std::uint32_t currencyNumber() const { return m_currency; }

    // The operations' table read for these columns only.
    static const RowReading<TransactionValues>& reading();

    friend bool operator==(const TransactionValues&, const TransactionValues&) = default;

private:
    static const std::optional<QString>& text(std::uint32_t number);
    static std::uint32_t numberOf(const std::optional<QString>& text);
    static std::uint32_t numberOf(const SqliteStatement& stmt, int column);

    std::int64_t m_cents = 0;
    Instant m_date{};
    std::uint32_t m_accountID = 0;
    std::uint32_t m_currency = 0;
    TransactionKind m_kind = TransactionKind::expense;
    bool m_isBalanceAdjustment = false;
};

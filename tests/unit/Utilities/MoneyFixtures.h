/*
 * Supplies the money tests with their inputs: an in-memory store for real records, and plain
 * ledger values whose overridden accessors return public fields that a test sets directly or
 * through the income() and expense() factories.
 */
#pragma once

#include "Models/LedgerEntry.h"
#include "Platform/RecordStore/RecordContainer.h"
#include "Shared/TalliskModelContainer.h"
#include "tests/support/QtPrinters.h"

#include <QString>

#include <memory>
#include <ostream>


// A fresh in-memory ledger store.
inline std::shared_ptr<RecordContainer> openMemoryStore()
{
    return RecordContainer::open(TalliskModelContainer::schema(), StoreConfiguration{std::nullopt, true, true});
}

// Plain operations and transfers, as the calculations accept them besides stored records.
struct Entry final : LedgerEntry {
    double amountValue = 0;
    TransactionKind kindValue = TransactionKind::expense;
    bool adjustment = false;
    Instant dateValue{};
    // nullopt means no account at all. An empty id still counts as an account, so such an entry
    // stays out of the unassigned balances.
    std::optional<QString> accountValue;
    // nullopt leaves the currency to the account, and without a known account to the base
    // currency.
    std::optional<QString> currencyValue;

    double amount() const override { return amountValue; }
    TransactionKind kind() const override { return kindValue; }
    bool isBalanceAdjustment() const override { return adjustment; }
    Instant date() const override { return dateValue; }
    // Returns a reference to the field, so the result is valid only while this entry lives.
    const std::optional<QString>& accountID() const override { return accountValue; }
    const std::optional<QString>& currency() const override { return currencyValue; }
};

struct Transfer final : LedgerTransfer {
    QString from;
    QString to;
    double amountValue = 0;
    // nullopt credits the target with amountValue; a set value replaces it.
    std::optional<double> toAmountValue;

    const QString& fromAccountID() const override { return from; }
    const QString& toAccountID() const override { return to; }
    double amount() const override { return amountValue; }
    const std::optional<double>& toAmount() const override { return toAmountValue; }
};

inline Entry income(double amount, std::optional<QString> currency = std::nullopt, std::optional<QString> account = std::nullopt)
{
    Entry e;
    e.amountValue = amount;
    e.kindValue = TransactionKind::income;
    e.currencyValue = std::move(currency);
    e.accountValue = std::move(account);
    return e;
}

inline Entry expense(double amount, std::optional<QString> currency = std::nullopt, std::optional<QString> account = std::nullopt)
{
    // The amount keeps its sign, since the kind gives the direction: expense(10.005) lowers a
    // balance by 1001 cents.
    Entry e = income(amount, std::move(currency), std::move(account));
    e.kindValue = TransactionKind::expense;
    return e;
}

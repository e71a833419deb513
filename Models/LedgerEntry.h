#pragma once

#include "Models/TransactionKind.h"
#include "Platform/Instant.h"

#include <QString>

#include <optional>

// An entry that moves money on one account: what the balance calculations read of an operation.
class LedgerEntry {
public:
    virtual ~LedgerEntry() = default;
    virtual double amount() const = 0;
    virtual TransactionKind kind() const = 0;
    virtual bool isBalanceAdjustment() const = 0;
    virtual Instant date() const = 0;
    virtual const std::optional<QString>& accountID() const = 0;
    virtual const std::optional<QString>& currency() const = 0;
};

// A movement of money between two accounts.
class LedgerTransfer {
public:
    virtual ~LedgerTransfer() = default;
    virtual const QString& fromAccountID() const = 0;
    virtual const QString& toAccountID() const = 0;
    virtual double amount() const = 0;
    virtual const std::optional<double>& toAmount() const = 0;
};

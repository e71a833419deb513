#include "Models/FinanceTransaction.h"

#include "Models/SyncFields.h"

const EntityDescription& FinanceTransaction::entityDescription()
{
    // The last index holds every column the balances read, grouped by account and currency: summing
    // a long history reads it instead of the wider rows, and runs of one account's operations
    // follow each other.
    static const EntityDescription description = describeEntity<FinanceTransaction>(
        "FinanceTransaction",
        {"id", "date", "syncUpdatedAt,id", "accountID,currency,kindRawValue,isBalanceAdjustment,amount,date"});
    return description;
}

FinanceTransaction::FinanceTransaction() : FinanceTransaction(QUuid::createUuid()) {}

FinanceTransaction::FinanceTransaction(QUuid id)
{
    m.id = id;
    m.date = Clock::now();
    m.syncUpdatedAt = m.date;
}

FinanceTransaction::FinanceTransaction(QUuid id, double amount, Instant date, QString note, QString categoryName,
                                       QString categoryIcon, QString categoryEmoji, QString categoryColorName,
                                       bool isBalanceAdjustment, TransactionKind kind, std::optional<QString> accountID,
                                       std::optional<QString> currency, Instant syncUpdatedAt)
{
    m.id = id;
    m.amount = amount;
    m.date = date;
    m.note = std::move(note);
    m.categoryName = std::move(categoryName);
    m.categoryIcon = std::move(categoryIcon);
    m.categoryEmoji = std::move(categoryEmoji);
    m.categoryColorName = std::move(categoryColorName);
    m.isBalanceAdjustment = isBalanceAdjustment;
    m.kindRawValue = TransactionKinds::rawValue(kind);
    m.accountID = std::move(accountID);
    m.currency = std::move(currency);
    m.syncUpdatedAt = syncUpdatedAt;
}

QString FinanceTransaction::wireID() const { return wireIDOf(m.syncID.value(), m.id); }

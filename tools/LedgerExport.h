#pragma once

#include "Platform/Instant.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CurrencyContext;
class FinanceAccount;
class FinanceTransaction;
class FinanceTransfer;

// Every operation and transfer of a store, written as a double-entry journal (the plain-text
// format that ledger and hledger read) or as CSV (RFC 4180). Amounts are whole cents counted as the
// app counts them: an operation moves its account's balance in the account's currency, one without
// an account moves the "Без счёта" balance in its own currency (or the base), and a transfer moves
// both accounts, each in its own currency. Summed per account and currency, the export gives the
// balances the accounts screen shows.
class LedgerExport {
public:
    enum class Format { ledger, csv };

    LedgerExport(const std::vector<std::shared_ptr<FinanceAccount>>& accounts,
                 const std::vector<std::shared_ptr<FinanceTransaction>>& transactions,
                 const std::vector<std::shared_ptr<FinanceTransfer>>& transfers, const CurrencyContext& currency);

    // Hands the text out in pieces, in date order (then by id), so a long history is never held twice.
    void write(Format format, const std::function<void(const QByteArray&)>& out) const;

    // A user's name as one level of a journal account: line breaks, tabs and runs of spaces become one
    // space (two spaces end an account name), a colon becomes a full-width colon (a colon would open a
    // sub-account), and an empty name becomes "Без названия".
    static QString accountLevel(const QString& name);
    // "[-]units.cc", exact.
    static QByteArray decimal(std::int64_t cents);

private:
    enum class Kind { expense, income, adjustment, transfer };
    struct Entry {
        Kind kind = Kind::expense;
        Instant date{};
        QString id;
        QString note;
        QString category;
        // The key of the account whose balance moves (see accountKey); a transfer's source.
        QString account;
        std::int64_t cents = 0;
        QString currency;
        // An operation's own currency when it is not the one its account counts in.
        QString ownCurrency;
        QString toAccount;
        std::int64_t toCents = 0;
        QString toCurrency;
    };
    struct Account {
        // What the CSV shows: the user's name, empty without an account.
        QString name;
        QString id;
        // The journal's account, unique within the export.
        QString journalName;
    };

    static QString accountKey(const std::optional<QString>& id);
    const Account& account(const QString& key) const { return m_accounts.find(key).value(); }
    void addAccount(const QString& key, const QString& name, const QString& id);
    void nameJournalAccounts();
    QByteArray ledgerEntry(const Entry& entry) const;
    QByteArray csvRow(const Entry& entry) const;

    std::vector<Entry> m_entries;
    QHash<QString, Account> m_accounts;
    std::vector<QString> m_accountOrder;
};

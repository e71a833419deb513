#pragma once

#include "Shared/ServerSync/Wire/AccountDocuments.h"

#include <QString>

#include <QCoroTask>

#include <optional>
#include <vector>

class ServerAccountStore;

// The account's shared ledgers: listing them, joining one by invite code, and choosing which space
// the watch works in. Busy state and messages are the account's, like those of its other operations.
class SharedLedgers {
public:
    explicit SharedLedgers(ServerAccountStore& account) : m_account(account) {}

    // The user's shared ledgers; absent when signed out, busy or failed.
    QCoro::Task<std::optional<std::vector<ServerLedger>>> load();
    // Joins by invite code; absent when signed out, busy, the code is blank, or it failed.
    QCoro::Task<std::optional<ServerLedger>> join(QString code);
    // Switches to a shared ledger, or with none to the personal space; a ledger is refused while busy.
    void select(const std::optional<ServerLedger>& ledger);
    // 32 hex digits of SHA-256 over the saved address, the user and the lower-cased ledger id, so
    // the same ledger gets its own store per server and user.
    QString scope(const QString& ledgerID) const;

private:
    ServerAccountStore& m_account;
};

/*
 * Describes the storage of accounts, indexed by syncID, and sets their starting times.
 */
#include "Models/FinanceAccount.h"

const EntityDescription& FinanceAccount::entityDescription()
{
    static const EntityDescription description = describeEntity<FinanceAccount>("FinanceAccount", {"syncID"});
    return description;
}

FinanceAccount::FinanceAccount()
{
    m.createdAt = Clock::now();
    m.syncUpdatedAt = m.createdAt;
}

// Delegation runs first, so createdAt keeps the current time; only syncUpdatedAt is replaced by
// the argument.
FinanceAccount::FinanceAccount(QString syncID, Instant syncUpdatedAt) : FinanceAccount()
{
    m.syncID = std::move(syncID);
    m.syncUpdatedAt = syncUpdatedAt;
}

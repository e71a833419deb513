/*
 * Describes the storage of transfers, indexed by syncID, and sets their starting times.
 */
#include "Models/FinanceTransfer.h"

const EntityDescription& FinanceTransfer::entityDescription()
{
    static const EntityDescription description = describeEntity<FinanceTransfer>("FinanceTransfer", {"syncID"});
    return description;
}

FinanceTransfer::FinanceTransfer()
{
    m.date = Clock::now();
    m.syncUpdatedAt = m.date;
}

// Delegation runs first, so date holds the current time until setDate, while syncUpdatedAt takes
// the argument.
FinanceTransfer::FinanceTransfer(QString syncID, Instant syncUpdatedAt) : FinanceTransfer()
{
    m.syncID = std::move(syncID);
    m.syncUpdatedAt = syncUpdatedAt;
}

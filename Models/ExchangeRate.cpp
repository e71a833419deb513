/*
 * Describes the storage of exchange rates, indexed by syncID, and sets their starting times.
 */
#include "Models/ExchangeRate.h"

const EntityDescription& ExchangeRate::entityDescription()
{
    static const EntityDescription description = describeEntity<ExchangeRate>("ExchangeRate", {"syncID"});
    return description;
}

ExchangeRate::ExchangeRate()
{
    m.date = Clock::now();
    m.syncUpdatedAt = m.date;
}

// Delegation runs first, so date keeps the current time while syncUpdatedAt is replaced.
ExchangeRate::ExchangeRate(QString syncID, Instant syncUpdatedAt) : ExchangeRate()
{
    m.syncID = std::move(syncID);
    m.syncUpdatedAt = syncUpdatedAt;
}

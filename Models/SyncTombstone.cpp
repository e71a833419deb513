/*
 * Describes deletion records and builds them, each with a fresh random UUID. Two tombstones for
 * the same entity and recordID therefore still differ in id.
 */
#include "Models/SyncTombstone.h"

const EntityDescription& SyncTombstone::entityDescription()
{
    static const EntityDescription description = describeEntity<SyncTombstone>("SyncTombstone", {"entity,recordID"});
    return description;
}

SyncTombstone::SyncTombstone()
{
    m.id = QUuid::createUuid();
    m.updatedAt = Clock::now();
}

SyncTombstone::SyncTombstone(QString entity, QString recordID, Instant updatedAt)
{
    m.id = QUuid::createUuid();
    m.entity = std::move(entity);
    m.recordID = std::move(recordID);
    m.updatedAt = updatedAt;
}

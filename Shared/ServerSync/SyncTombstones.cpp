#include "Shared/ServerSync/SyncTombstones.h"

#include "Models/SyncTombstone.h"
#include "Platform/RecordStore/RecordContext.h"
#include "Platform/UuidText.h"

namespace SyncTombstones {

namespace {

// Records looked up by UUID match it in any letter case, so their tombstones do too.
QString canonical(const QString& recordID)
{
    if (const std::optional<QUuid> id = UuidText::parse(recordID))
        return id->toString(QUuid::WithoutBraces);
    return recordID;
}

// The latest deletion kept for the record (the first kept, at equal times: rows come in the
// index's order, which ends in insertion order). A record has one or two at most, so they are
// compared here rather than sorted by SQLite, which would build a temporary table for every
// lookup of a pull.
std::shared_ptr<SyncTombstone> find(RecordContext& context, const QString& entity, const QString& recordID)
{
    std::shared_ptr<SyncTombstone> latest;
    for (auto& kept : context.fetch(FetchDescriptor<SyncTombstone>{
             {Condition::equal("entity", entity), Condition::equal("recordID", canonical(recordID))}})) {
        if (!latest || kept->updatedAt() > latest->updatedAt())
            latest = std::move(kept);
    }
    return latest;
}

} // namespace

void remember(RecordContext& context, const QString& entity, const QString& recordID, Instant deletedAt)
{
    if (auto kept = find(context, entity, recordID)) {
        if (kept->updatedAt() < deletedAt)
            kept->setUpdatedAt(deletedAt);
        return;
    }
    context.insert(std::make_shared<SyncTombstone>(entity, canonical(recordID), deletedAt));
}

bool buries(RecordContext& context, const QString& entity, const QString& recordID, Instant updatedAt)
{
    const auto kept = find(context, entity, recordID);
    return kept && kept->updatedAt() >= updatedAt;
}

void prune(RecordContext& context, Instant horizon)
{
    for (const auto& old : context.fetch(FetchDescriptor<SyncTombstone>{{Condition::atMost("updatedAt", horizon)}}))
        if (old->updatedAt() < horizon)
            context.remove(old);
}

} // namespace SyncTombstones

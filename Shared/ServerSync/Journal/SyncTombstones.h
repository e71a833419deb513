#pragma once

#include "Platform/Instant.h"
#include "Platform/UuidHash.h"

#include <QString>
#include <QUuid>

#include <chrono>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

class RecordContext;
class SyncTombstone;

// The deletions a watch has applied or made, kept in the store as SyncTombstone records. A server
// may forward a write that lost to a deletion; without the deletion at hand, applying it would
// create the record again on every watch. Nothing here saves: the pull saves with its page.
namespace SyncTombstones {

// How long a deletion is remembered. A write older than a deletion reaches the server only from a
// watch that still holds the record, i.e. one that has not pulled since the deletion; such a watch
// sends it with its next run (the record lies in its push window, or a full resync pushes it). A
// watch that syncs at all does so within minutes (the home screen syncs every two minutes while
// shown); one silent for 90 days is treated as gone, and a write it sends after that is applied
// as before tombstones existed.
inline constexpr std::chrono::days retention{90};

// Remembers that the record was deleted at `deletedAt`; an earlier time for the same record is
// replaced, a later one kept.
void remember(RecordContext& context, const QString& entity, const QString& recordID, Instant deletedAt);

// Whether a change made at `updatedAt` comes from before a remembered deletion of the record (or
// at its very time), and so must not create it.
bool buries(RecordContext& context, const QString& entity, const QString& recordID, Instant updatedAt);

// Forgets the deletions made before `horizon`.
void prune(RecordContext& context, Instant horizon);

// The same questions for a page of pulled changes to records identified by UUID: the deletions
// kept for the records of one type that the page names are read at once, and what the page
// remembers is kept here, so that the page needs a few reads rather than one per change. Records
// not loaded are asked about in the store.
class Known {
public:
    // Reads the deletions kept for `ids` of `entity`. Throws StoreError.
    void load(RecordContext& context, const QString& entity, const std::vector<QUuid>& ids);
    void remember(RecordContext& context, const QString& entity, const QUuid& id, Instant deletedAt);
    bool buries(RecordContext& context, const QString& entity, const QUuid& id, Instant updatedAt);

private:
    // The entry loaded or remembered for the record; null when the page has not read it.
    std::shared_ptr<SyncTombstone>* find(const QString& entity, const QUuid& id);

    // By entity and record id: the latest deletion kept, or null for none.
    std::map<QString, std::unordered_map<QUuid, std::shared_ptr<SyncTombstone>, UuidHash>> m_latest;
};

} // namespace SyncTombstones

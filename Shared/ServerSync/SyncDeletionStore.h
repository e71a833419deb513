#pragma once

#include "Platform/Instant.h"
#include "Shared/ServerSync/SyncDeletionRecord.h"

#include <QSet>
#include <QString>

#include <cstdint>
#include <mutex>
#include <vector>

// The deletion journal: local deletions still to be pushed, one JSON document per ledger scope in
// the standard preferences. Every operation works on the journal of the scope active at the call.
namespace SyncDeletionStore {

// Guards every read-modify-write of a journal. Not re-entrant: no operation here calls another that takes it.
std::mutex& lock();

// The entities that are journaled: "transaction", "category", "budget".
const QSet<QString>& supportedEntities();

// Records a deletion, replacing an earlier entry for the same pair. Ignored for an unsupported
// entity or a record id that is not a hyphenated UUID, which are never journaled. False only when
// the entry had to be stored and could not be: the caller must then keep the record, or its
// deletion would never reach the server.
bool add(const QString& entity, const QString& recordID, Instant updatedAt);

// Pending entries made at or before `through`, earliest first (equal times in journal order),
// skipping `offset` and returning at most `limit`. Entries with an unsupported entity or a
// non-UUID record id are never returned.
std::vector<SyncDeletionRecord> page(Instant through, std::int64_t offset, std::int64_t limit);

// Drops the entries for this exact pair made at or before `through`: the pulled change supersedes them.
void remove(const QString& entity, const QString& recordID, Instant through);

// Only with lock() held. An unreadable document is set aside under the ".corrupt" key and reads as empty.
std::vector<SyncDeletionRecord> loadUnlocked();
// Only with lock() held. An empty list removes the journal key.
void saveUnlocked(const std::vector<SyncDeletionRecord>& records);

} // namespace SyncDeletionStore

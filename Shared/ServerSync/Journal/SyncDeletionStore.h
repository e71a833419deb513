#pragma once

#include "Platform/Instant.h"
#include "Shared/ServerSync/Journal/SyncDeletionRecord.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class Preferences;

// The deletion journal: local deletions still to be pushed, one JSON document per ledger scope in
// the preferences it is given. Every operation works on the journal of the scope active at the
// call, and holds one process-wide lock across its read-modify-write.
class SyncDeletionStore {
public:
    explicit SyncDeletionStore(Preferences& preferences);
    ~SyncDeletionStore();
    SyncDeletionStore(const SyncDeletionStore&) = delete;
    SyncDeletionStore& operator=(const SyncDeletionStore&) = delete;

    // The entities that are journaled: "transaction", "category", "budget".
    static const QSet<QString>& supportedEntities();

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

    // Every stored entry of the active scope, in journal order. An unreadable document is set aside
    // under the ".corrupt" key and reads as empty.
    std::vector<SyncDeletionRecord> entries();

    // How many entries of the active scope a sync run would push.
    std::size_t pendingCount();
    // Whether `key` is the preference of some scope's journal.
    static bool isJournalKey(const QString& key);

private:
    struct Cache;
    Cache& current();
    bool store(std::vector<SyncDeletionRecord> records, QByteArray bytes, std::vector<qsizetype> ends);
    template <class Drop>
    bool rewrite(const Cache& c, Drop drop, const SyncDeletionRecord* appended);

    Preferences& m_preferences;
    // The decoded journal of the last key read or written (see the .cpp).
    std::unique_ptr<Cache> m_cache;
};

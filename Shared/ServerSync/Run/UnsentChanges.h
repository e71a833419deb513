#pragma once

#include "Platform/Instant.h"
#include "Platform/RecordStore/FetchDescriptor.h"

#include <cstdint>
#include <optional>
#include <vector>

class RecordContext;
class ServerAccountStore;

// What the watch holds that the server has not accepted yet, told by the push mark of the current
// server, user and ledger: a change made after the start of the last run that ended well, or any
// change when no run has. Nothing is unsent while nobody is signed in.
class UnsentChanges {
public:
    // Signed out: nothing counts as unsent.
    UnsentChanges() = default;

    static UnsentChanges of(const ServerAccountStore* client, Instant now = Clock::now());

    bool isTracking() const { return m_tracking; }
    // Pushed changes have their time at or before this; absent while nothing was pushed.
    const std::optional<Instant>& sentThrough() const { return m_sentThrough; }

    bool isUnsent(Instant syncUpdatedAt) const { return m_tracking && (!m_sentThrough || syncUpdatedAt > *m_sentThrough); }
    // The same for a time as the store keeps it (microseconds since the Unix epoch).
    bool isUnsentStored(std::int64_t syncUpdatedAtMicros) const;

    // The operations, categories, budgets and settings changed after the mark (each a count on the
    // store's time index) and the deletions waiting in the client's journal. Zero while signed out.
    // Throws StoreError.
    std::int64_t count(RecordContext& context, ServerAccountStore& client) const;

    bool operator==(const UnsentChanges& other) const = default;

private:
    std::vector<Condition> changedAfterMark() const;

    bool m_tracking = false;
    std::optional<Instant> m_sentThrough;
};

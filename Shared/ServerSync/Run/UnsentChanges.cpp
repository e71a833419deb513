/*
 * Takes a snapshot of the push mark and measures change times against it. of() reads the mark once
 * and the later tests and counts use that copy, so a fresh snapshot is needed after a run moves
 * the mark.
 */
#include "Shared/ServerSync/Run/UnsentChanges.h"

#include "Models/CustomCategory.h"
#include "Models/FinanceTransaction.h"
#include "Models/MonthlyBudget.h"
#include "Models/SyncRecord.h"
#include "Platform/Preferences.h"
#include "Platform/RecordStore/RecordContext.h"
#include "Shared/ServerSync/Account/ServerAccountStore.h"

UnsentChanges UnsentChanges::of(const ServerAccountStore* client, Instant now)
{
    UnsentChanges state;
    if (!client || !client->session())
        return state;
    state.m_tracking = true;
    state.m_sentThrough = client->defaults().instant(client->pushKey());
    // A mark this far ahead means the clock was set back: the next run pushes everything again,
    // and a change made since then carries a time before the mark.
    if (state.m_sentThrough && *state.m_sentThrough - now > ServerAccountStore::pushOverlap)
        state.m_sentThrough.reset();
    return state;
}

bool UnsentChanges::isUnsentStored(std::int64_t syncUpdatedAtMicros) const
{
    // The mark itself counts as sent: with a mark at 1000 microseconds, a change at 1000 is sent
    // and one at 1001 is unsent.
    return m_tracking && (!m_sentThrough || syncUpdatedAtMicros > std::int64_t(Instants::toMicros(*m_sentThrough)));
}

std::vector<Condition> UnsentChanges::changedAfterMark() const
{
    // With no condition, the counts take in every record of the type.
    if (!m_sentThrough)
        return {};
    return {Condition::greaterThan("syncUpdatedAt", *m_sentThrough)};
}

std::int64_t UnsentChanges::count(RecordContext& context, ServerAccountStore& client) const
{
    if (!m_tracking)
        return 0;
    const std::vector<Condition> changed = changedAfterMark();
    std::vector<Condition> settings = changed;
    settings.push_back(Condition::equal("entityName", QStringLiteral("setting")));
    // Deletions are counted from the journal without regard to the mark.
    return context.count<FinanceTransaction>(changed) + context.count<CustomCategory>(changed) + context.count<MonthlyBudget>(changed) +
           context.count<SyncRecord>(settings) + std::int64_t(client.deletionJournal().pendingCount());
}

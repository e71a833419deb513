/*
 * Encodes a whole journal through one writer, keeping the given order; no records yield "[]"
 * without ends.
 */
#include "Shared/ServerSync/Journal/SyncJournalWriter.h"

SyncJournalWriter::Encoded SyncJournalWriter::encode(const std::vector<SyncDeletionRecord>& records)
{
    SyncJournalWriter writer(records.size());
    for (const SyncDeletionRecord& r : records)
        writer.entry(r);
    return writer.finish();
}

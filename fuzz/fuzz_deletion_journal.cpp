// Arbitrary bytes as the stored deletion journal. The store reads them or sets them aside, never
// crashes; what it pages is due, journaled and in time order; dropping superseded entries keeps
// every other one and stores exactly what the writer would write for them (the splice of stored
// entries included); and what it read, written back in the stored form, reads as the same entries.
#include "Platform/Preferences.h"
#include "Platform/Sqlite.h"
#include "Platform/UuidText.h"
#include "Shared/ServerSync/Journal/SyncDeletionStore.h"
#include "Shared/ServerSync/Journal/SyncJournalWriter.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace {

const QString kJournalKey = QStringLiteral("tallisk.server.deletionJournal.v1");
const QString kCorruptKey = QStringLiteral("tallisk.server.deletionJournal.corrupt");

struct Journal {
    Preferences preferences{QString()};
    SyncDeletionStore store{preferences};
};

Journal& journal()
{
    static Journal* instance = [] {
        auto* j = new Journal;
        // A rollback journal for the in-memory preferences only cost time here: several writes per input.
        j->preferences.database().exec("PRAGMA journal_mode=OFF");
        return j;
    }();
    return *instance;
}

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void checkPage(SyncDeletionStore& store, const std::vector<SyncDeletionRecord>& entries)
{
    const std::vector<SyncDeletionRecord> page = store.page(Instant::max(), 0, std::numeric_limits<std::int64_t>::max());
    check(page.size() <= entries.size());
    for (std::size_t i = 0; i < page.size(); ++i) {
        check(SyncDeletionStore::supportedEntities().contains(page[i].entity) && UuidText::isHyphenated(page[i].recordID));
        check(std::find(entries.begin(), entries.end(), page[i]) != entries.end());
        check(i == 0 || page[i - 1].updatedAt <= page[i].updatedAt);
    }
}

void checkRemove(Journal& j, const std::vector<SyncDeletionRecord>& entries)
{
    const SyncDeletionRecord first = entries.front();
    std::vector<SyncDeletionRecord> kept;
    for (const SyncDeletionRecord& r : entries) {
        if (!(r.entity == first.entity && r.recordID == first.recordID && r.updatedAt <= first.updatedAt))
            kept.push_back(r);
    }
    j.store.remove(first.entity, first.recordID, first.updatedAt);
    check(j.store.entries() == kept);
    const std::optional<QByteArray> stored = j.preferences.bytes(kJournalKey);
    if (kept.empty())
        check(!stored);
    else
        check(stored == SyncJournalWriter::encode(kept).bytes);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Every unreadable journal is logged as it is set aside; millions of such lines say nothing.
    QLoggingCategory::setFilterRules(QStringLiteral("*.warning=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Journal& j = journal();
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    check(j.preferences.setBytes(kJournalKey, bytes));

    const std::vector<SyncDeletionRecord> entries = j.store.entries();
    if (!j.preferences.contains(kJournalKey)) {
        // Set aside whole, and nothing read from it.
        check(entries.empty());
        check(j.preferences.bytes(kCorruptKey) == bytes);
        return 0;
    }
    checkPage(j.store, entries);
    if (!entries.empty())
        checkRemove(j, entries);

    check(j.preferences.setBytes(kJournalKey, SyncJournalWriter::encode(entries).bytes));
    check(j.store.entries() == entries);
    return 0;
}

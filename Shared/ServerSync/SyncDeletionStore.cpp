#include "Shared/ServerSync/SyncDeletionStore.h"

#include "Platform/Preferences.h"
#include "Platform/UuidText.h"
#include "Shared/LedgerSelection.h"
#include "Shared/ServerSync/SyncJournalWriter.h"
#include "Shared/ServerSync/SyncLogging.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <mutex>

namespace {

const QString kJournalKey = QStringLiteral("tallisk.server.deletionJournal.v1");
const QString kCorruptKey = QStringLiteral("tallisk.server.deletionJournal.corrupt");

// One lock for every journal of the process, whichever object reaches it. Not re-entrant: no
// operation calls another that takes it.
std::mutex& journalLock()
{
    static std::mutex instance;
    return instance;
}

bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    // Values handed out by the preferences share their buffer, so the usual check is a pointer compare.
    if (a.constData() == b.constData() && a.size() == b.size())
        return true;
    return a == b;
}

bool isUUIDText(const QString& text) { return UuidText::isHyphenated(text); }

bool isPageable(const SyncDeletionRecord& r)
{
    return SyncDeletionStore::supportedEntities().contains(r.entity) && isUUIDText(r.recordID);
}

std::optional<QString> stringField(const nlohmann::json& object, const char* name)
{
    const auto it = object.find(name);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get_ref<const std::string&>());
}

std::optional<std::vector<SyncDeletionRecord>> decode(const QByteArray& bytes)
{
    const auto document = nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (!document.is_array())
        return std::nullopt;
    std::vector<SyncDeletionRecord> records;
    records.reserve(document.size());
    for (const auto& element : document) {
        if (!element.is_object())
            return std::nullopt;
        const auto id = stringField(element, "id");
        const auto entity = stringField(element, "entity");
        const auto recordID = stringField(element, "recordID");
        const auto time = element.find("updatedAt");
        if (!id || !entity || !recordID || time == element.end() || !time->is_number() || !isUUIDText(*id))
            return std::nullopt;
        const auto updatedAt = Instants::fromSecondsSinceReferenceDate(time->get<double>());
        if (!updatedAt)
            return std::nullopt;
        records.push_back(SyncDeletionRecord{QUuid::fromString(*id), *entity, *recordID, *updatedAt});
    }
    return records;
}

} // namespace

// `remove` runs once per pulled change, so re-reading the whole document each time would make a
// pull quadratic; the copy is trusted only while the stored value is still the one it was made from.
struct SyncDeletionStore::Cache {
    bool valid = false;
    QString key;
    // What the preferences held under `key` when the copy was made (null when absent or not bytes).
    QByteArray stored;
    // Whether `stored` is exactly what saving `records` would write. Then an unchanged journal needs
    // no rewrite, and a changed one is spliced from the stored entries instead of encoded afresh.
    bool upToDate = false;
    std::vector<SyncDeletionRecord> records;
    // Where each entry's object ends in `stored`; meaningful while `upToDate`.
    std::vector<qsizetype> ends;
    // Indices of the entries `page` may return, ordered by time (stable); built on first use.
    std::optional<std::vector<std::size_t>> pageOrder;
    // The record ids present, so most pulled changes are turned away without a scan; built on first use.
    std::optional<QSet<QString>> recordIDs;

    const std::vector<std::size_t>& orderForPages()
    {
        if (!pageOrder) {
            std::vector<std::size_t> order;
            order.reserve(records.size());
            for (std::size_t i = 0; i < records.size(); ++i) {
                if (isPageable(records[i]))
                    order.push_back(i);
            }
            std::stable_sort(order.begin(), order.end(),
                             [this](std::size_t a, std::size_t b) { return records[a].updatedAt < records[b].updatedAt; });
            pageOrder = std::move(order);
        }
        return *pageOrder;
    }

    bool mayHold(const QString& recordID)
    {
        if (!recordIDs) {
            QSet<QString> ids;
            ids.reserve(qsizetype(records.size()));
            for (const SyncDeletionRecord& r : records)
                ids.insert(r.recordID);
            recordIDs = std::move(ids);
        }
        return recordIDs->contains(recordID);
    }
};

SyncDeletionStore::SyncDeletionStore(Preferences& preferences) : m_preferences(preferences), m_cache(std::make_unique<Cache>()) {}

SyncDeletionStore::~SyncDeletionStore() = default;

const QSet<QString>& SyncDeletionStore::supportedEntities()
{
    static const QSet<QString> entities{QStringLiteral("transaction"), QStringLiteral("category"), QStringLiteral("budget")};
    return entities;
}

// The journal of the active scope, decoded again only when its stored value changed.
SyncDeletionStore::Cache& SyncDeletionStore::current()
{
    Cache& c = *m_cache;
    const QString suffix = LedgerSelection::keySuffix(m_preferences);
    const QString key = kJournalKey + suffix;
    const std::optional<QByteArray> stored = m_preferences.bytes(key);

    if (!stored) {
        // Absent, or a value of another type: an empty journal, which saving would clear.
        c = Cache{.valid = true, .key = key, .upToDate = !m_preferences.contains(key)};
        return c;
    }
    if (c.valid && c.key == key && !c.stored.isNull() && sameBytes(c.stored, *stored))
        return c;

    if (auto records = decode(*stored)) {
        SyncJournalWriter::Encoded written = SyncJournalWriter::encode(*records);
        const bool upToDate = sameBytes(written.bytes, *stored);
        c = Cache{.valid = true,
                  .key = key,
                  .stored = *stored,
                  .upToDate = upToDate,
                  .records = std::move(*records),
                  .ends = upToDate ? std::move(written.ends) : std::vector<qsizetype>{}};
        return c;
    }

    // Set the unreadable document aside and start afresh. Without a copy the original stays put,
    // so a failing preferences store cannot make us drop it unseen.
    qCWarning(storeLog) << "An unreadable deletion journal is set aside; its pending deletions are abandoned";
    if (!m_preferences.setBytes(kCorruptKey + suffix, *stored) || !m_preferences.remove(key))
        qCWarning(storeLog) << "The unreadable deletion journal could not be set aside";
    c = Cache{.valid = true, .key = key, .upToDate = true};
    return c;
}

// Writes `records` (already in the stored form as `bytes`) as the active scope's journal; the
// copy follows only a successful write. False when the preferences refused it.
bool SyncDeletionStore::store(std::vector<SyncDeletionRecord> records, QByteArray bytes, std::vector<qsizetype> ends)
{
    const QString key = kJournalKey + LedgerSelection::keySuffix(m_preferences);
    if (records.empty()) {
        if (!m_preferences.remove(key))
            return false;
        *m_cache = Cache{.valid = true, .key = key, .upToDate = true};
        return true;
    }
    if (!m_preferences.setBytes(key, bytes))
        return false;
    // Keep the buffer the preferences now hold so the next read is recognised by pointer.
    *m_cache = Cache{.valid = true,
                     .key = key,
                     .stored = m_preferences.bytes(key).value_or(bytes),
                     .upToDate = true,
                     .records = std::move(records),
                     .ends = std::move(ends)};
    return true;
}

// Stores the cached journal without the entries `drop` selects, plus `appended` if given.
template <class Drop>
bool SyncDeletionStore::rewrite(const Cache& c, Drop drop, const SyncDeletionRecord* appended)
{
    std::vector<SyncDeletionRecord> records;
    records.reserve(c.records.size() + 1);
    SyncJournalWriter writer(c.records.size() + 1);
    const bool spliceable = c.upToDate && c.ends.size() == c.records.size();
    for (std::size_t i = 0; i < c.records.size(); ++i) {
        if (drop(c.records[i]))
            continue;
        records.push_back(c.records[i]);
        if (spliceable) {
            // Entry i sits between the previous entry's comma (or the opening bracket) and its end.
            const qsizetype begin = i == 0 ? 1 : c.ends[i - 1] + 1;
            writer.encodedEntry(std::string_view(c.stored.constData() + begin, std::size_t(c.ends[i] - begin)));
        } else {
            writer.entry(c.records[i]);
        }
    }
    if (appended) {
        records.push_back(*appended);
        writer.entry(*appended);
    }
    SyncJournalWriter::Encoded encoded = writer.finish();
    return store(std::move(records), std::move(encoded.bytes), std::move(encoded.ends));
}

std::vector<SyncDeletionRecord> SyncDeletionStore::entries()
{
    std::lock_guard guard(journalLock());
    return current().records;
}

std::size_t SyncDeletionStore::pendingCount()
{
    std::lock_guard guard(journalLock());
    return current().orderForPages().size();
}

bool SyncDeletionStore::isJournalKey(const QString& key) { return key.startsWith(kJournalKey); }

bool SyncDeletionStore::add(const QString& entity, const QString& recordID, Instant updatedAt)
{
    if (!supportedEntities().contains(entity) || !isUUIDText(recordID))
        return true;
    std::lock_guard guard(journalLock());
    const SyncDeletionRecord added{QUuid::createUuid(), entity, recordID, updatedAt};
    if (rewrite(current(), [&](const SyncDeletionRecord& r) { return r.entity == entity && r.recordID == recordID; }, &added))
        return true;
    qCWarning(storeLog) << "A deletion of" << entity << "could not be journaled";
    return false;
}

std::vector<SyncDeletionRecord> SyncDeletionStore::page(Instant through, std::int64_t offset, std::int64_t limit)
{
    if (offset < 0 || limit < 1)
        return {};
    std::lock_guard guard(journalLock());
    Cache& c = current();
    const std::vector<std::size_t>& order = c.orderForPages();
    // Ordered by time, so the entries at or before `through` are a prefix.
    const auto due = std::upper_bound(order.begin(), order.end(), through,
                                      [&c](Instant t, std::size_t i) { return t < c.records[i].updatedAt; });
    const auto count = std::int64_t(due - order.begin());
    if (offset >= count)
        return {};
    const std::int64_t end = limit >= count - offset ? count : offset + limit;
    std::vector<SyncDeletionRecord> result;
    result.reserve(std::size_t(end - offset));
    for (std::int64_t i = offset; i < end; ++i)
        result.push_back(c.records[order[std::size_t(i)]]);
    return result;
}

void SyncDeletionStore::remove(const QString& entity, const QString& recordID, Instant through)
{
    std::lock_guard guard(journalLock());
    Cache& c = current();
    const auto superseded = [&](const SyncDeletionRecord& r) {
        return r.recordID == recordID && r.entity == entity && r.updatedAt <= through;
    };
    // Nothing dropped from a journal stored in the written form: rewriting would store the same bytes.
    if (c.upToDate && (!c.mayHold(recordID) || std::none_of(c.records.begin(), c.records.end(), superseded)))
        return;
    if (!rewrite(c, superseded, nullptr))
        qCWarning(storeLog) << "Superseded deletions of" << entity << "could not be dropped from the journal";
}

#include "Shared/ServerSync/Journal/SyncDeletionStore.h"

#include "Platform/Preferences.h"
#include "Platform/RecordStore/StoreLogging.h"
#include "Platform/UuidText.h"
#include "Shared/LedgerSelection.h"
#include "Shared/ServerSync/Journal/SyncJournalWriter.h"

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

// Reads the stored document from the parser's events, without a tree of it: a journal is read again
// whenever its stored value changed. It reads what a tree of the document would give: an array of
// objects, each with string "id", "entity" and "recordID" and a numeric "updatedAt" (a repeated key's
// last value counting, other keys of any value ignored), the id a UUID and the time one an instant
// can hold. Anything else refuses the whole document.
class JournalEvents {
public:
    using Json = nlohmann::json;

    std::vector<SyncDeletionRecord> records;

    bool null() { return scalar(Kind::other); }
    bool boolean(bool) { return scalar(Kind::other); }
    bool number_integer(Json::number_integer_t value) { return number(static_cast<double>(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return number(static_cast<double>(value)); }
    bool number_float(Json::number_float_t value, const Json::string_t&) { return number(value); }
    bool string(Json::string_t& value)
    {
        if (m_depth == 2 && m_field) {
            m_field->kind = Kind::text;
            m_field->text = std::move(value);
            return true;
        }
        return scalar(Kind::text);
    }
    bool binary(Json::binary_t&) { return false; }
    bool start_object(std::size_t) { return open(true); }
    bool start_array(std::size_t) { return open(false); }
    bool end_object() { return --m_depth == 1 ? finishEntry() : true; }
    bool end_array()
    {
        --m_depth;
        return true;
    }
    bool key(Json::string_t& name)
    {
        if (m_depth == 2)
            m_field = name == "id" ? &m_id : name == "entity" ? &m_entity : name == "recordID" ? &m_recordID : name == "updatedAt" ? &m_time : nullptr;
        return true;
    }
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception&)
    {
        return false;
    }

private:
    enum class Kind { missing, text, number, other };
    struct Field {
        Kind kind = Kind::missing;
        std::string text;
        double number = 0;
    };

    // A value other than an entry's object or a member of one: only an entry's members may be that.
    bool scalar(Kind kind)
    {
        if (m_depth == 2 && m_field)
            m_field->kind = kind;
        return m_depth >= 2;
    }
    bool number(double value)
    {
        if (m_depth == 2 && m_field) {
            m_field->kind = Kind::number;
            m_field->number = value;
        }
        return m_depth >= 2;
    }
    bool open(bool object)
    {
        // The document is an array, and each of its items an object.
        if ((m_depth == 0 && object) || (m_depth == 1 && !object))
            return false;
        if (m_depth == 1)
            m_id = m_entity = m_recordID = m_time = Field{};
        else if (m_depth == 2 && m_field)
            m_field->kind = Kind::other;
        ++m_depth;
        return true;
    }
    bool finishEntry()
    {
        if (m_id.kind != Kind::text || m_entity.kind != Kind::text || m_recordID.kind != Kind::text || m_time.kind != Kind::number)
            return false;
        const QString id = QString::fromStdString(m_id.text);
        if (!isUUIDText(id))
            return false;
        const auto updatedAt = Instants::fromSecondsSinceReferenceDate(m_time.number);
        if (!updatedAt)
            return false;
        records.push_back(SyncDeletionRecord{QUuid::fromString(id), QString::fromStdString(m_entity.text),
                                             QString::fromStdString(m_recordID.text), *updatedAt});
        return true;
    }

    int m_depth = 0;
    Field m_id, m_entity, m_recordID, m_time;
    // The entry's field the value being read belongs to, if any.
    Field* m_field = nullptr;
};

std::optional<std::vector<SyncDeletionRecord>> decode(const QByteArray& bytes)
{
    JournalEvents events;
    if (!nlohmann::json::sax_parse(bytes.constData(), bytes.constData() + bytes.size(), &events))
        return std::nullopt;
    return std::move(events.records);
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

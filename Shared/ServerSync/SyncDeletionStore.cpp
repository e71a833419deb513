#include "Shared/ServerSync/SyncDeletionStore.h"

#include "Platform/Preferences.h"
#include "Platform/UuidText.h"
#include "Shared/LedgerSelection.h"
#include "Shared/ServerSync/SyncLogging.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>

namespace SyncDeletionStore {

namespace {

const QString kJournalKey = QStringLiteral("tallisk.server.deletionJournal.v1");
const QString kCorruptKey = QStringLiteral("tallisk.server.deletionJournal.corrupt");

// The decoded journal of the last key read or written. `remove` runs once per pulled change, so
// re-reading the whole document each time would make a pull quadratic; the copy is trusted only
// while the stored value is still the one it was made from.
struct Cache {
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
};

Cache& cache()
{
    static Cache instance;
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
    return supportedEntities().contains(r.entity) && isUUIDText(r.recordID);
}

struct Encoded {
    QByteArray bytes;
    std::vector<qsizetype> ends;
};

// Writes the stored form: a compact array of {"id","entity","recordID","updatedAt"} objects.
// Writes straight into one growing buffer; a pull can rewrite a long journal many times.
class JournalWriter {
public:
    explicit JournalWriter(std::size_t expectedEntries)
    {
        m_ends.reserve(expectedEntries);
        grow(qsizetype(expectedEntries) * 140 + 2);
        put('[');
    }

    void entry(const SyncDeletionRecord& r)
    {
        static constexpr std::string_view idKey = "{\"id\":\"";
        static constexpr std::string_view entityKey = "\",\"entity\":";
        static constexpr std::string_view recordKey = ",\"recordID\":";
        static constexpr std::string_view timeKey = ",\"updatedAt\":";
        ensure(1 + qsizetype(idKey.size() + 36 + entityKey.size() + recordKey.size() + timeKey.size()) + 32 + 1);
        separate();
        put(idKey);
        uuid(r.id);
        put(entityKey);
        string(r.entity);
        put(recordKey);
        string(r.recordID);
        ensure(qsizetype(timeKey.size()) + 32 + 1);
        put(timeKey);
        // Shortest text that reads back as the same double.
        m_p = std::to_chars(m_p, m_end, Instants::secondsSinceReferenceDate(r.updatedAt)).ptr;
        put('}');
        m_ends.push_back(length());
    }

    // An entry already in the stored form.
    void encodedEntry(std::string_view object)
    {
        ensure(qsizetype(object.size()) + 1);
        separate();
        put(object);
        m_ends.push_back(length());
    }

    Encoded finish()
    {
        ensure(1);
        put(']');
        m_buffer.truncate(length());
        return Encoded{std::move(m_buffer), std::move(m_ends)};
    }

private:
    qsizetype length() const { return m_p - m_buffer.constData(); }

    void grow(qsizetype needed)
    {
        const qsizetype used = m_buffer.isNull() ? 0 : length();
        m_buffer.resize(std::max(m_buffer.size() * 2, used + needed));
        m_p = m_buffer.data() + used;
        m_end = m_buffer.data() + m_buffer.size();
    }

    void ensure(qsizetype needed)
    {
        if (m_end - m_p < needed)
            grow(needed);
    }

    void put(char c) { *m_p++ = c; }

    void put(std::string_view text)
    {
        std::memcpy(m_p, text.data(), text.size());
        m_p += text.size();
    }

    void separate()
    {
        if (!m_ends.empty())
            put(',');
    }

    void hex(std::uint64_t value, int digits)
    {
        static constexpr char table[] = "0123456789ABCDEF";
        for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
            put(table[(value >> shift) & 0xF]);
    }

    void uuid(const QUuid& id)
    {
        hex(id.data1, 8);
        put('-');
        hex(id.data2, 4);
        put('-');
        hex(id.data3, 4);
        put('-');
        hex((std::uint64_t(id.data4[0]) << 8) | id.data4[1], 4);
        put('-');
        for (int i = 2; i < 8; ++i)
            hex(id.data4[i], 2);
    }

    void escaped(unsigned char c)
    {
        if (c == '"' || c == '\\') {
            put('\\');
            put(char(c));
        } else if (c < 0x20) {
            put("\\u00");
            hex(c, 2);
        } else {
            put(char(c));
        }
    }

    void string(const QString& text)
    {
        // Escaping takes at most six bytes per ASCII unit, UTF-8 at most three per other unit.
        ensure(text.size() * 6 + 2);
        put('"');
        const bool ascii = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
        if (ascii) {
            for (const QChar c : text)
                escaped(static_cast<unsigned char>(c.unicode()));
        } else {
            for (const char c : text.toUtf8())
                escaped(static_cast<unsigned char>(c));
        }
        put('"');
    }

    QByteArray m_buffer;
    char* m_p = nullptr;
    char* m_end = nullptr;
    std::vector<qsizetype> m_ends;
};

Encoded encode(const std::vector<SyncDeletionRecord>& records)
{
    JournalWriter writer(records.size());
    for (const SyncDeletionRecord& r : records)
        writer.entry(r);
    return writer.finish();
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

QString journalKey() { return kJournalKey + LedgerSelection::keySuffix(); }

// The journal of the active scope, decoded again only when its stored value changed.
Cache& current()
{
    Preferences& preferences = Preferences::standard();
    Cache& c = cache();
    const QString suffix = LedgerSelection::keySuffix();
    const QString key = kJournalKey + suffix;
    const std::optional<QByteArray> stored = preferences.bytes(key);

    if (!stored) {
        // Absent, or a value of another type: an empty journal, which saving would clear.
        c = Cache{.valid = true, .key = key, .upToDate = !preferences.contains(key)};
        return c;
    }
    if (c.valid && c.key == key && !c.stored.isNull() && sameBytes(c.stored, *stored))
        return c;

    if (auto records = decode(*stored)) {
        Encoded written = encode(*records);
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
    if (preferences.setBytes(kCorruptKey + suffix, *stored))
        preferences.remove(key);
    c = Cache{.valid = true, .key = key, .upToDate = true};
    return c;
}

// Writes `records` (already in the stored form as `encoded`) as the active scope's journal;
// the copy follows only a successful write. False when the preferences refused it.
bool store(std::vector<SyncDeletionRecord> records, Encoded encoded)
{
    Preferences& preferences = Preferences::standard();
    const QString key = journalKey();
    if (records.empty()) {
        if (!preferences.remove(key))
            return false;
        cache() = Cache{.valid = true, .key = key, .upToDate = true};
        return true;
    }
    if (!preferences.setBytes(key, encoded.bytes))
        return false;
    // Keep the buffer the preferences now hold so the next read is recognised by pointer.
    cache() = Cache{.valid = true,
                    .key = key,
                    .stored = preferences.bytes(key).value_or(encoded.bytes),
                    .upToDate = true,
                    .records = std::move(records),
                    .ends = std::move(encoded.ends)};
    return true;
}

// Stores the cached journal without the entries `drop` selects, plus `appended` if given.
template <class Drop>
bool rewrite(const Cache& c, Drop drop, const SyncDeletionRecord* appended)
{
    std::vector<SyncDeletionRecord> records;
    records.reserve(c.records.size() + 1);
    JournalWriter writer(c.records.size() + 1);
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
    return store(std::move(records), writer.finish());
}

const std::vector<std::size_t>& pageOrder(Cache& c)
{
    if (!c.pageOrder) {
        std::vector<std::size_t> order;
        order.reserve(c.records.size());
        for (std::size_t i = 0; i < c.records.size(); ++i) {
            if (isPageable(c.records[i]))
                order.push_back(i);
        }
        std::stable_sort(order.begin(), order.end(),
                         [&c](std::size_t a, std::size_t b) { return c.records[a].updatedAt < c.records[b].updatedAt; });
        c.pageOrder = std::move(order);
    }
    return *c.pageOrder;
}

bool mayHold(Cache& c, const QString& recordID)
{
    if (!c.recordIDs) {
        QSet<QString> ids;
        ids.reserve(qsizetype(c.records.size()));
        for (const SyncDeletionRecord& r : c.records)
            ids.insert(r.recordID);
        c.recordIDs = std::move(ids);
    }
    return c.recordIDs->contains(recordID);
}

} // namespace

std::mutex& lock()
{
    static std::mutex instance;
    return instance;
}

const QSet<QString>& supportedEntities()
{
    static const QSet<QString> entities{QStringLiteral("transaction"), QStringLiteral("category"),
                                        QStringLiteral("budget")};
    return entities;
}

std::vector<SyncDeletionRecord> loadUnlocked() { return current().records; }

void saveUnlocked(const std::vector<SyncDeletionRecord>& records)
{
    if (!store(records, encode(records)))
        qCWarning(storeLog) << "The deletion journal could not be written";
}

bool add(const QString& entity, const QString& recordID, Instant updatedAt)
{
    if (!supportedEntities().contains(entity) || !isUUIDText(recordID))
        return true;
    std::lock_guard guard(lock());
    const SyncDeletionRecord added{QUuid::createUuid(), entity, recordID, updatedAt};
    if (rewrite(current(), [&](const SyncDeletionRecord& r) { return r.entity == entity && r.recordID == recordID; }, &added))
        return true;
    qCWarning(storeLog) << "A deletion of" << entity << "could not be journaled";
    return false;
}

std::vector<SyncDeletionRecord> page(Instant through, std::int64_t offset, std::int64_t limit)
{
    if (offset < 0 || limit < 1)
        return {};
    std::lock_guard guard(lock());
    Cache& c = current();
    const std::vector<std::size_t>& order = pageOrder(c);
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

void remove(const QString& entity, const QString& recordID, Instant through)
{
    std::lock_guard guard(lock());
    Cache& c = current();
    const auto superseded = [&](const SyncDeletionRecord& r) {
        return r.recordID == recordID && r.entity == entity && r.updatedAt <= through;
    };
    // Nothing dropped from a journal stored in the written form: rewriting would store the same bytes.
    if (c.upToDate && (!mayHold(c, recordID) || std::none_of(c.records.begin(), c.records.end(), superseded)))
        return;
    if (!rewrite(c, superseded, nullptr))
        qCWarning(storeLog) << "Superseded deletions of" << entity << "could not be dropped from the journal";
}

} // namespace SyncDeletionStore

#include "Platform/RecordStore/RecordContext.h"

#include "Platform/LocalizedCollation.h"
#include "Platform/RecordStore/Predicate.h"
#include "Platform/Sqlite.h"

#include <sqlite3.h>

#include <QMetaObject>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <unordered_set>

void Record::didChange()
{
    if (m_context && !m_deleted)
        m_context->recordDidChange(*this);
}

StoreError storeErrorFrom(const std::exception& error)
{
    if (const auto* store = dynamic_cast<const StoreError*>(&error))
        return *store;
    const auto* sqlite = dynamic_cast<const SqliteError*>(&error);
    if (!sqlite)
        return StoreError(error.what());
    switch (sqlite->code() & 0xff) {
    case SQLITE_FULL: return StoreError(error.what(), StoreError::Reason::diskFull);
    case SQLITE_IOERR: return StoreError(error.what(), StoreError::Reason::ioError);
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return StoreError(error.what(), StoreError::Reason::damaged);
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN: return StoreError(error.what(), StoreError::Reason::noAccess);
    default: return StoreError(error.what());
    }
}

RecordContext::RecordContext(SqliteDatabase& db, const Schema& schema, QObject* parent)
    : QObject(parent), m_db(db), m_schema(schema), m_identity(schema.entities.size()), m_sweepAt(schema.entities.size(), 256)
{
}

RecordContext::~RecordContext()
{
    // Records may outlive the context; they must no longer report to it.
    for (auto& map : m_identity)
        for (auto& [rowId, weak] : map)
            if (const std::shared_ptr<Record> record = weak.lock())
                record->m_context = nullptr;
    for (auto& record : m_pending)
        record->m_context = nullptr;
}

std::shared_ptr<Record> RecordContext::loaded(const Identity& identity, std::int64_t rowId)
{
    const auto found = identity.find(rowId);
    return found == identity.end() ? nullptr : found->second.lock();
}

std::shared_ptr<Record> RecordContext::loaded(int entityIndex, std::int64_t rowId) const
{
    return loaded(m_identity[size_t(entityIndex)], rowId);
}

void RecordContext::forgetReleased()
{
    for (size_t i = 0; i < m_identity.size(); ++i) {
        Identity& identity = m_identity[i];
        // Only once the map has doubled since it was last swept, so that sweeping stays linear in
        // what was loaded, however many records the screens keep.
        if (identity.size() < m_sweepAt[i])
            continue;
        std::erase_if(identity, [](const auto& entry) { return entry.second.expired(); });
        m_sweepAt[i] = std::max<size_t>(2 * identity.size(), 256);
    }
}

int RecordContext::entityIndex(const EntityDescription& entity) const
{
    const int index = m_schema.indexOf(entity);
    if (index < 0)
        throw std::logic_error("record type " + entity.name + " is not in the store's schema");
    return index;
}

quint64 RecordContext::entityBit(const EntityDescription& entity) const { return quint64(1) << entityIndex(entity); }

void RecordContext::insert(const std::shared_ptr<Record>& record)
{
    if (!record)
        return;
    if (record->m_context == this && !record->m_deleted)
        return;
    if (record->m_context && record->m_context != this)
        throw std::logic_error("record already belongs to another context");
    entityIndex(record->entity());
    record->m_context = this;
    // A record deleted in this context and inserted again keeps its row while that row still
    // exists (the delete is not written yet): it is written back in place rather than stored twice.
    if (record->m_deleted && record->m_rowId != 0) {
        if (loaded(entityIndex(record->entity()), record->m_rowId) != record)
            record->m_rowId = 0;
    }
    record->m_deleted = false;
    recordDidChange(*record);
}

void RecordContext::remove(const std::shared_ptr<Record>& record)
{
    if (!record || record->m_context != this || record->m_deleted)
        return;
    record->m_deleted = true;
    if (!record->m_pending) {
        record->m_pending = true;
        m_pending.push_back(record);
    }
    noteTurnChange(record);
    markChanged(record->entity());
}

void RecordContext::noteTurnChange(const std::shared_ptr<Record>& record)
{
    if (record->m_changedThisTurn)
        return;
    record->m_changedThisTurn = true;
    m_turnChanges.push_back(record);
}

void RecordContext::recordDidChange(Record& record)
{
    auto shared = std::static_pointer_cast<Record>(record.shared_from_this());
    if (!record.m_pending) {
        record.m_pending = true;
        m_pending.push_back(shared);
    }
    noteTurnChange(shared);
    markChanged(record.entity());
}

void RecordContext::markChanged(const EntityDescription& entity)
{
    m_changedMask |= entityBit(entity);
    scheduleChangeProcessing();
}

void RecordContext::scheduleChangeProcessing()
{
    if (m_processingScheduled)
        return;
    m_processingScheduled = true;
    QMetaObject::invokeMethod(this, &RecordContext::processChanges, Qt::QueuedConnection);
}

void RecordContext::processChanges()
{
    m_processingScheduled = false;
    try {
        save();
    } catch (const StoreError&) {
        // save() noted the failure. The changes stay pending; try again shortly (a full disk may have room again).
        scheduleRetry();
    }
    quint64 mask = std::exchange(m_changedMask, 0);
    // Changes made by observers while they are told of this turn's belong to the next turn.
    m_announcedChanges = std::exchange(m_turnChanges, {});
    m_announcedBulkMask = std::exchange(m_bulkMask, 0);
    m_announcedBulkRows = std::exchange(m_turnBulkRows, {});
    m_listedBulkMask = m_saveFailure ? 0 : m_announcedBulkMask & ~std::exchange(m_unlistedBulkMask, 0);
    if (!m_saveFailure && m_unsavedMask) {
        // The first save that succeeds after failures tells every query again of what it wrote.
        mask |= std::exchange(m_unsavedMask, 0);
        m_listedBulkMask &= ~m_unsavedBulkMask;
        m_announcedBulkMask |= std::exchange(m_unsavedBulkMask, 0);
        for (auto& record : std::exchange(m_unsavedChanges, {})) {
            if (!record->m_changedThisTurn) {
                record->m_changedThisTurn = true;
                m_announcedChanges.push_back(record);
            }
        }
    }
    for (auto& record : m_announcedChanges)
        record->m_changedThisTurn = false;
    if (m_saveFailure) {
        m_unsavedMask |= mask;
        m_unsavedBulkMask |= m_announcedBulkMask;
        m_unsavedChanges.insert(m_unsavedChanges.end(), m_announcedChanges.begin(), m_announcedChanges.end());
    }
    if (mask)
        Q_EMIT objectsChanged(mask);
    m_announcedChanges.clear();
    m_announcedBulkMask = 0;
    m_announcedBulkRows.clear();
    m_listedBulkMask = 0;
}

bool RecordContext::rowsChangedInBulkThisTurn(const EntityDescription& entity, std::vector<std::int64_t>& rowIds) const
{
    if (!(m_listedBulkMask & entityBit(entity)))
        return false;
    for (const auto& [changed, rows] : m_announcedBulkRows)
        if (changed == &entity)
            rowIds.insert(rowIds.end(), rows.begin(), rows.end());
    return true;
}

void RecordContext::scheduleRetry()
{
    if (m_retryScheduled || m_damage)
        return;
    m_retryScheduled = true;
    QTimer::singleShot(2000, this, [this] {
        m_retryScheduled = false;
        if (hasChanges() || m_unsavedMask)
            scheduleChangeProcessing();
    });
}

void RecordContext::noteSaveResult(const StoreError* failure)
{
    if (failure) {
        const bool changed = !m_saveFailure || std::string_view(m_saveFailure->what()) != failure->what();
        m_saveFailure = *failure;
        if (changed)
            Q_EMIT problemChanged();
        return;
    }
    if (!m_saveFailure)
        return;
    m_saveFailure.reset();
    Q_EMIT problemChanged();
    // Announce what the failed saves held back (processChanges does it when it is the caller).
    if (m_unsavedMask)
        scheduleChangeProcessing();
}

void RecordContext::noteReadResult(const StoreError* failure)
{
    if (!failure && !m_readFailure)
        return;
    const bool changed = !failure || !m_readFailure || std::string_view(m_readFailure->what()) != failure->what();
    m_readFailure = failure ? std::optional<StoreError>(*failure) : std::nullopt;
    if (changed && !m_saveFailure)
        Q_EMIT problemChanged();
}

StoreError RecordContext::failure(const std::exception& error)
{
    StoreError converted = storeErrorFrom(error);
    if (converted.reason() == StoreError::Reason::damaged && !m_damage) {
        // Nothing more is written into a damaged file; what is pending stays in memory.
        m_damage = converted;
        rollbackAndRestore();
        noteSaveResult(&converted);
    }
    return converted;
}

void RecordContext::noteDamage(const StoreError& damage)
{
    failure(StoreError(damage.what(), StoreError::Reason::damaged));
}

bool RecordContext::hasChanges() const
{
    return !m_pending.empty() || !m_transactionLog.empty() || !m_bulkLog.empty() || !m_lostBulk.empty();
}

namespace {

// The statements that write one record type, built once per type: a long pull writes thousands of rows.
struct WriteSql {
    std::string insert;
    std::string update;
    std::string remove;
};

const WriteSql& writeSql(const EntityDescription& entity)
{
    // Record types describe themselves once, for the life of the program.
    thread_local std::unordered_map<const EntityDescription*, WriteSql> built;
    WriteSql& sql = built[&entity];
    if (!sql.insert.empty())
        return sql;
    const std::string table = "\"" + entity.name + "\"";
    std::string columns, marks, assignments;
    for (const auto& column : entity.columns) {
        columns += (columns.empty() ? "\"" : ", \"") + column.name + "\"";
        marks += marks.empty() ? "?" : ", ?";
        assignments += (assignments.empty() ? "\"" : ", \"") + column.name + "\" = ?";
    }
    sql.insert = "INSERT INTO " + table + " (" + columns + ") VALUES (" + marks + ")";
    sql.update = "UPDATE " + table + " SET " + assignments + " WHERE rowid = ?";
    sql.remove = "DELETE FROM " + table + " WHERE rowid = ?";
    return sql;
}

} // namespace

void RecordContext::flush()
{
    if (m_damage)
        throw *m_damage;
    loadLostBulk();
    if (m_pending.empty())
        return;
    try {
        // Joins what earlier flushes wrote and left open; save() commits them together.
        SqliteTransaction transaction = SqliteTransaction::continuing(m_db);
        // Taken out first: a record changed again while being written is queued anew.
        std::vector<std::shared_ptr<Record>> pending;
        pending.swap(m_pending);
        for (size_t i = 0; i < pending.size(); ++i) {
            auto& record = pending[i];
            record->m_pending = false;
            const EntityDescription& entity = record->entity();
            const int index = entityIndex(entity);
            auto& identity = m_identity[size_t(index)];
            const WriteSql& sql = writeSql(entity);
            try {
                if (record->m_deleted) {
                    if (record->m_rowId == 0)
                        continue;
                    m_transactionLog.push_back({record, LoggedWrite::Deleted, record->m_rowId});
                    auto& stmt = m_db.prepare(sql.remove);
                    stmt.bind(1, record->m_rowId);
                    stmt.run();
                    identity.erase(record->m_rowId);
                } else if (record->m_rowId == 0) {
                    m_transactionLog.push_back({record, LoggedWrite::Inserted, 0});
                    auto& stmt = m_db.prepare(sql.insert);
                    entity.bindColumns(*record, stmt, 1);
                    stmt.run();
                    record->m_rowId = m_db.lastInsertRowId();
                    identity[record->m_rowId] = record;
                } else {
                    m_transactionLog.push_back({record, LoggedWrite::Updated, record->m_rowId});
                    auto& stmt = m_db.prepare(sql.update);
                    entity.bindColumns(*record, stmt, 1);
                    stmt.bind(int(entity.columns.size()) + 1, record->m_rowId);
                    stmt.run();
                }
            } catch (...) {
                // What was not reached yet is still marked pending; put it back in the queue.
                // rollbackAndRestore requeues what was written.
                for (size_t j = i + 1; j < pending.size(); ++j)
                    m_pending.push_back(pending[j]);
                throw;
            }
        }
        transaction.keepOpen();
    } catch (const std::exception& error) {
        rollbackAndRestore();
        throw failure(error);
    }
}

void RecordContext::rollbackAndRestore()
{
    SqliteTransaction::rollbackOpen(m_db);
    // Everything written in the lost transaction is pending again, so nothing the user did is lost.
    for (auto it = m_transactionLog.rbegin(); it != m_transactionLog.rend(); ++it) {
        auto& record = it->record;
        auto& identity = m_identity[size_t(entityIndex(record->entity()))];
        if (it->kind == LoggedWrite::Inserted && record->m_rowId != 0) {
            identity.erase(record->m_rowId);
            record->m_rowId = 0;
        } else if (it->kind == LoggedWrite::Deleted) {
            // The row is back; the delete, or the record inserted again since, applies to it anew.
            record->m_rowId = it->rowId;
            if (!record->m_deleted)
                identity[it->rowId] = record;
        }
        if (!record->m_pending) {
            record->m_pending = true;
            m_pending.push_back(record);
        }
    }
    m_transactionLog.clear();
    // Records loaded here show the lost updateAll's values already (and any edit made since):
    // they are written again as they are. The other rows it changed are loaded and changed later.
    for (auto& bulk : std::exchange(m_bulkLog, {})) {
        const int index = entityIndex(*bulk.entity);
        std::unordered_set<std::int64_t> deleted;
        for (const auto& record : m_pending)
            if (record->m_deleted && &record->entity() == bulk.entity)
                deleted.insert(record->m_rowId);
        std::erase_if(bulk.rowIds, [&](std::int64_t rowId) {
            const std::shared_ptr<Record> found = loaded(index, rowId);
            if (found)
                markPending(found);
            return found || deleted.count(rowId) > 0;
        });
        if (!bulk.rowIds.empty())
            m_lostBulk.push_back(std::move(bulk));
    }
}

namespace {

void setCacheSize(SqliteDatabase& db, std::int64_t size)
{
    db.exec(("PRAGMA cache_size = " + std::to_string(size)).c_str());
}

} // namespace

RecordContext::CacheWidening RecordContext::widenCache(std::int64_t kibibytes)
{
    try {
        const std::int64_t previous = m_db.prepare("PRAGMA cache_size").scalar();
        setCacheSize(m_db, -kibibytes);
        return CacheWidening(&m_db, previous);
    } catch (const SqliteError&) {
        return CacheWidening(nullptr, 0);
    }
}

RecordContext::CacheWidening::~CacheWidening()
{
    if (!m_db)
        return;
    try {
        setCacheSize(*m_db, m_previous);
    } catch (const SqliteError&) {
        // The wider cache stays; it costs memory, not data.
    }
}

void RecordContext::save()
{
    try {
        flush();
        if (m_db.inTransaction()) {
            SqliteTransaction transaction = SqliteTransaction::continuing(m_db);
            try {
                transaction.commit();
            } catch (const std::exception& error) {
                // When SQLite keeps the transaction (busy, or a full disk it undid one step of), the
                // changes stay written in it and fetches keep seeing them; otherwise they are pending again.
                transaction.keepOpen();
                if (!m_db.inTransaction())
                    rollbackAndRestore();
                throw failure(error);
            }
        }
        m_transactionLog.clear();
        m_bulkLog.clear();
        m_bulkCache.reset();
        forgetReleased();
    } catch (const StoreError& error) {
        noteSaveResult(&error);
        throw;
    }
    noteSaveResult(nullptr);
}

namespace {

// The SQL order of two records: the sort keys, then rows in insertion order, records not written yet last.
bool comesBefore(const EntityDescription& entity, const std::vector<SortKey>& sort, const Record& a, const Record& b)
{
    for (const SortKey& key : sort) {
        const int column = entity.columnIndex(key.column);
        const SqlValue x = entity.columnValue(a, column);
        const SqlValue y = entity.columnValue(b, column);
        int order = 0;
        const auto* xText = std::get_if<QString>(&x);
        const auto* yText = std::get_if<QString>(&y);
        if (key.localized && xText && yText)
            order = LocalizedCollation::compare(xText->toUtf8().toStdString(), yText->toUtf8().toStdString());
        else
            order = compareSqlValues(x, y);
        if (order != 0)
            return key.ascending ? order < 0 : order > 0;
    }
    const auto position = [](const Record& r) { return r.storeRowId() ? r.storeRowId() : std::numeric_limits<std::int64_t>::max(); };
    return position(a) < position(b);
}

} // namespace

std::vector<std::shared_ptr<Record>> RecordContext::fetchRecords(const EntityDescription& entity,
                                                                 const std::vector<Condition>& predicate,
                                                                 const std::vector<SortKey>& sort,
                                                                 std::optional<int> limit, int offset)
{
    entityIndex(entity);
    try {
        flush();
    } catch (const StoreError&) {
        return withPendingChanges(entity, predicate, sort, limit, offset);
    }
    return queryStore(entity, predicate, sort, limit, offset);
}

// Changes that cannot be written into the file now are laid over what it holds: a failing disk
// hides none of the user's changes from the screens.
std::vector<std::shared_ptr<Record>> RecordContext::withPendingChanges(const EntityDescription& entity,
                                                                       const std::vector<Condition>& predicate,
                                                                       const std::vector<SortKey>& sort,
                                                                       std::optional<int> limit, int offset)
{
    try {
        loadLostBulk();
    } catch (const StoreError&) {
        // Then the store can hardly be read either; the query below says so.
    }
    std::vector<std::shared_ptr<Record>> result = queryStore(entity, predicate, sort, std::nullopt, 0);
    std::erase_if(result, [](const std::shared_ptr<Record>& r) { return r->m_deleted || r->m_pending; });
    for (const auto& record : m_pending)
        if (&record->entity() == &entity && !record->m_deleted && Predicate::matches(entity, *record, predicate))
            result.push_back(record);
    std::stable_sort(result.begin(), result.end(),
                     [&](const std::shared_ptr<Record>& a, const std::shared_ptr<Record>& b) { return comesBefore(entity, sort, *a, *b); });
    const size_t skipped = std::min(result.size(), size_t(std::max(offset, 0)));
    result.erase(result.begin(), result.begin() + qsizetype(skipped));
    if (limit && result.size() > size_t(std::max(*limit, 0)))
        result.resize(size_t(std::max(*limit, 0)));
    return result;
}

std::vector<std::shared_ptr<Record>> RecordContext::queryStore(const EntityDescription& entity,
                                                                 const std::vector<Condition>& predicate,
                                                                 const std::vector<SortKey>& sort,
                                                                 std::optional<int> limit, int offset)
{
    auto& identity = m_identity[size_t(entityIndex(entity))];

    // A whole result ordered by one number (dates, times, orders) is read in table order and sorted
    // here: cheaper than SQLite's walk of the index with a table lookup per row.
    const bool sortHere = !limit && offset <= 0 && sort.size() == 1 && !sort[0].localized &&
                          entity.columns[size_t(entity.columnIndex(sort[0].column))].sqlType != "TEXT";
    const bool integerKey = sortHere && entity.columns[size_t(entity.columnIndex(sort[0].column))].sqlType == "INTEGER";

    std::string sql = "SELECT rowid";
    if (sortHere)
        sql += ", \"" + sort[0].column + "\"";
    for (const auto& column : entity.columns)
        sql += ", \"" + column.name + "\"";
    sql += " FROM \"" + entity.name + "\"" + Predicate::whereClause(entity, predicate);
    if (!sortHere) {
        std::string order;
        for (const SortKey& key : sort) {
            entity.columnIndex(key.column);
            order += order.empty() ? " ORDER BY \"" : ", \"";
            order += key.column + "\"";
            if (key.localized)
                order += " COLLATE LOCALIZED";
            order += key.ascending ? " ASC" : " DESC";
        }
        // Ties keep insertion order, so pages of one sort never overlap or skip.
        sql += order.empty() ? "" : order + ", rowid ASC";
    }
    if (limit || offset > 0)
        sql += " LIMIT ? OFFSET ?";

    struct Keyed {
        bool isNull;
        std::int64_t integer;
        double real;
        std::int64_t rowId;
        size_t position;
    };
    std::vector<Keyed> keys;
    std::vector<std::shared_ptr<Record>> result;
    try {
        if (!limit && predicate.empty())
            identity.reserve(identity.size() + size_t(countStored(entity, predicate)));
        auto& stmt = m_db.prepare(sql);
        int parameter = Predicate::bind(stmt, predicate);
        if (limit || offset > 0) {
            stmt.bind(parameter++, std::int64_t(limit ? std::max(*limit, 0) : -1));
            stmt.bind(parameter++, std::int64_t(std::max(offset, 0)));
        }
        if (limit)
            result.reserve(size_t(std::max(*limit, 0)));
        const int firstColumn = sortHere ? 2 : 1;
        while (stmt.step()) {
            const std::int64_t rowId = stmt.int64(0);
            if (sortHere)
                keys.push_back({stmt.isNull(1), integerKey ? stmt.int64(1) : 0, integerKey ? 0.0 : stmt.real(1), rowId, result.size()});
            if (std::shared_ptr<Record> found = loaded(identity, rowId)) {
                result.push_back(std::move(found));
                continue;
            }
            std::shared_ptr<Record> record = entity.makeBlank();
            entity.readColumns(*record, stmt, firstColumn);
            record->m_context = this;
            record->m_rowId = rowId;
            identity.insert_or_assign(rowId, record);
            result.push_back(std::move(record));
        }
    } catch (const SqliteError& error) {
        const StoreError converted = failure(error);
        noteReadResult(&converted);
        throw converted;
    }
    noteReadResult(nullptr);

    if (sortHere) {
        const bool ascending = sort[0].ascending;
        // Equal keys keep insertion (rowid) order, as the SQL path does.
        std::sort(keys.begin(), keys.end(), [ascending, integerKey](const Keyed& a, const Keyed& b) {
            if (a.isNull != b.isNull)
                return ascending ? a.isNull : b.isNull;
            if (integerKey) {
                if (a.integer != b.integer)
                    return ascending ? a.integer < b.integer : a.integer > b.integer;
            } else if (a.real != b.real) {
                return ascending ? a.real < b.real : a.real > b.real;
            }
            return a.rowId < b.rowId;
        });
        std::vector<std::shared_ptr<Record>> sorted;
        sorted.reserve(result.size());
        for (const Keyed& key : keys)
            sorted.push_back(std::move(result[key.position]));
        return sorted;
    }
    return result;
}

std::int64_t RecordContext::countRecords(const EntityDescription& entity, const std::vector<Condition>& predicate)
{
    entityIndex(entity);
    try {
        flush();
    } catch (const StoreError&) {
        return std::int64_t(withPendingChanges(entity, predicate, {}, std::nullopt, 0).size());
    }
    return countStored(entity, predicate);
}

std::int64_t RecordContext::countStored(const EntityDescription& entity, const std::vector<Condition>& predicate)
{
    try {
        auto& stmt = m_db.prepare("SELECT COUNT(*) FROM \"" + entity.name + "\"" + Predicate::whereClause(entity, predicate));
        Predicate::bind(stmt, predicate);
        return stmt.scalar();
    } catch (const SqliteError& error) {
        throw failure(error);
    }
}

std::int64_t RecordContext::updateRecords(const EntityDescription& entity, const std::vector<Condition>& predicate,
                                          const std::vector<std::pair<std::string, SqlValue>>& values)
{
    const int index = entityIndex(entity);
    if (values.empty())
        return 0;
    std::vector<std::pair<int, SqlValue>> columns;
    // Made of the schema's own column names only; every value is bound.
    std::string assignments;
    for (const auto& [column, value] : values) {
        columns.emplace_back(entity.columnIndex(column), value);
        assignments += (assignments.empty() ? "\"" : ", \"") + column + "\" = ?";
    }
    const std::string update = "UPDATE \"" + entity.name + "\" SET " + assignments + Predicate::whereClause(entity, predicate) + " RETURNING rowid";
    BulkUpdate bulk{&entity, columns, {}};
    try {
        // Pending edits go first, so that the statement sees every record as the screens do.
        flush();
    } catch (const StoreError&) {
        return updateInMemory(entity, predicate, columns);
    }
    // A rename rewrites rows all over the table and their entries in the index of change times;
    // with the store's small cache those pages would be written out and read back again and again
    // before the save commits. Wider until then.
    if (!m_bulkCache)
        m_bulkCache.reset(new CacheWidening(widenCache(kBulkCacheKibibytes)));
    try {
        // Committed with the rest by the next save.
        SqliteTransaction transaction = SqliteTransaction::continuing(m_db);
        auto& stmt = m_db.prepare(update);
        int parameter = 1;
        for (const auto& [column, value] : values)
            bindSqlValue(stmt, parameter++, value);
        Predicate::bind(stmt, predicate, parameter);
        while (stmt.step())
            bulk.rowIds.push_back(stmt.int64(0));
        transaction.keepOpen();
    } catch (const std::exception& error) {
        rollbackAndRestore();
        failure(error);
        return updateInMemory(entity, predicate, columns);
    }
    // The loaded records take the new values too.
    for (std::int64_t rowId : bulk.rowIds) {
        const std::shared_ptr<Record> found = loaded(index, rowId);
        if (!found)
            continue;
        applyValues(entity, *found, columns);
        noteTurnChange(found);
    }
    const auto changed = std::int64_t(bulk.rowIds.size());
    m_turnBulkRows.emplace_back(&entity, bulk.rowIds);
    m_bulkLog.push_back(std::move(bulk));
    m_bulkMask |= entityBit(entity);
    markChanged(entity);
    return changed;
}

std::int64_t RecordContext::updateInMemory(const EntityDescription& entity, const std::vector<Condition>& predicate,
                                           const std::vector<std::pair<int, SqlValue>>& values)
{
    const auto records = fetchRecords(entity, predicate, {}, std::nullopt, 0);
    for (const auto& record : records) {
        applyValues(entity, *record, values);
        recordDidChange(*record);
    }
    m_bulkMask |= entityBit(entity);
    m_unlistedBulkMask |= entityBit(entity);
    markChanged(entity);
    return std::int64_t(records.size());
}

// SQLite converts the values as it does when a row is read, so a record changed here holds what it
// would hold when loaded from its updated row. Reads no file.
void RecordContext::applyValues(const EntityDescription& entity, Record& record, const std::vector<std::pair<int, SqlValue>>& values)
{
    std::string sql = "SELECT ?";
    for (size_t i = 1; i < entity.columns.size(); ++i)
        sql += ", ?";
    try {
        auto& stmt = m_db.prepare(sql);
        for (int column = 0; column < int(entity.columns.size()); ++column) {
            const auto given = std::find_if(values.begin(), values.end(), [column](const auto& v) { return v.first == column; });
            bindSqlValue(stmt, column + 1, given != values.end() ? given->second : entity.columnValue(record, column));
        }
        if (stmt.step())
            entity.readColumns(record, stmt, 0);
        stmt.reset();
    } catch (const SqliteError& error) {
        throw failure(error);
    }
}

void RecordContext::markPending(const std::shared_ptr<Record>& record)
{
    if (!record->m_pending) {
        record->m_pending = true;
        m_pending.push_back(record);
    }
}

void RecordContext::loadLostBulk()
{
    while (!m_lostBulk.empty()) {
        BulkUpdate& bulk = m_lostBulk.front();
        const EntityDescription& entity = *bulk.entity;
        auto& identity = m_identity[size_t(entityIndex(entity))];
        std::string columns;
        for (const auto& column : entity.columns)
            columns += (columns.empty() ? "\"" : ", \"") + column.name + "\"";
        const std::string sql = "SELECT " + columns + " FROM \"" + entity.name + "\" WHERE rowid = ?";
        while (!bulk.rowIds.empty()) {
            const std::int64_t rowId = bulk.rowIds.back();
            std::shared_ptr<Record> found = loaded(identity, rowId);
            if (!found) {
                std::shared_ptr<Record> record;
                try {
                    auto& read = m_db.prepare(sql);
                    read.bind(1, rowId);
                    if (read.step()) {
                        record = entity.makeBlank();
                        entity.readColumns(*record, read, 0);
                    }
                    read.reset();
                } catch (const SqliteError& error) {
                    throw failure(error);
                }
                // A row that was new in the lost transaction is written again by its record.
                if (!record) {
                    bulk.rowIds.pop_back();
                    continue;
                }
                record->m_context = this;
                record->m_rowId = rowId;
                identity.insert_or_assign(rowId, record);
                found = std::move(record);
            }
            applyValues(entity, *found, bulk.values);
            markPending(found);
            bulk.rowIds.pop_back();
        }
        m_lostBulk.erase(m_lostBulk.begin());
    }
}

std::vector<std::shared_ptr<Record>> RecordContext::unwrittenChanges(const EntityDescription& entity)
{
    entityIndex(entity);
    try {
        flush();
        return {};
    } catch (const StoreError&) {
        // The transaction was rolled back: the store holds what was last saved, and every change
        // since is pending here (updateAll's rows included, unless they could not be loaded).
        if (m_damage || !m_lostBulk.empty())
            throw;
    }
    std::vector<std::shared_ptr<Record>> unwritten;
    for (const auto& record : m_pending)
        if (&record->entity() == &entity)
            unwritten.push_back(record);
    return unwritten;
}

SqliteStatement& RecordContext::prepareStoredRead(const std::string& sql)
{
    try {
        return m_db.prepare(sql);
    } catch (const SqliteError& error) {
        throw failure(error);
    }
}

SqliteStatement& RecordContext::prepareRead(const std::string& sql)
{
    flush();
    try {
        return m_db.prepare(sql);
    } catch (const SqliteError& error) {
        throw failure(error);
    }
}

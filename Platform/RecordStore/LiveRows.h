#pragma once

#include "Platform/RecordStore/LiveQuery.h"
#include "Platform/Sqlite.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// How to read a record type narrowly: the few columns a figure needs, and how a row of them, or a
// record of the type, becomes one plain value.
template <class Row>
struct RowReading {
    const EntityDescription& (*entity)();
    std::vector<std::string> columns;
    // The value from the statement's columns `firstColumn` onwards, in the order of `columns`.
    Row (*read)(const SqliteStatement& stmt, int firstColumn);
    Row (*fromRecord)(const Record& record);
};

// Every row of one record type as plain values, read in one statement, no record objects. It sees
// the context's unsaved changes as fetches do and stays live: in the turn the context announces a
// change it takes that turn's few changed records in by row id, or reads the table again after
// many. While `changed` is emitted, `removedThisTurn` and `addedThisTurn` tell what moved.
template <class Row>
class LiveRows : public LiveQueryBase {
public:
    LiveRows(RecordContext& context, const RowReading<Row>& reading, QObject* parent = nullptr)
        : LiveQueryBase(parent), m_context(&context), m_reading(reading)
    {
        const quint64 bit = context.entityBit(reading.entity());
        connect(&context, &RecordContext::objectsChanged, this, [this, bit](quint64 mask) {
            if (mask & bit)
                refresh();
        });
        readAll();
    }

    // In the store's row order.
    const std::vector<Row>& rows() const { return m_rows; }

    // Valid while `changed` is emitted: true when the rows were read anew (then the two lists are empty).
    bool wasReadAgain() const { return m_readAgain; }
    // The rows as they were before this turn's changes, and as they are now, of the records that changed.
    const std::vector<Row>& removedThisTurn() const { return m_removed; }
    const std::vector<Row>& addedThisTurn() const { return m_added; }

    void refresh()
    {
        m_removed.clear();
        m_added.clear();
        m_readAgain = !followChangesInPlace();
        if (m_readAgain) {
            m_removed.clear();
            m_added.clear();
            readAll();
        }
        Q_EMIT changed();
        m_removed.clear();
        m_added.clear();
    }

    // The rows once, without keeping them live. Throws StoreError.
    static std::vector<Row> readOnce(RecordContext& context, const RowReading<Row>& reading)
    {
        std::vector<Row> rows;
        std::vector<RowId> rowIds;
        bool idsFit = true;
        readInto(context, reading, rows, rowIds, idsFit);
        return rows;
    }

    // Every row once, each handed to `take` as it is read and not kept, so that reading a long
    // history costs no memory of its own. Returns how many rows were taken. Throws StoreError.
    template <class Take>
    static std::size_t forEachOnce(RecordContext& context, const RowReading<Row>& reading, Take&& take)
    {
        if (!context.unwrittenChanges(reading.entity()).empty()) {
            // Rare (saving fails): the rows are merged with those changes as readOnce does.
            const std::vector<Row> rows = readOnce(context, reading);
            for (const Row& row : rows)
                take(row);
            return rows.size();
        }
        std::size_t count = 0;
        // In no particular order, so that the store may read a narrower index than the table.
        SqliteStatement& stmt = context.prepareStoredRead(selectSql(reading, false));
        try {
            while (stmt.step()) {
                take(reading.read(stmt, 1));
                ++count;
            }
            stmt.reset();
        } catch (const SqliteError& error) {
            stmt.reset();
            throw storeErrorFrom(error);
        }
        return count;
    }

private:
    static constexpr std::size_t kMaxChangesInPlace = 64;

    static std::string selectSql(const RowReading<Row>& reading, bool inRowOrder = true)
    {
        const EntityDescription& entity = reading.entity();
        // The SQL is made of the schema's own column names only.
        std::string sql = "SELECT rowid";
        for (const std::string& column : reading.columns) {
            entity.columnIndex(column);
            sql += ", \"" + column + "\"";
        }
        sql += " FROM \"" + entity.name + "\"";
        if (inRowOrder)
            sql += " ORDER BY rowid";
        return sql;
    }

    // The store counts row ids up from 1, so they keep to 32 bits, which halves what a long history
    // holds for them. A larger one is not kept: changes are then followed by reading again.
    using RowId = std::uint32_t;
    static bool fits(std::int64_t rowId) { return rowId >= 0 && rowId <= std::int64_t(UINT32_MAX); }

    // Returns false when rows of changes that are not written yet were laid over the store's:
    // then the row ids of those not stored yet are 0, and the next change should read again.
    static bool readInto(RecordContext& context, const RowReading<Row>& reading, std::vector<Row>& rows,
                         std::vector<RowId>& rowIds, bool& idsFit)
    {
        const EntityDescription& entity = reading.entity();
        const std::string sql = selectSql(reading);
        const std::vector<std::shared_ptr<Record>> unwritten = context.unwrittenChanges(entity);
        // Sized once: a vector grown by doubling would hold up to twice the rows for a moment.
        const auto stored = std::size_t(context.prepareStoredRead("SELECT COUNT(*) FROM \"" + entity.name + "\"").scalar());
        rows.reserve(rows.size() + stored + unwritten.size());
        rowIds.reserve(rows.capacity());
        SqliteStatement& stmt = context.prepareStoredRead(sql);
        try {
            while (stmt.step()) {
                const std::int64_t rowId = stmt.int64(0);
                idsFit = idsFit && fits(rowId);
                rowIds.push_back(RowId(rowId));
                rows.push_back(reading.read(stmt, 1));
            }
            stmt.reset();
        } catch (const SqliteError& error) {
            stmt.reset();
            throw storeErrorFrom(error);
        }
        if (unwritten.empty())
            return true;
        // Saving fails: the store holds what was last saved, and these records are as they are now.
        // Merged in row order; records not stored yet come last, with row id 0.
        std::vector<std::int64_t> replaced;
        std::vector<const Record*> laid;
        for (const auto& record : unwritten) {
            if (record->storeRowId() != 0)
                replaced.push_back(record->storeRowId());
            if (!record->isDeleted())
                laid.push_back(record.get());
        }
        std::sort(replaced.begin(), replaced.end());
        const auto position = [](const Record* r) { return r->storeRowId() ? r->storeRowId() : INT64_MAX; };
        std::stable_sort(laid.begin(), laid.end(), [&](const Record* a, const Record* b) { return position(a) < position(b); });
        std::vector<Row> merged;
        std::vector<RowId> mergedIds;
        merged.reserve(rows.size() + laid.size());
        mergedIds.reserve(merged.capacity());
        auto next = laid.begin();
        for (std::size_t i = 0; i <= rows.size(); ++i) {
            const std::int64_t rowId = i < rows.size() ? rowIds[i] : INT64_MAX;
            for (; next != laid.end() && position(*next) <= rowId; ++next) {
                merged.push_back(reading.fromRecord(**next));
                idsFit = idsFit && fits((*next)->storeRowId());
                mergedIds.push_back(RowId((*next)->storeRowId()));
            }
            if (i < rows.size() && !std::binary_search(replaced.begin(), replaced.end(), rowId)) {
                merged.push_back(std::move(rows[i]));
                mergedIds.push_back(rowId);
            }
        }
        rows = std::move(merged);
        rowIds = std::move(mergedIds);
        return false;
    }

    void readAll()
    {
        if (!m_context)
            return;
        std::vector<Row> rows;
        std::vector<RowId> rowIds;
        bool idsFit = true;
        try {
            m_overlaid = !readInto(*m_context, m_reading, rows, rowIds, idsFit);
            m_idsFit = idsFit;
            m_rows = std::move(rows);
            m_rowIds = std::move(rowIds);
            m_lastError.reset();
        } catch (const StoreError& error) {
            m_lastError = error.what();
        }
    }

    bool followChangesInPlace()
    {
        if (!m_context || m_lastError || m_overlaid || !m_idsFit)
            return false;
        const EntityDescription& entity = m_reading.entity();
        std::vector<std::int64_t> bulkRows;
        if (m_context->entitiesChangedInBulkThisTurn() & m_context->entityBit(entity)) {
            // Rows an updateAll changed are read again one by one, unless so many changed that
            // reading the table is as quick.
            if (!m_context->rowsChangedInBulkThisTurn(entity, bulkRows) || bulkRows.size() > std::max(kMaxChangesInPlace, m_rows.size() / 4))
                return false;
        }
        std::vector<const Record*> changes;
        for (const auto& record : m_context->recordsChangedThisTurn()) {
            if (&record->entity() != &entity)
                continue;
            // A record not written yet has no row id; reading the table writes it.
            if (changes.size() == kMaxChangesInPlace || (!record->isDeleted() && record->storeRowId() == 0)
                || !fits(record->storeRowId()))
                return false;
            changes.push_back(record.get());
        }
        if (!bulkRows.empty() && !followBulkRows(bulkRows, changes))
            return false;
        for (const Record* record : changes) {
            const std::int64_t rowId = record->storeRowId();
            if (rowId == 0)
                continue;
            const auto at = std::lower_bound(m_rowIds.begin(), m_rowIds.end(), RowId(rowId));
            const auto index = at - m_rowIds.begin();
            const bool present = at != m_rowIds.end() && *at == RowId(rowId);
            if (present)
                m_removed.push_back(m_rows[std::size_t(index)]);
            if (record->isDeleted()) {
                if (present) {
                    m_rowIds.erase(at);
                    m_rows.erase(m_rows.begin() + index);
                }
                continue;
            }
            Row row = m_reading.fromRecord(*record);
            m_added.push_back(row);
            if (present) {
                m_rows[std::size_t(index)] = std::move(row);
            } else {
                m_rowIds.insert(at, RowId(rowId));
                m_rows.insert(m_rows.begin() + index, std::move(row));
            }
        }
        return true;
    }

    // Takes in the stored rows of `rowIds` (bulk changes this turn); those of records in `changes`
    // are left to them. False when a row cannot be read (then the table is read again).
    bool followBulkRows(std::vector<std::int64_t>& rowIds, const std::vector<const Record*>& changes)
    {
        std::vector<std::int64_t> byRecord;
        for (const Record* record : changes)
            byRecord.push_back(record->storeRowId());
        std::sort(byRecord.begin(), byRecord.end());
        std::sort(rowIds.begin(), rowIds.end());
        rowIds.erase(std::unique(rowIds.begin(), rowIds.end()), rowIds.end());
        SqliteStatement* stmt = nullptr;
        try {
            stmt = &m_context->prepareStoredRead(selectSql(m_reading, false) + " WHERE rowid = ?");
            for (const std::int64_t rowId : rowIds) {
                if (!fits(rowId))
                    return false;
                if (std::binary_search(byRecord.begin(), byRecord.end(), rowId))
                    continue;
                const auto at = std::lower_bound(m_rowIds.begin(), m_rowIds.end(), RowId(rowId));
                const auto index = std::size_t(at - m_rowIds.begin());
                const bool present = at != m_rowIds.end() && *at == RowId(rowId);
                stmt->bind(1, rowId);
                const bool stored = stmt->step();
                if (present)
                    m_removed.push_back(m_rows[index]);
                if (stored) {
                    Row row = m_reading.read(*stmt, 1);
                    m_added.push_back(row);
                    if (present) {
                        m_rows[index] = std::move(row);
                    } else {
                        m_rowIds.insert(at, RowId(rowId));
                        m_rows.insert(m_rows.begin() + std::ptrdiff_t(index), std::move(row));
                    }
                } else if (present) {
                    m_rowIds.erase(at);
                    m_rows.erase(m_rows.begin() + std::ptrdiff_t(index));
                }
                stmt->reset();
            }
        } catch (const SqliteError&) {
            if (stmt)
                stmt->reset();
            return false;
        } catch (const StoreError&) {
            return false;
        }
        return true;
    }

    QPointer<RecordContext> m_context;
    RowReading<Row> m_reading;
    std::vector<Row> m_rows;
    std::vector<RowId> m_rowIds;
    std::vector<Row> m_removed;
    std::vector<Row> m_added;
    bool m_readAgain = false;
    // The rows show changes that were not written into the store when they were read.
    bool m_overlaid = false;
    // Every row id read fits a RowId.
    bool m_idsFit = true;
};

// Keeps track of one record type's changes without reading or keeping anything: `changed` once per
// turn in which records of the type changed. For figures that are summed afresh from the store at
// each change (forEachRow) rather than kept row by row, so that a long history costs no memory.
class LiveChanges : public LiveQueryBase {
public:
    LiveChanges(RecordContext& context, const EntityDescription& entity, QObject* parent = nullptr)
        : LiveQueryBase(parent), m_context(&context)
    {
        const quint64 bit = context.entityBit(entity);
        connect(&context, &RecordContext::objectsChanged, this, [this, bit](quint64 mask) {
            if (mask & bit)
                Q_EMIT changed();
        });
    }

    // Every row of the type as it is now, each handed to `take` and not kept. Throws StoreError.
    template <class Row, class Take>
    std::size_t forEachRow(const RowReading<Row>& reading, Take&& take) const
    {
        if (!m_context)
            return 0;
        return LiveRows<Row>::forEachOnce(*m_context, reading, std::forward<Take>(take));
    }

private:
    QPointer<RecordContext> m_context;
};

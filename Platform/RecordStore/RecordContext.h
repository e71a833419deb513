#pragma once

#include "Platform/RecordStore/FetchDescriptor.h"
#include "Platform/RecordStore/Record.h"
#include "Platform/RecordStore/Schema.h"
#include "Platform/RecordStore/StoreError.h"

#include <QObject>

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class SqliteDatabase;

// The main context of a container. It keeps one object per stored record (identity map), tracks
// inserts, edits and deletes, and saves them in one transaction at the end of the event-loop turn
// in which they happened. Fetches see unsaved changes: pending changes are written into the open
// transaction before a fetch runs, and the automatic save commits them.
class RecordContext : public QObject {
    Q_OBJECT
public:
    RecordContext(SqliteDatabase& db, const Schema& schema, QObject* parent = nullptr);
    ~RecordContext() override;

    // Adds a new record. A record can belong to one context only.
    void insert(const std::shared_ptr<Record>& record);
    // Deletes a record from the store; the object stays valid but is marked deleted.
    void remove(const std::shared_ptr<Record>& record);

    template <class T>
    std::vector<std::shared_ptr<T>> fetch(const FetchDescriptor<T>& descriptor)
    {
        std::vector<std::shared_ptr<Record>> records =
            fetchRecords(T::entityDescription(), descriptor.predicate, descriptor.sort, descriptor.limit, descriptor.offset);
        std::vector<std::shared_ptr<T>> result;
        result.reserve(records.size());
        for (auto& record : records)
            result.push_back(std::static_pointer_cast<T>(std::move(record)));
        return result;
    }

    // Sets `values` (column, value) on every record of T matching `predicate` as the screens see it:
    // in the store by one statement inside the open transaction, which the next save commits, and on
    // the records of T already loaded here. When the store cannot take the statement now (saving
    // fails), the matching records are loaded and changed here instead, pending like any edit. Live
    // queries of T read afresh at the end of the turn. Returns the number of records changed. Throws
    // StoreError when not even the matching records can be read; then nothing was changed.
    template <class T>
    std::int64_t updateAll(const std::vector<Condition>& predicate, const std::vector<std::pair<std::string, SqlValue>>& values)
    {
        return updateRecords(T::entityDescription(), predicate, values);
    }

    template <class T>
    std::int64_t count(const std::vector<Condition>& predicate = {})
    {
        return countRecords(T::entityDescription(), predicate);
    }

    // A statement for reading columns straight from the store (SQL built from the schema's own
    // names only, every value bound), after this context's pending changes were written into the
    // open transaction, so that it sees them as fetches do. Throws StoreError.
    SqliteStatement& prepareRead(const std::string& sql);
    // For a reader that lays unsaved changes over its rows itself (as fetches do while saving
    // fails): writes pending changes into the open transaction when it can, and returns the
    // records of `entity` whose rows in the store are not as they are here (changed, new or
    // deleted; empty when every change is written). Read with prepareStoredRead afterwards.
    // Throws StoreError when it can tell neither.
    std::vector<std::shared_ptr<Record>> unwrittenChanges(const EntityDescription& entity);
    // A statement for reading the store as it is, without writing pending changes first.
    SqliteStatement& prepareStoredRead(const std::string& sql);

    // While it lives, the store keeps up to the given amount of its file in memory instead of its
    // usual small cache; then the usual cache again.
    class CacheWidening {
    public:
        CacheWidening(const CacheWidening&) = delete;
        CacheWidening& operator=(const CacheWidening&) = delete;
        ~CacheWidening();

    private:
        friend class RecordContext;
        CacheWidening(SqliteDatabase* db, std::int64_t previous) : m_db(db), m_previous(previous) {}
        SqliteDatabase* m_db;
        std::int64_t m_previous;
    };
    // For a long run of writes into indexes in random order (a pull), whose pages a small cache
    // would write out and read back within each transaction. A hint only: nothing fails for it.
    [[nodiscard]] CacheWidening widenCache(std::int64_t kibibytes);

    // Commits every pending change. Throws StoreError; on failure the changes stay pending, and
    // fetches keep seeing them.
    void save();
    bool hasChanges() const;

    // The error of the last save while saving fails (automatic or explicit); absent once a save
    // succeeds. Damage found in the file stays: nothing more is written into it in this run.
    const std::optional<StoreError>& saveFailure() const { return m_saveFailure; }
    bool isDamaged() const { return m_damage.has_value(); }
    // Damage found in the file by a check of its own: as when a read or a write of this context
    // meets it, nothing more is written into the file in this run, what is pending stays in memory,
    // and saving fails with `damage`.
    void noteDamage(const StoreError& damage);
    // What the user should know about this store now: the failing save, else a failing read;
    // absent while all is well.
    std::optional<StoreError> problem() const { return m_saveFailure ? m_saveFailure : m_readFailure; }

    // The bit of a record type in objectsChanged's mask.
    quint64 entityBit(const EntityDescription& entity) const;

    // The records inserted, changed or deleted in this event-loop turn, of every type; valid while
    // objectsChanged is being emitted.
    const std::vector<std::shared_ptr<Record>>& recordsChangedThisTurn() const { return m_announcedChanges; }
    // The types (entityBit) of which records changed in this turn beyond those listed by
    // recordsChangedThisTurn (by updateAll); valid while objectsChanged is being emitted.
    quint64 entitiesChangedInBulkThisTurn() const { return m_announcedBulkMask; }
    // The row ids updateAll changed in this turn's store for `entity`, written by the save that
    // ended the turn; false when they are not all known (a save failed, or changes of earlier turns
    // are announced again), and then only reading the table again tells. Valid while objectsChanged
    // is being emitted.
    bool rowsChangedInBulkThisTurn(const EntityDescription& entity, std::vector<std::int64_t>& rowIds) const;

    const Schema& schema() const { return m_schema; }

Q_SIGNALS:
    // Once per event-loop turn after records changed: the types that changed, one bit each.
    void objectsChanged(quint64 entityMask);
    // problem() changed: saving or reading started failing, failed for another reason, or works again.
    void problemChanged();

private:
    friend class Record;
    // One object per stored record while anything holds it (the context holds its pending and
    // unsaved ones); a record nobody holds is read afresh when it is asked for again.
    using Identity = std::unordered_map<std::int64_t, std::weak_ptr<Record>>;
    void recordDidChange(Record& record);
    void noteTurnChange(const std::shared_ptr<Record>& record);
    void markChanged(const EntityDescription& entity);
    void scheduleChangeProcessing();
    void processChanges();
    void scheduleRetry();
    void noteSaveResult(const StoreError* failure);
    void noteReadResult(const StoreError* failure);
    // The store's error for `error`; damage found in the file is noted and stops further writes.
    StoreError failure(const std::exception& error);

    std::vector<std::shared_ptr<Record>> fetchRecords(const EntityDescription& entity, const std::vector<Condition>& predicate,
                                                      const std::vector<SortKey>& sort, std::optional<int> limit, int offset);
    std::vector<std::shared_ptr<Record>> withPendingChanges(const EntityDescription& entity, const std::vector<Condition>& predicate,
                                                            const std::vector<SortKey>& sort, std::optional<int> limit, int offset);
    std::vector<std::shared_ptr<Record>> queryStore(const EntityDescription& entity, const std::vector<Condition>& predicate,
                                                    const std::vector<SortKey>& sort, std::optional<int> limit, int offset);
    std::int64_t countRecords(const EntityDescription& entity, const std::vector<Condition>& predicate);
    std::int64_t updateRecords(const EntityDescription& entity, const std::vector<Condition>& predicate,
                               const std::vector<std::pair<std::string, SqlValue>>& values);
    std::int64_t updateInMemory(const EntityDescription& entity, const std::vector<Condition>& predicate,
                                const std::vector<std::pair<int, SqlValue>>& values);
    void applyValues(const EntityDescription& entity, Record& record, const std::vector<std::pair<int, SqlValue>>& values);
    void markPending(const std::shared_ptr<Record>& record);
    void loadLostBulk();
    std::int64_t countStored(const EntityDescription& entity, const std::vector<Condition>& predicate);
    int entityIndex(const EntityDescription& entity) const;
    static std::shared_ptr<Record> loaded(const Identity& identity, std::int64_t rowId);
    std::shared_ptr<Record> loaded(int entityIndex, std::int64_t rowId) const;
    void forgetReleased();
    void flush();
    void rollbackAndRestore();

    struct LoggedWrite {
        std::shared_ptr<Record> record;
        enum Kind { Inserted, Updated, Deleted } kind;
        // The row written or deleted.
        std::int64_t rowId;
    };

    SqliteDatabase& m_db;
    Schema m_schema;
    std::vector<Identity> m_identity;
    // Per type: the map's size at which its released records are next forgotten.
    std::vector<size_t> m_sweepAt;
    std::vector<std::shared_ptr<Record>> m_pending;
    std::vector<LoggedWrite> m_transactionLog;
    // An updateAll: the values it set and the rows it changed. Written in the open transaction
    // (m_bulkLog) until the save commits it. When that transaction is lost, its rows that are not
    // loaded here (m_lostBulk) are loaded and changed in memory before anything else is read or
    // written, so that they are pending like any edit: fetches, narrow reads and the next save then
    // see them, and the next successful save stores them once, in one transaction with the rest.
    struct BulkUpdate {
        const EntityDescription* entity;
        std::vector<std::pair<int, SqlValue>> values;
        std::vector<std::int64_t> rowIds;
    };
    std::vector<BulkUpdate> m_bulkLog;
    // The wider cache of updateAll statements waiting for the save that commits them.
    static constexpr std::int64_t kBulkCacheKibibytes = 16 * 1024;
    std::unique_ptr<CacheWidening> m_bulkCache;
    std::vector<BulkUpdate> m_lostBulk;
    quint64 m_bulkMask = 0;
    quint64 m_announcedBulkMask = 0;
    // The row ids of this turn's updateAll statements, and of the turn being announced; the types
    // whose announced bulk changes are all listed there.
    std::vector<std::pair<const EntityDescription*, std::vector<std::int64_t>>> m_turnBulkRows;
    std::vector<std::pair<const EntityDescription*, std::vector<std::int64_t>>> m_announcedBulkRows;
    quint64 m_listedBulkMask = 0;
    // Types changed in bulk in this turn by changing loaded records instead of a statement.
    quint64 m_unlistedBulkMask = 0;
    quint64 m_unsavedBulkMask = 0;
    std::vector<std::shared_ptr<Record>> m_turnChanges;
    std::vector<std::shared_ptr<Record>> m_announcedChanges;
    quint64 m_changedMask = 0;
    bool m_processingScheduled = false;
    bool m_retryScheduled = false;
    // What was announced while saving failed, announced again when a save succeeds.
    quint64 m_unsavedMask = 0;
    std::vector<std::shared_ptr<Record>> m_unsavedChanges;
    std::optional<StoreError> m_saveFailure;
    std::optional<StoreError> m_readFailure;
    std::optional<StoreError> m_damage;
};

// Thrown into callers as the store's own error type.
StoreError storeErrorFrom(const std::exception& error);

#include "Platform/RecordStore/RecordContainer.h"

#include "Platform/DataDirectory.h"
#include "Platform/LocalizedCollation.h"
#include "Platform/RecordStore/StoreLogging.h"
#include "Platform/Sqlite.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QUuid>

#include <sqlite3.h>

#include <chrono>
#include <set>
#include <vector>

using namespace std::chrono_literals;

namespace {

// "TaWa" in ASCII: marks a SQLite file as one of ours.
constexpr std::int64_t kApplicationId = 0x54615761;

int localizedCompare(void*, int leftLength, const void* left, int rightLength, const void* right)
{
    return LocalizedCollation::compare(std::string_view(static_cast<const char*>(left), size_t(leftLength)),
                                       std::string_view(static_cast<const char*>(right), size_t(rightLength)));
}

std::int64_t pragmaValue(SqliteDatabase& db, const char* pragma)
{
    return db.prepare(pragma).scalar();
}

// The first finding of SQLite's quick check: "ok" for a file whose every page reads as it should.
QString quickCheck(SqliteDatabase& db)
{
    auto& check = db.prepare("PRAGMA quick_check(1)");
    const QString result = check.step() ? check.text(0) : QStringLiteral("no answer");
    check.reset();
    return result;
}

// A full check older than this is due again at the next open, before the store is used.
constexpr auto kCheckInterval = 24h;

std::string quotedName(const std::string& identifier) { return "\"" + identifier + "\""; }

std::set<std::string> existingColumns(SqliteDatabase& db, const std::string& table)
{
    std::set<std::string> names;
    auto& info = db.prepare("SELECT name FROM pragma_table_info(?)");
    info.bind(1, QString::fromStdString(table));
    while (info.step())
        names.insert(info.text(0).toStdString());
    return names;
}

// True when every table, column and index already exists, so that opening writes nothing.
bool schemaIsCurrent(SqliteDatabase& db, const Schema& schema)
{
    if (db.prepare("PRAGMA user_version").scalar() != RecordContainer::kFormatVersion)
        return false;
    for (const EntityDescription* entity : schema.entities) {
        const std::set<std::string> existing = existingColumns(db, entity->name);
        for (const auto& column : entity->columns)
            if (!existing.count(column.name))
                return false;
        auto& indexes = db.prepare("SELECT COUNT(*) FROM pragma_index_list(?)");
        indexes.bind(1, QString::fromStdString(entity->name));
        if (indexes.scalar() < std::int64_t(entity->indexedColumns.size()))
            return false;
    }
    return true;
}

void fillColumn(SqliteDatabase& db, const std::string& table, const ColumnDescription& column)
{
    std::vector<std::int64_t> rows;
    auto& select = db.prepare("SELECT rowid FROM " + quotedName(table));
    while (select.step())
        rows.push_back(select.int64(0));
    for (const std::int64_t row : rows) {
        auto& update = db.prepare("UPDATE " + quotedName(table) + " SET " + quotedName(column.name) + " = ? WHERE rowid = ?");
        bindSqlValue(update, 1, column.varyingDefault());
        update.bind(2, row);
        update.run();
    }
}

void createTables(SqliteDatabase& db, const Schema& schema)
{
    if (schemaIsCurrent(db, schema))
        return;
    SqliteTransaction transaction(db);
    for (const EntityDescription* entity : schema.entities) {
        std::string sql = "CREATE TABLE IF NOT EXISTS " + quotedName(entity->name) + " (_pk INTEGER PRIMARY KEY";
        for (const auto& column : entity->columns)
            sql += ", " + quotedName(column.name) + " " + column.sqlType;
        sql += ")";
        db.exec(sql.c_str());

        // A type that gained properties since the file was written gets the new columns; rows
        // without a value read as the property's declared default. A default that varies is
        // written into the rows now, so an id or a date does not change at every load.
        const std::set<std::string> existing = existingColumns(db, entity->name);
        for (const auto& column : entity->columns) {
            if (!existing.count(column.name)) {
                const std::string alter = "ALTER TABLE " + quotedName(entity->name) + " ADD COLUMN " + quotedName(column.name) + " " + column.sqlType;
                db.exec(alter.c_str());
                if (column.varyingDefault)
                    fillColumn(db, entity->name, column);
            }
        }

        for (const std::string& indexed : entity->indexedColumns) {
            std::string columns, indexName = entity->name;
            size_t start = 0;
            while (start <= indexed.size()) {
                const size_t comma = std::min(indexed.find(',', start), indexed.size());
                const std::string column = indexed.substr(start, comma - start);
                entity->columnIndex(column);
                columns += (columns.empty() ? "" : ", ") + quotedName(column);
                indexName += "_" + column;
                start = comma + 1;
            }
            const std::string create = "CREATE INDEX IF NOT EXISTS " + quotedName(indexName) + " ON " + quotedName(entity->name) + " (" + columns + ")";
            db.exec(create.c_str());
        }
    }
    const std::string stamp = "PRAGMA user_version = " + std::to_string(RecordContainer::kFormatVersion);
    db.exec(stamp.c_str());
    const std::string id = "PRAGMA application_id = " + std::to_string(kApplicationId);
    db.exec(id.c_str());
    transaction.commit();
}

} // namespace

QString RecordContainer::directory()
{
    return DataDirectory::stores();
}

QString RecordContainer::filePathFor(const std::optional<QString>& name)
{
    return directory() + QLatin1Char('/') + (name ? *name : QStringLiteral("default")) + QStringLiteral(".store");
}

std::shared_ptr<RecordContainer> RecordContainer::open(const Schema& schema, const StoreConfiguration& configuration)
{
    std::shared_ptr<RecordContainer> container(new RecordContainer());
    container->m_schema = schema;
    container->m_configuration = configuration;
    try {
        if (!configuration.isStoredInMemoryOnly) {
            container->m_filePath = filePathFor(configuration.name);
            if (!QDir().mkpath(directory()))
                throw StoreError("Cannot create the folder " + directory().toStdString());
            if (QFileInfo(container->m_filePath).isDir())
                throw StoreError("A folder is in the way of the store file " + container->m_filePath.toStdString());
        }
        // A write-ahead log left beside the file: the last connection did not close it (or one is open now).
        const bool hadLog = !configuration.isStoredInMemoryOnly && QFileInfo::exists(container->m_filePath + QStringLiteral("-wal"));
        container->m_db = SqliteDatabase::open(container->m_filePath);
        SqliteDatabase& db = *container->m_db;
        sqlite3_create_collation_v2(db.handle(), "LOCALIZED", SQLITE_UTF8, nullptr, localizedCompare, nullptr);

        // Read before anything is written, so that a file that is not ours stays untouched.
        const std::int64_t version = pragmaValue(db, "PRAGMA user_version");
        const std::int64_t applicationId = pragmaValue(db, "PRAGMA application_id");
        // A database without our mark is adopted only while it holds nothing: a file that is empty or new.
        if (applicationId != kApplicationId &&
            (applicationId != 0 || version != 0 || pragmaValue(db, "SELECT COUNT(*) FROM sqlite_schema") != 0))
            throw StoreError("The file is not a TalliskWatch store.");
        if (version > kFormatVersion)
            throw StoreError("The store was written by a newer version of TalliskWatch.");
        // Damaged pages would otherwise show as an empty or stale ledger while writes went on into
        // the file. A run that ended without closing the store may have left them (as may a disk
        // that failed it); a store closed cleanly is checked after the app has shown itself, and a
        // check a day old is renewed before anything is read.
        if (applicationId == kApplicationId) {
            const bool cleanlyClosed = container->readOpenState() && !hadLog;
            const Instant now = Clock::now();
            const auto& last = container->m_lastCheck;
            if (cleanlyClosed && last && *last <= now && now - *last < kCheckInterval) {
                container->m_check = Check::due;
            } else {
                container->checkNow();
            }
        } else if (!configuration.isStoredInMemoryOnly) {
            // A new store: there is nothing to check yet.
            container->m_lastCheck = Clock::now();
            container->m_checkedInThisRun = true;
        }

        if (!configuration.isStoredInMemoryOnly) {
            db.exec("PRAGMA journal_mode=WAL");
            db.exec("PRAGMA synchronous=FULL");
        }
        // A small page cache: the figures scan the file through the OS cache anyway, and a watch is short of memory.
        db.exec("PRAGMA cache_size=-64");
        createTables(db, schema);
        if (!configuration.isStoredInMemoryOnly && !container->markOpen() && container->m_check == Check::due) {
            // Without the mark, an unclean end of this run could not be told at the next start.
            container->m_check = Check::none;
            container->checkNow();
        }
    } catch (const SqliteError& error) {
        throw storeErrorFrom(error);
    }
    container->m_context = std::make_unique<RecordContext>(*container->m_db, container->m_schema);
    return container;
}

RecordContainer::~RecordContainer()
{
    stopIntegrityCheck();
    if (m_db && m_context)
        markClosed();
    m_context.reset();
    m_db.reset();
}

bool RecordContainer::readOpenState()
{
    SqliteDatabase& db = *m_db;
    if (db.prepare("SELECT COUNT(*) FROM sqlite_schema WHERE type = 'table' AND name = '_StoreState'").scalar() == 0)
        return false;
    auto& state = db.prepare("SELECT openedBy IS NULL, checkedAt FROM \"_StoreState\" WHERE id = 1");
    bool cleanlyClosed = false;
    if (state.step()) {
        cleanlyClosed = state.int64(0) != 0;
        if (!state.isNull(1))
            m_lastCheck = Instants::fromMicros(state.int64(1));
    }
    state.reset();
    return cleanlyClosed;
}

void RecordContainer::checkNow()
{
    const Instant now = Clock::now();
    const QString result = quickCheck(*m_db);
    if (result != QLatin1String("ok"))
        throw StoreError("The store file is damaged: " + result.toStdString(), StoreError::Reason::damaged);
    m_checkedAtOpen = true;
    m_lastCheck = now;
    m_checkedInThisRun = true;
}

bool RecordContainer::markOpen()
{
    SqliteDatabase& db = *m_db;
    const QString mark = QUuid::createUuid().toString(QUuid::WithoutBraces);
    try {
        SqliteTransaction transaction(db);
        db.exec("CREATE TABLE IF NOT EXISTS \"_StoreState\" (id INTEGER PRIMARY KEY CHECK (id = 1), openedBy TEXT, checkedAt INTEGER)");
        db.exec("INSERT OR IGNORE INTO \"_StoreState\" (id) VALUES (1)");
        auto& update = db.prepare("UPDATE \"_StoreState\" SET openedBy = ?, checkedAt = COALESCE(?, checkedAt) WHERE id = 1");
        update.bind(1, mark);
        if (m_checkedInThisRun && m_lastCheck)
            update.bind(2, Instants::toMicros(*m_lastCheck));
        update.run();
        transaction.commit();
    } catch (const SqliteError& error) {
        qCWarning(storeLog, "The store cannot be marked as open (%s); it is checked whole now", error.what());
        return false;
    }
    m_openMark = mark;
    return true;
}

void RecordContainer::markClosed()
{
    // Damage found, or a transaction that closing undoes: the next start checks the whole file.
    if (m_openMark.isEmpty() || m_context->isDamaged() || m_db->inTransaction())
        return;
    try {
        // Another connection that opened the store since holds the mark now; it clears it itself.
        auto& update = m_db->prepare("UPDATE \"_StoreState\" SET openedBy = NULL, checkedAt = COALESCE(?, checkedAt) WHERE id = 1 AND openedBy = ?");
        if (m_checkedInThisRun && m_lastCheck)
            update.bind(1, Instants::toMicros(*m_lastCheck));
        update.bind(2, m_openMark);
        update.run();
    } catch (const SqliteError& error) {
        qCWarning(storeLog, "The store cannot be marked as closed (%s); the next start checks it whole", error.what());
    }
}

void RecordContainer::startIntegrityCheck()
{
    if (m_check != Check::due)
        return;
    m_check = Check::running;
    const Instant startedAt = Clock::now();
    m_checker = std::thread([this, path = m_filePath, startedAt] {
        CheckResult result;
        std::unique_ptr<SqliteDatabase> db;
        try {
            db = SqliteDatabase::openReadOnly(path);
            {
                std::lock_guard lock(m_checkerMutex);
                if (m_stopChecking)
                    return;
                m_checkerHandle = db->handle();
            }
            result.detail = quickCheck(*db).toStdString();
            result.intact = result.detail == "ok";
            result.damaged = !result.intact;
        } catch (const SqliteError& error) {
            const int primary = error.code() & 0xff;
            result.damaged = primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
            result.detail = error.what();
        }
        {
            std::lock_guard lock(m_checkerMutex);
            m_checkerHandle = nullptr;
            if (m_stopChecking)
                return;
        }
        db.reset();
        // Reported on the main thread, where the context lives; dropped when it is gone by then.
        QMetaObject::invokeMethod(m_context.get(), [this, result, startedAt] { finishIntegrityCheck(result, startedAt); },
                                  Qt::QueuedConnection);
    });
}

void RecordContainer::finishIntegrityCheck(const CheckResult& result, Instant startedAt)
{
    if (m_checker.joinable())
        m_checker.join();
    m_check = Check::finished;
    if (result.intact) {
        m_lastCheck = startedAt;
        m_checkedInThisRun = true;
    } else if (result.damaged) {
        qCWarning(storeLog, "The store file is damaged: %s", result.detail.c_str());
        m_context->noteDamage(StoreError("The store file is damaged: " + result.detail, StoreError::Reason::damaged));
    } else {
        // The disk failed the reading: nothing is known, and the next start checks again.
        qCWarning(storeLog, "The store could not be checked: %s", result.detail.c_str());
    }
}

void RecordContainer::stopIntegrityCheck()
{
    {
        std::lock_guard lock(m_checkerMutex);
        m_stopChecking = true;
        if (m_checkerHandle)
            sqlite3_interrupt(m_checkerHandle);
    }
    if (m_checker.joinable())
        m_checker.join();
}

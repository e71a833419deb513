#include "Platform/RecordStore/RecordContainer.h"

#include "Platform/DataDirectory.h"
#include "Platform/LocalizedCollation.h"
#include "Platform/Sqlite.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

#include <set>
#include <vector>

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
        // Damaged pages would otherwise show as an empty or stale ledger while writes went on into the file.
        if (applicationId == kApplicationId) {
            auto& check = db.prepare("PRAGMA quick_check(1)");
            const QString result = check.step() ? check.text(0) : QStringLiteral("no answer");
            check.reset();
            if (result != QLatin1String("ok"))
                throw StoreError("The store file is damaged: " + result.toStdString(), StoreError::Reason::damaged);
        }

        if (!configuration.isStoredInMemoryOnly) {
            db.exec("PRAGMA journal_mode=WAL");
            db.exec("PRAGMA synchronous=FULL");
        }
        // A small page cache: the figures scan the file through the OS cache anyway, and a watch is short of memory.
        db.exec("PRAGMA cache_size=-64");
        createTables(db, schema);
    } catch (const SqliteError& error) {
        throw storeErrorFrom(error);
    }
    container->m_context = std::make_unique<RecordContext>(*container->m_db, container->m_schema);
    return container;
}

RecordContainer::~RecordContainer()
{
    m_context.reset();
    m_db.reset();
}

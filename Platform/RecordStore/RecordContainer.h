#pragma once

#include "Platform/RecordStore/RecordContext.h"
#include "Platform/RecordStore/Schema.h"
#include "Platform/RecordStore/StoreError.h"

#include <QString>

#include <memory>
#include <optional>

class SqliteDatabase;

struct StoreConfiguration {
    // No name: the default store.
    std::optional<QString> name;
    bool isStoredInMemoryOnly = false;
    bool allowsSave = true;
};

// One opened store: a SQLite file (or a private in-memory database) with the schema's tables, and its main context.
class RecordContainer {
public:
    // Throws StoreError when the store cannot be opened: not a database, a database of another
    // program, a folder in the way, no permission, a store written by a newer version of the app,
    // or a store whose pages fail a quick integrity check. Nothing is written into a refused file.
    static std::shared_ptr<RecordContainer> open(const Schema& schema, const StoreConfiguration& configuration);
    ~RecordContainer();

    RecordContext& mainContext() { return *m_context; }
    const StoreConfiguration& configuration() const { return m_configuration; }
    const Schema& schema() const { return m_schema; }
    // The store's file, empty for an in-memory store.
    QString filePath() const { return m_filePath; }
    SqliteDatabase& database() { return *m_db; }

    // Where persistent stores live, and the file of a store by name.
    static QString directory();
    static QString filePathFor(const std::optional<QString>& name);

    // The file format version written into every store; a store with a higher one is refused.
    static constexpr int kFormatVersion = 1;

private:
    RecordContainer() = default;
    Schema m_schema;
    StoreConfiguration m_configuration;
    QString m_filePath;
    std::unique_ptr<SqliteDatabase> m_db;
    std::unique_ptr<RecordContext> m_context;
};

#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// A failed SQLite call, with SQLite's own wording.
class SqliteError : public std::runtime_error {
public:
    SqliteError(int code, const std::string& message) : std::runtime_error(message), m_code(code) {}
    int code() const { return m_code; }

private:
    int m_code;
};

class SqliteStatement;

// One connection. Statements are prepared once per SQL text and reused.
class SqliteDatabase {
public:
    // Opens (creating when allowed) the file at `path`, or a private in-memory database when `path` is empty.
    static std::unique_ptr<SqliteDatabase> open(const QString& path, bool create = true);
    // Opens an existing file for reading only.
    static std::unique_ptr<SqliteDatabase> openReadOnly(const QString& path);
    ~SqliteDatabase();

    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // Runs statements without parameters (schema, pragmas, transaction control).
    void exec(const char* sql);
    // A cached prepared statement, reset and with its bindings cleared.
    SqliteStatement& prepare(const std::string& sql);

    bool inTransaction() const;
    std::int64_t lastInsertRowId() const;
    sqlite3* handle() const { return m_db; }

    [[noreturn]] void fail(int code) const;

private:
    explicit SqliteDatabase(sqlite3* db) : m_db(db) {}
    static std::unique_ptr<SqliteDatabase> openWith(const QString& path, int flags);
    sqlite3* m_db;
    std::unordered_map<std::string, std::unique_ptr<SqliteStatement>> m_statements;
};

class SqliteStatement {
public:
    SqliteStatement(SqliteDatabase& db, sqlite3_stmt* stmt) : m_db(db), m_stmt(stmt) {}
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    void reset();

    // Parameters are numbered from 1, as in SQLite.
    void bindNull(int index);
    void bind(int index, std::int64_t value);
    void bind(int index, double value);
    void bind(int index, const QString& text);
    void bindText(int index, const char* utf8, int length);
    void bindBlob(int index, const QByteArray& bytes);
    void bindBlob(int index, const void* data, int length);

    // Advances to the next row; false when the statement is done.
    bool step();
    // Runs a statement that returns no rows.
    void run();
    // The first column of the first row (0 when there is none); the statement is reset afterwards.
    std::int64_t scalar();

    // Columns are numbered from 0.
    bool isNull(int column) const;
    std::int64_t int64(int column) const;
    double real(int column) const;
    QString text(int column) const;
    // The column's UTF-8 bytes, valid until the next step or reset.
    std::string_view utf8(int column) const;
    QByteArray blob(int column) const;
    int type(int column) const;

private:
    // Throws SqliteError for a bind that did not take (too big, out of range, out of memory).
    static void check(int rc);
    // Keeps `bytes` as the value of parameter `index` until it is bound again or the statement is
    // reset, so that SQLite can use them where they are instead of copying every value bound.
    const QByteArray& hold(int index, QByteArray bytes);

    SqliteDatabase& m_db;
    sqlite3_stmt* m_stmt;
    std::vector<QByteArray> m_held;
};

// Runs BEGIN IMMEDIATE … COMMIT, rolling back when the scope is left by an exception.
class SqliteTransaction {
public:
    explicit SqliteTransaction(SqliteDatabase& db);
    // Takes charge of the transaction open on `db`, or begins one when none is: for writes that
    // join earlier ones not committed yet. Leaving the scope by an exception rolls back all of them.
    static SqliteTransaction continuing(SqliteDatabase& db);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;

    void commit();
    // Leaves the transaction open as it is, for a later one on this connection to commit or undo.
    void keepOpen() { m_done = true; }
    // Undoes the transaction open on `db`, if any. A failing ROLLBACK is not reported: it happens
    // while a failure is being handled already.
    static void rollbackOpen(SqliteDatabase& db);

private:
    struct Continuing {};
    SqliteTransaction(SqliteDatabase& db, Continuing) : m_db(db) {}

    SqliteDatabase& m_db;
    bool m_done = false;
};

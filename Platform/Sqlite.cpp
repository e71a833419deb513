/*
 * Wraps an SQLite connection, its prepared statements and its transactions, and turns SQLite error
 * codes into SqliteError exceptions. The database owns its statements and hands them out by SQL
 * text; a caller prepares, binds, then steps through rows and reads columns. Statements keep bound
 * text and blobs alive themselves, and a transaction object rolls back when it goes out of scope
 * uncommitted.
 */
#include "Platform/Sqlite.h"

#include <sqlite3.h>

std::unique_ptr<SqliteDatabase> SqliteDatabase::open(const QString& path, bool create)
{
    // NOMUTEX leaves out SQLite's own locking of the connection, so two threads must not use it at
    // the same time.
    return openWith(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0));
}

std::unique_ptr<SqliteDatabase> SqliteDatabase::openReadOnly(const QString& path)
{
    return openWith(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
}

std::unique_ptr<SqliteDatabase> SqliteDatabase::openWith(const QString& path, int flags)
{
    sqlite3* db = nullptr;
    // An empty path opens a private in-memory database, which is gone once closed.
    const QByteArray file = path.isEmpty() ? QByteArray(":memory:") : path.toUtf8();
    const int rc = sqlite3_open_v2(file.constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle, which holds the message and must be closed;
        // the text is copied first. Without a handle only the code can be described.
        std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        throw SqliteError(rc, message);
    }
    // Later errors carry the detailed code, with the primary one in the low byte: 266
    // (SQLITE_IOERR_READ) & 0xff is 10 (SQLITE_IOERR).
    sqlite3_extended_result_codes(db, 1);
    // Waits up to five seconds for another connection's lock before failing with SQLITE_BUSY.
    sqlite3_busy_timeout(db, 5000);
    return std::unique_ptr<SqliteDatabase>(new SqliteDatabase(db));
}

SqliteDatabase::~SqliteDatabase()
{
    // Statements must be finalized first, or sqlite3_close_v2 would keep the connection open
    // behind them.
    m_statements.clear();
    sqlite3_close_v2(m_db);
}

void SqliteDatabase::fail(int code) const
{
    throw SqliteError(code, sqlite3_errmsg(m_db));
}

void SqliteDatabase::exec(const char* sql)
{
    char* error = nullptr;
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        std::string message = error ? error : sqlite3_errstr(rc);
        sqlite3_free(error);
        throw SqliteError(rc, message);
    }
}

// The same SQL text gives the same statement object, so preparing it again while its rows are
// being read ends that read and clears its bindings.
SqliteStatement& SqliteDatabase::prepare(const std::string& sql)
{
    auto it = m_statements.find(sql);
    if (it != m_statements.end()) {
        it->second->reset();
        return *it->second;
    }
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v3(m_db, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    // Failing before the map is touched leaves no empty entry for a later call to find.
    if (rc != SQLITE_OK)
        fail(rc);
    auto& slot = m_statements[sql];
    slot = std::make_unique<SqliteStatement>(*this, stmt);
    return *slot;
}

bool SqliteDatabase::inTransaction() const { return sqlite3_get_autocommit(m_db) == 0; }

std::int64_t SqliteDatabase::lastInsertRowId() const { return sqlite3_last_insert_rowid(m_db); }

SqliteStatement::~SqliteStatement() { sqlite3_finalize(m_stmt); }

void SqliteStatement::reset()
{
    // Bindings are cleared before the held bytes, since they point into them.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    for (QByteArray& held : m_held)
        held.clear();
}

const QByteArray& SqliteStatement::hold(int index, QByteArray bytes)
{
    // Parameters count from 1. Index 0 would wrap around in the subtraction below, so a bad index
    // throws before anything is stored.
    if (index < 1 || index > sqlite3_bind_parameter_count(m_stmt))
        check(SQLITE_RANGE);
    if (m_held.size() < size_t(index))
        m_held.resize(size_t(index));
    QByteArray& slot = m_held[size_t(index) - 1];
    slot = std::move(bytes);
    return slot;
}

void SqliteStatement::check(int rc)
{
    // A value that was not bound would be written or compared as NULL without a word.
    if (rc != SQLITE_OK)
        throw SqliteError(rc, std::string("cannot bind a value: ") + sqlite3_errstr(rc));
}

void SqliteStatement::bindNull(int index) { check(sqlite3_bind_null(m_stmt, index)); }
void SqliteStatement::bind(int index, std::int64_t value) { check(sqlite3_bind_int64(m_stmt, index, value)); }
void SqliteStatement::bind(int index, double value) { check(sqlite3_bind_double(m_stmt, index, value)); }

void SqliteStatement::bind(int index, const QString& text)
{
    const QByteArray& utf8 = hold(index, text.toUtf8());
    // SQLITE_STATIC makes no copy, so the bytes must stay unchanged in their slot until the
    // parameter is bound again or reset.
    check(sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_STATIC));
}

void SqliteStatement::bindText(int index, const char* utf8, int length)
{
    // SQLite copies the bytes here, so the caller may free them on return.
    check(sqlite3_bind_text(m_stmt, index, utf8, length, SQLITE_TRANSIENT));
}

void SqliteStatement::bindBlob(int index, const QByteArray& bytes)
{
    // A zero-length blob must stay a blob, not become NULL.
    const QByteArray& held = hold(index, bytes);
    check(sqlite3_bind_blob(m_stmt, index, held.constData() ? held.constData() : "", int(held.size()), SQLITE_STATIC));
}

void SqliteStatement::bindBlob(int index, const void* data, int length)
{
    check(sqlite3_bind_blob(m_stmt, index, data, length, SQLITE_TRANSIENT));
}

bool SqliteStatement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Resetting ends the failed execution, so the statement can be used again; the connection's
    // error message survives for fail to read.
    sqlite3_reset(m_stmt);
    m_db.fail(rc);
}

void SqliteStatement::run()
{
    while (step()) {
    }
}

std::int64_t SqliteStatement::scalar()
{
    // No row and a NULL value both give 0. The reset is needed because only the first row is read,
    // and an unfinished statement would keep its read open.
    const std::int64_t value = step() ? int64(0) : 0;
    sqlite3_reset(m_stmt);
    return value;
}

bool SqliteStatement::isNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }
int SqliteStatement::type(int column) const { return sqlite3_column_type(m_stmt, column); }
std::int64_t SqliteStatement::int64(int column) const { return sqlite3_column_int64(m_stmt, column); }
double SqliteStatement::real(int column) const { return sqlite3_column_double(m_stmt, column); }

QString SqliteStatement::text(int column) const
{
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    // The size is asked for after the text, because fetching the text may convert the value and
    // change its length.
    const int size = sqlite3_column_bytes(m_stmt, column);
    return QString::fromUtf8(data, size);
}

// The view points into SQLite's memory and ends with the next step or reset; copy it to keep it
// longer.
std::string_view SqliteStatement::utf8(int column) const
{
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    const int size = sqlite3_column_bytes(m_stmt, column);
    return data ? std::string_view(data, size_t(size)) : std::string_view();
}

QByteArray SqliteStatement::blob(int column) const
{
    const void* data = sqlite3_column_blob(m_stmt, column);
    const int size = sqlite3_column_bytes(m_stmt, column);
    // SQLite gives a null pointer for a NULL and for a zero-length blob alike; isNull tells them
    // apart.
    if (!data)
        return QByteArray("", 0);
    return QByteArray(static_cast<const char*>(data), size);
}

// IMMEDIATE takes the write lock at once, so a competing writer shows up here and not halfway
// through the work.
SqliteTransaction::SqliteTransaction(SqliteDatabase& db) : m_db(db) { m_db.exec("BEGIN IMMEDIATE"); }

// SQLite refuses a BEGIN inside a transaction, so an open one is taken over. Committing then also
// commits what was written before this call.
SqliteTransaction SqliteTransaction::continuing(SqliteDatabase& db)
{
    if (db.inTransaction())
        return SqliteTransaction(db, Continuing{});
    return SqliteTransaction(db);
}

SqliteTransaction::~SqliteTransaction()
{
    if (!m_done)
        rollbackOpen(m_db);
}

void SqliteTransaction::rollbackOpen(SqliteDatabase& db)
{
    // SQLite rolls back by itself after some errors, and a ROLLBACK would then fail.
    if (!db.inTransaction())
        return;
    // Runs from the destructor, possibly during another exception, so nothing may be thrown.
    try {
        db.exec("ROLLBACK");
    } catch (...) {
    }
}

void SqliteTransaction::commit()
{
    m_db.exec("COMMIT");
    // Reached only when COMMIT succeeded; after a failed one the destructor still rolls back.
    m_done = true;
}

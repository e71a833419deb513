#pragma once

#include "Platform/Instant.h"
#include "Platform/RecordStore/RecordContext.h"
#include "Platform/RecordStore/Schema.h"
#include "Platform/RecordStore/StoreError.h"

#include <QString>

#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class SqliteDatabase;
struct sqlite3;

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
    //
    // Reading every page takes long on a long history, so the whole file is checked at open only
    // when the last run did not close the store cleanly (or left no trace of it) or when its last
    // full check is a day old or more. Otherwise the check is due later in the run:
    // startIntegrityCheck().
    static std::shared_ptr<RecordContainer> open(const Schema& schema, const StoreConfiguration& configuration);
    // Closing marks the store as closed cleanly, unless damage was found in this run.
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

    // Whether open() read the whole file to check it.
    bool wasCheckedAtOpen() const { return m_checkedAtOpen; }
    // When the whole file was last found intact: as the store recorded it, or by this run.
    std::optional<Instant> lastIntegrityCheck() const { return m_lastCheck; }
    // Whether the file was opened without its full check and that check has not been started yet.
    bool isIntegrityCheckDue() const { return m_check == Check::due; }
    // Starts the due check on a thread of its own, with a read-only connection of its own, so that
    // nothing on the main thread waits for it. Damage found stops the main context's writes and
    // becomes its problem. Does nothing when no check is due.
    void startIntegrityCheck();
    // Whether a started check has not reported yet.
    bool isIntegrityCheckRunning() const { return m_check == Check::running; }

private:
    enum class Check { none, due, running, finished };
    struct CheckResult {
        bool intact = false;
        bool damaged = false;
        std::string detail;
    };

    RecordContainer() = default;
    // Reads what the last run recorded: when the file was last checked whole, and whether it was
    // closed cleanly (false when nothing was recorded).
    bool readOpenState();
    // Reads every page now; throws StoreError when the file is damaged.
    void checkNow();
    // Marks the store as open; false when that cannot be written.
    bool markOpen();
    void markClosed();
    void finishIntegrityCheck(const CheckResult& result, Instant startedAt);
    void stopIntegrityCheck();
    Schema m_schema;
    StoreConfiguration m_configuration;
    QString m_filePath;
    std::unique_ptr<SqliteDatabase> m_db;
    std::unique_ptr<RecordContext> m_context;

    bool m_checkedAtOpen = false;
    std::optional<Instant> m_lastCheck;
    // m_lastCheck is this run's own, to be recorded when the store is closed.
    bool m_checkedInThisRun = false;
    Check m_check = Check::none;
    // Set in the store while it is open; cleared by a clean close.
    QString m_openMark;
    std::thread m_checker;
    std::mutex m_checkerMutex;
    // The checking thread's connection while its check runs, so that closing can interrupt it.
    sqlite3* m_checkerHandle = nullptr;
    bool m_stopChecking = false;
};

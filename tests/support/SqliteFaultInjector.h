#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// A SQLite file system for tests, laid over the platform's default one and made the default while
// installed, that counts the calls through which files are opened, written, synced and truncated,
// and fails a chosen one of them as a failing disk would: a full disk cuts a write short
// (SQLITE_FULL), a failing one reports an I/O error (SQLITE_IOERR_WRITE, SQLITE_IOERR_FSYNC,
// SQLITE_IOERR_TRUNCATE); an open that fails cannot open the file (SQLITE_CANTOPEN).
// Every connection opened after install() goes through it; an in-memory database writes no file.
class SqliteFaultInjector {
public:
    enum class Kind { open, write, sync, truncate };
    enum class Error { diskFull, ioError };

    // Registers the file system once and makes it the default; later calls return the same one.
    static SqliteFaultInjector& install();

    // Starts counting from zero with nothing armed.
    void reset();
    // Fails the `call`-th counted call (1 for the first after reset()); when `persistent`, it and
    // every counted call after it, until disarm().
    void arm(std::int64_t call, Error error, bool persistent = false);
    void disarm();

    // Counted calls since reset(); how many of them failed; the kind and file of the first that failed.
    std::int64_t calls() const { return m_calls.load(); }
    std::int64_t failures() const { return m_failures.load(); }
    bool fired() const { return m_failures.load() > 0; }
    Kind firstFailedKind() const { return m_firstKind; }
    const std::string& firstFailedFile() const { return m_firstFile; }
    // The kind of every counted call since reset(), in order.
    const std::vector<Kind>& trace() const { return m_trace; }

    // While one lives, calls are neither counted nor failed: the checker's own reads and writes.
    class Pause {
    public:
        Pause();
        ~Pause();
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;
    };

    static const char* name(Kind kind);

    // Whether this call fails, counting it unless paused. For the file system's own methods.
    bool shouldFail(Kind kind, const char* file);
    Error error() const { return m_error; }

private:
    SqliteFaultInjector() = default;

    std::atomic<std::int64_t> m_calls{0};
    std::atomic<std::int64_t> m_failures{0};
    std::atomic<int> m_paused{0};
    std::int64_t m_armedAt = 0;
    bool m_persistent = false;
    Error m_error = Error::ioError;
    Kind m_firstKind = Kind::open;
    std::string m_firstFile;
    std::vector<Kind> m_trace;
};

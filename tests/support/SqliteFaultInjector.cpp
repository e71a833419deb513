/*
 * Wraps SQLite's default VFS in one that forwards its calls, except those shouldFail() picks. An
 * open lays a FaultyFile into the memory SQLite supplies, with the real file behind it, and the
 * file methods reach the real file through that. Opens, writes, syncs and truncates ask the one
 * injector, which numbers them and compares the number with the armed one. Call install() before
 * opening connections, and arm() after reset(), since reset() disarms.
 */
#include "tests/support/SqliteFaultInjector.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Set in install() before the registration, so the forwarding methods below never meet a null
// pointer here.
sqlite3_vfs* g_real = nullptr;
// SQLite keeps the pointer it is given at registration, so this must live as long as the process.
sqlite3_vfs g_vfs;

// The file as SQLite holds it, with the real file's own state right behind it.
struct FaultyFile {
    // Has to stay the first member: SQLite passes a sqlite3_file*, and the casts below take the
    // same address for the FaultyFile.
    sqlite3_file base;
    sqlite3_file* real;
    // The pointer from xOpen, not a copy; SQLite keeps that string valid until the file is closed.
    // Null for a temporary file.
    const char* name;
};

sqlite3_file* realOf(sqlite3_file* file) { return reinterpret_cast<FaultyFile*>(file)->real; }

bool fails(SqliteFaultInjector::Kind kind, sqlite3_file* file)
{
    return SqliteFaultInjector::install().shouldFail(kind, reinterpret_cast<FaultyFile*>(file)->name);
}

int fileClose(sqlite3_file* file)
{
    sqlite3_file* real = realOf(file);
    const int rc = real->pMethods->xClose(real);
    // Marks the wrapper as closed, whatever the real close answered.
    file->pMethods = nullptr;
    return rc;
}

int fileRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
{
    sqlite3_file* real = realOf(file);
    return real->pMethods->xRead(real, buffer, amount, offset);
}

// A counted call: what `refuse` makes of it when it is the one to fail, else what `pass` (the real
// file's method) answers.
template <class Refuse, class Pass>
int counted(SqliteFaultInjector::Kind kind, sqlite3_file* file, Refuse refuse, Pass pass)
{
    // Asks fails() exactly once per call, because asking also counts: a second question would
    // shift the number of every later call.
    sqlite3_file* real = realOf(file);
    return fails(kind, file) ? refuse(real) : pass(real);
}

// For calls that fail whole: the real file is not touched, only the code goes back.
auto refuseWith(int code)
{
    return [code](sqlite3_file*) { return code; };
}

int fileWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset)
{
    const auto refuse = [&](sqlite3_file* real) {
        // An I/O error leaves the file as it was, while a full disk leaves a torn write: of 4096
        // bytes the first 2048 land. A write of one byte halves to 0, so nothing lands. The answer
        // of the partial write is dropped, as SQLITE_FULL is reported either way.
        if (SqliteFaultInjector::install().error() == SqliteFaultInjector::Error::ioError)
            return SQLITE_IOERR_WRITE;
        // A full disk takes the first part of a write and refuses the rest.
        if (amount / 2 > 0)
            real->pMethods->xWrite(real, buffer, amount / 2, offset);
        return SQLITE_FULL;
    };
    return counted(SqliteFaultInjector::Kind::write, file, refuse,
                   [&](sqlite3_file* real) { return real->pMethods->xWrite(real, buffer, amount, offset); });
}

int fileTruncate(sqlite3_file* file, sqlite3_int64 size)
{
    return counted(SqliteFaultInjector::Kind::truncate, file, refuseWith(SQLITE_IOERR_TRUNCATE),
                   [&](sqlite3_file* real) { return real->pMethods->xTruncate(real, size); });
}

int fileSync(sqlite3_file* file, int flags)
{
    return counted(SqliteFaultInjector::Kind::sync, file, refuseWith(SQLITE_IOERR_FSYNC),
                   [&](sqlite3_file* real) { return real->pMethods->xSync(real, flags); });
}

// From here to fileUnfetch the calls go straight to the real file and are not counted, so an armed
// number depends on opens, writes, syncs and truncates alone.
int fileSize(sqlite3_file* file, sqlite3_int64* size) { return realOf(file)->pMethods->xFileSize(realOf(file), size); }
int fileLock(sqlite3_file* file, int lock) { return realOf(file)->pMethods->xLock(realOf(file), lock); }
int fileUnlock(sqlite3_file* file, int lock) { return realOf(file)->pMethods->xUnlock(realOf(file), lock); }
int fileCheckReservedLock(sqlite3_file* file, int* out) { return realOf(file)->pMethods->xCheckReservedLock(realOf(file), out); }
int fileControl(sqlite3_file* file, int op, void* arg) { return realOf(file)->pMethods->xFileControl(realOf(file), op, arg); }
int fileSectorSize(sqlite3_file* file) { return realOf(file)->pMethods->xSectorSize(realOf(file)); }
int fileDeviceCharacteristics(sqlite3_file* file) { return realOf(file)->pMethods->xDeviceCharacteristics(realOf(file)); }

// The shared-memory methods stand in the tables from version 2 on, and the fetch pair in version 3
// only, so they are not called on a real file without them.
int fileShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out)
{
    return realOf(file)->pMethods->xShmMap(realOf(file), region, size, extend, out);
}
int fileShmLock(sqlite3_file* file, int offset, int n, int flags) { return realOf(file)->pMethods->xShmLock(realOf(file), offset, n, flags); }
void fileShmBarrier(sqlite3_file* file) { realOf(file)->pMethods->xShmBarrier(realOf(file)); }
int fileShmUnmap(sqlite3_file* file, int deleteFlag) { return realOf(file)->pMethods->xShmUnmap(realOf(file), deleteFlag); }
int fileFetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out)
{
    return realOf(file)->pMethods->xFetch(realOf(file), offset, amount, out);
}
int fileUnfetch(sqlite3_file* file, sqlite3_int64 offset, void* page) { return realOf(file)->pMethods->xUnfetch(realOf(file), offset, page); }

// One table per version of the real file's methods, so SQLite asks for no method the real file lacks.
const sqlite3_io_methods* methodsFor(int version)
{
    static const sqlite3_io_methods tables[3] = {
        {1, fileClose, fileRead, fileWrite, fileTruncate, fileSync, fileSize, fileLock, fileUnlock, fileCheckReservedLock, fileControl,
         fileSectorSize, fileDeviceCharacteristics, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
        {2, fileClose, fileRead, fileWrite, fileTruncate, fileSync, fileSize, fileLock, fileUnlock, fileCheckReservedLock, fileControl,
         fileSectorSize, fileDeviceCharacteristics, fileShmMap, fileShmLock, fileShmBarrier, fileShmUnmap, nullptr, nullptr},
        {3, fileClose, fileRead, fileWrite, fileTruncate, fileSync, fileSize, fileLock, fileUnlock, fileCheckReservedLock, fileControl,
         fileSectorSize, fileDeviceCharacteristics, fileShmMap, fileShmLock, fileShmBarrier, fileShmUnmap, fileFetch, fileUnfetch},
    };
    // Version 1 gives index 0 and version 3 index 2; a later version, say 4, is served by the
    // version 3 table, whose methods it still has.
    return &tables[std::clamp(version, 1, 3) - 1];
}

int vfsOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* faulty = reinterpret_cast<FaultyFile*>(file);
    // SQLite calls xClose after a failed open only if pMethods is set. Null until the open has
    // succeeded, it spares both failure returns below a close of a half-made file.
    faulty->base.pMethods = nullptr;
    faulty->real = reinterpret_cast<sqlite3_file*>(faulty + 1);
    faulty->name = name;
    // Makes the real file's pMethods null too, so that the test after a failed xOpen tells whether
    // the real file system set it.
    std::memset(faulty->real, 0, size_t(g_real->szOsFile));
    // An open fails with this code for either Error, and before the real file system is asked, so
    // no file gets created.
    if (SqliteFaultInjector::install().shouldFail(SqliteFaultInjector::Kind::open, name))
        return SQLITE_CANTOPEN;
    const int rc = g_real->xOpen(g_real, name, faulty->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        // A real file that set its methods must be closed even though its open failed. SQLite sees
        // just the wrapper, whose pMethods is null, so the close has to happen here.
        if (faulty->real->pMethods)
            faulty->real->pMethods->xClose(faulty->real);
        return rc;
    }
    faulty->base.pMethods = methodsFor(faulty->real->pMethods->iVersion);
    return SQLITE_OK;
}

int vfsDelete(sqlite3_vfs*, const char* name, int syncDir) { return g_real->xDelete(g_real, name, syncDir); }
int vfsAccess(sqlite3_vfs*, const char* name, int flags, int* out) { return g_real->xAccess(g_real, name, flags, out); }
int vfsFullPathname(sqlite3_vfs*, const char* name, int size, char* out) { return g_real->xFullPathname(g_real, name, size, out); }
void* vfsDlOpen(sqlite3_vfs*, const char* name) { return g_real->xDlOpen(g_real, name); }
void vfsDlError(sqlite3_vfs*, int size, char* out) { g_real->xDlError(g_real, size, out); }
void (*vfsDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) { return g_real->xDlSym(g_real, handle, symbol); }
void vfsDlClose(sqlite3_vfs*, void* handle) { g_real->xDlClose(g_real, handle); }
int vfsRandomness(sqlite3_vfs*, int size, char* out) { return g_real->xRandomness(g_real, size, out); }
int vfsSleep(sqlite3_vfs*, int micros) { return g_real->xSleep(g_real, micros); }
int vfsCurrentTime(sqlite3_vfs*, double* out) { return g_real->xCurrentTime(g_real, out); }
int vfsGetLastError(sqlite3_vfs*, int size, char* out) { return g_real->xGetLastError(g_real, size, out); }
int vfsCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return g_real->xCurrentTimeInt64(g_real, out); }

} // namespace

SqliteFaultInjector& SqliteFaultInjector::install()
{
    static SqliteFaultInjector* instance = [] {
        sqlite3_initialize();
        // Must come before the registration: afterwards the default is g_vfs itself, and each
        // forwarded call would run into itself without end.
        g_real = sqlite3_vfs_find(nullptr);
        // xCurrentTimeInt64 exists from version 2 on, and vfsCurrentTimeInt64 forwards to it
        // without a check.
        if (!g_real || g_real->iVersion < 2)
            std::abort();
        // Version 2: the calls up to xCurrentTimeInt64, each passed to the real file system but open.
        g_vfs = sqlite3_vfs{2, int((sizeof(FaultyFile) + 7) / 8 * 8) + g_real->szOsFile, g_real->mxPathname, nullptr,
                            "tallisk-faults", nullptr, vfsOpen, vfsDelete, vfsAccess, vfsFullPathname, vfsDlOpen, vfsDlError,
                            vfsDlSym, vfsDlClose, vfsRandomness, vfsSleep, vfsCurrentTime, vfsGetLastError, vfsCurrentTimeInt64};
        // Never deleted, so connections still at work during static destruction find it.
        auto* created = new SqliteFaultInjector();
        if (sqlite3_vfs_register(&g_vfs, 1) != SQLITE_OK)
            std::abort();
        return created;
    }();
    return *instance;
}

void SqliteFaultInjector::reset()
{
    // The pause depth is kept, so a living Pause still holds after a reset. The first failed kind
    // is kept as well and means something only while fired() is true.
    disarm();
    m_calls = 0;
    m_failures = 0;
    m_firstFile.clear();
    m_trace.clear();
}

void SqliteFaultInjector::arm(std::int64_t call, Error error, bool persistent)
{
    // Compared with the count since reset(), not since this call. After 5 counted calls, arm(7)
    // fails the second one to come; arm(3) fails none, or when persistent all from the sixth on.
    m_armedAt = call;
    m_error = error;
    m_persistent = persistent;
}

void SqliteFaultInjector::disarm()
{
    // Counted calls start at 1, so 0 matches none and stands for unarmed.
    m_armedAt = 0;
    m_persistent = false;
}

bool SqliteFaultInjector::shouldFail(Kind kind, const char* file)
{
    // Returns before the count and the trace, so a paused call leaves no gap in the numbering.
    if (m_paused.load() > 0)
        return false;
    const std::int64_t n = ++m_calls;
    m_trace.push_back(kind);
    // Armed at 3, call 3 fails and call 4 passes; with persistent set, call 4 fails as well.
    const bool fail = m_armedAt > 0 && (n == m_armedAt || (m_persistent && n > m_armedAt));
    // The counter goes up for each failure, but its old value is 0 just once, so later failures of
    // a persistent fault do not overwrite the first kind and file.
    if (fail && m_failures++ == 0) {
        m_firstKind = kind;
        m_firstFile = file ? file : "(temporary file)";
    }
    return fail;
}

// A depth rather than a flag, so pauses may nest: counting resumes when the last one ends.
SqliteFaultInjector::Pause::Pause() { ++install().m_paused; }
SqliteFaultInjector::Pause::~Pause() { --install().m_paused; }

const char* SqliteFaultInjector::name(Kind kind)
{
    switch (kind) {
    case Kind::open: return "open";
    case Kind::write: return "write";
    case Kind::sync: return "sync";
    case Kind::truncate: return "truncate";
    }
    return "?";
}

/*
 * Wraps SQLite's default file system in one that counts the syncs of a single write-ahead log and
 * can fail one of them. Every file opened through it is a ProbeFile with the real file's storage
 * behind it, and calls are forwarded to that real file. Opening a log decides by path whether it
 * is watched, and syncing it then updates the counters. These live in one process-wide state,
 * which a WalSyncProbe resets when made and reads afterwards. A probe must therefore exist before
 * the connection opens its log, or the syncs are not counted.
 */
#include "wal_sync_probe.h"

#include <sqlite3.h>
#include <QFileInfo>
#include <atomic>
#include <mutex>

namespace vyk::test {

namespace {

// The mutex guards the path and keeps a reset from mixing with an open. The counters are atomic
// because probeSync reads and changes them without the lock, on whichever thread syncs.
struct WalProbeState {
    std::mutex mutex;
    /// The canonical path of the watched log; empty while no probe is made.
    QString walPath;
    std::atomic<int> syncs{0};
    std::atomic<int> failures{0};
    std::atomic<bool> failNext{false};
    /// Counts the probes made: a file opened under an earlier one is not watched.
    std::atomic<int> generation{0};
};

WalProbeState& walProbeState() {
    static WalProbeState state;
    return state;
}

/// A file of the probing file system: our methods, then the real file.
struct ProbeFile {
    // Must stay the first member: SQLite only knows a sqlite3_file pointer, and the casts to
    // ProbeFile rely on both having the same address.
    sqlite3_file base;
    // Points into the same block of memory, just behind this struct. SQLite owns that block, so it
    // is not freed here.
    sqlite3_file* real;
    bool watched;
    int generation;
};

sqlite3_file* realFile(sqlite3_file* file) {
    return reinterpret_cast<ProbeFile*>(file)->real;
}
// The real file system must be passed its own sqlite3_vfs, not the probe's, since its methods may
// read their own data from it. Each forwarder therefore uses this twice: for the method and for
// its first argument.
sqlite3_vfs* realVfs(sqlite3_vfs* vfs) {
    return static_cast<sqlite3_vfs*>(vfs->pAppData);
}

int probeClose(sqlite3_file* file) {
    sqlite3_file* real = realFile(file);
    // A real file without methods has nothing to close, and calling through the null pointer would
    // crash.
    return real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
}
int probeRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    sqlite3_file* real = realFile(file);
    return real->pMethods->xRead(real, buffer, amount, offset);
}
int probeWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
    sqlite3_file* real = realFile(file);
    return real->pMethods->xWrite(real, buffer, amount, offset);
}
int probeTruncate(sqlite3_file* file, sqlite3_int64 size) {
    sqlite3_file* real = realFile(file);
    return real->pMethods->xTruncate(real, size);
}
int probeSync(sqlite3_file* file, int flags) {
    auto* probe = reinterpret_cast<ProbeFile*>(file);
    WalProbeState& state = walProbeState();
    // A log opened under an earlier probe keeps its watched flag, but its generation no longer
    // matches, so its syncs do not reach the counts of the present probe.
    if (probe->watched && probe->generation == state.generation) {
        ++state.syncs;
        // The exchange takes the request and clears it in one step, so one request fails one sync
        // even with several threads. After failNextSync, two syncs give syncs 2 and failures 1.
        if (state.failNext.exchange(false)) {
            ++state.failures;
            // Returns before the real sync is called, so the caller gets the error and this call
            // flushes nothing.
            return SQLITE_IOERR_FSYNC;
        }
    }
    return probe->real->pMethods->xSync(probe->real, flags);
}
int probeFileSize(sqlite3_file* file, sqlite3_int64* size) {
    sqlite3_file* real = realFile(file);
    return real->pMethods->xFileSize(real, size);
}
int probeLock(sqlite3_file* file, int level) {
    sqlite3_file* real = realFile(file);
    return real->pMethods->xLock(real, level);
}
int probeUnlock(sqlite3_file* file, int level) {
    sqlite3_file* real = realFile(file);
    return real->pMethods->xUnlock(real, level);
}
int probeCheckReservedLock(sqlite3_file* file, int* reserved) {
    sqlite3_file* real = realFile(file);
    return real->pMethods->xCheckReservedLock(real, reserved);
}
int probeFileControl(sqlite3_file* file, int operation, void* argument) {
    sqlite3_file* real = realFile(file);
    return real->pMethods->xFileControl(real, operation, argument);
}
int probeSectorSize(sqlite3_file* file) {
    sqlite3_file* real = realFile(file);
    return real->pMethods->xSectorSize(real);
}
int probeDeviceCharacteristics(sqlite3_file* file) {
    sqlite3_file* real = realFile(file);
    return real->pMethods->xDeviceCharacteristics(real);
}
int probeShmMap(sqlite3_file* file, int page, int pageSize, int extend, void volatile** mapped) {
    sqlite3_file* real = realFile(file);
    return real->pMethods->xShmMap(real, page, pageSize, extend, mapped);
}
int probeShmLock(sqlite3_file* file, int offset, int count, int flags) {
    sqlite3_file* real = realFile(file);
    return real->pMethods->xShmLock(real, offset, count, flags);
}
void probeShmBarrier(sqlite3_file* file) {
    sqlite3_file* real = realFile(file);
    real->pMethods->xShmBarrier(real);
}
int probeShmUnmap(sqlite3_file* file, int deleteFlag) {
    sqlite3_file* real = realFile(file);
    return real->pMethods->xShmUnmap(real, deleteFlag);
}
int probeFetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** page) {
    sqlite3_file* real = realFile(file);
    return real->pMethods->xFetch(real, offset, amount, page);
}
int probeUnfetch(sqlite3_file* file, sqlite3_int64 offset, void* page) {
    sqlite3_file* real = realFile(file);
    return real->pMethods->xUnfetch(real, offset, page);
}

// The entries are matched by position and must keep the order of sqlite3_io_methods. Version 3
// tells SQLite that the shared-memory methods, which a write-ahead log normally needs, and the
// fetch methods are present. They are forwarded without a check, so the real file must offer them
// too.
const sqlite3_io_methods kProbeMethods = {
    3,
    probeClose,
    probeRead,
    probeWrite,
    probeTruncate,
    probeSync,
    probeFileSize,
    probeLock,
    probeUnlock,
    probeCheckReservedLock,
    probeFileControl,
    probeSectorSize,
    probeDeviceCharacteristics,
    probeShmMap,
    probeShmLock,
    probeShmBarrier,
    probeShmUnmap,
    probeFetch,
    probeUnfetch,
};

int probeOpen(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* probe = reinterpret_cast<ProbeFile*>(file);
    // The real file starts right after the ProbeFile; szOsFile in installProbeVfs reserves the
    // room for both.
    probe->real = reinterpret_cast<sqlite3_file*>(probe + 1);
    probe->watched = false;
    probe->generation = 0;
    // Stays null unless the real open sets methods, so SQLite does not try to close a file that
    // has none.
    probe->base.pMethods = nullptr;
    const int rc = realVfs(vfs)->xOpen(realVfs(vfs), name, probe->real, flags, outFlags);
    // SQLite closes a file whose methods are set, even after a failed open.
    if (probe->real->pMethods) probe->base.pMethods = &kProbeMethods;
    // SQLite passes a null name for temporary files, and only logs are of interest here.
    if (rc == SQLITE_OK && (flags & SQLITE_OPEN_WAL) && name) {
        WalProbeState& state = walProbeState();
        const std::lock_guard lock(state.mutex);
        // The log exists once it is open, so its canonical path can be resolved, and links or
        // relative spellings still match. The empty check keeps an unresolvable name, which also
        // gives an empty path, from matching while no probe is made.
        probe->watched =
            !state.walPath.isEmpty() && QFileInfo(QString::fromUtf8(name)).canonicalFilePath() == state.walPath;
        probe->generation = state.generation;
    }
    return rc;
}

int probeDelete(sqlite3_vfs* vfs, const char* name, int syncDirectory) {
    return realVfs(vfs)->xDelete(realVfs(vfs), name, syncDirectory);
}
int probeAccess(sqlite3_vfs* vfs, const char* name, int flags, int* result) {
    return realVfs(vfs)->xAccess(realVfs(vfs), name, flags, result);
}
int probeFullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
    return realVfs(vfs)->xFullPathname(realVfs(vfs), name, size, out);
}
void* probeDlOpen(sqlite3_vfs* vfs, const char* name) {
    return realVfs(vfs)->xDlOpen(realVfs(vfs), name);
}
void probeDlError(sqlite3_vfs* vfs, int size, char* message) {
    realVfs(vfs)->xDlError(realVfs(vfs), size, message);
}
void (*probeDlSym(sqlite3_vfs* vfs, void* library, const char* symbol))(void) {
    return realVfs(vfs)->xDlSym(realVfs(vfs), library, symbol);
}
void probeDlClose(sqlite3_vfs* vfs, void* library) {
    realVfs(vfs)->xDlClose(realVfs(vfs), library);
}
int probeRandomness(sqlite3_vfs* vfs, int size, char* out) {
    return realVfs(vfs)->xRandomness(realVfs(vfs), size, out);
}
int probeSleep(sqlite3_vfs* vfs, int microseconds) {
    return realVfs(vfs)->xSleep(realVfs(vfs), microseconds);
}
int probeCurrentTime(sqlite3_vfs* vfs, double* now) {
    return realVfs(vfs)->xCurrentTime(realVfs(vfs), now);
}
int probeGetLastError(sqlite3_vfs* vfs, int size, char* message) {
    return realVfs(vfs)->xGetLastError(realVfs(vfs), size, message);
}
int probeCurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* now) {
    return realVfs(vfs)->xCurrentTimeInt64(realVfs(vfs), now);
}

/// Made the process's default file system once, on first use; it only
/// passes calls on for every file but the watched log.
void installProbeVfs() {
    // The static initializer runs once per process, even with several threads making probes. A
    // second registration would find the probe as the default and wrap it in itself.
    static const bool installed = [] {
        // Static because SQLite keeps the pointer after registration.
        static sqlite3_vfs probe{};
        sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
        // Version 2 covers xCurrentTimeInt64 and leaves out the system call methods of version 3,
        // which are not set here.
        probe.iVersion = 2;
        // SQLite allocates this many bytes for each open file: our struct first, then what the
        // real file system asks for.
        probe.szOsFile = static_cast<int>(sizeof(ProbeFile)) + real->szOsFile;
        probe.mxPathname = real->mxPathname;
        probe.zName = "vyk_wal_sync_probe";
        probe.pAppData = real;
        probe.xOpen = probeOpen;
        probe.xDelete = probeDelete;
        probe.xAccess = probeAccess;
        probe.xFullPathname = probeFullPathname;
        probe.xDlOpen = probeDlOpen;
        probe.xDlError = probeDlError;
        probe.xDlSym = probeDlSym;
        probe.xDlClose = probeDlClose;
        probe.xRandomness = probeRandomness;
        probe.xSleep = probeSleep;
        probe.xCurrentTime = probeCurrentTime;
        probe.xGetLastError = probeGetLastError;
        probe.xCurrentTimeInt64 = probeCurrentTimeInt64;
        return sqlite3_vfs_register(&probe, 1) == SQLITE_OK;
    }();
    (void)installed;
}

}  // namespace

WalSyncProbe::WalSyncProbe(const QString& databasePath) {
    installProbeVfs();
    WalProbeState& state = walProbeState();
    const std::lock_guard lock(state.mutex);
    // Raised under the same lock as the new path, so a log being opened sees either the old pair
    // or the new one.
    ++state.generation;
    // Built from the database file because the log may not exist yet, and a missing file has no
    // canonical path. For /tmp/a/pos.sqlite it is /tmp/a/pos.sqlite-wal.
    state.walPath = QFileInfo(databasePath).canonicalFilePath() + QStringLiteral("-wal");
    state.syncs = 0;
    state.failures = 0;
    state.failNext = false;
}

// Logs opened from now on are not watched, and a failure asked for but not yet used is dropped.
// The counts stay until the next probe resets them.
WalSyncProbe::~WalSyncProbe() {
    WalProbeState& state = walProbeState();
    const std::lock_guard lock(state.mutex);
    state.walPath.clear();
    state.failNext = false;
}

int WalSyncProbe::syncs() const {
    return walProbeState().syncs;
}

void WalSyncProbe::failNextSync() {
    // Stays pending until the watched log is synced; syncs of other files do not use it up.
    walProbeState().failNext = true;
}

int WalSyncProbe::failures() const {
    return walProbeState().failures;
}

}  // namespace vyk::test

// A VFS shim over SQLite's default VFS that fails the I/O calls the fault injection picks.
#include "store/SQLiteIoFaults.h"

#include <sqlite3.h>

#include <mutex>

#include "core/IoFaultInjection.h"

namespace halyard {

namespace {

// The name under which the shim is registered beside the base VFS.
constexpr const char* kVfsName = "halyard-io-faults";

// The VFS that was the default before the first install. It is set before the shim is registered,
// so the functions below can rely on it; each passes it on as the VFS argument, because the base
// expects its own object there.
sqlite3_vfs* gBase = nullptr;

// The shim's file: its own header, then the base VFS's file (szOsFile bytes).
struct TFaultFile {
  // Must stay the first member: SQLite sees only a sqlite3_file pointer, which Shim() casts back.
  // The base file starts right behind the struct, so with an 8-byte header it lies at offset 8 of
  // the block SQLite allocated.
  sqlite3_file header;
  sqlite3_file* Base() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

TFaultFile* Shim(sqlite3_file* file) {
  return reinterpret_cast<TFaultFile*>(file);
}

// No fault is injected here, so the base file always gets to release its descriptor and locks. A
// base file without methods was never opened and needs no closing.
int Close(sqlite3_file* file) {
  sqlite3_file* base = Shim(file)->Base();
  return base->pMethods ? base->pMethods->xClose(base) : SQLITE_OK;
}

// The fault is decided before the base is called, so a failed read leaves the buffer untouched.
int Read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
  if (IoFaultDue()) return SQLITE_IOERR_READ;
  sqlite3_file* base = Shim(file)->Base();
  return base->pMethods->xRead(base, buffer, amount, offset);
}

// A failing write stores nothing at all; partial writes are not simulated.
int Write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
  if (IoFaultDue()) return SQLITE_IOERR_WRITE;
  sqlite3_file* base = Shim(file)->Base();
  return base->pMethods->xWrite(base, buffer, amount, offset);
}

int Truncate(sqlite3_file* file, sqlite3_int64 size) {
  if (IoFaultDue()) return SQLITE_IOERR_TRUNCATE;
  sqlite3_file* base = Shim(file)->Base();
  return base->pMethods->xTruncate(base, size);
}

// On a fault the base is not synced, although earlier writes have already reached it.
int Sync(sqlite3_file* file, int flags) {
  if (IoFaultDue()) return SQLITE_IOERR_FSYNC;
  sqlite3_file* base = Shim(file)->Base();
  return base->pMethods->xSync(base, flags);
}

// From here to DeviceCharacteristics the calls go straight to the base and do not ask
// IoFaultDue(), so they use up none of its faults.
int FileSize(sqlite3_file* file, sqlite3_int64* size) {
  sqlite3_file* base = Shim(file)->Base();
  return base->pMethods->xFileSize(base, size);
}

int Lock(sqlite3_file* file, int level) {
  sqlite3_file* base = Shim(file)->Base();
  return base->pMethods->xLock(base, level);
}

int Unlock(sqlite3_file* file, int level) {
  sqlite3_file* base = Shim(file)->Base();
  return base->pMethods->xUnlock(base, level);
}

int CheckReservedLock(sqlite3_file* file, int* reserved) {
  sqlite3_file* base = Shim(file)->Base();
  return base->pMethods->xCheckReservedLock(base, reserved);
}

int FileControl(sqlite3_file* file, int op, void* argument) {
  sqlite3_file* base = Shim(file)->Base();
  return base->pMethods->xFileControl(base, op, argument);
}

int SectorSize(sqlite3_file* file) {
  sqlite3_file* base = Shim(file)->Base();
  return base->pMethods->xSectorSize(base);
}

int DeviceCharacteristics(sqlite3_file* file) {
  sqlite3_file* base = Shim(file)->Base();
  return base->pMethods->xDeviceCharacteristics(base);
}

// Version 1: no shared memory (WAL) and no memory mapping, neither of which the stores use, so
// every byte goes through Read and Write.
const sqlite3_io_methods kFaultMethods = {
    1,
    Close,
    Read,
    Write,
    Truncate,
    Sync,
    FileSize,
    Lock,
    Unlock,
    CheckReservedLock,
    FileControl,
    SectorSize,
    DeviceCharacteristics,
    nullptr,  // xShmMap
    nullptr,  // xShmLock
    nullptr,  // xShmBarrier
    nullptr,  // xShmUnmap
    nullptr,  // xFetch
    nullptr,  // xUnfetch
};

int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  TFaultFile* shim = Shim(file);
  // Both method pointers are cleared before anything can fail, because SQLite's memory for the
  // file may hold leftovers, and a non-null pointer would make it call Close on a file that was
  // never opened.
  shim->header.pMethods = nullptr;
  sqlite3_file* base = shim->Base();
  base->pMethods = nullptr;
  if (IoFaultDue()) return SQLITE_CANTOPEN;
  // The base opens its file in the space behind the header, and its result is returned unchanged,
  // even when it failed but left methods to close.
  const int code = gBase->xOpen(gBase, name, base, flags, outFlags);
  // SQLite calls xClose after a failed open only when pMethods is set.
  if (base->pMethods != nullptr) shim->header.pMethods = &kFaultMethods;
  return code;
}

// A fault leaves the file in place, as when a journal cannot be removed at commit.
int Delete(sqlite3_vfs*, const char* name, int syncFolder) {
  if (IoFaultDue()) return SQLITE_IOERR_DELETE;
  return gBase->xDelete(gBase, name, syncFolder);
}

// This and the remaining VFS calls are forwarded without faults.
int Access(sqlite3_vfs*, const char* name, int flags, int* result) {
  return gBase->xAccess(gBase, name, flags, result);
}

int FullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
  return gBase->xFullPathname(gBase, name, size, out);
}

void* DlOpen(sqlite3_vfs*, const char* name) {
  return gBase->xDlOpen(gBase, name);
}

void DlError(sqlite3_vfs*, int size, char* message) {
  gBase->xDlError(gBase, size, message);
}

void (*DlSym(sqlite3_vfs*, void* library, const char* symbol))(void) {
  return gBase->xDlSym(gBase, library, symbol);
}

void DlClose(sqlite3_vfs*, void* library) {
  gBase->xDlClose(gBase, library);
}

int Randomness(sqlite3_vfs*, int size, char* out) {
  return gBase->xRandomness(gBase, size, out);
}

int SleepFor(sqlite3_vfs*, int microseconds) {
  return gBase->xSleep(gBase, microseconds);
}

int CurrentTime(sqlite3_vfs*, double* now) {
  return gBase->xCurrentTime(gBase, now);
}

// A base may leave this member null; 0 then means that there is no system error to report.
int GetLastError(sqlite3_vfs*, int size, char* message) {
  return gBase->xGetLastError ? gBase->xGetLastError(gBase, size, message) : 0;
}

int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* now) {
  return gBase->xCurrentTimeInt64(gBase, now);
}

}  // namespace

// Can be called again after UninstallSQLiteIoFaults(): the VFS is built once, but made the default
// on each call.
void InstallSQLiteIoFaults() {
  static std::once_flag once;
  static sqlite3_vfs* faulting = nullptr;
  std::call_once(once, [] {
    sqlite3_initialize();
    // Looked up only once and before the shim is registered. A later lookup could find the shim
    // itself, and its calls would then forward to themselves without end.
    gBase = sqlite3_vfs_find(nullptr);
    // Static because SQLite keeps the pointer instead of copying the struct.
    static sqlite3_vfs vfs{};
    // Version 2 announces xCurrentTimeInt64, which is filled in below.
    vfs.iVersion = 2;
    // SQLite allocates this many bytes per file, so it must cover the header and the base's own
    // file. A base size of 120 with an 8-byte header gives 128.
    vfs.szOsFile = static_cast<int>(sizeof(TFaultFile)) + gBase->szOsFile;
    vfs.mxPathname = gBase->mxPathname;
    vfs.zName = kVfsName;
    vfs.xOpen = Open;
    vfs.xDelete = Delete;
    vfs.xAccess = Access;
    vfs.xFullPathname = FullPathname;
    vfs.xDlOpen = DlOpen;
    vfs.xDlError = DlError;
    vfs.xDlSym = DlSym;
    vfs.xDlClose = DlClose;
    vfs.xRandomness = Randomness;
    vfs.xSleep = SleepFor;
    vfs.xCurrentTime = CurrentTime;
    vfs.xGetLastError = GetLastError;
    vfs.xCurrentTimeInt64 = CurrentTimeInt64;
    faulting = &vfs;
  });
  // Registering a VFS that is already known only moves it to the default place.
  sqlite3_vfs_register(faulting, 1);
}

// Does nothing before the first install. The shim stays registered, since open connections may
// still use it; only the default changes.
void UninstallSQLiteIoFaults() {
  if (gBase) sqlite3_vfs_register(gBase, 1);
}

}  // namespace halyard

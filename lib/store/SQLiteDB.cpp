// Thin owning wrapper over the SQLite C interface.
#include "store/SQLiteDB.h"

#include <sqlite3.h>

#include <chrono>
#include <thread>
#include <utility>

#include "platform/Paths.h"
#include "store/StoreFiles.h"

namespace halyard {

namespace {

// The raiser a connection uses when its constructor was given none.
[[noreturn]] void RaiseSQLite3(int code, const std::string& message) {
  throw ESQLite3(code, message);
}

// A name SQLite takes as a file's path, not as an in-memory or temporary database or a URI.
bool IsPlainFileName(const std::string& fileName) {
  return !fileName.empty() && fileName != ":memory:" && fileName.rfind("file:", 0) != 0;
}

// The low byte holds the primary code, so extended variants count too: SQLITE_BUSY_SNAPSHOT is
// 517, and 517 & 0xFF gives 5, SQLITE_BUSY.
bool IsBusy(int code) {
  int primary = code & 0xFF;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

}  // namespace

ESQLite3::ESQLite3(int errorCode, const std::string& message)
    : EQDException(message), FErrorCode(errorCode) {}

std::unique_ptr<Exception> ESQLite3::Clone() const {
  return std::make_unique<ESQLite3>(*this);
}

// Throws a copy typed as ESQLite3, so a clone held through a base pointer can be raised again
// without losing its class or error code.
void ESQLite3::Raise() const {
  throw *this;
}

// ROW and DONE are successes of sqlite3_step. SQLITE_IOERR_READ, for example, is 266, and 266 &
// 0xFF gives 10, which is none of the three.
bool SQLiteResultOK(int code) {
  int primary = code & 0xFF;
  return primary == SQLITE_OK || primary == SQLITE_ROW || primary == SQLITE_DONE;
}

// ---------------------------------------------------------------------------------------------

TSQLiteDatabase::TSQLiteDatabase(TSQLiteErrorRaiser raiser)
    : FRaiser(raiser ? raiser : &RaiseSQLite3) {}

// The delegated constructor stores the raiser first, so a failing Open already reports through it.
// The object counts as constructed by then, so the destructor runs if Open throws.
TSQLiteDatabase::TSQLiteDatabase(const std::string& fileName, TSQLiteErrorRaiser raiser)
    : TSQLiteDatabase(raiser) {
  Open(fileName);
}

TSQLiteDatabase::~TSQLiteDatabase() {
  Close();
}

// The old connection is closed first and stays closed if the new open fails. Without `create`, a
// missing file is an error.
void TSQLiteDatabase::Open(const std::string& fileName, bool create) {
  Close();
  // SQLite would make a missing file readable by every user; it is made here with the stores'
  // mode instead, and SQLite gives its journals the mode of the database.
  if (create && IsPlainFileName(fileName) && !FileExists(fileName)) CreateStoreFile(fileName);
  OpenWithFlags(fileName,
                SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0));
}

void TSQLiteDatabase::OpenReadOnly(const std::string& fileName) {
  Close();
  OpenWithFlags(fileName, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
}

// Shared tail of both opens; callers close the old connection first, since FDb is simply
// overwritten here. The members change only after success, so a failed open leaves the object
// unconnected.
void TSQLiteDatabase::OpenWithFlags(const std::string& fileName, int flags) {
  sqlite3* db = nullptr;
  int code = sqlite3_open_v2(fileName.c_str(), &db, flags, nullptr);
  if (code != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails. It carries the message, which
    // must be copied before the handle is closed; closing a null handle does nothing.
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    sqlite3_close_v2(db);
    FRaiser(code, message);
    throw ESQLite3(code, message);  // a raiser that returned
  }
  // With extended codes off, calls on this connection return primary codes.
  sqlite3_extended_result_codes(db, 0);
  FDb = db;
  FFileName = fileName;
  FTransactionDepth = 0;
}

// May be called repeatedly. FFileName keeps the last name after closing.
void TSQLiteDatabase::Close() {
  if (!FDb) return;
  sqlite3_close_v2(FDb);
  FDb = nullptr;
  FTransactionDepth = 0;
}

// Ignored without a connection and not remembered, so it has to be set after opening. SQLite waits
// this long inside a single step, and the retries of Step() come on top: 3 attempts with a 1000 ms
// time-out and a 50 ms sleep can take about 3 * 1000 + 2 * 50 = 3100 ms.
void TSQLiteDatabase::SetBusyTimeout(int milliseconds) {
  if (FDb) sqlite3_busy_timeout(FDb, milliseconds);
}

// Any row the single step yields is dropped, and text after the first statement is ignored.
void TSQLiteDatabase::Execute(std::string_view sql) {
  TSQLiteStatement statement(*this, sql);
  statement.Step();
}

// The statement keeps a pointer to this database for raising errors, so the database object must
// outlive its use.
TSQLiteStatement TSQLiteDatabase::Prepare(std::string_view sql) {
  return TSQLiteStatement(*this, sql);
}

std::int64_t TSQLiteDatabase::LastInsertRowId() const {
  return FDb ? sqlite3_last_insert_rowid(FDb) : 0;
}

int TSQLiteDatabase::Changes() const {
  return FDb ? sqlite3_changes(FDb) : 0;
}

std::string TSQLiteDatabase::ErrorMessage() const {
  return FDb ? sqlite3_errmsg(FDb) : "not connected";
}

void TSQLiteDatabase::Check(int code) const {
  if (!SQLiteResultOK(code)) RaiseError(code);
}

// The message is copied before the raiser runs. The throw after it keeps the [[noreturn]] promise
// when a custom raiser returns.
void TSQLiteDatabase::RaiseError(int code) const {
  std::string message = ErrorMessage();
  FRaiser(code, message);
  throw ESQLite3(code, message);
}

void TSQLiteDatabase::BeginTransaction(TSQLiteTransactionKind kind) {
  if (FTransactionDepth == 0) {
    switch (kind) {
      case TSQLiteTransactionKind::tkDeferred:
        Execute("BEGIN TRANSACTION;");
        break;
      case TSQLiteTransactionKind::tkImmediate:
        Execute("BEGIN IMMEDIATE TRANSACTION;");
        break;
      case TSQLiteTransactionKind::tkExclusive:
        Execute("BEGIN EXCLUSIVE TRANSACTION;");
        break;
    }
  }
  // Counted only after BEGIN succeeded: if Execute raises, the depth stays 0 and no Commit is
  // owed.
  ++FTransactionDepth;
}

// With depth 2 the first call only lowers it to 1, and the second one reaches COMMIT. A call
// without an open level does nothing.
void TSQLiteDatabase::Commit() {
  if (FTransactionDepth == 0) return;
  if (--FTransactionDepth > 0) return;
  if (FRollbackOnly) {
    Rollback();
    throw ESQLite3(SQLITE_ABORT, "Transaction rolled back by an inner rollback");
  }
  // The depth is already 0 here. If COMMIT raises, for instance on a busy database, the
  // transaction may still be open in SQLite, and Rollback() still ends it because it asks
  // InTransaction() rather than the depth.
  Execute("COMMIT TRANSACTION;");
}

void TSQLiteDatabase::Rollback() {
  if (FTransactionDepth > 1) {
    --FTransactionDepth;
    FRollbackOnly = true;
    return;
  }
  // The bookkeeping is reset before SQLite is asked, so it is right even when SQLite has already
  // rolled back by itself after an error.
  FTransactionDepth = 0;
  FRollbackOnly = false;
  if (!InTransaction()) return;
  // sqlite3_exec keeps the rollback's own failure (if any) from hiding the error being raised.
  sqlite3_exec(FDb, "ROLLBACK TRANSACTION;", nullptr, nullptr, nullptr);
}

// SQLite switches autocommit off between BEGIN and the end of the transaction, so 0 means one is
// open, however it was begun.
bool TSQLiteDatabase::InTransaction() const {
  return FDb && sqlite3_get_autocommit(FDb) == 0;
}

// ---------------------------------------------------------------------------------------------

TSQLiteStatement::TSQLiteStatement(TSQLiteDatabase& database, std::string_view sql)
    : FDatabase(&database) {
  if (!database.Connected()) database.RaiseError(SQLITE_MISUSE);
  sqlite3_stmt* stmt = nullptr;
  // The size is passed because a string_view need not end in a zero byte. The null tail argument
  // means that text after the first statement goes unnoticed.
  int code = sqlite3_prepare_v2(database.Handle(), sql.data(), static_cast<int>(sql.size()), &stmt,
                                nullptr);
  if (code != SQLITE_OK) {
    sqlite3_finalize(stmt);
    database.RaiseError(code);
  }
  // Blank text or a lone comment compiles without error to no statement. This raises ESQLite3
  // directly, not through the connection's raiser.
  if (!stmt) throw ESQLite3(SQLITE_MISUSE, "Empty SQL Statement");
  FStmt = stmt;
}

TSQLiteStatement::~TSQLiteStatement() {
  Finalize();
}

// The source gives up its handle, so only one object finalizes the statement.
TSQLiteStatement::TSQLiteStatement(TSQLiteStatement&& other) noexcept
    : FDatabase(other.FDatabase),
      FStmt(std::exchange(other.FStmt, nullptr)),
      FBusyAttempts(other.FBusyAttempts),
      FBusyRetrySleepMs(other.FBusyRetrySleepMs) {}

TSQLiteStatement& TSQLiteStatement::operator=(TSQLiteStatement&& other) noexcept {
  if (this != &other) {
    // The statement held so far would leak if it were not finalized before the handle is replaced.
    Finalize();
    FDatabase = other.FDatabase;
    FStmt = std::exchange(other.FStmt, nullptr);
    FBusyAttempts = other.FBusyAttempts;
    FBusyRetrySleepMs = other.FBusyRetrySleepMs;
  }
  return *this;
}

void TSQLiteStatement::Finalize() {
  if (FStmt) sqlite3_finalize(FStmt);
  FStmt = nullptr;
}

// Binding fails with SQLITE_RANGE for a slot outside 1 to ParameterCount(), and with SQLITE_MISUSE
// while a stepped statement has not been reset.
void TSQLiteStatement::CheckBind(int code) const {
  if (code != SQLITE_OK) FDatabase->RaiseError(code);
}

void TSQLiteStatement::BindText(int slot, std::string_view value) {
  // A null pointer would bind NULL; an empty text keeps a valid pointer.
  CheckBind(sqlite3_bind_text(FStmt, slot, value.empty() ? "" : value.data(),
                              static_cast<int>(value.size()), SQLITE_TRANSIENT));
}

void TSQLiteStatement::BindInt(int slot, std::int32_t value) {
  CheckBind(sqlite3_bind_int(FStmt, slot, value));
}

void TSQLiteStatement::BindInt64(int slot, std::int64_t value) {
  CheckBind(sqlite3_bind_int64(FStmt, slot, value));
}

void TSQLiteStatement::BindDouble(int slot, double value) {
  CheckBind(sqlite3_bind_double(FStmt, slot, value));
}

// A size of 0 binds an empty blob, not NULL, even when `data` is null. SQLite copies the bytes, so
// the caller's buffer may go at once.
void TSQLiteStatement::BindBlob(int slot, const void* data, int size) {
  CheckBind(sqlite3_bind_blob(FStmt, slot, size > 0 ? data : "", size, SQLITE_TRANSIENT));
}

void TSQLiteStatement::BindNull(int slot) {
  CheckBind(sqlite3_bind_null(FStmt, slot));
}

int TSQLiteStatement::ParameterCount() const {
  return sqlite3_bind_parameter_count(FStmt);
}

int TSQLiteStatement::ParameterIndex(const std::string& name) const {
  return sqlite3_bind_parameter_index(FStmt, name.c_str());
}

std::string TSQLiteStatement::ParameterName(int slot) const {
  const char* name = sqlite3_bind_parameter_name(FStmt, slot);
  return name ? name : "";
}

// Out-of-range values are clamped: at least one attempt, and no negative sleep.
void TSQLiteStatement::SetBusyRetries(int attempts, int sleepMilliseconds) {
  FBusyAttempts = attempts < 1 ? 1 : attempts;
  FBusyRetrySleepMs = sleepMilliseconds < 0 ? 0 : sleepMilliseconds;
}

bool TSQLiteStatement::Step() {
  for (int attempt = 1;; ++attempt) {
    int code = sqlite3_step(FStmt);
    if (code == SQLITE_ROW) return true;
    if (code == SQLITE_DONE) return false;
    // With 3 attempts, two busy results are each followed by a reset and a sleep, and a third one
    // raises. The reset ends the failed run and keeps the bindings.
    if (IsBusy(code) && attempt < FBusyAttempts) {
      sqlite3_reset(FStmt);
      if (FBusyRetrySleepMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(FBusyRetrySleepMs));
      continue;
    }
    FDatabase->RaiseError(code);
  }
}

// SQLite's reset repeats the error of the last step; it is dropped here because Step() has already
// raised it.
void TSQLiteStatement::Reset() {
  if (FStmt) sqlite3_reset(FStmt);
}

void TSQLiteStatement::ClearBindings() {
  if (FStmt) sqlite3_clear_bindings(FStmt);
}

int TSQLiteStatement::ColumnCount() const {
  return sqlite3_column_count(FStmt);
}

std::string TSQLiteStatement::ColumnName(int column) const {
  const char* name = sqlite3_column_name(FStmt, column);
  return name ? name : "";
}

std::string TSQLiteStatement::ColumnDeclType(int column) const {
  const char* type = sqlite3_column_decltype(FStmt, column);
  return type ? type : "";
}

int TSQLiteStatement::ColumnType(int column) const {
  return sqlite3_column_type(FStmt, column);
}

// NULL and empty text both come back as an empty string; ColumnType() tells them apart.
std::string TSQLiteStatement::ColumnText(int column) const {
  const unsigned char* text = sqlite3_column_text(FStmt, column);
  if (!text) return std::string();
  // The length is asked after the text, since fetching the text may convert the value and change
  // its size. Using it also keeps embedded zero bytes.
  return std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(FStmt, column));
}

std::int32_t TSQLiteStatement::ColumnInt(int column) const {
  return sqlite3_column_int(FStmt, column);
}

std::int64_t TSQLiteStatement::ColumnInt64(int column) const {
  return sqlite3_column_int64(FStmt, column);
}

double TSQLiteStatement::ColumnDouble(int column) const {
  return sqlite3_column_double(FStmt, column);
}

// SQLite returns a null pointer for an empty blob as well as for NULL, so both give an empty
// vector.
std::vector<std::uint8_t> TSQLiteStatement::ColumnBlob(int column) const {
  const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(FStmt, column));
  int size = sqlite3_column_bytes(FStmt, column);
  if (!data || size <= 0) return {};
  return std::vector<std::uint8_t>(data, data + size);
}

}  // namespace halyard

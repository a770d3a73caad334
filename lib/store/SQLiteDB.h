// Thin owning wrapper over the SQLite C interface (UTF-8 only): a connection with its busy
// time-out and nested transactions, and prepared statements with binding, stepping (with optional
// busy retries) and column access. Every SQLite user of the program builds on it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Component.h"
#include "core/ebException.h"

struct sqlite3;
struct sqlite3_stmt;

namespace halyard {

// A failed SQLite call: SQLite's result code and the connection's error message.
class ESQLite3 : public EQDException {
 public:
  ESQLite3(int errorCode, const std::string& message);
  int ErrorCode() const { return FErrorCode; }
  std::unique_ptr<Exception> Clone() const override;
  [[noreturn]] void Raise() const override;

 private:
  int FErrorCode;
};

// Raises the failure of a SQLite call. A connection may carry its own, so that its users see the
// exception class and message their callers expect; the default raises ESQLite3.
using TSQLiteErrorRaiser = void (*)(int code, const std::string& message);

// The kind of transaction the outermost BeginTransaction opens.
enum class TSQLiteTransactionKind { tkDeferred, tkImmediate, tkExclusive };

// True for the result codes that mean success: OK, ROW and DONE (judged on the low byte, so
// extended codes pass the same way).
bool SQLiteResultOK(int code);

class TSQLiteStatement;

// One connection. Not thread-safe: one thread at a time uses it (it is opened without SQLite's
// own connection mutex).
class TSQLiteDatabase : public TObject {
 public:
  explicit TSQLiteDatabase(TSQLiteErrorRaiser raiser = nullptr);
  // Opens the file, creating it when missing.
  explicit TSQLiteDatabase(const std::string& fileName, TSQLiteErrorRaiser raiser = nullptr);
  ~TSQLiteDatabase() override;
  TSQLiteDatabase(const TSQLiteDatabase&) = delete;
  TSQLiteDatabase& operator=(const TSQLiteDatabase&) = delete;

  // Opens (and creates, with `create`) the file; a failed open closes the half-made connection
  // and raises.
  void Open(const std::string& fileName, bool create = true);
  // Opens an existing file for reading only: SQLite refuses every write through the connection.
  void OpenReadOnly(const std::string& fileName);
  // Closes the connection; statements still prepared on it must be finalized first.
  void Close();
  bool Connected() const { return FDb != nullptr; }
  sqlite3* Handle() const { return FDb; }
  const std::string& FileName() const { return FFileName; }

  void SetBusyTimeout(int milliseconds);
  // Prepares, steps once and finalizes the first statement of the text.
  void Execute(std::string_view sql);
  TSQLiteStatement Prepare(std::string_view sql);

  std::int64_t LastInsertRowId() const;
  int Changes() const;
  // Whether the SQL layer reports Changes as the rows a statement affected; once a statement
  // ran through ExecQuery the connection keeps counting.
  bool CountChanges() const { return FCountChanges; }
  void SetCountChanges(bool value) { FCountChanges = value; }
  std::string ErrorMessage() const;
  // Raises the connection's error for `code` unless it means success.
  void Check(int code) const;
  [[noreturn]] void RaiseError(int code) const;

  // Nested transactions: only the outermost BeginTransaction opens one, and only the matching
  // outermost Commit commits it. An inner Rollback leaves the transaction open but marks it
  // rollback-only: the outermost Commit then rolls it back and raises ESQLite3 (SQLITE_ABORT)
  // "Transaction rolled back by an inner rollback", so the inner work is never committed. The
  // outermost Rollback rolls back whatever is open (also a transaction begun with plain SQL)
  // and leaves the depth at 0. Rollback never raises, so it can run while another error is on
  // its way.
  void BeginTransaction(TSQLiteTransactionKind kind = TSQLiteTransactionKind::tkImmediate);
  void Commit();
  void Rollback();
  int TransactionDepth() const { return FTransactionDepth; }
  // SQLite's own view: a transaction is open on the connection.
  bool InTransaction() const;

 private:
  void OpenWithFlags(const std::string& fileName, int flags);

  sqlite3* FDb = nullptr;
  std::string FFileName;
  TSQLiteErrorRaiser FRaiser;
  int FTransactionDepth = 0;
  bool FRollbackOnly = false;
  bool FCountChanges = false;
};

// A prepared statement, finalized when the object goes. Slots are numbered from 1, columns from
// 0, as SQLite numbers them.
class TSQLiteStatement {
 public:
  TSQLiteStatement() = default;
  TSQLiteStatement(TSQLiteDatabase& database, std::string_view sql);
  ~TSQLiteStatement();
  TSQLiteStatement(TSQLiteStatement&& other) noexcept;
  TSQLiteStatement& operator=(TSQLiteStatement&& other) noexcept;
  TSQLiteStatement(const TSQLiteStatement&) = delete;
  TSQLiteStatement& operator=(const TSQLiteStatement&) = delete;

  bool Prepared() const { return FStmt != nullptr; }
  sqlite3_stmt* Handle() const { return FStmt; }
  void Finalize();

  // Texts are bound as UTF-8 copies; an empty text is bound as empty text, never as NULL.
  void BindText(int slot, std::string_view value);
  void BindInt(int slot, std::int32_t value);
  void BindInt64(int slot, std::int64_t value);
  void BindDouble(int slot, double value);
  void BindBlob(int slot, const void* data, int size);
  void BindNull(int slot);
  int ParameterCount() const;
  // The slot of a name written with its prefix character; 0 when unknown.
  int ParameterIndex(const std::string& name) const;
  std::string ParameterName(int slot) const;

  // Advances to the next row: true when a row is ready, false when the statement is done. A busy
  // or locked database is tried again up to `BusyAttempts` times in all, sleeping
  // `BusyRetrySleepMs` after each busy attempt; then, and on any other failure, it raises.
  bool Step();
  void SetBusyRetries(int attempts, int sleepMilliseconds);
  // Rewinds the statement so it can be stepped again; bindings stay. Never raises.
  void Reset();
  void ClearBindings();

  int ColumnCount() const;
  std::string ColumnName(int column) const;
  std::string ColumnDeclType(int column) const;
  // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL.
  int ColumnType(int column) const;
  std::string ColumnText(int column) const;
  std::int32_t ColumnInt(int column) const;
  std::int64_t ColumnInt64(int column) const;
  double ColumnDouble(int column) const;
  std::vector<std::uint8_t> ColumnBlob(int column) const;

 private:
  void CheckBind(int code) const;

  TSQLiteDatabase* FDatabase = nullptr;
  sqlite3_stmt* FStmt = nullptr;
  int FBusyAttempts = 1;
  int FBusyRetrySleepMs = 0;
};

// Resets a statement when the scope ends, also when an error leaves it.
class TSQLiteResetGuard {
 public:
  explicit TSQLiteResetGuard(TSQLiteStatement& statement) : FStatement(statement) {}
  ~TSQLiteResetGuard() { FStatement.Reset(); }
  TSQLiteResetGuard(const TSQLiteResetGuard&) = delete;
  TSQLiteResetGuard& operator=(const TSQLiteResetGuard&) = delete;

 private:
  TSQLiteStatement& FStatement;
};

}  // namespace halyard

/*
 * Runs SQL text through one prepared SQLite statement and exposes its parameters and current row
 * to the generic query layer. SetupClasses supplies factories for companion objects that hold only
 * an index and reach the statement through their query, so values are bound straight into it and
 * read straight out of it. Control goes from Prepare, through binding, to Open, which already
 * loads the first row, then Next until GetEOF, then Close. Close rewinds the statement but keeps
 * it compiled; a change of the SQL text discards it.
 */
#include "hl7db/ebSQLiteQuery.h"

#include <sqlite3.h>

#include <cmath>
#include <limits>

#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/Streams.h"
#include "core/SysUtils.h"
#include "core/ebException.h"
#include "hl7/types/HL7DateTime.h"
#include "store/SQLiteDB.h"
#include "util/ebDataSetUtils.h"

namespace halyard {

namespace {

constexpr int kBusyAttempts = 8;
constexpr int kBusySleepMs = 10;

// Fixes the decimal separator to a point whatever the host's locale, so numbers stored as text
// read back alike on every machine.
const TFormatSettings& PointSettings() {
  static const TFormatSettings settings = [] {
    TFormatSettings s;
    s.DecimalSeparator = '.';
    return s;
  }();
  return settings;
}

// Converts towards zero and clamps to the range of T, because casting an out-of-range double is
// undefined in C++. For 32 bits, 2.9 gives 2, 3e9 gives 2147483647 and NaN gives 0.
template <class T>
T Truncated(double value) {
  if (std::isnan(value)) return 0;
  // Must be >=, not >: the largest 64-bit integer rounds up to 2^63 as a double, and that value no
  // longer fits T.
  if (value >= static_cast<double>(std::numeric_limits<T>::max()))
    return std::numeric_limits<T>::max();
  if (value <= static_cast<double>(std::numeric_limits<T>::min()))
    return std::numeric_limits<T>::min();
  return static_cast<T>(value);
}

// ---- Companion classes --------------------------------------------------------------------------

class TebSqliteField : public TebField {
 public:
  using TebField::TebField;

  std::string AsBlob() override {
    std::vector<std::uint8_t> bytes = AsBinaryBlob();
    return std::string(bytes.begin(), bytes.end());
  }
  TDateTime AsDateTime() override {
    const std::string text = AsString();
    if (text.empty()) return 0;
    // A dash tells the two stored forms apart: "2024-01-31 10:00:00" goes to the SQLite parser,
    // "20240131" to the HL7 one. Empty text, which is also what null gives, becomes 0.
    if (text.find('-') != std::string::npos) return SQLiteTextToDateTime(text);
    return HL7TSToDateTime(text, 0);
  }
  TDateTime AsDate() override { return AsDateTime(); }
  double AsDouble() override {
    sqlite3_stmt* stmt = Stmt();
    switch (sqlite3_column_type(stmt, Index())) {
      case SQLITE_INTEGER:
        return static_cast<double>(sqlite3_column_int64(stmt, Index()));
      case SQLITE_FLOAT:
        return sqlite3_column_double(stmt, Index());
      case SQLITE_TEXT: {
        double value = 0;
        // Text that is not a number counts as 0 instead of raising an error.
        return TryStrToFloat(Text(), value, PointSettings()) ? value : 0;
      }
      default:
        return 0;
    }
  }
  std::int64_t AsInt64() override {
    sqlite3_stmt* stmt = Stmt();
    switch (sqlite3_column_type(stmt, Index())) {
      case SQLITE_INTEGER:
        return sqlite3_column_int64(stmt, Index());
      case SQLITE_FLOAT:
        return Truncated<std::int64_t>(sqlite3_column_double(stmt, Index()));
      case SQLITE_TEXT:
        return StrToInt64Def(Text(), 0);
      default:
        return 0;
    }
  }
  std::int32_t AsInteger() override {
    sqlite3_stmt* stmt = Stmt();
    switch (sqlite3_column_type(stmt, Index())) {
      case SQLITE_INTEGER:
        return sqlite3_column_int(stmt, Index());
      case SQLITE_FLOAT:
        return Truncated<std::int32_t>(sqlite3_column_double(stmt, Index()));
      case SQLITE_TEXT:
        return StrToIntDef(Text(), 0);
      default:
        return 0;
    }
  }
  std::string AsString() override {
    sqlite3_stmt* stmt = Stmt();
    switch (sqlite3_column_type(stmt, Index())) {
      case SQLITE_INTEGER:
        return IntToStr(sqlite3_column_int64(stmt, Index()));
      case SQLITE_FLOAT:
        // Fifteen significant digits is what a double can hold for certain, so 0.1 comes out as
        // "0.1" without binary rounding noise.
        return FloatToStrF(sqlite3_column_double(stmt, Index()), ffGeneral, 15, 0,
                           PointSettings());
      case SQLITE_TEXT:
        return Text();
      default:
        return {};
    }
  }
  std::string AsTrimString() override { return Trim(AsString()); }
  TFieldType FieldType() override { return Query().FieldType(Index()); }
  std::string Name() override { return Query().FieldNameAtIndex(Index()); }
  bool IsNull() override { return Query().FieldisNull(Index()); }
  void LoadIntoStream(TStream& stream) override {
    sqlite3_stmt* stmt = Stmt();
    // The data is fetched before its size, since fetching may convert the value and change its
    // length. A zero-length blob comes back as a null pointer and writes nothing.
    const void* data = sqlite3_column_blob(stmt, Index());
    const int size = sqlite3_column_bytes(stmt, Index());
    if (size > 0 && data) stream.Write(data, size);
  }

 private:
  // The cast is unchecked: these companions may only be attached to a TebSQLiteQuery, as
  // SetupClasses does. The handle is looked up on each call because preparing again replaces the
  // statement.
  sqlite3_stmt* Stmt() { return static_cast<TebSQLiteQuery&>(Query()).Statement().Handle(); }
  std::string Text() {
    sqlite3_stmt* stmt = Stmt();
    const auto* text = sqlite3_column_text(stmt, Index());
    const int size = sqlite3_column_bytes(stmt, Index());
    // Built from pointer and length, so text with embedded zero bytes is kept whole.
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size))
                : std::string();
  }
};

class TebSqliteFields : public TebFields {
 public:
  using TebFields::TebFields;
  std::int32_t GetCount() override {
    return static_cast<TebSQLiteQuery&>(Query()).Statement().ColumnCount();
  }
};

// Each setter first lets the base class record the value, then binds it to the prepared statement.
// The query must be prepared by then, or Statement() asserts.
class TebSqliteParam : public TebParam {
 public:
  using TebParam::TebParam;

  void SetAsString(const std::string& value) override {
    TebParam::SetAsString(value);
    Statement().BindText(Slot(), value);
  }
  void SetAsInteger(std::int32_t value) override {
    TebParam::SetAsInteger(value);
    Statement().BindInt(Slot(), value);
  }
  void SetAsSmallInt(std::int16_t value) override {
    TebParam::SetAsSmallInt(value);
    Statement().BindInt(Slot(), value);
  }
  void SetAsInt64(std::int64_t value) override {
    TebParam::SetAsInt64(value);
    Statement().BindInt64(Slot(), value);
  }
  void SetAsDouble(double value) override {
    TebParam::SetAsDouble(value);
    Statement().BindDouble(Slot(), value);
  }
  void SetAsDate(TDateTime value) override {
    TebParam::SetAsDate(value);
    // Dates and date-times are bound as text in different forms: 31 January 2024 is "20240131"
    // here, but begins "2024-01-31" in SetAsDateTime. Comparisons in SQL see that text, so a
    // column should hold one form only.
    Statement().BindText(Slot(), DateTimeToHL7Date(value));
  }
  void SetAsDateTime(TDateTime value) override {
    TebParam::SetAsDateTime(value);
    Statement().BindText(Slot(), DateTimeToSQLiteText(value, false));
  }
  void SetAsBlob(const std::string& value) override {
    TebParam::SetAsBlob(value);
    Statement().BindBlob(Slot(), value.data(), static_cast<int>(value.size()));
  }
  // Binds directly: the recorded type and value stay as they were.
  void SetAsBinaryBlob(const std::vector<std::uint8_t>& value) override {
    Statement().BindBlob(Slot(), value.data(), static_cast<int>(value.size()));
  }
  void SetIsNull(bool value) override {
    TebParam::SetIsNull(value);
    // Passing false binds nothing; the slot keeps its earlier value until a setter replaces it.
    if (value) Statement().BindNull(Slot());
  }
  void Clear() override {
    TebParam::Clear();
    Statement().BindNull(Slot());
  }

 private:
  // SQLite numbers parameters from 1, the query layer from 0.
  int Slot() const { return Index() + 1; }
  TSQLiteStatement& Statement() { return static_cast<TebSQLiteQuery&>(Query()).Statement(); }
};

class TebSqliteParams : public TebParams {
 public:
  using TebParams::TebParams;
  std::string ParamName(std::int32_t index) override {
    return static_cast<TebSQLiteQuery&>(Query()).Statement().ParameterName(index + 1);
  }
  std::int32_t GetCount() override {
    return static_cast<TebSQLiteQuery&>(Query()).Statement().ParameterCount();
  }
};

class TebSqlLiteTransaction : public TebTransaction {
 public:
  using TebTransaction::TebTransaction;
  bool InTransaction() override { return Database().TransactionDepth() > 0; }
  void Commit() override { Database().Commit(); }
  void Rollback() override { Database().Rollback(); }
  void StartTransaction() override {
    // Takes the write lock at the start, so a transaction that reads first cannot fail later when
    // it turns to writing.
    Database().BeginTransaction(TSQLiteTransactionKind::tkImmediate);
  }

 private:
  TSQLiteDatabase& Database() {
    TSQLiteDatabase* database = static_cast<TebSQLiteQuery&>(Query()).DatabaseSQLite();
    HALYARD_ASSERT(database != nullptr, "DatabaseSQLite is nil");
    return *database;
  }
};

}  // namespace

// ---- TebSQLiteQuery -----------------------------------------------------------------------------

TebSQLQueryClasses TebSQLiteQuery::SetupClasses() {
  TebSQLQueryClasses classes;
  classes.Field = [](TebSQLQuery& q, std::int32_t i) -> std::unique_ptr<TebField> {
    return std::make_unique<TebSqliteField>(q, i);
  };
  classes.Fields = [](TebSQLQuery& q) -> std::unique_ptr<TebFields> {
    return std::make_unique<TebSqliteFields>(q);
  };
  classes.Param = [](TebSQLQuery& q, std::int32_t i,
                     const std::string& name) -> std::unique_ptr<TebParam> {
    return std::make_unique<TebSqliteParam>(q, i, name);
  };
  classes.Params = [](TebSQLQuery& q) -> std::unique_ptr<TebParams> {
    return std::make_unique<TebSqliteParams>(q);
  };
  classes.Transaction = [](TebSQLQuery& q) -> std::unique_ptr<TebTransaction> {
    return std::make_unique<TebSqlLiteTransaction>(q);
  };
  return classes;
}

TebSQLiteQuery::TebSQLiteQuery(TComponent* owner) : TebSQLQuery(owner, SetupClasses()) {}

// Defined here because the header only forward-declares TSQLiteStatement, and unique_ptr needs the
// complete type to delete it.
TebSQLiteQuery::~TebSQLiteQuery() { FStatement.reset(); }

TSQLiteDatabase* TebSQLiteQuery::DatabaseSQLite() const {
  TObject* database = Database();
  if (!database) return nullptr;
  auto* sqlite = dynamic_cast<TSQLiteDatabase*>(database);
  if (!sqlite) throw EInvalidCast("Invalid class typecast");
  return sqlite;
}

TSQLiteStatement& TebSQLiteQuery::Statement() const {
  HALYARD_ASSERT(FStatement != nullptr, "Assertion failure");
  return *FStatement;
}

// Compiles the SQL on the first call; later calls only rewind a statement that has been stepped.
// SQLite refuses new bindings on a running statement, and a rewind keeps the bindings already
// made. If compiling fails, the query stays unprepared and holds no statement.
void TebSQLiteQuery::Prepare() {
  TSQLiteDatabase* database = DatabaseSQLite();
  HALYARD_ASSERT(database != nullptr, "DatabaseSQLite is nil");
  if (!Prepared()) {
    FStatement.reset();
    FActive = false;
    auto statement = std::make_unique<TSQLiteStatement>(database->Prepare(SQLText()));
    statement->SetBusyRetries(kBusyAttempts, kBusySleepMs);
    FStatement = std::move(statement);
    FNeedsReset = false;
    SetPrepared(true);
    // Comes after FStatement is stored, because the parameter objects read their names and count
    // from it.
    Params().SetCount(FStatement->ParameterCount());
  } else if (FNeedsReset && FStatement) {
    FStatement->Reset();
    FNeedsReset = false;
  }
}

void TebSQLiteQuery::Unprepare() {
  SetPrepared(false);
  FActive = false;
  FStatement.reset();
}

void TebSQLiteQuery::Open() {
  Prepare();
  FActive = true;
  Fields().SetCount(FStatement->ColumnCount());
  // Set before the step, so that the statement is rewound by the next Prepare even if the step
  // throws.
  FNeedsReset = true;
  // The first row is loaded here, so callers read before they call Next; with no rows GetEOF is
  // true at once.
  FEOF = !FStatement->Step();
}

// Runs the statement again from its start with the same bindings, so it may see rows changed since
// Open.
void TebSQLiteQuery::First() {
  Statement().Reset();
  FNeedsReset = true;
  FEOF = !Statement().Step();
}

void TebSQLiteQuery::Next() { FEOF = !Statement().Step(); }

void TebSQLiteQuery::Reset() {
  FEOF = true;
  if (FNeedsReset && FStatement) FStatement->Reset();
}

void TebSQLiteQuery::Close() {
  TebSQLQuery::Close();
  FActive = false;
  Reset();
}

// Open does the work: its single step carries out the write, and Close then rewinds the statement
// so it holds no lock. Change counting is switched on first because RowsAffected returns 0 without
// it.
void TebSQLiteQuery::ExecQuery() {
  Prepare();
  FNeedsReset = true;
  DatabaseSQLite()->SetCountChanges(true);
  Open();
  Close();
}

std::int64_t TebSQLiteQuery::RowsAffected() {
  TSQLiteDatabase* database = DatabaseSQLite();
  // The count belongs to the connection, not to this statement, so read it before another query
  // writes.
  return database && database->CountChanges() ? database->Changes() : 0;
}

TebParam* TebSQLiteQuery::ParamByName(const std::string& name) {
  // Also rewinds a statement that has run, which lets the caller bind at once. It must not be
  // called while rows are being walked, as the position would be lost.
  Prepare();
  const int slot = FStatement->ParameterIndex(":" + name);
  if (slot == 0)
    throw EQDException("Parameter \"%s\" not found in SQL statement", TArgs{name});
  // Parameters are listed once per name, so find the one bound to that slot.
  const std::int32_t count = ParamCount();
  for (std::int32_t i = 0; i < count; ++i) {
    TebParam& param = GetParams(i);
    if (param.Index() == slot - 1) return &param;
  }
  HALYARD_ASSERT(false, "Assertion failure");  // a named slot is always listed
  return nullptr;
}

bool TebSQLiteQuery::FieldisNull(std::int32_t index) {
  // Tests the length, not the type: an empty string counts as null too, while the number 0 has the
  // one-byte text "0" and does not.
  return sqlite3_column_bytes(Statement().Handle(), index) == 0;
}

std::string TebSQLiteQuery::FieldNameAtIndex(std::int32_t index) {
  return Statement().ColumnName(index);
}

// Goes by the type declared for the table column, not by the value. An expression such as COUNT(*)
// has no declared type and is reported as a string, as is any type not listed here.
TFieldType TebSQLiteQuery::FieldType(std::int32_t index) {
  const std::string type = UpperCase(Statement().ColumnDeclType(index));
  if (type == "TEXT") return ftString;
  if (type == "INTEGER") return ftInteger;
  if (type == "NUMBER" || type == "REAL") return ftFloat;
  return ftString;
}

bool TebSQLiteQuery::IsOpen() { return FStatement && FActive; }

bool TebSQLiteQuery::IsDatabaseConnected(TObject* connection) {
  // A null pointer or an object of another class gives false here, where DatabaseSQLite raises an
  // error for a wrong class.
  auto* database = dynamic_cast<TSQLiteDatabase*>(connection);
  return database && database->Connected();
}

// Uses a query of its own on the given connection and appends to the list without clearing it.
// Views are left out.
void TebSQLiteQuery::GetTableNames(TObject* connection, TStringList& list) {
  TebSQLiteQuery query;
  query.SetDatabase(connection);
  query.SQL().Add("SELECT name FROM sqlite_master WHERE type = 'table'");
  query.Open();
  while (!query.GetEOF()) {
    list.Add(query.GetFields(0).AsString());
    query.Next();
  }
  query.Close();
}

bool TebSQLiteQuery::ReturnsDataSet() {
  if (!TebSQLQuery::ReturnsDataSet() || !FStatement) return false;
  return sqlite3_stmt_readonly(FStatement->Handle()) != 0 && FStatement->ColumnCount() > 0;
}

}  // namespace halyard

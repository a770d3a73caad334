/*
 * Opens a SQLite file, creates the tables that a derived class defines, and reads and writes them
 * by table and column name. Initialize must come first: under a process-wide lock it opens the
 * connection, creates the tables and runs the upgrades. Creation fills two records of the schema:
 * FKnownTables, which drives listing, export, clearing and dropping, and FTables, against which
 * inserts and updates check their names. Writes turn the caller's names into the declared
 * spelling, quote them, and bind the values as parameters of an automatic query. That query picks
 * the logged or unlogged call for each step, and a write that changes no row throws
 * EConvertibleDatabase.
 */
#include "hl7db/ConvertibleDatabase.h"

#include <utility>

#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebCreationLock.h"
#include "hl7db/ebSQLiteQuery.h"
#include "platform/UData.h"
#include "store/SQLiteDB.h"

namespace halyard {

namespace {

// SQLite waits up to this long, 30 seconds, for another connection's lock before a statement fails
// as busy.
constexpr int kConvertibleBusyTimeoutMs = 30000;
constexpr int kCreateTableAttempts = 3;
// InsertInternal looks this name up in the table's definition when a key is given, so such a table
// must declare it; Update puts it straight into its WHERE clause.
constexpr const char* kKeyColumn = "id";

// Serialises the construction of every convertible database of the process.
TebCreationLock& ConstructionLock() {
  // A local static is built on first use, and C++ makes that thread-safe, so the lock is ready
  // however early the first database is initialised.
  static TebCreationLock lock;
  return lock;
}

// One statement on a borrowed connection. It forwards to FQuery and adds the choice between logged
// and unlogged calls. The connection is held by reference and must outlive the query.
class TAutomaticQuery : public TebInterfacedObject, public virtual IAutomaticQuery {
 public:
  TAutomaticQuery(TSQLiteDatabase& connection, std::string methodName, bool logged)
      : FConnection(connection), FMethodName(std::move(methodName)), FLogged(logged) {
    FQuery.SetDatabase(&connection);
  }

  TebSQLiteQuery& Query() override { return FQuery; }
  bool GetEOF() override { return FQuery.GetEOF(); }
  TebField& GetFields(std::int32_t index) override { return FQuery.GetFields(index); }
  // The name goes without its colon: "key" finds the parameter written as :key in the SQL.
  TebParam& GetParameter(const std::string& name) override { return *FQuery.ParamByName(name); }
  void AddSQL(const std::string& text) override { FQuery.SQL().Add(text); }
  // Only this overload expands format specifiers, so text with a literal percent sign belongs in
  // the other one.
  void AddSQL(const std::string& format, const TArgs& args) override {
    FQuery.SQL().Add(Format(format, args));
  }
  void ClearSQL() override { FQuery.SQL().Clear(); }
  // An empty label means no logging, so Label alone decides which call is made. Open and Prepare
  // follow the same pattern, and their format overloads end up in these single-name versions.
  void Execute(const std::string& name) override {
    if (const std::string label = Label(name); !label.empty())
      FQuery.ExecQueryLogged(label);
    else
      FQuery.ExecQuery();
  }
  void Execute(const std::string& nameFormat, const TArgs& args) override {
    Execute(Format(nameFormat, args));
  }
  void Open(const std::string& name) override {
    if (const std::string label = Label(name); !label.empty())
      FQuery.OpenQueryLogged(label);
    else
      FQuery.Open();
  }
  void Open(const std::string& nameFormat, const TArgs& args) override {
    Open(Format(nameFormat, args));
  }
  void Prepare(const std::string& name) override {
    if (const std::string label = Label(name); !label.empty())
      FQuery.PrepareLogged(label);
    else
      FQuery.Prepare();
  }
  void Prepare(const std::string& nameFormat, const TArgs& args) override {
    Prepare(Format(nameFormat, args));
  }
  void Close() override { FQuery.Close(); }
  void Next() override { FQuery.Next(); }
  std::int64_t RowsAffected() override { return FQuery.RowsAffected(); }
  bool HasResult() override { return FQuery.HaveResult(); }
  // SQLite keeps this value per connection, not per statement, so read it before another insert
  // runs on the same connection.
  std::int64_t LastInsertRowID() override { return FConnection.LastInsertRowId(); }

 private:
  // Gives the caller's name, or the method name when that is empty, or nothing when logging is
  // off. With method name "A.Insert", an empty name is logged as "A.Insert" and "Step 2" as "Step
  // 2".
  std::string Label(const std::string& name) const {
    if (!FLogged) return std::string();
    return name.empty() ? FMethodName : name;
  }

  TSQLiteDatabase& FConnection;
  std::string FMethodName;
  bool FLogged;
  TebSQLiteQuery FQuery;
};

// Only for the text of error messages; the SQL itself takes its values through BindValue. Null
// gives NULL, 42 gives 42 and abc gives 'abc'.
std::string ValueText(const TConvertibleValue& value) {
  if (std::holds_alternative<std::monostate>(value)) return "NULL";
  if (const auto* number = std::get_if<std::int64_t>(&value)) return IntToStr(*number);
  return QuotedStr(std::get<std::string>(value));
}

void BindValue(TebParam& param, const TConvertibleValue& value, bool sensitive) {
  // The mark is set before the value, so the parameter already counts as sensitive when the value
  // arrives. The other writing methods keep this order.
  param.SetSensitive(sensitive);
  if (std::holds_alternative<std::monostate>(value))
    param.SetIsNull(true);
  else if (const auto* number = std::get_if<std::int64_t>(&value))
    param.SetAsInt64(*number);
  else
    param.SetAsString(std::get<std::string>(value));
}

}  // namespace

TRef<IAutomaticQuery> NewAutomaticQuery(TSQLiteDatabase& connection,
                                        const std::string& methodName, bool logged) {
  return MakeRef<TAutomaticQuery>(connection, methodName, logged);
}

// ---- TConvertibleDatabaseCore ---------------------------------------------------------------

TConvertibleDatabaseCore::TConvertibleDatabaseCore(std::string fileName, bool logStatements)
    : FFileName(std::move(fileName)), FLogStatements(logStatements) {}

// Defined here, where TSQLiteDatabase is a complete type, as destroying an owned connection
// requires.
TConvertibleDatabaseCore::~TConvertibleDatabaseCore() = default;

// Must run on a fully constructed object, because CreateDefinedTables and UpgradeActions are
// supplied by derived classes and a base constructor would not reach their versions.
void TConvertibleDatabaseCore::Initialize() {
  TCreationLockGuard lock(ConstructionLock());
  auto database = std::make_unique<TSQLiteDatabase>();
  database->Open(FFileName);
  database->SetBusyTimeout(kConvertibleBusyTimeoutMs);
  // The member is set only once the file is open and the timeout applies, so a failed open leaves
  // it unchanged. The timeout has to precede table creation, which may meet another process's
  // lock.
  FDatabase = std::move(database);
  CreateDefinedTables(*FDatabase, FKnownTables);
  // Comes after table creation, so an upgrade can count on the declared tables being there.
  UpgradeActions(*FDatabase);
}

// Does nothing by default. An override runs on every Initialize, so it must find out for itself
// whether its change has been made already.
void TConvertibleDatabaseCore::UpgradeActions(TSQLiteDatabase&) {}

// Lists what the file holds, declared or not, including SQLite's own tables such as
// sqlite_sequence where they exist.
std::int32_t TConvertibleDatabaseCore::RetrieveAllTables(TStringList& list) {
  list.Clear();
  TSQLiteStatement statement =
      FDatabase->Prepare("SELECT name FROM sqlite_master WHERE type = 'table'");
  while (statement.Step()) list.Add(statement.ColumnText(0));
  return list.Count();
}

std::int32_t TConvertibleDatabaseCore::RetrieveTables(TStringList& list) {
  RetrieveAllTables(list);
  // Runs from the end because Delete moves the later items down; going forward would skip the item
  // after each deleted one.
  for (int i = list.Count() - 1; i >= 0; --i) {
    bool known = false;
    for (int k = 0; k < FKnownTables.Count() && !known; ++k)
      known = SameText(FKnownTables[k], list[i]);
    if (!known) list.Delete(i);
  }
  return list.Count();
}

// Copies the declared names without asking the file, whereas RetrieveTables gives only those that
// are present in it.
std::int32_t TConvertibleDatabaseCore::RetrieveKnownTables(TStringList& list) {
  list = FKnownTables;
  return list.Count();
}

void TConvertibleDatabaseCore::OutputTableData(const std::string& table, IDataList& data) {
  std::string name;
  // A table name cannot be bound as a parameter, so the caller's text is only compared, ignoring
  // case, and the declared spelling goes into the SQL.
  for (int k = 0; k < FKnownTables.Count() && name.empty(); ++k)
    if (SameText(FKnownTables[k], table)) name = FKnownTables[k];
  if (name.empty()) throw EConvertibleDatabase("Unknown table \"%s\"", TArgs{table});
  TSQLiteStatement statement = FDatabase->Prepare("SELECT * FROM " + QuoteSQLIdentifier(name));
  while (statement.Step()) {
    // Each row becomes one record of column name and text pairs; numbers are given as text as
    // well.
    TRef<IData> record = data.New();
    for (int column = 0; column < statement.ColumnCount(); ++column)
      record->GetPropertyList().AddPair(statement.ColumnName(column), statement.ColumnText(column));
  }
}

// Tables of the file that were not declared stay. IF EXISTS lets the loop pass over a declared
// table that is already gone.
void TConvertibleDatabaseCore::DropTables() {
  RecreateTables();
  for (int k = 0; k < FKnownTables.Count(); ++k)
    FDatabase->Execute(Format("DROP TABLE IF EXISTS %s", TArgs{FKnownTables[k]}));
}

// ---- TConvertibleDatabase -------------------------------------------------------------------

void TConvertibleDatabase::DefineTables(IConvertibleDatabaseTableList&) {}

// The default judges by the column name alone. The table name is passed, in its declared spelling,
// for overrides that need to tell tables apart.
bool TConvertibleDatabase::IsSensitiveValue(const std::string&, const std::string& column) {
  return IsSensitiveSQLName(column);
}

void TConvertibleDatabase::CreateDefinedTables(TSQLiteDatabase& database,
                                               TStringList& knownTables) {
  TRef<IConvertibleDatabaseTableList> tables = NewConvertibleDatabaseTableList();
  DefineTables(*tables);
  for (std::int32_t i = 0; i < tables->GetCount(); ++i) {
    TRef<IConvertibleDatabaseTable> table = tables->GetItem(i);
    knownTables.Add(table->GetName());
    const std::string statement = CreateTableStatement(*table);
    // The loop has no condition of its own: it ends by break on success or by the rethrow.
    // Failures of attempts 1 and 2 are swallowed and the statement is run again; the third reaches
    // the caller with its original type.
    for (int attempt = 1;; ++attempt) {
      try {
        database.Execute(statement);
        break;
      } catch (const Exception&) {
        if (attempt >= kCreateTableAttempts) throw;
      }
    }
  }
  // Set only after every table was created, so the name look-ups for inserts and updates throw
  // until then.
  FTables = tables;
}

TRef<IAutomaticQuery> TConvertibleDatabase::NewAutomaticQuery(const std::string& operation) {
  const std::string label = operation.empty() ? ClassName() : ClassName() + "." + operation;
  // The qualification is needed because the member function of the same name hides the free one.
  return halyard::NewAutomaticQuery(Database(), label, LogStatements());
}

// Compares without regard to case and throws rather than returning null, so callers use the result
// unchecked. Before the tables are created every name is unknown.
TRef<IConvertibleDatabaseTable> TConvertibleDatabase::DefinedTable(const std::string& name) {
  if (FTables)
    for (std::int32_t i = 0; i < FTables->GetCount(); ++i)
      if (SameText(FTables->GetItem(i)->GetName(), name)) return FTables->GetItem(i);
  throw EConvertibleDatabase("Unknown table \"%s\"", TArgs{name});
}

// Returns the declared spelling, so the SQL and the sensitivity check work on the same name
// whatever case the caller used.
std::string TConvertibleDatabase::DefinedColumn(IConvertibleDatabaseTable& table,
                                                const std::string& column) {
  if (TRef<IConvertibleDatabaseTableColumn> found = FindTableColumn(table, column))
    return found->GetName();
  throw EConvertibleDatabase("Unknown column \"%s\" in table \"%s\"",
                             TArgs{column, table.GetName()});
}

// Deletes rows but keeps the tables. Each table is a separate statement, so a caller that needs
// all or nothing must start a transaction first.
void TConvertibleDatabase::ClearTables() {
  TRef<IAutomaticQuery> query = NewAutomaticQuery("ClearTables");
  for (int k = 0; k < FKnownTables.Count(); ++k) {
    query->ClearSQL();
    query->AddSQL("DELETE FROM %s", TArgs{FKnownTables[k]});
    query->Execute();
  }
}

// Writes all rows with a single statement and returns how many were inserted. Two columns and two
// rows give the values (:v1, :v2),(:v3, :v4).
std::int64_t TConvertibleDatabase::Insert(const std::string& table,
                                          const std::vector<std::string>& columns,
                                          const std::vector<TConvertibleRow>& rows) {
  TRef<IConvertibleDatabaseTable> defined = DefinedTable(table);
  std::vector<std::string> names;
  std::vector<bool> sensitive;
  for (const std::string& column : columns) {
    names.push_back(DefinedColumn(*defined, column));
    sensitive.push_back(IsSensitiveValue(defined->GetName(), names.back()));
  }
  std::string columnsText;
  for (const std::string& name : names)
    columnsText += (columnsText.empty() ? "" : ",") + QuoteSQLIdentifier(name);
  std::string valuesSQL;
  std::string valuesText;
  // Counts on across the rows and is not reset for each, which keeps every parameter name unique.
  std::size_t slot = 0;
  for (const TConvertibleRow& row : rows) {
    // Checked while the text is being built, before any SQL runs, so one row of the wrong length
    // means that nothing is inserted.
    if (row.size() != names.size())
      throw EConvertibleDatabase("Row of table \"%s\" has %d values for %d columns",
                                 TArgs{defined->GetName(), static_cast<std::int64_t>(row.size()),
                                       static_cast<std::int64_t>(names.size())});
    std::string group;
    std::string groupText;
    for (const TConvertibleValue& value : row) {
      group += (group.empty() ? ":v" : ", :v") + std::to_string(++slot);
      groupText += (groupText.empty() ? "" : ",") + ValueText(value);
    }
    valuesSQL += (valuesSQL.empty() ? "(" : ",(") + group + ")";
    valuesText += (valuesText.empty() ? "(" : ",(") + groupText + ")";
  }
  std::int64_t inserted = 0;
  if (!rows.empty() && !names.empty()) {
    TRef<IAutomaticQuery> query = NewAutomaticQuery("Insert");
    query->AddSQL("INSERT INTO %s (%s)", TArgs{QuoteSQLIdentifier(defined->GetName()), columnsText});
    query->AddSQL("VALUES");
    query->AddSQL(valuesSQL);
    // Preparing comes before binding, as the parameters are then looked up in the prepared query;
    // the empty name makes the log use the method's label.
    query->Prepare(std::string());
    // Binds by position. The loops run in the order in which the slots were numbered, so index 0
    // is :v1 and, with two columns, index 2 is the first value of the second row.
    std::int32_t index = 0;
    for (const TConvertibleRow& row : rows)
      for (std::size_t c = 0; c < row.size(); ++c)
        BindValue(query->Query().GetParams(index++), row[c], sensitive[c]);
    query->Execute();
    inserted = query->RowsAffected();
  }
  // An empty list of rows or columns also ends here, because no statement was run and the count is
  // still 0.
  if (inserted <= 0)
    throw EConvertibleDatabase("Failed insertion on table \"%s\" with columns \"%s\" and values \"%s\".",
                               TArgs{table, columnsText, valuesText});
  return inserted;
}

void TConvertibleDatabase::Insert(const std::string& table, std::int64_t key,
                                  const TStringList& pairs) {
  InsertInternal(table, key, pairs);
}

std::int64_t TConvertibleDatabase::Insert(const std::string& table, const TStringList& pairs) {
  return InsertInternal(table, -1, pairs);
}

// Key -1 stands for "no key": SQLite then assigns the row's id and that id is returned. With any
// other key the id column is written too and the same key comes back.
std::int64_t TConvertibleDatabase::InsertInternal(const std::string& table, std::int64_t key,
                                                  const TStringList& pairs) {
  // Without pairs nothing is written, not even a row with the key alone, and no error is raised;
  // the call without a key then returns -1.
  if (pairs.Count() == 0) return key;
  TRef<IConvertibleDatabaseTable> defined = DefinedTable(table);
  std::vector<std::string> names;
  std::string columnsText;
  std::string valuesSQL;
  if (key != -1) {
    names.push_back(DefinedColumn(*defined, kKeyColumn));
    columnsText = QuoteSQLIdentifier(names.back());
    valuesSQL = ":key";
  }
  for (int i = 0; i < pairs.Count(); ++i) {
    names.push_back(DefinedColumn(*defined, pairs.Names(i)));
    columnsText += (columnsText.empty() ? "" : ", ") + QuoteSQLIdentifier(names.back());
    // Numbering starts at 1 whether or not a key leads the list. Key 7 with two pairs gives :key,
    // :v1, :v2.
    valuesSQL += (valuesSQL.empty() ? ":v" : ", :v") + std::to_string(i + 1);
  }
  TRef<IAutomaticQuery> query = NewAutomaticQuery("InsertInternal");
  query->AddSQL("INSERT INTO %s (%s)", TArgs{QuoteSQLIdentifier(defined->GetName()), columnsText});
  query->AddSQL("VALUES (%s)", TArgs{valuesSQL});
  query->Prepare(std::string());
  if (key != -1) query->GetParameter("key").SetAsInt64(key);
  for (int i = 0; i < pairs.Count(); ++i) {
    // With a key, names[0] is the id column, so the column of pair i is one place further on.
    const std::string& column = names[static_cast<std::size_t>(i) + (key != -1 ? 1 : 0)];
    TebParam& param = query->GetParameter("v" + std::to_string(i + 1));
    param.SetSensitive(IsSensitiveValue(defined->GetName(), column));
    // Every value is bound as text; SQLite's column affinity then decides how it is stored.
    param.SetAsString(pairs.ValueFromIndex(i));
  }
  query->Execute();
  if (query->RowsAffected() != 1)
    throw EConvertibleDatabase("Failed insertion on table \"%s\" with key %d.", TArgs{table, key});
  return key == -1 ? query->LastInsertRowID() : key;
}

// Changes one column of one row and throws when no row has the key.
void TConvertibleDatabase::Update(const std::string& table, std::int64_t key,
                                  const std::string& column, const std::string& value) {
  TRef<IConvertibleDatabaseTable> defined = DefinedTable(table);
  const std::string name = DefinedColumn(*defined, column);
  TRef<IAutomaticQuery> query = NewAutomaticQuery("Update");
  query->AddSQL("UPDATE %s", TArgs{QuoteSQLIdentifier(defined->GetName())});
  query->AddSQL("SET %s = :value", TArgs{QuoteSQLIdentifier(name)});
  query->AddSQL("WHERE %s = :key", TArgs{kKeyColumn});
  query->Prepare();
  query->GetParameter("value").SetSensitive(IsSensitiveValue(defined->GetName(), name));
  query->GetParameter("value").SetAsString(value);
  query->GetParameter("key").SetAsInt64(key);
  query->Execute();
  // SQLite counts a matched row even if the new value equals the old one, so writing the same
  // value again is not a failure.
  if (query->RowsAffected() != 1)
    throw EConvertibleDatabase(
        "Failed to update table \"%s\" of %s %d with column \"%s\" and value \"%s\".",
        TArgs{table, kKeyColumn, key, column, value});
}

void TConvertibleDatabase::StartTransaction(TConvertibleTransactionKind kind) {
  // The cast carries the number over unchanged, so the two enumerations must keep their members in
  // step.
  Database().BeginTransaction(static_cast<TSQLiteTransactionKind>(kind));
}

void TConvertibleDatabase::Commit() {
  // With no transaction open this does nothing, so it can be called without checking first;
  // Rollback works the same way.
  if (Database().TransactionDepth() > 0) Database().Commit();
}

void TConvertibleDatabase::Rollback() {
  if (Database().TransactionDepth() > 0) Database().Rollback();
}

// ---- Free functions -------------------------------------------------------------------------

std::string QuoteSQLIdentifier(const std::string& name) {
  // Quotes inside the name are doubled, so a"b becomes "a""b" and stays one identifier.
  return AnsiQuotedStr(name, '"');
}

// Puts lastSeparator before the final item and separator between the others. Items a, b and c with
// ", " and " and " give "a, b and c"; two items use only lastSeparator, one item uses neither, and
// an empty list gives an empty string.
std::string JoinDataItems(IData& data, const std::string& separator,
                          const std::string& lastSeparator, const std::string& prefix,
                          const std::string& suffix) {
  const TStringList& items = data.GetPropertyList();
  std::string text;
  for (int i = 0; i < items.Count(); ++i) {
    if (i > 0) text += i + 1 == items.Count() ? lastSeparator : separator;
    text += prefix + items[i] + suffix;
  }
  return text;
}

std::string JoinDataItemsSimple(IData& data, const std::string& separator,
                                const std::string& quote) {
  // The same separator is used throughout and the quote serves as both prefix and suffix.
  return JoinDataItems(data, separator, separator, quote, quote);
}

}  // namespace halyard

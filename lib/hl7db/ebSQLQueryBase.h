// The SQL statement abstraction every database user of the program runs its statements through:
// the statement text, result fields, named parameters, the connection's transaction, and logged
// forms of execute, open and prepare that write the statement, its parameters, plan, rows and
// timing to the framework log as an XML document. The class is abstract; the SQLite query
// (ebSQLiteQuery) is its one descendant.
//
// A query and its companion objects belong to one thread at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Component.h"
#include "core/DateUtils.h"
#include "core/StringList.h"
#include "core/VarRec.h"

namespace halyard {

class Exception;
class TStream;
class TebSQLQuery;

// The field types this layer uses, with the class library's ordinals.
enum TFieldType : std::uint8_t {
  ftUnknown = 0,
  ftString = 1,
  ftSmallint = 2,
  ftInteger = 3,
  ftFloat = 6,
  ftDate = 9,
  ftDateTime = 11,
  ftBlob = 15,
  ftLargeint = 25,
};

// The process-wide switches, set by the start-up procedure (RegisterHL7DB) from the command line
// ("-enablesqllogging", "-enablesqlresultlogging") and the database-maintenance settings, and
// never switched off while the process runs.
bool SQLLoggingEnabled();
bool SQLResultLoggingEnabled();
void EnableSQLLogging();
void EnableSQLResultLogging();
// Tests only: both switches off again.
void ResetSQLLoggingSwitches();
// Runs the start-up rules: the first matching command-line switch (compared in lower case), then
// the database-maintenance settings of the framework configuration.
void ApplySQLLoggingSwitches(const std::vector<std::string>& commandLine, bool logSQLAtStartup,
                             bool logSQLResultsAtStartup);

// The clock of the logged operations; tests put their own in place (nullptr restores Now).
using TSQLClock = std::function<TDateTime()>;
void SetSQLClock(TSQLClock clock);
TDateTime SQLClockNow();

// Whether a parameter or column name reads as a secret (password, secret, key, code, token, pin
// or passphrase in any case, the leading ":" ignored): its value is logged as "<<masked>>".
bool IsSensitiveSQLName(const std::string& name);
inline constexpr const char* kMaskedSQLValue = "<<masked>>";

// One result column of the current row.
class TebField : public TObject {
 public:
  TebField(TebSQLQuery& query, std::int32_t index) : FIndex(index), FQuery(query) {}
  std::int32_t Index() const { return FIndex; }
  TebSQLQuery& Query() const { return FQuery; }

  virtual std::string AsBlob() = 0;
  // The column's bytes through LoadIntoStream.
  virtual std::vector<std::uint8_t> AsBinaryBlob();
  virtual TDateTime AsDateTime() = 0;
  virtual TDateTime AsDate() = 0;
  virtual double AsDouble() = 0;
  virtual std::int64_t AsInt64() = 0;
  virtual std::int32_t AsInteger() = 0;
  virtual std::string AsString() = 0;
  virtual std::string AsTrimString() = 0;
  virtual TFieldType FieldType() = 0;
  virtual std::string Name() = 0;
  virtual bool IsNull() = 0;
  virtual void LoadIntoStream(TStream& stream) = 0;

 private:
  std::int32_t FIndex;
  TebSQLQuery& FQuery;
};

// The result columns, built from the descendant's column count on first use after a change.
class TebFields : public TObject {
 public:
  explicit TebFields(TebSQLQuery& query) : FQuery(query) {}
  TebSQLQuery& Query() const { return FQuery; }
  // The descendant's column count; the base raises "Implement TebFields.GetCount in descendent".
  virtual std::int32_t GetCount();
  // Raises "FieldByName not implement. Implement in descendent" in every class: use the query's
  // FieldByName.
  virtual TebField* FieldByName(const std::string& name);

  // The list's length.
  std::int32_t Count() const { return static_cast<std::int32_t>(FItems.size()); }
  // A different value empties the list and builds it again at once; an equal one does nothing.
  void SetCount(std::int32_t value);
  // Builds the list when needed; an index outside it raises EListError.
  TebField& GetFields(std::int32_t index);
  void ClearFieldsAfterSQLChange();

 private:
  void Build();

  TebSQLQuery& FQuery;
  std::vector<std::unique_ptr<TebField>> FItems;
  bool FNeedsBuilding = true;
};

// One named parameter of the statement; every writer prepares the owning query first.
class TebParam : public TObject {
 public:
  TebParam(TebSQLQuery& query, std::int32_t index, std::string name);
  TebSQLQuery& Query() const { return FQuery; }
  std::int32_t Index() const { return FIndex; }
  const std::string& Name() const { return FName; }
  TFieldType DataType() const { return FDataType; }
  void SetDataType(TFieldType value) { FDataType = value; }
  // Marked by the caller: the value is masked in every log.
  bool Sensitive() const { return FSensitive; }
  void SetSensitive(bool value) { FSensitive = value; }

  virtual std::string GetAsBlob() { return FAsBlob; }
  virtual std::vector<std::uint8_t> GetAsBinaryBlob() { return FAsBinaryBlob; }
  virtual TDateTime GetAsDate() { return FAsDate; }
  virtual TDateTime GetAsDateTime() { return FAsDateTime; }
  virtual double GetAsDouble() { return FAsDouble; }
  virtual double GetAsFloat() { return FAsDouble; }
  virtual std::int64_t GetAsInt64() { return FAsInt64; }
  virtual std::int32_t GetAsInteger() { return FAsInteger; }
  virtual std::int16_t GetAsSmallInt() { return FAsSmallInt; }
  // The value as logged, by DataType; raises "ParamDataType unknown" for ftUnknown unless null,
  // "Param Datatype unknown" for a type outside the table.
  virtual std::string GetAsString();
  virtual bool GetIsNull() { return FIsNull; }

  virtual void SetAsBlob(const std::string& value);
  virtual void SetAsBinaryBlob(const std::vector<std::uint8_t>& value);
  virtual void SetAsDate(TDateTime value);
  virtual void SetAsDateTime(TDateTime value);
  virtual void SetAsFloat(double value);
  virtual void SetAsDouble(double value);
  virtual void SetAsInt64(std::int64_t value);
  virtual void SetAsInteger(std::int32_t value);
  virtual void SetAsSmallInt(std::int16_t value);
  virtual void SetAsString(const std::string& value);
  // The value without leading and trailing blanks and control characters, through SetAsString.
  virtual void SetAsTrimString(const std::string& value);
  virtual void SetIsNull(bool value);
  virtual void Clear();

 private:
  std::string FAsBlob;
  std::vector<std::uint8_t> FAsBinaryBlob;
  TDateTime FAsDate = 0;
  TDateTime FAsDateTime = 0;
  double FAsDouble = 0;
  std::int64_t FAsInt64 = 0;
  std::int32_t FAsInteger = 0;
  std::int16_t FAsSmallInt = 0;
  std::string FAsString;
  TFieldType FDataType = ftString;
  bool FIsNull = false;
  bool FSensitive = false;
  std::string FName;
  std::int32_t FIndex;
  TebSQLQuery& FQuery;
};

// The statement's parameters: one object per distinct name (compared without case).
class TebParams : public TObject {
 public:
  explicit TebParams(TebSQLQuery& query) : FQuery(query) {}
  TebSQLQuery& Query() const { return FQuery; }
  // The name of parameter slot `index` (from 0); empty in the base.
  virtual std::string ParamName(std::int32_t index);
  // The descendant's number of parameter slots; the base raises "TebParams.GetCount".
  virtual std::int32_t GetCount();

  std::int32_t Count() const { return static_cast<std::int32_t>(FItems.size()); }
  void SetCount(std::int32_t value);
  // The number of parameter objects, the list built (and the query prepared) when needed.
  std::int32_t ListedCount();
  TebParam& GetParams(std::int32_t index);
  // The first parameter of that name (without regard to case), or null.
  TebParam* ParamByName(const std::string& name);
  void ClearParamsAfterSQLChange();

 private:
  void Build();

  TebSQLQuery& FQuery;
  std::vector<std::unique_ptr<TebParam>> FItems;
  bool FNeedsBuilding = true;
};

// The transaction of the query's connection.
class TebTransaction : public TObject {
 public:
  explicit TebTransaction(TebSQLQuery& query) : FQuery(query) {}
  TebSQLQuery& Query() const { return FQuery; }
  virtual bool InTransaction();
  virtual std::string TransactionID() { return {}; }
  virtual void Commit();
  virtual void Rollback();
  virtual void StartTransaction();

 private:
  TebSQLQuery& FQuery;
};

// The companion classes a descendant names (its SetupClasses).
struct TebSQLQueryClasses {
  std::function<std::unique_ptr<TebField>(TebSQLQuery&, std::int32_t)> Field;
  std::function<std::unique_ptr<TebFields>(TebSQLQuery&)> Fields;
  std::function<std::unique_ptr<TebParam>(TebSQLQuery&, std::int32_t, const std::string&)> Param;
  std::function<std::unique_ptr<TebParams>(TebSQLQuery&)> Params;
  std::function<std::unique_ptr<TebTransaction>(TebSQLQuery&)> Transaction;
};

// What BuildXMLLogMessage gives.
struct TSQLLogDocument {
  std::string XML;
  bool MustRequery = false;
  bool Error = false;
};

class TebSQLQuery : public TComponent {
 public:
  ~TebSQLQuery() override;

  // ---- Properties
  virtual std::string DBAccessName() = 0;
  // The statement text, one line per item. Edit it freely: the next operation sees the change
  // and drops the prepared statement, the fields and the parameters.
  TStringList& SQL() { return FSQL; }
  // Takes a copy of `lines` unless their text equals the current one.
  void SetSQL(const TStringList& lines);
  // The whole statement text (each line followed by a line break).
  std::string SQLText() const { return FSQL.Text(); }
  TObject* Database() const { return FDatabase; }
  void SetDatabase(TObject* database);
  TObject* DatabaseObject() const { return FDatabase; }
  void SetDatabaseObject(TObject* database) { SetDatabase(database); }
  TObject* TransactionObject() const { return FTransactionObject; }
  void SetTransactionObject(TObject* object);
  TebTransaction& Transaction() { return *FTransaction; }
  // The base raises "<class>.GetEOF not implemented".
  virtual bool GetEOF();
  bool Prepared();
  virtual void SetPrepared(bool value) { FPrepared = value; }
  std::int32_t ParamCount() { return Params().ListedCount(); }

  // ---- Fields and parameters
  TebField& GetFields(std::int32_t index);
  std::int32_t FieldCount();
  // The first index whose name equals `name` without regard to case, -1 when none.
  std::int32_t GetFieldIndex(const std::string& name);
  // The field of that name, or null.
  TebField* FieldByName(const std::string& name);
  TebParam& GetParams(std::int32_t index);
  bool HaveResult() { return !GetEOF(); }
  void ClearVariables();
  virtual std::string sAscending() { return "ASC"; }
  virtual std::string sDescending() { return "DESC"; }

  // ---- Operations a descendant supplies
  virtual void Reset() {}
  virtual void Close();
  virtual void ExecQuery() = 0;
  virtual std::string ExecutionPlan() { return {}; }
  virtual bool FieldisNull(std::int32_t index) = 0;
  virtual std::string FieldNameAtIndex(std::int32_t index);
  virtual TFieldType FieldType(std::int32_t index);
  virtual void First() = 0;
  virtual void GetTableNames(TObject* connection, TStringList& list) = 0;
  virtual bool IsDatabaseConnected(TObject* connection) = 0;
  virtual bool IsOpen() = 0;
  virtual void Next() = 0;
  virtual void Open() = 0;
  virtual TebParam* ParamByName(const std::string& name) = 0;
  virtual void Prepare() = 0;
  virtual std::int64_t RowsAffected() = 0;
  virtual void Unprepare() = 0;

  // ---- Logged forms
  void ExecQueryLogged(const std::string& methodName);
  void ExecQueryLogged(const std::string& methodNameFmt, const TArgs& args);
  void OpenQueryLogged(const std::string& methodName);
  void PrepareLogged(const std::string& methodName);
  void LogSQLPre(const std::string& methodName, TDateTime startTime);
  void LogSQLPost(const std::string& methodName, TDateTime startTime);
  void LogSQL(const std::string& methodName, TDateTime startTime);
  TSQLLogDocument BuildXMLLogMessage(const std::string& methodName, const std::string& logType,
                                     bool logDataSet, TDateTime startTime, TDateTime endTime,
                                     const Exception* exception);

 protected:
  TebSQLQuery(TComponent* owner, const TebSQLQueryClasses& classes);
  // Called after the SQL text changed (the lists are already emptied).
  virtual void AfterSQLChange() {}
  virtual void AfterSetDatabaseObject(TObject*) {}
  virtual void AfterSetTransactionObject(TObject*) {}
  // Whether the statement only reads and returns rows, so that logging may run it again; the
  // base judges by its first word ("SELECT", "WITH ").
  virtual bool ReturnsDataSet();
  // Notices an edit of the SQL list since the last look; true when the text changed.
  bool SyncSQL();
  TebFields& Fields();
  TebParams& Params();
  const TebSQLQueryClasses& Classes() const { return FClasses; }

 private:
  friend class TebFields;
  friend class TebParams;
  void SQLChanged();
  std::string OwnerDescription() const;
  void LoggedRun(const std::string& methodName, const char* failureText,
                 const char* dataSetText, void (TebSQLQuery::*run)());
  void RunExecQuery() { ExecQuery(); }
  void RunOpen() { Open(); }

  TebSQLQueryClasses FClasses;
  TObject* FDatabase = nullptr;
  TObject* FTransactionObject = nullptr;
  bool FPrepared = false;
  TStringList FSQL;
  std::vector<std::string> FSQLSeen;  // the lines the last look saw
  std::unique_ptr<TebTransaction> FTransaction;
  std::unique_ptr<TebParams> FParams;
  std::unique_ptr<TebFields> FFields;
};

}  // namespace halyard

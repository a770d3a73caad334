/*
 * Keeps a statement's field and parameter lists in step with its text and writes the logged forms
 * of running it. Callers edit the SQL list directly, so the accessors first compare it with a
 * snapshot; a difference empties both lists and drops the prepared state, and the lists are built
 * again through the descendant's factories when next needed. The logged calls wrap the
 * descendant's own operations, describe them in an XML document and send it to the framework log.
 * Two process-wide switches decide how much is logged, while slow statements and failures are
 * reported even with both switches off.
 */
#include "hl7db/ebSQLQueryBase.h"

#include <atomic>
#include <mutex>
#include <string>
#include <unordered_set>

#include "XML/XMLLiteNode.h"
#include "core/CharClass.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/Streams.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "hl7db/ebSQLPerformanceLog.h"

namespace halyard {

namespace {

std::atomic<bool> GSQLLoggingEnabled{false};
std::atomic<bool> GSQLResultLoggingEnabled{false};

std::mutex GClockLock;
TSQLClock GClock;
// Lets SQLClockNow skip the mutex in the usual case, where no clock has been put in place.
std::atomic<bool> GHasClock{false};

[[noreturn]] void RaiseListIndex(std::int32_t index) {
  throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

// The first `n` characters of the statement without leading and trailing blanks, upper-cased.
std::string StatementStart(const std::string& sql, std::size_t n) {
  return UpperCase(Trim(sql).substr(0, n));
}

int LevelFor(bool error) { return error ? 2 : 3; }

}  // namespace

bool SQLLoggingEnabled() { return GSQLLoggingEnabled.load(std::memory_order_relaxed); }
bool SQLResultLoggingEnabled() { return GSQLResultLoggingEnabled.load(std::memory_order_relaxed); }
void EnableSQLLogging() { GSQLLoggingEnabled = true; }
void EnableSQLResultLogging() { GSQLResultLoggingEnabled = true; }
void ResetSQLLoggingSwitches() {
  GSQLLoggingEnabled = false;
  GSQLResultLoggingEnabled = false;
}

void ApplySQLLoggingSwitches(const std::vector<std::string>& commandLine, bool logSQLAtStartup,
                             bool logSQLResultsAtStartup) {
  // Both sources can only switch logging on: a false setting does not undo a command-line switch.
  // Case is ignored, so "-EnableSQLLogging" counts as well.
  for (const std::string& argument : commandLine)
    if (LowerCase(argument) == "-enablesqllogging") {
      EnableSQLLogging();
      break;
    }
  for (const std::string& argument : commandLine)
    if (LowerCase(argument) == "-enablesqlresultlogging") {
      EnableSQLResultLogging();
      break;
    }
  if (logSQLAtStartup) EnableSQLLogging();
  if (logSQLResultsAtStartup) EnableSQLResultLogging();
}

void SetSQLClock(TSQLClock clock) {
  std::lock_guard<std::mutex> guard(GClockLock);
  GClock = std::move(clock);
  GHasClock = static_cast<bool>(GClock);
}

TDateTime SQLClockNow() {
  if (GHasClock.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> guard(GClockLock);
    // Checked again under the lock, because the clock may have been removed since the flag was
    // read. The clock runs while GClockLock is held, so it must not itself call SQLClockNow or
    // SetSQLClock.
    if (GClock) return GClock();
  }
  return Now();
}

bool IsSensitiveSQLName(const std::string& name) {
  std::string lower = LowerCase(name);
  if (!lower.empty() && lower.front() == ':') lower.erase(0, 1);
  // The words match anywhere in the name, so more is masked than real secrets: ":ShippingDate"
  // contains "pin" and is masked too.
  for (const char* word : {"password", "secret", "key", "code", "token", "pin", "passphrase"})
    if (lower.find(word) != std::string::npos) return true;
  return false;
}

// ---- TebField -----------------------------------------------------------------------------------

std::vector<std::uint8_t> TebField::AsBinaryBlob() {
  TMemoryStream stream;
  LoadIntoStream(stream);
  const auto* data = reinterpret_cast<const std::uint8_t*>(stream.Memory());
  return std::vector<std::uint8_t>(data, data + stream.Size());
}

// ---- TebFields ----------------------------------------------------------------------------------

std::int32_t TebFields::GetCount() {
  throw Exception("Implement TebFields.GetCount in descendent");
}

TebField* TebFields::FieldByName(const std::string&) {
  throw Exception("FieldByName not implement. Implement in descendent");
}

// The flag is cleared last, so when GetCount or the factory raises, the next GetFields starts the
// build again from an empty list.
void TebFields::Build() {
  FItems.clear();
  const std::int32_t count = GetCount();
  for (std::int32_t n = 0; n < count; ++n) FItems.push_back(FQuery.Classes().Field(FQuery, n));
  FNeedsBuilding = false;
}

void TebFields::SetCount(std::int32_t value) {
  // The value is only compared with the present length and never becomes the new one; that comes
  // from GetCount. SetCount(0) on a list of three fields therefore rebuilds it, and on an empty
  // list does nothing.
  if (value == Count()) return;
  FNeedsBuilding = true;
  FItems.clear();
  Build();
}

TebField& TebFields::GetFields(std::int32_t index) {
  if (FNeedsBuilding) Build();
  if (index < 0 || index >= Count()) RaiseListIndex(index);
  return *FItems[static_cast<std::size_t>(index)];
}

void TebFields::ClearFieldsAfterSQLChange() {
  FItems.clear();
  FNeedsBuilding = true;
}

// ---- TebParam -----------------------------------------------------------------------------------

TebParam::TebParam(TebSQLQuery& query, std::int32_t index, std::string name)
    : FName(std::move(name)), FIndex(index), FQuery(query) {}

std::string TebParam::GetAsString() {
  switch (FDataType) {
    case ftUnknown:
      // A null is stored as ftUnknown with FIsNull set. After Clear the type is also ftUnknown but
      // the flag is down, so this raises, and BuildXMLLogMessage records the failure in the
      // document.
      if (FIsNull) return "<null>";
      throw Exception("ParamDataType unknown");
    case ftString:
      return FAsString;
    case ftSmallint:
      return IntToStr(FAsSmallInt);
    case ftInteger:
      return IntToStr(FAsInteger);
    case ftFloat:
      return FloatToStrF(FAsDouble, ffGeneral, 15, 0);
    case ftDate:
      return DateToStr(FAsDate);
    case ftDateTime:
      return DateToStr(FAsDateTime) + " " + TimeToStr(FAsDateTime);
    case ftBlob:
      return FAsBlob;
    case ftLargeint:
      return IntToStr(FAsInt64);
  }
  throw Exception("Param Datatype unknown");
}

// Prepare comes before the assignments, so when it raises, the old type and value are still in
// place. FDataType then selects which member GetAsString reads; values left by other setters are
// not erased.
void TebParam::SetAsBlob(const std::string& value) {
  FQuery.Prepare();
  FDataType = ftBlob;
  FAsBlob = value;
}

void TebParam::SetAsBinaryBlob(const std::vector<std::uint8_t>& value) {
  FQuery.Prepare();
  FDataType = ftBlob;
  FAsBinaryBlob = value;
}

void TebParam::SetAsDate(TDateTime value) {
  FQuery.Prepare();
  FDataType = ftDate;
  FAsDate = value;
}

void TebParam::SetAsDateTime(TDateTime value) {
  FQuery.Prepare();
  FDataType = ftDateTime;
  FAsDateTime = value;
}

void TebParam::SetAsFloat(double value) {
  FDataType = ftFloat;
  // Float and double share one value, so an override of SetAsDouble also receives what is set
  // here.
  SetAsDouble(value);
}

void TebParam::SetAsDouble(double value) {
  FQuery.Prepare();
  FDataType = ftFloat;
  FAsDouble = value;
}

void TebParam::SetAsInt64(std::int64_t value) {
  FQuery.Prepare();
  FDataType = ftLargeint;
  FAsInt64 = value;
}

void TebParam::SetAsInteger(std::int32_t value) {
  FQuery.Prepare();
  FDataType = ftInteger;
  FAsInteger = value;
}

void TebParam::SetAsSmallInt(std::int16_t value) {
  FQuery.Prepare();
  FDataType = ftSmallint;
  FAsSmallInt = value;
}

void TebParam::SetAsString(const std::string& value) {
  FQuery.Prepare();
  FDataType = ftString;
  FAsString = value;
}

void TebParam::SetAsTrimString(const std::string& value) {
  SetAsString(Trim(value));
}

// SetIsNull(false) does not bring back the type the parameter had before; until a type is set
// again, GetAsString raises.
void TebParam::SetIsNull(bool value) {
  FQuery.Prepare();
  FDataType = ftUnknown;
  FIsNull = value;
}

// Resets only the type and the null flag; the stored values remain in their members.
void TebParam::Clear() {
  FQuery.Prepare();
  FDataType = ftUnknown;
  FIsNull = false;
}

// ---- TebParams ----------------------------------------------------------------------------------

std::string TebParams::ParamName(std::int32_t) { return {}; }

std::int32_t TebParams::GetCount() { throw Exception("TebParams.GetCount"); }

void TebParams::Build() {
  // Cleared before Prepare, so that a Prepare which itself asks for the parameters finds the flag
  // down and does not enter Build a second time.
  FNeedsBuilding = false;
  if (!FQuery.Prepared()) FQuery.Prepare();
  FItems.clear();
  const std::int32_t count = GetCount();
  // Multi-row inserts carry thousands of parameters: names are looked up in a set.
  std::unordered_set<std::string> listed;
  // Each object keeps the slot of its name's first appearance, so its Index can differ from its
  // place in the list. Slots ":a", ":A", ":b" give two objects: ":a" with index 0 and ":b" with
  // index 2. Slots without a name count as the same name and yield one object.
  for (std::int32_t i = 0; i < count; ++i) {
    std::string name = ParamName(i);
    if (listed.insert(UpperCase(name)).second)
      FItems.push_back(FQuery.Classes().Param(FQuery, i, name));
  }
}

void TebParams::SetCount(std::int32_t value) {
  if (value == Count()) return;
  FNeedsBuilding = true;
  FItems.clear();
  Build();
}

std::int32_t TebParams::ListedCount() {
  if (FNeedsBuilding) Build();
  return Count();
}

TebParam& TebParams::GetParams(std::int32_t index) {
  if (FNeedsBuilding) Build();
  if (index < 0 || index >= Count()) RaiseListIndex(index);
  return *FItems[static_cast<std::size_t>(index)];
}

TebParam* TebParams::ParamByName(const std::string& name) {
  if (FNeedsBuilding) Build();
  for (const auto& item : FItems)
    if (SameText(item->Name(), name)) return item.get();
  return nullptr;
}

// Destroys the parameter objects together with their values and Sensitive marks, so a reference
// from GetParams or a pointer from ParamByName must not be kept across a text change.
void TebParams::ClearParamsAfterSQLChange() {
  FItems.clear();
  FNeedsBuilding = true;
}

// ---- TebTransaction -----------------------------------------------------------------------------

bool TebTransaction::InTransaction() {
  throw Exception("TebTransaction.InTransaction not implemented");
}
void TebTransaction::Commit() { throw Exception("TebTransaction.Commit not implemented"); }
void TebTransaction::Rollback() { throw Exception("TebTransaction.Rollback not implemented"); }
void TebTransaction::StartTransaction() {
  throw Exception("TebTransaction.StartTransaction not implemented");
}

// ---- TebSQLQuery --------------------------------------------------------------------------------

TebSQLQuery::TebSQLQuery(TComponent* owner, const TebSQLQueryClasses& classes)
    : TComponent(owner), FClasses(classes) {
  // The factories run while the descendant is not yet constructed, so they may keep the reference
  // to this query but must not call its virtual methods: such calls would not reach the
  // descendant's overrides.
  FTransaction = FClasses.Transaction(*this);
  FFields = FClasses.Fields(*this);
  FParams = FClasses.Params(*this);
}

TebSQLQuery::~TebSQLQuery() = default;

bool TebSQLQuery::SyncSQL() {
  // Compared line by line, without building the text: this runs at every operation.
  bool same = static_cast<std::size_t>(FSQL.Count()) == FSQLSeen.size();
  for (std::size_t i = 0; same && i < FSQLSeen.size(); ++i)
    same = FSQL[static_cast<int>(i)] == FSQLSeen[i];
  if (same) return false;
  // The snapshot is brought up to date before SQLChanged runs. SetPrepared and AfterSQLChange can
  // be overridden and may call accessors that come back to SyncSQL; with the snapshot current they
  // find no difference, and the recursion ends.
  FSQLSeen.assign(FSQL.begin(), FSQL.end());
  SQLChanged();
  return true;
}

// AfterSQLChange comes last, so a descendant's hook finds the lists empty and SetPrepared(false)
// already called.
void TebSQLQuery::SQLChanged() {
  FParams->ClearParamsAfterSQLChange();
  FFields->ClearFieldsAfterSQLChange();
  SetPrepared(false);
  AfterSQLChange();
}

// The first SyncSQL deals with edits made directly in the list, so the comparison starts from a
// settled state. Equal text returns early and keeps the prepared statement and the parameter
// values. Otherwise the old statement is unprepared before its text is replaced, and the last
// SyncSQL applies the change at once instead of at the next access.
void TebSQLQuery::SetSQL(const TStringList& lines) {
  SyncSQL();
  if (lines.Text() == FSQL.Text()) return;
  Unprepare();
  FSQL.BeginUpdate();
  FSQL.Assign(lines);
  FSQL.EndUpdate();
  SyncSQL();
}

void TebSQLQuery::SetDatabase(TObject* database) {
  FDatabase = database;
  AfterSetDatabaseObject(database);
}

void TebSQLQuery::SetTransactionObject(TObject* object) {
  FTransactionObject = object;
  AfterSetTransactionObject(object);
}

bool TebSQLQuery::GetEOF() { throw Exception(ClassName() + ".GetEOF not implemented"); }

bool TebSQLQuery::Prepared() {
  // Without this look, a statement edited since it was prepared could still be reported as
  // prepared.
  SyncSQL();
  return FPrepared;
}

TebFields& TebSQLQuery::Fields() {
  SyncSQL();
  return *FFields;
}

TebParams& TebSQLQuery::Params() {
  SyncSQL();
  return *FParams;
}

TebField& TebSQLQuery::GetFields(std::int32_t index) { return Fields().GetFields(index); }

// Gives the list's present length without building it, so it is 0 until SetCount or GetFields has
// built the fields. GetFieldIndex and FieldByName depend on it and find no name before then.
// ParamCount differs: it builds its list first.
std::int32_t TebSQLQuery::FieldCount() { return Fields().Count(); }

std::int32_t TebSQLQuery::GetFieldIndex(const std::string& name) {
  const std::int32_t count = FieldCount();
  for (std::int32_t i = 0; i < count; ++i)
    if (SameText(FieldNameAtIndex(i), name)) return i;
  return -1;
}

TebField* TebSQLQuery::FieldByName(const std::string& name) {
  const std::int32_t index = GetFieldIndex(name);
  return index < 0 ? nullptr : &GetFields(index);
}

TebParam& TebSQLQuery::GetParams(std::int32_t index) { return Params().GetParams(index); }

// When the list has entries, they are replaced by fresh objects, so values, types and Sensitive
// marks are lost as well; a list not yet built stays as it is.
void TebSQLQuery::ClearVariables() { Params().SetCount(0); }

void TebSQLQuery::Close() { Fields().SetCount(0); }

std::string TebSQLQuery::FieldNameAtIndex(std::int32_t index) { return GetFields(index).Name(); }

TFieldType TebSQLQuery::FieldType(std::int32_t index) { return GetFields(index).FieldType(); }

bool TebSQLQuery::ReturnsDataSet() {
  const std::string text = SQLText();
  // The blank in "WITH " keeps longer words that begin with those letters from matching. A
  // statement that opens with a comment matches neither form, so its rows are not logged.
  return StatementStart(text, 6) == "SELECT" || StatementStart(text, 5) == "WITH ";
}

std::string TebSQLQuery::OwnerDescription() const {
  return Owner() ? Owner()->ClassName() : "No Owner";
}

// ---- Logging ------------------------------------------------------------------------------------

namespace {

void AddExceptionRecord(TXMLNode& parent, const char* action, const Exception& e) {
  TXMLNode* node = parent.NodeNew("Exception");
  node->AttributeAdd("Action", action);
  node->NodeNew("Action")->SetValueAsString(action);
  node->NodeNew("ClassName")->SetValueAsString(e.ClassName());
  node->NodeNew("Message")->SetValueAsString(e.Message());
}

}  // namespace

// Collects what is known about the statement at this moment. Owner, method, exception, log type
// and text go in regardless; the rest needs an open transaction and a prepared statement, and this
// method may call Prepare to get one. Failures of Prepare, the plan or a parameter's value do not
// leave the method: they become Exception nodes and set Error, which callers turn into log level 2
// instead of 3.
TSQLLogDocument TebSQLQuery::BuildXMLLogMessage(const std::string& methodName,
                                                const std::string& logType, bool logDataSet,
                                                TDateTime startTime, TDateTime endTime,
                                                const Exception* exception) {
  TSQLLogDocument result;
  TXMLDoc doc;
  doc.SetUTF8Encoded(true);
  TXMLNode& root = *doc.Root();
  root.SetName("QD_SQL_Log");
  root.NodeNew("Owner")->SetValueAsString(Owner() ? Owner()->ClassName() : "");
  root.NodeNew("Method")->SetValueAsString(methodName);
  if (exception) {
    TXMLNode* node = root.NodeNew("Exception");
    node->SetValueAsString(exception->Message());
    node->AttributeAdd("ClassName", exception->ClassName());
  }
  root.NodeNew("LogType")->SetValueAsString(logType);
  const std::string sql = SQLText();
  root.NodeNew("SQL")->SetValueAsString(sql);

  if (FTransaction && FTransaction->InTransaction()) {
    root.NodeNew("TransactionID")->SetValueAsString(FTransaction->TransactionID());
    if (!Prepared()) {
      try {
        Prepare();
      } catch (const Exception& e) {
        result.Error = true;
        AddExceptionRecord(root, "Prepare", e);
      }
    }
    // Asked again because the attempt above may have failed; the document then ends with the
    // Exception node and carries no parameters, rows or times.
    if (Prepared()) {
      if (StatementStart(sql, 6) != "INSERT") {
        try {
          root.NodeNew("Plan")->SetValueAsString(ExecutionPlan());
        } catch (const Exception& e) {
          result.Error = true;
          AddExceptionRecord(root, "Retrive Plan", e);
        }
      }
      TXMLNode* params = root.NodeNew("Params");
      const std::int32_t paramCount = ParamCount();
      for (std::int32_t i = 0; i < paramCount; ++i) {
        TebParam& param = GetParams(i);
        TXMLNode* node = params->NodeNew("Param");
        node->AttributeAdd("Index", i);
        node->AttributeAdd("Name", param.Name());
        // One try per parameter, so a value that cannot be shown does not keep the remaining ones
        // out of the document.
        try {
          // Read even when the value will be masked, so a sensitive parameter that was never given
          // a type still appears as a failure.
          std::string text = param.GetAsString();
          node->SetValueAsString(param.Sensitive() || IsSensitiveSQLName(param.Name())
                                     ? kMaskedSQLValue
                                     : text);
        } catch (const Exception& e) {
          result.Error = true;
          TXMLNode* failure = params->NodeNew("Exception");
          failure->AttributeAdd("ParamIndex", i);
          failure->NodeNew("ParamIndex")->SetValueAsInteger(i);
          failure->NodeNew("ClassName")->SetValueAsString(e.ClassName());
          failure->NodeNew("Message")->SetValueAsString(e.Message());
        }
      }
      const std::int64_t rows = RowsAffected();
      // A count of -1 leaves the node out, while 0 is written.
      if (rows != -1) root.NodeNew("RowsAffected")->SetValueAsString(IntToStr(rows));
      if (logDataSet && ReturnsDataSet()) {
        // The loop below uses up the rows from the current one to the end, and Reset follows it.
        // The caller has to run the statement again before anyone can read its result.
        result.MustRequery = true;
        TXMLNode* dataSet = root.NodeNew("Dataset");
        TXMLNode* recordCount = dataSet->NodeNew("RecordCount");
        TXMLNode* records = dataSet->NodeNew("Records");
        std::int32_t row = 0;
        while (!GetEOF()) {
          TXMLNode* record = records->NodeNew("Record");
          record->AttributeAdd("Index", row);
          const std::int32_t fieldCount = FieldCount();
          for (std::int32_t i = 0; i < fieldCount; ++i) {
            TebField& field = GetFields(i);
            const std::string name = field.Name();
            record->NodeNew(name)->SetValueAsString(IsSensitiveSQLName(name) ? kMaskedSQLValue
                                                                             : field.AsString());
          }
          ++row;
          Next();
        }
        recordCount->SetValueAsInteger(row);
        Reset();
      }
      // A time of 0 means not given; LogSQLPre passes 0 for both and so gets no time nodes.
      if (startTime != 0) root.NodeNew("StartTime")->SetValueAsDateTime(startTime);
      if (endTime != 0) root.NodeNew("EndTime")->SetValueAsDateTime(endTime);
      if (startTime != 0 && endTime != 0) {
        const std::int64_t ms = MilliSecondsBetween(endTime, startTime);
        root.NodeNew("DurationAsMilliSeconds")->SetValueAsString(IntToStr(ms));
        // Seconds and minutes are whole units cut from the same milliseconds, not parts to be
        // added up: 95500 ms gives 95 seconds and 1 minute.
        root.NodeNew("DurationAsSeconds")->SetValueAsString(IntToStr(ms / 1000));
        root.NodeNew("DurationAsMinutes")->SetValueAsString(IntToStr(ms / 60000));
      }
    }
  } else {
    root.NodeNew("NoTransaction");
  }
  result.XML = doc.WriteToString();
  return result;
}

// Shared course of the logged execute and open calls, with the actual operation passed in as a
// member pointer. A failure is logged whatever the switches say and then raised again, so callers
// handle it as they would without logging. Only exceptions derived from Exception are logged here;
// others pass straight through.
void TebSQLQuery::LoggedRun(const std::string& methodName, const char* failureText,
                            const char* dataSetText, void (TebSQLQuery::*run)()) {
  const TDateTime startTime = SQLClockNow();
  TDateTime endTime = startTime;
  LogSQLPre(methodName, startTime);
  try {
    (this->*run)();
  } catch (const Exception& e) {
    if (TRef<IebLog> log = FrameworkLog()) {
      log->SendException(e, methodName, true);
      TSQLLogDocument doc = BuildXMLLogMessage(methodName, "SQL Query Failed Execution", false,
                                               startTime, endTime, &e);
      log->SendXMLData(2, failureText, {OwnerDescription(), methodName}, doc.XML);
    }
    throw;
  }
  endTime = SQLClockNow();
  // Result logging has an effect here only together with statement logging; the second switch
  // alone writes nothing.
  if (SQLLoggingEnabled() && SQLResultLoggingEnabled()) {
    TSQLLogDocument doc = BuildXMLLogMessage(methodName, "SQL Query Executed Result DataSet", true,
                                             startTime, endTime, nullptr);
    if (TRef<IebLog> log = FrameworkLog())
      log->SendXMLData(LevelFor(doc.Error), dataSetText, {OwnerDescription(), methodName},
                       doc.XML);
    // Logging has read the rows to the end, so the statement runs a second time to give the caller
    // an unread result. That is why ReturnsDataSet may answer true only for statements that change
    // nothing: any other would take effect twice.
    if (doc.MustRequery) (this->*run)();
  }
}

void TebSQLQuery::ExecQueryLogged(const std::string& methodName) {
  LoggedRun(methodName, "SQL Execution Failed Execution Log: ->%s : %s",
            "SQL Execution Data Set Log: ->%s : %s", &TebSQLQuery::RunExecQuery);
}

void TebSQLQuery::ExecQueryLogged(const std::string& methodNameFmt, const TArgs& args) {
  ExecQueryLogged(Format(methodNameFmt, args));
}

void TebSQLQuery::OpenQueryLogged(const std::string& methodName) {
  LoggedRun(methodName, "SQL Execution Failed Execution Log: ->%s : %s",
            "SQL Execution Data Set Log: ->%s : %s", &TebSQLQuery::RunOpen);
}

void TebSQLQuery::LogSQLPre(const std::string& methodName, TDateTime) {
  if (!SQLLoggingEnabled()) return;
  // Inside a transaction this can already prepare the statement, since the document asks for its
  // plan and parameters.
  TSQLLogDocument doc = BuildXMLLogMessage(methodName, "SQL Pre-Execution", false, 0, 0, nullptr);
  if (TRef<IebLog> log = FrameworkLog())
    log->SendXMLData(LevelFor(doc.Error), "SQL Pre-Execution Log: ->%s:%s",
                     {OwnerDescription(), methodName}, doc.XML);
}

void TebSQLQuery::PrepareLogged(const std::string& methodName) {
  TRef<IebLog> log = FrameworkLog();
  // Sent before Prepare, so the text is in the log even if preparing never returns. When Prepare
  // raises, the text is logged at level 2 with the switch off too.
  if (SQLLoggingEnabled() && log) log->SendString(3, methodName, SQLText());
  try {
    Prepare();
  } catch (const Exception& e) {
    if (log) {
      log->SendException(e, "SQL Prepare: %s", {methodName}, true);
      log->SendString(2, "Error Preparing SQL Query", SQLText());
    }
    throw;
  }
}

// Call it after the statement with the time taken before it. With the switch off, 2000 ms logs
// nothing and 2001 ms logs a document; with it on, every call logs one. The performance file has
// its own limit whatever the switch says: 4000 ms writes none, 4001 ms writes one.
void TebSQLQuery::LogSQLPost(const std::string& methodName, TDateTime startTime) {
  const TDateTime now = SQLClockNow();
  // Measured before the document is built, so the time spent on the plan and parameters does not
  // count towards the limits.
  const std::int64_t elapsed = MilliSecondsBetween(now, startTime);
  if (!SQLLoggingEnabled() && elapsed <= 2000) return;
  TSQLLogDocument doc =
      BuildXMLLogMessage(methodName, "SQL Post-Execution", false, startTime, now, nullptr);
  if (TRef<IebLog> log = FrameworkLog())
    log->SendXMLData(LevelFor(doc.Error), " SQL Execution Time(ms): %d->%s:%s",
                     {elapsed, OwnerDescription(), methodName}, doc.XML);
  if (elapsed > 4000) RecordSlowSQL(methodName, elapsed, FSQL, doc.XML);
}

// The lighter form of LogSQLPost, with the same limits of 2000 and 4000 ms. It sends just the
// statement lines, so it neither prepares the statement nor asks for a plan, and the performance
// file gets an empty XML field.
void TebSQLQuery::LogSQL(const std::string& methodName, TDateTime startTime) {
  const std::int64_t elapsed = MilliSecondsBetween(SQLClockNow(), startTime);
  if (!SQLLoggingEnabled() && elapsed <= 2000) return;
  if (TRef<IebLog> log = FrameworkLog())
    log->SendStringList(3, " Execution Time(ms): %d->%s:%s",
                        {MilliSecondsBetween(SQLClockNow(), startTime), OwnerDescription(),
                         methodName},
                        FSQL);
  if (elapsed > 4000) RecordSlowSQL(methodName, elapsed, FSQL, "");
}

}  // namespace halyard

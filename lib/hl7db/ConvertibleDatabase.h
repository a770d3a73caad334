// Code-defined SQLite databases: a descendant describes its tables in code; each open of the file
// makes the missing tables and runs the descendant's upgrade step. The generic operations
// (insert, update, clear, drop, list and dump tables) accept only the tables and columns the
// class defines and pass every value as a bound parameter. TAutomaticQuery is a logged SQLite
// query whose statements carry a label "<class>.<operation>".
//
// An object belongs to one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "core/StringList.h"
#include "core/VarRec.h"
#include "core/ebInterface.h"
#include "hl7db/HL7DBExceptions.h"
#include "hl7db/UConvertibleDatabaseTable.h"

namespace halyard {

class IDataList;
class TebField;
class TebParam;
class TebSQLiteQuery;
class TSQLiteDatabase;

class IAutomaticQuery : public virtual IInterface {
 public:
  virtual TebSQLiteQuery& Query() = 0;
  virtual bool GetEOF() = 0;
  virtual TebField& GetFields(std::int32_t index) = 0;
  // Raises for a name the statement lacks.
  virtual TebParam& GetParameter(const std::string& name) = 0;
  virtual void AddSQL(const std::string& text) = 0;
  virtual void AddSQL(const std::string& format, const TArgs& args) = 0;
  virtual void ClearSQL() = 0;
  // Logged under `name`, else under the query's own label; unlogged when both are empty.
  virtual void Execute(const std::string& name = std::string()) = 0;
  virtual void Execute(const std::string& nameFormat, const TArgs& args) = 0;
  virtual void Open(const std::string& name = std::string()) = 0;
  virtual void Open(const std::string& nameFormat, const TArgs& args) = 0;
  virtual void Prepare(const std::string& name = std::string()) = 0;
  virtual void Prepare(const std::string& nameFormat, const TArgs& args) = 0;
  virtual void Close() = 0;
  virtual void Next() = 0;
  virtual std::int64_t RowsAffected() = 0;
  virtual bool HasResult() = 0;
  virtual std::int64_t LastInsertRowID() = 0;
};

// A new query on `connection` labelled `methodName`. Without `logged` every statement runs
// unlogged, whatever label it is given.
TRef<IAutomaticQuery> NewAutomaticQuery(TSQLiteDatabase& connection, const std::string& methodName,
                                        bool logged = true);

// One value of an insert: NULL, an integer or a text.
using TConvertibleValue = std::variant<std::monostate, std::int64_t, std::string>;
using TConvertibleRow = std::vector<TConvertibleValue>;

// SQLite transaction kinds as their ordinals: 0 deferred, 1 immediate, 2 exclusive.
enum class TConvertibleTransactionKind : std::uint8_t { Deferred = 0, Immediate = 1, Exclusive = 2 };

class TConvertibleDatabaseCore : public TObject {
 public:
  ~TConvertibleDatabaseCore() override;
  TConvertibleDatabaseCore(const TConvertibleDatabaseCore&) = delete;
  TConvertibleDatabaseCore& operator=(const TConvertibleDatabaseCore&) = delete;

  TSQLiteDatabase& Database() { return *FDatabase; }
  const std::string& FileName() const { return FFileName; }

  // Every table of the file, in SQLite's order; returns the count.
  std::int32_t RetrieveAllTables(TStringList& list);
  // The tables of the file that the class defines.
  std::int32_t RetrieveTables(TStringList& list);
  // The tables the class defines.
  std::int32_t RetrieveKnownTables(TStringList& list);
  // One record per row of a defined table, its columns as name=value lines.
  void OutputTableData(const std::string& table, IDataList& data);
  // RecreateTables, then DROP TABLE IF EXISTS for every defined table.
  void DropTables();
  virtual void RecreateTables() {}
  // Whether statements go through the logged forms (they do unless the database was opened
  // while the framework's log cannot be reached, as during the settings store's creation).
  bool LogStatements() const { return FLogStatements; }

 protected:
  explicit TConvertibleDatabaseCore(std::string fileName, bool logStatements = true);
  // Opens the file (made when missing, busy time-out 30 s) under the process-wide creation lock
  // of these databases, makes the defined tables and runs the upgrade. The most derived class
  // calls it from its constructor.
  void Initialize();
  virtual void CreateDefinedTables(TSQLiteDatabase& database, TStringList& knownTables) = 0;
  virtual void UpgradeActions(TSQLiteDatabase& database);

  TStringList FKnownTables;

 private:
  std::unique_ptr<TSQLiteDatabase> FDatabase;
  std::string FFileName;
  bool FLogStatements;
};

class TConvertibleDatabase : public TConvertibleDatabaseCore {
 public:
  // A query labelled "<class>.<operation>" (the class name alone for an empty operation).
  TRef<IAutomaticQuery> NewAutomaticQuery(const std::string& operation);

  // Deletes every row of every defined table.
  void ClearTables();
  // One INSERT of `rows` (each in the order of `columns`); returns the rows inserted. Raises
  // EConvertibleDatabase "Failed insertion on table "%s" with columns "%s" and values "%s"."
  // when none was.
  std::int64_t Insert(const std::string& table, const std::vector<std::string>& columns,
                      const std::vector<TConvertibleRow>& rows);
  // A row from name=value lines with `key` as its id; nothing for an empty list.
  void Insert(const std::string& table, std::int64_t key, const TStringList& pairs);
  // A row from name=value lines with an id SQLite assigns; returns that id (-1 for an empty
  // list).
  std::int64_t Insert(const std::string& table, const TStringList& pairs);
  // Sets `column` of the row whose id is `key`; exactly one row must change.
  void Update(const std::string& table, std::int64_t key, const std::string& column,
              const std::string& value);

  // The defined table of that name; EConvertibleDatabase "Unknown table "%s"" otherwise.
  TRef<IConvertibleDatabaseTable> DefinedTable(const std::string& name);
  // The defined column; EConvertibleDatabase "Unknown column "%s" in table "%s"" otherwise.
  std::string DefinedColumn(IConvertibleDatabaseTable& table, const std::string& column);

  // Nested transactions of the connection.
  void StartTransaction(TConvertibleTransactionKind kind);
  void Commit();
  void Rollback();

 protected:
  using TConvertibleDatabaseCore::TConvertibleDatabaseCore;
  void CreateDefinedTables(TSQLiteDatabase& database, TStringList& knownTables) override;
  // Appends the tables of the file.
  virtual void DefineTables(IConvertibleDatabaseTableList& tables);
  // Whether a value written to `column` of `table` is a secret for the statement log.
  virtual bool IsSensitiveValue(const std::string& table, const std::string& column);

 private:
  std::int64_t InsertInternal(const std::string& table, std::int64_t key,
                              const TStringList& pairs);

  TRef<IConvertibleDatabaseTableList> FTables;
};

// "name" with inner double quotes doubled, in double quotes.
std::string QuoteSQLIdentifier(const std::string& name);
// For each item of `data`: prefix, item, suffix; `separator` between items except
// `lastSeparator` before the last.
std::string JoinDataItems(class IData& data, const std::string& separator,
                          const std::string& lastSeparator, const std::string& prefix,
                          const std::string& suffix);
std::string JoinDataItemsSimple(class IData& data, const std::string& separator,
                                const std::string& quote);

}  // namespace halyard

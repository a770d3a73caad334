// The SQLite query: the query layer over one TSQLiteDatabase connection, keeping one prepared
// statement for its SQL text. Values cross into SQLite as text, 64- or 32-bit integers,
// doubles and blobs; dates as "yyyymmdd" and date-times as "yyyy-mm-dd hh:mm:ss", and reading
// accepts both date forms.
#pragma once

#include <memory>

#include "hl7db/ebSQLQueryBase.h"

namespace halyard {

class TSQLiteDatabase;
class TSQLiteStatement;

class TebSQLiteQuery : public TebSQLQuery {
 public:
  explicit TebSQLiteQuery(TComponent* owner = nullptr);
  ~TebSQLiteQuery() override;

  std::string DBAccessName() override { return "SQLITE"; }
  // The connection; raises EInvalidCast when the database object is not a TSQLiteDatabase.
  TSQLiteDatabase* DatabaseSQLite() const;
  // The prepared statement; an assertion failure before the query was prepared.
  TSQLiteStatement& Statement() const;

  bool GetEOF() override { return FEOF; }
  void Prepare() override;
  void Unprepare() override;
  void Open() override;
  void First() override;
  void Next() override;
  void Reset() override;
  void Close() override;
  void ExecQuery() override;
  std::int64_t RowsAffected() override;
  // The parameter written ":" + name in the statement (SQLite matches the spelling exactly);
  // raises EQDException "Parameter "%s" not found in SQL statement" for a name it lacks.
  TebParam* ParamByName(const std::string& name) override;
  bool FieldisNull(std::int32_t index) override;
  std::string FieldNameAtIndex(std::int32_t index) override;
  TFieldType FieldType(std::int32_t index) override;
  bool IsOpen() override;
  bool IsDatabaseConnected(TObject* connection) override;
  void GetTableNames(TObject* connection, TStringList& list) override;

  static TebSQLQueryClasses SetupClasses();

 protected:
  void AfterSQLChange() override { Unprepare(); }
  // Only a statement that SQLite knows to be read-only and that has result columns: logging
  // walks its rows and runs it again, which must never repeat a write.
  bool ReturnsDataSet() override;

 private:
  bool FEOF = true;
  bool FNeedsReset = false;
  bool FActive = false;
  std::unique_ptr<TSQLiteStatement> FStatement;
};

}  // namespace halyard

// CSV data into an SQLite table: one column per CSV field, typed by what the values read as
// (integer, money, real or text), plus a GUID primary key; the data packages load CSV files and
// streams this way into an in-memory database.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/StringList.h"
#include "parsers/TcsFile.h"

namespace halyard {

class TSQLiteDatabase;
class TStream;

inline constexpr const char* kCSVDataTooLarge = "CSV data too large for a data package";
// The bounds of one import: data rows (the header not counted) and CSV columns.
inline constexpr int kCSVImportMaxRows = 1000000;
inline constexpr int kCSVImportMaxColumns = 1000;

// One import of CSV data into a database table.
class ICSVImport {
 public:
  virtual ~ICSVImport() = default;
  // Opens the database when the connection has none, creates the table and inserts the rows.
  virtual void Execute(const std::string& databaseFilename, const std::string& tableName) = 0;
};

// Used once: make, Execute, free. The connection is the caller's.
class TCSVSQLIteImporter : public ICSVImport {
 public:
  // The file is read at once (first line the field names, quote character '"').
  static std::unique_ptr<TCSVSQLIteImporter> CreateForCSV(TSQLiteDatabase& db,
                                                          const std::string& fileName,
                                                          char delimiter);
  static std::unique_ptr<TCSVSQLIteImporter> CreateForStream(TSQLiteDatabase& db,
                                                             TStream& stream, char delimiter);
  ~TCSVSQLIteImporter() override;

  // Raises EQDException kCSVDataTooLarge past the bounds, before the table is made; SQLite's
  // errors as ESQLite3.
  void Execute(const std::string& databaseFilename, const std::string& tableName) override;

  // The column name of a CSV field: trimmed, "_" when empty, and made unique without regard to
  // case among `addedFieldNames` with "_1", "_2" ...; the name is recorded there.
  static std::string BuildFieldName(const std::string& fieldName, TStringList& addedFieldNames);
  // The type letter after one more value: 'I' integer, 'M' money, 'R' real, 'S' string.
  static char NextFieldType(char current, const std::string& value);
  // "INTEGER", "NUMBER" or "TEXT".
  static const char* SQLTypeOf(char fieldType);

  // After Execute: one letter per CSV column, and the CREATE TABLE statement.
  const std::vector<char>& FieldTypes() const { return Ffield_types; }
  const TStringList& CreateTableSQL() const { return FSQL; }
  bool DBOpen() const { return FDBOpen; }

 private:
  TCSVSQLIteImporter(TSQLiteDatabase& db, char delimiter);

  void OpenDatabase();
  void InferFieldTypes();
  TStringList ColumnNames() const;
  void CreateTable(const TStringList& columns);
  void InsertRows(const TStringList& columns);

  std::unique_ptr<TcsFile> FCSV;
  TStringList FSQL;
  std::string FDatabaseFilename;
  std::string FTablename;
  TSQLiteDatabase* FDB;
  bool FDBOpen = false;
  std::vector<char> Ffield_types;
};

}  // namespace halyard

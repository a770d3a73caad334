// The table model of code-defined SQLite databases: columns (name, type, nullability, key),
// column lists, tables and table lists, and the CREATE TABLE statement of a table. Names are kept
// in lower case.
#pragma once

#include <cstdint>
#include <string>

#include "core/ebInterface.h"

namespace halyard {

enum TConvertibleDatabaseTableColumnDataType : std::uint8_t {
  dtText = 0,
  dtInteger = 1,
  dtBlob = 2,
  dtReal = 3,
  dtNumeric = 4,
};

class IConvertibleDatabaseTableColumn : public virtual IInterface {
 public:
  virtual std::string GetName() = 0;
  // Stored in lower case.
  virtual void SetName(const std::string& value) = 0;
  virtual TConvertibleDatabaseTableColumnDataType GetDataType() = 0;
  virtual void SetDataType(TConvertibleDatabaseTableColumnDataType value) = 0;
  // The column may hold NULL.
  virtual bool GetNull() = 0;
  virtual void SetNull(bool value) = 0;
  virtual bool GetPrimaryKey() = 0;
  virtual void SetPrimaryKey(bool value) = 0;
  // Sets all four and returns the column itself.
  virtual TRef<IConvertibleDatabaseTableColumn> Setup(
      const std::string& name, TConvertibleDatabaseTableColumnDataType dataType, bool null,
      bool primaryKey) = 0;
};

class IConvertibleDatabaseTableColumnList : public virtual IInterface {
 public:
  virtual std::int32_t GetCount() = 0;
  virtual TRef<IConvertibleDatabaseTableColumn> GetItem(std::int32_t index) = 0;
  virtual std::int32_t Add(const TRef<IConvertibleDatabaseTableColumn>& column) = 0;
  virtual TRef<IConvertibleDatabaseTableColumnList> Add(
      const std::string& name, TConvertibleDatabaseTableColumnDataType dataType, bool null,
      bool primaryKey) = 0;
  virtual TRef<IConvertibleDatabaseTableColumn> New() = 0;
  virtual TRef<IConvertibleDatabaseTableColumn> New(const std::string& name) = 0;
  virtual TRef<IConvertibleDatabaseTableColumnList> Delete(std::int32_t index) = 0;
  virtual TRef<IConvertibleDatabaseTableColumnList> Clear() = 0;
};

class IConvertibleDatabaseTable : public virtual IInterface {
 public:
  virtual std::string GetName() = 0;
  // Stored in lower case.
  virtual void SetName(const std::string& value) = 0;
  virtual TRef<IConvertibleDatabaseTableColumnList> GetColumns() = 0;
};

class IConvertibleDatabaseTableList : public virtual IInterface {
 public:
  virtual std::int32_t GetCount() = 0;
  virtual TRef<IConvertibleDatabaseTable> GetItem(std::int32_t index) = 0;
  virtual std::int32_t Add(const TRef<IConvertibleDatabaseTable>& table) = 0;
  virtual TRef<IConvertibleDatabaseTable> New(const std::string& name) = 0;
  virtual TRef<IConvertibleDatabaseTableList> Delete(std::int32_t index) = 0;
  virtual TRef<IConvertibleDatabaseTableList> Clear() = 0;
};

// A new column is (empty name, dtText, not nullable, no key); a new table has no name and no
// columns.
TRef<IConvertibleDatabaseTableColumn> NewConvertibleDatabaseTableColumn();
TRef<IConvertibleDatabaseTableColumnList> NewConvertibleDatabaseTableColumnList();
TRef<IConvertibleDatabaseTable> NewConvertibleDatabaseTable();
TRef<IConvertibleDatabaseTableList> NewConvertibleDatabaseTableList();

// "TEXT", "INTEGER", "BLOB", "REAL" or "NUMERIC".
std::string ColumnDataTypeToSQL(TConvertibleDatabaseTableColumnDataType dataType);
// The table's key: its first column marked PrimaryKey, or null.
TRef<IConvertibleDatabaseTableColumn> TablePrimaryKey(IConvertibleDatabaseTable& table);
// The column of that name (without regard to ASCII case), or null.
TRef<IConvertibleDatabaseTableColumn> FindTableColumn(IConvertibleDatabaseTable& table,
                                                      const std::string& name);
// "CREATE TABLE IF NOT EXISTS <name> (", one line per column, then the key constraint
// "CONSTRAINT pk_<key> PRIMARY KEY (<key>));" or ");"; every line ends with CR LF.
std::string CreateTableStatement(IConvertibleDatabaseTable& table);

}  // namespace halyard

/*
 * Holds table definitions in memory and turns one into a CREATE TABLE statement. The concrete
 * classes sit in an unnamed namespace, so callers reach them through the factory functions and the
 * interfaces these return. A table list holds tables and a table holds one column list. The lists
 * hand out references to the stored objects themselves, so a change made through such a reference
 * shows in the next statement built. CreateTableStatement walks the columns in list order and asks
 * TablePrimaryKey for the key.
 */
#include "hl7db/UConvertibleDatabaseTable.h"

#include <vector>

#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"

namespace halyard {

namespace {

class TConvertibleDatabaseTableColumn : public TebInterfacedObject,
                                        public virtual IConvertibleDatabaseTableColumn {
 public:
  std::string GetName() override { return FName; }
  void SetName(const std::string& value) override { FName = LowerCase(value); }
  TConvertibleDatabaseTableColumnDataType GetDataType() override { return FDataType; }
  void SetDataType(TConvertibleDatabaseTableColumnDataType value) override { FDataType = value; }
  bool GetNull() override { return FNull; }
  void SetNull(bool value) override { FNull = value; }
  bool GetPrimaryKey() override { return FPrimaryKey; }
  void SetPrimaryKey(bool value) override { FPrimaryKey = value; }
  // Goes through the setters rather than the fields, so the name is lower-cased here as well: "ID"
  // is kept as "id". The returned reference is built from this, so the object has to be one made
  // by MakeRef, not one on the stack.
  TRef<IConvertibleDatabaseTableColumn> Setup(const std::string& name,
                                              TConvertibleDatabaseTableColumnDataType dataType,
                                              bool null, bool primaryKey) override {
    SetName(name);
    SetDataType(dataType);
    SetNull(null);
    SetPrimaryKey(primaryKey);
    return TRef<IConvertibleDatabaseTableColumn>(this);
  }

 private:
  std::string FName;
  TConvertibleDatabaseTableColumnDataType FDataType = dtText;
  bool FNull = false;
  bool FPrimaryKey = false;
};

// Guards the reads and erases below, since indexing or erasing past the end of a vector is
// undefined behaviour. With three items, 0 to 2 pass, while -1 and 3 throw EListError. The
// negative test comes first, so the cast sees only values from 0 up.
template <class T>
void CheckIndex(const std::vector<T>& items, std::int32_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= items.size())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

class TConvertibleDatabaseTableColumnList : public TebInterfacedObject,
                                            public virtual IConvertibleDatabaseTableColumnList {
 public:
  std::int32_t GetCount() override { return static_cast<std::int32_t>(FItems.size()); }
  TRef<IConvertibleDatabaseTableColumn> GetItem(std::int32_t index) override {
    CheckIndex(FItems, index);
    return FItems[static_cast<std::size_t>(index)];
  }
  // Returns the index of the new last item. The reference is stored unchecked, and the functions
  // at the end dereference each column they visit, so it must not be null.
  std::int32_t Add(const TRef<IConvertibleDatabaseTableColumn>& column) override {
    FItems.push_back(column);
    return GetCount() - 1;
  }
  // Returns the list rather than the column, so several columns can be added in one chained
  // expression.
  TRef<IConvertibleDatabaseTableColumnList> Add(const std::string& name,
                                                TConvertibleDatabaseTableColumnDataType dataType,
                                                bool null, bool primaryKey) override {
    New()->Setup(name, dataType, null, primaryKey);
    return Self();
  }
  // The column is already in the list when it is returned, still with its default values; the
  // caller fills it in through the shared reference.
  TRef<IConvertibleDatabaseTableColumn> New() override {
    TRef<IConvertibleDatabaseTableColumn> column = NewConvertibleDatabaseTableColumn();
    Add(column);
    return column;
  }
  TRef<IConvertibleDatabaseTableColumn> New(const std::string& name) override {
    TRef<IConvertibleDatabaseTableColumn> column = New();
    column->SetName(name);
    return column;
  }
  // Later items move down by one, so a loop that deletes as it goes should run from the last index
  // to the first.
  TRef<IConvertibleDatabaseTableColumnList> Delete(std::int32_t index) override {
    CheckIndex(FItems, index);
    FItems.erase(FItems.begin() + index);
    return Self();
  }
  TRef<IConvertibleDatabaseTableColumnList> Clear() override {
    FItems.clear();
    return Self();
  }

 private:
  TRef<IConvertibleDatabaseTableColumnList> Self() {
    return TRef<IConvertibleDatabaseTableColumnList>(this);
  }
  std::vector<TRef<IConvertibleDatabaseTableColumn>> FItems;
};

class TConvertibleDatabaseTable : public TebInterfacedObject,
                                  public virtual IConvertibleDatabaseTable {
 public:
  std::string GetName() override { return FName; }
  void SetName(const std::string& value) override { FName = LowerCase(value); }
  TRef<IConvertibleDatabaseTableColumnList> GetColumns() override { return FColumns; }

 private:
  std::string FName;
  // Made together with the table, so GetColumns has a list to return from the start. Callers get
  // this same list, not a copy.
  TRef<IConvertibleDatabaseTableColumnList> FColumns = NewConvertibleDatabaseTableColumnList();
};

class TConvertibleDatabaseTableList : public TebInterfacedObject,
                                      public virtual IConvertibleDatabaseTableList {
 public:
  std::int32_t GetCount() override { return static_cast<std::int32_t>(FItems.size()); }
  TRef<IConvertibleDatabaseTable> GetItem(std::int32_t index) override {
    CheckIndex(FItems, index);
    return FItems[static_cast<std::size_t>(index)];
  }
  std::int32_t Add(const TRef<IConvertibleDatabaseTable>& table) override {
    FItems.push_back(table);
    return GetCount() - 1;
  }
  // Unlike the column list's New, this names the table before adding it.
  TRef<IConvertibleDatabaseTable> New(const std::string& name) override {
    TRef<IConvertibleDatabaseTable> table = NewConvertibleDatabaseTable();
    table->SetName(name);
    Add(table);
    return table;
  }
  TRef<IConvertibleDatabaseTableList> Delete(std::int32_t index) override {
    CheckIndex(FItems, index);
    FItems.erase(FItems.begin() + index);
    return TRef<IConvertibleDatabaseTableList>(this);
  }
  TRef<IConvertibleDatabaseTableList> Clear() override {
    FItems.clear();
    return TRef<IConvertibleDatabaseTableList>(this);
  }

 private:
  std::vector<TRef<IConvertibleDatabaseTable>> FItems;
};

}  // namespace

TRef<IConvertibleDatabaseTableColumn> NewConvertibleDatabaseTableColumn() {
  return MakeRef<TConvertibleDatabaseTableColumn>();
}
TRef<IConvertibleDatabaseTableColumnList> NewConvertibleDatabaseTableColumnList() {
  return MakeRef<TConvertibleDatabaseTableColumnList>();
}
TRef<IConvertibleDatabaseTable> NewConvertibleDatabaseTable() {
  return MakeRef<TConvertibleDatabaseTable>();
}
TRef<IConvertibleDatabaseTableList> NewConvertibleDatabaseTableList() {
  return MakeRef<TConvertibleDatabaseTableList>();
}

std::string ColumnDataTypeToSQL(TConvertibleDatabaseTableColumnDataType dataType) {
  switch (dataType) {
    case dtText: return "TEXT";
    case dtInteger: return "INTEGER";
    case dtBlob: return "BLOB";
    case dtReal: return "REAL";
    case dtNumeric: return "NUMERIC";
  }
  // Reached only by a value outside the enumeration, for example one cast from a number; it is
  // treated as text.
  return "TEXT";
}

// Later columns marked as key are passed over, so a key made of several columns cannot be
// expressed: the statement names just the first.
TRef<IConvertibleDatabaseTableColumn> TablePrimaryKey(IConvertibleDatabaseTable& table) {
  TRef<IConvertibleDatabaseTableColumnList> columns = table.GetColumns();
  for (std::int32_t i = 0; i < columns->GetCount(); ++i)
    if (columns->GetItem(i)->GetPrimaryKey()) return columns->GetItem(i);
  return nullptr;
}

TRef<IConvertibleDatabaseTableColumn> FindTableColumn(IConvertibleDatabaseTable& table,
                                                      const std::string& name) {
  TRef<IConvertibleDatabaseTableColumnList> columns = table.GetColumns();
  for (std::int32_t i = 0; i < columns->GetCount(); ++i)
    if (SameText(columns->GetItem(i)->GetName(), name)) return columns->GetItem(i);
  return nullptr;
}

// Table "patient" with key column id (integer, not null) and nullable text column name gives the
// lines "CREATE TABLE IF NOT EXISTS patient (", "id INTEGER NOT NULL,", "name TEXT," and
// "CONSTRAINT pk_id PRIMARY KEY (id));". Names are written without quotes, so they must be valid
// as bare SQL identifiers.
std::string CreateTableStatement(IConvertibleDatabaseTable& table) {
  static constexpr const char* kLineBreak = "\r\n";
  TRef<IConvertibleDatabaseTableColumn> key = TablePrimaryKey(table);
  std::string text = "CREATE TABLE IF NOT EXISTS " + table.GetName() + " (" + kLineBreak;
  TRef<IConvertibleDatabaseTableColumnList> columns = table.GetColumns();
  for (std::int32_t i = 0; i < columns->GetCount(); ++i) {
    TRef<IConvertibleDatabaseTableColumn> column = columns->GetItem(i);
    text += column->GetName() + " " + ColumnDataTypeToSQL(column->GetDataType());
    if (!column->GetNull()) text += " NOT NULL";
    // The last column takes a comma only when the key constraint follows it. In a table without a
    // key, a comma there would stand directly before the closing bracket, which is a syntax error.
    if (i + 1 < columns->GetCount() || key) text += ",";
    text += kLineBreak;
  }
  if (key)
    text += "CONSTRAINT pk_" + key->GetName() + " PRIMARY KEY (" + key->GetName() + "));";
  else
    text += ");";
  return text + kLineBreak;
}

}  // namespace halyard

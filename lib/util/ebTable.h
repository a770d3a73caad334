// Fixed-width text tables: rows of cells measured into columns, shrunk to a requested width and
// written as lines in which each cell keeps its column and wraps onto further lines.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/ContainedObjects.h"
#include "core/ebInterface.h"

namespace halyard {

class TStringBuffer;

// One cell of a text table.
class ITextCell : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{9494411C-1DA6-481A-8231-2A4E35E8E613}";
  virtual std::string GetValue() = 0;
  // Lines the value takes in a column of `forTextWidth` code points (at least 1).
  virtual int RowsRequiredForText(int forTextWidth) = 0;
  virtual void SetValue(const std::string& value) = 0;
  // Length of the value in code points.
  virtual int TextWidth() = 0;
  // Appends the `rowIndex`-th slice (0-based) of `colWidth` code points, padded with blanks.
  virtual void WriteToText(TStringBuffer& sb, int colWidth, int rowIndex) = 0;
};

// One row of a text table.
class ITextRow : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{6D14BBD8-C2BB-4A1E-874B-A40BAB8D8F23}";
  virtual TRef<ITextCell> AddCell() = 0;
  virtual int CellCount() = 0;
  virtual void Clear() = 0;
  virtual TRef<ITextCell> GetCell(int index) = 0;
  // Appends the row's text lines, each cell padded to its column and followed by one blank.
  virtual void WriteRowToText(TStringBuffer& sb, const std::vector<int>& colWidths) = 0;
};

// A fixed-width text table.
class ITextTable : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{B9C49D04-9A8F-45B0-8190-2EB86BCA20FA}";
  virtual void Clear() = 0;
  virtual TRef<ITextRow> AddRow() = 0;
  virtual void DeleteRow(int index) = 0;
  // The whole table as lines no wider than `textWidth` when the columns can be shrunk to it.
  virtual std::string GetasText(int textWidth) = 0;
  virtual TRef<ITextRow> GetRow(int index) = 0;
  virtual int RowCount() = 0;
};

class TebTableRow;
class TebTableCell;

// The table: owns its rows; rows and cells count their references through the table, so a
// reference to a row or cell keeps the whole table alive.
class TebTextTable : public TebInterfacedObject, public ITextTable {
 public:
  TebTextTable();
  ~TebTextTable() override;

  void Clear() override;
  TRef<ITextRow> AddRow() override;
  void DeleteRow(int index) override;
  std::string GetasText(int textWidth) override;
  TRef<ITextRow> GetRow(int index) override;
  int RowCount() override;
  // The largest cell count of any row.
  int MaxColumnCount();
  // Column widths of the last GetasText, after shrinking.
  const std::vector<int>& ColumnWidths() const { return FColumnWidths; }

 private:
  void Measure();
  void Shrink(int textWidth);

  std::vector<int> FColumnWidths;
  TContainedObjects<TebTableRow> FRows;
};

// A row of a table; its reference count is the table's.
class TebTableRow : public TebInterfacedObject, public ITextRow {
 public:
  TebTableRow();
  ~TebTableRow() override;

  TRef<ITextCell> AddCell() override;
  int CellCount() override;
  // Takes every cell out. Cells taken out live until the row is freed, since a caller may still
  // hold a reference to one of them.
  void Clear() override;
  TRef<ITextCell> GetCell(int index) override;
  void DeleteCell(int index);
  void WriteRowToText(TStringBuffer& sb, const std::vector<int>& colWidths) override;

 private:
  TContainedObjects<TebTableCell> FCells;
};

// A cell of a table; its reference count is the table's.
class TebTableCell : public TebInterfacedObject, public ITextCell {
 public:
  TebTableCell();
  ~TebTableCell() override;

  std::string GetValue() override { return FValue; }
  int RowsRequiredForText(int forTextWidth) override;
  void SetValue(const std::string& value) override { FValue = value; }
  int TextWidth() override;
  void WriteToText(TStringBuffer& sb, int colWidth, int rowIndex) override;

  const std::string& Value() const { return FValue; }

 private:
  std::string FValue;
};

// A new empty table.
TRef<ITextTable> CreateTextTable();

}  // namespace halyard

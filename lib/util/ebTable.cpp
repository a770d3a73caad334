// Fixed-width text tables. Widths count code points, so a cell never splits a UTF-8 sequence.
#include "util/ebTable.h"

#include <algorithm>

#include "core/Exception.h"
#include "core/SysUtils.h"
#include "core/Utf8.h"
#include "util/ebStringBuffer.h"

namespace halyard {

namespace {

constexpr const char* kAskTooMuch = "You ask 2 much!";
constexpr const char* kListIndexError = "List index out of bounds (%d)";
// Columns wider than this are narrowed first when a table is shrunk.
constexpr int kInitialShrinkThreshold = 20;

template <typename T>
void CheckIndex(const TContainedObjects<T>& items, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= items.size()) {
    throw EListError(Format(kListIndexError, {index}));
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TebTableCell

TebTableCell::TebTableCell() = default;
TebTableCell::~TebTableCell() = default;

int TebTableCell::TextWidth() {
  return static_cast<int>(Utf8Length(FValue));
}

int TebTableCell::RowsRequiredForText(int forTextWidth) {
  // A column of width 0 (all its cells empty) still takes one line.
  if (forTextWidth <= 0) return 1;
  const int width = TextWidth();
  return std::max(1, (width + forTextWidth - 1) / forTextWidth);
}

void TebTableCell::WriteToText(TStringBuffer& sb, int colWidth, int rowIndex) {
  if (colWidth <= 0) return;
  const std::string slice =
      Utf8Copy(FValue, static_cast<std::size_t>(rowIndex) * colWidth + 1, colWidth);
  sb.AddString(slice);
  const int padding = colWidth - static_cast<int>(Utf8Length(slice));
  for (int i = 0; i < padding; ++i) sb.AddChar(' ');
}

// ---------------------------------------------------------------------------------------------
// TebTableRow

TebTableRow::TebTableRow() = default;
TebTableRow::~TebTableRow() = default;

TRef<ITextCell> TebTableRow::AddCell() {
  return TRef<ITextCell>(&FCells.Add(
      std::unique_ptr<TebTableCell>(CreateContained<TebTableCell>(Container().get()))));
}

int TebTableRow::CellCount() {
  return static_cast<int>(FCells.size());
}

void TebTableRow::Clear() {
  FCells.Clear();
}

TRef<ITextCell> TebTableRow::GetCell(int index) {
  CheckIndex(FCells, index);
  return TRef<ITextCell>(&FCells[index]);
}

void TebTableRow::DeleteCell(int index) {
  CheckIndex(FCells, index);
  FCells.Remove(index);
}

void TebTableRow::WriteRowToText(TStringBuffer& sb, const std::vector<int>& colWidths) {
  const std::size_t columns = std::min(FCells.size(), colWidths.size());
  int height = 1;
  for (std::size_t i = 0; i < columns; ++i) {
    height = std::max(height, FCells[i].RowsRequiredForText(colWidths[i]));
  }
  for (int line = 0; line < height; ++line) {
    for (std::size_t i = 0; i < columns; ++i) {
      FCells[i].WriteToText(sb, colWidths[i], line);
      sb.AddChar(' ');
    }
    sb.AddLine("");
  }
}

// ---------------------------------------------------------------------------------------------
// TebTextTable

TebTextTable::TebTextTable() = default;
TebTextTable::~TebTextTable() = default;

void TebTextTable::Clear() {
  // Only the caller's reference: every row goes now, asking for no memory.
  if (Refcount() <= 1)
    FRows.FreeAll();
  else
    FRows.Clear();
}

TRef<ITextRow> TebTextTable::AddRow() {
  return TRef<ITextRow>(&FRows.Add(
      std::unique_ptr<TebTableRow>(CreateContained<TebTableRow>(static_cast<ITextTable*>(this)))));
}

void TebTextTable::DeleteRow(int index) {
  CheckIndex(FRows, index);
  FRows.Remove(index);
}

TRef<ITextRow> TebTextTable::GetRow(int index) {
  CheckIndex(FRows, index);
  return TRef<ITextRow>(&FRows[index]);
}

int TebTextTable::RowCount() {
  return static_cast<int>(FRows.size());
}

int TebTextTable::MaxColumnCount() {
  int count = 0;
  for (const auto& row : FRows) count = std::max(count, row->CellCount());
  return count;
}

void TebTextTable::Measure() {
  FColumnWidths.assign(MaxColumnCount(), 0);
  for (const auto& row : FRows) {
    for (int column = 0; column < row->CellCount(); ++column) {
      FColumnWidths[column] = std::max(FColumnWidths[column], row->GetCell(column)->TextWidth());
    }
  }
}

void TebTextTable::Shrink(int textWidth) {
  const int columns = static_cast<int>(FColumnWidths.size());
  int total = columns;
  for (int width : FColumnWidths) total += width;
  if (textWidth >= total) return;
  HALYARD_ASSERT(columns * 2 < textWidth, kAskTooMuch);
  // Narrow the widest columns evenly: each pass takes one character from every column above the
  // threshold; a pass that finds none lowers the threshold.
  int excess = total - textWidth;
  int threshold = kInitialShrinkThreshold;
  while (excess > 0 && threshold >= 0) {
    bool narrowed = false;
    for (int column = 0; column < columns && excess > 0; ++column) {
      if (FColumnWidths[column] > threshold) {
        --FColumnWidths[column];
        --excess;
        narrowed = true;
      }
    }
    if (!narrowed) --threshold;
  }
}

std::string TebTextTable::GetasText(int textWidth) {
  Measure();
  Shrink(textWidth);
  TStringBuffer sb(4096, 4096);
  for (const auto& row : FRows) row->WriteRowToText(sb, FColumnWidths);
  return sb.Peek();
}

TRef<ITextTable> CreateTextTable() {
  return MakeRef<TebTextTable>();
}

}  // namespace halyard

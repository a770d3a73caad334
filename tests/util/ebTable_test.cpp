// Tests of the fixed-width text tables: measuring, shrinking, wrapping cells and ownership.
#include "util/ebTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Exception.h"
#include "util/ebStringBuffer.h"

namespace halyard {
namespace {

// Adds a row holding `values` to `table`.
void AddRow(const TRef<ITextTable>& table, const std::vector<std::string>& values) {
  TRef<ITextRow> row = table->AddRow();
  for (const std::string& value : values) row->AddCell()->SetValue(value);
}

// The number of lines is the character count divided by the width, rounded up, but at least one.
// Eleven characters at width 5 need three lines, and an empty value at width 0 still takes one, so
// the zero width must not reach a division.
TEST(TextCell, RowsRequiredAndSlices) {
  TRef<ITextTable> table = CreateTextTable();
  TRef<ITextCell> cell = table->AddRow()->AddCell();
  struct Case {
    std::string value;
    int width;
    int rows;
  };
  const Case cases[] = {
      {"", 5, 1},
      {"abcde", 5, 1},
      {"abcdef", 5, 2},
      {"abcdefghijk", 5, 3},
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 5, 1},  // five characters, ten bytes
      {"", 0, 1},                                          // an empty column
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // One cell serves all the cases, so each count must follow the latest value and keep nothing
    // from the one before.
    cell->SetValue(c.value);
    EXPECT_EQ(cell->RowsRequiredForText(c.width), c.rows);
  }
  // The literal is split because a hex escape takes in every hex digit that follows, and the "d"
  // would otherwise join \xA9.
  cell->SetValue(
      "abc\xC3\xA9"
      "defg");
  // Eight characters in nine bytes: the width counts characters.
  EXPECT_EQ(cell->TextWidth(), 8);
  TStringBuffer sb(0, 64);
  // The slices are "abcéd", "efg" padded to five, and five blanks for the slice past the end of
  // the text, 15 characters in all.
  for (int slice = 0; slice < 3; ++slice) cell->WriteToText(sb, 5, slice);
  EXPECT_EQ(sb.Peek(),
            "abc\xC3\xA9"
            "defg       ");
}

TEST(TextTable, ColumnsComeFromTheLongestRow) {
  TRef<ITextTable> table = CreateTextTable();
  AddRow(table, {"ab", "c"});
  AddRow(table, {"abc", "de", "f"});
  EXPECT_EQ(table->RowCount(), 2);
  // Each cell is padded to its column's width and followed by one space. The first row has no
  // third cell and gets no padding for it.
  EXPECT_EQ(table->GetasText(80), "ab  c  \r\nabc de f \r\n");
  auto* object = dynamic_cast<TebTextTable*>(table.get());
  EXPECT_EQ(object->MaxColumnCount(), 3);
  EXPECT_EQ(object->ColumnWidths(), (std::vector<int>{3, 2, 1}));
}

TEST(TextTable, ShrinksTheWidestColumnsFirst) {
  struct Case {
    std::vector<int> natural;
    int textWidth;
    std::vector<int> expected;
  };
  // Every column costs its width plus one separator. For {30, 8} in 30, two separators leave 28,
  // the narrow column keeps 8 and the wide one drops to 20. At 40 the same columns fit exactly.
  const Case cases[] = {
      {{30, 8}, 30, {20, 8}},   {{25, 25}, 40, {19, 19}},
      {{30, 10}, 25, {13, 10}}, {{30, 8}, 40, {30, 8}},  // fits: natural widths
      {{30, 8}, 100, {30, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.textWidth);
    TRef<ITextTable> table = CreateTextTable();
    std::vector<std::string> values;
    for (int width : c.natural) values.emplace_back(width, 'x');
    AddRow(table, values);
    // The text width is known only from this call, so the column widths are read after it.
    table->GetasText(c.textWidth);
    EXPECT_EQ(dynamic_cast<TebTextTable*>(table.get())->ColumnWidths(), c.expected);
  }
}

TEST(TextTable, WrapsCellsOntoFurtherLines) {
  TRef<ITextTable> table = CreateTextTable();
  AddRow(table, {std::string(30, 'a'), "bbbbbbbb"});
  // The shorter cell is filled with blanks on the second line, so the columns stay aligned.
  const std::string expected = std::string(20, 'a') + " bbbbbbbb \r\n" + std::string(10, 'a') +
                               std::string(10, ' ') + " " + std::string(8, ' ') + " \r\n";
  EXPECT_EQ(table->GetasText(30), expected);
}

TEST(TextTable, EmptyColumnsTakeOneLine) {
  TRef<ITextTable> table = CreateTextTable();
  AddRow(table, {"", "x"});
  // The leading space is the separator of the empty column, whose own width is zero.
  EXPECT_EQ(table->GetasText(80), " x \r\n");
}

TEST(TextTable, RefusesAWidthTooSmallForItsColumns) {
  TRef<ITextTable> table = CreateTextTable();
  AddRow(table, {"aaaa", "bbbb", "cccc"});
  try {
    // Six is one character and one separator for each of three columns, and is still refused;
    // seven is accepted, on the same table after the failure.
    table->GetasText(6);
    FAIL();
  } catch (const EAssertionFailed& e) {
    EXPECT_NE(e.Message().find("You ask 2 much!"), std::string::npos);
  }
  EXPECT_NO_THROW(table->GetasText(7));
}

TEST(TextTable, IndexErrors) {
  TRef<ITextTable> table = CreateTextTable();
  AddRow(table, {"a"});
  EXPECT_THROW(table->GetRow(1), EListError);
  EXPECT_THROW(table->DeleteRow(-1), EListError);
  EXPECT_THROW(table->GetRow(0)->GetCell(1), EListError);
}

TEST(TextTable, RowsAndCellsCountOnTheTable) {
  TRef<ITextRow> row;
  TRef<ITextCell> cell;
  {
    TRef<ITextTable> table = CreateTextTable();
    row = table->AddRow();
    cell = row->AddCell();
    cell->SetValue("kept");
    // The table, row and cell references each add one to the table's count.
    EXPECT_EQ(dynamic_cast<TebTextTable*>(table.get())->Refcount(), 3);
  }
  // The table lives on through its row and cell.
  EXPECT_EQ(cell->GetValue(), "kept");
  EXPECT_EQ(row->CellCount(), 1);
}

TEST(TextTable, DeletedRowsAndClearedCellsStayUsableWhileReferenced) {
  TRef<ITextTable> table = CreateTextTable();
  AddRow(table, {"a"});
  AddRow(table, {"b"});
  TRef<ITextRow> first = table->GetRow(0);
  TRef<ITextCell> cell = first->GetCell(0);
  table->DeleteRow(0);
  EXPECT_EQ(table->RowCount(), 1);
  EXPECT_EQ(cell->GetValue(), "a");

  first->Clear();
  EXPECT_EQ(first->CellCount(), 0);
  EXPECT_EQ(cell->GetValue(), "a");  // a cleared row does not free a cell still referenced

  table->Clear();
  EXPECT_EQ(table->RowCount(), 0);
  EXPECT_EQ(first->CellCount(), 0);
  EXPECT_EQ(table->GetasText(80), "");
}

TEST(TextTable, DeletedRowLivesUntilTheLastReferenceToTheTableGoes) {
  TRef<ITextCell> cell;
  {
    TRef<ITextTable> table = CreateTextTable();
    AddRow(table, {"gone"});
    AddRow(table, {"kept"});
    // The temporary row reference ends with this statement, leaving only the cell's and the
    // table's own.
    cell = table->GetRow(0)->GetCell(0);
    table->DeleteRow(0);
    // The cell of the deleted row still counts on the table.
    EXPECT_EQ(dynamic_cast<TebTextTable*>(table.get())->Refcount(), 2);
    table->Clear();  // referenced elsewhere: the deleted rows are kept
    EXPECT_EQ(table->RowCount(), 0);
  }
  EXPECT_EQ(cell->GetValue(), "gone");
  cell = TRef<ITextCell>();  // the table and its deleted rows go with the last reference
}

TEST(TextTable, DeleteCellTakesOutOneCell) {
  TRef<ITextTable> table = CreateTextTable();
  AddRow(table, {"a", "b", "c"});
  // This plain pointer holds no reference; the row stays valid because the table keeps it.
  auto* row = dynamic_cast<TebTableRow*>(table->GetRow(0).get());
  row->DeleteCell(1);
  EXPECT_EQ(row->CellCount(), 2);
  EXPECT_EQ(table->GetasText(80), "a c \r\n");
  // "c" moved down to index 1, so index 2 is now out of range.
  EXPECT_THROW(row->DeleteCell(2), EListError);
}

}  // namespace
}  // namespace halyard

// An RTF table collected row by row while a letter is read and written as fixed-width text:
// cells wrapped to their column, columns shrunk to the line, right and centred cells padded on
// the left; also as a small XHTML page.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "convert/RTFSections.h"

namespace halyard::rtf2hl7 {

// One cell: its text (bold markers and CR LF paragraph ends included) and the tab position of a
// cell opened by "specialtab" (0 otherwise). Its text is kept where its row keeps its cells.
struct TRTFTableCell {
  using allocator_type = std::pmr::polymorphic_allocator<char>;

  TRTFTableCell() = default;
  explicit TRTFTableCell(const allocator_type& memory) : Text(memory) {}
  TRTFTableCell(std::string_view text, int tabPosition, const allocator_type& memory = {})
      : Text(text, memory), TabPosition(tabPosition) {}
  TRTFTableCell(const TRTFTableCell& other) = default;
  TRTFTableCell(TRTFTableCell&& other) noexcept = default;
  TRTFTableCell(const TRTFTableCell& other, const allocator_type& memory)
      : Text(other.Text, memory), TabPosition(other.TabPosition) {}
  TRTFTableCell(TRTFTableCell&& other, const allocator_type& memory)
      : Text(std::move(other.Text), memory), TabPosition(other.TabPosition) {}
  TRTFTableCell& operator=(const TRTFTableCell& other) = default;
  TRTFTableCell& operator=(TRTFTableCell&& other) = default;

  std::pmr::string Text;
  int TabPosition = 0;
};
using TRTFTableRow = std::pmr::vector<TRTFTableCell>;

class TRTFTable : public TRTFSectionItem {
 public:
  // A new table holds one row with one empty cell. `textMemory`: where the rows and cells are
  // kept (null: the heap).
  TRTFTable(int ALineLength, int configuredWidth,
            std::pmr::memory_resource* textMemory = nullptr);

  TRTFSectionType GetRTFType() const override { return rtfTable; }
  // Appended to the last cell of the last row, whatever the type.
  void AddText(std::string_view AText, TOutputType OutputType) override;
  // "row"/"lastrow", "cell", "par" and "specialtab".
  bool HandleControl(std::string_view AControl, std::string_view AControlParam) override;
  // For the last cell of the current row.
  void SetAlign(TAlignment AAlign) override;
  void AddOutPut(std::string& ABuffer, TRTFSectionList& ASectionList, int MyIndex) override;
  std::size_t OutputSizeHint() const override;

  int RowCount() const { return static_cast<int>(FRowList.size()); }
  const TRTFTableRow& GetRow(int index) const { return FRowList.at(index); }
  TRTFTableRow& CurrentRow() { return FRowList.back(); }
  // The largest number of cells in a row.
  int Width() const;
  // Empty when the row does not exist; a cell outside an existing row raises.
  std::string Cell(int row, int cell) const;
  void UpdateCell(int row, int cell, const std::string& text);
  void AddRow(const std::vector<std::string>& cells);
  void Clear() { FRowList.clear(); }

  // The printed lines of a text wrapped at `TextWidth`.
  int WordwrappedLineCount(const std::string& s, int TextWidth) const;
  std::string WordwrappedLineString(const std::string& s, int TextWidth, int DesiredSubRow) const;
  // Trims every cell; a cell with line breaks is trimmed line by line, each ended by CR LF.
  void RemoveLeadingTrailingSpacesFromTable();

  const std::vector<int>& FieldWidths() const { return FFieldwidths; }
  const std::vector<int>& PrintingFieldWidths() const { return FPrintingFieldWidths; }

  // An XHTML page with the rows as "tr" (class "even" for the first) and the cells as "td".
  std::string WriteToXML() const;

  // The table as a data table titled after the nearest text before it (up to the previous table)
  // without bold markers, line breaks and ":", or "Table <n>" with n its index in `ParentList`,
  // where it must be. Valid once the list has been rendered.
  TRef<IDataTable> DataTable(TRTFSectionList& ParentList) const;

 private:
  std::vector<std::string> WrapText(std::string_view s, int width) const;
  std::vector<std::string> CellLines(std::string_view text, int width) const;
  void MeasureColumns();
  void FitColumns();
  void AlignToTab(int tabPosition);
  // The current row, with room for as many cells as the row before had once it takes any.
  TRTFTableRow& RowForCells();
  TAlignment CellAlignment(int row, int cell) const;
  void AppendCellLine(std::string& ABuffer, int row, std::size_t cell,
                      std::string_view text) const;
  void AppendCellLine(std::string& ABuffer, int row, std::size_t cell, std::string_view text,
                      int characters) const;

  std::pmr::vector<TRTFTableRow> FRowList;
  std::vector<int> FFieldwidths;
  std::vector<int> FPrintingFieldWidths;
  std::map<std::pair<int, int>, TAlignment> FCellAlign;
  std::size_t FRowCellsHint = 1;
  std::vector<std::vector<std::string>> FCellLines;  // scratch of AddOutPut
  // Scratch of AddOutPut: the characters of each cell, row after row, as MeasureColumns found
  // them; -1 for a cell with line breaks.
  std::vector<int> FCellCharacters;
  TRef<ITabManager> FTabManager;
};

}  // namespace halyard::rtf2hl7

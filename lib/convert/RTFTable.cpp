#include "convert/RTFTable.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "XML/XMLLiteNode.h"
#include "core/Exception.h"
#include "core/SysUtils.h"
#include "core/Utf8.h"

namespace halyard::rtf2hl7 {


namespace {

constexpr int kTableAlignLookBack = 4;
constexpr int kTableSizeHintWidth = 1024;
constexpr std::size_t kTableRowsReserved = 8;
constexpr std::size_t kTableCellsReserved = 4;
constexpr const char* kTableXHTMLNamespace = "http://www.w3.org/1999/xhtml";
constexpr const char* kTableXHTMLStyle =
    ".odd {background-color: #FFEFD5;} .even {background-color: #E0FFFF;}";
constexpr const char* kTableXHTMLTitle = "RTF Data extraction";
constexpr const char* kTableNotInList = "Table is not in its section list";
constexpr const char* kTableDefaultTitle = "Table ";

bool IsTableBreakChar(char32_t c) { return c == ' ' || c == ',' || c == '-' || c == '.'; }

bool IsTableTrimmedChar(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

std::string TrimTableText(std::string_view text) {
  std::size_t start = 0, end = text.size();
  while (start < end && IsTableTrimmedChar(text[start])) ++start;
  while (end > start && IsTableTrimmedChar(text[end - 1])) --end;
  return std::string(text.substr(start, end - start));
}

template <class S>
void TrimTableTextInPlace(S& text) {
  std::size_t end = text.size();
  while (end > 0 && IsTableTrimmedChar(text[end - 1])) --end;
  text.resize(end);
  std::size_t start = 0;
  while (start < end && IsTableTrimmedChar(text[start])) ++start;
  text.erase(0, start);
}

// CR, LF and CR LF each end one line; a break at the very end opens no further line.
std::vector<std::string> SplitTableLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.emplace_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

bool HasTableLineBreak(std::string_view text) { return text.find("\r\n") != std::string::npos; }

// The characters of an ASCII cell without a CR LF, bold markers not counted, in one pass (most
// cells are a few plain words); -1 for any other cell.
int PlainTableCellCharacters(std::string_view text) {
  int characters = 0;
  std::size_t i = 0;
  // Eight bytes at a time while they hold no byte above ASCII, CR or bold marker.
  const auto hasByte = [](std::uint64_t word, std::uint64_t ones) {
    const std::uint64_t x = word ^ ones;
    return ((x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull) != 0;
  };
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, sizeof word);
    if ((word & 0x8080808080808080ull) != 0 || hasByte(word, 0x0D0D0D0D0D0D0D0Dull) ||
        hasByte(word, 0x0202020202020202ull) || hasByte(word, 0x0303030303030303ull)) {
      break;
    }
    characters += 8;
  }
  for (; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80 || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) return -1;
    characters += c == 2 || c == 3 ? 0 : 1;
  }
  return characters;
}

}  // namespace

TRTFTable::TRTFTable(int ALineLength, int configuredWidth, std::pmr::memory_resource* textMemory)
    : TRTFSectionItem(ALineLength, configuredWidth),
      FRowList(textMemory != nullptr ? textMemory : std::pmr::new_delete_resource()) {
  // Room for a small table at once: most tables of a letter have a few rows of a few cells.
  FRowList.reserve(kTableRowsReserved);
  FRowList.emplace_back();
  FRowList.back().reserve(kTableCellsReserved);
  FRowList.back().emplace_back();
}

TRTFTableRow& TRTFTable::RowForCells() {
  TRTFTableRow& row = CurrentRow();
  if (row.capacity() == 0) row.reserve(FRowCellsHint);
  return row;
}

void TRTFTable::AddText(std::string_view AText, TOutputType OutputType) {
  TRTFTableRow& row = CurrentRow();
  if (row.empty()) RowForCells().emplace_back();
  row.back().Text += AText;
}

bool TRTFTable::HandleControl(std::string_view AControl, std::string_view AControlParam) {
  if (IsRTFWord(AControl, "row") || IsRTFWord(AControl, "lastrow")) {
    // Rows of a table mostly have as many cells as the one before; the room is taken with the
    // first cell, as the row after the last one stays empty.
    FRowCellsHint = std::max<std::size_t>(CurrentRow().size(), 1);
    FRowList.emplace_back();
  } else if (IsRTFWord(AControl, "cell")) {
    RowForCells().emplace_back();
  } else if (IsRTFWord(AControl, "par")) {
    AddText("\r\n", otNewLine);
  } else if (IsRTFWord(AControl, "specialtab")) {
    if (!FTabManager) FTabManager = MakeRef<TTabManager>(FConfiguredWidth);
    const int position = FTabManager->GetTabstop(static_cast<int>(CurrentRow().size()) - 1);
    AlignToTab(position);
    RowForCells().emplace_back(std::string_view(), position);
  } else {
    return false;
  }
  return true;
}

// Pads the current row so that its next cell falls under the cell of the same tab position in
// one of the rows just above.
void TRTFTable::AlignToTab(int tabPosition) {
  const int current = RowCount() - 1;
  for (int row = current - 1; row >= 0 && row >= current - kTableAlignLookBack; --row) {
    const TRTFTableRow& above = FRowList[static_cast<std::size_t>(row)];
    for (std::size_t m = 0; m < above.size(); ++m) {
      if (above[m].TabPosition != tabPosition) continue;
      while (CurrentRow().size() < m) RowForCells().emplace_back();
      return;
    }
  }
}

void TRTFTable::SetAlign(TAlignment AAlign) {
  // Left is what a cell without an entry has.
  const std::pair<int, int> cell{RowCount() - 1, static_cast<int>(CurrentRow().size()) - 1};
  if (AAlign == alLeft) FCellAlign.erase(cell);
  else FCellAlign[cell] = AAlign;
}

TAlignment TRTFTable::CellAlignment(int row, int cell) const {
  auto found = FCellAlign.find({row, cell});
  return found == FCellAlign.end() ? alLeft : found->second;
}

int TRTFTable::Width() const {
  std::size_t width = 0;
  for (const TRTFTableRow& row : FRowList) width = std::max(width, row.size());
  return static_cast<int>(width);
}

std::string TRTFTable::Cell(int row, int cell) const {
  if (row < 0 || row >= RowCount()) return {};
  const TRTFTableRow& cells = FRowList[static_cast<std::size_t>(row)];
  return std::string(cells.at(static_cast<std::size_t>(cell)).Text);
}

void TRTFTable::UpdateCell(int row, int cell, const std::string& text) {
  FRowList.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(cell)).Text = text;
}

void TRTFTable::AddRow(const std::vector<std::string>& cells) {
  TRTFTableRow& row = FRowList.emplace_back();
  for (const std::string& text : cells) row.emplace_back(text, 0);
}

void TRTFTable::RemoveLeadingTrailingSpacesFromTable() {
  for (TRTFTableRow& row : FRowList) {
    for (TRTFTableCell& cell : row) {
      if (HasTableLineBreak(cell.Text)) {
        std::string joined;
        for (const std::string& line : SplitTableLines(cell.Text)) {
          joined += TrimTableText(line) + "\r\n";
        }
        cell.Text = joined;
      } else if (!cell.Text.empty()) {
        TrimTableTextInPlace(cell.Text);
      }
    }
  }
}

// The printed lines of `s` at `width`: one line when it fits (blanks squeezed), else broken at
// the last blank, comma, hyphen or full stop in the last 30 % of the width, or hard at the width.
std::vector<std::string> TRTFTable::WrapText(std::string_view s, int width) const {
  if (width <= 0) return {std::string()};
  // No text has more characters than bytes.
  if (static_cast<long long>(s.size()) <= width) return {std::string(s)};
  std::vector<std::string> lines;
  std::string rest(s);
  for (;;) {
    std::string reduced;
    if (CanFitToLine(rest, width, reduced)) {
      lines.push_back(reduced);
      return lines;
    }
    const std::size_t limit = Utf8Advance(rest, 0, static_cast<std::size_t>(width));
    std::vector<std::size_t> starts;  // byte offset of each of the first `width` characters
    for (std::size_t pos = 0; pos < limit; Utf8DecodeNext(rest, pos)) starts.push_back(pos);
    int breakPosition = width;
    for (int position = width; position > width * 7 / 10; --position) {
      if (IsTableBreakChar(static_cast<unsigned char>(
              rest[starts[static_cast<std::size_t>(position - 1)]]))) {
        breakPosition = position;
        break;
      }
    }
    const std::size_t cut = static_cast<std::size_t>(breakPosition) < starts.size()
                                ? starts[static_cast<std::size_t>(breakPosition)]
                                : limit;
    lines.push_back(rest.substr(0, cut));
    rest.erase(0, cut);
  }
}

int TRTFTable::WordwrappedLineCount(const std::string& s, int TextWidth) const {
  return static_cast<int>(WrapText(s, TextWidth).size());
}

std::string TRTFTable::WordwrappedLineString(const std::string& s, int TextWidth,
                                             int DesiredSubRow) const {
  const std::vector<std::string> lines = WrapText(s, TextWidth);
  if (DesiredSubRow < 0 || DesiredSubRow >= static_cast<int>(lines.size())) return {};
  return lines[static_cast<std::size_t>(DesiredSubRow)];
}

std::vector<std::string> TRTFTable::CellLines(std::string_view text, int width) const {
  if (!HasTableLineBreak(text)) return WrapText(text, width);
  std::vector<std::string> printed;
  for (const std::string& line : SplitTableLines(text)) {
    for (std::string& piece : WrapText(line, width)) printed.push_back(std::move(piece));
  }
  return printed;
}

void TRTFTable::MeasureColumns() {
  FFieldwidths.assign(static_cast<std::size_t>(Width()), 0);
  FCellCharacters.clear();
  std::size_t cells = 0;
  for (const TRTFTableRow& row : FRowList) cells += row.size();
  FCellCharacters.reserve(cells);
  for (const TRTFTableRow& row : FRowList) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      int width = PlainTableCellCharacters(row[i].Text);
      if (width >= 0) {
        FCellCharacters.push_back(width);
      } else if (HasTableLineBreak(row[i].Text)) {
        width = 0;
        for (const std::string& line : SplitTableLines(row[i].Text)) {
          width = std::max(width, CharacterLength(line));
        }
        FCellCharacters.push_back(-1);
      } else {
        width = CharacterLength(row[i].Text);
        FCellCharacters.push_back(width);
      }
      FFieldwidths[i] = std::max(FFieldwidths[i], width);
    }
  }
  long long total = static_cast<long long>(FFieldwidths.size());
  for (int width : FFieldwidths) total += width;
  if (!FFieldwidths.empty() && total < FLineLength) {
    FFieldwidths.back() += static_cast<int>(FLineLength - total);
  }
}

void TRTFTable::FitColumns() {
  const auto totalWidth = [this] {
    long long total = static_cast<long long>(FPrintingFieldWidths.size());
    for (int width : FPrintingFieldWidths) total += width;
    return total;
  };
  for (int depth = 0;; ++depth) {
    const long long before = totalWidth();
    if (before <= FLineLength) return;
    const int excess = static_cast<int>(std::min<long long>(before - FLineLength, 1 << 30));
    for (int& width : FPrintingFieldWidths) {
      if (width <= 5) {
      } else if (width <= 12) {
        if (depth > 10) width -= 1;
      } else if (width <= 19) {
        if (depth > 4) width -= 1;
      } else if (width <= 30) {
        if (depth > 2) width -= std::min(excess, 6);
      } else if (width <= 40) {
        width -= std::min(excess, 12);
      } else if (width <= 49) {
        width -= std::min(excess, 16);
      } else if (width <= 70) {
        width -= std::min(excess, 20);
      } else if (width <= 90) {
        width -= std::min(excess, 24);
      } else {
        width = 90;
      }
      if (totalWidth() <= FLineLength) return;
    }
    // A pass that changes nothing ends it: the table is printed wider than the line.
    if (totalWidth() == before) return;
  }
}

std::size_t TRTFTable::OutputSizeHint() const {
  // Each row at least one line of the line's width (taken as no more than a hint's width); the
  // cells' text beyond it.
  const auto line = static_cast<std::size_t>(std::clamp(FLineLength, 0, kTableSizeHintWidth));
  std::size_t size = 0;
  for (const TRTFTableRow& row : FRowList) {
    size += line + 2 + row.size();
    for (const TRTFTableCell& cell : row) size += cell.Text.size();
  }
  return size;
}

void TRTFTable::AddOutPut(std::string& ABuffer, TRTFSectionList& ASectionList, int MyIndex) {
  RemoveLeadingTrailingSpacesFromTable();
  MeasureColumns();
  FPrintingFieldWidths = FFieldwidths;
  FitColumns();
  std::size_t firstCell = 0;  // of the row in FCellCharacters
  for (int r = 0; r < RowCount(); ++r) {
    const TRTFTableRow& row = FRowList[static_cast<std::size_t>(r)];
    const int* characters = FCellCharacters.data() + firstCell;
    firstCell += row.size();
    // A cell without line breaks whose characters fit its column is its only line; a row of
    // them is written as it is.
    const auto singleLine = [&](std::size_t i) {
      return FPrintingFieldWidths[i] > 0 && characters[i] >= 0 &&
             characters[i] <= FPrintingFieldWidths[i];
    };
    std::size_t singleLineCells = 0;
    while (singleLineCells < row.size() && singleLine(singleLineCells)) ++singleLineCells;
    if (singleLineCells == row.size()) {
      for (std::size_t i = 0; i < row.size(); ++i) {
        AppendCellLine(ABuffer, r, i, row[i].Text, characters[i]);
      }
      ABuffer.append("\r\n", 2);
      continue;
    }
    // The lines of each cell; kept from row to row so that their room is reused.
    std::vector<std::vector<std::string>>& cells = FCellLines;
    if (cells.size() < row.size()) cells.resize(row.size());
    std::size_t lineCount = 1;
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (singleLine(i)) {
        cells[i].resize(1);
        cells[i][0] = row[i].Text;
      } else {
        cells[i] = CellLines(row[i].Text, FPrintingFieldWidths[i]);
      }
      lineCount = std::max(lineCount, cells[i].size());
    }
    for (std::size_t k = 0; k < lineCount; ++k) {
      for (std::size_t i = 0; i < row.size(); ++i) {
        AppendCellLine(ABuffer, r, i, k < cells[i].size() ? cells[i][k] : std::string_view());
      }
      ABuffer.append("\r\n", 2);
    }
  }
}

// One line of a cell padded to its column: right and centred cells on the left.
void TRTFTable::AppendCellLine(std::string& ABuffer, int row, std::size_t cell,
                               std::string_view text) const {
  AppendCellLine(ABuffer, row, cell, text, CharacterLength(text));
}

void TRTFTable::AppendCellLine(std::string& ABuffer, int row, std::size_t cell,
                               std::string_view text, int characters) const {
  const int padding = FPrintingFieldWidths[cell] - characters;
  const TAlignment align = FCellAlign.empty() ? alLeft : CellAlignment(row, static_cast<int>(cell));
  if (align == alRight || align == alCentre) {
    ABuffer.append(static_cast<std::size_t>(std::max(padding - 1, 0)), ' ');
    ABuffer += text;
    ABuffer += ' ';
  } else {
    ABuffer += text;
    ABuffer.append(static_cast<std::size_t>(std::max(padding + 1, 0)), ' ');
  }
}

std::string TRTFTable::WriteToXML() const {
  TXMLDoc doc("html");
  TXMLNode* root = doc.Root();
  root->AttributeAdd("xmlns", kTableXHTMLNamespace);
  root->AttributeAdd("xml:lang", "en");
  TXMLNode* style = root->NodeNew("style");
  style->AttributeAdd("type", "text/css");
  style->AddTextNode(kTableXHTMLStyle);
  root->NodeNew("head")->NodeNew("title")->AddTextNode(kTableXHTMLTitle);
  TXMLNode* table = root->NodeNew("body")->NodeNew("table");
  for (int r = 0; r < RowCount(); ++r) {
    TXMLNode* tr = table->NodeNew("tr");
    tr->AttributeAdd("class", r % 2 == 1 ? "odd" : "even");
    for (const TRTFTableCell& cell : FRowList[static_cast<std::size_t>(r)]) {
      std::string text(cell.Text);
      std::erase_if(text, [](char c) { return c == '\x02' || c == '\x03'; });
      tr->NodeNew("td")->AddTextNode(text);
    }
  }
  return doc.WriteToString();
}

TRef<IDataTable> TRTFTable::DataTable(TRTFSectionList& ParentList) const {
  const int index = ParentList.Indexof(this);
  HALYARD_ASSERT(index >= 0, kTableNotInList);
  TRef<TDataTable> table = MakeRef<TDataTable>(*this, ParentList.DataTableSettings());
  table->SetTitle(kTableDefaultTitle + std::to_string(index));
  for (int i = index - 1; i >= 0 && ParentList.GetSectionType(i) != rtfTable; --i) {
    std::string text;
    ParentList.GetSection(i).AddOutPut(text, ParentList, i);
    std::erase_if(text, [](char c) {
      return c == '\x02' || c == '\x03' || c == '\r' || c == '\n' || c == ':';
    });
    text = TrimTableText(text);
    if (!text.empty()) {
      table->SetTitle(text);
      break;
    }
  }
  return table;
}

}  // namespace halyard::rtf2hl7

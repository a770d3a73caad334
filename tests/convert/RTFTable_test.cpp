// RTF tables written as fixed-width text: cells, widths, shrinking, wrapping and alignment.
#include "convert/RTFTable.h"

#include <gtest/gtest.h>

namespace halyard::rtf2hl7 {
namespace {

// Feeds a table as the converter does: "|" ends a cell, "/" ends a row, ">" right-aligns the
// cell being written, "^" is a paragraph end inside a cell.
void FeedTable(TRTFTable& table, std::string_view script) {
  std::string run;
  const auto flush = [&] {
    if (!run.empty()) table.AddText(run, otText);
    run.clear();
  };
  for (char c : script) {
    switch (c) {
      case '|': flush(); table.HandleControl("cell", ""); break;
      case '/': flush(); table.HandleControl("row", ""); break;
      case '^': flush(); table.HandleControl("par", ""); break;
      case '>': table.SetAlign(alRight); break;
      default: run += c;
    }
  }
  flush();
}

std::unique_ptr<TRTFTable> MakeTable(std::string_view script, int lineLength = 85) {
  auto table = std::make_unique<TRTFTable>(lineLength, 85);
  FeedTable(*table, script);
  return table;
}

std::string RenderTable(TRTFTable& table) {
  TRTFSectionList list(table.LineLength());
  std::string out;
  table.AddOutPut(out, list, 0);
  return out;
}

TEST(RTFTable, PrintsRowsAsFixedWidthLines) {
  struct Case {
    const char* script;
    int lineLength;
    std::string expected;
  };
  const Case cases[] = {
      {"A|B|/C|D|/", 85,
       "A B " + std::string(81, ' ') + "\r\nC D " + std::string(81, ' ') + "\r\n\r\n"},
      // A right-aligned cell is padded on the left and followed by one blank.
      {"a|>7|/b|wide|/", 10, "a   7    \r\nb wide    \r\n\r\n"},
      {" left  |  r^two |/", 10, "left r    \r\n     two  \r\n\r\n"},
      // Rows of more cells than the first had room for keep every cell's text.
      {"a|b|c|d|e|f|/1|2|3|4|5|6|7|8|/", 20,
       "a b c d e f   \r\n1 2 3 4 5 6 7 8     \r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    auto table = MakeTable(c.script, c.lineLength);
    EXPECT_EQ(RenderTable(*table), c.expected);
  }
}

// Tables whose rows and cells are kept in a section list's pool print as those on the heap:
// rows and cells added to many tables in turn (so that their room grows apart), a cell larger
// than a whole block, cells added for tab positions, rows added whole, and again after Clear.
TEST(RTFTable, PooledTablesPrintAsHeapTables) {
  const std::string scripts[] = {
      "A|B|/C|D|/",
      " left  |  r^two |/x|>7|/",
      std::string(300, 'e') + "^f|/",
      "1|2|3|4|5|6|7|8|9|/a|b|c|d|e|f|g|h|i|/",
      "",
  };
  TRTFSectionList list(85);
  for (int round = 0; round < 2; ++round) {
    list.Clear();
    std::vector<std::unique_ptr<TRTFTable>> heap;
    for (int i = 0; i < 20; ++i) {
      list.Add(list.MakeSection<TRTFTable>(85, 85));
      heap.push_back(std::make_unique<TRTFTable>(85, 85));
    }
    for (int step = 0; step < 3; ++step) {
      for (int i = 0; i < 20; ++i) {
        const std::string& script =
            scripts[static_cast<std::size_t>(i + step + round) % std::size(scripts)];
        auto& pooled = static_cast<TRTFTable&>(list.GetSection(i));
        for (TRTFTable* table : {&pooled, heap[static_cast<std::size_t>(i)].get()}) {
          if (i == round && step == 0) FeedTable(*table, std::string(33000, 'c') + "|d|/");
          // A tab-positioned cell that moves as its row grows.
          FeedTable(*table, "t|");
          table->HandleControl("specialtab", "");
          table->AddText("tabbed", otText);
          FeedTable(*table, script);
          table->AddRow({"whole", std::string(20, 'r')});
        }
      }
    }
    for (int i = 0; i < 20; ++i) {
      SCOPED_TRACE(std::to_string(round) + "/" + std::to_string(i));
      auto& pooled = static_cast<TRTFTable&>(list.GetSection(i));
      TRTFTable& onHeap = *heap[static_cast<std::size_t>(i)];
      EXPECT_EQ(pooled.RowCount(), onHeap.RowCount());
      EXPECT_EQ(pooled.Cell(0, 0), onHeap.Cell(0, 0));
      EXPECT_EQ(RenderTable(pooled), RenderTable(onHeap));
      EXPECT_EQ(pooled.WriteToXML(), onHeap.WriteToXML());
    }
  }
}

// A column is as wide as its widest trimmed cell in characters: bold markers take no room, a
// UTF-8 character or an ill-formed byte is one, a lone CR or LF is one, a CR LF parts lines.
TEST(RTFTable, MeasuresCellsInCharacters) {
  struct Case {
    std::string cell;
    int width;
  };
  const Case cases[] = {
      {"", 0},
      {"abc", 3},
      {"\x02" "ab\x03", 2},
      {"caf\xC3\xA9", 4},
      {"\xFF" "a\x02", 2},
      {"x\ry", 3},
      {"x\ny\nz", 5},
      {"  ab \t", 2},
      {"ab\r\ncdef\r\ng", 4},
      {"\x02" "abcdefghij\x03\r\n", 10},
      {"\xE2\x82\xAC\r\n\x02xy", 2},
      {std::string(40, 'w') + "\x02", 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    auto table = std::make_unique<TRTFTable>(200, 200);
    table->AddText(c.cell, otText);
    table->HandleControl("cell", "");
    table->AddText("z", otText);
    table->HandleControl("cell", "");
    table->HandleControl("row", "");
    RenderTable(*table);
    ASSERT_EQ(table->FieldWidths().size(), 3u);
    EXPECT_EQ(table->FieldWidths()[0], c.width);
  }
}

TEST(RTFTable, CountsRowsAndCells) {
  auto table = MakeTable("A|B|/C|D|/");
  EXPECT_EQ(table->RowCount(), 3);
  EXPECT_EQ(table->Width(), 3);
  EXPECT_EQ(table->Cell(1, 1), "D");
  EXPECT_EQ(table->Cell(1, 2), "");
  EXPECT_EQ(table->Cell(7, 0), "");
  EXPECT_TRUE(table->GetRow(2).empty());
}

TEST(RTFTable, ShrinksWideColumnsToTheLine) {
  auto table = MakeTable(std::string(60, 'a') + "|" + std::string(40, 'b') + "|/");
  RenderTable(*table);
  EXPECT_EQ(table->FieldWidths(), (std::vector<int>{60, 40, 0}));
  EXPECT_EQ(table->PrintingFieldWidths(), (std::vector<int>{42, 40, 0}));
  // Columns of 30 or less are never shrunk: the table is printed wider than the line.
  auto narrow = MakeTable(std::string(30, 'a') + "|" + std::string(30, 'b') + "|" +
                          std::string(30, 'c') + "|/");
  const std::string out = RenderTable(*narrow);
  EXPECT_EQ(narrow->PrintingFieldWidths(), (std::vector<int>{30, 30, 30, 0}));
  EXPECT_EQ(out.substr(0, out.find("\r\n")).size(), 94u);
}

TEST(RTFTable, WrapsLongCellsIntoTallRows) {
  auto table = MakeTable(std::string(60, 'a') + " " + std::string(50, 'b') + "|x|/");
  const std::string out = RenderTable(*table);
  // 111 is cut to 90, then by the excess of 9 to 81.
  ASSERT_EQ(table->PrintingFieldWidths(), (std::vector<int>{81, 1, 0}));
  const std::string first = std::string(60, 'a') + " ";
  EXPECT_EQ(out, first + std::string(21, ' ') + "x  \r\n" + std::string(50, 'b') +
                     std::string(32, ' ') + "   \r\n\r\n");
}

TEST(RTFTable, WrapsAtBreakCharactersNearTheWidth) {
  struct Case {
    const char* text;
    int width;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"abcdefghij", 8, {"abcdefgh", "ij"}},
      {"aaaaa,bbb,c", 8, {"aaaaa,", "bbb,c"}},
      {"one two three", 8, {"one two ", "three"}},
      {"a  b", 3, {"a b"}},
      {"abc", 0, {""}},
      {"zzzzzzzzzzzzzzzzzzzz", 6, {"zzzzzz", "zzzzzz", "zzzzzz", "zz"}},
  };
  TRTFTable table(85, 85);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_EQ(table.WordwrappedLineCount(c.text, c.width), static_cast<int>(c.lines.size()));
    for (std::size_t k = 0; k < c.lines.size(); ++k) {
      EXPECT_EQ(table.WordwrappedLineString(c.text, c.width, static_cast<int>(k)), c.lines[k]);
    }
    EXPECT_EQ(table.WordwrappedLineString(c.text, c.width, static_cast<int>(c.lines.size())), "");
  }
}

TEST(RTFTable, WritesAnXHTMLPage) {
  auto table = MakeTable("\x02x\x03");
  const std::string xml = table->WriteToXML();
  EXPECT_NE(xml.find("<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"en\">"),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<title>RTF Data extraction</title>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<tr class=\"even\"><td>x</td></tr>"), std::string::npos) << xml;
  EXPECT_EQ(xml.find("odd\""), std::string::npos) << xml;
}

}  // namespace
}  // namespace halyard::rtf2hl7

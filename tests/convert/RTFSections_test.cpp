// Paragraphs with tab stops, squeezing and alignment, and the rendering of a document's sections
// into formatted text.
#include "convert/RTFSections.h"

#include <gtest/gtest.h>

namespace halyard::rtf2hl7 {
namespace {

// Feeds a paragraph as the converter does: text runs, "\t" for a tab control.
void FeedParagraph(TRTFParagraph& paragraph, std::string_view pieces) {
  std::string run;
  for (char c : pieces) {
    if (c != '\t') {
      run += c;
      continue;
    }
    paragraph.AddText(run, otText);
    run.clear();
    paragraph.HandleControl("tab", "");
  }
  paragraph.AddText(run, otText);
}

std::unique_ptr<TRTFParagraph> MakeParagraph(std::string_view pieces, int lineLength = 85,
                                             int configuredWidth = 85,
                                             TRef<ITabManager> tabs = nullptr) {
  auto paragraph = std::make_unique<TRTFParagraph>(lineLength, configuredWidth);
  if (tabs) paragraph->AddTabmanager(tabs);
  FeedParagraph(*paragraph, pieces);
  return paragraph;
}

std::string Render(TRTFSectionItem& section) {
  TRTFSectionList list(85);
  std::string out;
  section.AddOutPut(out, list, 0);
  return out;
}

TEST(RTFParagraph, TabsPadToTheirColumnOrSqueeze) {
  TRef<ITabManager> stopAt1440 = MakeRef<TTabManager>(85);
  stopAt1440->AddTab(1440);
  struct Case {
    const char* pieces;
    TRef<ITabManager> tabs;
    const char* expected;
  };
  const Case cases[] = {
      {"Name\tSmith", nullptr, "Name Smith\r\n"},
      {"Name\tSmith", stopAt1440, "Name           Smith\r\n"},
      {"ab\tc\td", nullptr, "ab   c    d\r\n"},
      // Past the column: trailing blanks and underscores go first, one blank is kept.
      {"Address__  \tx", nullptr, "Address x\r\n"},
      {"Surname\tx", nullptr, "Surname x\r\n"},
      {"Surname \tx", nullptr, "Surname x\r\n"},
      // Then every second blank of the run at the previous tab's column.
      {"    abcdefgh\tx", nullptr, "  abcdefgh x\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pieces);
    auto paragraph = MakeParagraph(c.pieces, 85, 85, c.tabs);
    EXPECT_EQ(Render(*paragraph), c.expected);
  }
}

TEST(TabManager, StopsBecomeColumns) {
  TTabManager tabs(85);
  EXPECT_EQ(tabs.GetCharacterSizeForTab(0), 5);
  EXPECT_EQ(tabs.GetCharacterSizeForTab(2), 15);
  tabs.AddTab(0);
  EXPECT_FALSE(tabs.GetHaveRealTabs());
  tabs.AddTab(-2880);
  tabs.AddTab(1440);
  tabs.AddTab(1440);
  EXPECT_TRUE(tabs.GetHaveRealTabs());
  EXPECT_EQ(tabs.Count(), 2);
  EXPECT_EQ(tabs.GetCharacterSizeForTab(0), 15);
  EXPECT_EQ(tabs.GetCharacterSizeForTab(1), 30);
  // Past the last stop the default spacing of 680 twips goes on.
  EXPECT_EQ(tabs.GetCharacterSizeForTab(2), 2040 * 85 / 8000);
  // Past the last stop, however many tabs, the columns go on growing.
  EXPECT_EQ(tabs.GetTabstop(2000000000), 2147483647);
  // A stop beyond the widest page (22 inches) stays at its edge.
  TTabManager far(85);
  far.AddTab(999999999);
  EXPECT_EQ(far.GetCharacterSizeForTab(0), 31680 * 85 / 8000);
  TTabManager copy(85);
  copy.CopyFrom(tabs);
  EXPECT_EQ(copy.Count(), 2);
  EXPECT_FALSE(copy.GetHaveRealTabs());
  copy.AddTab(720);
  EXPECT_EQ(copy.Count(), 1);
}

TEST(RTFParagraph, LongLeftParagraphsLoseDoubleBlanksOrGetAnEmptyLine) {
  const std::string words = "Patient reviewed today with improving symptoms and no new concerns "
                            "raised by the fami";
  std::string doubled = words;
  for (std::size_t at : {7u, 17u, 24u}) doubled.insert(at, " ");
  std::string single = words + "abc";  // 85 characters and three more
  ASSERT_EQ(doubled.size(), 88u);
  ASSERT_EQ(single.size(), 88u);
  EXPECT_EQ(Render(*MakeParagraph(doubled)), words + "\r\n");
  EXPECT_EQ(Render(*MakeParagraph(single)), single + "\r\n\r\n");
  auto followed = MakeParagraph(single);
  followed->SetLineFollows(true);
  EXPECT_EQ(Render(*followed), single + "\r\n");
}

TEST(RTFParagraph, AlignsRightAndCentre) {
  struct Case {
    TAlignment align;
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {alCentre, "abc", "    abc\r\n"},
      {alRight, "abc", "        abc\r\n"},
      {alRight, "aaaa bbbb cccc", "  aaaa bbbb\r\n       cccc\r\n"},
      {alCentre, "aaaaaaaaaaaaa", "aaaaaaaaaaa\r\n    aa\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto paragraph = MakeParagraph(c.text, kRTFUnwrappedLineLength, 11);
    paragraph->SetAlign(c.align);
    EXPECT_EQ(Render(*paragraph), c.expected);
  }
}

// Letters of two bytes take one column wherever text is measured: tab padding, squeezing, the
// fit of a long paragraph, right and centred breaking; a damaged byte takes one as U+FFFD.
TEST(RTFParagraph, MeasuresTextInCharacters) {
  struct Case {
    const char* pieces;
    TAlignment align;
    int lineLength;
    const char* expected;
  };
  const Case cases[] = {
      {"N\xC3\xA9\tx", alLeft, 85, "N\xC3\xA9   x\r\n"},
      {"a\xFF\tx", alLeft, 85, "a\xEF\xBF\xBD   x\r\n"},
      {"    abcd\xC3\xA9" "fgh\tx", alLeft, 85, "  abcd\xC3\xA9" "fgh x\r\n"},
      {"\xC3\xA9\xC3\xA9  \xC3\xA9\xC3\xA9  \xC3\xA9", alLeft, 8,
       "\xC3\xA9\xC3\xA9  \xC3\xA9\xC3\xA9 \xC3\xA9\r\n"},
      {"aaaa b\xC3\xA9" "b\xC3\xA9 cccc", alRight, kRTFUnwrappedLineLength,
       "  aaaa b\xC3\xA9" "b\xC3\xA9\r\n       cccc\r\n"},
      {"\xC3\xA9\xC3\xA9\xC3\xA9 bbbbbbbb", alCentre, kRTFUnwrappedLineLength,
       "    \xC3\xA9\xC3\xA9\xC3\xA9\r\n  bbbbbbbb\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    auto paragraph = MakeParagraph(c.pieces, c.lineLength, 11);
    paragraph->SetAlign(c.align);
    EXPECT_EQ(Render(*paragraph), c.expected);
  }
  TRTFParagraph item(85, 85);
  std::string reduced;
  EXPECT_TRUE(item.CanFitToLine("\xC3\xA9  b", 3, reduced));
  EXPECT_EQ(reduced, "\xC3\xA9 b");
}

TEST(RTFSectionItem, CanFitToLine) {
  struct Case {
    const char* text;
    int width;
    bool fits;
    const char* reduced;
  };
  const Case cases[] = {
      {"a  b", 3, true, "a b"},     {"ab cd", 3, false, ""},
      {"abc", 3, true, "abc"},      {"  ab  cd  ", 6, true, " ab cd"},
      {"\x02" "ab\x03  c", 4, true, "\x02" "ab\x03 c"},
      {"  a  b", 3, true, "a b"},
      // Lines long enough to be measured in blocks, each at the least width it fits and one less.
      {"aaaa bbbb cccc dddd  eeee", 24, true, "aaaa bbbb cccc dddd eeee"},
      {"aaaa bbbb cccc dddd  eeee", 23, false, ""},
      {"   aaaa bbbb cccc dddd", 19, true, "aaaa bbbb cccc dddd"},
      {"   aaaa bbbb cccc dddd", 18, false, ""},
      // A marker before the leading blanks keeps the last of them; one after them does not.
      {"\x02   aaaa bbbb cccc dddd", 20, true, "\x02 aaaa bbbb cccc dddd"},
      {"\x02   aaaa bbbb cccc dddd", 19, false, ""},
      {"   \x02" "aaaa bbbb cccc dddd", 19, true, "\x02" "aaaa bbbb cccc dddd"},
      // Blanks on both sides of a marker are one run.
      {"aaaa \x02 bbbb cccc dddd", 19, true, "aaaa\x02 bbbb cccc dddd"},
      {"aaaa \x02 bbbb cccc dddd", 18, false, ""},
      {"aaaa__bbbb_ cccc dddd___", 19, true, "aaaa_bbbb cccc dddd"},
      {"", -1, true, ""},
      {"\x02", -1, false, ""},
  };
  TRTFParagraph item(85, 85);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string reduced = "stale";
    EXPECT_EQ(item.CanFitToLine(c.text, c.width, reduced), c.fits);
    EXPECT_EQ(reduced, c.reduced);
  }
  // Thousands of blanks and letters.
  std::string wide, narrow;
  for (int i = 0; i < 2000; ++i) {
    wide += "a  ";
    narrow += i == 0 ? "a" : " a";
  }
  std::string reduced;
  EXPECT_TRUE(item.CanFitToLine(wide, 3999, reduced));
  EXPECT_EQ(reduced, narrow);
  EXPECT_FALSE(item.CanFitToLine(wide, 3998, reduced));
  EXPECT_TRUE(item.CanFitToLine("a" + std::string(5000, ' ') + "a", 3, reduced));
  EXPECT_EQ(reduced, "a a");
}

TEST(RTFSectionList, WritesFromFirstToLastTextAndAtMostThreeEmptyLines) {
  struct Case {
    std::vector<const char*> paragraphs;
    const char* expected;
  };
  const Case cases[] = {
      {{"a", "", "", "", "", "", "", "b"}, "a\r\n\r\n\r\n\r\nb\r\n"},
      {{"", " ", "a", "", "b", "", ""}, "a\r\n\r\nb\r\n"},
      {{"", ""}, ""},
      {{"\x02\x03"}, "\x02\x03\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    TRTFSectionList list(85);
    for (const char* text : c.paragraphs) list.Add(MakeParagraph(text));
    EXPECT_EQ(list.DataString(), c.expected);
  }
}

// Sections from a list's pool sit beside sections from the heap, their memory is taken again after
// Clear, and one that outlives its list stays whole until it is deleted.
TEST(RTFSectionList, KeepsPooledSectionsWhole) {
  std::unique_ptr<TRTFParagraph> survivor;
  {
    TRTFSectionList list(85);
    for (int round = 0; round < 2; ++round) {
      list.Clear();
      for (int i = 0; i < 300; ++i) {
        auto pooled = list.MakeSection<TRTFParagraph>(85, 85);
        pooled->AddText("p" + std::to_string(i), otText);
        list.Add(std::move(pooled));
        list.Add(MakeParagraph("h" + std::to_string(i)));
      }
      const std::string text = list.DataString();
      EXPECT_EQ(list.Count(), 600);
      EXPECT_EQ(text.substr(0, 12), "p0\r\nh0\r\np1\r\n");
      EXPECT_EQ(text.substr(text.size() - 14), "\r\np299\r\nh299\r\n");
    }
    survivor = list.MakeSection<TRTFParagraph>(85, 85);
    survivor->AddText(std::string(40, 'x'), otText);
  }
  survivor->AddText("y", otText);
  EXPECT_EQ(Render(*survivor), std::string(40, 'x') + "y\r\n");
  survivor.reset();
}

// Paragraphs whose text is kept in the list's pool read as those on the heap, while they grow
// side by side, when they are squeezed at tabs, when one outgrows a whole block, when others are
// deleted beside them, and after Clear has the pool's memory taken again from the start.
TEST(RTFSectionList, PooledParagraphTextReadsAsHeapText) {
  const std::string pieces[] = {
      "",
      "short",
      std::string(95, 'a') + "\t" + std::string(200, 'b'),
      "Address__    \tx\tcaf\xC3\xA9 \xFF end",
      std::string(30000, 'w') + " " + std::string(9000, 'v'),
      "    abcdefgh\t\t\tx",
      std::string(300, ' ') + "\x02" "bold\x03",
  };
  TRTFSectionList list(85);
  for (int round = 0; round < 3; ++round) {
    list.Clear();
    std::vector<std::unique_ptr<TRTFParagraph>> heap;
    for (int i = 0; i < 60; ++i) {
      auto pooled = list.MakeSection<TRTFParagraph>(85, 85);
      heap.push_back(std::make_unique<TRTFParagraph>(85, 85));
      list.Add(std::move(pooled));
    }
    // Texts of many lengths, added a piece at a time to every paragraph in turn.
    for (int step = 0; step < 3; ++step) {
      for (int i = 0; i < list.Count(); ++i) {
        const std::string& text =
            pieces[static_cast<std::size_t>(i * 3 + step + round) % std::size(pieces)];
        FeedParagraph(static_cast<TRTFParagraph&>(list.GetSection(i)), text);
        FeedParagraph(*heap[static_cast<std::size_t>(i)], text);
      }
      list.Delete(step);
      heap.erase(heap.begin() + step);
    }
    for (int i = 0; i < list.Count(); ++i) {
      SCOPED_TRACE(std::to_string(round) + "/" + std::to_string(i));
      EXPECT_EQ(Render(list.GetSection(i)), Render(*heap[static_cast<std::size_t>(i)]));
    }
  }
}

}  // namespace
}  // namespace halyard::rtf2hl7

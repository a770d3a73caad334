// The formatted string list: tab stops, line splitting of loaded text, and the text without its
// last line break.
#include "util/ebFormattedStringList.h"

#include <gtest/gtest.h>

#include <vector>

namespace halyard {
namespace {

std::vector<std::string> Items(const TStringList& list) {
  return {list.begin(), list.end()};
}

TEST(TFormatStringList, ExpandsTabsToStopsEveryEightColumns) {
  struct Case {
    const char* text;
    const char* expanded;
  };
  const Case cases[] = {
      {"a\tb", "a       b"},
      {"\t", "        "},
      {"abcdefgh\t", "abcdefgh        "},
      {"abcdefg\tx", "abcdefg x"},
      {"a\t\tb", "a               b"},
      {"\xC3\xA9t\xC3\xA9\tx", "\xC3\xA9t\xC3\xA9     x"},  // "été" is three columns wide
      {"no tabs", "no tabs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TFormatStringList list;
    int object = 0;
    EXPECT_EQ(list.AddFormattedString(c.text, &object), 0);
    EXPECT_EQ(list[0], c.expanded);
    EXPECT_EQ(list.Objects(0), &object);
  }
}

TEST(TFormatStringList, LoadFromTextAppendsLines) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"x\ny\n", {"old", "x", "y", ""}},
      {"x\r\ny", {"old", "x", "y"}},
      {"a\rb\n\tc", {"old", "ab", "        c"}},
      {"", {"old", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TFormatStringList list;
    list.Add("old");
    list.LoadFromText(c.text);
    EXPECT_EQ(Items(list), c.lines);
  }
}

TEST(TFormatStringList, FreeTextHasNoLineBreakAfterTheLastLine) {
  TFormatStringList list;
  EXPECT_EQ(list.FreeText(), "");
  list.LoadFromText("x\ny");
  EXPECT_EQ(list.FreeText(), "x\r\ny");
  list.Add("");
  EXPECT_EQ(list.FreeText(), "x\r\ny\r\n");
}

}  // namespace
}  // namespace halyard

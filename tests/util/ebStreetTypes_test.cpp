// The street-type words: their order and count, the search for a word between blanks and the
// alternation given to the address extraction.
#include "util/ebStreetTypes.h"

#include <gtest/gtest.h>

#include "util/ebRegEx.h"

namespace halyard {
namespace {

TEST(StreetList, HoldsTheWordsUpperCasedInOrderWithTheRepeatsKept) {
  TStreetList list;
  ASSERT_EQ(list.Count(), 103);
  EXPECT_EQ(list[0], "ALLEY");
  EXPECT_EQ(list[13], "BYPA");
  EXPECT_EQ(list[14], "CAUSEWAY");
  EXPECT_EQ(list[list.Count() - 1], "YARD");
  EXPECT_EQ(list[10], "BROW");
  EXPECT_EQ(list[11], "BROW");
  EXPECT_GE(list.IndexOf("esplanande"), 0);
  for (const std::string& word : list) {
    SCOPED_TRACE(word);
    EXPECT_FALSE(word.empty());
    EXPECT_EQ(word.find(' '), std::string::npos);
    EXPECT_EQ(word.find(','), std::string::npos);
  }
}

TEST(StreetList, InStringFindsTheFirstListedWordBetweenBlanks) {
  struct Case {
    const char* text;
    bool atEnd;
    int expected;
  };
  const Case cases[] = {
      {"12 SMITH ROAD NORTH", false, 9},
      {"12 SMITH ROAD NORTH", true, 13},
      // AVENUE comes before ROAD in the list, though ROAD comes first in the text.
      {"1 ROAD X AVENUE Y", false, 9},
      {"12 SMITH ROAD", false, 0},             // no blank after the word
      {"12 smith road north", false, 0},       // case-sensitive
      {"ROAD NORTH", false, 0},                // no blank before
      {"", false, 0},
      {"5 HIGH ST LANE ", true, 14},           // LANE is listed before ST
  };
  TStreetList list;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(list.InString(c.text, c.atEnd), c.expected);
  }
}

TEST(StreetList, RegularExpressionCompilesAndMatchesEveryWord) {
  const std::string alternation = TStreetList::AsRegularExpression();
  EXPECT_EQ(alternation.rfind("ALLEY | ALLY | ", 0), 0u);
  EXPECT_EQ(alternation.substr(alternation.size() - 7), " | YARD");
  TRegEx expression("^(" + alternation + ")$");
  TStreetList list;
  for (const std::string& word : list) {
    SCOPED_TRACE(word);
    // The blanks around each bar belong to the alternatives: a word in the middle of the list
    // matches with one blank on each side, the first and last with one on their inner side.
    const bool first = word == list[0];
    const bool last = word == list[list.Count() - 1];
    const std::string subject = (first ? "" : " ") + word + (last ? "" : " ");
    EXPECT_TRUE(expression.IsMatch(subject)) << subject;
  }
  EXPECT_FALSE(expression.IsMatch(" NOWHERE "));
}

}  // namespace
}  // namespace halyard

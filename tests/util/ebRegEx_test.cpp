#include "util/ebRegEx.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Exception.h"

namespace halyard {
namespace {

TEST(TRegEx, OptionsDecideCaseAndLines) {
  struct Case {
    const char* pattern;
    unsigned options;
    const char* subject;
    bool matches;
  } cases[] = {
      {"^ab$", roNone, "ab", true},
      {"^ab$", roNone, "AB", false},
      {"^ab$", roCaseless, "AB", true},
      {"^ab$", roNone, "x\nab", false},
      {"^ab$", roMultiLine, "x\nab", true},
      // "$" alone accepts a final line break; \z does not.
      {"^ab$", roNone, "ab\n", true},
      {"\\Aab\\z", roNone, "ab\n", false},
      {"\\Aab\\z", roMultiLine, "x\nab", false},
      {"^ab$", roMultiLine | roNewlineAnyCRLF, "x\rab\r", true},
      {"b", roNone, "abc", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pattern << " on " << c.subject);
    EXPECT_EQ(TRegEx(c.pattern, c.options).IsMatch(c.subject), c.matches);
  }
}

TEST(TRegEx, GivesTheGroupsOfTheFirstMatch) {
  TRegEx regex("(\\d+)-(x)?(\\d+)");
  std::vector<std::string> groups;
  ASSERT_TRUE(regex.Match("a 12-34 56-78", groups));
  EXPECT_EQ(groups, (std::vector<std::string>{"12", "", "34"}));
  groups.clear();
  EXPECT_FALSE(regex.Match("none", groups));
  EXPECT_TRUE(groups.empty());
  EXPECT_FALSE(TRegEx("x*").Match("abc", groups, true));
  EXPECT_TRUE(TRegEx("x*").Match("abc", groups, false));
}

TEST(TRegEx, RefusesBadPatternsAndBoundsBacktracking) {
  EXPECT_EQ(TRegEx::TryCompile("(ab"), nullptr);
  EXPECT_THROW(TRegEx("(ab"), EArgumentException);
  try {
    TRegEx("a[");
  } catch (const EArgumentException& e) {
    EXPECT_EQ(e.Message().rfind("Invalid regular expression at offset 2: ", 0), 0u) << e.Message();
  }
  // Exponential backtracking stops at the limit and counts as no match.
  TRegEx catastrophic("^(a+)+$");
  EXPECT_FALSE(catastrophic.IsMatch(std::string(40, 'a') + "b"));
  EXPECT_TRUE(catastrophic.IsMatch(std::string(40, 'a')));
}

TEST(TRegEx, ToleratesInvalidUTF8InUTFMode) {
  TRegEx regex("é+", roUTF);
  EXPECT_TRUE(regex.IsMatch("\xff\xfe caf\xc3\xa9"));
  EXPECT_FALSE(regex.IsMatch("\xff\xfe cafe"));
}

}  // namespace
}  // namespace halyard

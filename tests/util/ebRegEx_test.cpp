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
  // Callers that must tell the two apart get the engine's message, and none for a plain miss.
  std::string failure = "stale";
  EXPECT_FALSE(catastrophic.IsMatch(std::string(40, 'a') + "b", failure));
  EXPECT_EQ(failure, "match limit exceeded");
  TRegExMatch match;
  EXPECT_FALSE(catastrophic.Search(std::string(40, 'a') + "b", 0, match, failure));
  EXPECT_EQ(failure, "match limit exceeded");
  EXPECT_FALSE(catastrophic.Search("b", 0, match, failure));
  EXPECT_EQ(failure, "");
  EXPECT_TRUE(catastrophic.IsMatch("aa", failure));
  EXPECT_EQ(failure, "");
}

TEST(TRegEx, ToleratesInvalidUTF8InUTFMode) {
  TRegEx regex("é+", roUTF);
  EXPECT_TRUE(regex.IsMatch("\xff\xfe caf\xc3\xa9"));
  EXPECT_FALSE(regex.IsMatch("\xff\xfe cafe"));
}


TEST(TRegEx, ModifierTextsGiveTheirOptions) {
  struct Case {
    const char* modifiers;
    unsigned expected;
  };
  const unsigned base = roUTF | roDollarEndOnly;
  const Case cases[] = {
      {"", base | roDotAll},
      {"imsr", base | roCaseless | roMultiLine | roNewlineAnyCRLF | roDotAll},
      {"i-g", base | roCaseless | roDotAll | roUngreedy},
      {"-s", base},
      {"ig", base | roCaseless | roDotAll},
      {"xyz", base | roDotAll},
  };
  for (const Case& c : cases) EXPECT_EQ(TRegExModifiers(c.modifiers), c.expected) << c.modifiers;
  // Lazy quantifiers without g; "$" at the very end only without m.
  TRegExMatch match;
  ASSERT_TRUE(TRegEx("a.*b", TRegExModifiers("-g")).Search("a1b2b", 0, match));
  EXPECT_EQ(match.Group(0), "a1b");
  EXPECT_FALSE(TRegEx("b$", TRegExModifiers("")).IsMatch("ab\n"));
  EXPECT_TRUE(TRegEx("b$", TRegExModifiers("m")).IsMatch("ab\r\nc"));
  EXPECT_TRUE(TRegEx("a.b", TRegExModifiers("")).IsMatch("a\nb"));
  EXPECT_FALSE(TRegEx("a.b", TRegExModifiers("-s")).IsMatch("a\nb"));
}

TEST(TRegEx, SearchGivesEveryGroupWithPlacesAndContinuesAfterEachMatch) {
  TRegEx regex("(x)?(\\d+)");
  TRegExMatch match;
  ASSERT_TRUE(regex.Search("ab 12 x34", 3, match));
  EXPECT_EQ(match.Groups, (std::vector<std::string>{"12", "", "12"}));
  EXPECT_EQ(match.Start(1), std::string::npos);
  EXPECT_EQ(match.Start(), 3u);
  EXPECT_EQ(match.End(), 5u);
  EXPECT_EQ(match.Group(7), "");
  EXPECT_FALSE(regex.Search("12", 3, match));
  // "^" does not match at a later offset: a consumed character is gone for the next match.
  std::vector<std::string> found;
  for (const TRegExMatch& each : TRegEx("(^|,)(\\d)(,|$)").SearchAll("1,2,3"))
    found.push_back(each.Group(2));
  EXPECT_EQ(found, (std::vector<std::string>{"1", "3"}));
  // Empty matches move on by a whole character, never into a UTF-8 sequence.
  EXPECT_EQ(TRegEx("x*", roUTF).SearchAll("\xc3\xa9\xc3\xa9").size(), 3u);
}

}  // namespace
}  // namespace halyard

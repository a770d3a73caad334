// Tests of the word wrapper: breaking at blanks, hyphenating long words, zero-width characters.
#include "util/ebWordwrapText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Exception.h"
#include "core/StringList.h"

namespace halyard {
namespace {

// Runs a fresh wrapper on each call, so no state passes from one case to the next. The lines come
// back as a vector, so one EXPECT_EQ compares their number and their content.
std::vector<std::string> Wrap(const std::string& text, int width, bool removeExistingCR = false,
                              const std::string& exclude = "") {
  TStringList lines;
  CreateWordwrapper(text, MakeCharSet(exclude), width)->Execute(lines, removeExistingCR);
  return std::vector<std::string>(lines.begin(), lines.end());
}

TEST(Wordwrapper, BreaksAndHyphenates) {
  struct Case {
    std::string name;
    std::string text;
    int width;
    std::vector<std::string> expected;
  };
  // With "aaaaaaaa " in nine of 20 columns, 11 are free, so b25 splits into 11 letters with a
  // hyphen and 14 on the next line. With "aaaaaa " in seven of 12 columns only five are free, so
  // b15 moves down whole and is split there.
  const std::string b25(25, 'b');
  const std::string b15(15, 'b');
  const Case cases[] = {
      {"fits", "short text", 20, {"short text"}},
      {"over-long word on an empty line",
       std::string(30, 'a'),
       20,
       {std::string(20, 'a') + "-", std::string(10, 'a')}},
      {"breaks keep the blank before them", "one two three", 11, {"one two ", "three"}},
      {"hyphenates into the free columns",
       "aaaaaaaa " + b25,
       20,
       {"aaaaaaaa " + std::string(11, 'b') + "-", std::string(14, 'b')}},
      {"too few free columns to hyphenate",
       "aaaaaa " + b15,
       12,
       {"aaaaaa ", std::string(11, 'b') + "-", "bbbb"}},
      {"a word of ten is never hyphenated", "aaaaa bbbbbbbbbb", 11, {"aaaaa ", "bbbbbbbbbb"}},
      {"a blank on a full line is dropped", "aaaaaaaaaaa bbb", 11, {"aaaaaaaaaaa", "bbb"}},
      {"CR LF ends lines",
       "first line\r\nsecond line text",
       11,
       {"first line", "second line", "text"}},
      {"a lone LF ends lines as well",
       "aaaa bbbb\ncccc dddd eeee",
       12,
       {"aaaa bbbb", "cccc dddd ", "eeee"}},
      {"an empty line between CRs is kept",
       "aaaa\r\rbbbb cccc dddd",
       11,
       {"aaaa", "", "bbbb cccc ", "dddd"}},
      {"a blank last line is dropped", "aaaa bbbb cc\r   ", 11, {"aaaa bbbb ", "cc"}},
      {"a word of eleven after ten columns",
       "aaaa bbbb " + std::string(11, 'c'),
       11,
       {"aaaa bbbb ", std::string(11, 'c')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The default leaves existing breaks in the text, so the CR and LF cases test them as line
    // ends.
    EXPECT_EQ(Wrap(c.text, c.width), c.expected);
  }
}

// The letter used here takes two bytes in UTF-8. Fifteen of them are 30 bytes, and a cut counted
// in bytes could fall inside a character.
TEST(Wordwrapper, CountsCharactersNotBytes) {
  std::string word;
  for (int i = 0; i < 15; ++i) word += "\xC3\xA9";
  std::string first, second;
  for (int i = 0; i < 11; ++i) first += "\xC3\xA9";
  for (int i = 0; i < 4; ++i) second += "\xC3\xA9";
  EXPECT_EQ(Wrap(word, 11), (std::vector<std::string>{first + "-", second}));
  // Eleven characters in thirteen bytes fit a line of eleven.
  EXPECT_EQ(Wrap("caf\xC3\xA9s caf\xC3\xA9s", 11),
            (std::vector<std::string>{"caf\xC3\xA9s caf\xC3\xA9s"}));
  // "café café " counts ten characters, and "au" would make twelve, one over the width, so the
  // break falls after the blank.
  EXPECT_EQ(Wrap("caf\xC3\xA9 caf\xC3\xA9 au", 11),
            (std::vector<std::string>{"caf\xC3\xA9 caf\xC3\xA9 ", "au"}));
}

TEST(Wordwrapper, ExistingLineBreaksCanBeRemovedFirst) {
  // CR and LF together are one break and give one blank, not two.
  EXPECT_EQ(Wrap("one\r\ntwo", 20, true), (std::vector<std::string>{"one two"}));
  // Only a break followed by a blank or another break adds no blank of its own.
  EXPECT_EQ(Wrap("one \ntwo\n", 20, true), (std::vector<std::string>{"one  two"}));
  EXPECT_EQ(Wrap("one\n two\r\n", 20, true), (std::vector<std::string>{"one two"}));
  // Without removal, a text that fits as a whole (3 + 2 + 3 = 8 of 20 characters) comes back as
  // one line with its break still inside.
  EXPECT_EQ(Wrap("one\r\ntwo", 20, false), (std::vector<std::string>{"one\r\ntwo"}));
  // An empty text gives no lines at all, not one empty line.
  EXPECT_TRUE(Wrap("", 20).empty());
}

TEST(Wordwrapper, ZeroWidthCharactersNeverCauseABreak) {
  // The string has 22 characters, but only the 20 letters count against the width.
  const std::string marked = "\x02" + std::string(20, 'a') + "\x03";
  EXPECT_EQ(Wrap(marked, 20, false, "\x02\x03"), (std::vector<std::string>{marked}));
  // The literals are split because a hex escape takes in every hex digit after it, and "a" and "c"
  // are hex digits. The visible text is 14 columns, so it breaks after the second blank, and the
  // mark before "cccc" stays on the first line.
  EXPECT_EQ(Wrap("\x02"
                 "aaaa\x03 bbbb \x02"
                 "cccc\x03",
                 11, false, "\x02\x03"),
            (std::vector<std::string>{"\x02"
                                      "aaaa\x03 bbbb \x02",
                                      "cccc\x03"}));
}

TEST(Wordwrapper, LineLengthMustExceedTen) {
  // The message is checked as well as the type, so the exception is caught by hand. The width is
  // refused on creation, before any Execute.
  try {
    CreateWordwrapper("text", TCharSet(), 10);
    FAIL();
  } catch (const EAssertionFailed& e) {
    EXPECT_NE(e.Message().find("Line length must be > 10 chars"), std::string::npos);
  }
  // Eleven is the smallest width accepted.
  EXPECT_NO_THROW(CreateWordwrapper("text", TCharSet(), 11));
}

TEST(WordwrapText, JoinsLinesWithCRLF) {
  EXPECT_EQ(WordwrapText("short", 20), "short");
  EXPECT_EQ(WordwrapText("one two three", 11), "one two \r\nthree");
  const std::string marked = "\x02" + std::string(20, 'a') + "\x03";
  // No exclusion set is passed, yet the two marks take no width here either.
  EXPECT_EQ(WordwrapText(marked, 20), marked);
  const std::string wrapped = WordwrapText("alpha beta gamma delta epsilon", 11);
  // "alpha beta " fills all 11 columns and keeps its blank. "gamma delta" is also 11 long, so the
  // blank after it meets a full line and is dropped.
  EXPECT_EQ(wrapped, "alpha beta \r\ngamma delta\r\nepsilon");
}

}  // namespace
}  // namespace halyard

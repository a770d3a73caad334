// Tests of the free text routines (splitting, finding, filters, case, padding, words, address
// lines) and of the file-name, whole-file and stream routines.
#include "util/ebString.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Exception.h"
#include "core/Streams.h"
#include "core/StringList.h"

namespace halyard {
namespace {

std::vector<std::string> Items(const TStringList& list) {
  return std::vector<std::string>(list.begin(), list.end());
}

TEST(ExtractLineFromString, ReturnsTheWholeLineAroundAPosition) {
  const std::string text = "ab\r\ncd\nef";
  struct Case {
    std::string text;
    int pos;
    std::string expected;
  };
  const Case cases[] = {
      {text, 1, "ab"}, {text, 2, "ab"}, {text, 5, "cd"},     {text, 6, "cd"},
      {text, 8, "ef"}, {text, 9, "ef"}, {"ab\rcd", 4, "cd"}, {"x", 1, "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pos);
    EXPECT_EQ(ExtractLineFromString(c.text, c.pos), c.expected);
  }
}

TEST(ExtractLineFromString, RaisesForTerminatorsAndPositionsOutsideTheText) {
  const std::string text = "ab\r\ncd\nef";
  for (int pos : {3, 4, 7}) {
    SCOPED_TRACE(pos);
    try {
      ExtractLineFromString(text, pos);
      FAIL();
    } catch (const EExtractLineFromStringPosIsLineTerminator& e) {
      EXPECT_EQ(e.Message(), "Position is a line terminator");
      EXPECT_EQ(e.ClassName(), "EExtractLineFromStringPosIsLineTerminator");
    }
  }
  for (int pos : {0, -1, 10}) {
    SCOPED_TRACE(pos);
    try {
      ExtractLineFromString(text, pos);
      FAIL();
    } catch (const EExtractLineFromStringPosIsOutOfRange& e) {
      EXPECT_EQ(e.Message(), "Position is out of range");
    }
  }
  EXPECT_THROW(ExtractLineFromString("", 1), EExtractLineFromString);
}

TEST(Splitters, SplitAtTextAndLastText) {
  struct Case {
    std::string s, sep;
    bool last;
    bool found;
    std::string left, right;
  };
  const Case cases[] = {
      {"a=b=c", "=", false, true, "a", "b=c"}, {"a=b=c", "=", true, true, "a=b", "c"},
      {"a::b", "::", false, true, "a", "b"},   {"abc", "=", false, false, "abc", ""},
      {"abc", "=", true, false, "abc", ""},    {"=x", "=", false, true, "", "x"},
      {"x=", "=", true, true, "x", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.s + (c.last ? " last" : " first"));
    std::string left = "old", right = "old";
    const bool found =
        c.last ? SplitAtLastText(c.s, c.sep, left, right) : SplitAtText(c.s, c.sep, left, right);
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(right, c.right);
  }
  std::string left, right;
  EXPECT_FALSE(SplitAt("abc", 0, 1, left, right));
  EXPECT_EQ(left, "abc");
  EXPECT_TRUE(SplitAt("abcde", 3, 2, left, right));
  EXPECT_EQ(left, "ab");
  EXPECT_EQ(right, "e");
}

TEST(Splitters, SplitInThreeAndFourAssignEveryPart) {
  struct Case {
    std::string s;
    bool found3;
    std::string a, b, c;
  };
  const Case cases[] = {
      {"a|b|c", true, "a", "b", "c"},
      {"a|b|c|d", true, "a", "b", "c|d"},
      {"a|b", false, "a", "b", ""},
      {"abc", false, "abc", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.s);
    std::string a = "x", b = "x", cc = "x";
    EXPECT_EQ(SplitInThree(c.s, "|", a, b, cc), c.found3);
    EXPECT_EQ(a, c.a);
    EXPECT_EQ(b, c.b);
    EXPECT_EQ(cc, c.c);
  }
  std::string a, b, c, d = "x";
  EXPECT_TRUE(SplitInFour("1|2|3|4|5", "|", a, b, c, d));
  EXPECT_EQ(a + b + c + d, "1234|5");
  d = "x";
  EXPECT_FALSE(SplitInFour("1|2|3", "|", a, b, c, d));
  EXPECT_EQ(c, "3");
  EXPECT_EQ(d, "");
  d = "x";
  EXPECT_FALSE(SplitInFour("1|2", "|", a, b, c, d));
  EXPECT_EQ(b, "2");
  EXPECT_EQ(c, "");
  EXPECT_EQ(d, "");
}

TEST(Splitters, FetchTokenConsumesItsInput) {
  std::string s = "a;b";
  EXPECT_EQ(FetchToken(s, ';'), "a");
  EXPECT_EQ(s, "b");
  EXPECT_EQ(FetchToken(s, ';'), "b");
  EXPECT_EQ(s, "");
  std::string t = "one::two";
  EXPECT_EQ(FetchTokenText(t, "::"), "one");
  EXPECT_EQ(t, "two");
}

TEST(Splitters, SplitToListDropsOnlyAnEmptyLastItem) {
  struct Case {
    std::string s;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"a,,b", {"a", "", "b"}}, {"a,b,", {"a", "b"}}, {"", {}}, {",", {""}}, {"abc", {"abc"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.s);
    TStringList list;
    list.Add("stale");
    SplitToList(c.s, ',', &list);
    EXPECT_EQ(Items(list), c.expected);
    SplitToList(',', c.s, &list);
    EXPECT_EQ(Items(list), c.expected);
  }
  TStringList list;
  SplitToListAtText("a<>b<>", "<>", &list);
  EXPECT_EQ(Items(list), (std::vector<std::string>{"a", "b"}));
  EXPECT_THROW(SplitToList("a", ',', nullptr), EAssertionFailed);
  EXPECT_THROW(SplitToListAtText("a", ",", nullptr), EAssertionFailed);
}

TEST(Splitters, SplitByDelimitersAppendsEveryPiece) {
  TStringList list;
  list.Add("kept");
  SplitByDelimiters("a,b;;c", ",;", list);
  EXPECT_EQ(Items(list), (std::vector<std::string>{"kept", "a", "b", "", "c"}));
  SplitByDelimiters("", ",", list);
  EXPECT_EQ(list.Count(), 5);
  TStringList words;
  SplitByDelimiters("x\xC2\xA7y,z", "\xC2\xA7,", words);  // a two-byte delimiter
  EXPECT_EQ(Items(words), (std::vector<std::string>{"x", "y", "z"}));
}

TEST(FindingAndExtracting, BeforeAndAfterCharacters) {
  EXPECT_EQ(TextBeforeChar('.', "a.b.c"), "a");
  EXPECT_EQ(TextBeforeLastChar('.', "a.b.c"), "a.b");
  EXPECT_EQ(TextBeforeChar('.', "abc"), "abc");
  EXPECT_EQ(TextBeforeStr("--", "a--b"), "a");
  EXPECT_EQ(TextBeforeEquals("name=value"), "name");
  EXPECT_EQ(TextAfterChar('.', "abc"), "");
  EXPECT_EQ(TextAfterLastChar('.', "abc"), "abc");
  EXPECT_EQ(TextAfterLastChar('.', "a.b.c"), "c");
  EXPECT_EQ(TextAfterDot("file.txt"), "txt");
  EXPECT_EQ(TextAfterEquals("a=b=c"), "b=c");
  EXPECT_EQ(LastPosOf("aa", "aaa"), 2);
  EXPECT_EQ(LastPosOf("x", "aaa"), 0);
  EXPECT_EQ(CountCharOccurrences("a,b,,c", ","), 3);
  EXPECT_EQ(CountCharOccurrences("\xC3\xA9t\xC3\xA9", "\xC3\xA9"), 2);
  EXPECT_THROW(CountCharOccurrences("abc", "ab"), EAssertionFailed);
  EXPECT_THROW(CountCharOccurrences("abc", ""), EAssertionFailed);
}

TEST(FindingAndExtracting, FirstLines) {
  EXPECT_EQ(FirstLineOf("one\r\ntwo"), "one");
  EXPECT_EQ(FirstLineOf("one\rtwo"), "one");
  EXPECT_EQ(FirstLineTrimmed("  one \ntwo"), "one");
  struct Case {
    std::string s;
    int n;
    std::string expected;
  };
  const Case cases[] = {
      {"a\r\nb\nc", 2, "a\r\nb\n"},
      {"a\r\nb\nc", 1, "a\r\n"},
      {"a\rb\nc", 1, "a\rb\n"},  // a lone CR is no break
      {"a\nb", 5, "a\nb"},
      {"a\nb", 0, ""},
      {"a\nb", -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(FirstLines(c.s, c.n), c.expected);
  }
}

TEST(TextPredicates, CharacterClassTests) {
  EXPECT_FALSE(IsAllDigits(""));
  EXPECT_TRUE(IsAllDigits("0123"));
  EXPECT_FALSE(IsAllDigits("12a"));
  EXPECT_TRUE(IsAllLetters(""));
  EXPECT_FALSE(IsAllLetters("ab\xC3\xA9"));  // letters are ASCII only
  EXPECT_TRUE(IsDigitsDotsSpaces(""));
  EXPECT_TRUE(IsDigitsDotsSpaces("12.5 3"));
  EXPECT_TRUE(IsNumericText("-1.5", false));
  EXPECT_FALSE(IsNumericText("", false));
  EXPECT_TRUE(IsNumericText("", true));
  EXPECT_TRUE(ContainsAsciiLetter("12a"));
  EXPECT_TRUE(ContainsAnyChar("abc", "xyc"));
  EXPECT_FALSE(ContainsAnyChar("abc", ""));
  EXPECT_FALSE(HasInvalidNameChars("O'Neil-Smith Jr"));
  EXPECT_TRUE(HasInvalidNameChars("Smith2"));
  EXPECT_FALSE(HasInvalidNameChars(""));
  char32_t bad = 0;
  EXPECT_TRUE(AllCharsInSet("abba", MakeCharSet("ab"), bad));
  EXPECT_FALSE(AllCharsInSet("ab\xE2\x82\xAC", MakeCharSet("ab"), bad));
  EXPECT_EQ(bad, char32_t{0x20AC});
}

TEST(TextPredicates, TrueTextAndPrefixes) {
  for (const char* yes : {"1", "j", "Yes", "true", "T"}) EXPECT_TRUE(IsTrueText(yes)) << yes;
  for (const char* no : {"", "0", "no", "false"}) EXPECT_FALSE(IsTrueText(no)) << no;
  EXPECT_TRUE(StartsWithText("Hello", "", true));
  EXPECT_TRUE(StartsWithText("Hello", "hel", false));
  EXPECT_FALSE(StartsWithText("Hello", "hel", true));
  EXPECT_FALSE(StartsWithText("He", "Hel", false));
  EXPECT_TRUE(EndsWithStr("report.txt", ".txt"));
  EXPECT_FALSE(EndsWithStr("report.txt", ".TXT"));
  EXPECT_TRUE(SameTextAt("LLO", "hello", 3));
  EXPECT_FALSE(SameTextAt("llo", "hello", 4));
  EXPECT_FALSE(SameTextAt("", "hello", 1));
  EXPECT_FALSE(SameTextAt("h", "hello", 0));
  EXPECT_TRUE(MatchesAnyString("B", {"a", "b"}, false));
  EXPECT_FALSE(MatchesAnyString("B", {"a", "b"}, true));
}

TEST(Filters, KeepTheirCharacterClasses) {
  struct Case {
    std::string (*filter)(std::string_view);
    std::string input;
    std::string expected;
  };
  const Case cases[] = {
      {DigitsOnly, "(02) 9555-1234", "0295551234"},
      {NumericCharsOnly, "a1b2", "12"},
      {DialableCharsOnly, "*31# 0400", "*31#0400"},
      {ExtractSignedDigits, "-12a3", "-123"},
      {ExtractSignedDigits, "1-2", "12"},
      {ExtractLetters, "a1\xC3\xA9-b", "ab"},
      {HexDigitsOnly, "0x1Fg", "01F"},
      {KeepAsciiText, "a\x01\tb\xC3\xA9", "a\tb"},
      {KeepEmailAddressChars, "Jo Smith <jo.smith_1@x-y.com>", "JoSmithjo.smith_1@x-y.com"},
      {KeepAS2NameChars, "a b!c\"d\\e", "abcde"},
      {RemoveSpaces, " a b ", "ab"},
      {CollapseDoubledBackslashes, "\\\\server\\\\share\\x", "\\server\\share\\x"},
      {CollapseWhitespace, "  a  \t b\t\tc  ", "a b\tc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(c.filter(c.input), c.expected);
  }
  EXPECT_EQ(AlphaNumericOnly("a-b c", true, '_'), "ab_c");
  EXPECT_EQ(AlphaNumericOnly("a-b c", false, '_'), "abc");
  EXPECT_EQ(KeepCharsInSet("ab\xC3\xA9"
                           "c",
                           MakeCharSet("ac\xE9")),
            "a\xC3\xA9"
            "c");
  EXPECT_EQ(StripChars("a\xC3\xA9-b", "\xC3\xA9-"), "ab");
  EXPECT_EQ(RemoveChars("abc", "b"), "ac");
  EXPECT_EQ(CollapseDoubledChar("a//b///c", '/'), "a/b/c");
}

TEST(CaseConversion, ProperCaseAndTitles) {
  struct Case {
    std::string (*convert)(std::string_view);
    std::string input;
    std::string expected;
  };
  const Case cases[] = {
      {ProperCase, "o'neil-smith (jnr)", "O'neil-Smith (Jnr)"},
      {ProperCase, "JOHN SMITH/jones", "John Smith/Jones"},
      {CleanTitleCase, "  mary-jane o'neil (jnr) ", "Maryjane Oneil (Jnr)"},
      {CleanTitleCase, "unit 4/12 caf\xC3\xA9 st", "Unit 4/12 Caf St"},
      {UnderscoreNameToTitle, "QLD_PATH_ID", "Qld Path ID"},
      {UnderscoreNameToTitle, "_A__bcd_", "A Bcd"},
      {UnderscoreNameToTitle, "  plain  ", "plain"},
      {SplitCamelCase, "PatientName", "Patient Name"},
      {SplitCamelCase, "ABcDef", "ABc Def"},
      {SplitCamelCase, "MyName", "MyName"},
      {SplitCamelCase, "eForm", "eForm"},
      {SplitCamelCase, "HL7Message", "HL7Message"},
      {SplitCamelCase, "", ""},
      {SplitCamelCase, "lowerCaseWords", "lower Case Words"},
      {SplitCamelCase, "\xC3\xA9tatNom", "\xC3\xA9tat Nom"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(c.convert(c.input), c.expected);
  }
  EXPECT_EQ(CapitaliseFirst("  smith ", true), "Smith");
  EXPECT_EQ(CapitaliseFirst(" smith", false), " smith");
  EXPECT_EQ(UpperCaseAsciiChar('q'), 'Q');
  EXPECT_EQ(LowerCaseAsciiChar('Q'), 'q');
  EXPECT_EQ(LowerCaseAsciiChar('1'), '1');
}

TEST(TrimAndPad, Trimming) {
  EXPECT_EQ(TrimLeadingSpaces("  \ta "), "\ta ");
  EXPECT_EQ(TrimTrailingSpaces(" a\t  "), " a\t");
  EXPECT_EQ(TrimTrailingLineBreaks("a\r\n\n"), "a");
  EXPECT_EQ(TrimTrailingChar("a//", '/'), "a");
  EXPECT_EQ(StripLeadingChar("00120", '0'), "120");
  EXPECT_EQ(TrimChar("--a-b--", '-'), "a-b");
  EXPECT_EQ(TrimChar("---", '-'), "");
  EXPECT_EQ(TrimTrailingChars("abc.;.", ".;"), "abc");
  EXPECT_EQ(TrimTrailingChars(".;", ".;"), "");
  EXPECT_EQ(TrimTrailingChars("ab\xC3\xA9\xC3\xA9", "\xC3\xA9"), "ab");
  EXPECT_EQ(RemoveTrailingRepeats("a&nbsp;&nbsp;", "&nbsp;"), "a");
  EXPECT_EQ(RemoveTrailingRepeats("&nbsp;a", "&nbsp;"), "&nbsp;a");
}

TEST(TrimAndPad, PaddingCountsCharacters) {
  EXPECT_EQ(PadLeft("12345", 3, '0'), "12345");
  EXPECT_EQ(PadLeftZeros("7", 3), "007");
  EXPECT_EQ(PadRightSpaces("ab", 4), "ab  ");
  EXPECT_EQ(PadRightChar("\xC3\xA9", 3, '.'), "\xC3\xA9..");
  EXPECT_EQ(RepeatChar(3, '*'), "***");
  EXPECT_EQ(Spaces(0), "");
  EXPECT_EQ(Spaces(-2), "");
}

TEST(TrimAndPad, Affixes) {
  EXPECT_EQ(IncludeTrailingChar("", '/'), "");
  EXPECT_EQ(IncludeTrailingChar("a", '/'), "a/");
  EXPECT_EQ(IncludeTrailingChar("a/", '/'), "a/");
  EXPECT_EQ(IncludeTrailingBackslash("C:"), "C:\\");
  EXPECT_EQ(RemovePrefix("http://x", "http://"), "x");
  EXPECT_EQ(RemovePrefix("x", "http://"), "x");
  EXPECT_EQ(RemoveSuffix("file.txt", ".txt"), "file");
  EXPECT_EQ(EnsurePrefix("x", "/"), "/x");
  EXPECT_EQ(EnsurePrefix("/x", "/"), "/x");
  struct Case {
    std::string input, expected;
  };
  for (const Case& c :
       std::vector<Case>{{"", ""}, {"/", ""}, {"a/b/", "/a/b"}, {"a\\", "/a"}, {"/a", "/a"}}) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(NormalizeURLPath(c.input), c.expected);
  }
}

TEST(Replacing, ReplaceAndEscape) {
  EXPECT_EQ(ReplaceAll("a.b.c", ".", "::"), "a::b::c");
  EXPECT_EQ(ReplaceChar("a.b", '.', '/'), "a/b");
  EXPECT_EQ(ReplaceChars("a-b_c\xC3\xA9", "-_\xC3\xA9", ' '), "a b c ");
  EXPECT_EQ(ReplaceLineBreakChars("a\r\nb\nc", "<br>"), "a<br><br>b<br>c");
  EXPECT_EQ(ReplaceLineBreakChars("a\rb", "\n"), "a\nb");
  bool found = false;
  EXPECT_EQ(RemoveFirstTextIgnoreCase("Mr SMITH smith", "smith", found), "Mr  smith");
  EXPECT_TRUE(found);
  EXPECT_EQ(RemoveFirstTextIgnoreCase("abc", "x", found), "abc");
  EXPECT_FALSE(found);
  EXPECT_EQ(PercentEscapeKey("a=b"), "a%3Db");
  EXPECT_EQ(PercentEscapeKey("[50%]\r\n"), "%5B50%25%5D%0D%0A");
  EXPECT_EQ(PercentEscapeKey("caf\xC3\xA9"), "caf\xC3\xA9");
}

TEST(Joining, JoinsListsAndArrays) {
  TStringList list;
  EXPECT_EQ(JoinWithAnd(nullptr), "");
  EXPECT_EQ(JoinWithAnd(&list), "");
  list.Add("a");
  EXPECT_EQ(JoinWithAnd(&list), "a");
  list.Add("b");
  EXPECT_EQ(JoinWithAnd(&list), "a and b");
  list.Add("c");
  EXPECT_EQ(JoinWithAnd(&list), "a, b and c");
  EXPECT_EQ(JoinStrings(&list, "|"), "a|b|c");
  EXPECT_EQ(JoinStrings(nullptr, "|"), "");
  EXPECT_EQ(JoinStringArray({"a", "", "b"}, ",", true), "a,b");
  EXPECT_EQ(JoinStringArray({"a", "", "b"}, ",", false), "a,,b");
}

TEST(Words, ConvertIntegerToWords) {
  struct Case {
    int n;
    std::string expected;
  };
  const Case cases[] = {
      {0, "Zero"},
      {7, "Seven"},
      {10, "Ten"},
      {15, "Fifteen"},
      {20, "Twenty"},
      {21, "Twenty One"},
      {115, "One Hundred Fifteen"},
      {1000, "One Thousand"},
      {1015, "One Thousand Fifteen"},
      {1100, "One Thousand One Hundred"},
      {12345, "Twelve Thousand Three Hundred Forty Five"},
      {100000, "One Hundred Thousand"},
      {512345, "Five Hundred Twelve Thousand Three Hundred Forty Five"},
      {999999, "Nine Hundred Ninety Nine Thousand Nine Hundred Ninety Nine"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(ConvertIntegerToWords(c.n), c.expected);
  }
}

TEST(Words, ConvertIntegerToWordsRaisesOutsideItsRange) {
  struct Case {
    int n;
    std::string message;
  };
  const Case cases[] = {
      {1000000, "ConvertIntegerToWords: Integer \"1000000\" not within range \"0 - 999999\"."},
      {-1, "ConvertIntegerToWords: Integer \"-1\" not within range \"0 - 999999\"."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    try {
      ConvertIntegerToWords(c.n);
      FAIL();
    } catch (const EQDException& e) {
      EXPECT_EQ(e.Message(), c.message);
      EXPECT_EQ(e.ClassName(), "EQDException");
    }
  }
}

TEST(Words, FormatByteSize) {
  struct Case {
    std::int64_t size;
    int decimals;
    std::string expected;
  };
  const Case cases[] = {
      {0, 2, "0 B"},
      {512, 2, "512 B"},
      {1023, 2, "1023 B"},
      {1024, 2, "1 KB"},
      {1536, 2, "1.5 KB"},
      {1100, 2, "1.07 KB"},
      {std::int64_t{3} << 30, 2, "3 GB"},
      {std::int64_t{5} << 20, 2, "5 MB"},
      {(std::int64_t{5} << 40) / 4, 2, "1.25 TB"},
      {1536, 0, "2 KB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    EXPECT_EQ(FormatByteSize(c.size, c.decimals), c.expected);
  }
}

TEST(Words, SmallConversions) {
  EXPECT_EQ(PluralSuffix(0), "s");
  EXPECT_EQ(PluralSuffix(1), "");
  EXPECT_EQ(PluralSuffix(2), "s");
  EXPECT_EQ(BoolToUpperText(true), "TRUE");
  EXPECT_EQ(BoolToUpperText(false), "FALSE");
  EXPECT_EQ(StrToIntDefault("42", 7), 42);
  EXPECT_EQ(StrToIntDefault("4x", 7), 7);
  EXPECT_EQ(CheckDigitChar(9), '9');
  EXPECT_EQ(CheckDigitChar(10), 'A');
  EXPECT_EQ(CheckDigitChar(17), 'H');
  EXPECT_EQ(CheckDigitChar(18), 'J');
  EXPECT_EQ(CheckDigitChar(21), 'P');
  EXPECT_EQ(CheckDigitChar(31), 'Z');
  EXPECT_EQ(CheckDigitChar(32 + 18), 'J');  // only the low five bits count
  static constexpr const char* kNames[] = {"ltNone", "ltError", "ltInfo"};
  EXPECT_EQ(SafeEnumName(1, kNames), "ltError");
  EXPECT_EQ(SafeEnumName(7, kNames), "ltNone");
  EXPECT_EQ(SafeEnumName(-1, kNames), "ltNone");
}

TEST(Words, FillMonthNamesAndFileLinkRTF) {
  TStringList list;
  list.Add("stale");
  FillMonthNames(&list);
  ASSERT_EQ(list.Count(), 12);
  EXPECT_EQ(list[0], "January");
  EXPECT_EQ(list[11], "December");
  EXPECT_EQ(reinterpret_cast<std::intptr_t>(list.Objects(8)), 9);
  EXPECT_THROW(FillMonthNames(nullptr), EAssertionFailed);

  const std::string rtf = FileLinkRTF("LINK");
  EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang3081{\\fonttbl", 0), 0u);
  EXPECT_NE(rtf.find("\\fs20 Link to File:\\par\\parLINK\\ulnone\\f0\\fs20\\par\\par\\par}"),
            std::string::npos);
}

TEST(AddressLines, FormatAddressLine) {
  struct Case {
    std::string input, expected;
  };
  const Case cases[] = {
      {"12 main st, st kilda", "12 Main St St Kilda"},
      {"3/14 beach rd.", "3/14 Beach Road"},
      {"7 ally way", "7 Alley Way"},
      {"PO box 12", "P O Box 12"},
      {"12 Smith St.", "12 Smith Street"},
      {"St Kilda Rd", "St Kilda Road"},
      {"12.5 high st", "12.5 High Street"},
      {"  4  o'connell   cres ", "4 O'connell Crescent"},
      {"'the grange', 1 hill pde", "'The Grange' 1 Hill Parade"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(FormatAddressLine(c.input), c.expected);
  }
}

TEST(AddressLines, ExpandStreetType) {
  EXPECT_EQ(ExpandStreetType(" cds "), "Cul-de-sac");
  EXPECT_EQ(ExpandStreetType("Tce"), "Terrace");
  EXPECT_EQ(ExpandStreetType("BLVD"), "Boulevard");
  EXPECT_EQ(ExpandStreetType("Kilda"), "Kilda");
}

// ---------------------------------------------------------------------------------------------
// File names, files and streams

TEST(FileNames, SetFileExtension) {
  struct Case {
    std::string fileName, ext, expected;
  };
  const Case cases[] = {
      {"report.final.txt", "pdf", "report.final.pdf"},
      {"report.final.txt", "", "report"},
      {"report", "pdf", "report.pdf"},
      {"report", "", "report"},
      {"/data/v1.2/report", "pdf", "/data/v1.2/report.pdf"},
      {"/data/v1.2/report.txt", "pdf", "/data/v1.2/report.pdf"},
      // A dot in a folder name never cuts the path.
      {"/data/v1.2/report.txt", "", "/data/v1.2/report"},
      {"/data/v1.2/report", "", "/data/v1.2/report"},
      {"/data/v1.2/report.tar.gz", "", "/data/v1.2/report"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileName + " / " + c.ext);
    EXPECT_EQ(SetFileExtension(c.fileName, c.ext), c.expected);
  }
}

TEST(FileNames, ClassLibraryFileNameParts) {
  EXPECT_EQ(ExtractFilePath("/a/b.c/d.txt"), "/a/b.c/");
  EXPECT_EQ(ExtractFilePath("d.txt"), "");
  EXPECT_EQ(ExtractFileName("/a/b.c/d.txt"), "d.txt");
  EXPECT_EQ(ExtractFileExt("/a/b.c/d.txt"), ".txt");
  EXPECT_EQ(ExtractFileExt("/a/b.c/d"), "");
  EXPECT_EQ(ChangeFileExt("/a/b.c/d", ".log"), "/a/b.c/d.log");
  EXPECT_EQ(ChangeFileExt("/a/b.c/d.txt", ""), "/a/b.c/d");
  EXPECT_EQ(ExtractFileNameWithoutExt("/a/b.c/report.final.txt"), "report.final");
  EXPECT_EQ(ExtractFileNameWithoutExt("/a/b.c/"), "");
  EXPECT_EQ(JoinPath("/data", "x.ini"), "/data/x.ini");
  EXPECT_EQ(JoinPath("/data/", "x.ini"), "/data/x.ini");
}

TEST(FileNames, InvalidCharactersAreRemoved) {
  EXPECT_EQ(RemoveInvalidFileNameChars("a<b>:c/d\\e|f?g*h\"i\x01j k"), "abcdefghij k");
  EXPECT_EQ(RemoveInvalidFileNameCharsAndSpaces("my file?.txt"), "myfile.txt");
  EXPECT_EQ(MakeSafeFileName("<Smith> report/1"), "[Smith] report1");
  EXPECT_EQ(MakeSafeFileName("caf\xC3\xA9.txt"), "caf\xC3\xA9.txt");
}

// A private folder for one test, removed afterwards.
class FileRoutinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "halyard-ebString-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string Path(const std::string& name) const { return folder_ + "/" + name; }

  std::string folder_;
};

TEST_F(FileRoutinesTest, StringsRoundTripInTheirEncodings) {
  const std::string text = "caf\xC3\xA9 \xE2\x82\xAC";  // café €
  SaveStringToFile(Path("utf8.txt"), text);
  EXPECT_EQ(LoadFileToAnsiString(Path("utf8.txt")), text);  // UTF-8, no byte-order mark
  EXPECT_EQ(LoadFileToString(Path("utf8.txt"), teUTF8), text);

  SaveStringToFile(Path("ansi.txt"), text, teWindows1252);
  EXPECT_EQ(LoadFileToAnsiString(Path("ansi.txt")), "caf\xE9 \x80");
  EXPECT_EQ(LoadFileToString(Path("ansi.txt")), text);  // Windows-1252 when none is given

  SaveStringToFile(Path("utf16.txt"), "ab", teUTF16LE);
  EXPECT_EQ(LoadFileToAnsiString(Path("utf16.txt")), std::string("a\0b\0", 4));
}

TEST_F(FileRoutinesTest, AByteOrderMarkDecidesTheEncoding) {
  WriteAnsiStringToFile(Path("bom8.txt"),
                        "\xEF\xBB\xBF"
                        "abc\xC3\xA9");
  EXPECT_EQ(LoadFileToString(Path("bom8.txt")), "abc\xC3\xA9");
  WriteAnsiStringToFile(Path("bom16.txt"), std::string("\xFF\xFE"
                                                       "a\0b\0",
                                                       6));
  EXPECT_EQ(LoadFileToString(Path("bom16.txt"), teWindows1252), "ab");
  WriteAnsiStringToFile(Path("bom16be.txt"), std::string("\xFE\xFF\0a\0b", 6));
  EXPECT_EQ(LoadFileToString(Path("bom16be.txt")), "ab");
}

TEST_F(FileRoutinesTest, BytesAndEmptyFiles) {
  const std::vector<std::uint8_t> bytes = {0, 1, 0xFF, 10};
  SaveBytesToFile(Path("bytes.bin"), bytes);
  EXPECT_EQ(LoadFileToBytes(Path("bytes.bin")), bytes);
  WriteAnsiStringToFile(Path("empty.txt"), "");
  EXPECT_TRUE(std::filesystem::exists(Path("empty.txt")));
  EXPECT_EQ(LoadFileToString(Path("empty.txt")), "");
  SaveStringToFile(Path("bytes.bin"), "x");  // truncates
  EXPECT_EQ(LoadFileToBytes(Path("bytes.bin")), (std::vector<std::uint8_t>{'x'}));
}

TEST_F(FileRoutinesTest, MissingFilesRaiseTheStreamErrors) {
  EXPECT_THROW(LoadFileToString(Path("missing.txt")), EFOpenError);
  EXPECT_THROW(LoadFileToBytes(Path("missing.txt")), EFOpenError);
  EXPECT_THROW(LoadFileToAnsiString(Path("missing.txt")), EFOpenError);
  EXPECT_THROW(SaveStringToFile(Path("no/such/folder.txt"), "x"), EFCreateError);
}

TEST(Streams, StringToStreamReplacesTheContent) {
  TMemoryStream stream;
  StringToStream("old content", stream);
  StringToStream("caf\xC3\xA9", stream, teLatin1);
  EXPECT_EQ(stream.Size(), 4);
  EXPECT_EQ(stream.Position(), 4);
  EXPECT_EQ(StreamToBytes(stream), (std::vector<std::uint8_t>{'c', 'a', 'f', 0xE9}));
  EXPECT_EQ(StreamToString(stream, teLatin1), "caf\xC3\xA9");
  EXPECT_EQ(StreamToString(stream), "caf\xC3\xA9");  // Windows-1252 agrees for é
}

TEST(Streams, LargeTextsAreCopiedWhole) {
  const std::string text(3 * 1024 * 1024 + 17, 'q');
  TMemoryStream stream;
  StringToStream(text, stream);
  EXPECT_EQ(stream.Size(), static_cast<std::int64_t>(text.size()));
  EXPECT_EQ(StreamToString(stream, teUTF8), text);
}

TEST(Streams, StreamToStringReadsFromTheStart) {
  TMemoryStream stream;
  stream.WriteBuffer(
      "\xEF\xBB\xBF"
      "abc",
      6);
  EXPECT_EQ(stream.Position(), 6);
  EXPECT_EQ(StreamToString(stream), "abc");
  TStringStream stringStream("own text");
  stringStream.SetPosition(4);
  EXPECT_EQ(StreamToString(stringStream, teUTF16LE), "own text");
}

}  // namespace
}  // namespace halyard

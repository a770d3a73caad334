// Scalar text conversions: number text both ways, the normal form of numbers, and unescaping of
// string bodies from lexeme text and from bytes.
#include "json/JSONTextConvert.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <locale>

#include "core/Exception.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// Runs tables of input and expected output through the scalar conversion functions: number
// clean-up, double to text and back, the number grammar check, and string unescaping from text and
// from raw bytes. Loops put the current row's text in a SCOPED_TRACE, so a failure names its row.
// The float table sits in ExpectFloatTexts because two tests share it, one with the locale as it
// stands and one under a comma locale. The second changes process-wide locale state and has to put
// it back for the tests that follow.
TEST(NormalizeJSONNumber, KeepsTheNormalForm) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // Leading zeros go from the integer part and the exponent but one digit stays, so "000" gives
  // "0" and "1E-00" gives "1E-0"; zeros after the point are kept. Missing integer digits read as
  // 0, except before an exponent, where "e3" gives "1e3". Reading stops at the first character
  // that does not fit, so "12abc" gives "12".
  const Case cases[] = {
      {"-0012.50", "-12.50"}, {"007", "7"},       {"0", "0"},         {".5", "0.5"},
      {"-.5", "-0.5"},        {"1e05", "1e5"},    {"2E+007", "2E+7"}, {"e3", "1e3"},
      {"+", "+0"},            {"abc", "0"},       {"12abc", "12"},    {"1.", "1."},
      {"  42", "42"},         {"-0", "-0"},       {"000", "0"},       {"1E-00", "1E-0"},
      {"", "0"},              {"0.000", "0.000"}, {"-", "-0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(NormalizeJSONNumber(c.text), c.expected);
  }
}

void ExpectFloatTexts() {
  struct Case {
    double value;
    const char* expected;
  };
  // Fifteen significant digits decide the form: 123456789012345 has fifteen and stays plain, while
  // 1234567890123456 has sixteen and is rounded to 1.23456789012346E15. On the small side 0.0001
  // stays plain and 0.00001 turns into 1E-5. Negative zero loses its sign.
  const Case cases[] = {
      {100, "100"},
      {0.1, "0.1"},
      {0.0001, "0.0001"},
      {0.00001, "1E-5"},
      {1e20, "1E20"},
      {1.0 / 3, "0.333333333333333"},
      {9007199254740992.0, "9.00719925474099E15"},
      {0.1 + 0.2, "0.3"},
      {-12.5, "-12.5"},
      {0, "0"},
      {-0.0, "0"},
      {123456789012345.0, "123456789012345"},
      {1234567890123456.0, "1.23456789012346E15"},
      {12345678901234567.0, "1.23456789012346E16"},
      {-1.5e-300, "-1.5E-300"},
      {1234.5678, "1234.5678"},
      {std::numeric_limits<double>::quiet_NaN(), "NAN"},
      {std::numeric_limits<double>::infinity(), "INF"},
      {-std::numeric_limits<double>::infinity(), "-INF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(JSONFloatToStr(c.value), c.expected);
  }
  EXPECT_EQ(JSONFloatToStrExact(0.1), "0.10000000000000001");
  EXPECT_DOUBLE_EQ(JSONStrToFloat("1234.5"), 1234.5);
}

TEST(JSONFloatToStr, GeneralFormWithFifteenDigits) { ExpectFloatTexts(); }

// A user locale with "," as its decimal separator must change neither direction.
TEST(JSONFloatToStr, IgnoresTheUsersLocale) {
  // Groups of three with "." between them: a conversion that followed this locale would give
  // 1.234,5678 for 1234.5678.
  struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
  };
  const std::locale oldGlobal = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
  // Copied into a string because a later setlocale call may overwrite the text behind the returned
  // pointer.
  const std::string oldC = std::setlocale(LC_ALL, nullptr);
  // setlocale returns null for a locale that is not installed, so the first name that works ends
  // the loop. With none installed, just the C++ global locale differs during the run.
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"})
    if (std::setlocale(LC_ALL, name)) break;
  ExpectFloatTexts();
  // The checks in ExpectFloatTexts are non-fatal, so a failing row still gets here and both
  // locales are restored.
  std::setlocale(LC_ALL, oldC.c_str());
  std::locale::global(oldGlobal);
}

TEST(JSONStrToFloat, ReadsDecimalTextWithFullStopOnly) {
  struct Case {
    const char* text;
    double expected;
  };
  const Case cases[] = {{"1.5", 1.5}, {" -2.25e2 ", -225}, {"+7", 7}, {"1E-5", 1e-5}, {".5", 0.5},
                        {"1.", 1},    {"0", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_DOUBLE_EQ(JSONStrToFloat(c.text), c.expected);
  }
  // The whole text has to be a number, so "1.2.3" and "1 000" fail instead of giving their first
  // part. INF is refused too, although JSONFloatToStr writes it for infinity.
  for (const char* text : {"1,5", "abc", "", "1e", "1.2.3", "1 000", "NaN", "INF", "0x10"}) {
    SCOPED_TRACE(text);
    ExpectRaises<EConvertError>([&] { JSONStrToFloat(text); },
                                std::string("'") + text + "' is not a valid floating point value");
  }
}

TEST(IsJSONNumberText, AcceptsExactlyTheGrammarsNumbers) {
  for (const char* text : {"0", "-0", "12", "1.5", "-0.5e-3", "1E+7", "1e5"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(IsJSONNumberText(text));
  }
  // "1." and "+0" are results NormalizeJSONNumber can give, yet they fail here: its normal form is
  // wider than the JSON grammar.
  for (const char* text : {"", "+1", "01", "1.", ".5", "1e", "-", "1.e5", "NAN", "INF", "+0"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(IsJSONNumberText(text));
  }
}

TEST(JSONUnescape, ReplacesEscapesUpToTheClosingQuote) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {R"("\u00e9")", "\xC3\xA9"},
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
      {R"("\ud83dx")", "\xEF\xBF\xBD" "x"},           // lone high surrogate
      {R"("\ude00")", "\xEF\xBF\xBD"},                // lone low surrogate
      {R"("\ud83d\u0041")", "\xEF\xBF\xBD" "A"},
      {R"("a\"b\\c\/d")", "a\"b\\c/d"},
      {R"("\b\f\n\r\t")", "\b\f\n\r\t"},
      {R"("\q")", ""},                                // unknown escape dropped with its backslash
      {R"("\u00E9")", "\t"},                          // "E" is no digit: 0, 0, 9 remain
      {R"("ab"cd")", "ab"},
      {"no quotes", "no quotes"},
      {R"("\u12")", "\x12"},                          // the text ends inside the escape
      {"\"\xC3\xA9\"", "\xC3\xA9"},
      {std::string("\"a\\u0000b\""), std::string("a\0b", 3)},
      {"\"\\\xC3\xA9x\"", "x"},                   // an escaped non-ASCII character is dropped whole
      {"\"\\u0\xC3\xA9" "41\"", "A"},              // and counts as one of the four digits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(JSONUnescape(c.text), c.expected);
  }
}

TEST(JSONUTF8ToString, DecodesBytesWithTheByteRules) {
  struct Case {
    std::string bytes;
    std::string expected;
  };
  // A cut-off sequence gives one U+FFFD, not one per byte, as in F0 9F 98. After the invalid lead
  // C0, the byte AF is read afresh and becomes U+00AF. A zero byte ends the text like a closing
  // quote.
  const Case cases[] = {
      {"\x22\x63\xC3\xA9\x22", "c\xC3\xA9"},
      {"\xC3", "\xEF\xBF\xBD"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},       // four-byte sequences decode
      {"\x5C\x75\x30\x30\x34\x31", "A"},
      {"\xA9", "\xC2\xA9"},                           // lone continuation byte as Latin-1
      {"\xC0\xAF", "\xEF\xBF\xBD\xC2\xAF"},
      {"\xC1\x80", "\xEF\xBF\xBD\xC2\x80"},
      {"\xF8\x41", "\xEF\xBF\xBD" "A"},
      {"\xE2\x82", "\xEF\xBF\xBD"},                   // three-byte lead takes its one byte along
      {"\xE2", "\xEF\xBF\xBD"},
      {"\xF0\x9F\x98", "\xEF\xBF\xBD"},
      {"\xE2\x82\xAC", "\xE2\x82\xAC"},
      {"ab\"cd", "ab"},
      {std::string("ab\0cd", 5), "ab"},
      {std::string("\0ab", 3), ""},
      {"", ""},
      {"\\ud83d\\ude00", "\xF0\x9F\x98\x80"},
      {"\\u00", std::string("\0", 1)},
      {"\\n\\/", "\n/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    EXPECT_EQ(JSONUTF8ToString(c.bytes.data(), c.bytes.size()), c.expected);
  }
  // The count bounds the read even where the bytes go on.
  EXPECT_EQ(JSONUTF8ToString("abcdef", 3), "abc");
}

}  // namespace
}  // namespace halyard

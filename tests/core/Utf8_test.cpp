// UTF-8 code points: decoding of well-formed and ill-formed input, counting, cutting and the
// Latin case mapping.
#include "core/Utf8.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/StrCase.h"

namespace halyard {
namespace {

std::vector<char32_t> CodePoints(std::string_view text) {
  std::vector<char32_t> result;
  for (char32_t codePoint : TUtf8CodePoints(text)) result.push_back(codePoint);
  return result;
}

constexpr char32_t R = kReplacementCharacter;

TEST(Utf8, DecodesWellFormedAndReplacesEachMaximalIllFormedPart) {
  struct Case {
    const char* Name;
    std::string Bytes;
    std::vector<char32_t> Expected;
    bool Valid;
  };
  const Case cases[] = {
      {"ascii", "Az", {'A', 'z'}, true},
      {"two-byte", "\xC3\xA9", {0xE9}, true},
      {"three-byte euro", "\xE2\x82\xAC", {0x20AC}, true},
      {"four-byte emoji", "\xF0\x9F\x98\x80", {0x1F600}, true},
      {"range ends",
       "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF4\x8F\xBF\xBF",
       {0x7F, 0x80, 0x7FF, 0x800, 0xFFFF, 0x10FFFF},
       true},
      {"stray continuation", "a\x80z", {'a', R, 'z'}, false},
      {"overlong two-byte", "\xC0\x80", {R, R}, false},
      {"overlong three-byte", "\xE0\x80\x80", {R, R, R}, false},
      {"encoded surrogate", "\xED\xA0\x80", {R, R, R}, false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}, false},
      {"invalid lead", "\xF5\xFF", {R, R}, false},
      {"truncated three-byte keeps next char", "\xE2\x82x", {R, 'x'}, false},
      {"truncated four-byte at end", "x\xF0\x9F\x98", {'x', R}, false},
      {"lead interrupted by lead", "\xC3\xC3\xA9", {R, 0xE9}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(CodePoints(c.Bytes), c.Expected);
    EXPECT_EQ(Utf8IsValid(c.Bytes), c.Valid);
    EXPECT_EQ(Utf8Length(c.Bytes), c.Expected.size());
  }
}

TEST(Utf8, IteratorReportsByteOffsetsAndSizes) {
  const std::string text = "a\xC3\xA9\x80\xF0\x9F\x98\x80";
  std::vector<std::size_t> offsets, sizes;
  std::vector<bool> valid;
  for (auto it = TUtf8CodePoints(text).begin(); it != TUtf8CodePoints(text).end(); ++it) {
    offsets.push_back(it.Offset());
    sizes.push_back(it.Size());
    valid.push_back(it.Valid());
  }
  EXPECT_EQ(offsets, (std::vector<std::size_t>{0, 1, 3, 4}));
  EXPECT_EQ(sizes, (std::vector<std::size_t>{1, 2, 1, 4}));
  EXPECT_EQ(valid, (std::vector<bool>{true, true, false, true}));
}

TEST(Utf8, EncodesEveryLengthAndReplacesWhatIsNotACharacter) {
  for (char32_t codePoint : {0x0u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xFFFFu, 0x10000u, 0x10FFFFu}) {
    SCOPED_TRACE(static_cast<unsigned>(codePoint));
    const std::string encoded = Utf8Encode(codePoint);
    ASSERT_TRUE(Utf8IsValid(encoded));
    std::size_t pos = 0;
    EXPECT_EQ(Utf8DecodeNext(encoded, pos), codePoint);
    EXPECT_EQ(pos, encoded.size());
  }
  EXPECT_EQ(Utf8Encode(0x20AC), "\xE2\x82\xAC");
  EXPECT_EQ(Utf8Encode(0xD800), "\xEF\xBF\xBD");
  EXPECT_EQ(Utf8Encode(0xDFFF), "\xEF\xBF\xBD");
  EXPECT_EQ(Utf8Encode(0x110000), "\xEF\xBF\xBD");
  EXPECT_EQ(Utf8Sanitize("a\xFFz\xC3\xA9"), "a\xEF\xBF\xBDz\xC3\xA9");
}

TEST(Utf8, TruncatesByCodePoints) {
  struct Case {
    std::string Text;
    std::size_t Max;
    std::string Expected;
  };
  const std::string mixed = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";  // a é € 😀 z
  const Case cases[] = {
      {mixed, 0, ""},
      {mixed, 1, "a"},
      {mixed, 2, "a\xC3\xA9"},
      {mixed, 3, "a\xC3\xA9\xE2\x82\xAC"},
      {mixed, 4, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {mixed, 5, mixed},
      {mixed, 99, mixed},
      {"\x80\x80x", 2, "\x80\x80"},
      {"", 3, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Max);
    EXPECT_EQ(Utf8Truncate(c.Text, c.Max), c.Expected);
  }
  EXPECT_EQ(Utf8Length(mixed), 5u);
}

TEST(Utf8, CountsUTF16CodeUnits) {
  struct Case {
    std::string Text;
    std::size_t Expected;
  };
  const Case cases[] = {
      {"", 0},
      {"abc", 3},
      {"a\xC3\xA9\xE2\x82\xAC", 3},      // two- and three-byte sequences: one unit each
      {"\xF0\x9F\x98\x80z", 3},           // above U+FFFF: a surrogate pair
      {"\x80\xC3", 2},                     // ill-formed bytes: one U+FFFD each
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(Utf16Length(c.Text), c.Expected);
  }
}

TEST(Utf8, TruncatesByBytesWithoutSplittingASequence) {
  struct Case {
    std::string Text;
    std::size_t MaxBytes;
    std::string Expected;
  };
  const std::string mixed = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";  // 1+2+3+4+1 bytes
  const Case cases[] = {
      {mixed, 0, ""},
      {mixed, 1, "a"},
      {mixed, 2, "a"},
      {mixed, 3, "a\xC3\xA9"},
      {mixed, 4, "a\xC3\xA9"},
      {mixed, 5, "a\xC3\xA9"},
      {mixed, 6, "a\xC3\xA9\xE2\x82\xAC"},
      {mixed, 7, "a\xC3\xA9\xE2\x82\xAC"},
      {mixed, 9, "a\xC3\xA9\xE2\x82\xAC"},
      {mixed, 10, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {mixed, 11, mixed},
      {mixed, 50, mixed},
      // Stray continuation bytes are units of their own and may be cut between.
      {"ab\x80\x80\x80\x80\x80", 5, "ab\x80\x80\x80"},
      // A truncated sequence ends where its bytes end; the cut may fall right after it.
      {"\xE2\x82xyz", 3, "\xE2\x82x"},
      {"\xE2\x82xyz", 1, ""},
      // An overlong lead is one unit by itself.
      {"\xC0\x80x", 1, "\xC0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.MaxBytes);
    EXPECT_EQ(Utf8TruncateBytes(c.Text, c.MaxBytes), c.Expected);
  }
}

TEST(Utf8, CopiesByCodePointsFromAOneBasedStart) {
  const std::string text = "\xC3\xA9t\xC3\xA9!";  // été!
  EXPECT_EQ(Utf8Copy(text, 1, 2), "\xC3\xA9t");
  EXPECT_EQ(Utf8Copy(text, 3, 10), "\xC3\xA9!");
  EXPECT_EQ(Utf8Copy(text, 5, 1), "");
  EXPECT_EQ(Utf8Copy(text, 0, 1), "\xC3\xA9");
  EXPECT_EQ(Utf8Advance(text, 2, 2), 5u);
}

TEST(Utf8, MapsCaseOfLatinLetters) {
  struct Case {
    char32_t Letter;
    char32_t Upper;
    char32_t Lower;
  };
  const Case cases[] = {
      {'a', 'A', 'a'},        // ASCII
      {'Z', 'Z', 'z'},        // ASCII
      {'@', '@', '@'},        // not a letter
      {0xE9, 0xC9, 0xE9},     // é
      {0xC9, 0xC9, 0xE9},     // É
      {0xDF, 0xDF, 0xDF},     // ß has no one-letter capital
      {0xFF, 0x178, 0xFF},    // ÿ
      {0x178, 0x178, 0xFF},   // Ÿ
      {0xD7, 0xD7, 0xD7},     // ×
      {0xF7, 0xF7, 0xF7},     // ÷
      {0xB5, 0xB5, 0xB5},     // µ stays in the Latin range
      {0x131, 'I', 0x131},    // dotless ı
      {0x130, 0x130, 'i'},    // dotted İ
      {0x101, 0x100, 0x101},  // ā
      {0x142, 0x141, 0x142},  // ł
      {0x148, 0x147, 0x148},  // ň
      {0x14B, 0x14A, 0x14B},  // ŋ
      {0x153, 0x152, 0x153},  // œ
      {0x161, 0x160, 0x161},  // š
      {0x17E, 0x17D, 0x17E},  // ž
      {0x17D, 0x17D, 0x17E},  // Ž
      {0x138, 0x138, 0x138},  // ĸ has no capital
      {0x149, 0x149, 0x149},  // ŉ has no one-letter capital
      {0x17F, 'S', 0x17F},    // long s
      {0x3B1, 0x3B1, 0x3B1},  // Greek is outside the mapped range
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.Letter));
    EXPECT_EQ(CodePointUpper(c.Letter), c.Upper);
    EXPECT_EQ(CodePointLower(c.Letter), c.Lower);
  }
}

TEST(Utf8, LatinExtendedAPairsMapBothWays) {
  // Every capital lowers to a letter that capitalises back to it, and the other way round;
  // the exceptions are the dotted/dotless i and the long s, which map into ASCII.
  for (char32_t c = 0xC0; c <= 0x17F; ++c) {
    if (c == 0x130 || c == 0x131 || c == 0x17F) continue;
    SCOPED_TRACE(static_cast<unsigned>(c));
    const char32_t upper = CodePointUpper(c);
    const char32_t lower = CodePointLower(c);
    EXPECT_TRUE(upper == c || lower == c);
    EXPECT_EQ(CodePointLower(upper), upper == c ? lower : c);
    EXPECT_EQ(CodePointUpper(lower), lower == c ? upper : c);
  }
}

TEST(Utf8, ConvertsTextCaseAndKeepsIllFormedBytes) {
  EXPECT_EQ(Utf8UpperCase("café straße ÿ"), "CAFÉ STRAßE Ÿ");
  EXPECT_EQ(Utf8LowerCase("ÉTÉ Ÿ"), "été ÿ");
  EXPECT_EQ(Utf8UpperCase("a\xFF\xC3z"), "A\xFF\xC3Z");
  EXPECT_EQ(Utf8UpperCase("\xC4\xB1"), "I");  // ı
  EXPECT_EQ(Utf8LowerCase("\xC4\xB0"), "i");  // İ
}

TEST(Utf8, ComparesTextIgnoringLatinCase) {
  struct Case {
    std::string A;
    std::string B;
    int Sign;
  };
  const Case cases[] = {
      {"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89", 0},  // été / ÉTÉ
      {"\xC3\xBF", "\xC5\xB8", 0},                    // ÿ / Ÿ
      {"straße", "STRASSE", 1},                       // ß is not "SS"
      {"\xC4\xB1", "I", 1},                           // ı is not I
      {"\xC4\xB0", "i", 1},                           // İ is not i
      {"\xC5\xBF", "s", 0},                           // long s folds to s
      {"abc", "ABD", -1},
      {"ab", "ABC", -1},
      {"", "", 0},
      {"a_", "AZ", 1},  // ASCII orders as CompareText: folded to capitals
      {"\xC3\xA9", "f", 1},
      {"\xFF", "\xFE", 1},  // ill-formed bytes compare by value
      {"\xFF", "\xF4\x8F\xBF\xBF", 1},
      {"a\x80", "A\x80", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.A + " / " + c.B);
    const int result = Utf8CompareText(c.A, c.B);
    EXPECT_EQ((result > 0) - (result < 0), c.Sign);
    const int reversed = Utf8CompareText(c.B, c.A);
    EXPECT_EQ((reversed > 0) - (reversed < 0), -c.Sign);
    EXPECT_EQ(Utf8SameText(c.A, c.B), c.Sign == 0);
  }
}

TEST(Utf8, OrdersAsciiTextAsCompareText) {
  const char* words[] = {"", "a", "A", "ab", "a_", "a[", "aZ", "Z", "_", "1", "~", "a b"};
  for (const char* a : words) {
    for (const char* b : words) {
      SCOPED_TRACE(std::string(a) + " / " + b);
      const int expected = CompareText(a, b);
      const int actual = Utf8CompareText(a, b);
      EXPECT_EQ((actual > 0) - (actual < 0), (expected > 0) - (expected < 0));
    }
  }
}

}  // namespace
}  // namespace halyard

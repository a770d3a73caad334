// Look-alikes for characters a target character set lacks, and RTF hexadecimal escapes.
#include "util/UnicodeCharMap.h"

#include <gtest/gtest.h>

namespace halyard {
namespace {

// The same text gives different results per target, because only characters the target lacks are
// replaced. Windows-1252 has the euro sign and keeps it, while ISO 8859-1 does not and gets "E".
// The en space U+2002 is dropped for all three targets.
TEST(UnicodeCharMap, TransliteratesPerTarget) {
  struct Case {
    TTransliterationTarget target;
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {ttASCII, "5 \u00B0 \u00B1 2 \u00B5g", "5 (degree) +/- 2 ug"},
      {ttWindows1252, "5 \u00B0 \u00B1 2 \u00B5g", "5 \u00B0 \u00B1 2 \u00B5g"},
      {ttISO8859_1, "\u20AC5", "E5"},
      {ttWindows1252, "\u20AC5", "\u20AC5"},
      {ttASCII, "A\u2002B", "AB"},
      {ttWindows1252, "A\u2002B", "AB"},
      {ttISO8859_1, "A\u2002B", "AB"},
      {ttWindows1252, "x \u2264 3 \u263B", "x <= 3 :-)"},
      {ttISO8859_1, "\u2122 \u0153", "(TM) oe"},
      {ttASCII, "\u215B cup", "(1/8) cup"},
      // A character outside every map and a damaged sequence pass as they are.
      {ttASCII, "\u00E9 \xC3", "\u00E9 \xC3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TransliterateText(c.target, c.text), c.expected);
    // Expected text equal to the input means nothing had to be replaced, so the need for
    // transliteration follows from the same table.
    EXPECT_EQ(NeedsTransliteration(c.target, c.text), std::string(c.text) != c.expected);
  }
}

// True means that the target's map holds a replacement. False does not mean that the target has
// the character: U+00E9 is not in ASCII, yet no map lists it.
TEST(UnicodeCharMap, MapsHoldWhatEachCodePageLacks) {
  struct Case {
    char32_t character;
    bool ascii, windows1252, latin1;
  };
  const Case cases[] = {
      {0x00A9, true, false, false},  {0x20AC, true, false, true},
      {0x2002, true, true, true},    {0x02DC, true, false, true},
      {0x263A, true, true, true},    {0x00E9, false, false, false},
      {'A', false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.character));
    EXPECT_EQ(HasTransliteration(ttASCII, c.character), c.ascii);
    EXPECT_EQ(HasTransliteration(ttWindows1252, c.character), c.windows1252);
    EXPECT_EQ(HasTransliteration(ttISO8859_1, c.character), c.latin1);
  }
  // A failed lookup must empty the output, so the string starts with text that would show if it
  // were left alone.
  std::string replacement = "stale";
  EXPECT_FALSE(TryGetTransliteration(ttWindows1252, 0x00A9, replacement));
  EXPECT_EQ(replacement, "");
  EXPECT_TRUE(TryGetTransliteration(ttISO8859_1, 0x2030, replacement));
  EXPECT_EQ(replacement, "(0/00)");
}

// The round trip puts a question mark where transliteration would look for a look-alike: U+2264
// becomes "?" here, but "<=" in TransliterateText.
TEST(UnicodeCharMap, RoundTripPutsTheSubstituteForWhatTheCodePageLacks) {
  EXPECT_EQ(RoundTripThroughCharset(ttASCII, "caf\u00E9"), "caf?");
  EXPECT_EQ(RoundTripThroughCharset(ttWindows1252, "\u20AC\u2264"), "\u20AC?");
  EXPECT_EQ(RoundTripThroughCharset(ttISO8859_1, "\u20AC\u00E9"), "?\u00E9");
}

// With substitution on, a character outside ASCII becomes its look-alike, or "?" if it has none:
// a9 gives "(C)", e9 gives "?". Byte 80 is the euro sign of Windows-1252, hence "E". Of the
// control characters tried, only the carriage return survives; tab, 00, 1F and 7f give empty text.
TEST(UnicodeCharMap, HexEscapes) {
  struct Case {
    const char* digits;
    bool substitute;
    const char* expected;
  };
  const Case cases[] = {
      {"e9", false, "\u00E9"}, {"e9", true, "?"},   {"a9", true, "(C)"},
      {"a9", false, "\u00A9"}, {"80", true, "E"},   {"41", true, "A"},
      {"0d", true, "\r"},      {"09", true, ""},    {"7f", false, ""},
      {"00", false, ""},       {"1F", true, ""},    {"20", false, " "},
      // Digits that are not hexadecimal stand for no character.
      {"zz", false, ""},       {"g1", true, ""},    {"", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.digits) + (c.substitute ? " substituted" : ""));
    EXPECT_EQ(RTFHexEscapeToText(c.digits, c.substitute), c.expected);
  }
}

}  // namespace
}  // namespace halyard

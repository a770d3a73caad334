// Reading ADL text: file bytes to text, the choice of dialect and the 1.2 rewriting, the ADL
// date format.
#include "archetype/adl/ADLText.h"

#include <gtest/gtest.h>

#include "core/Exception.h"

namespace halyard::adl {
namespace {

// A byte order mark decides first. Without one the input counts as UTF-8 only when it is valid to
// its last byte; otherwise each byte becomes the code point of the same number, so 0x82 in the cut
// sequence turns into U+0082, written C2 82, and not into the Windows-1252 quotation mark.
TEST(ADLTextTest, FileBytesDecodeByMarkThenUTF8ThenLatin1AndEndAtNUL) {
  struct Case {
    const char* Name;
    std::string Bytes;
    std::string Text;
  };
  // Inputs with a NUL inside are built with an explicit length (6, 5 or 8), since a plain literal
  // would end at the first NUL. The literals are split after \xBF and \xFE because a following "a"
  // would be read as one more hex digit.
  const Case cases[] = {
      {"UTF-8 mark dropped", "\xEF\xBB\xBF" "archetype \xCE\xB1", "archetype \xCE\xB1"},
      {"UTF-16 LE mark", std::string("\xFF\xFE" "a\0\xB1\x03", 6), "a\xCE\xB1"},
      {"UTF-16 BE mark", std::string("\xFE\xFF\0a\x03\xB1", 6), "a\xCE\xB1"},
      {"valid UTF-8 kept", "caf\xC3\xA9", "caf\xC3\xA9"},
      {"not UTF-8: Latin-1", "caf\xE9 x", "caf\xC3\xA9 x"},
      {"overlong form is not UTF-8", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
      {"cut sequence at the end is not UTF-8", "ab\xE2\x82", "ab\xC3\xA2\xC2\x82"},
      {"cut at first NUL", std::string("ab\0cd", 5), "ab"},
      {"UTF-16 cut at first NUL character", std::string("\xFF\xFEx\0\0\0y\0", 8), "x"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeADLBytes(c.Bytes), c.Text) << c.Name;
}

TEST(ADLTextTest, PrepareADL12TextRewritesEmptyValuesAndUseNodeLinesKeepingLineEnds) {
  // The first six bytes are the UTF-8 mark EF BB BF after a needless Latin-1 decoding and
  // re-encoding, and they are dropped as the plain mark is. A use_node line loses its comment and
  // trailing blanks only where a path follows the word at the start of the line.
  const std::string text =
      "\xC3\xAF\xC2\xBB\xC2\xBF" "archetype\n"
      "description\n"
      "  language = <[ISO_639-1::en]>\r\n"
      "  language = <[ISO_639-1::de]>\r"
      "  copyright = <>\n"
      "definition\n"
      "    use_node ELEMENT items[at0001]/value  -- a comment  \n"
      "    use_node ELEMENT items[at0002]/   \n"
      "  use_node\n"
      "x use_node y";
  // "language" attributes stay as written (the lexer reads "language =" as a name), and so do
  // the line ends, which strings over several lines keep.
  EXPECT_EQ(PrepareADL12Text(text),
            "archetype\n"
            "description\n"
            "  language = <[ISO_639-1::en]>\r\n"
            "  language = <[ISO_639-1::de]>\r"
            "  copyright = <\"\">\n"
            "definition\n"
            "    use_node ELEMENT items[at0001]/value\n"
            "    use_node ELEMENT items[at0002]/\n"
            "  use_node\n"
            "x use_node y");
  EXPECT_EQ(PrepareADL12Text(""), "");
  EXPECT_EQ(PrepareADL12Text("\xEF\xBB\xBF" "a"), "a");
  // A quoted value that runs over lines with mixed ends comes back byte for byte; quotes are put
  // in for the bare <> only.
  EXPECT_EQ(PrepareADL12Text("a = <\"one\r\ntwo\nthree\">\r\n"), "a = <\"one\r\ntwo\nthree\">\r\n");
}

TEST(ADLTextTest, DialectIsDetectedOrTakenAsGiven) {
  // The 1.1 marker is found even though it is nested in the value of another attribute.
  const std::string marked11 =
      "archetype\ndescription\n original_author = <\"adl_version = <\"1.1\">\">\ndefinition\n";
  const std::string language12 = "archetype\nlanguage = <x>\ndefinition\n";
  // Having "language" after "definition", or no "definition" at all, still gives 1.2, but the text
  // is expected back as it went in.
  const std::string lateLanguage = "archetype\ndefinition\nlanguage = <x>\n";
  const std::string noDefinition = "archetype\nlanguage = <x>\n";
  struct Case {
    std::string Text;
    std::string Version;
    std::string Dialect;
    bool Rewritten;
  };
  const Case cases[] = {
      {marked11, "autodetect", "1.1", false},
      {marked11, "AUTODETECT", "1.1", false},
      {marked11, "1.2", "1.2", false},
      {language12, "Autodetect", "1.2", true},
      {language12, "1.2", "1.2", false},
      {language12, "1.1", "1.1", false},
      {lateLanguage, "Autodetect", "1.2", false},
      {noDefinition, "Autodetect", "1.2", false},
  };
  for (const Case& c : cases) {
    const TADLDialectChoice choice = ChooseADLDialect(c.Text, c.Version);
    EXPECT_EQ(choice.Version, c.Dialect) << c.Version << " " << c.Text;
    EXPECT_EQ(choice.Text, c.Rewritten ? PrepareADL12Text(c.Text) : c.Text) << c.Text;
  }
  // The version must match as a whole: a trailing blank, a prefix of "autodetect" and an empty
  // string are refused, though the text itself could be detected.
  for (const char* bad : {"1.1 ", "1.3", "", "Auto"}) {
    try {
      ChooseADLDialect(language12, bad);
      ADD_FAILURE() << bad;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "Unknown ADL Version") << bad;
    }
  }
}

TEST(ADLTextTest, DatesAreWrittenTheADLWayAndFormatSettingsKeepOtherFields) {
  // 2001-02-03 is day 36925 after 1899-12-30; the fraction of the day is not written.
  EXPECT_EQ(ADLDateToStr(36925.75), "2001-02-03");
  // Zero is the epoch day itself and is written as a date, not as an empty text.
  EXPECT_EQ(ADLDateToStr(0), "1899-12-30");
  TFormatSettings settings;
  // These two fields are outside what ADLFormatSettings sets, so a call that reset the whole
  // record would show up below.
  settings.DecimalSeparator = ',';
  settings.LongDateFormat = "d mmmm";
  ADLFormatSettings(settings);
  EXPECT_EQ(settings.ShortDateFormat, "yyyy-mm-dd");
  EXPECT_EQ(settings.DateSeparator, '-');
  EXPECT_EQ(settings.ShortTimeFormat, "hh:mm:ss");
  EXPECT_EQ(settings.TimeSeparator, ':');
  EXPECT_EQ(settings.DecimalSeparator, ',');
  EXPECT_EQ(settings.LongDateFormat, "d mmmm");
}

}  // namespace
}  // namespace halyard::adl

// RTF letters into formatted text: lines in CR LF, bold between the characters 2 and 3, tables,
// alignment, Unicode characters, document properties and embedded segments.
#include "convert/RTF2QD.h"

#include <gtest/gtest.h>

#include "core/SysUtils.h"
#include "support/TestHelpers.h"

namespace halyard::rtf2hl7 {
namespace {

std::string ConvertLetter(std::string_view rtf, bool substitute = false, bool wordWrap = true) {
  TRTFReaderSettings settings;
  settings.PerformCharSubstitutions = substitute;
  TRTF2QD converter(settings, 85);
  converter.SetWordWrapParagraphs(wordWrap);
  return converter.Convert(rtf);
}

TEST(RTF2QD, ConvertsLettersToFormattedText) {
  struct Case {
    const char* rtf;
    bool substitute;
    std::string expected;
  };
  const Case cases[] = {
      {"{\\rtf1{\\fonttbl{\\f0 Arial;}}\\pard Hello\\par}", false, "Hello\r\n"},
      {"{\\rtf1 a \\b bold\\b0 c\\par}", false, "a \x02" "bold\x03" "c\r\n"},
      {"{\\rtf1 {\\b x}{\\b y}\\par}", false, "\x02x\x03\x02y\x03\r\n"},
      {"Header//endheader\\par Body\\par", false, "\r\nBody\r\n"},
      {"{\\rtf1 \\u8220 x\\u8221 \\par}", true, "\"x\"\r\n"},
      {"{\\rtf1 \\u8220 x\\u8221 \\par}", false, "\u201Cx\u201D\r\n"},
      {"{\\rtf1\\uc1 caf\\u233?\\par}", false, "caf\u00E9\r\n"},
      {"{\\rtf1 \\u-4064 \\par}", false, "\uF020\r\n"},
      // The halves of a surrogate pair make one character; a half alone stands for none.
      {"{\\rtf1\\uc1 a\\u-10179?\\u-8704?b\\par}", false, "a\U0001F600b\r\n"},
      {"{\\rtf1\\uc1 a\\u-10179?b\\u-8704?\\par}", false, "a\uFFFDb\uFFFD\r\n"},
      {"{\\rtf1 x\\endash y\\par}", false, "x-y\r\n"},
      {"{\\rtf1 \\'e9\\'a9\\par}", true, "?(C)\r\n"},
      {"{\\rtf1{\\header H}{\\v hidden}{\\info{\\title T}}{\\pict 0102}Text\\par}", false,
       "Text\r\n"},
      {"{\\rtf1 Name\\tab Smith\\par}", false, "Name Smith\r\n"},
      {"{\\rtf1\\pard\\tx1440 Name\\tab Smith\\par}", false,
       "Name           Smith\r\n"},
      // A stop that is not an integer is logged and ignored.
      {"{\\rtf1\\pard\\tx99999999999 Name\\tab Smith\\par}", false, "Name Smith\r\n"},
      {"{\\rtf1\\uc Name\\u233?x\\par}", false, "Name\u00E9x\r\n"},
      // A stop beyond the widest page stays at its edge; the line is then fitted to the width.
      {"{\\rtf1\\pard\\tx999999999 a\\tab b\\par}", false,
       "a" + std::string(83, ' ') + "b\r\n"},
      {"{\\rtf1\\qc abc\\par\\pard\\qr right\\par left\\par}", false,
       std::string(41, ' ') + "abc\r\n" + std::string(80, ' ') + "right\r\n" +
           std::string(81, ' ') + "left\r\n"},
      {"{\\rtf1\\qr one\\line two\\par}", false,
       std::string(82, ' ') + "one\r\n" + std::string(82, ' ') + "two\r\n"},
      {"{\\rtf1 a\\par\\par\\par\\par\\par\\par\\par b\\par}", false,
       "a\r\n\r\n\r\n\r\nb\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rtf);
    EXPECT_EQ(ConvertLetter(c.rtf, c.substitute), c.expected);
  }
}

// The groups of skipped words (pictures, font tables...) are passed by whole when nothing in
// them counts: their end is where the tokens would close them, through nested and escaped braces,
// and binary data, hexadecimal escapes and property words have them read token by token.
TEST(RTF2QD, PassesSkippedGroupsWhereTheirTokensEnd) {
  struct Case {
    const char* rtf;
    const char* expected;
  };
  const Case cases[] = {
      {"{\\rtf1{\\pict\\picw4 89{ab}cd}after\\par}", "after\r\n"},
      {"{\\rtf1{\\pict{\\*\\blipuid 12}{{x}}y}after\\par}", "after\r\n"},
      {"{\\rtf1{\\pict 89\\}ab}after\\par}", "after\r\n"},
      {"{\\rtf1{\\pict a\\{b}after\\par}", "after\r\n"},
      {"{\\rtf1{\\pict a\\\\}after\\par}", "after\r\n"},
      // Binary data, also when the word before it makes it text, holds braces.
      {"{\\rtf1{\\pict \\bin2 }{x}after\\par}", "after\r\n"},
      {"{\\rtf1{\\pict\\bin2 }{x}after\\par}", "after\r\n"},
      // "\'" takes the two bytes after it, but not as the text after a destination word.
      {"{\\rtf1{\\pict \\'}x}after\\par}", "after\r\n"},
      {"{\\rtf1{\\pict\\'}x}after\\par}", "xafter\r\n"},
      {"{\\rtf1{\\pict \\'7d x}after\\par}", "after\r\n"},
      {"{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}{\\f1 Times;}}{\\colortbl;\\red0\\green0\\blue0;}"
       "{\\stylesheet{\\s0 Normal;}}body\\par}",
       "body\r\n"},
      {"{\\rtf1\\b bold {\\pict x} still\\b0  plain\\par}", "\x02" "bold  still\x03" " plain\r\n"},
      {"{\\rtf1{\\pict{x}", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rtf);
    EXPECT_EQ(ConvertLetter(c.rtf), c.expected);
  }
  TRTF2QD converter({}, 85);
  EXPECT_EQ(converter.Convert("{\\rtf1{\\header{\\title T}}x\\par}"), "x\r\n");
  EXPECT_EQ(converter.GetParam("title"), "T");
}

TEST(RTF2QD, TablesBecomeTextAndDropTheBoldMarkers) {
  const std::string table =
      "\\trowd\\cellx1000\\cellx2000\\intbl A\\cell B\\cell\\row"
      "\\trowd\\cellx1000\\cellx2000\\intbl C\\cell D\\cell\\row";
  const std::string pad(81, ' ');
  const std::string rows = "A B " + pad + "\r\nC D " + pad + "\r\n\r\n";
  EXPECT_EQ(ConvertLetter("{\\rtf1 " + table + "}"), rows);
  EXPECT_EQ(ConvertLetter("{\\rtf1 {\\b Past History:}\\par " + table + "\\pard\\par x\\par}"),
            "Past History:\r\n\r\n" + rows + "x\r\n");
  TRTF2QD converter({}, 85);
  converter.Convert("{\\rtf1 " + table + " after\\par " + table + "}");
  EXPECT_EQ(converter.TableCount(), 2);
}

TEST(RTF2QD, KeepsDocumentPropertiesAndEmbeddedSegments) {
  TRTF2QD converter({}, 85);
  const std::string text = converter.Convert(
      "{\\rtf1{\\info{\\title T}{\\author A}}{\\*\\userprops{\\propname N}\\proptype30"
      "{\\staticval V}}{\\annotation PID|1||123\\line more}{\\*\\annotation OBR|1}x\\par}");
  EXPECT_EQ(text, "x\r\n");
  struct Case {
    const char* name;
    const char* value;
  };
  const Case cases[] = {{"title", "T"},      {"AUTHOR", "A"},        {"n", "V"},
                        {"M_PID", "PID|1||123"}, {"M_PID_1", "more"}, {"M_OBR", ""},
                        {"M_PID_2", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(converter.GetParam(c.name), c.value);
  }
}

TEST(RTF2QD, RefusesWhatItCannotRead) {
  struct Case {
    const char* rtf;
    const char* message;
  };
  const Case cases[] = {
      {"{\\rtf1 \\u x}", "'' is not a valid integer value"},
      {"{\\rtf1 \\u99999999999 x}", "'99999999999' is not a valid integer value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rtf);
    ExpectRaises<EConvertError>([&] { ConvertLetter(c.rtf); }, c.message);
  }
  ExpectRaisesPrefix<EAssertionFailed>([] { ConvertLetter("{\\rtf1 x\\row}"); },
                                       "should be in table when try and leave one");
}

}  // namespace
}  // namespace halyard::rtf2hl7

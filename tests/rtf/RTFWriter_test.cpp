// Tests of the RTF writer (escapes, Unicode fallbacks, tables, delimiters) and of formatted text
// written as RTF.
#include "rtf/RTFWriter.h"

#include <gtest/gtest.h>

#include <string>

#include "RTFBodyText.h"

namespace halyard {
namespace {

constexpr std::string_view kPlainRTFHeader =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fnil\\fcharset0 Times New Roman;}}\r\n";

TEST(RTFWriterTest, EscapesTextForWindows1252WithUnicodeFallbacks) {
  struct Case {
    std::string_view text;
    std::string_view body;
    bool readsBack;
  };
  const Case cases[] = {
      {"a{b}\\c", "a\\{b\\}\\\\c", true},
      {"caf\xC3\xA9 \xE2\x82\xAC", "caf\\'e9 \\'80", true},
      {"\xCE\xA9", "\\u937?", true},
      {"\xE4\xB8\xAD\xEF\xBF\xBD", "\\u20013?\\u-3?", true},
      {"\xF0\x9F\x98\x80", "\\u-10179?\\u-8704?", true},
      {"a\tb", "a\\tab b", true},
      {"a\nb", "a\\line b", false},
      {"\x01x\x7F", "x", false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.text));
    TRTFWriter writer;
    writer.Text(test.text);
    const std::string document = writer.Document();
    EXPECT_EQ(document, std::string(kPlainRTFHeader) + std::string(test.body) + "}");
    if (test.readsBack) {
      EXPECT_EQ(RTFBodyText(document), test.text);
    }
  }
}

TEST(RTFWriterTest, DelimitsControlWordsOnlyWhereTheNextByteWouldExtendThem) {
  // Whether a space follows a word depends on what is written next. A letter or a minus needs one,
  // an escaped brace or a semicolon does not. Text that itself starts with a space gets a second
  // one after \b0, because a reader swallows the first as the delimiter.
  TRTFWriter writer;
  writer.Word("b");
  writer.Text("old");
  writer.Word("b", 0);
  writer.Text(" x");
  writer.Word("i", -2);
  writer.Text("{");
  writer.Word("ul");
  writer.Text("-");
  writer.Word("par");
  writer.Text(";");
  EXPECT_EQ(writer.Document(),
            std::string(kPlainRTFHeader) + "\\b old\\b0  x\\i-2\\{\\ul -\\par;}");
}

TEST(RTFWriterTest, NumbersFontsAndColoursOnFirstUseAndClosesOpenGroups) {
  // The constructor's font takes number 0. Braces and semicolons are stripped from a font name
  // before it is looked up, so both Courier spellings share number 1. Colours count from 1 because
  // the table opens with an empty entry 0.
  TRTFWriter writer("Arial");
  EXPECT_EQ(writer.Font("Arial"), 0);
  EXPECT_EQ(writer.Font("Courier {New};"), 1);
  EXPECT_EQ(writer.Font("Courier New"), 1);
  EXPECT_EQ(writer.Color(255, 0, 0), 1);
  EXPECT_EQ(writer.Color(0, 0, 255), 2);
  EXPECT_EQ(writer.Color(255, 0, 0), 1);
  writer.OpenDestination("fldinst", true);
  writer.Text("MERGEFIELD Name");
  writer.OpenGroup();
  writer.Hex(std::string("\x89PNG", 4));
  // Three groups are still open here, the document, the field instruction and the inner one, hence
  // the three closing braces.
  EXPECT_EQ(writer.Document(),
            "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}"
            "{\\f1\\fnil\\fcharset0 Courier New;}}"
            "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
            "{\\*\\fldinst MERGEFIELD Name{\r\n89504e47}}}");
}

TEST(ConvertFTToRTFTest, WritesOneParagraphPerLineAndBoldRuns) {
  struct Case {
    std::string_view ft;
    std::string_view body;
  };
  // Byte 0x02 starts bold and 0x03 ends it. The literal is split after \x02 because the B of Bold
  // is a hex digit and would be read as part of the escape.
  const Case cases[] = {
      {"Line 1\r\n\x02"
       "Bold\x03 end\r\nLast",
       "Line 1\\par\\b Bold\\b0  end\\par Last"},
      {"a\rb\nc\r\n", "a\\par b\\par c\\par"},
      // Markers that change nothing write nothing; an open bold run ends with the document.
      {"\x03x\x02\x02y", "x\\b y"},
      {"", ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.ft));
    // The fixed part ends in the control word \fs20, so a body that opens with text is preceded by
    // a space; an empty body or one that opens with a backslash is not.
    EXPECT_EQ(
        ConvertFTToRTF(test.ft),
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fnil\\fcharset0 Courier New;}}"
        "\r\n\\f0\\fs20" +
            std::string(test.body.empty() || test.body[0] == '\\' ? "" : " ") +
            std::string(test.body) + "}");
  }
}

}  // namespace
}  // namespace halyard

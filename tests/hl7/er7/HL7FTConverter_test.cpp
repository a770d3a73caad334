// Formatted-text escapes: encoding, the simple and full decode, layout commands, word wrap around
// web addresses, the bounds on counts taken from message text, and the marker routines.
#include "hl7/er7/HL7FTConverter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/FakeStorage.h"
#include "support/TestFramework.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

constexpr const char* kDelims = "|^~\\&";

std::string Decode(std::string_view input, bool wordWrap = true, std::string_view location = {}) {
  TFTConverter converter(kDelims, true, 85);
  return converter.decodeFT(input, wordWrap, location);
}

TEST(HL7FTConverterTest, EncodesSeparatorsBreaksMarkersAndTabs) {
  struct Case {
    std::string input;
    std::string expected;
  } cases[] = {
      {"a|b^c~d&e\\f", "a\\F\\b\\S\\c\\R\\d\\T\\e\\E\\f"},
      {"x\r\ny", "x\\.br\\y"},
      {"x\ry\nz", "x\\.br\\y\\.br\\z"},
      {"x\n\ny", "x\\.br\\\\.br\\y"},
      {"\x02hi\x03", "\\H\\hi\\N\\"},
      {"abc\tX", "abc     X"},
      {"\tX", "        X"},
      // The escape sequence counts toward the tab's column: "\S\" makes the line 3 long.
      {"^\tX", "\\S\\     X"},
      {"ab\r\n\tX", "ab\\.br\\        X"},
      {"é\tX", "é       X"},
  };
  TFTConverter converter(kDelims, true, 85);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(converter.encodeFT(c.input), c.expected);
  }
}

// The encoder as it was first written, one character at a time: the encoder that copies runs of
// plain characters must give the same bytes for every input and every set of separators.
std::string HL7FTConverterTestReferenceEncode(std::string_view input, std::string_view delims) {
  const char field = delims[0], component = delims[1], repeat = delims[2], esc = delims[3],
             subComponent = delims[4];
  std::string result;
  int linePosition = 0;
  auto escaped = [&](const std::string& code) {
    result += esc;
    result += code;
    result += esc;
    linePosition += static_cast<int>(code.size()) + 2;
  };
  for (std::size_t i = 0; i < input.size(); ++i) {
    char ch = input[i];
    if (ch == '\r' || (ch == '\n' && (i == 0 || input[i - 1] != '\r'))) {
      escaped(".br");
      linePosition = 0;
    } else if (ch == '\n') {
    } else if (ch == '\x02') {
      escaped("H");
    } else if (ch == '\x03') {
      escaped("N");
    } else if (ch == esc) {
      escaped("E");
    } else if (ch == component) {
      escaped("S");
    } else if (ch == subComponent) {
      escaped("T");
    } else if (ch == field) {
      escaped("F");
    } else if (ch == repeat) {
      escaped("R");
    } else if (ch == '\t') {
      int spaces = 8 - linePosition % 8;
      result.append(static_cast<std::size_t>(spaces), ' ');
      linePosition += spaces;
    } else if (static_cast<unsigned char>(ch) < 0x20) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      escaped(std::string{'X', kHex[(ch >> 4) & 0xF], kHex[ch & 0xF]});
    } else {
      result += ch;
      if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++linePosition;
    }
  }
  return result;
}

TEST(HL7FTConverterTest, EncodeMatchesTheCharacterAtATimeEncoder) {
  const std::string longRun(100003, 'A');
  const std::string inputs[] = {
      "",
      "plain text with nothing to escape",
      "|^~\\&",
      "\\.br\\ \\H\\bold\\N\\ \\E\\ \\X0D\\ \\",
      "\\\\\\",
      "a\r\nb\rc\nd\n\re\r\r\n\n",
      "\n",
      "\r",
      "\x02\x03\x02",
      std::string("\x00\x01\x1F\x7F", 4),
      "\ttab\tstops\t\t",
      "é\tü\t漢字\t😀\t",
      "\x80\xBF\xC3\t\xE2\x82\t",
      "#*@!%\t#",
      "x" + longRun + "\t|" + longRun + "é\t",
      longRun,
      // Output many times the input's length, made room for in several steps, and lines of
      // style-sheet text between line breaks, each shorter than a block of the scan.
      std::string(5000, '\t'),
      [] {
        std::string mixed;
        for (int n = 0; n < 700; ++n) mixed += n % 3 ? "\x01|" : "  color: blue;\r\n}\n&nbsp;";
        return mixed;
      }(),
  };
  const std::string delimiterSets[] = {
      "|^~\\&",
      "#*@!%",
      // Separators that are also control characters, line breaks or tabs: the earlier checks win.
      "\t\r\n\x02\x03",
      "\x01\x05\x06\x07\x08",
      // A separator byte that is part of UTF-8.
      "\xA9^~\\\xC3",
  };
  std::mt19937 random(118);
  const char alphabet[] = "ab |^~\\&#*@!%\t\r\n\x02\x03\x01\x7F\xC3\xA9\xE2\x82\xAC";
  std::vector<std::string> randomInputs;
  for (int n = 0; n < 300; ++n) {
    std::string text;
    const std::size_t length = random() % 40;
    for (std::size_t i = 0; i < length; ++i) text += alphabet[random() % (sizeof alphabet - 1)];
    randomInputs.push_back(text);
  }
  // One byte to escape at every place of a run that spans several blocks of the scan.
  const char specials[] = {'\x1F', '\0', '\r', '|', '^', '~', '\\', '&', '#', '*', '\x01', '\xA9'};
  std::vector<std::string> placedInputs;
  for (char special : specials)
    for (std::size_t at = 0; at < 40; ++at) {
      std::string text(40, 'a');
      text[at] = special;
      placedInputs.push_back(text);
    }
  for (const std::string& delims : delimiterSets) {
    SCOPED_TRACE(::testing::PrintToString(delims));
    TFTConverter converter(delims, true, 85);
    for (const std::string& input : inputs) {
      SCOPED_TRACE(::testing::PrintToString(input.substr(0, 60)));
      const std::string expected = HL7FTConverterTestReferenceEncode(input, delims);
      EXPECT_EQ(converter.encodeFT(input), expected);
      EXPECT_EQ(converter.NeedsEncoding(input), expected != input);
    }
    for (const auto* list : {&randomInputs, &placedInputs})
      for (const std::string& input : *list) {
        const std::string expected = HL7FTConverterTestReferenceEncode(input, delims);
        ASSERT_EQ(converter.encodeFT(input), expected) << ::testing::PrintToString(input);
        ASSERT_EQ(converter.NeedsEncoding(input), expected != input)
            << ::testing::PrintToString(input);
      }
  }
}

TEST(HL7FTConverterTest, DecodesSimpleFullAndLayoutCodes) {
  struct Case {
    std::string input;
    bool wordWrap;
    std::string expected;
  } cases[] = {
      {"", true, ""},
      {"\\", true, ""},
      {"plain \x01 text", true, "plain \x01 text"},
      {"A\\S\\B", true, "A^B"},
      {"\\H\\x\\N\\", true, "\x02x\x03"},
      {"\\h\\", true, "\x02"},
      {"\\E\\\\T\\\\R\\\\F\\", true, "\\&~|"},
      {"line1\\.br\\line2", true, "line1\r\nline2"},
      {"\\.sp2\\x", true, "\r\n\r\nx"},
      {"ab\\.sp\\x", true, "ab\r\n  x"},
      {"\\.sk3\\x", true, "   x"},
      {"\\X41\\ in a full decode", true, "A in a full decode"},
      {"\\X20AC\\", true, "\xE2\x82\xAC"},
      {"\\X1F600\\", true, "\xF0\x9F\x98\x80"},
      {"\\Z12AB\\\\C41\\\\M4142\\x", true, "x"},
      // Character-set switches decode to nothing in short values as in long ones.
      {"a\\C2842\\b", true, "ab"},
      {"a\\M2442\\b", false, "ab"},
      {"\\c2842\\\\m2442\\\\x41\\", true, "A"},
      {"\\.in2\\a\\.br\\b", true, "  a\r\n  b"},
      {"\\.ti3\\a\\.br\\b", true, "   a\r\nb"},
      {"\\.in4\\\\.ti-2\\a", true, "  a"},
      {"\\.in2\\a\\.in-2\\\\.br\\b", true, "  a\r\nb"},
      {"x\\.fi\\\\.nf\\y", true, "xy"},
      {"\\.ce\\Title\\.br\\Body", false, "\r\nTitle\r\nBody"},
      {"\\.ce\\Title\\.br\\Body", true, "\r\n" + std::string(40, ' ') + "Title\r\nBody"},
      // Control characters are dropped by the full decode.
      {"a\x01\\.br\\b", true, "a\r\nb"},
      // An escape that is never closed keeps the rest of the text.
      {"keep \\.br\\this \\and this", true, "keep \r\nthis \\and this"},
      // Unwrapped text is taken a run at a time: the same characters dropped and kept.
      {"a\x01\\.br\\b\x1f c", false, "a\r\nb c"},
      {"keep \\.br\\this \\and this", false, "keep \r\nthis \\and this"},
      {"see http://example.org/a\\.br\\done", false, "see http://example.org/a\r\ndone"},
      // Text beyond ASCII passes through; an ill-formed byte becomes U+FFFD.
      {"\xC3\xA9\xE2\x82\xAC\\.br\\\xF0\x9F\x98\x80!", false,
       "\xC3\xA9\xE2\x82\xAC\r\n\xF0\x9F\x98\x80!"},
      {"\xC3\xA9\xE2\x82\xAC\\.br\\\xF0\x9F\x98\x80!", true,
       "\xC3\xA9\xE2\x82\xAC\r\n\xF0\x9F\x98\x80!"},
      {"\xFF\\.br\\x", false, "\xEF\xBF\xBD\r\nx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(Decode(c.input, c.wordWrap), c.expected);
  }
}

// Unwrapped text of simple codes and line breaks is decoded in one pass; it must read exactly as
// the general decode reads it, and leave every other text to it.
TEST(HL7FTConverterTest, OnePassDecodeMatchesTheGeneralDecode) {
  const char* taken[] = {
      "Comment \\.br\\with a break and \\H\\highlight\\N\\.",
      "a\\BR\\b\\b.r\\c\\.br2\\d\\br-\\e",
      "\\F\\\\S\\\\T\\\\R\\\\E\\\\e\\\\h1\\x\\n\\",
      // Split so that the hex escape ends before "c".
      ("empty \\\\ escape, tab\tand\x01"
       "control\x7f kept"),
      "",
      "no escape at all",
      "caf\xc3\xa9 \\H\\ \xe2\x89\xa4 5 \xf0\x9f\x98\x80\\.br\\\xc2\xb5g",
  };
  const char* refused[] = {
      "\\X41\\", "\\.sp\\", "\\.in4\\x", "\\Zlocal\\", "\\C2842\\", "\\M2442\\",
      "open \\H", "\\HX\\", "\\H!\\", "\\.ce\\", "\\.fi\\", "\\H\xc3\xa9\\",
      // Ill-formed UTF-8 reads as U+FFFD in the general decode.
      "caf\xc3 \\H\\", "\xff", "\xed\xa0\x80", "\xe2\x89",
  };
  for (bool leaveBold : {true, false}) {
    TFTConverter converter(kDelims, leaveBold, 85);
    std::string quick = "room kept";
    for (const char* input : taken) {
      SCOPED_TRACE(input);
      ASSERT_TRUE(converter.QuickDecode(input, quick));
      EXPECT_EQ(quick, converter.decodeFTGeneral(input, false));
    }
    for (const char* input : refused) {
      SCOPED_TRACE(input);
      EXPECT_FALSE(converter.QuickDecode(input, quick));
    }
  }
  // Separators beyond ASCII come out as UTF-8 from the general decode alone.
  std::string output;
  EXPECT_FALSE(TFTConverter("|\xc3~\\&", true, 85).QuickDecode("\\S\\", output));
}

TEST(HL7FTConverterTest, DecodeIntoKeepsItsRoomAndTakesOverlappingInput) {
  TFTConverter converter(kDelims, true, 85);
  std::string output;
  converter.decodeFTInto("a\\.br\\b", false, output);
  EXPECT_EQ(output, "a\r\nb");
  converter.decodeFTInto("x\\S\\y", false, output);
  EXPECT_EQ(output, "x^y");
  // The input a view of the output itself.
  output = "p\\T\\q\\.br\\r";
  converter.decodeFTInto(output, false, output);
  EXPECT_EQ(output, "p&q\r\nr");
  converter.decodeFTInto("", false, output);
  EXPECT_EQ(output, "");
  EXPECT_THROW(converter.decodeFTInto("\\Q\\", false, output), EFTException);
}

TEST(HL7FTConverterTest, DecodeErrorsCarryTheirTextsAndLocation) {
  const std::string where = "Segment:1;Field3:Repeat:1:Component:1SubComponent:1";
  ExpectRaises<EFTInvalidSimpleEscapeCode>([&] { Decode("\\Q\\", true, where); },
                                           "Invalid simple escape code (" + where + ")");
  ExpectRaises<EFTInvalidTerminalEscapeCodes>([&] { Decode("abc\\"); },
                                              "Invalid terminal escape codes");
  ExpectRaises<EFTInvalidFormatCode>([&] { Decode("\\.zz\\"); },
                                     "Invalid escape sequence format code \".ZZ\"");
  ExpectRaises<EFTInvalidEscapeSequence>([&] { Decode("\\.s*p\\"); },
                                         "Invalid escape sequence found \"\\*\"");
  ExpectRaises<EFTOnlyForwardLineSkipsAllowed>(
      [&] { Decode("\\.sp0\\", true, where); },
      "Only forward line skips are allowed (" + where + ")");
  ExpectRaises<EFTCannotIndentToNegativeNumber>([&] { Decode("ab\\.in-3\\"); },
                                                "You cannot indent to a negative number");
  try {
    Decode("\\.sk-3\\");
    ADD_FAILURE() << "a negative skip was accepted";
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(e.Message().rfind("Can only add positive spaces", 0), 0u) << e.Message();
  }
}

TEST(HL7FTConverterTest, HexadecimalCharactersAreBoundedToUnicodeScalarValues) {
  struct Case {
    std::string input;
  } bad[] = {{"\\Xzz\\"}, {"\\X110000\\"}, {"\\XD800\\"}, {"\\X0000041\\"}, {"\\XFFFFFFFFF\\"}};
  for (const Case& c : bad) {
    SCOPED_TRACE(c.input);
    ExpectRaises<EFTInvalidDataInHexField>([&] { Decode(c.input); }, "Invalid data in Hex Field");
  }
  EXPECT_EQ(Decode("\\X10FFFF\\"), "\xF4\x8F\xBF\xBF");
  // Several digit pairs make one number, not several characters.
  EXPECT_EQ(Decode("\\X4142\\"), "\xE4\x85\x82");
}

TEST(HL7FTConverterTest, CountsFromMessageTextAreClamped) {
  std::string skipped = Decode("\\.sp2000000000\\x");
  EXPECT_EQ(skipped, [] {
    std::string lines;
    for (int i = 0; i < kFTMaximumLineSkip; ++i) lines += "\r\n";
    return lines + "x";
  }());
  EXPECT_EQ(Decode("\\.sk99999999\\x"), std::string(85, ' ') + "x");
  EXPECT_EQ(Decode("\\.ti99999999\\x"), std::string(85, ' ') + "x");
  // The indent stays below the line length, so a line still holds text.
  std::string indented = Decode("\\.in99999999\\a\\.br\\b");
  EXPECT_EQ(indented, std::string(85, ' ') + "a\r\n" + std::string(84, ' ') + "b");
  // Without word wrap the bound is still the configured line length.
  EXPECT_EQ(Decode("\\.sk500\\x", false), std::string(85, ' ') + "x");
}

TEST(HL7FTConverterTest, ControlCharactersAreWrittenAsTheirCodesAndReadBackEitherWay) {
  TFTConverter converter(kDelims, true, 85);
  struct Case {
    std::string input;
    std::string encoded;
  } cases[] = {
      {"a\x01" "b", "a\\X01\\b"},
      {"\x1F|\x0E", "\\X1F\\\\F\\\\X0E\\"},
      {"\x1B[0m", "\\X1B\\[0m"},
      // Tab, line breaks and the highlight markers keep their own forms.
      {"\x02" "b\x03\tc\r\nd", "\\H\\b\\N\\ c\\.br\\d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encoded);
    std::string encoded = converter.encodeFT(c.input);
    EXPECT_EQ(encoded, c.encoded);
    std::string plain = c.input.substr(0, c.input.find('\t'));
    // Read back the same whether or not the value also holds another escape.
    EXPECT_EQ(converter.decodeFT(converter.encodeFT(plain), false), plain);
    EXPECT_EQ(converter.decodeFT(converter.encodeFT(plain + "^"), false), plain + "^");
  }
}

TEST(HL7FTConverterTest, ManyCommandsTogetherStayWithinTheOutputBudget) {
  std::string skips;
  for (int i = 0; i < 2000; ++i) skips += "\\.sp100\\";
  std::string wide(1000, 'w');
  struct Case {
    std::string name;
    std::string input;
    int lineLength;
    bool wordWrap;
  } cases[] = {
      {"deep indent, repeated line skips", "\\.in84\\" + skips, 85, true},
      {"the same unwrapped", "\\.in84\\" + skips, 85, false},
      {"fifteen bytes", "\\.in200\\\\.sp100\\", 200, true},
      // An escape never closed is text: under a deep indent each of its characters wraps onto
      // a line of its own.
      {"a deep indent and an open escape", "\\.in200\\\\.s" + std::string(120, 'x'), 168,
       true},
      {"the same after line skips", "\\.in200\\\\0sp10\\\\.s" + std::string(120, '\xa7'), 168,
       true},
      {"a long unwrapped line repeated by skips", wide + skips, 85, false},
      // The words after the last space of a full line wrap again under the indent, each
      // character onto a line of its own, all in one wrap.
      {"a wrap under a deep indent",
       "a\\.in200\\" + std::string(100, 'b') + " " + std::string(100, 'c'), 200, true},
      {"repeated indents", [] {
         std::string text;
         for (int i = 0; i < 5000; ++i) text += "\\.ti84\\";
         return text;
       }(), 85, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFTConverter converter(kDelims, true, c.lineLength);
    std::string decoded = converter.decodeFT(c.input, c.wordWrap);
    std::size_t budget = FTDecodeOutputBudget(c.input.size(), c.lineLength);
    EXPECT_LE(decoded.size(), budget + 2 * static_cast<std::size_t>(c.lineLength) + 4 +
                                  c.input.size());
  }
  // Nothing received is dropped: past the budget the rest of the input is kept as received.
  std::string input = "\\.in84\\" + skips + "tail";
  std::string decoded = Decode(input);
  ASSERT_GE(decoded.size(), 12u);
  EXPECT_EQ(decoded.substr(decoded.size() - 12), "\\.sp100\\tail");
  // Within the budget nothing changes.
  EXPECT_EQ(Decode("\\.in4\\a\\.sp3\\b"), "    a\r\n    \r\n    \r\n     b");
}

TEST(HL7FTConverterTest, WordWrapBreaksAtTheLastSpaceAndKeepsWebAddressesWhole) {
  std::string word = "abcdefghi ";  // 10 characters
  std::string sentence;
  for (int i = 0; i < 20; ++i) sentence += word;
  std::string decoded = Decode(sentence + "\\.br\\");
  // Columns 80 and 90 hold spaces: the line breaks after column 80, the space staying on it.
  std::string firstLine = sentence.substr(0, 80);
  ASSERT_EQ(decoded.substr(0, 82), firstLine + "\r\n");
  EXPECT_EQ(decoded.find("\r\n", 82), 82u + 80u);

  // A web address that crosses column 85 stays on one line.
  std::string address = "https://example.org/a/very/long/path/that/keeps/going/and/going/on";
  std::string text = std::string(60, 'x') + " see " + address + " and more text follows here";
  std::string wrapped = Decode(text + "\\.br\\");
  EXPECT_NE(wrapped.find(address), std::string::npos) << wrapped;
  EXPECT_NE(wrapped.find("\r\n" + address), std::string::npos) << wrapped;

  // No space between column 41 and 85: the line breaks at the line length.
  std::string solid = std::string(100, 'y') + "\\.br\\";
  EXPECT_EQ(Decode(solid), std::string(85, 'y') + "\r\n" + std::string(15, 'y') + "\r\n");
}

// Wrapping counts characters, not bytes: text whose "q"s are characters of two, three or four
// bytes, or ill-formed bytes (each read as one replacement character), breaks at the same columns
// as the text of single "q"s, through indents, centring, skips and web addresses.
TEST(HL7FTConverterTest, WordWrapCountsCharactersOfEveryWidth) {
  std::string prose;
  for (int i = 0; i < 12; ++i) prose += "qqqq qq,qqq-qq.q qqqqqqq ";
  const std::vector<std::string> texts = {
      prose,
      std::string(230, 'q') + " qq",
      "\\.in+6\\" + prose + "\\.ti-3\\qq\\.br\\    " + prose,
      "\\.ce\\qqq qq\\.br\\" + prose + "\\.sp2\\qq" + prose,
      prose.substr(0, 50) + "http://example.org/path/to/ " + prose + " see https://x.org/",
      "qq\\X20AC\\qq " + prose + "\\Xq\\",
      "qq\\.sk3\\" + prose + "\\.in-2\\q",
  };
  const std::vector<std::string> widths = {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"};
  auto replaced = [](std::string text, const std::string& by) {
    for (std::size_t at = text.find('q'); at != std::string::npos; at = text.find('q', at))
      text.replace(at, 1, by), at += by.size();
    return text;
  };
  auto outcome = [](TFTConverter& converter, const std::string& text, bool general) {
    try {
      return general ? converter.decodeFTGeneral(text, true) : converter.decodeFT(text, true);
    } catch (const EFTException& e) {
      return std::string("error: ") + e.what();
    }
  };
  for (int lineLength : {20, 41, 85}) {
    TFTConverter converter(kDelims, true, lineLength);
    for (const std::string& text : texts) {
      for (bool general : {false, true}) {
        const std::string ascii = outcome(converter, text, general);
        for (const std::string& by : widths)
          EXPECT_EQ(outcome(converter, replaced(text, by), general), replaced(ascii, by))
              << lineLength << " " << by.size() << " " << text;
        EXPECT_EQ(outcome(converter, replaced(text, "\xFF"), general),
                  replaced(ascii, "\xEF\xBF\xBD"))
            << lineLength << " ill-formed " << text;
      }
    }
  }
}

TEST(HL7FTConverterTest, OnePassWrapOfPlainTextIsTheWrappedDecodeEncoded) {
  auto repeated = [](const std::string& piece, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += piece;
    return text;
  };
  const std::string e = "\xC3\xA9", euro = "\xE2\x82\xAC", clef = "\xF0\x9D\x84\x9E";
  // Breaks before, at and after the column, every break character, no break at all, characters
  // of every width where the line fills, leading spaces of the line, runs of spaces past it.
  std::vector<std::string> taken = {
      "",
      "short",
      repeated("qqqq qq,qqq-qq.q qqqqqqq ", 12),
      repeated("word, ", 40),
      repeated("a", 300),
      repeated("a", 84) + e + repeated("b", 100),
      repeated("a", 84) + clef + " " + repeated("b", 100),
      repeated(euro, 101),
      repeated("x" + clef + " ", 90),
      repeated(" ", 90) + repeated("ab ", 60),
      repeated(" ", 50) + repeated("abc ", 60),
      repeated("abcdefghi ", 8) + repeated(" ", 30) + repeated("z", 40),
      repeated("abcdefghi ", 9) + repeated(" ", 30),
      repeated("q", 85),
      repeated("q", 86),
      repeated("q", 100) + "~" + repeated("q", 5),  // "~" is no separator of "#$%@!"
      repeated("Serum potassium \xE2\x89\xA4 5.0 mmol/L, reviewed \xC2\xA9 lab; ", 60),
      "ftp://example.org/ " + repeated("http:/ ", 30),
      // The only break at the lowest column, and past the leading spaces.
      repeated("a", 40) + " " + repeated("b", 60),
      repeated(" ", 44) + repeated("a", 5) + "-" + repeated("b", 60),
      // The rest of a broken line, read again, is full before the character that broke it
      // comes, which follows without breaking the line again.
      "aS" + repeated(" ", 79) + "-" + repeated(" ", 11) + "0" + repeated(" ", 93) + "b",
  };
  // Plain text made of a few characters of every kind, at random, and words between runs of
  // spaces longer than lines.
  const std::string pieces[] = {"a", "b", " ", ",", "-", ".", e, euro, clef, "  ", "h"};
  const std::string spaced[] = {
      "a", "-", e, "0", repeated(" ", 30), repeated(" ", 55), repeated(" ", 90)};
  std::mt19937 random(2024);
  for (int text = 0; text < 90; ++text) {
    std::string made;
    const std::size_t length = random() % (text < 60 ? 700 : 40);
    for (std::size_t i = 0; i < length; ++i)
      made +=
          text < 60 ? pieces[random() % std::size(pieces)] : spaced[random() % std::size(spaced)];
    taken.push_back(made);
  }
  // What the wrap leaves to the general road: escapes, separators, control characters,
  // ill-formed UTF-8 and web addresses.
  const std::string tail = repeated(" abcdefg", 30);
  std::vector<std::string> refused = {
      "a\\E\\b" + tail,
      "a|b" + tail,
      "a^b" + tail,
      "a~b" + tail,
      "a&b" + tail,
      "tab\t" + tail,
      "cr\r" + tail,
      "\x02-bold" + tail,
      "bad\xC3(" + tail,
      tail + "\xE2\x82",
      "\xC0\xAF" + tail,
      "\xED\xA0\x80" + tail,
      "\xF4\x90\x80\x80" + tail,
      tail + "\x80",
      "see http://x.org/" + tail,
      tail + "HTTPS://X.ORG",
  };
  // Breaks and characters of every width at the edges of the blocks the text is read in (16 and
  // 32 bytes): lines of one block and less, a break as the last byte before a block, as the first
  // of one, and a line full at a block's edge.
  for (std::size_t length : {15, 16, 17, 31, 32, 33, 47, 48, 63, 64, 65, 96, 97}) {
    for (const std::string& ch : {std::string("x"), e, euro, clef}) {
      taken.push_back(repeated(ch, length));
      for (std::size_t at : {15, 16, 31, 32, 33, 47, 63, 64})
        for (const char* separator : {" ", ",", "-", "."}) {
          std::string text = repeated("a", at) + separator + repeated(ch, length);
          taken.push_back(text + " " + text);
        }
    }
  }
  // The sequences at the edges of their ranges, at every place of a block of sixteen or 32 bytes
  // and across the next.
  const char* const wellFormed[] = {"\xC2\x80",         "\xDF\xBF",        "\xE0\xA0\x80",
                                    "\xED\x9F\xBF",     "\xEE\x80\x80",    "\xF0\x90\x80\x80",
                                    "\xF4\x8F\xBF\xBF", "\xF3\xBF\xBF\xBF"};
  const char* const illFormed[] = {
      "\xC0\x80",         "\xC1\xBF",         "\xE0\x9F\xBF", "\xED\xA0\x80", "\xF0\x8F\xBF\xBF",
      "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xE2\x82",     "\x80",         "\xE2\x28\xA1",
      "\xED\xBF\xBF",     "\xE0\x80\x80",     "\xF4\xA0\x80\x80", "\xF0\x80\x80\x80"};
  // The bytes that stop the wrap, and web addresses across the edges of blocks.
  // Separators stop only the wrap of their own delimitors.
  const char* const stops[] = {"\x01", "\x1F", "\t", "http://x", "HTTPS://x"};
  const char* const separators[] = {"|", "^", "~", "\\", "&"};
  std::vector<std::string> refusedAnywhere;
  for (std::size_t offset = 0; offset < 40; ++offset) {
    for (const char* stop : stops) {
      refusedAnywhere.push_back(repeated("a ", 50).substr(0, offset) + stop + repeated(" b", 60));
      refusedAnywhere.push_back(repeated("a ", 60).substr(0, 90 + offset) + stop);
    }
    for (const char* separator : separators)
      refused.push_back(repeated("a ", 50).substr(0, offset) + separator + repeated(" b", 60));
    for (const char* sequence : wellFormed) {
      taken.push_back(repeated("a ", 50).substr(0, offset) + sequence + repeated(" b", 60));
      // Across the last whole block of 32 bytes and the rest, and as the text's last bytes.
      taken.push_back(repeated("a ", 70).substr(0, 90 + offset) + sequence);
      taken.push_back(repeated("a ", 70).substr(0, 90 + offset) + sequence + "b");
    }
    for (const char* sequence : illFormed) {
      refusedAnywhere.push_back(repeated("a ", 50).substr(0, offset) + sequence +
                                repeated(" b", 60));
      refusedAnywhere.push_back(repeated("a ", 60).substr(0, 100 + offset) + sequence);
    }
  }
  const std::string kBefore = "OBX|1|FT|K||";
  // Both roads: 32 bytes at a time (where the processor has the instructions) and sixteen.
  for (bool wide : {true, false}) {
    SCOPED_TRACE(wide ? "32 bytes at a time" : "16 bytes at a time");
    const bool before = SetFTWrapWideBlocks(wide);
    for (const char* delimitors : {kDelims, "#$%@!"}) {
      for (int lineLength : {1, 10, 41, 47, 50, 60, 85, 200}) {
        TFTConverter converter(delimitors, true, lineLength);
        std::string wrapped = "room kept";
        for (const std::string& text : taken) {
          SCOPED_TRACE(std::string(delimitors) + " " + std::to_string(lineLength) + " " + text);
          // The separators of "#$%@!" are plain characters of "|^~\&" text and the other way
          // round: only text holding none of them is taken.
          if (text.find_first_of("#$%@!|^\\&") != std::string::npos) continue;
          const bool tilde = text.find('~') != std::string::npos;
          const bool result = converter.EncodeWrappedPlainText(text, wrapped);
          EXPECT_EQ(result, !(tilde && delimitors == kDelims));
          if (result) {
            EXPECT_EQ(wrapped, converter.encodeFT(converter.decodeFTGeneral(text, true)));
          }
          // Appended after text already there, which stays.
          std::string appended = kBefore;
          EXPECT_EQ(converter.AppendWrappedPlainText(text, appended), result);
          EXPECT_EQ(appended, result ? kBefore + wrapped : kBefore);
        }
        // Text not taken leaves what it would be appended to as it was.
        const auto refuses = [&](const std::string& text) {
          EXPECT_FALSE(converter.EncodeWrappedPlainText(text, wrapped));
          std::string appended = kBefore;
          EXPECT_FALSE(converter.AppendWrappedPlainText(text, appended));
          EXPECT_EQ(appended, kBefore);
        };
        for (const std::string& text : refused) {
          SCOPED_TRACE(std::to_string(lineLength) + " " + text);
          if (delimitors != kDelims && text.find_first_of("|^~&\\") != std::string::npos) continue;
          refuses(text);
        }
        for (const std::string& text : refusedAnywhere) {
          SCOPED_TRACE(std::to_string(lineLength) + " " + text);
          refuses(text);
        }
      }
    }
    SetFTWrapWideBlocks(before);
  }
  // The breaks as the wrap makes them, written as escapes of the converter's own.
  std::string out;
  ASSERT_TRUE(TFTConverter("#$%@!", true, 10).EncodeWrappedPlainText("abc defgh ijkl", out));
  EXPECT_EQ(out, "abc defgh @.br@ijkl");
}

TEST(HL7FTConverterTest, LineLengthComesFromTheCommonHL7Settings) {
  auto storage = MakeRef<TFakeStorage>();
  storage->Set("COMMON_HL7_SETTINGS_SECTION", "FT_WORD_WRAP_MAXIMUM_CHARACTERS", "50");
  TTestServices services;
  services.GlobalStorage = storage;
  StartTestFramework(services);
  EXPECT_EQ(TFTConverter(kDelims, true).LineLength(), 50);
  storage->Set("COMMON_HL7_SETTINGS_SECTION", "FT_WORD_WRAP_MAXIMUM_CHARACTERS", "0");
  EXPECT_EQ(TFTConverter(kDelims, true).LineLength(), 85);
  StopTestFramework();
  EXPECT_EQ(TFTConverter(kDelims, true).LineLength(), 85);
}

TEST(HL7FTConverterTest, SingleDecodeAndShortDelimitorsUseTheDefaults) {
  EXPECT_EQ(TFTConverter::SingleDecode("a\\S\\b\\.br\\c"), "a^b\r\nc");
  TFTConverter converter("#", true, 85);
  EXPECT_EQ(converter.encodeFT("|"), "\\F\\");
  TFTConverter custom("#*@!%", false, 85);
  EXPECT_EQ(custom.encodeFT("#*@!%"), "!F!!S!!R!!E!!T!");
  // Without LeaveBoldCodes the full decode drops highlighting; the simple decode keeps it.
  EXPECT_EQ(custom.decodeFT("!H!x!.br!", true), "x\r\n");
  EXPECT_EQ(custom.decodeFT("!H!x", true), "\x02x");
}

TEST(HL7FTConverterTest, MarkerRoutines) {
  EXPECT_EQ(BalanceBoldCodes("\x03"
                             "a\x02"
                             "b\x02"),
            "a\x02"
            "b\x03");
  EXPECT_EQ(BalanceBoldCodes("\x02"
                             "a\x03\x03"
                             "b"),
            "\x02"
            "a\x03"
            "b");
  EXPECT_EQ(RemoveFTMarkerChars("\x02"
                                "a\x03\x0E\x12\x13"
                                "b"),
            "a\x13"
            "b");
}

}  // namespace
}  // namespace halyard

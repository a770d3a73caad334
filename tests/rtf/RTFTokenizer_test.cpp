// Tests of the RTF tokenizer: kinds, values and spans of every token form.
#include "rtf/RTFTokenizer.h"

#include <gtest/gtest.h>

#include <string>

namespace halyard {
namespace {

// One line per token: its kind and values, then its span as @offset+length.
std::string DumpTokens(std::string_view source) {
  TRTFTokenizer tokenizer(source);
  TRTFToken token;
  std::string dump;
  while (tokenizer.Next(token)) {
    // Joins tokens with one space but starts without one, so an empty source dumps as an empty
    // string, as the last table case expects.
    if (!dump.empty()) dump += ' ';
    switch (token.Kind) {
      case TRTFTokenKind::GroupOpen:
        dump += "{";
        break;
      case TRTFTokenKind::GroupClose:
        dump += "}";
        break;
      case TRTFTokenKind::LineBreak:
        dump += "NL";
        break;
      case TRTFTokenKind::Text:
        dump += "T'" + std::string(token.Text) + "'";
        break;
      case TRTFTokenKind::ControlSymbol:
        dump += "S'" + std::string(token.Text) + "'";
        break;
      // The value prints in decimal, so \'e9 gives H233. Without two hex digits it is -1 and the
      // span shows what was consumed: \'g1 takes two bytes and leaves g1 as text, while \'4 at the
      // end of the source takes all three.
      case TRTFTokenKind::HexByte:
        dump += "H" + std::to_string(token.HexValue);
        break;
      case TRTFTokenKind::Binary:
        dump += "B'" + std::string(token.Text) + "'" + (token.Truncated ? "!cut" : "");
        break;
      case TRTFTokenKind::ControlWord:
        dump += "W" + std::string(token.Text);
        // A parameter is dumped only if one was written, which keeps \b0 (Wb=0) apart from a bare
        // \b (Wb).
        if (token.HasParameter) dump += "=" + std::to_string(token.Parameter);
        if (token.Overflow) dump += "!overflow";
        // The underscore stands for a delimiting space, which belongs to the word's span: \rtf1
        // and its space cover 6 bytes from offset 1, so the text begins at 7.
        if (token.Delimiter == ' ') dump += "_";
        break;
    }
    dump += "@" + std::to_string(token.Offset) + "+" + std::to_string(token.Length);
  }
  return dump;
}

TEST(RTFTokenizerTest, TokensHaveTheirKindsValuesAndSpans) {
  struct Case {
    std::string_view source;
    std::string_view tokens;
  };
  // For \bin the span takes in the data: \bin3 with its space is 6 bytes, plus 3 bytes of data
  // gives 9, and the braces among them open no group. CR LF is one line break of length 2, but LF
  // CR is two.
  const Case cases[] = {
      {"{\\rtf1 Hi}", "{@0+1 Wrtf=1_@1+6 T'Hi'@7+2 }@9+1"},
      {"\\b0\\i-12 x", "Wb=0@0+3 Wi=-12_@3+6 T'x'@9+1"},
      {"\\par\r\n\\par\n\r", "Wpar@0+4 NL@4+2 Wpar@6+4 NL@10+1 NL@11+1"},
      {"\\*\\~\\{\\}\\\\", "S'*'@0+2 S'~'@2+2 S'{'@4+2 S'}'@6+2 S'\\'@8+2"},
      {"\\'e9\\'E9\\'g1\\'4", "H233@0+4 H233@4+4 H-1@8+2 T'g1'@10+2 H-1@12+3"},
      // Past 32 bits the digits still belong to the word; the value stops at the limit.
      {"\\fs99999999999x", "Wfs=2147483647!overflow@0+14 T'x'@14+1"},
      {"\\li-2147483648 ", "Wli=-2147483648_@0+15"},
      {"\\li-2147483649;", "Wli=-2147483648!overflow@0+14 T';'@14+1"},
      // A minus that no digit follows is text.
      {"\\a-b", "Wa@0+2 T'-b'@2+2"},
      {"\\bin3 a{}z", "B'a{}'@0+9 T'z'@9+1"},
      {"\\bin9 ab", "B'ab'!cut@0+8"},
      {"\\bin-4 x", "B''@0+7 T'x'@7+1"},
      {"\\bin x", "B''@0+5 T'x'@5+1"},
      // The 33rd letter starts a text run.
      {"\\abcdefghijklmnopqrstuvwxyzabcdefgh1",
       "Wabcdefghijklmnopqrstuvwxyzabcdef@0+33 T'gh1'@33+3"},
      {"end\\", "T'end'@0+3 S''@3+1"},
      {"\\\r\n", "S'\r'@0+2 NL@2+1"},
      {"", ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.source));
    EXPECT_EQ(DumpTokens(test.source), test.tokens);
  }
}

TEST(RTFTokenizerTest, SpansLaidEndToEndGiveTheSource) {
  const std::string source =
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\u-3913?\\bin2 \x01\x02\\'8\r\nend}}\\";
  TRTFTokenizer tokenizer(source);
  TRTFToken token;
  std::string joined;
  while (tokenizer.Next(token)) {
    // An offset unequal to the length joined so far means a gap or an overlap between tokens; the
    // comparison after the loop also catches a tail that no token covered.
    EXPECT_EQ(token.Offset, joined.size());
    joined += source.substr(token.Offset, token.Length);
  }
  EXPECT_EQ(joined, source);
}

}  // namespace
}  // namespace halyard

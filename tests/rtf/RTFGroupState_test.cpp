// Tests of the readers' group state: Unicode characters and fallbacks, code pages, destinations
// and the nesting limit.
#include "rtf/RTFGroupState.h"

#include <gtest/gtest.h>

#include <string>

#include "RTFBodyText.h"
#include "rtf/RTFExceptions.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

TEST(RTFGroupStateTest, ReadsTextAsItsCodePagesAndUnicodeCharactersSay) {
  struct Case {
    std::string_view source;
    std::string_view text;
  };
  const Case cases[] = {
      {"{\\rtf1 caf\\'e9 \\'80}", "caf\xC3\xA9 \xE2\x82\xAC"},
      {"{\\rtf1\\uc1 \\u8364?x}", "\xE2\x82\xACx"},
      {"{\\rtf1\\uc0 \\u8364 x}", "\xE2\x82\xACx"},
      {"{\\rtf1\\uc2 \\u8364\\'80\\'80x}", "\xE2\x82\xACx"},
      {"{\\rtf1\\uc2 \\u8364 ab x}", "\xE2\x82\xAC x"},
      // Without \uc a "\u" skips one character; a control word counts as one.
      {"{\\rtf1 \\u233\\emdash x}", "\xC3\xA9x"},
      // Negative values count from 65536; a surrogate pair is one character.
      {"{\\rtf1 \\u-3913?}", "\xEF\x82\xB7"},
      {"{\\rtf1 \\u-10179?\\u-8704?!}", "\xF0\x9F\x98\x80!"},
      {"{\\rtf1 \\u-10179?x\\u-8704?}", "\xEF\xBF\xBDx\xEF\xBF\xBD"},
      // \uc belongs to its group; a group's brace ends a fallback.
      {"{\\rtf1\\uc2{\\uc0 \\u233 }\\u233 xyz}", "\xC3\xA9\xC3\xA9z"},
      {"{\\rtf1\\uc2 \\u233{}a}",
       "\xC3\xA9"
       "a"},
      {"{\\rtf1\\uc1\\u233\\bin2 ab c}", "\xC3\xA9 c"},
      {"{\\rtf1\\ansi\\ansicpg1251 \\'c0}", "\xD0\x90"},
      {"{\\rtf1\\ansi\\ansicpg932 \\'82\\'a0}", "\xE3\x81\x82"},
      {"{\\rtf1\\ansi\\ansicpg28591 \\'80\\'e9}", "\xC2\x80\xC3\xA9"},
      // An unknown code page reads as Windows-1252.
      {"{\\rtf1\\ansicpg99999 \\'e9}", "\xC3\xA9"},
      // The font's \fcharset wins over \ansicpg; the default font is \deff's.
      {"{\\rtf1\\ansi\\deff1{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset204 Arial Cyr;}}"
       "\\'c0{\\f0\\'c0\\plain\\'c0}}",
       "\xD0\x90\xC3\x80\xD0\x90"},
      {"{\\rtf1 a\\tab b\\~c\\_d\\-e\\emdash\\{\\}\\\\}",
       "a\tb\xC2\xA0"
       "c\xE2\x80\x91"
       "de\xE2\x80\x94{}\\"},
      // Unknown destinations after \* are skipped; known ones are the reader's.
      {"{\\rtf1 a{\\*\\generator Writer;}b{\\info{\\title T}}c{\\*\\fldinst X}d}", "abcd"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.source));
    EXPECT_EQ(RTFBodyText(test.source), test.text);
  }
}

TEST(RTFGroupStateTest, KeepsDestinationsPerGroupAndCountsSurplusCloses) {
  TRTFGroupState state;
  TRTFTokenizer tokenizer("{\\rtf1{\\*\\fldinst{A}}{\\*\\mystery{B}}}}}");
  TRTFToken token;
  std::string seen;
  while (tokenizer.Next(token)) {
    state.Feed(token);
    if (token.Kind == TRTFTokenKind::Text) {
      seen += std::string(token.Text) + ":" + std::string(state.Destination()) +
              (state.Skipping() ? "(skipped) " : " ");
    }
  }
  EXPECT_EQ(seen, "A:fldinst B:mystery(skipped) ");
  EXPECT_EQ(state.Depth(), 0);
  EXPECT_EQ(state.SurplusCloses(), 2);
}

TEST(RTFGroupStateTest, RefusesGroupsNestedDeeperThanTheLimit) {
  const std::string deepest(kRTFMaxGroupDepth, '{');
  TRTFGroupState state;
  EXPECT_EQ(RTFBodyText(deepest + "x", state), "x");
  EXPECT_EQ(state.Depth(), kRTFMaxGroupDepth);
  ExpectRaises<ERTFError>([&] { RTFBodyText(deepest + "{x"); }, "RTF groups nested too deeply");
}

}  // namespace
}  // namespace halyard

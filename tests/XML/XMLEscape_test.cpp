#include <gtest/gtest.h>

#include <random>
#include <string>

#include "XML/XMLLite.h"

namespace halyard {
namespace {

TEST(XMLEscape, EscapesMarkupAndControlsAndDropsOnlyNul) {
  struct Case {
    std::string Text;
    std::string Escaped;
  };
  const Case cases[] = {
      {"", ""},
      {"a<b & 'c'", "a&lt;b &amp; &apos;c&apos;"},
      {"\"x\" > y", "&quot;x&quot; &gt; y"},
      {"\x01", "&#1;"},
      {"\x08\x0B\x0E\x1F", "&#8;&#11;&#14;&#31;"},
      {"\t\n\f\r", "\t\n\f\r"},
      {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},
      {std::string("a\0b<", 4), "ab&lt;"},  // the text after a NUL is kept
      // Runs of plain text around what changes, at either end and between neighbours.
      {"<plain text of a cell, longer than one word>",
       "&lt;plain text of a cell, longer than one word&gt;"},
      {"a long run of plain text before the end&", "a long run of plain text before the end&amp;"},
      {"&&<<>>\"'", "&amp;&amp;&lt;&lt;&gt;&gt;&quot;&apos;"},
      {std::string("\0\0x\0", 4), "x"},
      {"\x7F\xFF\x80 kept", "\x7F\xFF\x80 kept"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Escaped);
    EXPECT_EQ(XMLEscape(c.Text), c.Escaped);
  }
}

TEST(XMLEscape, UnescapesReferencesAndKeepsEverythingElse) {
  struct Case {
    std::string Escaped;
    std::string Text;
  };
  const Case cases[] = {
      {"", ""},
      {"&lt;&LT;&#65;&#70000;", "<&LT;A?"},
      {"&b", "&b"},
      {"&a", "&a"},
      {"x&", "x&"},
      {"&amp;&apos;&gt;&quot;", "&'>\""},
      {"&#x41;", ")"},  // no hexadecimal form: "x" skipped, 41 is ")"
      {"&#233;&#8364;", "\xC3\xA9\xE2\x82\xAC"},
      {"&#65", "A"},                             // the reference may run to the end
      {"&#55357;&#56832;", "\xF0\x9F\x98\x80"},  // a surrogate pair in two references
      {"&#55357;x", "\xEF\xBF\xBDx"},
      {"&&amp;", "&&amp;"},  // the character after a plain "&" is copied unexamined
      {std::string("a\0&lt;", 6), std::string("a\0<", 3)},  // goes on past a NUL
      {"&#0;", std::string("\0", 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Escaped);
    EXPECT_EQ(XMLUnescape(c.Escaped), c.Text);
  }
}

TEST(XMLEscape, UnescapingTheEscapedFormGivesTheTextBack) {
  std::mt19937 random(17);
  const std::string alphabet =
      std::string("&<>\"'#;amp \t\r\n\x01\x1F") + "xyz\xC3\xA9\xE2\x82\xAC";
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    const std::size_t length = random() % 24;
    for (std::size_t i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
    SCOPED_TRACE(text);
    ASSERT_EQ(XMLUnescape(XMLEscape(text)), text);
  }
}

}  // namespace
}  // namespace halyard

#include "html/xhtml/UHTMLText.h"

#include <gtest/gtest.h>

#include <string>

#include "html/xhtml/UFrameworkHTMLLinkEvaluator.h"

namespace halyard {
namespace {

// Accepts every link and records what it was asked; optionally replaces the shown text.
class TRecordingLinkEvaluator : public TebInterfacedObject, public virtual IHTMLLinkEvaluator {
 public:
  bool IsLinkValid(const std::string& link, std::string& linkText) override {
    Links += link + "|";
    if (!Replacement.empty()) linkText = Replacement;
    return Accept;
  }
  bool Accept = true;
  std::string Replacement;
  std::string Links;
};

TEST(HTMLText, TextToHTMLEdgeCases) {
  struct Case {
    const char* name;
    std::string text;
    bool boldIsRed;
    bool plainSpaces;
    bool withEvaluator;
    const char* expected;
  };
  const Case cases[] = {
      {"empty", "", false, false, true, ""},
      {"space", " ", false, false, false, "&nbsp;"},
      {"plain space", " ", false, true, false, " "},
      {"CR LF and lone CR", "a\r\nb\rc\nd", false, true, false, "a<br />bc<br />d"},
      {"escapes", "<\"x\" & y>", false, false, false, "&lt;&quot;x&quot;&nbsp;&amp;&nbsp;y&gt;"},
      {"bold twice, stray end",
       "\x02\x02"
       "b\x03\x03",
       false, true, false, "<b>b</b>"},
      {"bold is red",
       "\x02"
       "b\x03",
       true, true, false, "<FONT COLOR=\"RED\">b</FONT>"},
      {"bold left open",
       "\x02"
       "b",
       false, true, false, "<b>b"},
      {"colours and underline",
       "\x0Er\x0F\x10u\x11\x12"
       "b\x0F",
       false, true, false, "<FONT COLOR=\"RED\">r</FONT><u>u</u><FONT COLOR=\"blue\">b</FONT>"},
      {"NUL as a space", std::string("a\0b", 3), false, false, false, "a b"},
      {"HTTPS in capitals", "see HTTPS://Lab.example/r?a=1 now", false, true, true,
       "see <a href=\"HTTPS://Lab.example/r?a=1\" target=\"_blank\">HTTPS://Lab.example/r?a=1"
       "</a> now"},
      {"address at the end", "go http://x.example", false, true, true,
       "go <a href=\"http://x.example\" target=\"_blank\">http://x.example</a>"},
      {"address ends before quote and angle", "http://a.b/c\"<d>", false, true, true,
       "<a href=\"http://a.b/c\" target=\"_blank\">http://a.b/c</a>&quot;&lt;d&gt;"},
      {"ampersand in an address", "http://a.b/?x=1&y=2", false, true, true,
       "<a href=\"http://a.b/?x=1&amp;y=2\" target=\"_blank\">http://a.b/?x=1&amp;y=2</a>"},
      {"too short to be an address", "http://a", false, true, true, "http://a"},
      {"no evaluator keeps text", "http://a.b/?x=1&y=2 <", false, true, false,
       "http://a.b/?x=1&amp;y=2 &lt;"},
      // Text with nothing to replace is its own markup; one replaced character or address
      // anywhere, first or last, is not.
      {"plain words with h", "High haemoglobin, check h", false, true, true,
       "High haemoglobin, check h"},
      {"plain tab and high bytes", "a\tb caf\xC3\xA9", false, true, false, "a\tb caf\xC3\xA9"},
      {"space without plain spaces last", "x10*9/L ", false, false, false, "x10*9/L&nbsp;"},
      {"escape first", "<5", false, true, false, "&lt;5"},
      {"address after h words", "h hh http://x.example", false, true, true,
       "h hh <a href=\"http://x.example\" target=\"_blank\">http://x.example</a>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRef<TRecordingLinkEvaluator> evaluator = MakeRef<TRecordingLinkEvaluator>();
    EXPECT_EQ(TextToHTML(c.text, c.boldIsRed, c.plainSpaces,
                         c.withEvaluator ? evaluator.get() : nullptr),
              c.expected);
  }
}

// The well-formed conversion: markers nested, control characters XML cannot carry left out,
// with or without markers in the text.
TEST(HTMLText, WellFormedTextNestsMarkersAndDropsControls) {
  struct Case {
    const char* name;
    std::string text;
    bool plainSpaces;
    const char* expected;
  };
  const Case cases[] = {
      {"plain", "Haemoglobin 140", true, "Haemoglobin 140"},
      {"plain, spaces kept as entities", "a b", false, "a&nbsp;b"},
      {"escapes only", "a<b & \"c\"", true, "a&lt;b &amp; &quot;c&quot;"},
      {"tab, LF and CR", "a\tb\r\nc", true, "a\tb<br />c"},
      {"controls left out", "a\x01" "b\x1F", true, "ab"},
      {"bold left open is closed",
       "\x02"
       "b",
       true, "<b>b</b>"},
      {"crossed markers",
       "\x02"
       "b\x10u\x03v\x11",
       true, "<b>b<u>u</u></b><u>v</u>"},
      {"end without start", "x\x11y", true, "xy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WellFormedTextToHTML(c.text, false, c.plainSpaces), c.expected);
  }
  // A link text the evaluator gives is kept well-formed too.
  TRef<TRecordingLinkEvaluator> evaluator = MakeRef<TRecordingLinkEvaluator>();
  evaluator->Replacement = "re\x01port";
  EXPECT_EQ(WellFormedTextToHTML("see http://a.b", false, true, evaluator.get()),
            "see <a href=\"http://a.b\" target=\"_blank\">report</a>");
}

TEST(HTMLText, EvaluatorSeesRawLinkAndItsRefusalOrTextIsHonoured) {
  TRef<TRecordingLinkEvaluator> evaluator = MakeRef<TRecordingLinkEvaluator>();
  evaluator->Replacement = "report";
  EXPECT_EQ(TextToHTML("http://a.b/?x&y", false, true, evaluator.get()),
            "<a href=\"http://a.b/?x&amp;y\" target=\"_blank\">report</a>");
  EXPECT_EQ(evaluator->Links, "http://a.b/?x&y|");
  evaluator->Accept = false;
  EXPECT_EQ(TextToHTML("http://a.b/?x&y", false, true, evaluator.get()), "http://a.b/?x&amp;y");

  // The program's own evaluator: only the secure address becomes a link here.
  TRef<TFrameworkHTMLLinkEvaulator> framework =
      MakeRef<TFrameworkHTMLLinkEvaulator>([] { return std::string(); });
  EXPECT_EQ(TextToHTML("http://a.example https://b.example", false, true, framework.get()),
            "http://a.example <a href=\"https://b.example\" target=\"_blank\">"
            "https://b.example</a>");
}

TEST(HTMLText, ReverseAndFillers) {
  EXPECT_EQ(HTMLToText("&amp;lt;|&amp;quot;|&nbsp;&gt;&NBSP;"), "&lt;|\"| >&NBSP;");
  EXPECT_EQ(CRLFToHTMLBreak("a\r\nb\nc\rd"), "a<br />\r\nb\nc\rd");
  EXPECT_EQ(HTMLNonBlank(" \t "), "&nbsp;");
  EXPECT_EQ(HTMLNonBlank(""), "&nbsp;");
  EXPECT_EQ(HTMLNonBlank(" x "), " x ");
}

}  // namespace
}  // namespace halyard

/*
 * Exercises a parser that walks an XHTML tree and strips the elements or attributes picked out by
 * flags. A flag names an element, an attribute and optionally a value, and an empty element name
 * matches every element. Its remove settings act by themselves, while a callback given to the
 * parser can decide case by case. Flags are added first, then Execute walks the tree and returns
 * the remaining markup; a parser can run again, and changes made to a flag in between take effect.
 */
#include "html/xhtml/UXHTMLParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "XML/XMLExceptions.h"
#include "html/HTMLTestSupport.h"
#include "html/xhtml/UXHTMLDocumentImplementation.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

using XHTMLParser = HTMLTest;

// The page's root element written back, without declaration.
std::string WalkRoot(TXHTMLParser& parser, const std::string& xhtml) {
  // The cut looks for a lower-case html tag, so pages given to this helper need that root for the
  // declaration to go.
  return StripBeforeHTMLTag(parser.Execute(xhtml));
}

struct FlagCase {
  const char* name;
  const char* node;
  const char* attribute;
  const char* value;  // null: no value set
  bool removeNode;
  bool removeAttribute;
  // When false, a flag for the value x also hits X.
  bool caseSensitive;
  const char* input;
  const char* expected;
};

TEST_F(XHTMLParser, FlagsRemoveWhatTheyMatch) {
  // In the first case the flag's own name is lowered to title but the names in the page are not,
  // which is why the upper-case TITLE element survives.
  const FlagCase cases[] = {
      {"element name folded to lower case", "TITLE", "", nullptr, true, false, true,
       "<html><title>a</title><TITLE>b</TITLE></html>", "<html><TITLE>b</TITLE></html>"},
      {"img src stripped, other src kept", "img", "src", nullptr, false, true, true,
       "<html><img src=\"a\" alt=\"x\" /><script src=\"s\" /></html>",
       "<html><img alt=\"x\" /><script src=\"s\" /></html>"},
      {"value flag on any element", "", "class", "x", true, false, true,
       "<html><p class=\"x\">1</p><div class=\"X\">2</div><b class=\"y\">3</b></html>",
       "<html><div class=\"X\">2</div><b class=\"y\">3</b></html>"},
      {"value flag ignoring case", "", "class", "x", true, false, false,
       "<html><p class=\"x\">1</p><div class=\"X\">2</div><b class=\"y\">3</b></html>",
       "<html><b class=\"y\">3</b></html>"},
      {"value flag fires only on its value", "a", "href", "#", false, true, true,
       "<html><a href=\"#\">1</a><a href=\"x\">2</a></html>",
       "<html><a>1</a><a href=\"x\">2</a></html>"},
      {"attribute flag without element on every element", "", "onclick", nullptr, false, true,
       true, "<html><p onclick=\"f()\" id=\"1\"><b onclick=\"g()\">x</b></p></html>",
       "<html><p id=\"1\"><b>x</b></p></html>"},
      {"root never removed", "html", "", nullptr, true, false, true,
       "<html><p>x</p></html>", "<html><p>x</p></html>"},
      {"removal skips the subtree", "div", "", nullptr, true, false, true,
       "<html><div><div><p>x</p></div></div><p>y</p></html>", "<html><p>y</p></html>"},
      {"middle attributes deleted, none skipped", "p", "b", nullptr, false, true, true,
       "<html><p a=\"1\" b=\"2\" c=\"3\" /></html>", "<html><p a=\"1\" c=\"3\" /></html>"},
  };
  for (const FlagCase& c : cases) {
    SCOPED_TRACE(c.name);
    TXHTMLParser parser;
    parser.SetCaseSensitiveAttributeValues(c.caseSensitive);
    // A null value has to take the two-argument form: such a flag matches whatever the attribute
    // holds, and a null pointer must not be turned into a string.
    TRef<IXHTMLFlag> flag = c.value ? parser.AddFlag(c.node, c.attribute, c.value)
                                    : parser.AddFlag(c.node, c.attribute);
    flag->SetRemoveNode(c.removeNode);
    flag->SetRemoveAttribute(c.removeAttribute);
    EXPECT_EQ(WalkRoot(parser, c.input), c.expected);
  }
}

TEST_F(XHTMLParser, ElementFlagCallsBackForElementThenEachAttribute) {
  std::vector<std::string> calls;
  TXHTMLParser parser([&](TXMLNode& node, bool& removeNode, bool&, TXMLAttribute* attribute) {
    // The attribute pointer is null on the call for the element itself, hence the dash; the id is
    // read from the node, so both kinds of call can be told apart by element.
    calls.push_back(node.GetAttributeByName("id") + ":" + (attribute ? attribute->Name() : "-"));
    if (node.GetAttributeByName("id") == "2" && !attribute) removeNode = true;
  });
  parser.AddFlag("a");
  EXPECT_EQ(WalkRoot(parser, "<html><a id=\"1\" href=\"x\">1</a><a id=\"2\" href=\"y\">2</a>"
                             "<b id=\"3\" /></html>"),
            "<html><a id=\"1\" href=\"x\">1</a><b id=\"3\" /></html>");
  // Last child first, attributes last to first; the removed element is not asked again.
  EXPECT_EQ(calls, (std::vector<std::string>{"2:-", "1:-", "1:href", "1:id"}));
}

TEST_F(XHTMLParser, CallbackRemovesAttributeOrElementAndSeesLaterFlagChanges) {
  TXHTMLParser parser([](TXMLNode& node, bool& removeNode, bool& removeAttribute,
                         TXMLAttribute* attribute) {
    if (!attribute) return;
    if (attribute->ValueAsString() == "drop") removeAttribute = true;
    if (attribute->ValueAsString() == "kill") removeNode = true;
    // The callback may change the node while its attributes are being walked: the paragraph keeps
    // src and its new text is in the output of the same run.
    if (attribute->ValueAsString() == "edit") node.SetValueAsString("edited");
  });
  TRef<IXHTMLFlag> flag = parser.AddFlag("", "src");
  const std::string input =
      "<html><img src=\"drop\" /><img src=\"kill\" /><p src=\"edit\" /></html>";
  EXPECT_EQ(WalkRoot(parser, input), "<html><img /><p src=\"edit\">edited</p></html>");
  // The handle still governs the parser it came from. Once the flag itself removes src, the "kill"
  // image stays and the paragraph is not edited, so the callback's choices no longer have an
  // effect.
  flag->SetRemoveAttribute(true);
  EXPECT_EQ(WalkRoot(parser, input), "<html><img /><img /><p /></html>");
}

TEST_F(XHTMLParser, NoFlagsKeepContentAndBadTextRaises) {
  TXHTMLParser parser;
  EXPECT_EQ(WalkRoot(parser, "<html><p class=\"a\">x &amp; y</p></html>"),
            "<html><p class=\"a\">x &amp; y</p></html>");
  EXPECT_THROW(parser.Execute(std::string_view("<html><p></html>")), EXMLParseError);
}

TEST_F(XHTMLParser, NodeFormWalksBelowTheNodeOnly) {
  TXMLDoc doc;
  doc.ReadFromString("<html><div class=\"x\"><div class=\"x\">in</div></div></html>");
  TXHTMLParser parser;
  parser.AddFlag("div", "class", "x")->SetRemoveNode(true);
  TXMLNode* outer = doc.Root()->NodeByName("div");
  // The node handed in is the top of the walk and is not tested itself: the outer div matches the
  // flag yet stays, while its equal inside goes with its text.
  EXPECT_EQ(parser.Execute(*outer), "<div class=\"x\"></div>");
}

}  // namespace
}  // namespace halyard

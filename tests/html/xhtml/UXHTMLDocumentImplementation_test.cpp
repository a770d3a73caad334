/*
 * Checks the XHTML document object and the helpers that cut HTML text apart, largely by comparing
 * whole output strings, so a change in spacing, attribute order or escaping fails as surely as
 * lost content. The first tests build a page or parse a tree in memory, while the message body and
 * report display tests feed text in and share one sample page. When well-formed input leaves those
 * two helpers nothing to cut out they answer the input itself, but text that is not well formed
 * raises EXMLParseError.
 */
#include "html/xhtml/UXHTMLDocumentImplementation.h"

#include <gtest/gtest.h>

#include <string>

#include "XML/XMLExceptions.h"
#include "html/HTMLTestSupport.h"

namespace halyard {
namespace {

using XHTMLDocument = HTMLTest;

// The report div carries two class names in one attribute, which puts whole-value matching to the
// test, and the two images differ in scheme: only the hl7v2 one may be renumbered.
constexpr const char* kResultPage =
    "<?xml version=\"1.0\"?>\n"
    "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head>"
    "<body class=\"QDR\"><div class=\"sendingAuthorityHeader\">Lab</div>"
    "<div class=\"reportDisplay other\"><p>wide</p></div>"
    "<p><img src=\"hl7v2://OBX.2\" /><img src=\"pic.png\" /></p>"
    "<div class=\"sendingAuthorityFooter\">End</div></body></html>";

TEST_F(XHTMLDocument, UntitledPageStillHasTitleElement) {
  TRef<IXHTMLDocument> page = CreateXHTMLDocument();
  EXPECT_EQ(page->AsString(),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
            "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n"
            "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title /></head><body /></html>");
  // The ampersand is escaped in the markup but comes back plain from Title(), so callers pass and
  // receive unescaped text.
  page->SetTitle("A & B");
  page->Body()->NodeNew("p");
  EXPECT_EQ(page->Title(), "A & B");
  EXPECT_NE(page->AsString().find("<title>A &amp; B</title></head><body><p /></body>"),
            std::string::npos);
}

TEST_F(XHTMLDocument, StripBeforeHTMLTagIsCaseSensitive) {
  EXPECT_EQ(StripBeforeHTMLTag("<?xml version=\"1.0\"?>\n<!DOCTYPE x><html><body/></html>"),
            "<html><body/></html>");
  EXPECT_EQ(StripBeforeHTMLTag("<?xml?><HTML></HTML>"), "<?xml?><HTML></HTML>");
}

TEST_F(XHTMLDocument, ClassTestAndRootAttributes) {
  TXMLDoc doc;
  doc.ReadFromString("<html xmlns=\"x\" xml:lang=\"en\" class=\"reportDisplay other\"/>");
  // The class attribute is compared as one whole string, not as a list of names, so "reportDisplay
  // other" does not count as having "reportDisplay".
  EXPECT_FALSE(XMLNodeHasClass(*doc.Root(), "reportDisplay"));
  EXPECT_TRUE(XMLNodeHasClass(*doc.Root(), "reportDisplay other"));
  ClearRootAttributes(doc);
  EXPECT_EQ(doc.Root()->AttributesCount(), 0);
  EXPECT_FALSE(XMLNodeHasClass(*doc.Root(), "x"));
}

TEST_F(XHTMLDocument, MessageBodyNumbersOBXImagesByMessage) {
  struct Case {
    int messageIndex;
    const char* obxSource;
  };
  // Index 0 leaves the image address as it is; a later index is appended after a dot, so 12 turns
  // OBX.2 into OBX.2.12.
  const Case cases[] = {{0, "hl7v2://OBX.2"}, {1, "hl7v2://OBX.2.1"}, {12, "hl7v2://OBX.2.12"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.messageIndex);
    EXPECT_EQ(MessageBodyHTML(kResultPage, c.messageIndex),
              std::string("<div class=\"reportDisplay other\"><p>wide</p></div><p><img src=\"") +
                  c.obxSource + "\" /><img src=\"pic.png\" /></p>");
  }
  EXPECT_EQ(MessageBodyHTML("<html><head/></html>", 1), "<html><head/></html>");
  EXPECT_THROW(MessageBodyHTML("<html><body></html>", 1), EXMLParseError);
}

TEST_F(XHTMLDocument, ReportDisplayFallsBackToBodyThenToInput) {
  struct Case {
    const char* name;
    const char* input;
    const char* expected;
  };
  // Sources are tried in turn: the block's inner HTML, the body without header and footer, then
  // the input. In the third case the block is empty, so the body is taken with the empty div still
  // in it; in the last, dropping the footer leaves nothing and the whole input comes back.
  const Case cases[] = {
      {"two classes are not the block", kResultPage,
       "<div class=\"reportDisplay other\"><p>wide</p></div>"
       "<p><img src=\"hl7v2://OBX.2\" /><img src=\"pic.png\" /></p>"},
      {"the block's inner HTML",
       "<html><body><div class=\"sendingAuthorityHeader\">Lab</div>"
       "<div class=\"reportDisplay\"><p>r</p></div></body></html>",
       "<p>r</p>"},
      {"empty block, body without header and footer",
       "<html><body><div class=\"sendingAuthorityHeader\">Lab</div>"
       "<div class=\"reportDisplay\"></div><p>b</p></body></html>",
       "<div class=\"reportDisplay\"></div><p>b</p>"},
      {"nothing left", "<html><body><div class=\"sendingAuthorityFooter\">x</div></body></html>",
       "<html><body><div class=\"sendingAuthorityFooter\">x</div></body></html>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReportDisplayHTML(c.input), c.expected);
  }
  EXPECT_THROW(ReportDisplayHTML("<html><body></html>"), EXMLParseError);
}

}  // namespace
}  // namespace halyard

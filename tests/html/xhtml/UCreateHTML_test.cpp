#include "html/xhtml/UCreateHTML.h"

#include <gtest/gtest.h>

#include "html/HTMLTestSupport.h"

namespace halyard {
namespace {

using NativeHTML = HTMLTest;

constexpr const char* kDeclarationAndDocType =
    "<?xml version=\"1.0\"?>\n"
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
    "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n";

TEST_F(NativeHTML, FreshPageWithoutStyleSheetDropsStyleAndKeepsSkeleton) {
  TNativeHTML page;
  EXPECT_EQ(page.Title(), "");
  page.Body()->NodeNew("p")->SetValueAsString("a < b");
  EXPECT_EQ(page.HTML(), std::string(kDeclarationAndDocType) +
                             "<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"en\">"
                             "<head /><body><p>a &lt; b</p></body></html>");
  // The style element stays out once HTML() took it away.
  page.SetStyleSheet("p {color: red}");
  EXPECT_EQ(page.HTML().find("<style"), std::string::npos);
}

TEST_F(NativeHTML, StyleComesBeforeTitleAndTitleIsMadeOnce) {
  TNativeHTML page;
  page.SetStyleSheet("p {color: red}");
  page.SetTitle("First");
  page.SetTitle("Second & last");
  EXPECT_EQ(page.Title(), "Second & last");
  const std::string html = page.HTML();
  EXPECT_NE(html.find("<head><style type=\"text/css\">p {color: red}</style>"
                      "<title>Second &amp; last</title></head><body />"),
            std::string::npos)
      << html;
}

TEST_F(NativeHTML, ClearLeavesExactlyTheFreshSkeleton) {
  TNativeHTML fresh;
  const std::string freshText = fresh.HTML();

  TNativeHTML page;
  page.SetTitle("Report");
  page.SetStyleSheet("body {}");
  page.AddW3CImage();
  page.Clear();
  EXPECT_EQ(page.Title(), "");
  EXPECT_EQ(page.Head()->NodeCount(), 1);
  EXPECT_EQ(page.Root()->AttributesCount(), 2);
  EXPECT_EQ(page.HTML(), freshText);
}

TEST_F(NativeHTML, SetupRootOnPlainDocumentAddsNoChildren) {
  TXMLDoc doc;
  TNativeHTML::SetupRoot(doc);
  EXPECT_EQ(doc.WriteToString(), std::string(kDeclarationAndDocType) +
                                     "<html xmlns=\"http://www.w3.org/1999/xhtml\" "
                                     "xml:lang=\"en\" />");
}

TEST_F(NativeHTML, W3CBadgeAttributesInOrder) {
  TNativeHTML page;
  page.AddW3CImage();
  const std::string html = page.HTML();
  EXPECT_NE(html.find("<body><p><a href=\"http://validator.w3.org/check?uri=referer\">"
                      "<img src=\"http://www.w3.org/Icons/valid-xhtml10-blue\" "
                      "alt=\"Valid XHTML 1.0 Strict\" height=\"31\" width=\"88\" border=\"0\" />"
                      "</a></p></body>"),
            std::string::npos)
      << html;
}

}  // namespace
}  // namespace halyard

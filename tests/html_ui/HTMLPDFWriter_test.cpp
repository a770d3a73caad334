// Reports written as A4 PDF by the engine, read back with pdfinfo and pdftotext: page count,
// page size, text, and which links became link areas on which page.
#include "htmlview_ui/HTMLPDFWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "htmlview_ui/HTMLPagination.h"
#include "images/PDFReadBack.h"
#include "support/ScopedFolder.h"
#include "ui/UiTestSupport.h"

using namespace halyard;
using namespace halyard::testing;

namespace {

// A report of `rows` table rows; rows 0 and `linkRow` carry links.
std::string LongReportHTML(int rows, int linkRow) {
  std::string html = "<html><body><h1>Full blood count</h1><table>";
  for (int i = 0; i < rows; ++i) {
    html += "<tr><td>Analyte" + std::to_string(i) + "</td><td>" + std::to_string(i * 7 % 100) +
            "</td><td>";
    if (i == 0) html += "<a href=\"https://lab.example/first\">first</a> ";
    if (i == 0) html += "<a href=\"http://lab.example/plain\">plain</a>";
    if (i == linkRow) html += "<a href=\"HTTPS://LAB.EXAMPLE/LATER\">later</a>";
    html += "</td></tr>";
  }
  return html + "</table></body></html>";
}

struct TShownLink {
  std::int32_t Page;
  std::string Url;
  bool operator==(const TShownLink&) const = default;
};

}  // namespace

TEST(HTMLPDFWriter, EveryPageOnA4WithItsTextAndLinks) {
  EnsureApplication();
  ScopedFolder folder;
  THTMLPagedDocument document(LongReportHTML(150, 120), {}, true);
  ASSERT_GE(document.PageCount(), 2);
  // The page the later link lies on, by the engine's own reckoning.
  int laterPage = -1;
  for (int page = 0; page < document.PageCount(); ++page)
    for (const THTMLPageLink& link : document.PageLinks(page))
      if (link.Url == "HTTPS://LAB.EXAMPLE/LATER") laterPage = page;
  ASSERT_GT(laterPage, 0);

  const std::string path = folder.File("report.pdf");
  const THTMLPDFPages pages = WriteHTMLPagesAsPDF(document);
  WriteBytesTo(path, pages.Pdf);
  EXPECT_EQ(PDFInfoField(path, "Pages"), std::to_string(document.PageCount()));
  EXPECT_NE(PDFInfoField(path, "Page size").find("(A4)"), std::string::npos);
  EXPECT_EQ(PDFInfoField(path, "Title"), "Generated document");
  const std::string text = PDFText(path);
  EXPECT_NE(text.find("Full blood count"), std::string::npos);
  EXPECT_NE(text.find("Analyte149"), std::string::npos);
  // The last row is on the last page: pages are parted by form feeds.
  EXPECT_GT(text.find("Analyte149"), text.rfind('\f', text.size() - 2));
  // Every link with its page, each within the A4 page (595 × 842 points) and inside the inset.
  std::vector<TShownLink> shown;
  for (const TPDFLinkArea& link : pages.Links) {
    shown.push_back({link.Page, link.Url});
    EXPECT_GE(link.Left, kHTMLPDFPageInset * 72.0 / 300);
    EXPECT_GE(link.Top, kHTMLPDFPageInset * 72.0 / 300);
    EXPECT_LT(link.Left, link.Right);
    EXPECT_LT(link.Top, link.Bottom);
    EXPECT_LE(link.Right, 595.3);
    EXPECT_LE(link.Bottom, 841.9);
  }
  EXPECT_EQ(shown, (std::vector<TShownLink>{{0, "https://lab.example/first"},
                                            {0, "http://lab.example/plain"},
                                            {laterPage, "HTTPS://LAB.EXAMPLE/LATER"}}));
  // QPdfWriter writes no link areas of its own: those are the finishing step's.
  EXPECT_TRUE(PDFLinks(path).empty());
}

TEST(HTMLPDFWriter, PageScaleFitsThePageInsideTheMargins) {
  struct Case {
    int Width;
    int Height;
    double Scale;
  };
  const Case cases[] = {
      {872, 1248, 2180.0 / 872},    // portrait: the width decides
      {872, 2000, 3208.0 / 2000},   // tall: the height decides
      {1600, 1118, 2180.0 / 1600},  // landscape pages stay on portrait A4
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Width) + "x" + std::to_string(c.Height));
    EXPECT_DOUBLE_EQ(HTMLPDFPageScale(c.Width, c.Height), c.Scale);
  }
}

TEST(HTMLPDFWriter, PDFA1bWhenAsked) {
  EnsureApplication();
  ScopedFolder folder;
  for (const bool pdfa : {false, true}) {
    SCOPED_TRACE(pdfa);
    THTMLPDFOptions options;
    options.PDFA1b = pdfa;
    const std::string path = folder.File("conformance.pdf");
    WriteBytesTo(path, WriteHTMLAsPDF("<p>Sodium 140</p>", {}, options).Pdf);
    const std::string metadata = ToolOutput("pdfinfo -meta '" + path + "' 2>/dev/null");
    EXPECT_EQ(metadata.find("pdfaid:part") != std::string::npos, pdfa);
    EXPECT_EQ(PDFInfoField(path, "Title"), "Generated document");
    EXPECT_NE(PDFText(path).find("Sodium 140"), std::string::npos);
  }
}

TEST(HTMLPDFWriter, EmptyDocumentStillGivesAReadablePDF) {
  EnsureApplication();
  ScopedFolder folder;
  const std::string path = folder.File("empty.pdf");
  WriteBytesTo(path, WriteHTMLAsPDF("", {}).Pdf);
  EXPECT_FALSE(PDFInfoField(path, "Pages").empty());
}

// Seventy bytes once asked for eight thousand pages: a PDF holds at most its bound, the rest cut
// and the cut logged, as a picture is cut at its greatest height.
TEST(HTMLPDFWriter, ADocumentOfThousandsOfPagesIsCutAtTheBound) {
  TUiFramework framework;
  ScopedFolder folder;
  const std::string path = folder.File("tall.pdf");
  THTMLPagedDocument document("<div style='height:10000000px'>x</div>", {}, true);
  ASSERT_GT(document.PageCount(), kMaxHTMLPDFPages);
  WriteBytesTo(path, WriteHTMLPagesAsPDF(document).Pdf);
  EXPECT_EQ(PDFInfoField(path, "Pages"), std::to_string(kMaxHTMLPDFPages));
  EXPECT_EQ(framework.Log().LinesWith("PDF output cut at 1000 of " +
                                      std::to_string(document.PageCount()) + " pages")
                .size(),
            1u);
  framework.Log().Clear();
  WriteHTMLAsPDF("<p>Sodium 140</p>", {});
  EXPECT_TRUE(framework.Log().LinesWith("PDF output cut").empty());
}

// The two routes to a report PDF with the real engines: the engine's A4 pages finished with their
// link areas, and the RTF route with the RTF layer registered as the program registers it.
#include <gtest/gtest.h>

#include <string>

#include "core/Streams.h"
#include "htmlview_ui/HTMLPDFWriter.h"
#include "images/ImagesQtApplication.h"
#include "images/PDFReadBack.h"
#include "images/ResultPDFOutput.h"
#include "rtf_ui/RTFLayout.h"
#include "support/ScopedFolder.h"

using namespace halyard;
using namespace halyard::testing;

// Runs both report routes through the real engines and judges the result by what poppler's tools
// read from the written file. The HTML route lays out pages, collects link areas and passes both
// to the finishing step; the RTF route goes through whichever converter is registered. Both need
// the Qt application before any layout.
TEST(ReportPDFRoutes, EnginePagesFinishedWithTheirHttpsLinkAreas) {
  EnsureImagesQtApplication();
  std::string html =
      "<html><body><p><a href='https://lab.example/a'>first</a> "
      "<a href='http://lab.example/plain'>plain</a></p>";
  // Enough rows to push the last link off the first page, which the check on lastPage depends on.
  for (int row = 0; row < 200; ++row) html += "<p>Row " + std::to_string(row) + "</p>";
  html += "<p><a href='HTTPS://LAB.EXAMPLE/LAST'>last</a></p></body></html>";
  const THTMLPDFPages pages = WriteHTMLAsPDF(html, {});
  const std::vector<TPDFLinkArea>& links = pages.Links;
  // The engine reports all three links. Only the two https ones survive finishing, and the scheme
  // is matched whatever its case.
  ASSERT_EQ(links.size(), 3u);
  ScopedFolder folder;
  const std::string path = folder.File("report.pdf");
  WriteBytesTo(path, FinishResultPDF(pages.Pdf, links, {}));
  // Link areas count pages from 0, poppler from 1.
  const std::string lastPage = std::to_string(links.back().Page + 1);
  EXPECT_NE(lastPage, "1");
  EXPECT_EQ(PDFLinks(path), (std::vector<std::string>{"1\thttps://lab.example/a",
                                                      lastPage + "\tHTTPS://LAB.EXAMPLE/LAST"}));
  EXPECT_EQ(PDFInfoField(path, "Pages"), lastPage);
  EXPECT_EQ(PDFInfoField(path, "Creator"), "Quandrel");
}

TEST(ReportPDFRoutes, TheRTFLayersEngineConvertsOnceRegistered) {
  EnsureImagesQtApplication();
  RegisterRTFUI();
  // Setting null after registration must still leave a converter in place, as the next line
  // checks.
  SetRTFToPDF(nullptr);
  ASSERT_TRUE(RTFToPDF());
  TMemoryStream stream;
  RTF2PDF(
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0 Potassium 4.1 mmol/L\\par "
      "Sodium 140 mmol/L\\par}",
      stream);
  ScopedFolder folder;
  const std::string path = folder.File("rtf.pdf");
  // Built with an explicit size because PDF bytes may contain zeros.
  WriteBytesTo(path, std::string(stream.Memory(), static_cast<std::size_t>(stream.Size())));
  EXPECT_EQ(PDFInfoField(path, "Pages"), "1");
  EXPECT_NE(PDFInfoField(path, "Page size").find("(A4)"), std::string::npos);
  const std::string text = PDFText(path);
  EXPECT_NE(text.find("Potassium 4.1 mmol/L"), std::string::npos);
  EXPECT_NE(text.find("Sodium 140 mmol/L"), std::string::npos);
}

// The RTF route to PDF with the RTF layer registered as the program registers it: the report's
// RTF comes out as an A4 PDF whose text reads back.
#include <gtest/gtest.h>

#include <string>

#include "core/Streams.h"
#include "images/PDFReadBack.h"
#include "images/ResultPDFOutput.h"
#include "rtf_ui/RTFLayout.h"
#include "support/ScopedFolder.h"
#include "ui/UiTestSupport.h"

using namespace halyard;
using namespace halyard::testing;

TEST(RTFToPDFRoute, TheRTFLayersEngineConvertsOnceRegistered) {
  EnsureApplication();
  RegisterRTFUI();
  SetRTFToPDF(nullptr);
  ASSERT_TRUE(RTFToPDF());
  TMemoryStream stream;
  RTF2PDF(
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0 Potassium 4.1 mmol/L\\par "
      "Sodium 140 mmol/L\\par}",
      stream);
  ScopedFolder folder;
  const std::string path = folder.File("rtf.pdf");
  WriteBytesTo(path, std::string(stream.Memory(), static_cast<std::size_t>(stream.Size())));
  EXPECT_EQ(PDFInfoField(path, "Pages"), "1");
  EXPECT_NE(PDFInfoField(path, "Page size").find("(A4)"), std::string::npos);
  const std::string text = PDFText(path);
  EXPECT_NE(text.find("Potassium 4.1 mmol/L"), std::string::npos);
  EXPECT_NE(text.find("Sodium 140 mmol/L"), std::string::npos);
}

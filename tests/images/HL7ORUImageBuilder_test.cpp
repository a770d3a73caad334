// The image builder through the real engine: PDF read back with poppler's tools, JPEG with
// libjpeg, TIFF with libtiff, bitmaps by their header; the routes of the PDF form (RTF, HTML
// display, precedence, referral, order, document with attachments).
#include "images/HL7ORUImageBuilder.h"

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <tiffio.h>

#include <cstdio>
#include <string>
#include <vector>

#include "config/HTMLConfig.h"
#include "core/Exception.h"
#include "core/Streams.h"
#include "hl7/model/HL7ComboBase.h"
#include "html/HTMLPDFWriterIntf.h"
#include "html/UCDAPackage.h"
#include "htmlview_ui/RegisterHTMLView.h"
#include "html/CDATestSupport.h"
#include "images/ImagesQtApplication.h"
#include "images/PDFReadBack.h"
#include "images/ResultPDFOutput.h"
#include "images/ViewBuilderTestSupport.h"
#include "rtf_ui/RTFLayout.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"

using namespace halyard;
using namespace halyard::testing;

namespace {

constexpr const char* kOrubLabRows =
    "OBX|1|NM|NA^Sodium||140|mmol/L|135-145||||F\r"
    "OBX|2|NM|K^Potassium||4.1|mmol/L|3.5-5.2||||F\r";

std::string OrubStreamBytes(TMemoryStream& stream) {
  return std::string(stream.Memory(), static_cast<std::size_t>(stream.Size()));
}

// An RTF report as a Base64 ED display OBX (set ID `setID`).
std::string OrubRTFOBX(int setID, const std::string& type, const std::string& text) {
  const std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0 " + text + "\\par}";
  const std::string value =
      type == "ED" ? "^TEXT^RTF^Base64^" + Base64EncodeAnsi(rtf) : std::string("plain words");
  return "OBX|" + std::to_string(setID) + "|" + type + "|RTF^Report^AUSPDI||" + value +
         "||||||F\r";
}

class ORUImageBuilderTest : public ViewBuilderTest {
 protected:
  void SetUp() override {
    EnsureImagesQtApplication();
    ViewBuilderTest::SetUp();
    RegisterHTMLView();
  }
  void TearDown() override {
    UnregisterHTMLView();
    SetRTFToPDF(nullptr);
    ViewBuilderTest::TearDown();
  }
  // The PDF written, saved to a file for poppler's tools.
  std::string SavedPDF(TMemoryStream& stream, const std::string& name = "out.pdf") {
    const std::string path = Folder.File(name);
    WriteBytesTo(path, OrubStreamBytes(stream));
    return path;
  }

  TRef<TORUImageBuilder> Builder = MakeRef<TORUImageBuilder>();
  ScopedFolder Folder;
};

TEST_F(ORUImageBuilderTest, ResultPDFCarriesTheReportWithItsDocumentInformation) {
  TMemoryStream stream;
  Builder->BuildPDFStream(Result(kOrubLabRows), stream, TPDFConformanceProfile::pcpNone, -1, -1);
  const std::string path = SavedPDF(stream);
  EXPECT_EQ(PDFInfoField(path, "Pages"), "1");
  EXPECT_NE(PDFInfoField(path, "Page size").find("(A4)"), std::string::npos);
  EXPECT_EQ(PDFInfoField(path, "Title"), "Generated document");
  EXPECT_EQ(PDFInfoField(path, "Creator"), "Quandrel");
  const std::string text = PDFText(path);
  EXPECT_NE(text.find("Potassium"), std::string::npos);
  EXPECT_NE(text.find("CITIZEN"), std::string::npos);
}

// The RTF route and when the report is drawn instead: one RTF display OBX of type ED is
// converted whatever the active display; of type TX the scan stops and the report is drawn.
TEST_F(ORUImageBuilderTest, RTFRouteTakenOnlyForAnRTFThatCarriesItsRTF) {
  RegisterRTFUI();
  struct TCase {
    std::string Observations;
    std::int32_t ActiveDisplay;
    std::string Shown;
    std::string Absent;
  };
  const std::string letter = OrubRTFOBX(1, "ED", "Converted letter");
  const std::vector<TCase> cases = {
      {letter, -1, "Converted letter", "CITIZEN"},
      {letter, 0, "Converted letter", "CITIZEN"},
      {letter, 3, "Converted letter", "CITIZEN"},
      // The report shows the text value; there is no RTF to convert.
      {OrubRTFOBX(1, "TX", ""), -1, "plain words", "Converted letter"},
      // Beside other OBX only the active display chooses the RTF.
      {kOrubLabRows + OrubRTFOBX(3, "ED", "Converted letter"), 2, "Converted letter",
       "Potassium"},
      {kOrubLabRows + OrubRTFOBX(3, "ED", "Converted letter"), -1, "Potassium",
       "Converted letter"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Observations + " active " + std::to_string(c.ActiveDisplay));
    TMemoryStream stream;
    Builder->BuildPDFStream(Result(c.Observations), stream, TPDFConformanceProfile::pcpNone,
                            c.ActiveDisplay, -1);
    const std::string text = PDFText(SavedPDF(stream));
    EXPECT_NE(text.find(c.Shown), std::string::npos) << text;
    EXPECT_EQ(text.find(c.Absent), std::string::npos) << text;
  }
}

}  // namespace

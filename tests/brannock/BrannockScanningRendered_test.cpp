// Report scanning with the program's own renderers: a result's batteries drawn as PDF files that
// read back with their pages and text, and as a TIFF that libtiff opens.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <string>
#include <vector>

#include "BrannockBatchTest.h"
#include "BrannockScanningSupport.h"
#include "PKI/RegisterPKI.h"
#include "convert/RegisterConvert.h"
#include "core/Exception.h"
#include "htmlview_ui/RegisterHTMLView.h"
#include "images/HL7ORUImageBuilder.h"
#include "images/ImagesQtApplication.h"
#include "images/PDFReadBack.h"

namespace halyard {
namespace {

// Runs one result with two batteries through report scanning and inspects the produced files with
// outside readers. The fixture registers the renderers, points the scan path at a scoped folder
// and gives the process an image builder; a test then picks a target format, calls Run and looks
// at the folder. The last test swaps in a builder that throws, so the folder has to stay empty and
// no answer may accept the message. Registration and configuration have to come before Run.
const std::string kRenderedResult =
    "MSH|^~\\&|LAB|LABFAC|APP|HOME|||ORU^R01|R1|P|2.3.1\rPID|1||123||Smith^John\r"
    "OBR|1||F-R1|ELEC^Electrolytes^L\r"
    "OBX|1|NM|NA^Sodium^LN||140|mmol/L|135-145||||F\r"
    "OBR|2||F-R2|FBE^Full blood count^L\r"
    "OBX|1|NM|HB^Haemoglobin^LN||135|g/L|115-165||||F\r";

class BrannockScanningRenderedTest : public BrannockBatchTest {
 protected:
  void SetUp() override {
    BrannockBatchTest::SetUp();
    testing::EnsureImagesQtApplication();
    RegisterHTMLView();
    // Drawn results are signed by the PKI signer.
    RegisterPKI();
    RegisterConvert();
    Set("SCAN_SECTION", "SCAN_SAVE_PATH", Scan.Path());
    Set("SCAN_SECTION", "SCAN_REPORT_TYPES", "srtClinicalAndImage");
    Scanning = MakeRef<TBrannockScanningConfig>();
    Config->ScanReports = Scanning;
    Process->SetImageBuilder(MakeRef<TORUImageBuilder>());
    Process->SetBrannockConfig(TRef<IBrannockProcessConfig>(Config));
  }
  void TearDown() override {
    // Undoes the HTML view registration from SetUp before the base fixture is torn down, the
    // reverse of the order in which they were set up.
    UnregisterHTMLView();
    BrannockBatchTest::TearDown();
  }

  ScopedFolder Scan{"brannock-rendered"};
  TRef<TBrannockScanningConfig> Scanning;
};

TEST_F(BrannockScanningRenderedTest, EachBatteryBecomesAPDFWithItsResults) {
  Scanning->Format = TScanReportTargetFormat::tfPDF;
  ASSERT_TRUE(Run(kRenderedResult));
  ASSERT_EQ(Files(Scan), (std::vector<std::string>{"Smith_John.pdf", "Smith_John_1.pdf"}));
  // The first pair spells out its type so that the plain braces of the second can be deduced to
  // the same one.
  for (const auto& [file, test] : {std::pair<std::string, std::string>{"Smith_John.pdf", "Sodium"},
                                   {"Smith_John_1.pdf", "Haemoglobin"}}) {
    SCOPED_TRACE(file);
    const std::string path = Scan.File(file);
    // The leading "0" keeps std::stoi from throwing when the field comes back empty: "" becomes 0
    // and fails the check, while "1" becomes "01" and passes.
    EXPECT_GE(std::stoi("0" + testing::PDFInfoField(path, "Pages")), 1);
    const std::string text = testing::ToolOutput("pdftotext -layout '" + path + "' - 2>/dev/null");
    EXPECT_NE(text.find(test), std::string::npos) << text;
  }
  EXPECT_EQ(Answers(), std::vector<std::string>{"MSA|AA|R1"});
}

TEST_F(BrannockScanningRenderedTest, AScannedImageIsATIFFThatLibtiffOpens) {
  Scanning->Format = TScanReportTargetFormat::tfTiff;
  ASSERT_TRUE(Run(kRenderedResult));
  const std::vector<std::string> files = Files(Scan);
  ASSERT_FALSE(files.empty());
  TIFF* tiff = TIFFOpen(Scan.File(files[0]).c_str(), "r");
  ASSERT_NE(tiff, nullptr) << files[0];
  // Zero start values make a missing tag fail the size checks below, since TIFFGetField leaves its
  // output alone when the tag is absent.
  std::uint32_t width = 0, height = 0;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
  TIFFClose(tiff);
  EXPECT_GT(width, 100u);
  EXPECT_GT(height, 100u);
}

// A renderer that fails as the real one does without a signer.
class TBrannockFailingImages : public TBrannockScanningImages {
 public:
  // Throws before touching the stream, so whatever appears in the folder would come from the
  // scanning code and not from the renderer.
  void BuildPDFStream(THL7ComboBase&, TStream&, TPDFConformanceProfile, TScanReportCDAStyleSheet,
                      std::int32_t, std::int32_t) override {
    throw Exception("PKI signer is nil");
  }
};

TEST_F(BrannockScanningRenderedTest, AReportThatCannotBeDrawnLeavesNoEmptyFile) {
  Scanning->Format = TScanReportTargetFormat::tfPDF;
  Process->SetImageBuilder(MakeRef<TBrannockFailingImages>());
  Run(kRenderedResult);
  EXPECT_TRUE(Files(Scan).empty()) << "no reserved name is left behind";
  // Matching at position 0 tests the prefix only. An error answer passes, and so does no answer;
  // an acceptance does not.
  for (const std::string& answer : Answers())
    EXPECT_EQ(answer.rfind("MSA|AA", 0), std::string::npos);
}

}  // namespace
}  // namespace halyard

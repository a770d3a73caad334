// The display segments with the real renderers: a result's PDF display drawn by the image builder
// through the engine and read back with poppler's tools, and a document message's CDA package
// rendered into the HTML or the PDF display of its result.
#include <gtest/gtest.h>

#include <string>

#include "ConvertTestSupport.h"
#include "convert/AddPDFDisplaySegment.h"
#include "convert/HL7MDM2ORU.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "html/CDATestSupport.h"
#include "html/style/UHTMLDisplayParams.h"
#include "htmlview_ui/RegisterHTMLView.h"
#include "images/HL7ORUImageBuilder.h"
#include "images/ImagesQtApplication.h"
#include "images/PDFReadBack.h"
#include "support/ScopedFolder.h"
#include "util/ebBase64.h"

namespace halyard {
namespace {

// The Base64 data of the last OBX of the text.
std::string DisplaySegmentsEndToEndLastData(const std::string& text) {
  // The search finds the separator before the last OBX, so the segment itself begins at obx + 1.
  // It needs an OBX that is not the first segment, which holds for texts that open with MSH.
  const std::size_t obx = text.rfind("\rOBX|");
  // The length runs from the segment's first letter to its closing separator: in "\rOBX|1\r" obx
  // is 0 and the next separator is at 6, so 6 - 0 - 1 gives the five characters of OBX|1.
  const std::string line = text.substr(obx + 1, text.find('\r', obx + 1) - obx - 1);
  // The data is the last component of OBX-5 and no caret follows it in these segments. A later
  // field with components would break this.
  const std::size_t value = line.rfind('^');
  // From "^Base64^QUJD||||||F" this cuts QUJD, which decodes to ABC. Base64 uses neither carets
  // nor bars, so the next bar ends the data.
  return Base64DecodeAnsi(line.substr(value + 1, line.find('|', value) - value - 1));
}

class DisplaySegmentsEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::EnsureImagesQtApplication();
    RegisterHTMLView();
  }
  void TearDown() override { UnregisterHTMLView(); }

  TConvertTestFramework FFramework;
};

TEST_F(DisplaySegmentsEndToEndTest, ResultGetsItsReportAsAPDFDisplay) {
  THL7ComboBase combo;
  combo.LoadFromString(
      "MSH|^~\\&|LAB|LABFAC|GP|GPFAC|20240101||ORU^R01|M1|P|2.3.1\r"
      "PID|1||123||CITIZEN^JOHN\rOBR|1|||ELEC^Electrolytes^L|||20240101\r"
      "OBX|1|NM|NA^Sodium||140|mmol/L|135-145||||F\r"
      "OBX|2|NM|K^Potassium||4.1|mmol/L|3.5-5.2||||F\r");
  THL7MsgTranslator& decoder = combo.HL7Decoder();
  // AddPDFDisplaySegments asserts individual message mode, so it has to be on before the call;
  // index 0 picks the one message loaded.
  decoder.SetIndividualMessages(true);
  decoder.SetMessageIndex(0);
  AddPDFDisplaySegments(decoder, THL7ED_Encoding::enBase64, MakeRef<THtmlDisplayParams>(),
                        TAddPDFDisplaySegmentMode::addPDFIfNotPresent, MakeRef<TORUImageBuilder>());
  const std::string text = combo.AsString();
  // The observations hold set IDs 1 and 2, so the display takes 3. The match stops before the
  // data, which is checked by reading the PDF instead.
  EXPECT_NE(text.find("\rOBX|3|ED|PDF^Display format in PDF^AUSPDI||HALYARD^application^pdf^"
                      "Base64^"),
            std::string::npos);
  ScopedFolder folder;
  const std::string path = folder.File("display.pdf");
  testing::WriteBytesTo(path, DisplaySegmentsEndToEndLastData(text));
  const std::string pdfText = testing::PDFText(path);
  EXPECT_NE(pdfText.find("Potassium"), std::string::npos) << pdfText;
  EXPECT_NE(pdfText.find("CITIZEN"), std::string::npos) << pdfText;
}

TEST_F(DisplaySegmentsEndToEndTest, DocumentPackageBecomesTheHTMLDisplayOfItsResult) {
  FFramework.Storage->WriteBool("BRANNOCK", "CONVERT_MDM_HTML", true);
  ReleaseFrameworkConfig();
  // The second entry is named as a picture but does not hold one; the conversion still has to
  // deliver the document's text.
  const std::string package =
      ZipOf({{"IHE_XDM/SUBSET01/CDA_ROOT.XML",
              SmallCDADocument("1.2.36.1.2001.1003.0.8003619900015717",
                               "<text><paragraph>Seen in clinic today</paragraph></text>")},
             {"IHE_XDM/SUBSET01/scan.png", "not really a picture"}});
  const std::string mdm =
      "MSH|^~\\&|CDAAPP|LAB^1.2.3^ISO|HALYARD|GP|20240102030405||MDM^T02|MSG1|P|2.3.1\r"
      "EVN|T02|20240101120000\rPID|1||123||SMITH^JOHN\rPV1|1|O\rTXA|1|CN|TX\r"
      "OBX|1|ED|18842-5^Discharge summary^LN||^application^zip^Base64^" +
      Base64EncodeAnsi(package) + "||||||F\r";
  const std::string oru = CreateMDMToORUConverter()->ConvertMDM2ORU(mdm, false, false);
  EXPECT_NE(oru.find("\rOBX|1|ED|HTML^Display format in HTML^AUSPDI||HALYARD^text^html^Base64^"),
            std::string::npos);
  const std::string html = DisplaySegmentsEndToEndLastData(oru);
  EXPECT_NE(html.find("Discharge summary"), std::string::npos) << html;
  // This sentence stands nowhere in the message but inside the zipped CDA_ROOT.XML, so finding it
  // shows that the package was unpacked and rendered.
  EXPECT_NE(html.find("Seen in clinic today"), std::string::npos) << html;
}

TEST_F(DisplaySegmentsEndToEndTest, DocumentPackageBecomesThePDFDisplayOfItsResult) {
  // HTML is switched off explicitly, so that the display that comes back is the PDF one. Both
  // settings are written before the converter is created.
  FFramework.Storage->WriteBool("BRANNOCK", "CONVERT_MDM_HTML", false);
  FFramework.Storage->WriteBool("BRANNOCK", "CONVERT_MDM_PDF", true);
  ReleaseFrameworkConfig();
  const std::string package =
      ZipOf({{"IHE_XDM/SUBSET01/CDA_ROOT.XML",
              SmallCDADocument("1.2.36.1.2001.1003.0.8003619900015717",
                               "<text><paragraph>Reviewed by the surgeon</paragraph></text>")}});
  const std::string mdm =
      "MSH|^~\\&|CDAAPP|LAB^1.2.3^ISO|HALYARD|GP|20240102030405||MDM^T02|MSG2|P|2.3.1\r"
      "EVN|T02|20240101120000\rPID|1||123||SMITH^JOHN\rPV1|1|O\rTXA|1|CN|TX\r"
      "OBX|1|ED|18842-5^Discharge summary^LN||^application^zip^Base64^" +
      Base64EncodeAnsi(package) + "||||||F\r";
  const std::string oru =
      CreateMDMToORUConverter(nullptr, MakeRef<TORUImageBuilder>())->ConvertMDM2ORU(mdm, false,
                                                                                    false);
  // The converter labels its display differently from AddPDFDisplaySegments: "Display in PDF
  // Format" with AP^PDF here, "Display format in PDF" with application^pdf there. A search for one
  // text does not find the other.
  EXPECT_NE(oru.find("\rOBX|1|ED|PDF^Display in PDF Format^AUSPDI||HALYARD^AP^PDF^"
                     "Base64^"),
            std::string::npos)
      << oru.substr(0, 400);
  ScopedFolder folder;
  const std::string path = folder.File("document.pdf");
  testing::WriteBytesTo(path, DisplaySegmentsEndToEndLastData(oru));
  const std::string pdfText = testing::PDFText(path);
  EXPECT_NE(pdfText.find("Reviewed by the surgeon"), std::string::npos) << pdfText;
}

}  // namespace
}  // namespace halyard

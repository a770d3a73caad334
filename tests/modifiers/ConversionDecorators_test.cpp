// The message conversion decorators: which messages each converts, what it hands the converter
// and what it keeps, and where the files of a converted document are saved.
#include "modifiers/ConversionDecorators.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ModifierTestSupport.h"
#include "convert/HL7ORU2REF.h"
#include "convert/HL7REF2ORU.h"
#include "core/Streams.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/IOBXGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7client/calls/HL7Combo.h"
#include "hl7client/handlers/DORXHandler.h"
#include "html/CDATestSupport.h"
#include "html/cda/HL7CDAToHTML.h"
#include "modifiers/HL7OutgoingMessageModify.h"
#include "support/ScopedFolder.h"
#include "util/ebBase64.h"

namespace halyard {
namespace {

// File and batch headers that turn the messages between them into a batch. The batch case expects
// them back byte for byte.
const std::string kConversionFileHead =
    "FHS|^~\\&|Lab|LabFac|||||||F1\rBHS|^~\\&|Lab|LabFac|||||||B1\r";
const std::string kConversionFileTail = "BTS|2\rFTS|1\r";

// A complete REF^I12 with referrer, recipient, patient, one note and visit. Its MSH-9 text is
// searched for and edited below, so a change there must be made in both places.
const std::string kConversionREF =
    "MSH|^~\\&|PMS|CLINIC|RECV|DEST|20240301101500||REF^I12^REF_I12|R1|P|2.3.1^AUS\r"
    "RF1|A^Accepted^HL70283|R^Routine^HL70280|GRF^General^HL70281|||REF1^CLINIC|20240301\r"
    "PRD|RP^Referring Provider^HL70286|Ref^Rita|||||RPID\r"
    "PRD|IR^Intended Recipient^HL70286|Rec^Ian|||||IRID\r"
    "PID|1||123456^^^HOSP||Smith^Jane||19800101|F\r"
    "OBR|1||H1|^Letter^L|||20240301\rOBX|1|FT|NOTE^Note^L|1|History one||||||F\rPV1|1|O\r";

// A result whose one OBR has diagnostic service section `section`, with `obx` after it.
std::string ConversionORU(const std::string& section, const std::string& obx,
                          const std::string& id = "M1") {
  // `section` lands in OBR-24: seven fields are written up to the date, and the 17 separators
  // after it lead to the 24th. An empty `obx` gives a result with an OBR and nothing under it.
  return "MSH|^~\\&|Lab|LabFac|PMS|Clinic|20240301||ORU^R01|" + id +
         "|P|2.3.1\rPID|1||123||Citizen^Jane||19700101|F\r"
         "OBR|1||F1^Path|GLU^Glucose^LN|||20240301|||||||||||||||||" +
         section + "\r" + obx;
}
const std::string kConversionOBX = "OBX|1|FT|NOTE^Note^L||text||||||F\r";

// The expected text comes from running the converter directly, so the tests check that the
// decorator passes the message on and returns the result unchanged. What the conversion itself
// writes is not checked here.
std::string ConversionLetters(const std::string& ref) {
  THL7ComboBase combo;
  CreateREFToORUConverter()->ConvertREF2ORU(ref, combo, false);
  return combo.AsString();
}

// Works like ConversionLetters for the other direction: the converter fills the decoder of
// `combo`, and the text is then read back from `combo`.
std::string ConversionReferral(const std::string& oru) {
  THL7Combo combo;
  THL7ConvertORU_REF::ConvertMsg2Ref(oru, combo.HL7Decoder(), true, nullptr);
  return combo.AsString();
}

// The registrar is set in the constructor, which GoogleTest runs before SetUp, so the fake is
// already in place when the base SetUp starts.
class ConversionDecoratorsTest : public TModifierFrameworkTest {
 protected:
  // The referral conversion names providers through the registrar.
  ConversionDecoratorsTest() { FRegistrar = MakeRef<TFakeHL7Registrar>(); }
  void SetUp() override {
    RegisterModifiers();
    // The result-to-referral conversions read results through the ORX access.
    RegisterORXAccess();
    TModifierFrameworkTest::SetUp();
  }
  // `single` goes straight to HL7Response: false processes the whole text, true runs in
  // single-message mode.
  static std::string Run(const std::string& decorator, const std::string& before,
                         bool single = false) {
    return MessageModifierFactory()->CreateSingleDecorator(before, decorator)->HL7Response(single);
  }
};

TEST_F(ConversionDecoratorsTest, ReferralsBecomeLetters) {
  const std::string oru = ConversionORU("PHY", kConversionOBX);
  // Replaces the 15 characters of MSH-9 in a copy, changing the trigger event but leaving the
  // structure REF_I12. That this message is copied and not converted shows that the event decides,
  // not the structure.
  const std::string i13 = [] {
    std::string text = kConversionREF;
    text.replace(text.find("REF^I12^REF_I12"), 15, "REF^I13^REF_I12");
    return text;
  }();
  ExpectDecoratorCases({
      {"batch: envelope kept, referral converted, result copied", "TConvertREF2ORU",
       kConversionFileHead + kConversionREF + oru + kConversionFileTail, false,
       kConversionFileHead + ConversionLetters(kConversionREF) + oru + kConversionFileTail},
      {"REF^I13 copied", "TConvertREF2ORU", i13, false, i13},
      {"ORU copied", "TConvertREF2ORU", oru, true, oru},
  });
  // MedTech NZ saves referrals through its own folder when one is set.
  FGlobal->Set("SERVER", "TOLVANE_MODIFIER", "Medtech 32 NZ");
  // Stops the test if the setting is not recognised as MedTech NZ, since the folder checks below
  // would then say nothing about that system.
  ASSERT_EQ(MessageModifierFactory()->ConfiguredApplication(), TpmsApplication::pmsMedtechNZ);
  // With a folder set, the referral passes unchanged. With the folder emptied, the same message is
  // converted again, so the system's name alone does not hold back the conversion.
  FGlobal->Set("TOLVANE", "REF_MSG_DIR", "/srv/referrals");
  EXPECT_EQ(Run("TConvertREF2ORU", kConversionREF), kConversionREF);
  FGlobal->Set("TOLVANE", "REF_MSG_DIR", "");
  EXPECT_EQ(Run("TConvertREF2ORU", kConversionREF), ConversionLetters(kConversionREF));
  EXPECT_FALSE(FLog->LinesWith("About to convert this message to ORU").empty());
}

TEST_F(ConversionDecoratorsTest, ClinicalResultsBecomeReferrals) {
  const std::string pathology = ConversionORU("CH", kConversionOBX);
  const std::string bare = ConversionORU("CH", "");
  // In the converted case the input has an empty OBR-24, while the expected referral is built from
  // the same result with PHY there. So an empty section counts as clinical, and it is filled in
  // before the converter sees it. The result without OBX carries CH and is not converted, yet in
  // batch mode it still gains the empty OBX.
  ExpectDecoratorCases({
      {"pathology result copied", "TConvertClinicalORU2REF", pathology, false, pathology},
      {"clinical result converted with OBR-24 PHY", "TConvertClinicalORU2REF",
       ConversionORU("", kConversionOBX), false,
       ConversionReferral(ConversionORU("PHY", kConversionOBX))},
      {"an OBR without OBX gains an empty OBX in batch mode", "TConvertClinicalORU2REF", bare,
       false, bare + "OBX|\r"},
      {"but not in single-message mode", "TConvertClinicalORU2REF", bare, true, bare},
      {"NZ PDF: a result without the PDF display copied", "TConvertNZPDFORU2REF", pathology,
       false, pathology},
  });
  // The display code is in lower case and still matches. The section is CH, which the clinical
  // decorator above copies, so here the PDF display decides and not OBR-24.
  const std::string nz = Run("TConvertNZPDFORU2REF",
                             ConversionORU("CH", "OBX|1|ED|pdf^PDF^99nzatf||^AP^PDF^Base64^AA\r"));
  // Looks just for the message type, so the rest of the referral's text is not fixed by this test.
  EXPECT_NE(nz.find("|REF^I12"), std::string::npos) << nz;
}

TEST_F(ConversionDecoratorsTest, MedTechLettersKeepOnlyTheirPDF) {
  // Set ID 3 shows the renumbering: once the text OBX is dropped, this one is expected as OBX 1.
  const std::string pdf = "OBX|3|ED|PDF^PDF^99NZATF||^AP^PDF^Base64^AA\r";
  const std::string head =
      "MSH|^~\\&|Lab|LabFac|PMS|Clinic|20240301||ORU^R01|M1|P|2.3.1\r"
      "RF1|A||GRF^General^HL70281\rOBR|1||F1|LIT^ Discharge letter \r";
  // The name in OBR-4, " Discharge letter ", is trimmed and takes the place of "General" in RF1-3.
  // The OBR itself keeps its spaces.
  const std::string after =
      "MSH|^~\\&|Lab|LabFac|PMS|Clinic|20240301||ORU^R01|M1|P|2.3.1\r"
      "RF1|A||GRF^Discharge letter^HL70281\rOBR|1||F1|LIT^ Discharge letter \r"
      "OBX|1|ED|PDF^PDF^99NZATF||^AP^PDF^Base64^AA\r";
  // The second case has nothing to drop, so it passes whole: the PDF keeps set ID 3 and RF1 keeps
  // "General". The third has neither a LIT code nor a PDF.
  ExpectDecoratorCases({
      {"letter with PDF and text", "TFormatSegmentsForMedTechNZPDFCompatibility",
       head + kConversionOBX + pdf, true, after},
      {"letter with its PDF only copied", "TFormatSegmentsForMedTechNZPDFCompatibility",
       head + pdf, true, head + pdf},
      {"not a letter copied", "TFormatSegmentsForMedTechNZPDFCompatibility",
       ConversionORU("CH", kConversionOBX), true, ConversionORU("CH", kConversionOBX)},
  });
}

TEST_F(ConversionDecoratorsTest, DocumentsPassWhereTheyAreNotConverted) {
  const std::string mdm =
      "MSH|^~\\&|Lab|LabFac|PMS|Clinic|20240301||MDM^T02|D1|P|2.3.1\rEVN|T02|20240301\r"
      "PID|1||123||Citizen^Jane||19700101|F\rPV1|1|O\rTXA|1|CN|TEXT\r"
      "OBX|1|ED|CDA^CDA^L||^application^zip^Base64^AA\r";
  // Each setting that held back the conversion is changed before the next is tried, so each MDM
  // check has one reason to pass. Here the scanning of all reports comes first, and it alone is
  // checked for its log line.
  FGlobal->Set("SCAN_SECTION", "SCAN_REPORT_TYPES", "srtAllReports");
  EXPECT_EQ(Run("TConvertMDM2ORU", mdm), mdm);
  EXPECT_FALSE(FLog->LinesWith("MDM to ORU modifier skipped").empty());
  // Moves off the scanning choice that skipped the conversion, so the next result depends on the
  // configured system.
  FGlobal->Set("SCAN_SECTION", "SCAN_REPORT_TYPES", "srtImagesLink");
  FGlobal->Set("SERVER", "TOLVANE_MODIFIER", "Medical Director MSH Fixup");
  EXPECT_EQ(Run("TConvertMDM2ORU", mdm), mdm) << "an MDM-compatible system";
  // Clears the MDM-compatible system, leaving the two switched-off conversions as the reason for
  // the copy.
  FGlobal->Set("SERVER", "TOLVANE_MODIFIER", "");
  FGlobal->Set("BRANNOCK", "CONVERT_MDM_HTML", "0");
  FGlobal->Set("BRANNOCK", "CONVERT_MDM_PDF", "0");
  EXPECT_EQ(Run("TConvertMDM2ORU", mdm), mdm) << "neither conversion on";
  const std::string oru = ConversionORU("CH", kConversionOBX);
  EXPECT_EQ(Run("TConvertMDM2ORU", oru), oru);
}

TEST(ConversionDecoratorNames, KeepOnlyTheLastComponentOfSafeNames) {
  // Both slash and backslash separate folders, so "a\b\c.pdf" keeps "c.pdf". A last component of
  // "." or ".." gives an empty name, and so does a name with a control character, which is refused
  // whole and not stripped.
  const std::pair<const char*, const char*> cases[] = {
      {"scan.jpg", "scan.jpg"}, {"../../x", "x"},   {"a\\b\\c.pdf", "c.pdf"},
      {"/etc/passwd", "passwd"}, {"..", ""},        {"dir/.", ""},
      {"", ""},                 {"a\nb", ""},       {"tab\there", ""},
  };
  for (const auto& [name, kept] : cases) EXPECT_EQ(SafeAttachmentName(name), kept) << name;
  // The length is given because a C string ends at its first NUL: without it the name tested would
  // be a plain "a".
  EXPECT_EQ(SafeAttachmentName(std::string("a\0b", 3)), "");
}

class ConversionAttachmentsTest : public ConversionDecoratorsTest {
 protected:
  // Writes by length and not up to a NUL, so binary content such as "t\0wo" reaches the stream
  // whole.
  static TCDAPackageFile Attachment(const std::string& name, const std::string& bytes) {
    TCDAPackageFile file;
    file.Name = name;
    file.Content = std::make_unique<TMemoryStream>();
    file.Content->Write(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    return file;
  }
  // Binary mode keeps line ends as they are on disk. A file that does not exist reads as empty
  // text, so a comparison with its expected content fails without a separate check.
  static std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST_F(ConversionAttachmentsTest, SavesFilesUnderFreeNamesInsideTheScanFolder) {
  ScopedFolder parent("mdmsave");
  // The scan folder is a child of the temporary one, so that files written next to it can be
  // noticed at the end.
  const std::string folder = parent.File("scans");
  std::filesystem::create_directory(folder);
  // The temporary stream closes at the end of the statement, so the file is complete on disk
  // before the attachments are saved. It takes the plain name, forcing the first attachment to
  // another.
  std::ofstream(folder + "/scan.jpg") << "old";
  FGlobal->Set("SCAN_SECTION", "SCAN_SAVE_PATH", folder);

  THL7Combo output;
  // The HTML display names "scan.jpg" as its picture, the same name as two of the attachments, so
  // the saved name has to be written back into it.
  output.LoadFromString(
      "MSH|^~\\&|Lab|LabFac|PMS|Clinic|20240301||ORU^R01|M1|P|2.3.1\r"
      "OBX|1|ED|HTML^Display format in HTML^AUSPDI||Lab^TEXT^HTML^Base64^" +
      Base64EncodeString("<html><body><img src=\"scan.jpg\"/><a href=\"x\">x</a></body></html>") +
      "\r");
  std::vector<TCDAPackageFile> files;
  files.push_back(Attachment("scan.jpg", "one"));
  // Same name as the previous file, so it needs the second free number. The explicit length of 4
  // keeps the NUL and what follows it.
  files.push_back(Attachment("scan.jpg", std::string("t\0wo", 4)));
  files.push_back(Attachment("../../x", "three"));
  files.push_back(Attachment("..", "four"));
  // Built around no inner decorator, because SaveMDMAttachments is called directly here and the
  // chain is never run.
  TConvertMDM2ORU decorator(nullptr);
  decorator.SaveMDMAttachments(output, files);

  // The file already there is not overwritten. The attachments count up from it in list order:
  // "one" becomes scan_1.jpg and the next scan_2.jpg.
  EXPECT_EQ(FileText(folder + "/scan.jpg"), "old");
  EXPECT_EQ(FileText(folder + "/scan_1.jpg"), "one");
  EXPECT_EQ(FileText(folder + "/scan_2.jpg"), std::string("t\0wo", 4));
  EXPECT_EQ(FileText(folder + "/x"), "three");
  // The one entry allowed in the parent is the scan folder itself.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(parent.Path()),
                          std::filesystem::directory_iterator()),
            1)
      << "nothing written beside the scan folder";
  const auto mode = std::filesystem::status(folder + "/x").permissions();
  EXPECT_EQ(mode & std::filesystem::perms::owner_exec, std::filesystem::perms::none);
  // One line for four files: ".." has no usable last component, whereas "../../x" still yields
  // "x".
  EXPECT_EQ(FLog->LinesWith(kBlankAttachmentName).size(), 1u);

  // Segment 0 is the MSH, so index 1 is the HTML display.
  TRef<IOBX> display = Supports<IOBX>(output.HL7Decoder().GetSegment(1));
  const std::string html = Supports<IHL7ED>(display->GetObservation_Value(0))->LoadDataString();
  // The picture points at scan_1.jpg, the first attachment of that name, and neither at the old
  // file nor at the later duplicate.
  EXPECT_NE(html.find("src=\"scan_1.jpg\""), std::string::npos) << html;
}

TEST_F(ConversionAttachmentsTest, ConvertsADocumentWithItsFilesLinked) {
  ScopedFolder folder("mdmlink");
  FGlobal->Set("SCAN_SECTION", "SCAN_SAVE_PATH", folder.Path());
  FGlobal->Set("BRANNOCK", "CONVERT_MDM_HTML", "1");
  // Inline images are turned off so that the document's picture is saved to the scan folder and
  // linked.
  FGlobal->Set("SERVER", "INLINE_HTML_IMAGES", "0");
  // A package in the IHE XDM layout: the document and the picture share one folder. The picture's
  // bytes need not be a real image, since the test compares just what is saved.
  const std::string package =
      ZipOf({{"IHE_XDM/SUBSET01/CDA_ROOT.XML",
              SmallCDADocument("1.2.36.1.2001.1003.0.8003619900015717",
                               "<text><paragraph>Seen in clinic</paragraph></text>")},
             {"IHE_XDM/SUBSET01/scan.png", "not really a picture"}});
  const std::string mdm =
      "MSH|^~\\&|CDAAPP|LAB^1.2.3^ISO|HALYARD|GP|20240102030405||MDM^T02|MSG1|P|2.3.1\r"
      "EVN|T02|20240101120000\rPID|1||123||SMITH^JOHN\rPV1|1|O\rTXA|1|CN|TX\r"
      "OBX|1|ED|18842-5^Discharge summary^LN||^application^zip^Base64^" +
      Base64EncodeAnsi(package) + "||||||F\r";
  // Runs the whole path through the chain: the package is unpacked from OBX-5, the document
  // becomes an HTML display, and the other file is saved.
  const std::string oru = Run("TConvertMDM2ORU", mdm);
  // The control ID MSG1 carries over while the message type becomes ORU^R01.
  EXPECT_NE(oru.find("||ORU^R01|MSG1|"), std::string::npos) << oru.substr(0, 300);
  EXPECT_NE(oru.find("|HTML^Display format in HTML^AUSPDI|"), std::string::npos);
  // The folder starts empty, so the name is kept without a number.
  EXPECT_EQ(FileText(folder.File("scan.png")), "not really a picture");
  EXPECT_FALSE(FLog->LinesWith("Link to Images & Attachments").empty());
}

}  // namespace
}  // namespace halyard

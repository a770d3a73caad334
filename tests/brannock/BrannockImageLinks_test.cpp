// Messages with pictures: a display that shows them itself sends the message on as any other;
// with image links each picture becomes a file (its bytes unchanged, "ClinicalImage_<set ID>"
// when no patient names it, a sender's subtype kept inside the folder), the image OBX the text
// or reference the practice system reads, the display's first image link pointed at the file;
// the report rendered instead in document mode; a referral always answered.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BrannockBatchTest.h"
#include "BrannockScanningSupport.h"
#include "convert/RegisterConvert.h"
#include "hl7/IOBXGen.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;

// The explicit length carries the text past its NUL byte. The high bytes and the NUL would show
// any treatment of the picture as text.
const std::string kLinkJPEG = std::string("\xff\xd8\xff\xe0 picture \x00\x01\xfe bytes", 21);

// An empty `patient` leaves the PID out altogether, which is how a test gets a picture that no
// patient names.
std::string LinkMessage(const std::string& controlID, const std::string& patient,
                        const std::string& obx, const std::string& type = "ORU^R01") {
  return "MSH|^~\\&|LAB|LABFAC|APP|HOME|||" + type + "|" + controlID + "|P|2.3.1\r" + patient +
         "OBR|1||F-" + controlID + "|A^Test^L\r" + obx;
}

// OBX-5 holds the type IM, the sender's subtype, the encoding and the data. The subtype is passed
// in raw because it ends up as the file's extension.
std::string LinkImage(int setID, const std::string& subType) {
  return "OBX|" + std::to_string(setID) + "|ED|IMG^Picture^L||^IM^" + subType + "^Base64^" +
         Base64EncodeAnsi(kLinkJPEG) + "||||||F\r";
}

std::string LinkHTMLDisplay(int setID, const std::string& html) {
  return "OBX|" + std::to_string(setID) + "|ED|HTML^Display^AUSPDI||^TEXT^HTML^Base64^" +
         Base64EncodeAnsi(html) + "||||||F\r";
}

class BrannockImageLinksTest : public BrannockBatchTest {
 protected:
  // The base fixture goes first, since Config, Process and Factory are used right after it. By
  // default pictures are saved as linked files in Scan, for a generic HL7 system.
  void SetUp() override {
    BrannockBatchTest::SetUp();
    RegisterConvert();
    Set("SCAN_SECTION", "SCAN_SAVE_PATH", Scan.Path());
    Set("SCAN_SECTION", "SCAN_REPORT_TYPES", "srtImagesLink");
    Scanning = MakeRef<TBrannockScanningConfig>();
    // Config and the Scanning member share one object, so a test can change the format later
    // through Scanning.
    Config->ScanReports = Scanning;
    Process->SetImageBuilder(Images);
    Process->SetHtmlBuilder(MakeRef<TBrannockScanningHTML>());
    Factory->Application = TpmsApplication::pmsGenericHL7;
  }
  // The OBX lines of the one message written to `folder`.
  std::vector<std::string> SavedOBX(const ScopedFolder& folder) {
    std::vector<std::string> lines;
    const std::vector<std::string> files = Files(folder);
    // Any number of files but one gives a marker such as "<0 files>" in place of the lines, so a
    // failed comparison says how many there were.
    if (files.size() != 1) return {"<" + std::to_string(files.size()) + " files>"};
    for (const std::string& line : ER7SegmentLines(Bytes(folder.File(files[0]))))
      if (line.rfind("OBX", 0) == 0) lines.push_back(line);
    return lines;
  }
  // The decoded HTML of the saved display OBX (the first ED "HTML").
  std::string SavedDisplay(const ScopedFolder& folder) {
    THL7ComboBase saved;
    saved.LoadFromString(Bytes(folder.File(Files(folder)[0])));
    THL7MsgTranslator& rows = saved.HL7Decoder();
    for (std::int32_t index = 0; index < rows.GetCount(); ++index) {
      // Only OBX rows are asked for an observation identifier; the others are skipped before the
      // cast.
      if (rows.GetSegmentName(index) != "OBX") continue;
      const TRef<IOBX> obx = Supports<IOBX>(rows.GetSegment(index));
      if (obx->GetObservation_Identifier()->GetIdentifier() != "HTML") continue;
      return Supports<IHL7ED>(obx->GetObservation_Value(0))->LoadDataString();
    }
    return "<no display>";
  }

  ScopedFolder Scan{"brannock-links"};
  TRef<TBrannockScanningConfig> Scanning;
  TRef<TBrannockScanningImages> Images = MakeRef<TBrannockScanningImages>();
};

}  // namespace

TEST_F(BrannockImageLinksTest, EachPictureBecomesAFileAndTheDisplayPointsAtIt) {
  // The link's number is the image's set ID and not its position: the picture is the second OBX
  // but carries the ID 3.
  const std::string page = "<html><body><img src=\"hl7v2://OBX.3\"/></body></html>";
  ASSERT_TRUE(Run(LinkMessage("L1", "", LinkHTMLDisplay(1, page) + LinkImage(3, "JPEG"))));
  EXPECT_EQ(Answers(), std::vector<std::string>{"MSA|AA|L1"});
  // No patient names the picture: the set ID does, with the sender's subtype.
  EXPECT_EQ(Files(Scan), std::vector<std::string>{"ClinicalImage_3.JPEG"});
  EXPECT_EQ(Bytes(Scan.File("ClinicalImage_3.JPEG")), kLinkJPEG);
  const std::string path = Scan.File("ClinicalImage_3.JPEG");
  const std::vector<std::string> obx = SavedOBX(Save);
  ASSERT_EQ(obx.size(), 2u);
  // The OBX keeps its set ID and identifier, but its type turns from ED to FT and the picture's
  // data gives way to the quoted full path, followed by the HL7 line break \.br\.
  EXPECT_EQ(obx[1], "OBX|3|FT|IMG^Picture^L||Image saved in file: \"" + path + "\"\\.br\\||||||F");
  const std::string display = SavedDisplay(Save);
  EXPECT_NE(display.find(path), std::string::npos) << display;
  // The link is replaced and not merely joined by the path, so its old text must be gone.
  EXPECT_EQ(display.find("hl7v2://OBX.3"), std::string::npos) << display;
}

TEST_F(BrannockImageLinksTest, TheImageOBXIsWhatThePracticeSystemReads) {
  const std::string patient = "PID|1||123||Smith^John\r";
  struct Case {
    const char* name;
    TpmsApplication application;
    bool toPIT;
    std::string obxStart;  // the start of the rewritten image OBX
    bool filepathCreated;
  };
  // The first two cases differ only in the PIT flag: Best Practice gets an RP reference with the
  // bare file name for HL7, but plain text once the run writes PIT. Only the Medical Director case
  // reports a file path as created.
  const Case cases[] = {
      {"a reference for Best Practice", TpmsApplication::pmsBP, false,
       "OBX|1|RP|QD_IMAGE^Detached Image^L||Smith_John.JPG", false},
      {"PIT for Best Practice: text, no reference", TpmsApplication::pmsBP, true,
       "OBX|1|FT|IMG^Picture^L||Image saved in file: ", false},
      {"Medical Director: the text without a line break", TpmsApplication::pmsMD, false,
       "OBX|1|FT|IMG^Picture^L||Image saved in file: ", true},
  };
  int runs = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both folders are emptied before each case, because every case saves the same Smith_John.JPG
    // and expects to find it alone.
    for (const ScopedFolder* folder : {&Save, &Scan})
      for (const std::string& name : Files(*folder)) fs::remove(folder->File(name));
    Factory->Application = c.application;
    // The run's own settings decide how the OBX reads; the message's output stays HL7.
    const TRef<TFakeBrannockConfig> run = MakeRef<TFakeBrannockConfig>();
    run->ScanReports = Scanning;
    run->Folder = Save.Path();
    run->PIT = c.toPIT;
    THL7ComboBase combo;
    THL7ComboBase ack;
    Load(combo, LinkMessage("P" + std::to_string(++runs), patient, LinkImage(1, "JPG")));
    Process->SetBrannockConfig(TRef<IBrannockProcessConfig>(run));
    // One Process serves all the cases, so what the last message left in it is cleared and
    // FilepathCreated below speaks for this case alone.
    Process->ClearMessageState();
    Process->SaveImageLink(combo, ack, TRef<IBrannockProcessConfig>(Config), true);
    EXPECT_EQ(Files(Scan), std::vector<std::string>{"Smith_John.JPG"});
    const std::string text = combo.AsString();
    EXPECT_NE(text.find(c.obxStart), std::string::npos) << text;
    if (c.application == TpmsApplication::pmsMD) {
      // Looks for the closing quote with a line break right behind it, the ending that the other
      // text form has.
      EXPECT_EQ(text.find("\"\\.br\\"), std::string::npos) << text;
    }
    EXPECT_EQ(Process->FilepathCreated(), c.filepathCreated);
  }
}

TEST_F(BrannockImageLinksTest, ADisplayWithoutLinksIsLeftAndTheSendersSubtypeStaysInTheFolder) {
  const std::string page = "<html><body><p>No pictures here</p></body></html>";
  // The subtype tries to climb two folders up, and since it becomes part of the file name, it has
  // to be made plain first.
  ASSERT_TRUE(Run(LinkMessage("N1", "", LinkHTMLDisplay(1, page) + LinkImage(2, "../../x"))));
  EXPECT_EQ(Answers(), std::vector<std::string>{"MSA|AA|N1"});
  const std::vector<std::string> files = Files(Scan);
  // One file in Scan with its bytes intact shows that the picture was saved there and neither lost
  // nor put elsewhere.
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].find('/'), std::string::npos);
  EXPECT_EQ(Bytes(Scan.File(files[0])), kLinkJPEG);
  EXPECT_NE(SavedDisplay(Save).find("No pictures here"), std::string::npos);
}

TEST_F(BrannockImageLinksTest, ADisplayShowingThePicturesSendsTheMessageOnAsAnyOther) {
  Config->InlineImages = true;
  const std::string page = "<html><body><img src=\"hl7v2://OBX.2\"/></body></html>";
  ASSERT_TRUE(Run(LinkMessage("I1", "", LinkHTMLDisplay(1, page) + LinkImage(2, "JPEG"))));
  // The setting still asks for image links here, so it is the inline display that keeps the folder
  // empty.
  EXPECT_TRUE(Files(Scan).empty()) << "neither scanned nor taken apart";
  EXPECT_EQ(Answers(), std::vector<std::string>{"MSA|AA|I1"});
  // Nothing scanned at all: the same.
  Config->InlineImages = false;
  Set("SCAN_SECTION", "SCAN_REPORT_TYPES", "srtNone");
  ASSERT_TRUE(Run(LinkMessage("I2", "", LinkImage(1, "JPEG"))));
  EXPECT_TRUE(Files(Scan).empty());
  EXPECT_EQ(Answers(), std::vector<std::string>{"MSA|AA|I2"});
  // Both messages, I1 and I2, were written to the ordinary folder, whichever way scanning was
  // passed over.
  EXPECT_EQ(Files(Save).size(), 2u);
}

TEST_F(BrannockImageLinksTest, InDocumentModeTheImageOBXNameTheRenderedReport) {
  Set("SCAN_SECTION", "SCAN_REPORT_TYPES", "srtImageReports");
  Scanning->Format = TScanReportTargetFormat::tfPDF;
  Factory->Application = TpmsApplication::pmsMD;
  THL7ComboBase combo;
  THL7ComboBase ack;
  // A numeric result stands before the picture, so the rewritten OBX has to be found by what it
  // holds and not by being first.
  Load(combo, LinkMessage("D1", "PID|1||123||Smith^John\r",
                          "OBX|1|ST|K^Potassium^LN||4.1||||||F\r" + LinkImage(2, "JPEG")));
  Process->SetBrannockConfig(TRef<IBrannockProcessConfig>(Config));
  Process->SaveImageLink(combo, ack, TRef<IBrannockProcessConfig>(Config), true);
  // The report is the only file: the picture is not saved on its own beside it. The name comes
  // from the patient and the extension from the chosen format.
  EXPECT_EQ(Files(Scan), std::vector<std::string>{"Smith_John.pdf"});
  const std::string text = combo.AsString();
  // The image is the second OBX: its identifier stays.
  EXPECT_NE(text.find("OBX|2|FT|IMG^Picture^L||Clinical Image viewable in file Smith_John.pdf"),
            std::string::npos)
      << text;
  EXPECT_TRUE(Process->FilepathCreated());
}

TEST_F(BrannockImageLinksTest, AReferralWithPicturesIsAnsweredEvenWhenNoAnswersAreAsked) {
  THL7ComboBase combo;
  THL7ComboBase ack;
  Load(combo, "MSH|^~\\&|GP|GPFAC|APP|HOME|||REF^I12|R1|P|2.3.1\r"
              "RF1|A|P|REF\rPRD|RP|Who^Doctor\rPID|1||123||Smith^John\r" +
                  LinkImage(1, "JPEG"));
  Process->SetBrannockConfig(TRef<IBrannockProcessConfig>(Config));
  // The last argument is false, so no answers are asked for, yet `ack` must still come back with
  // an AA for R1.
  Process->SaveImageLink(combo, ack, TRef<IBrannockProcessConfig>(Config), false);
  EXPECT_EQ(Files(Scan), std::vector<std::string>{"Smith_John.JPG"});
  EXPECT_NE(ack.AsString().find("MSA|AA|R1"), std::string::npos) << ack.AsString();
}

}  // namespace halyard

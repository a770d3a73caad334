// Document (MDM) messages in a run: saved as they came for a practice system that reads MDM or
// with no conversion on, converted to a result otherwise (the package's pictures written apart,
// alike names numbered and the display pointed at them), a failed conversion answered or, with
// no answers asked for, kept as it came; and the reading mode carried to the converted message.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BrannockBatchTest.h"
#include "BrannockScanningSupport.h"
#include "convert/HL7MDM2ORU.h"
#include "convert/RegisterConvert.h"
#include "images/HL7ImageBuilderIntf.h"
#include "core/Streams.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBXGen.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;

// Only the control ID varies, so a test can work out both the saved file's name and the expected
// MSA line from the ID it passed in. The text ends with a carriage return, which lets several
// messages be joined with + into one batch.
std::string BrannockMDMMessage(const std::string& controlID) {
  return "MSH|^~\\&|CDAAPP|LAB^1.2.3^ISO|HALYARD|GP|20240102030405||MDM^T02|" + controlID +
         "|P|2.3.1\r"
         "EVN|T02|20240101120000\r"
         "PID|1||123^^^AUSHIC^MC||SMITH^JOHN\r"
         "PV1|1|O|||||||DRWHO^WHO^DOCTOR\r"
         "TXA|1|CN|TX|||||20231231||||DOC-1^LABNS\r"
         "OBX|1|ED|18842-5^Discharge summary^LN||^AP^ZIP^Base64^UEsD||||||F\r";
}

class BrannockMDMTest : public BrannockBatchTest {
 protected:
  void SetUp() override {
    BrannockBatchTest::SetUp();
    RegisterConvert();
    Set("SCAN_SECTION", "SCAN_SAVE_PATH", Scan.Path());
    Set("BRANNOCK", "CONVERT_MDM_HTML", "1");
    Set("BRANNOCK", "CONVERT_MDM_PDF", "0");
    // The server's own rule, which the conversion reads: the display keeps its image names.
    Set("SERVER", "INLINE_HTML_IMAGES", "0");
    Config->DetachHTML = true;
    Factory->Application = TpmsApplication::pmsGenericHL7;
    // The factory lambda captures the fixture, and FailRendering is read when a document is
    // rendered, not when SetUp runs. A test can therefore set the flag after set-up and before its
    // run.
    SetBrannockMDMConverter([this] {
      return CreateMDMToORUConverter([this](const TRef<IMESSAGE_MDM>&,
                                            TCDAPackageFiles& attachments) -> std::string {
        if (FailRendering) throw EQDException("Damaged package");
        // Three names for three outcomes: a free name, the same name again, and a blank one. The
        // bytes are made from the name, so both pictures called scan.png hold "PNG-scan.png".
        for (const char* name : {"scan.png", "scan.png", " "}) {
          auto stream = std::make_unique<TMemoryStream>();
          const std::string bytes = std::string("PNG-") + name;
          stream->WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
          attachments.push_back({name, std::move(stream)});
        }
        return "<html><body><p>Summary</p><img src=\"scan.png\"/></body></html>";
      }, Images);
    });
  }
  void TearDown() override {
    // The installed lambda holds a pointer to this fixture, so it is removed before the fixture
    // goes; a later conversion would otherwise call into a destroyed object.
    SetBrannockMDMConverter(nullptr);
    BrannockBatchTest::TearDown();
  }
  // The HTML the saved result's display OBX carries.
  static std::string SavedDisplayHTML(const std::string& path) {
    // The first OBX that declares type ED and whose first value really is an ED wins. Rows are
    // read from the decoder's current view of the saved file.
    THL7ComboBase saved;
    saved.LoadFromString(Bytes(path));
    THL7MsgTranslator& rows = saved.HL7Decoder();
    for (std::int32_t index = 0; index < rows.GetCount(); ++index) {
      if (rows.GetSegmentName(index) != "OBX") continue;
      const TRef<IOBX> obx = Supports<IOBX>(rows.GetSegment(index));
      if (obx->GetValue_Type() != "ED") continue;
      if (TRef<IHL7ED> ed = Supports<IHL7ED>(obx->GetObservation_Value(0)))
        return ed->LoadDataString();
    }
    // The marker names no picture, so a caller that searches for one fails and prints this text as
    // the reason.
    return "<no display>";
  }

  ScopedFolder Scan{"brannock-scan"};
  TRef<TBrannockScanningImages> Images = MakeRef<TBrannockScanningImages>();
  bool FailRendering = false;
};

}  // namespace

TEST_F(BrannockMDMTest, APracticeSystemThatReadsMDMOrNoConversionKeepsTheDocumentAsItCame) {
  struct Case {
    const char* name;
    TpmsApplication application;
    const char* convertHTML;
    const char* convertPDF;
    bool converted;
  };
  // The first two rows have a conversion switched on and still expect the original, so the
  // application's own reading of MDM outranks the settings. The third row has an application that
  // would get a conversion, but no setting asks for one.
  const Case cases[] = {
      {"reads MDM, conversion on", TpmsApplication::pmsMD, "1", "1", false},
      {"another reader of MDM", TpmsApplication::pmsBP, "1", "0", false},
      {"no conversion on", TpmsApplication::pmsGenericHL7, "0", "0", false},
      {"HTML conversion", TpmsApplication::pmsGenericHL7, "1", "0", true},
      {"PDF conversion, the default", TpmsApplication::pmsGenericHL7, "0", "1", true},
  };
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Factory->Application = c.application;
    Set("BRANNOCK", "CONVERT_MDM_HTML", c.convertHTML);
    Set("BRANNOCK", "CONVERT_MDM_PDF", c.convertPDF);
    // A new control ID for each case, D1 to D5, because the files of earlier cases stay in the
    // folder and could otherwise satisfy or break a later check.
    const std::string id = "D" + std::to_string(++run);
    ASSERT_TRUE(Run(BrannockMDMMessage(id)));
    EXPECT_EQ(Answers(), std::vector<std::string>{"MSA|AA|" + id});
    if (c.converted) {
      // The extension tells the two paths apart: a converted document is saved as .ORU under the
      // control ID it came with, a kept one as .HL7. Each branch also checks that the other file
      // is absent.
      const std::string text = Bytes(Save.File(id + ".ORU"));
      EXPECT_NE(text.find("|ORU^R01|" + id + "|"), std::string::npos) << text;
      EXPECT_FALSE(fs::exists(Save.File(id + ".HL7")));
    } else {
      // The kept document is compared byte for byte, so even a rewritten but equivalent message
      // would fail here.
      EXPECT_EQ(Bytes(Save.File(id + ".HL7")), BrannockMDMMessage(id));
      EXPECT_FALSE(fs::exists(Save.File(id + ".ORU")));
    }
  }
}

TEST_F(BrannockMDMTest, TheConvertedDocumentsPicturesAreWrittenApartUnderFreeNames) {
  ASSERT_TRUE(Run(BrannockMDMMessage("P1")));
  EXPECT_EQ(Answers(), std::vector<std::string>{"MSA|AA|P1"});
  // Three attachments give two files: the second scan.png finds its name taken and becomes
  // scan_1.png, and the blank name gives none.
  EXPECT_EQ(Files(Scan), (std::vector<std::string>{"scan.png", "scan_1.png"}));
  EXPECT_EQ(Bytes(Scan.File("scan.png")), "PNG-scan.png");
  EXPECT_EQ(Bytes(Scan.File("scan_1.png")), "PNG-scan.png");
  // The second picture got another name: the display points to it.
  const std::string html = SavedDisplayHTML(Save.File("P1.ORU"));
  EXPECT_NE(html.find("scan_1.png"), std::string::npos) << html;
  EXPECT_EQ(Log->CallsWith(2, "TBrannockProcess.SaveMDMImages").size(), 1u)
      << "the blank name is logged and skipped";
  // Images put into the display: nothing is written apart.
  Config->InlineImages = true;
  ASSERT_TRUE(Run(BrannockMDMMessage("P2")));
  // The two files are those left by P1; a picture written for P2 would raise the count to three or
  // more.
  EXPECT_EQ(Files(Scan).size(), 2u);
  EXPECT_TRUE(fs::exists(Save.File("P2.ORU")));
}

TEST_F(BrannockMDMTest, EachDocumentOfABatchIsConvertedOnItsOwn) {
  ASSERT_TRUE(Run(BrannockMDMMessage("B1") + BrannockMDMMessage("B2") + BrannockMDMMessage("B3")));
  EXPECT_EQ(Answers(), (std::vector<std::string>{"MSA|AA|B1", "MSA|AA|B2", "MSA|AA|B3"}));
  // Each result must carry its own control ID in its own file, and none may still hold the
  // received message type.
  for (const char* id : {"B1", "B2", "B3"}) {
    const std::string text = Bytes(Save.File(std::string(id) + ".ORU"));
    EXPECT_NE(text.find(std::string("|ORU^R01|") + id + "|"), std::string::npos) << text;
    EXPECT_EQ(text.find("MDM^T02"), std::string::npos) << "one document per result";
  }
}

TEST_F(BrannockMDMTest, AFailedConversionIsAnsweredOrWithoutAnswersKeptAsItCame) {
  FailRendering = true;
  // The run itself still succeeds, because the failure is reported in the acknowledgement instead
  // of being raised.
  ASSERT_TRUE(Run(BrannockMDMMessage("F1")));
  // One answer for the one message.
  EXPECT_EQ(Answers(), std::vector<std::string>{"MSA|AE|F1|EQDException:Damaged package"});
  // The acknowledgement's type takes its event from the received message: MDM^T02 is answered with
  // ACK^T02.
  EXPECT_NE(Config->ACK.find("ACK^T02"), std::string::npos) << Config->ACK;
  // With an AE answer nothing is saved, neither the original nor a result.
  EXPECT_TRUE(Files(Save).empty());
  EXPECT_EQ(Log->CallsWith(2, "MDM Conversion failed").size(), 1u);

  // Without answers the document is not lost: it is saved as it came.
  THL7ComboBase combo;
  THL7ComboBase ack;
  Load(combo, BrannockMDMMessage("F2"));
  // ProcessMDMMessage is called directly here and not through a run, so the configuration has to
  // be set on the process first. FailRendering is still on, and the last argument, false, asks for
  // no answers.
  Process->SetBrannockConfig(TRef<IBrannockProcessConfig>(Config));
  Process->ProcessMDMMessage(combo, ack, TRef<IBrannockProcessConfig>(Config), false);
  EXPECT_EQ(Bytes(Save.File("F2.HL7")), BrannockMDMMessage("F2"));
  EXPECT_EQ(ack.HL7Decoder().GetCount(), 0);
}

TEST_F(BrannockMDMTest, TheReadingModeIsCarriedToTheConvertedMessage) {
  THL7ComboBase source;
  Load(source, BrannockMDMMessage("M1") + BrannockMDMMessage("M2"));
  // Index 1 selects the second message, M2. The target is loaded without a selection of its own,
  // so finding index 1 there later shows that it was copied.
  source.HL7Decoder().SetMessageIndex(1);
  THL7ComboBase target;
  target.LoadFromString(BrannockMDMMessage("T1") + BrannockMDMMessage("T2"));
  TBrannockProcess::CopyIndividualMessagesMode(source.HL7Decoder(), target.HL7Decoder());
  EXPECT_TRUE(target.HL7Decoder().IndividualMessages());
  EXPECT_EQ(target.HL7Decoder().MessageIndex(), 1);
  // The same mode: nothing changes, the index included.
  target.HL7Decoder().SetMessageIndex(0);
  TBrannockProcess::CopyIndividualMessagesMode(source.HL7Decoder(), target.HL7Decoder());
  // The source still stands at 1 and the target at 0. The index is copied only along with a change
  // of mode, so a second copy must not move a target that is already reading message by message.
  EXPECT_EQ(target.HL7Decoder().MessageIndex(), 0);
}

}  // namespace halyard

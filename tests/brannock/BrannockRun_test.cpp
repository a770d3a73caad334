// A run over a received batch: dispatch by kind, the handlers, one acknowledgement batch.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BrannockTestSupport.h"
#include "config/GeneralConfig.h"
#include "core/StringList.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "support/FakeModifierFactory.h"
#include "util/ebString.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;

// One result; `section` is OBR-24 (empty: a clinical result), `extra` more segments.
std::string BrannockRunResult(const std::string& controlID, const std::string& section = "",
                              const std::string& type = "ORU^R01", const std::string& extra = "") {
  std::string obr = "OBR|1||F-" + controlID + "|A^Test^L";
  // The text so far ends at OBR-4, so twenty more bars lead to OBR-24. Without a section they are
  // left out and the OBR simply stops at the test.
  if (!section.empty()) obr += std::string(20, '|') + section;
  return "MSH|^~\\&|LAB|LABFAC|APP|HOME|||" + type + "|" + controlID +
         "|P|2.3.1\r"
         "PID|1||123||Smith^John\r" +
         obr + "\rOBX|1|ST|A^a^L||x||||||F\r" + extra;
}

class BrannockRunTest : public BrannockTest {
 protected:
  void SetUp() override {
    BrannockTest::SetUp();
    SetMessageModifierFactory(Factory);
    Set("BRANNOCK", "USE_HL7_HEADER_SEGMENTS", "0");
    Set("SCAN_SECTION", "SCAN_REPORT_TYPES", "srtNone");
    // Results, pathology and radiology each get a folder of their own, so the place where a file
    // turns up shows how its message was classified.
    Config->Folder = Save.Path();
    Config->Pathology = Pathology.Path();
    Config->Radiology = Radiology.Path();
  }
  std::vector<std::string> Files(const ScopedFolder& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.Path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The MSA and ERR lines of the configuration's acknowledgement text.
  std::vector<std::string> Answers() {
    std::vector<std::string> answers;
    for (const std::string& line : ER7SegmentLines(Config->ACK))
      if (line.rfind("MSA", 0) == 0 || line.rfind("ERR", 0) == 0) answers.push_back(line);
    return answers;
  }

  TRef<TFakeModifierFactory> Factory = MakeRef<TFakeModifierFactory>();
  TRef<TFakeBrannockConfig> Config = MakeRef<TFakeBrannockConfig>();
  ScopedFolder Save{"brannock-save"};
  ScopedFolder Pathology{"brannock-path"};
  ScopedFolder Radiology{"brannock-rad"};
};

TEST_F(BrannockRunTest, TwoResultsBecomeTwoFilesAndTwoAcceptedAnswers) {
  EXPECT_TRUE(Process->Execute(BrannockRunResult("R1") + BrannockRunResult("R2"),
                               TRef<IBrannockProcessConfig>(Config), nullptr));
  EXPECT_EQ(Files(Save), (std::vector<std::string>{"R1.ORU", "R2.ORU"}));
  EXPECT_EQ(Config->SuccessCount, 2);
  EXPECT_EQ(Answers(), (std::vector<std::string>{"MSA|AA|R1", "MSA|AA|R2"}));
  // The header setting is off, so the saved files have no frame, but the acknowledgement is still
  // framed as a file and batch, from FHS to FTS.
  const std::vector<std::string> lines = ER7SegmentLines(Config->ACK);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines.front().substr(0, 3), "FHS");
  EXPECT_EQ(lines.back().substr(0, 3), "FTS");
  THL7ComboBase reread;
  reread.LoadFromString(Config->ACK);
  EXPECT_EQ(Config->SavedFiles.Count(), 2);
  // The run's configuration is not kept after the run.
  EXPECT_THROW(Process->FolderPathForMessage(nullptr, "x"), EAssertionFailed);
}

TEST_F(BrannockRunTest, ABatchWithoutMessagesAnswersNothing) {
  THL7ComboBase empty;
  // Both values are filled with leftovers first, to show that a run with nothing to do still
  // clears the previous run's results.
  Config->ACK = "stale";
  Config->SuccessCount = 9;
  EXPECT_TRUE(Process->Execute(&empty, TRef<IBrannockProcessConfig>(Config), nullptr));
  EXPECT_EQ(Config->ACK, "");
  EXPECT_EQ(Config->SuccessCount, 0);
  EXPECT_THROW(Process->Execute(nullptr, TRef<IBrannockProcessConfig>(Config), nullptr),
               EAssertionFailed);
}

TEST_F(BrannockRunTest, EachKindGoesToItsFolderAndAFailureIsAnsweredWithoutEndingTheBatch) {
  struct Case {
    std::string message;
    // Null means that no file is expected, and the existence check is then skipped.
    const ScopedFolder* folder;
    std::string file, answer;
  };
  // The section decides for most rows: PHY goes to the save folder, CH to pathology and RAD to
  // radiology. A result with no OBR counts as an investigation. The command message is refused
  // once it has an OBX to carry out; without one it is accepted, though nothing is written.
  const std::vector<Case> cases = {
      {BrannockRunResult("K-CLIN", "PHY"), &Save, "K-CLIN.ORU", "MSA|AA|K-CLIN"},
      {BrannockRunResult("K-INV", "CH"), &Pathology, "K-INV.ORU", "MSA|AA|K-INV"},
      {BrannockRunResult("K-RAD", "RAD"), &Radiology, "K-RAD.ORU", "MSA|AA|K-RAD"},
      {"MSH|^~\\&|LAB|LABFAC|APP|HOME|||ORU^R01|K-NOOBR|P\rPID|1\rOBX|1|ST|A||x\r", &Pathology,
       "K-NOOBR.ORU", "MSA|AA|K-NOOBR"},
      {BrannockRunResult("K-SIGNED", "", "ORU^R01", "OBX|2|ED|QD_SIGNATURE_V1^Sig^L||x\r"), &Save,
       "K-SIGNED.ORU", "MSA|AA|K-SIGNED"},
      {"MSH|^~\\&|LAB|LABFAC|APP|HOME|||ORU^R01|K-CMD|P\rOBR|1||C1|CLANG_CLANG_VUDU^Do^L\r"
       "OBX|1|ST|A||rm -rf\r",
       nullptr, "", "MSA|AE|K-CMD|EHL7AccessException:ProcessCommandOBX is disallowed"},
      {"MSH|^~\\&|LAB|LABFAC|APP|HOME|||ORU^R01|K-CMD0|P\rOBR|1||C1|CLANG_CLANG_VUDU^Do^L\r",
       nullptr, "", "MSA|AA|K-CMD0"},
  };
  // All the messages go into one run. The refused one is second to last, so the accepted answer
  // after it proves that the batch went on.
  std::string batch;
  for (const Case& c : cases) batch += c.message;
  ASSERT_TRUE(Process->Execute(batch, TRef<IBrannockProcessConfig>(Config), nullptr));
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    expected.push_back(c.answer);
    // An AE answer brings a second line, so the seven messages give eight expected lines.
    if (c.answer.find("|AE|") != std::string::npos)
      expected.push_back("ERR|^^^&EHL7AccessException:ProcessCommandOBX is disallowed");
    if (c.folder) {
      EXPECT_TRUE(fs::exists(c.folder->File(c.file))) << c.file;
    }
  }
  EXPECT_EQ(Answers(), expected);
  // Seven messages less the refused one leaves six. K-CMD0 counts as a success although it saves
  // no file.
  EXPECT_EQ(Config->SuccessCount, static_cast<int>(cases.size()) - 1);
}

TEST_F(BrannockRunTest, TheHandlersFollowTheScanningTypeAndTheirSettings) {
  Set("SCAN_SECTION", "SCAN_REPORT_TYPES", "srtImageReports");
  ASSERT_TRUE(
      Process->Execute(BrannockRunResult("S1"), TRef<IBrannockProcessConfig>(Config), nullptr));
  EXPECT_TRUE(fs::exists(Save.File("S1.ORU"))) << "image reports only: a result is written";
  // This type sends clinical results to scanning, so S2 gets no HL7 file. The investigation S3 in
  // the same batch is not affected.
  Set("SCAN_SECTION", "SCAN_REPORT_TYPES", "srtClinicalAndImage");
  ASSERT_TRUE(Process->Execute(BrannockRunResult("S2") + BrannockRunResult("S3", "CH"),
                               TRef<IBrannockProcessConfig>(Config), nullptr));
  EXPECT_FALSE(fs::exists(Save.File("S2.ORU"))) << "the result goes to scanning";
  EXPECT_TRUE(fs::exists(Pathology.File("S3.ORU"))) << "an investigation is still written";
  Set("SCAN_SECTION", "SCAN_REPORT_TYPES", "srtNone");
  // The two settings work together: the first turns the clinical result into an RSD message, saved
  // as .hl7, and the second moves it to the radiology folder.
  Config->ClinicalToRSD = true;
  Config->ClinicalToRadiology = true;
  ASSERT_TRUE(
      Process->Execute(BrannockRunResult("S4"), TRef<IBrannockProcessConfig>(Config), nullptr));
  const std::vector<std::uint8_t> bytes = LoadFileToBytes(Radiology.File("S4.hl7"));
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_NE(text.find("|RSD^R01|S4|"), std::string::npos) << text;
  // Only the text of the test's name is replaced: A^Test^L becomes A^DISCHARGE SUMMARY^L, with the
  // code and the coding system kept.
  EXPECT_NE(text.find("|A^DISCHARGE SUMMARY^L"), std::string::npos) << text;
}

TEST_F(BrannockRunTest, AVersion24ReferralUsesItsOwnFolderAndTheSaveFolderComesBack) {
  const std::string referral =
      "MSH|^~\\&|GP|GPFAC|APP|HOME|||REF^I12|V24|P|2.4\r"
      "RF1|1\rPID|1||123||Smith^John\r";
  ScopedFolder ref24{"brannock-ref24"};
  // A folder name made only of spaces counts as not set, so the referral stays in the ordinary
  // save folder.
  Config->REF24 = "  ";
  ASSERT_TRUE(Process->Execute(referral, TRef<IBrannockProcessConfig>(Config), nullptr));
  EXPECT_TRUE(fs::exists(Save.File("V24.HL7")));
  EXPECT_EQ(Config->Folder, Save.Path());
  Config->REF24 = ref24.Path();
  ASSERT_TRUE(Process->Execute(referral, TRef<IBrannockProcessConfig>(Config), nullptr));
  EXPECT_TRUE(fs::exists(ref24.File("V24.HL7")));
  // The special folder is used for that one message only. If the save folder did not come back,
  // later messages would be written among the referrals.
  EXPECT_EQ(Config->Folder, Save.Path());
}

TEST_F(BrannockRunTest, CharactersTheCharacterSetCannotCarryAreStrippedFirst) {
  const std::string text =
      BrannockRunResult("ILL").substr(0, 40) + "\x01" + BrannockRunResult("ILL").substr(40);
  ASSERT_TRUE(Process->Execute(text, TRef<IBrannockProcessConfig>(Config), nullptr));
  EXPECT_EQ(Log->LinesWith("Has Illegal HL7 Chars True").size(), 1u);
  const std::vector<std::uint8_t> bytes = LoadFileToBytes(Save.File("ILL.ORU"));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), BrannockRunResult("ILL"));
}

TEST_F(BrannockRunTest, RSDAndMDMCompatibleSystems) {
  THL7ComboBase combo;
  Load(combo, "MSH|^~\\&|LAB|LABFAC|APP|HOME|||ORU^R01|C1|P\rPID|1\rOBX|1|ST|A||x\r");
  // Only the message type in MSH-9 changes, from ORU^R01 to RSD^R01; the expected text is
  // otherwise the same, control ID included.
  TBrannockProcess::ConvertToRSD(combo);
  EXPECT_EQ(combo.AsString(),
            "MSH|^~\\&|LAB|LABFAC|APP|HOME|||RSD^R01|C1|P\rPID|1\rOBX|1|ST|A||x\r");
  TStringList lines;
  lines.Add("Medical Director=1");
  lines.Add("Best Practice=0");
  lines.Add("Genie= 1");
  lines.Add("Zedmed=true");
  // Only the exact value 1 switches a system on. The 0, the 1 with a space before it and the word
  // true all leave theirs out, so Medical Director is the only one in the set.
  FrameworkConfig()->GeneralConfig()->SetMDMCompatiblePMS(lines);
  const TpmsApplications systems = TBrannockProcess::ConfiguredMDMCompatiblePMS();
  EXPECT_TRUE(systems.Contains(TpmsApplication::pmsMD));
  EXPECT_FALSE(systems.Contains(TpmsApplication::pmsBP));
  EXPECT_FALSE(systems.Contains(TpmsApplication::pmsGenie));
  EXPECT_FALSE(systems.Contains(TpmsApplication::pmsZedmed));
}

}  // namespace
}  // namespace halyard

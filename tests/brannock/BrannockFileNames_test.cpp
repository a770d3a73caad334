// Where the download client writes a message: sender, folder, file names.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

#include "BrannockTestSupport.h"
#include "collections/HDValue.h"
#include "hl7/IZMEGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "support/TestHelpers.h"
#include "util/UtilExceptions.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;

// Out is the output folder and Config the run's settings; a test changes those, or adds a
// message-source rule, and then asks Process for a folder or a name.
class BrannockFileNamesTest : public BrannockTest {
 protected:
  void SetUp() override {
    BrannockTest::SetUp();
    Config->Folder = Out.Path();
  }
  // A rule for messages from LABFAC.
  void Rule(const std::string& path, const std::string& prefix) {
    // The path lands in ZME-5 and the prefix in ZME-8, so Rule("/lab/in", "") builds
    // "ZME|R1|4|LABFAC|T^1^L|/lab/in|||". Neither is escaped, so a "|" in an argument would shift
    // the fields after it.
    MsgSrcExceptions()->AddRule(Supports<IZME>(
        THL7ComboBase::SegmentFromString("ZME", "ZME|R1|4|LABFAC|T^1^L|" + path + "|||" + prefix)));
  }
  // Goes through the two steps in order: the sender LABFAC is first stored in Config, and only
  // then is the name asked for, so that a rule added by Rule can match it. The result is a full
  // path under the chosen folder.
  std::string Name(const std::string& controlID, const std::string& extension = ".PIT") {
    THL7ComboBase combo;
    Load(combo, "MSH|^~\\&|LAB|LABFAC|APP|HOME|||ORU^R01|" + controlID + "|P\rPID|1\r");
    Process->SaveOriginalSenderForMessage(combo.HL7Decoder(), Config);
    return Process->GetFilenameForCurrentMessage(combo, extension, Out.Path(), Config);
  }

  ScopedFolder Out{"brannock-out"};
  TRef<TFakeBrannockConfig> Config = MakeRef<TFakeBrannockConfig>();
};

TEST_F(BrannockFileNamesTest, TheOriginalSenderIsTheForwarderOnlyWhenTheSettingSaysSo) {
  // The header's sender (MSH-4) and the two fillers (OBR-3) all differ, so each expected value
  // below can have come from only one place.
  const std::string text =
      "MSH|^~\\&|LAB|LABFAC|APP|HOME|||ORU^R01|C1|P\rPID|1\r"
      "OBR|1||F1^ORIGLAB^1.2.3^ISO\rOBR|2||F2^LATER^4.5^ISO\r";
  THL7ComboBase combo;
  Load(combo, text);
  Process->SaveOriginalSenderForMessage(combo.HL7Decoder(), Config);
  EXPECT_EQ(Config->OriginalSource->GetNameSpaceID(), "LABFAC");
  Set("ROUTING", "USE_ORIGINATOR_WHEN_RECEIVING_FORWARDED_MSGS", "1");
  Process->SaveOriginalSenderForMessage(combo.HL7Decoder(), Config);
  // With the setting on, the first OBR wins: F1^ORIGLAB^1.2.3^ISO gives the name space ORIGLAB and
  // the universal ID 1.2.3, and LATER from the second OBR is not used.
  EXPECT_EQ(Config->OriginalSource->GetNameSpaceID(), "ORIGLAB");
  EXPECT_EQ(Config->OriginalSource->GetUniversalID(), "1.2.3");
  EXPECT_FALSE(Log->LinesWith("ABrannockConfig.OriginalMessageSourceHD").empty());
  // Without a header there is no sender.
  THL7ComboBase headless;
  headless.LoadFromString("MSH|^~\\&|A|B|C|D|||ORU^R01|C2|P\rPID|1\r");
  // The message is loaded with its header and then loses row 0, which leaves the PID alone in the
  // decoder.
  headless.HL7Decoder().DeleteSegment(0);
  ExpectRaisesPrefix<EAssertionFailed>(
      [&] { Process->SaveOriginalSenderForMessage(headless.HL7Decoder(), Config); },
      kBrannockOriginalSenderNoMSH);
}

TEST_F(BrannockFileNamesTest, AMessageSourceRuleGivesTheFolderAndThePrefix) {
  ExpectRaisesPrefix<EAssertionFailed>([&] { Process->FolderPathForMessage(nullptr, "/x"); },
                                       kBrannockConfigNil);
  Config->OriginalSource = MakeRef<TDefaultHD>("LABFAC", "", "");
  EXPECT_EQ(Process->FolderPathForMessage(Config, "/default"), "/default");
  // A path of blanks counts as no path, so the default folder stays, yet the same rule still
  // supplies its prefix: C-7 becomes LAB_C-7.PIT.
  Rule("  ", "LAB_");
  EXPECT_EQ(Process->FolderPathForMessage(Config, "/default"), "/default");
  EXPECT_EQ(fs::path(Name("C-7")).filename(), "LAB_C-7.PIT");
  // The first rule is for the same sender, so it goes before the second is added and cannot answer
  // in its place.
  MsgSrcExceptions()->DeleteRule(Config->OriginalSource);
  Rule("/lab/in", "");
  EXPECT_EQ(Process->FolderPathForMessage(Config, "/default"), "/lab/in");
  // The lookup made before any rule existed logs nothing. The three lines belong to the direct
  // lookup under the blank path, the one made inside Name, and the last one.
  EXPECT_EQ(Log->LinesWith("FolderPathForMessage Found ZME").size(), 3u);
}

TEST_F(BrannockFileNamesTest, ControlIDsBecomePlainNamesInsideTheFolder) {
  const std::string pid = std::to_string(getpid());
  struct Case {
    std::string controlID, expected;
  };
  // Spaces, slashes and characters such as ":" and "*" are dropped and not replaced, while dots
  // stay: "../../etc/passwd" loses its three slashes and becomes "....etcpasswd", one odd but
  // plain name.
  const std::vector<Case> cases = {
      {" 12 34 5 ", "12345.PIT"},
      {"A/B:C*?", "ABC.PIT"},
      {"../../etc/passwd", "....etcpasswd.PIT"},
      {"1.2.3", "1.2.3.PIT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.controlID);
    const std::string path = Name(c.controlID);
    EXPECT_EQ(fs::path(path).parent_path(), fs::path(Out.Path()));
    EXPECT_EQ(fs::path(path).filename(), c.expected);
  }
  // No usable control ID: a sequence number and the process, the reservation not left behind.
  for (const std::string controlID : {"", "   ", "..", "."}) {
    SCOPED_TRACE("control ID \"" + controlID + "\"");
    const std::string path = Name(controlID);
    const std::string name = fs::path(path).filename().string();
    EXPECT_EQ(fs::path(path).parent_path(), fs::path(Out.Path()));
    // Eight digits, a dash, the process number and ".PIT": with process 1234 that is 8 + 1 + 4 + 4
    // = 17 characters.
    ASSERT_EQ(name.size(), 8 + 1 + pid.size() + 4) << name;
    EXPECT_EQ(name.substr(8), "-" + pid + ".PIT");
    // The first character that is not a digit is the dash at index 8, so all eight before it are
    // digits.
    EXPECT_EQ(name.find_first_not_of("0123456789"), 8u);
  }
  // The calls up to here only chose names, so nothing may be lying in the folder yet. This has to
  // come before C9.PIT is written.
  EXPECT_TRUE(fs::is_empty(Out.Path()));
  // A name that is taken gets the next free one.
  Out.Write("C9.PIT", "earlier");
  EXPECT_EQ(fs::path(Name("C9")).filename(), "C9_1.PIT");
  // A rule's prefix may not lead out of the folder.
  Rule("", "../");
  // The empty path keeps Out as the folder, so the "../" prefix alone would put C10 in its parent.
  // That raises and is not quietly trimmed, unlike the slashes of a control ID.
  ExpectRaisesPrefix<EHL7FailedMethod>([&] { Name("C10"); }, "Output file name outside its folder");
  // A batch read whole begins with its file header.
  THL7ComboBase noHeader;
  noHeader.LoadFromString("FHS|^~\\&|A\rBHS|^~\\&|A\rMSH|^~\\&|A|B|C|D|||ORU^R01|C2|P\rPID|1\r");
  noHeader.HL7Decoder().SetIndividualMessages(false);
  ExpectRaisesPrefix<EAssertionFailed>(
      [&] { Process->GetFilenameForCurrentMessage(noHeader, ".hl7", Out.Path(), Config); },
      kBrannockNoMSHToProcess);
}

TEST_F(BrannockFileNamesTest, ImageNamesComeFromThePatientAndTheTest) {
  const std::string patient =
      "MSH|^~\\&|LAB|LABFAC|APP|HOME|||ORU^R01|C1|P\r"
      "PID|1||123||Smith^John||19800101\rOBR|1||F1|CXR^Chest X-ray^L\r";
  // The message is loaded afresh on each call, so a setting changed between two calls shows in the
  // next name.
  auto name = [&](const std::string& text, const std::string& extension) {
    THL7ComboBase combo;
    Load(combo, text);
    return Process->FilenameFromPatientName(combo, extension);
  };
  EXPECT_EQ(name(patient, "JPG"), "Smith_John.JPG");
  Set("GENERAL", "REPORT_SCANNING_IS_DOB_INCLUDED", "1");
  Set("SCAN_SECTION", "SCAN_TESTNAMEINFILENAME", "1");
  // The birth date comes from PID-7 and the test name from the text of OBR-4, which loses its
  // space: "Chest X-ray" becomes "ChestX-ray".
  EXPECT_EQ(name(patient, "JPG"), "Smith_John_19800101_ChestX-ray.JPG");
  Set("GENERAL", "USE_SHORT_URL", "1");
  // The short form cuts the names to initials and leaves out the birth date although its setting
  // is still on; the test name stays.
  EXPECT_EQ(name(patient, "JPG"), "S_J_ChestX-ray.JPG");
  Set("GENERAL", "USE_SHORT_URL", "0");
  Set("SCAN_SECTION", "SCAN_TESTNAMEINFILENAME", "0");
  const std::string noPatient = "MSH|^~\\&|LAB|LABFAC|APP|HOME|||ORU^R01|C1|P\rOBR|1\r";
  EXPECT_EQ(name(noPatient, "JPG"), "ClinicalImage.JPG");
  // The extension's case decides the fallback when there is no patient: "JPG" gives the fixed name
  // ClinicalImage, "jpg" a different one that still ends in ".jpg".
  const std::string guid = name(noPatient, "jpg");
  EXPECT_NE(guid, "ClinicalImage.jpg");
  EXPECT_EQ(guid.substr(guid.size() - 4), ".jpg");
  // Names from the message are plain names, cut on a character boundary.
  std::string accents;
  for (int k = 0; k < 300; ++k) accents += "\xC3\xA9";
  // The length 3 keeps the NUL inside "a\0b", where a plain literal would end after the "a".
  const std::vector<std::string> hostile = {
      "../x", "a/b", "..", std::string("a\0b", 3), accents, std::string(300, 'z')};
  for (const std::string& family : hostile) {
    SCOPED_TRACE(family);
    const std::string made =
        name("MSH|^~\\&|LAB|LABFAC|APP|HOME|||ORU^R01|C1|P\rPID|1||1||" + family + "^Jo\r", "JPG");
    EXPECT_EQ(made.find('/'), std::string::npos);
    EXPECT_EQ(made.find('\0'), std::string::npos);
    // The bound is for the name itself; the 4 is for ".JPG".
    EXPECT_LE(made.size(), kBrannockMaxNameLength + 4);
    // Normalising resolves any ".." in the text without looking at the disk, so a name that
    // climbed out would show a different parent.
    EXPECT_EQ(fs::path(Out.Path() + "/" + made).lexically_normal().parent_path(),
              fs::path(Out.Path()));
    // Only the accented name contains the byte C3. Its last whole character must start 6 bytes
    // from the end, 2 for itself and 4 for ".JPG"; a cut in mid-character would leave a lone C3
    // there.
    EXPECT_TRUE(made.find("\xC3") == std::string::npos || made.rfind("\xC3\xA9") == made.size() - 6)
        << "no half character before the extension";
  }
}

}  // namespace
}  // namespace halyard

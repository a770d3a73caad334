// The normal output of a received message (PIT, XML or HL7, read back and acknowledged), the
// detaching of oversized messages' documents, and the small members.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "BrannockTestSupport.h"
#include "collections/HDValue.h"
#include "core/Exception.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7server/HL7MessageModifier.h"
#include "hl7xml/RegisterHL7XML.h"
#include "routing/EMailConnections.h"
#include "support/FakeModifierFactory.h"
#include "support/FakePITConverter.h"
#include "support/IoFaultLoop.h"
#include "support/TestHelpers.h"
#include "util/ebBase64.h"
#include "util/ebString.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;

// "PIT <lab> <run> of <control ID>", or "" when told to give nothing.
class TBrannockOutputPIT : public TFakePITConverter {
 public:
  // The surgery pointer is not owned. It points at the fixture's Surgery string, so a converter
  // must not be used after the fixture is gone.
  TBrannockOutputPIT(std::string lab, int run, std::string* surgery)
      : FLab(std::move(lab)), FRun(run), FSurgery(surgery) {}
  std::string Convert(const std::string&, std::string&, const std::string&) override {
    return std::string();
  }
  using TFakePITConverter::ConvertHL72PIT;
  // The returned text shows which lab, run and message the converter was given: lab LABX, run 1
  // and control ID P5 would give "PIT LABX 1 of P5". The surgery ID is passed back through the
  // pointer because it is not part of that text.
  std::string ConvertHL72PIT(const std::string& message, std::string&,
                             const TRef<IHL7ToPITConfig>& config) override {
    // The fix-ups pass no options; their PIT segment is not what these tests look at.
    if (!config) return std::string();
    *FSurgery = config->GetSurgeryID();
    THL7ComboBase combo;
    combo.LoadFromString(message);
    return "PIT " + FLab + " " + std::to_string(FRun) + " of " + combo.MessageControlID();
  }

 private:
  std::string FLab;
  int FRun;
  std::string* FSurgery;
};

// The file is read as raw bytes with no character set applied, so tests can compare exactly what
// was put on disk.
std::string BrannockFileBytes(const std::string& path) {
  const std::vector<std::uint8_t> bytes = LoadFileToBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

class BrannockNormalOutputTest : public BrannockTest {
 protected:
  void SetUp() override {
    BrannockTest::SetUp();
    RegisterHL7XML();
    SetMessageModifierFactory(Factory);
    // Each request for a converter is noted in Labs before the converter is made, so a test can
    // check both the lab name chosen and how many converters were asked for.
    SetHL72PITMaker([this](const std::string& lab, int run) {
      Labs.push_back(lab);
      return MakeRef<TBrannockOutputPIT>(lab, run, &Surgery);
    });
    Set("SCAN_SECTION", "SCAN_SAVE_PATH", Scan.Path());
    // These tests call ProcessNormalMessage directly, outside a run, so the configuration a run
    // would supply is set here.
    Process->SetBrannockConfig(Config);
  }
  std::vector<std::string> Files(const ScopedFolder& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.Path()))
      names.push_back(entry.path().filename().string());
    // A directory is listed in no fixed order; sorting makes comparison with a written list
    // possible.
    std::sort(names.begin(), names.end());
    return names;
  }
  // The batch's acknowledgement lines (MSA and ERR).
  static std::vector<std::string> Answers(THL7ComboBase& ack) {
    // Reading message by message is switched off so that AsString gives the whole batch and not
    // just the selected message. The caller's object stays in that mode afterwards.
    ack.HL7Decoder().SetIndividualMessages(false);
    std::vector<std::string> answers;
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    // Lines keep their order, which puts an ERR after the MSA it belongs to.
    for (const std::string& line : ER7SegmentLines(ack.AsString()))
      if (line.rfind("MSA", 0) == 0 || line.rfind("ERR", 0) == 0) answers.push_back(line);
    return answers;
  }
  // Each call loads a new message, but the acknowledgement belongs to the caller, so several calls
  // with the same one collect their answers in order. With the defaults the output is HL7 and
  // answers are asked for.
  void Output(const std::string& text, THL7ComboBase& ack, bool addACKS = true, bool pit = false,
              bool xml = false) {
    THL7ComboBase combo;
    Load(combo, text);
    Process->ProcessNormalMessage(combo, ack, addACKS, Out.Path(), pit, "SURG-1", xml);
  }

  TRef<TFakeModifierFactory> Factory = MakeRef<TFakeModifierFactory>();
  TRef<TFakeBrannockConfig> Config = MakeRef<TFakeBrannockConfig>();
  ScopedFolder Out{"brannock-normal"};
  ScopedFolder Scan{"brannock-scan"};
  std::vector<std::string> Labs;
  std::string Surgery;
};

// The rest replaces only the OBX part; MSH, PID and OBR are always there. An empty rest gives a
// message with no observation.
std::string BrannockMessage(const std::string& type, const std::string& controlID,
                            const std::string& rest = "OBX|1|ST|A^a^L||x||||||F\r") {
  return "MSH|^~\\&|LAB|LABFAC|APP|HOME|||" + type + "|" + controlID +
         "|P|2.3.1\r"
         "PID|1||123||Smith^John\rOBR|1||F1^LABX|A^Test^L\r" +
         rest;
}

TEST_F(BrannockNormalOutputTest, OnlyASingleRTFObservationIsAnRTFOnlyMessage) {
  struct Case {
    std::string observations;
    bool rtfOnly;
  };
  // The code must be RTF in capitals, and it must be the only observation. A second OBX
  // disqualifies the message even when it is RTF too, and a message without any OBX does not count
  // either.
  const std::vector<Case> cases = {
      {"OBX|1|FT|RTF^Report^L||x\r", true},
      {"OBX|1|FT|rtf^Report^L||x\r", false},
      {"OBX|1|FT|RTF^Report^L||x\rOBX|2|FT|RTF^Report^L||y\r", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.observations);
    THL7ComboBase combo;
    Load(combo, BrannockMessage("ORU^R01", "C1", c.observations));
    EXPECT_EQ(TBrannockProcess::IsRTFOnlyMessage(combo), c.rtfOnly);
  }
}

TEST_F(BrannockNormalOutputTest, HL7IsWrittenByTypeReadBackAcknowledgedAndMonitored) {
  // With the header segments off, the file holds only the message, so it can be compared with the
  // text that went in.
  Set("BRANNOCK", "USE_HL7_HEADER_SEGMENTS", "0");
  struct Case {
    std::string type, file;
  };
  // The case of the extension matters on a case-sensitive file system: RSD is written as .hl7,
  // while REF and ORM get .HL7.
  const std::vector<Case> cases = {
      {"ORU^R01", "C-ORU.ORU"}, {"RSD^R01", "C-RSD.hl7"}, {"MDM^T02", "C-MDM.MDM"},
      {"REF^I12", "C-REF.HL7"}, {"ORM^O01", "C-ORM.HL7"},
  };
  // One acknowledgement serves all five messages, so the check after the loop also proves that
  // answers are appended in order and not replaced.
  THL7ComboBase ack;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // The first three letters of the type complete the control ID, so ORU^R01 gives C-ORU and the
    // file C-ORU.ORU.
    const std::string text = BrannockMessage(c.type, "C-" + c.type.substr(0, 3));
    Output(text, ack);
    EXPECT_EQ(BrannockFileBytes(Out.File(c.file)), text);
    // The list of saved files grows with each message, so the newest entry is the last one.
    EXPECT_EQ(Config->SavedFiles[Config->SavedFiles.Count() - 1], Out.File(c.file));
    EXPECT_NE(GetACKManager()->CurrentMonitoredFiles().find("C-" + c.type.substr(0, 3)),
              std::string::npos);
  }
  EXPECT_EQ(Answers(ack), (std::vector<std::string>{"MSA|AA|C-ORU", "MSA|AA|C-RSD", "MSA|AA|C-MDM",
                                                    "MSA|AA|C-REF", "MSA|AA|C-ORM"}));
  // Without acknowledgements asked for, none is added; the file is written all the same.
  THL7ComboBase quiet;
  Output(BrannockMessage("ORU^R01", "C-QUIET"), quiet, false);
  EXPECT_TRUE(Answers(quiet).empty());
  EXPECT_TRUE(fs::exists(Out.File("C-QUIET.ORU")));
}

TEST_F(BrannockNormalOutputTest, ResultsGetThePITDisplayWhenTheRunAddsIt) {
  Set("BRANNOCK", "USE_HL7_HEADER_SEGMENTS", "0");
  Config->PITDisplay = true;
  std::vector<std::string> decorated;
  Factory->TextReply = [&](const std::string& text, const std::string& decorator, bool) {
    decorated.push_back(decorator);
    return text + "OBX|9|FT|^^PIT||pit display\r";
  };
  THL7ComboBase ack;
  Output(BrannockMessage("ORU^R01", "C-PD"), ack);
  Output(BrannockMessage("ORM^O01", "C-ORDER"), ack);
  // Two messages were output but only one decoration took place: the result is decorated, the
  // order is left alone.
  EXPECT_EQ(decorated, std::vector<std::string>{"TAddPITDisplay"});
  EXPECT_NE(BrannockFileBytes(Out.File("C-PD.ORU")).find("pit display"), std::string::npos);
  EXPECT_EQ(BrannockFileBytes(Out.File("C-ORDER.HL7")).find("pit display"), std::string::npos);
}

TEST_F(BrannockNormalOutputTest, HL7KeepsItsCharacterSetAndItsFrameWhenAsked) {
  // "é" in a message declared ISO 8859-1 is one byte on disk.
  const std::string text =
      "MSH|^~\\&|LAB|LABFAC|APP|HOME|||ORU^R01|C-LATIN|P|2.3.1||||||"
      "8859/1\rPID|1||123||Ren\xC3\xA9^Jo\rOBX|1|ST|A^a^L||x\r";
  THL7ComboBase ack;
  Output(text, ack);
  // The text goes in with é as the two UTF-8 bytes C3 A9 and must come out as the single byte E9,
  // which is its ISO 8859-1 form.
  const std::string bytes = BrannockFileBytes(Out.File("C-LATIN.ORU"));
  EXPECT_NE(bytes.find("Ren\xE9^Jo"), std::string::npos) << bytes;
  EXPECT_EQ(bytes.substr(0, 3), "FHS") << "framed as a file and batch by default";
  EXPECT_EQ(Answers(ack), std::vector<std::string>{"MSA|AA|C-LATIN"});
}

TEST_F(BrannockNormalOutputTest, HL7NamingNoCharacterSetKeepsItsLettersInUTF8) {
  // Letters beyond ASCII under no name, or under "ASCII", are written in UTF-8, MSH-18 saying so.
  const std::string name = "Ng-Brennan-\xC3\x98stergaard^Zo\xC3\xAB Ana\xC3\xAFs";
  const struct {
    const char* Name;
    const char* Charset;
  } cases[] = {{"no MSH-18", ""}, {"ASCII", "||||||ASCII"}};
  // Both cases share the acknowledgement, so the final check expects one accepted answer for each
  // control ID.
  THL7ComboBase ack;
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string controlID = "C-NAMED" + std::to_string(++number);
    // The head ends at MSH-12. Six more bars lead to MSH-18, so "||||||ASCII" names a character
    // set there, while the first case stops short of the field.
    const std::string head = "MSH|^~\\&|LAB|LABFAC|APP|HOME|||ORU^R01|" + controlID + "|P|2.3.1";
    Output(head + c.Charset + "\rPID|1||123||" + name + "\rOBX|1|ST|A^a^L||x\r", ack);
    const std::string bytes = BrannockFileBytes(Out.File(controlID + ".ORU"));
    // The expected text is the same for both cases: MSH-18 is filled in or replaced, and the name
    // follows in the UTF-8 bytes it came with.
    EXPECT_NE(bytes.find(head + "||||||UNICODE UTF-8\rPID|1||123||" + name + "\r"),
              std::string::npos)
        << bytes;
  }
  EXPECT_EQ(Answers(ack), (std::vector<std::string>{"MSA|AA|C-NAMED1", "MSA|AA|C-NAMED2"}));
}

TEST_F(BrannockNormalOutputTest, PITCarriesThePracticeNameTheSenderGivesIt) {
  struct Case {
    std::string obr;
    bool preserve;
    std::string lab;
  };
  // With the setting off, an ordinary facility such as LABX is ignored and Quandrel is used, yet
  // two particular senders still become "Radiology Reports". With it on, the facility's own name
  // is used, or its registered display name if it has one. An OBR-3 without a facility falls back
  // to Quandrel even then.
  const std::vector<Case> cases = {
      {"", false, "Quandrel"},
      {"OBR|1||F1^Southernex Imaging|A^T^L\r", false, "Radiology Reports"},
      {"OBR|1||F1^X^CE8C9DC1-0618-46D1-9779-1AEFEB0AC23B^GUID|A^T^L\r", false, "Radiology Reports"},
      {"OBR|1||F1^LABX|A^T^L\r", false, "Quandrel"},
      {"OBR|1||F1^LABX|A^T^L\r", true, "LABX"},
      {"OBR|1||F1^NATA|A^T^L\r", false, "Quandrel"},
      {"OBR|1||F1^NATA^2184^AUSNATA|A^T^L\r", true, "Western Pathology Group"},
      {"OBR|1||F1|A^T^L\r", true, "Quandrel"},
  };
  // The lookup key is the whole facility, its parts joined by carets. Only the part of the
  // registered value after the bar reaches the PIT, so the practice sees "Western Pathology Group"
  // and not "WPG".
  Registrar->FDisplayNames["NATA^2184^AUSNATA"] = "WPG|Western Pathology Group";
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.obr + (c.preserve ? " preserved" : ""));
    Set("BRANNOCK", "PRESERVE_SENDING_FACILITY_IN_PIT_HEADER", c.preserve ? "1" : "0");
    // Cleared for each case, so the size check below proves that exactly one converter was asked
    // for per message.
    Labs.clear();
    const std::string id = "P" + std::to_string(++n);
    THL7ComboBase ack;
    Output(
        "MSH|^~\\&|LAB|LABFAC|APP|HOME|||ORU^R01|" + id + "|P\rPID|1\r" + c.obr + "OBX|1|ST|A||x\r",
        ack, false, true);
    ASSERT_EQ(Labs.size(), 1u);
    EXPECT_EQ(Labs[0], c.lab);
    // Finding the text at position 0 means the file starts with it. The space after the lab name
    // keeps a longer name with the same beginning from passing.
    EXPECT_EQ(BrannockFileBytes(Out.File(id + ".PIT")).rfind("PIT " + c.lab + " ", 0), 0u);
    EXPECT_EQ(Surgery, "SURG-1");
    EXPECT_EQ(Answers(ack), std::vector<std::string>{"MSA|AA|" + id}) << "PIT always answers";
  }
}

TEST_F(BrannockNormalOutputTest, AReadBackThatDiffersIsAnsweredAsNotReloaded) {
  // A disk that gives back other bytes than were written.
  SetBrannockReadBack([](const std::string&) { return std::string("damaged"); });
  struct Case {
    bool pit, xml;
    std::string file, text;
  };
  // Both formats are run with answers not asked for, and both still expect the error answer. Each
  // has its own text, so the answer tells which format could not be read back.
  for (const Case& c : std::vector<Case>{{true, false, "C-BAD.PIT", kBrannockPITNotReloaded},
                                         {false, true, "C-BAD.xml", kBrannockXMLNotReloaded}}) {
    SCOPED_TRACE(c.file);
    THL7ComboBase ack;
    Output(BrannockMessage("ORU^R01", "C-BAD"), ack, false, c.pit, c.xml);
    // The same text appears twice: as the third field of the MSA, and in the ERR as the second
    // subcomponent of the fourth component.
    EXPECT_EQ(Answers(ack),
              (std::vector<std::string>{"MSA|AE|C-BAD|" + c.text, "ERR|^^^&" + c.text}));
    EXPECT_TRUE(fs::exists(Out.File(c.file))) << "the written file stays";
    // A file that could not be read back must not be registered for monitoring, although it stays
    // on disk.
    EXPECT_EQ(GetACKManager()->CurrentMonitoredFiles().find("C-BAD"), std::string::npos);
    EXPECT_FALSE(Log->LinesWith("Save incoming message FAILED: '" + Out.File(c.file)).empty());
  }
}

TEST_F(BrannockNormalOutputTest, AnRTFOnlyMessageGoesToPITWhenTheRunSavesRTFAsPIT) {
  // The flag alone does not decide. C-RTF has a single RTF observation and goes to PIT, while
  // C-TWO carries an ordinary ST observation and is written as HL7 with the same flag set.
  Process->SetSaveRTFToPIT(true);
  THL7ComboBase ack;
  Output(BrannockMessage("ORU^R01", "C-RTF", "OBX|1|FT|RTF^Report^L||{\\rtf1}\r"), ack);
  EXPECT_TRUE(fs::exists(Out.File("C-RTF.PIT")));
  Output(BrannockMessage("ORU^R01", "C-TWO"), ack);
  EXPECT_TRUE(fs::exists(Out.File("C-TWO.ORU")));
}

TEST_F(BrannockNormalOutputTest, XMLIsWrittenAndAcknowledged) {
  THL7ComboBase ack;
  // Answers are not asked for here, yet the XML output is acknowledged, as the PIT output is.
  Output(BrannockMessage("ORU^R01", "C-XML"), ack, false, false, true);
  const std::string xml = BrannockFileBytes(Out.File("C-XML.xml"));
  EXPECT_NE(xml.find("ORU_R01"), std::string::npos) << xml;
  EXPECT_EQ(Answers(ack), std::vector<std::string>{"MSA|AA|C-XML"});
}

TEST_F(BrannockNormalOutputTest, AFailedHL7SaveIsAnsweredOrRaisedAndNeverRegistered) {
  // The target folder is a file: nothing can be written below it.
  const std::string blocked = Out.Write("blocked", "a file");
  THL7ComboBase combo;
  Load(combo, BrannockMessage("ORU^R01", "C-FAIL"));
  THL7ComboBase ack;
  // With answers asked for, the failure becomes an MSA with AE and an ERR line, and nothing is
  // thrown.
  Process->ProcessNormalMessage(combo, ack, true, blocked, false, "", false);
  const std::vector<std::string> answers = Answers(ack);
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0].rfind("MSA|AE|C-FAIL|", 0), 0u) << answers[0];
  EXPECT_EQ(GetACKManager()->CurrentMonitoredFiles().find("C-FAIL"), std::string::npos);
  EXPECT_FALSE(Log->LinesWith("Save incoming message FAILED").empty());
  THL7ComboBase quiet;
  // The same failure without answers has no other way to reach the caller, so it is raised, and
  // the acknowledgement stays without an answer.
  EXPECT_THROW(Process->ProcessNormalMessage(combo, quiet, false, blocked, false, "", false),
               Exception);
  EXPECT_TRUE(Answers(quiet).empty());
}

TEST_F(BrannockNormalOutputTest, AWriteThatFailsLeavesNoEmptyOrPartialMessageFile) {
  // Without header segments a complete file equals the message text, which lets any leftover be
  // checked by plain comparison.
  Set("BRANNOCK", "USE_HL7_HEADER_SEGMENTS", "0");
  const std::string text = BrannockMessage("ORU^R01", "C-IO");
  // The name is taken, so the output writes "C-IO_1.ORU".
  Out.Write("C-IO.ORU", "earlier");
  int run = 0;
  // The first callback does one save; the second looks at the folder after it. Answers are asked
  // for, so a failed save is answered inside the callback instead of being thrown out of it.
  const int faults = ForEachIoFault(
      [&] {
        THL7ComboBase ack;
        Output(text, ack);
      },
      [&](int) {
        ++run;
        for (const std::string& name : Files(Out)) {
          if (name == "C-IO.ORU") continue;
          // A file may be there if the save got through, but then it must hold the entire message;
          // an empty or cut file fails.
          EXPECT_EQ(BrannockFileBytes(Out.File(name)), text) << name << " after run " << run;
          // Removing the file frees C-IO_1.ORU again, so each run starts from the same folder. The
          // loop walks over a list of names taken earlier, so removing files does not disturb it.
          fs::remove(Out.File(name));
        }
      });
  // Guards against passing for nothing: if no fault was ever injected, the checks above would have
  // proved nothing.
  EXPECT_GT(faults, 0);
}

TEST_F(BrannockNormalOutputTest, AProcessKilledDuringASaveLeavesNoPartialMessageFile) {
  Set("BRANNOCK", "USE_HL7_HEADER_SEGMENTS", "0");
  // The observation alone is 24 x 1,048,576 = 25,165,824 characters, so that writing takes long
  // enough for a kill to land in the middle of it.
  const std::string text =
      BrannockMessage("ORU^R01", "C-KILL", "OBX|1|ST|A^a^L||" + std::string(24 << 20, 'k') + "\r");
  // Different delays aim the kill at different stages, from before the save has begun to after it
  // may have finished.
  for (int delayMs : {0, 5, 20, 60, 150}) {
    SCOPED_TRACE(delayMs);
    // A whole file left by the previous delay would pass for this one's, and with the name taken
    // the save would choose another name.
    fs::remove(Out.File("C-KILL.ORU"));
    const pid_t child = ::fork();
    // The child works on its own copy of the fixture. It leaves with _exit, so neither destructors
    // nor the test framework's closing steps run a second time and remove folders the parent still
    // uses.
    if (child == 0) {
      THL7ComboBase ack;
      Output(text, ack);
      ::_exit(0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    ::kill(child, SIGKILL);
    int status = 0;
    // The folder is read only after the child has been reaped, when it can no longer write. The
    // status is not checked, because the child may have been killed or may have finished first.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Under the message's own name there is the whole message or nothing; a killed writer's
    // temporary file is a hidden name the practice system does not read.
    for (const std::string& name : Files(Out)) {
      if (name.front() == '.') continue;
      EXPECT_EQ(name, "C-KILL.ORU");
      // The size is compared instead of the content, which is enough to tell a cut file from a
      // whole one without reading 24 MB each time.
      EXPECT_EQ(fs::file_size(Out.File(name)), text.size());
    }
  }
}

// With the message's own name taken, the next free name is chosen but not reserved: a process
// killed at any point before its write is whole leaves no empty file under it.
TEST_F(BrannockNormalOutputTest, KilledSavesUnderATakenNameLeaveNoEmptyFile) {
  Set("BRANNOCK", "USE_HL7_HEADER_SEGMENTS", "0");
  // A 4 MB observation is smaller than in the test above, which keeps forty rounds affordable.
  const std::string text =
      BrannockMessage("ORU^R01", "C-TAKEN", "OBX|1|ST|A^a^L||" + std::string(4 << 20, 't') + "\r");
  Out.Write("C-TAKEN.ORU", "earlier");
  // The kill comes 0, 2, 4 and so on up to 78 milliseconds after the fork, so the rounds step
  // through the save in small moves.
  for (int kill = 0; kill < 40; ++kill) {
    SCOPED_TRACE(kill);
    const pid_t child = ::fork();
    if (child == 0) {
      THL7ComboBase ack;
      Output(text, ack);
      ::_exit(0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kill * 2));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    for (const std::string& name : Files(Out)) {
      if (name.front() == '.' || name == "C-TAKEN.ORU") continue;
      EXPECT_EQ(fs::file_size(Out.File(name)), text.size()) << name;
      // A save that finished before the kill is removed, so the next round finds the same free
      // name again and does not move on to a higher number.
      fs::remove(Out.File(name));
    }
  }
  // The file that held the name first must come through all the rounds unchanged.
  EXPECT_EQ(BrannockFileBytes(Out.File("C-TAKEN.ORU")), "earlier");
}

// A conversion that fails after the name was chosen leaves nothing under the next free name.
TEST_F(BrannockNormalOutputTest, AFailedConversionUnderATakenNameLeavesNoFile) {
  class TFailingPIT : public TFakePITConverter {
   public:
    std::string Convert(const std::string&, std::string&, const std::string&) override {
      return std::string();
    }
    using TFakePITConverter::ConvertHL72PIT;
    std::string ConvertHL72PIT(const std::string&, std::string&,
                               const TRef<IHL7ToPITConfig>&) override {
      throw Exception("the conversion failed");
    }
  };
  // Replaces the maker installed by SetUp, so the PIT output reaches a converter that throws.
  SetHL72PITMaker([](const std::string&, int) { return MakeRef<TFailingPIT>(); });
  Out.Write("C-FAIL.PIT", "earlier");
  THL7ComboBase ack;
  // Unlike the failed HL7 save with answers asked for, this exception goes on to the caller.
  EXPECT_THROW(Output(BrannockMessage("ORU^R01", "C-FAIL"), ack, false, true), Exception);
  // Only the earlier file is left; a placeholder created when the name was chosen would show up
  // here as C-FAIL_1.PIT.
  EXPECT_EQ(Files(Out), (std::vector<std::string>{"C-FAIL.PIT"}));
}

TEST_F(BrannockNormalOutputTest, OversizedMessagesHaveTheirDocumentsDetached) {
  EXPECT_EQ(TBrannockProcess::MaxMessageSizeBytes(), 4194304) << "4 MB unless set";
  Set("BRANNOCK", "MD3_REVISED_FILE_SIZE_LIMIT", "1");
  // The setting counts in megabytes: 1 gives 1 x 1,048,576 bytes, just as the default of 4 gives
  // 4,194,304.
  EXPECT_EQ(TBrannockProcess::MaxMessageSizeBytes(), 1048576);
  const std::string head =
      "MSH|^~\\&|LAB|LABFAC|APP|HOME|||ORU^R01|C-BIG|P|2.3.1\r"
      "PID|1||123||Smith^John||19800101\rOBR|1||F1|CXR^Chest^L\r";
  const std::string pdf = Base64EncodeAnsi("%PDF-1.4 first");
  const std::string documents = "OBX|1|ED|PDF^D^AUSPDI||^application^pdf^Base64^" + pdf + "\r" +
                                "OBX|2|ED|PDF^D^AUSPDI||^application^pdf^Base64^" + pdf + "\r";
  // Padding in an ST OBX brings the whole text to the limit.
  const std::string start = head + documents + "OBX|3|ST|PAD^Pad^L||";
  // One is taken off for the closing carriage return, so the text is exactly 1,048,576 bytes long.
  // A message at the limit is not oversized and must stay as it is.
  const std::string atLimit = start + std::string(1048576 - start.size() - 1, 'p') + "\r";
  ASSERT_EQ(atLimit.size(), 1048576u);
  THL7ComboBase combo;
  Load(combo, atLimit);
  Process->DetachLargeDocuments(combo);
  EXPECT_EQ(combo.AsString(), atLimit);
  EXPECT_TRUE(Files(Scan).empty());
  for (TpmsApplication application : {TpmsApplication::pmsNone, TpmsApplication::pmsMD}) {
    SCOPED_TRACE(static_cast<int>(application));
    Factory->Application = application;
    // This removes the folder itself and not just its files, so the listing below also depends on
    // the detaching having made the folder again.
    fs::remove_all(Scan.Path());
    THL7ComboBase big;
    // Without the minus one the text is 1,048,577 bytes, a single byte over the limit, and that is
    // enough to start the detaching.
    Load(big, start + std::string(1048576 - start.size(), 'p') + "\r");
    Process->DetachLargeDocuments(big);
    // The name is built from the patient's name, the birth date and the test's text: Smith^John,
    // 19800101 and Chest. Both documents would get the same name, so the second is numbered.
    EXPECT_EQ(Files(Scan), (std::vector<std::string>{"Smith_John_19800101_Chest.pdf",
                                                     "Smith_John_19800101_Chest_1.pdf"}));
    EXPECT_EQ(BrannockFileBytes(Scan.File("Smith_John_19800101_Chest_1.pdf")), "%PDF-1.4 first");
    const std::vector<std::string> lines = ER7SegmentLines(big.AsString());
    if (application == TpmsApplication::pmsMD) {
      // The lines are MSH, PID, OBR and then the first OBX at index 3. For this application a
      // document is replaced by a line of text that names the file.
      EXPECT_EQ(lines[3],
                "OBX|1|FT|8251-1^^LN||Display version of Document in file "
                "Smith_John_19800101_Chest.pdf");
      EXPECT_EQ(lines.back().substr(0, 14), "OBX|4|FT|^^PIT") << "a PIT rendering added";
    } else {
      // For the other application the OBX keeps its place and number but becomes an RP reference
      // to the file, here the second document at index 4.
      EXPECT_EQ(lines[4],
                "OBX|2|RP|QD_DOCUMENT^Detached Document^L||"
                "Smith_John_19800101_Chest_1.pdf^&&URI^text^html");
    }
  }
  // The application server never detaches.
  Registrar->FServerSendingApplication = MakeRef<TDefaultHD>("PELLION", "", "");
  fs::remove_all(Scan.Path());
  THL7ComboBase server;
  const std::string big = start + std::string(1048576 - start.size(), 'p') + "\r";
  Load(server, big);
  Process->DetachLargeDocuments(server);
  // The message is over the limit as before, so only the server's name can be what keeps it whole.
  // The scan folder was removed and is not listed here, since listing a missing folder throws.
  EXPECT_EQ(server.AsString(), big);
}

TEST_F(BrannockNormalOutputTest, SmallMembers) {
  struct AckCase {
    std::string text;
    bool error;
  };
  // The third case holds an accepted answer followed by a failed one: a single error anywhere in
  // the batch makes the whole acknowledgement an error.
  for (const AckCase& c : std::vector<AckCase>{
           {"MSH|^~\\&|A|B|C|D|||ACK^R01|1|P\rMSA|AA|1\r", false},
           {"MSH|^~\\&|A|B|C|D|||ACK^R01|1|P\rMSA|AE|1\rERR|^^^&x\r", true},
           {"MSH|^~\\&|A|B|C|D|||ACK^R01|1|P\rMSA|AA|1\rMSH|^~\\&|A|B|C|D|||ACK|2|P\r"
            "MSA|AE|2\rERR|x\r",
            true}}) {
    THL7ComboBase ack;
    ack.LoadFromString(c.text);
    EXPECT_EQ(TBrannockProcess::IsErrorAck(ack), c.error) << c.text;
  }
  EXPECT_EQ(Process->HyperlinkToFile("/a/b.pdf", "the text", true), "the text");
  // A failure to get the keys comes back as text and not as an exception, so a caller has to look
  // at the beginning of the result.
  EXPECT_EQ(Process->SecretKeyList().rfind("Error retrieving key list ", 0), 0u)
      << "no encryption engine here";
  THL7ComboBase returned;
  Process->ReturnToSender(returned, "ENCRYPTED", "ORU", "DEST-1", etNone, false, "Cannot open");
  const std::vector<std::string> lines = ER7SegmentLines(returned.AsString());
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front().substr(0, 3), "MSH");
  // The reason given as the last argument ends up in the last OBX, where the receiver of the
  // returned message can read it.
  EXPECT_EQ(lines.back(), "OBX|2|ST|15431-0^^LN||Cannot open");
  EXPECT_NE(returned.AsString().find("Returned Message"), std::string::npos);
  Process->SaveOriginalSenderForMessage(BrannockMessage("ORU^R01", "C1"), Config);
  // The original sender is taken from MSH-4, the sending facility, and not from the application
  // LAB in MSH-3.
  EXPECT_EQ(Config->OriginalSource->GetNameSpaceID(), "LABFAC");
}

}  // namespace
}  // namespace halyard

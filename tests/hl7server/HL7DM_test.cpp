// The processing module: what is saved, aliases, escapes, entry points and their security,
// reloading saved messages.
#include <gtest/gtest.h>

#include <filesystem>

#include "HL7PipelineFixture.h"
#include "HL7PipelineWorld.h"
#include "config/ConfigObjects.h"
#include "config/ServerParameters.h"
#include "core/ebLogDataThreadElements.h"
#include "hl7/IZDLGen.h"
#include "hl7/er7/HL7Decoder.h"
#include "hl7/model/HL7MessageObjects.h"
#include "hl7server/HL7DM.h"
#include "hl7server/HL7ModuleCache.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "security/HL7Permissions.h"
#include "security/UserSubsystemInternal.h"
#include "util/UtilExceptions.h"
#include "util/ebString.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;

// What a processor saw of the security it ran under.
struct TSeen {
  std::string User;
  std::string Actor;
  bool PostORU = false;
  bool ViewAll = false;
  THL7ProcessingType Processing = THL7ProcessingType::ptASync;
};

// Stands in for the user subsystem. It writes through the reference it is given, so a test can
// tell the name handed back from the name typed: "smith" becomes "stored-smith".
class TFakeLogin : public TebInterfacedObject, public IUserSubsystemInternal {
 public:
  bool Login(std::string& userName, const std::string& password, TUserLevel& userLevel,
             const TRef<IInterface>&) override {
    // A wrong password returns before either reference parameter is written, so the caller's user
    // name is unchanged after a failed login.
    if (password != "secret") return false;
    userName = "stored-" + userName;
    userLevel = RootUserLevel();
    return true;
  }
};

// Runs the processing module with a fake modifier factory and two registered processor classes.
// The processing hook copies the security state into Seen, one entry per processed message, for
// the tests to check afterwards.
class HL7ModuleTest : public HL7PipelineTest {
 protected:
  void SetUp() override {
    HL7PipelineTest::SetUp();
    SetMessageModifierFactory(Modifiers);
    Register("THL7ADT_A08", "ADT", "A08");
    Register("THL7ORM_O01", "ORM", "O01");
    // Reads the state while the processor runs. The actor belongs to the thread and is empty again
    // once the entry point has returned, so it can't be read later.
    Behaviour.Process = [this](THL7ProcessorBase& processor) {
      THL7Security* security = processor.HL7DoIt()->ParameterObject()->Security();
      TSeen seen;
      seen.User = security->UserName();
      seen.Actor = TLoggingThreadVars::GetAuthActor();
      seen.PostORU = security->HasCapability(0);
      seen.ViewAll = security->CanView_All_Results();
      seen.Processing = processor.HL7DoIt()->ParameterObject()->MessageProcessingType();
      Seen.push_back(seen);
    };
  }
  void TearDown() override {
    // The factory, the user subsystem and the module cache outlive a test, so they are reset here,
    // before the base fixture takes down its own part.
    SetMessageModifierFactory(nullptr);
    SetUserSubsystemInternal(nullptr);
    ReleaseModuleCache();
    HL7PipelineTest::TearDown();
  }
  std::string Active() const { return Folder.Path() + "/ACTIVE/"; }
  std::string Archive() const { return Active() + "ARCHIVE/"; }
  // Lists the extensions of the files directly in a folder. Subfolders are skipped, so ACTIVE
  // counts as empty although it holds ARCHIVE.
  static std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    // A directory_iterator throws on a folder that does not exist; a missing folder is reported as
    // an empty list instead.
    if (!fs::exists(folder)) return names;
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.is_regular_file()) names.push_back(ExtractFileExt(entry.path().string()));
    // The iteration order of a directory is unspecified, so the names are sorted before they are
    // compared with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }

  TRef<TFakeModifierFactory> Modifiers = MakeRef<TFakeModifierFactory>();
  std::vector<TSeen> Seen;
};

TEST_F(HL7ModuleTest, OnlyMixedBatchesWithResultsAreSavedAndArchived) {
  struct TCase {
    const char* Name;
    std::vector<std::string> Messages;
    bool Saved;
  };
  // Only the batch holding both an ORU and a message of another type expects files. Two ORU, an
  // ORM with an ADT, and single messages of either kind leave the archive empty.
  const std::vector<TCase> cases = {
      {"two ORU", {OruMessage("1"), OruMessage("2")}, false},
      {"ORU and ADT", {OruMessage("1"), AdtMessage("2", "A08")}, true},
      {"ORM and ADT", {OruMessage("1").replace(OruMessage("1").find("ORU^R01"), 7, "ORM^O01"),
                       AdtMessage("2", "A08")}, false},
      {"one ORU", {OruMessage("1")}, false},
      {"one ADT", {AdtMessage("1", "A08")}, false},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Name);
    // Each case starts from an empty archive and an empty Seen; otherwise the files and entries of
    // the case before would be counted again.
    fs::remove_all(Archive());
    fs::create_directories(Archive());
    Seen.clear();
    const std::string text = BatchOf(test.Messages);
    const std::string reply = THL7Module::RootLevelProcessMessage(text);
    // The ORM message is no valid order (its processor never runs); the others all run.
    if (std::string(test.Name) != "ORM and ADT") {
      EXPECT_EQ(Seen.size(), test.Messages.size()) << reply;
      EXPECT_EQ(reply.find("MSA|AE"), std::string::npos) << reply;
    }
    EXPECT_NE(reply.find("MSA|AA"), std::string::npos) << reply;
    // Nothing may stay behind in ACTIVE itself, whether the batch was saved or not.
    EXPECT_EQ(Names(Active()), std::vector<std::string>{});
    if (!test.Saved) {
      EXPECT_EQ(Names(Archive()), std::vector<std::string>{});
      continue;
    }
    // Byte order puts upper case before lower case, so ".Username" sorts ahead of ".ack" and
    // ".ark".
    EXPECT_EQ(Names(Archive()), (std::vector<std::string>{".Username", ".ack", ".ark"}));
    // The saved pair is exact: the ".ark" holds the batch as received and the ".ack" the reply as
    // returned. ReloadSavedMessage reads files with these two extensions.
    for (const auto& entry : fs::directory_iterator(Archive())) {
      const std::string path = entry.path().string();
      if (ExtractFileExt(path) == ".ark") {
        EXPECT_EQ(LoadFileToAnsiString(path), text);
      }
      if (ExtractFileExt(path) == ".ack") {
        EXPECT_EQ(LoadFileToAnsiString(path), reply);
      }
    }
  }
  // Seen was cleared per case, so this looks at the last one, the single ADT. If nothing ran, the
  // fallback value differs from ptSync and the check fails without indexing an empty vector.
  EXPECT_EQ(Seen.empty() ? THL7ProcessingType::ptASync : Seen[0].Processing,
            THL7ProcessingType::ptSync);
}

// A saved batch naming no character set over letters beyond ASCII keeps them: its bytes are UTF-8
// and its MSH-18 says so; an ASCII batch is saved as it came.
TEST_F(HL7ModuleTest, ASavedBatchKeepsTheLettersOfMessagesNamingNoCharacterSet) {
  // A hex escape takes as many hex digits as follow it. The characters after these escapes are "s"
  // or a space, which are no hex digits, so each escape ends where it should.
  const std::string name = "Ng-Brennan-\xC3\x98stergaard^Zo\xC3\xAB Ana\xC3\xAFs";
  // Swaps the patient in a copy of the message. The 12 is the length of "Citizen^Jane" (7 + 1 +
  // 4); if the sample message lost that text, find would give npos and replace would throw.
  auto named = [](std::string message, const std::string& patient) {
    return message.replace(message.find("Citizen^Jane"), 12, patient);
  };
  // The version is MSH-12, so six separators after it lead to MSH-18, where the character set
  // stands. For the ASCII name the segment ends right after the version.
  const struct {
    const char* Name;
    std::string Patient;
    const char* Charset;  // as saved
  } cases[] = {{"letters", name, "||||||UNICODE UTF-8\r"}, {"ascii", "Ng-Brennan^Zoe", "\r"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    fs::remove_all(Archive());
    fs::create_directories(Archive());
    const std::string text =
        BatchOf({named(OruMessage("1"), c.Patient), named(AdtMessage("2", "A08"), c.Patient)});
    EXPECT_NE(THL7Module::RootLevelProcessMessage(text).find("MSA|AA"), std::string::npos);
    // Stays empty when no ".ark" file is found, and then both searches below fail.
    std::string saved;
    for (const auto& entry : fs::directory_iterator(Archive()))
      if (ExtractFileExt(entry.path().string()) == ".ark")
        saved = LoadFileToAnsiString(entry.path().string());
    EXPECT_NE(saved.find("ORU^R01|1|P|2.3.1" + std::string(c.Charset) + "PID|1||123||" + c.Patient +
                         "\r"),
              std::string::npos)
        << saved;
    // The second header is checked as well, because the character set has to be named in each
    // message of the batch and not just in the first.
    EXPECT_NE(saved.find("ADT^A08|2|P|2.3.1" + std::string(c.Charset)), std::string::npos) << saved;
  }
}

TEST_F(HL7ModuleTest, AliasesFollowTheTemplatesOfTheProgram) {
  const TStringList& aliases = HL7ModuleTemplateAliases();
  EXPECT_EQ(aliases.Count(), 36);
  // The left side ends in the letter O and a one, the right side in zero and one: the alias
  // catches the misspelt event.
  EXPECT_EQ(aliases[0], "ORU_RO1=ORU_R01");
  EXPECT_EQ(aliases.IndexOfName("SIU_S24"), 20);
  EXPECT_EQ(aliases.IndexOfName("SIU_S25"), -1);
  // IndexOfName gives -1 for an absent name. This can't pass by accident with SRM_S11 missing,
  // since the sum would be 0 and entry 0 is a different alias.
  EXPECT_EQ(aliases.IndexOfName("SRM_S11") + 1, aliases.IndexOfName("ADT_A04"));
  EXPECT_EQ(aliases[35], "OUL_R21=ORU_R01");

  THL7Module module;
  module.HL7Map().SetTemplateName("ORU_R01");
  // The text is kept before the map is switched to the alias. Equal texts then show that both
  // names lead to the same template.
  const std::string oru = module.HL7Map().CurrentTemplate().Text();
  module.HL7Map().SetTemplateName("ORU_RO1");
  EXPECT_EQ(module.HL7Map().CurrentTemplate().Text(), oru);
}

TEST_F(HL7ModuleTest, TextWithoutAMessageAnswersOKAndRunsNothing) {
  // None of these texts has an MSH segment: a lone PID, plain words, and a file envelope with
  // nothing inside.
  for (const std::string& text : {std::string("PID|1||123\r"), std::string("hello"),
                                  std::string("FHS|^~\\&|LAB\rFTS|1\r")}) {
    THL7Module module;
    // Starts as false, so finding it true afterwards shows that ProcessRawMessage set it.
    bool destroy = false;
    EXPECT_EQ(module.ProcessRawMessage(text, destroy, THL7Security::CreateForRootUser(), nullptr,
                                       false),
              "OK");
    EXPECT_TRUE(destroy);
    EXPECT_EQ(module.ProcessingType(), THL7ProcessingType::ptNoDatabase);
  }
  // The "OK" is given without making a processor or a message modifier.
  EXPECT_EQ(Behaviour.Made, 0);
  EXPECT_EQ(Modifiers->Made, 0);
  THL7Module module;
  bool destroy = false;
  // Empty text is a broken precondition here and raises, while the static entry points answer it
  // with an empty string.
  EXPECT_THROW(module.ProcessRawMessage("", destroy, THL7Security::CreateForRootUser(), nullptr,
                                        false),
               EAssertionFailed);
}

TEST_F(HL7ModuleTest, BrokenEscapesAreRefusedOnlyWhenChecked) {
  // After C++ unescaping the note holds two backslashes in a row, an escape sequence with nothing
  // between its delimiters.
  const std::string text = OruMessage("1") + "NTE|1||bad \\\\ escape\r";
  FrameworkConfig()->ServerParameters()->SetCheckForBadEscaping(true);
  try {
    THL7Module::RootLevelProcessMessage(text);
    ADD_FAILURE() << "no exception";
  } catch (const EHL7ParserException& error) {
    // rfind with position 0 matches only at the start, so this is a prefix test; the rest of the
    // text is left open.
    EXPECT_EQ(std::string(error.what()).rfind("Error in NTE segment: ", 0), 0u) << error.what();
  }
  EXPECT_EQ(Behaviour.Made, 0);
  EXPECT_EQ(TLoggingThreadVars::GetAuthActor(), "");  // popped on the way out

  // The same text now goes through. Processed is 1 because the refused attempt stopped before a
  // processor was made.
  FrameworkConfig()->ServerParameters()->SetCheckForBadEscaping(false);
  EXPECT_NE(THL7Module::RootLevelProcessMessage(text).find("MSA|AA"), std::string::npos);
  EXPECT_EQ(Behaviour.Processed, 1);
}

TEST_F(HL7ModuleTest, EntryPointsMakeTheirCallersSecurity) {
  // Each call below adds one entry to Seen, so the index of an entry is the position of its call:
  // 0 is the root call and 4 the loopback.
  const std::string text = OruMessage("1");
  THL7Module::RootLevelProcessMessage(text);
  THL7Module::InternalProcessMessageSpecific(text, "drjones", RootUserLevel());
  auto clone = THL7Security::CreateForUser("nurse", RootUserLevel(), etNone, "");
  // With a common name set, the logged actor becomes the user name, a slash and the common name,
  // while the plain user in entry 1 is logged by name alone.
  clone->SetPKICAUserCommonName("Nurse Ratched");
  THL7Module::InternalProcessMessageSpecific(text, clone.get());
  TStringList xcns;
  THL7Module::RootLevelProcessMessageForUser(text, &xcns);
  THL7Module::InternalLoopbackRouting(text);
  ASSERT_EQ(Seen.size(), 5u);
  EXPECT_EQ(Seen[0].User, "ROOT");
  EXPECT_TRUE(Seen[0].ViewAll);
  EXPECT_EQ(Seen[1].User, "drjones");
  EXPECT_EQ(Seen[1].Actor, "drjones");
  EXPECT_EQ(Seen[2].Actor, "nurse/Nurse Ratched");
  EXPECT_EQ(Seen[3].User, "ROOT");
  // Loopback routing may post results but may not view all of them, unlike the root entry point.
  EXPECT_TRUE(Seen[4].PostORU);
  EXPECT_FALSE(Seen[4].ViewAll);
  EXPECT_EQ(TLoggingThreadVars::GetAuthActor(), "");

  // Empty text is answered before the routing details are looked at, so the null argument does no
  // harm here. With real text, as in the check that follows, the same null raises an assertion.
  for (const std::string& reply :
       {THL7Module::RootLevelProcessMessage(""), THL7Module::InternalLoopbackRouting(""),
        THL7Module::InternalProcessRoutingMessage("", nullptr)})
    EXPECT_EQ(reply, "");
  EXPECT_THROW(THL7Module::InternalProcessRoutingMessage(text, nullptr), EAssertionFailed);
}

TEST_F(HL7ModuleTest, RoutingRequestsRunAsTheRoutingPeer) {
  auto message = MakeRef<THL7_Message>();
  // The ZDL is the second segment, so its index is 1; the MSH before it has index 0.
  message->SetHL7MessageString(
      std::string("MSH|^~\\&|A\rZDL|Practice|PRAC^1.2.3^ISO|PKI|key1||||||P1^Smith\r"));
  TRef<THL7MessageSegment> segment = CreateHL7Segment("THL7ZDL", TRef<IHL7Message>(message));
  // Points the segment object at the ZDL of the message. It must come before the interface is used
  // to read the practice and the key.
  segment->SetSegmentIndex(1);
  TRef<IZDL> zdl = Supports<IZDL>(segment);
  ASSERT_TRUE(zdl);
  const std::string reply = THL7Module::InternalProcessRoutingMessage(OruMessage("1"), zdl);
  EXPECT_NE(reply.find("MSA|AA"), std::string::npos) << reply;
  ASSERT_EQ(Seen.size(), 1u);
  // The user name is the value after "PKI" in the ZDL, not the practice, which appears in the two
  // log lines instead.
  EXPECT_EQ(Seen[0].User, "key1");
  EXPECT_TRUE(Seen[0].PostORU);
  EXPECT_EQ(Log->LinesWith("Routing Request for PRAC").size(), 1u);
  EXPECT_EQ(Log->LinesWith("Result of routing query for PRAC").size(), 1u);
}

TEST_F(HL7ModuleTest, InternalProcessMessageLogsTheUserIn) {
  const std::string text = OruMessage("1");
  // Passed by reference and replaced on success, so it has to be a variable and is compared again
  // at the end.
  std::string user = "smith";
  // SetUp installs no user subsystem, so the first attempt fails for want of one, with a different
  // text from that of a wrong password.
  try {
    THL7Module::InternalProcessMessage(text, user, etNone, "", "secret");
    ADD_FAILURE() << "no exception";
  } catch (const EHL7AccessException& error) {
    EXPECT_STREQ(error.what(), kUserLoginNotAvailable);
  }
  SetUserSubsystemInternal(MakeRef<TFakeLogin>());
  try {
    THL7Module::InternalProcessMessage(text, user, etNone, "", "wrong");
    ADD_FAILURE() << "no exception";
  } catch (const EHL7AccessException& error) {
    EXPECT_STREQ(error.what(), kUserLoginFailed);
  }
  // Neither failed login let a processor run, which also makes the later count of 1 belong to the
  // successful call alone.
  EXPECT_TRUE(Seen.empty());
  EXPECT_NE(THL7Module::InternalProcessMessage(text, user, etNone, "", "secret").find("MSA|AA"),
            std::string::npos);
  EXPECT_EQ(user, "stored-smith");
  ASSERT_EQ(Seen.size(), 1u);
  EXPECT_EQ(Seen[0].User, "stored-smith");
}

TEST_F(HL7ModuleTest, NoModifierFactoryIsAnError) {
  // Undoes what SetUp installed. An ORU that wants a reply needs the factory, and the error
  // carries a fixed text.
  SetMessageModifierFactory(nullptr);
  try {
    THL7Module::RootLevelProcessMessage(OruMessage("1"));
    ADD_FAILURE() << "no exception";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), kMessageModifierFactoryIsNil);
  }
}

TEST_F(HL7ModuleTest, ANoReplyProcessorAnswersOK) {
  Behaviour.ProduceResponse = false;
  EXPECT_EQ(THL7Module::RootLevelProcessMessage(OruMessage("1")), "OK");
  // Without a reply there is nothing to modify, so the factory is not asked for a modifier.
  EXPECT_EQ(Modifiers->Made, 0);
}

// Reloading a saved message: the ".ack" file is the reply unless it answers fewer messages.
TEST_F(HL7ModuleTest, ReloadRunsTheSavedMessageAgain) {
  const std::string text = BatchOf({OruMessage("1"), AdtMessage("2", "A08")});
  const std::string file = Folder.Write("0000000001.ark", text);
  struct TCase {
    const char* Name;
    std::string Ack;  // empty: no ".ack" file
    int Executions;
  };
  // Holds two MSH and MSA pairs, one answer for each of the two messages in the batch.
  const std::string ackOfBoth = "MSH|^~\\&|H\rMSA|AA|1\rMSH|^~\\&|H\rMSA|AA|2\r";
  const std::vector<TCase> cases = {
      {"answered", ackOfBoth, 1},
      {"fewer answers", "MSH|^~\\&|H\rMSA|AA|1\r", 2},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Name);
    // Set back for each case so that the count below covers one reload only.
    Behaviour.Processed = 0;
    WriteFileAtomically(ChangeFileExt(file, ".ack"), test.Ack);
    THL7Module module;
    EXPECT_EQ(module.ReloadSavedMessage(file, "drjones", etNone, RootUserLevel()), "");
    // Two messages per run: 2 when both are answered, and 2 * 2 = 4 when the ".ack" holds one
    // answer for two messages and the batch is executed again.
    EXPECT_EQ(Behaviour.Processed, 2 * test.Executions);
    EXPECT_EQ(module.HL7DoIt().QuickMessageFilename(), file);
    EXPECT_EQ(module.RawMessage(), text);
  }
  EXPECT_EQ(Seen.back().User, "drjones");
  EXPECT_TRUE(Log->LinesWith("Missing ACK File").empty());

  // With the file gone, the reload logs the missing acknowledgement exactly once.
  fs::remove(ChangeFileExt(file, ".ack"));
  THL7Module module;
  module.ReloadSavedMessage(file, "drjones", etNone, RootUserLevel());
  EXPECT_EQ(Log->LinesWith("Missing ACK File").size(), 1u);

  // A last message that is an acknowledgement never looks for its ".ack".
  Register("THL7ACK_", "ACK", "");
  const std::string acks = Folder.Write("0000000002.ark", OruMessage("1") + "MSH|^~\\&|LAB|LABFAC|HALYARD|HOMEAF|20240102030405||ACK|9|P|2.3.1\rMSA|AA|7\r");
  THL7Module second;
  second.ReloadSavedMessage(acks, "drjones", etNone, RootUserLevel());
  // The log is not cleared in between, so the 1 is still the line from the reload above; this file
  // has no ".ack" either but adds none.
  EXPECT_EQ(Log->LinesWith("Missing ACK File").size(), 1u);

  THL7Module empty;
  // An empty file yields "OK" and raises nothing, though ProcessRawMessage asserts on empty text.
  EXPECT_EQ(empty.ReloadSavedMessage(Folder.Write("0000000003.ark", ""), "u", etNone,
                                     RootUserLevel()),
            "OK");
  EXPECT_EQ(empty.SetupModuleEmptyMessage("x.ark", Security.get()), "OK");
}

}  // namespace
}  // namespace halyard

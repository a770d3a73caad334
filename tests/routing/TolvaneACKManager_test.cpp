// The acknowledgement manager: matching acknowledgement files with tracked messages, batches,
// the partial path, the own facility, duplicates, consumed files, ageing, bad stores, the
// settle rule for files that may still be written, durability across a kill, acknowledgements
// handed on once, and the bounds of the folder walk (links, depth, entries, file size, lock).
#include "routing/TolvaneACKManager.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>

#include "collections/HDValue.h"
#include "core/Streams.h"
#include "hl7/IMSHGen.h"
#include "hl7/IZDLGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7DateTime.h"
#include "platform/FolderWatch.h"
#include "routing/RoutingTestFixture.h"
#include "support/ByteSweep.h"
#include "support/FakeModifierFactory.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {
namespace fs = std::filesystem;

const TDateTime kStart = EncodeDateTime(2024, 3, 1, 10, 0, 0, 0);

std::string Header(const std::string& facility, const std::string& controlID,
                   const std::string& type = "ORU^R01") {
  return "MSH|^~\\&|LabApp|" + facility + "|PMS|Clinic|20240301||" + type + "|" + controlID +
         "|P|2.3.1\r";
}

std::string AckFor(const std::string& addressedTo, const std::string& controlID,
                const std::string& type = "ACK^R01") {
  return "MSH|^~\\&|PMS|Clinic|LabApp|" + addressedTo + "|20240301||" + type + "|A" + controlID +
         "|P|2.3.1\rMSA|AA|" + controlID + "\r";
}

class ACKManagerTest : public TRoutingServiceTest {
 protected:
  void SetUp() override {
    TRoutingServiceTest::SetUp();
    FHooks.Clock = [this] { return FNow; };
    FHooks.SettleTime = std::chrono::milliseconds(0);
    FHooks.OwnFacility = [] { return TRef<IHL7HD>(MakeRef<TDefaultHD>("SELF", "", "")); };
  }
  TRef<TTolvaneACKManager> Manager() {
    if (!FManager) FManager = MakeRef<TTolvaneACKManager>(Base(), FHooks);
    return FManager;
  }
  // Tracks a delivered message whose file exists in the inbox.
  void Track(const std::string& facility, const std::string& controlID) {
    THL7ComboBase combo;
    combo.LoadFromString(Header(facility, controlID));
    TRef<IMSH> msh;
    combo.HL7Decoder().RetrieveSegment<IMSH>(0, msh);
    const std::string file = FInbox.Write(controlID + ".hl7", Header(facility, controlID));
    Manager()->AddMessageToMonitor(msh, file, "ORU", "R01");
  }
  std::string AckFolder() { return Base() + kDefaultAckFolderName + "/"; }
  std::string PutAck(const std::string& name, const std::string& text) {
    fs::create_directories(AckFolder());
    std::ofstream(AckFolder() + name, std::ios::binary) << text;
    return AckFolder() + name;
  }
  std::vector<std::string> Tracked() {
    std::vector<std::string> ids;
    THL7ComboBase combo;
    const std::string store = Manager()->CurrentMonitoredFiles();
    if (store.empty()) return ids;
    combo.LoadFromString(store);
    for (std::int32_t i = 0; i < combo.HL7Decoder().GetCount(); ++i) {
      TRef<IMSH> msh;
      combo.HL7Decoder().RetrieveSegment<IMSH>(i, msh);
      ids.push_back(msh->GetMessage_Control_ID() + "@" + msh->GetSecurity().substr(0, 8));
    }
    return ids;
  }
  size_t TrackedCount() { return Tracked().size(); }
  // The control IDs tracked.
  std::vector<std::string> TrackedIDs() {
    std::vector<std::string> ids = Tracked();
    for (std::string& id : ids) id = id.substr(0, id.find('@'));
    return ids;
  }
  // Starts again from nothing on disk, with the hooks as they are now.
  void Restart() {
    FManager = nullptr;
    fs::remove_all(Base() + kACKManagerFolder);
    fs::remove_all(AckFolder());
    FLog->Clear();
  }

  TACKManagerHooks FHooks;
  TDateTime FNow = kStart;
  ScopedFolder FInbox{"inbox"};
  TRef<TTolvaneACKManager> FManager;
};

TEST_F(ACKManagerTest, TheStoreHoldsACopyOfTheHeaderWithTheFileTypeAndStart) {
  Track("LAB^1.2^ISO", "C1");
  THL7ComboBase combo;
  combo.LoadFromFile(Manager()->FileName());
  TRef<IMSH> msh;
  ASSERT_TRUE(combo.HL7Decoder().RetrieveSegment<IMSH>(0, msh));
  EXPECT_EQ(msh->GetSecurity(), FInbox.File("C1.hl7"));
  EXPECT_EQ(msh->GetDate_of_Message(), "20240301100000");
  EXPECT_EQ(msh->GetMessage_Control_ID(), "C1");
  EXPECT_EQ(msh->GetSending_Facility()->GetUniversalID(), "1.2");
}

TEST_F(ACKManagerTest, AcknowledgementFilesMatchByFacilityAndControlID) {
  const struct {
    const char* Name;
    std::string Text;
    std::optional<std::vector<std::string>> Decorators;
    const char* Modifier;
    bool Matched;
  } cases[] = {
      {"plain ACK", AckFor("LAB^1.2^ISO", "C1"), std::nullopt, "", true},
      {"byte-order mark", "\xEF\xBB\xBF" + AckFor("LAB^1.2^ISO", "C1"), std::nullopt, "", true},
      {"RRI", AckFor("LAB^1.2^ISO", "C1", "RRI^I12"), std::nullopt, "", true},
      {"ORR", AckFor("LAB^1.2^ISO", "C1", "ORR^O02"), std::nullopt, "", true},
      {"other type", AckFor("LAB^1.2^ISO", "C1", "ORU^R01"), std::nullopt, "", false},
      {"no MSA second", Header("LAB", "Q") + "PID|1\rMSA|AA|C1\r", std::nullopt, "", false},
      {"other universal ID", AckFor("LAB^9.9^ISO", "C1"), std::vector<std::string>{}, "Other",
       false},
      {"namespace case, VIP", AckFor("lab^1.2^ISO", "C1"), std::vector<std::string>{},
       "VIP.net NZ", true},
      {"namespace case, other", AckFor("lab^1.2^ISO", "C1"), std::vector<std::string>{}, "Other",
       false},
      {"header changed", AckFor("LAB^9.9^ISO", "C1"),
       std::vector<std::string>{"TSetMSHIDUniversalIDToNameSpaceID"}, "Other", true},
      {"not HL7", "hello " + AckFor("LAB^1.2^ISO", "C1"), std::nullopt, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    FManager = nullptr;
    fs::remove_all(Base() + kACKManagerFolder);
    TRef<TFakeModifierFactory> factory = MakeRef<TFakeModifierFactory>();
    if (c.Decorators) factory->Presets[c.Modifier] = *c.Decorators;
    TScopedModifierFactory registered(factory);
    FGlobal->WriteString("SERVER", "TOLVANE_MODIFIER", c.Modifier);
    Track("LAB^1.2^ISO", "C1");
    const std::string file = PutAck("ack.hl7", c.Text);
    EXPECT_TRUE(Manager()->CheckACKSSync());
    EXPECT_EQ(fs::exists(file), !c.Matched);
    EXPECT_EQ(TrackedCount(), c.Matched ? 0u : 1u);
    fs::remove(file);
  }
}

TEST_F(ACKManagerTest, ABatchTakesTheExactPathAfterItsFirstMatchAndIsDeleted) {
  Track("LAB^1.2^ISO", "C1");
  Track("XRAY", "C2");
  const std::string file =
      PutAck("batch.hl7", "FHS|^~\\&|PMS\rBHS|^~\\&|PMS\r" + AckFor("LAB^1.2^ISO", "C1") +
                              AckFor("Elsewhere", "C2") + "BTS|2\rFTS|1\r");
  // The second acknowledgement is addressed to another facility: only the exact path after the
  // first match takes it, and the entry's own facility is reported back.
  EXPECT_TRUE(Manager()->CheckACKSSync());
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(TrackedCount(), 1u);  // "C2" is kept: no entry of "Elsewhere" matched it
}

TEST_F(ACKManagerTest, OwnFacilityKeepsItsEntryAndDuplicatesGoFirstFirst) {
  Track("SELF", "C1");
  PutAck("own.hl7", AckFor("SELF", "C1"));
  EXPECT_TRUE(Manager()->CheckACKSSync());
  EXPECT_FALSE(fs::exists(AckFolder() + "own.hl7"));
  EXPECT_EQ(TrackedCount(), 1u);

  Track("LAB", "D1");
  Track("LAB", "D1");
  TRef<IHL7HD> returned;
  EXPECT_TRUE(Manager()->ReturnACKToSender("D1", AckFor("LAB", "D1"), returned, false, true));
  EXPECT_EQ(returned->GetNameSpaceID(), "LAB");
  EXPECT_EQ(TrackedCount(), 2u);
  // Nothing tracked, but a valid MSH-6: reported back as the sender.
  EXPECT_TRUE(Manager()->ReturnACKToSender("Z9", AckFor("ANY", "Z9"), returned, false, true));
  EXPECT_EQ(returned->GetNameSpaceID(), "ANY");
}

TEST_F(ACKManagerTest, TheSendersCopyIsAddressedAndTypedAfterTheTrackedMessage) {
  std::vector<std::string> handed;
  FHooks.AckForSender = [&handed](const std::string& ack, const TRef<IHL7HD>& sender, bool) {
    handed.push_back(sender->GetNameSpaceID() + ">" + ack);
  };
  Track("LAB", "C1");
  TRef<IHL7HD> returned;
  const std::string ack = "MSH|^~\\&|PMS|Clinic|Other|LAB|20240301||ORR^O02|A1|P|2.3.1\r"
                          "MSA|AA|C1\rPID|1\rRF1|1\rZZZ|1\r";
  EXPECT_TRUE(Manager()->ReturnACKToSender("C1", ack, returned, false, true));
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed[0],
            "LAB>MSH|^~\\&|PMS|Clinic|LabApp|LAB|20240301||ACK^R01|A1|P|2.3.1\rMSA|AA|C1\r"
            "ZZZ|1\r");
}

// A ZDL whose practice ID, old practice IDs (field 27) and alternative ones (field 40) are set.
TRef<IZDL> ServerDetails(const std::string& practiceID, const std::string& oldIDs,
                         const std::string& alternativeIDs) {
  std::vector<std::string> fields(41);
  fields[2] = practiceID;
  fields[27] = oldIDs;
  fields[40] = alternativeIDs;
  std::string line = "ZDL";
  for (std::size_t index = 1; index < fields.size(); ++index) line += "|" + fields[index];
  return Supports<IZDL>(THL7ComboBase::SegmentFromString("ZDL", line));
}

TEST_F(ACKManagerTest, TheConsumedFileAckIsFromThisServerWhenItsDetailsNameTheAddressee) {
  struct Case {
    const char* name;
    TRef<IZDL> details;
    const char* expectedFacility;  // MSH-4; else the registrar's own facility stays
  };
  const Case cases[] = {
      {"no server details", nullptr, "HOMEAF"},
      {"practice ID", ServerDetails("Clinic", "", ""), "Clinic"},
      {"old practice ID", ServerDetails("HOME", "OLD~Clinic", ""), "Clinic"},
      {"alternative practice ID", ServerDetails("HOME", "", "Clinic"), "Clinic"},
      {"another server", ServerDetails("HOME", "OLD", "ALT"), "HOMEAF"},
      {"case differs", ServerDetails("CLINIC", "", ""), "HOMEAF"},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FRegistrar->FServerZDL = c.details;
    std::vector<std::string> handed;
    FHooks.AckForSender = [&handed](const std::string& ack, const TRef<IHL7HD>&, bool consumed) {
      if (consumed) handed.push_back(ack);
    };
    FManager = nullptr;
    const std::string controlID = "Z" + std::to_string(++number);
    Track("LAB", controlID);
    fs::remove(FInbox.File(controlID + ".hl7"));
    EXPECT_TRUE(Manager()->CheckACKSSync());
    ASSERT_EQ(handed.size(), 1u);
    const std::string head = std::string("MSH|^~\\&|File Consumed|") + c.expectedFacility + "|";
    EXPECT_EQ(handed[0].rfind(head, 0), 0u) << handed[0];
  }
  FRegistrar->FServerZDL = nullptr;
}

TEST_F(ACKManagerTest, VanishedFilesAreMarkedConsumedExceptForSomePracticeSystems) {
  Track("LAB", "C1");
  fs::remove(FInbox.File("C1.hl7"));
  {
    TRef<TFakeModifierFactory> factory = MakeRef<TFakeModifierFactory>();
    factory->Application = TpmsApplication::pmsHalaxy;
    TScopedModifierFactory registered(factory);
    EXPECT_TRUE(Manager()->CheckACKSSync());
    EXPECT_EQ(Tracked(), std::vector<std::string>{"C1@" + FInbox.File("C1.hl7").substr(0, 8)});
  }
  // Without a factory the practice system is not known and the file counts as consumed.
  FManager = nullptr;
  std::vector<std::string> handed;
  FHooks.AckForSender = [&handed](const std::string& ack, const TRef<IHL7HD>& sender,
                                  bool consumed) {
    if (consumed) handed.push_back(sender->GetNameSpaceID() + ">" + ack);
  };
  EXPECT_TRUE(Manager()->CheckACKSSync());
  EXPECT_EQ(Tracked(), std::vector<std::string>{"C1@CONSUMED"});
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed[0].rfind("LAB>MSH|^~\\&|File Consumed|", 0), 0u) << handed[0];
  EXPECT_NE(handed[0].find("|ACK|"), std::string::npos) << handed[0];
  EXPECT_NE(handed[0].find("|2.3.1"), std::string::npos) << handed[0];
  EXPECT_NE(handed[0].find("\rMSA|AA|C1"), std::string::npos) << handed[0];
  FHooks.AckForSender = nullptr;
  FGlobal->WriteString("SERVER", "REMOVE_FILE_FROM_TRACKING_AFTER_CONSUMED", "1");
  Track("LAB", "C2");
  fs::remove(FInbox.File("C2.hl7"));
  EXPECT_TRUE(Manager()->CheckACKSSync());
  EXPECT_EQ(Tracked(), std::vector<std::string>{"C1@CONSUMED"});
}

TEST_F(ACKManagerTest, EntriesOlderThanThirtyDaysAndUnreadableStampsAreForgotten) {
  Track("LAB", "OLD");
  FNow = kStart + 1;
  Track("LAB", "NEW");
  FNow = kStart + 31;  // OLD is 31 whole days back, NEW 30
  Manager()->DeleteMessagesOlderThanAgeinDays(30);
  ASSERT_EQ(TrackedCount(), 1u);
  EXPECT_EQ(Tracked()[0].substr(0, 4), "NEW@");
  // An empty and an unreadable MSH-7 read as the null date; the pass goes on.
  FManager = nullptr;
  std::string store = ReadFileToString(Base() + kACKManagerFolder + "/" + kACKManagerFileName);
  store += "MSH|^~\\&|A|LAB|||||ORU^R01|E1|P|2.3.1\rMSH|^~\\&|A|LAB|||20X4||ORU^R01|E2|P|2.3.1\r";
  std::ofstream(Base() + kACKManagerFolder + "/" + kACKManagerFileName, std::ios::binary)
      << store;
  ASSERT_EQ(TrackedCount(), 3u);
  EXPECT_TRUE(Manager()->CheckACKSSync());
  EXPECT_EQ(TrackedCount(), 1u);
}

TEST_F(ACKManagerTest, AnEmptyStoreIsNotLoadedAndABrokenOneIsSetAside) {
  const std::string folder = Base() + kACKManagerFolder + "/";
  fs::create_directories(folder);
  std::ofstream(folder + kACKManagerFileName).close();
  EXPECT_EQ(TrackedCount(), 0u);
  FManager = nullptr;
  std::ofstream(folder + kACKManagerFileName, std::ios::binary) << "ZZZ not hl7 at all";
  EXPECT_EQ(TrackedCount(), 0u);
  EXPECT_TRUE(fs::exists(folder + "ACKMANAGER.20240301100000"));
  Track("LAB", "C1");
  EXPECT_EQ(TrackedCount(), 1u);
}

// The byte sweep of the store of tracked messages: whatever a cut, a flipped byte or a stray
// escape did to it, a new manager, one more message tracked and a second manager end normally,
// the added message is tracked, and every entry the damaged store still holds whole is in the
// saved store or in the copy set aside.
TEST_F(ACKManagerTest, EveryDamageOfTheStoreKeepsEveryWholeEntryAndTheNextOne) {
  const std::string folder = Base() + kACKManagerFolder + "/";
  Track("LAB", "C1");
  Track("LAB", "C2");
  FManager = nullptr;
  const std::string valid = ReadFileToString(folder + kACKManagerFileName);
  const auto isEntry = [](std::string_view line) { return line.starts_with("MSH|"); };
  int keptAside = 0;
  for (const TByteVariant& variant : ByteSweepVariants(valid, ER7Alphabet())) {
    SCOPED_TRACE(variant.Name);
    FManager = nullptr;
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::ofstream(folder + kACKManagerFileName, std::ios::binary) << variant.Bytes;
    try {
      Track("LAB", "NEW");
      FManager = nullptr;
      const std::vector<std::string> ids = TrackedIDs();
      EXPECT_NE(std::find(ids.begin(), ids.end(), "NEW"), ids.end());
    } catch (const std::exception& e) {
      ADD_FAILURE() << "raised " << e.what();
      continue;
    }
    FManager = nullptr;
    std::vector<std::string> copies;
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.path().filename() != kACKManagerFileName) ++keptAside;
      copies.push_back(ReadFileToString(entry.path().string()));
    }
    const std::vector<std::string> lost =
        LostRecords(WholeRecords(valid, variant.Bytes, '\r', isEntry), {}, copies, '\r');
    EXPECT_TRUE(lost.empty()) << "lost " << lost.front();
  }
  EXPECT_GT(keptAside, 0);
}

TEST_F(ACKManagerTest, AFileWrittenInPiecesIsTakenWhenClosedAndNotBefore) {
  FHooks.SettleTime = std::chrono::milliseconds(2000);
  Track("LAB", "C1");
  Track("LAB", "C2");
  EXPECT_TRUE(Manager()->CheckACKSSync());  // the folder is watched from now on
  // The first piece already holds a whole acknowledgement: taken early, the file would be
  // deleted and the second acknowledgement lost.
  const std::string first = "FHS|^~\\&|PMS\rBHS|^~\\&|PMS\r" + AckFor("LAB", "C1");
  const std::string rest = AckFor("LAB", "C2") + "BTS|2\rFTS|1\r";
  std::ofstream writer(AckFolder() + "pieces.hl7", std::ios::binary);
  writer << first << std::flush;
  for (int pass = 0; pass < 3; ++pass) {
    FNow = IncSecond(FNow, 5);  // quiet long enough for the settle rule, but still open
    EXPECT_TRUE(Manager()->CheckACKSSync());
    EXPECT_TRUE(fs::exists(AckFolder() + "pieces.hl7"));
  }
  writer << rest;
  writer.close();
  EXPECT_TRUE(Manager()->CheckACKSSync());  // closed: taken at once
  EXPECT_FALSE(fs::exists(AckFolder() + "pieces.hl7"));
  EXPECT_EQ(TrackedCount(), 0u);
}

TEST_F(ACKManagerTest, WithoutAWatchAFileIsTakenOnlyAfterTwoQuietSeconds) {
  FHooks.SettleTime = std::chrono::milliseconds(2000);
  Manager()->Pickup().Watch().SetFailWatches(true);  // as in a folder inotify cannot watch
  Track("LAB", "C1");
  const std::string file = PutAck("slow.hl7", AckFor("LAB", "C1").substr(0, 20));
  EXPECT_TRUE(Manager()->CheckACKSSync());  // first seen now
  FNow = IncSecond(FNow, 1);
  std::ofstream(file, std::ios::binary) << AckFor("LAB", "C1");  // still being written
  EXPECT_TRUE(Manager()->CheckACKSSync());
  FNow = IncSecond(FNow, 1);
  EXPECT_TRUE(Manager()->CheckACKSSync());  // one quiet second only
  EXPECT_TRUE(fs::exists(file));
  FNow = IncSecond(FNow, 1);
  EXPECT_TRUE(Manager()->CheckACKSSync());
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(TrackedCount(), 0u);
}

TEST_F(ACKManagerTest, TheCheckerThreadMatchesOnItsOwnUntilStopped) {
  Track("LAB", "C1");
  Manager()->SetThreadWaits(1, 5);
  Manager()->Start();
  Manager()->Start();  // a second start while running does nothing
  const std::string file = PutAck("ack.hl7", AckFor("LAB", "C1"));
  EXPECT_TRUE(WaitUntil([&] { return !fs::exists(file); }));
  Manager()->Stop();
  Manager()->Stop();
  EXPECT_EQ(TrackedCount(), 0u);
}

TEST_F(ACKManagerTest, EveryAddThatReturnedSurvivesAKill) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipeFds[0]);
    for (int n = 0; n < 500; ++n) {
      Track("LAB", "K" + std::to_string(n));
      const char done = 1;
      if (write(pipeFds[1], &done, 1) != 1) _exit(2);
    }
    _exit(0);
  }
  close(pipeFds[1]);
  int returned = 0;
  char done = 0;
  while (returned < 150 && read(pipeFds[0], &done, 1) == 1) ++returned;
  kill(child, SIGKILL);
  while (read(pipeFds[0], &done, 1) == 1) ++returned;
  close(pipeFds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_GE(TrackedCount(), static_cast<size_t>(returned));
  EXPECT_LE(TrackedCount(), static_cast<size_t>(returned) + 1);
}

TEST_F(ACKManagerTest, AnAcknowledgementIsHandedOnOnceThoughTheProcessIsKilledRightAfter) {
  struct Case {
    const char* name;
    bool consumed;  // the delivered file vanished, instead of an acknowledgement coming back
  };
  for (const Case& c : {Case{"matched acknowledgement", false}, Case{"consumed file", true}}) {
    SCOPED_TRACE(c.name);
    FHooks.AckForSender = nullptr;
    Restart();
    Track("LAB", "C1");
    if (c.consumed)
      fs::remove(FInbox.File("C1.hl7"));
    else
      PutAck("ack.hl7", AckFor("LAB", "C1"));
    FManager = nullptr;  // the child starts from the saved store
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      FHooks.AckForSender = [&fds](const std::string&, const TRef<IHL7HD>&, bool) {
        const char handed = 1;
        if (write(fds[1], &handed, 1) != 1) _exit(2);
        kill(getpid(), SIGKILL);
      };
      Manager()->CheckACKSSync();
      _exit(0);
    }
    close(fds[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    char handed = 0;
    EXPECT_EQ(read(fds[0], &handed, 1), 1);
    close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status));

    int again = 0;
    FHooks.AckForSender = [&again](const std::string&, const TRef<IHL7HD>&, bool) { ++again; };
    FManager = nullptr;
    EXPECT_TRUE(Manager()->CheckACKSSync());
    EXPECT_EQ(again, 0);
  }
}

TEST_F(ACKManagerTest, AnAcknowledgementFileThatCannotBeRemovedDoesNotStopTheOthers) {
  Track("LAB", "C1");
  Track("LAB", "C2");
  const std::string first = PutAck("a.hl7", AckFor("LAB", "C1"));
  const std::string second = PutAck("b.hl7", AckFor("LAB", "C2"));
  FManager = nullptr;
  // The first turns into a folder with something in it, which no removal of a file takes.
  FHooks.AckForSender = [&first](const std::string& ack, const TRef<IHL7HD>&, bool) {
    if (ack.find("MSA|AA|C1") == std::string::npos) return;
    fs::remove(first);
    fs::create_directories(first + "/held");
  };
  EXPECT_TRUE(Manager()->CheckACKSSync());
  EXPECT_FALSE(fs::exists(second));
  EXPECT_EQ(TrackedCount(), 0u);
  EXPECT_EQ(FLog->LinesWith("Acknowledgement file " + first + " returned but not removed").size(),
            1u);
}

TEST_F(ACKManagerTest, LinksBackToAFolderAreWalkedOnce) {
  Track("LAB", "C1");
  Track("LAB", "C2");
  PutAck("ack.hl7", AckFor("LAB", "C1"));
  fs::create_directories(AckFolder() + "sub");
  std::ofstream(AckFolder() + "sub/ack.hl7", std::ios::binary) << AckFor("LAB", "C2");
  fs::create_directory_symlink(AckFolder(), AckFolder() + "again");
  fs::create_directory_symlink("..", AckFolder() + "sub/up");
  FManager = nullptr;
  // The pass runs in a child, killed if it walks on too long: two links round a folder make
  // 2^40 paths.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Manager()->CheckACKSSync();
    _exit(0);
  }
  int status = 0;
  const bool ended = WaitUntil([&] { return waitpid(child, &status, WNOHANG) == child; },
                               TestTimeouts::Long());
  if (!ended) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  ASSERT_TRUE(ended) << "the pass walked on";
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(TrackedCount(), 0u);
  EXPECT_FALSE(fs::exists(AckFolder() + "ack.hl7"));
  EXPECT_FALSE(fs::exists(AckFolder() + "sub/ack.hl7"));
}

TEST_F(ACKManagerTest, TheWalkKeepsToItsDepthAndEntryBoundsAndSaysSo) {
  struct Case {
    const char* name;
    int depth;
    int entries;
    std::vector<std::string> tracked;  // what the pass did not reach
    std::string told;
  };
  const Case cases[] = {
      {"within both", 16, 1000, {}, ""},
      {"a folder too deep", 2, 1000, {"C2"}, "lies more than 2 folders deep; not scanned"},
      // The top folder's two entries, then the walk stops at the first entry of "a".
      {"too many entries", 16, 2, {"C2"}, "hold more than 2 entries; the rest waits"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FHooks.MaxScanDepth = c.depth;
    FHooks.MaxScanEntries = c.entries;
    Restart();
    Track("LAB", "C1");
    Track("LAB", "C2");
    PutAck("ack.hl7", AckFor("LAB", "C1"));
    fs::create_directories(AckFolder() + "a/b/c");
    std::ofstream(AckFolder() + "a/b/c/ack.hl7", std::ios::binary) << AckFor("LAB", "C2");
    EXPECT_TRUE(Manager()->CheckACKSSync());
    EXPECT_EQ(TrackedIDs(), c.tracked);
    EXPECT_EQ(FLog->LinesWith("Acknowledgement folder").size(), c.told.empty() ? 0u : 1u);
    if (!c.told.empty()) { EXPECT_EQ(FLog->LinesWith(c.told).size(), 1u); }
  }
}

// Folders of one and a half times the walk's entry bound, most of it files that stay (notes,
// acknowledgements of nothing tracked), with the acknowledgements of tracked messages where a walk
// that began from the top on every pass would never come: each pass looks on from where the last
// one stopped, so every one is matched by the second pass.
TEST_F(ACKManagerTest, EntriesPastTheWalksBoundAreReadByTheNextPass) {
  constexpr int kBound = 40;
  struct Case {
    const char* name;
    std::string sub;  // below the acknowledgement folder, where the tracked ones lie
    bool configured;  // in a folder configured after the acknowledgement folder instead
  };
  const Case cases[] = {{"in one folder", "", false},
                        {"in a subfolder past the bound", "zz/", false},
                        {"in a configured folder after the first", "", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FHooks.MaxScanEntries = kBound;
    Restart();
    const std::string configured = Base() + "configured/";
    fs::remove_all(configured);
    FGlobal->WriteString("SERVER", "TOLVANE_ACK", c.configured ? configured : "");
    const std::string acks = c.configured ? configured : AckFolder() + c.sub;
    std::vector<std::string> ids;
    for (int i = 0; i < 6; ++i) {
      ids.push_back("C" + std::to_string(i));
      Track("LAB", ids.back());
    }
    const int staying = kBound * 3 / 2 - static_cast<int>(ids.size()) - (c.sub.empty() ? 0 : 1);
    for (int i = 0; i < staying; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "m%03d", i);
      PutAck(std::string(name) + (i % 2 ? ".txt" : ".hl7"), i % 2 ? "a note" : AckFor("LAB", name));
    }
    fs::create_directories(acks);
    for (const std::string& id : ids)
      std::ofstream(acks + "z" + id + ".hl7", std::ios::binary) << AckFor("LAB", id);
    int entries = 0;
    for (const std::string& folder : {AckFolder(), configured})
      if (fs::exists(folder))
        entries += static_cast<int>(std::distance(fs::recursive_directory_iterator(folder),
                                                  fs::recursive_directory_iterator()));
    ASSERT_EQ(entries, kBound * 3 / 2);
    EXPECT_TRUE(Manager()->CheckACKSSync());
    EXPECT_EQ(TrackedCount(), ids.size()) << "the first pass reached past its bound";
    EXPECT_TRUE(Manager()->CheckACKSSync());
    EXPECT_EQ(TrackedIDs(), std::vector<std::string>{});
    // The walk that reached the end begins again from the top.
    EXPECT_TRUE(Manager()->WalkResume().Empty());
    EXPECT_EQ(FLog->LinesWith("hold more than 40 entries; the rest waits").size(), 1u);
  }
  FGlobal->WriteString("SERVER", "TOLVANE_ACK", "");
}

// What the pick-up holds for files that may still be written (their last size, the watch's
// closed files) goes with the files: files seen by a pass and removed since, and files that came
// and went between passes, leave nothing after the next pass.
TEST_F(ACKManagerTest, ThePickUpForgetsFilesThatHaveGoneAfterOnePass) {
  for (const bool watched : {true, false}) {
    SCOPED_TRACE(watched ? "watched folders" : "settling files");
    FHooks.WatchFolders = watched;
    FHooks.SettleTime = std::chrono::hours(1);  // nothing settles: every file stays remembered
    Restart();
    Track("LAB", "C1");
    fs::create_directories(AckFolder());
    EXPECT_TRUE(Manager()->CheckACKSSync());  // the watch begins
    auto write = [&](const std::string& prefix, int count) {
      for (int i = 0; i < count; ++i) PutAck(prefix + std::to_string(i) + ".txt", "a note");
    };
    write("seen", 30);
    EXPECT_TRUE(Manager()->CheckACKSSync());
    EXPECT_GE(Manager()->Pickup().Remembered(), 30u);
    auto remove = [&](const std::string& prefix, int count) {
      for (int i = 0; i < count; ++i) fs::remove(AckFolder() + prefix + std::to_string(i) + ".txt");
    };
    remove("seen", 30);
    write("between", 30);
    remove("between", 30);
    write("kept", 3);
    EXPECT_TRUE(Manager()->CheckACKSSync());
    EXPECT_LE(Manager()->Pickup().Remembered(), 3u * 2);
    remove("kept", 3);
    EXPECT_TRUE(Manager()->CheckACKSSync());
    EXPECT_EQ(Manager()->Pickup().Remembered(), 0u);
  }
}

TEST_F(ACKManagerTest, AnAcknowledgementFileOverOneMebibyteIsToldOfOnceAndLeftAlone) {
  struct Case {
    const char* name;
    std::size_t size;
    bool taken;
  };
  for (const Case& c : {Case{"1 MiB", 1 << 20, true}, Case{"a byte more", (1 << 20) + 1, false}}) {
    SCOPED_TRACE(c.name);
    Restart();
    Track("LAB", "C1");
    std::string text = AckFor("LAB", "C1") + "NTE|1||";
    text += std::string(c.size - text.size() - 1, 'x') + "\r";
    const std::string file = PutAck("big.hl7", text);
    EXPECT_TRUE(Manager()->CheckACKSSync());
    EXPECT_TRUE(Manager()->CheckACKSSync());
    EXPECT_EQ(fs::exists(file), !c.taken);
    EXPECT_EQ(TrackedCount(), c.taken ? 0u : 1u);
    EXPECT_EQ(FLog->LinesWith("Acknowledgement file " + file + " holds").size(), c.taken ? 0u : 1u);
  }
}

TEST_F(ACKManagerTest, TheManagerAnswersWhileAPassRuns) {
  Track("LAB", "C1");
  PutAck("ack.hl7", AckFor("LAB", "C1"));
  FManager = nullptr;
  bool answered = false;
  std::future<std::string> store;  // outlives the pass, which a call still waiting may need
  FHooks.AckForSender = [&](const std::string&, const TRef<IHL7HD>&, bool) {
    // In the middle of the pass: another thread's call must not wait for the pass to end.
    store = std::async(std::launch::async, [this] { return FManager->CurrentMonitoredFiles(); });
    answered = store.wait_for(TestTimeouts::Short()) == std::future_status::ready;
  };
  EXPECT_TRUE(Manager()->CheckACKSSync());
  EXPECT_TRUE(answered);
}

}  // namespace
}  // namespace halyard

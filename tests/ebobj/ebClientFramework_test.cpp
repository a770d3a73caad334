// The client framework: data folder, cluster id, and services made through the registrar.
#include "core/ebRegistrar.h"
#include "ebobj/ebClientFramework.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/ebAppClusterID.h"
#include "core/ebLogBase.h"
#include "platform/Paths.h"
#include "store/RegisterStore.h"
#include "store/ebIniStore.h"
#include "store/ebSharedStore.h"
#include "support/ScopedFolder.h"
#include "util/ebCmdLine.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;

class ClientFrameworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FRoot = MakeTestFolder("clientfw");
    setenv("XDG_DATA_HOME", (FRoot / "data").c_str(), 1);
    SetCmdLineParams(std::vector<std::string>{});
    RegisterStore();
    RegisterBootstrapLog();
    RegisterClientFramework();
  }
  void TearDown() override {
    if (!IsFrameworkStopped()) StopFramework();
    FinalizeFramework();
    fs::permissions(FRoot, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(FRoot);
  }
  fs::path FRoot;
};

TEST_F(ClientFrameworkTest, DataFolderIsUnderTheUsersDataHomeWithAReadOnlyClusterId) {
  StartFramework();
  std::string folder = Framework()->Base_Directory();
  std::string expected = (FRoot / "data" / "Quandrel").string() + "/";
  EXPECT_EQ(folder.rfind(expected, 0), 0u) << folder;
  EXPECT_EQ(folder.back(), '/');
  fs::path idFile = fs::path(folder) / "QDAppClusterID.guid";
  ASSERT_TRUE(fs::exists(idFile));
  EXPECT_EQ(fs::status(idFile).permissions() & fs::perms::owner_write, fs::perms::none);
  std::ifstream in(idFile);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, GUIDToString(AppClusterID()));
  EXPECT_EQ(text.size(), 38u);
}

TEST_F(ClientFrameworkTest, ClusterIdIsReadBackIgnoringBlanks) {
  fs::path target = FRoot / "target";
  fs::create_directories(target);
  std::ofstream(target / "QDAppClusterID.guid") << "  {0A529690-3CF4-4FAC-B5ED-A594453503BA}\r\n";
  SetCmdLineParams(std::vector<std::string>{"-target=" + target.string() + "/"});
  StartFramework();
  EXPECT_EQ(Framework()->Base_Directory(), target.string() + "/");
  EXPECT_EQ(GUIDToString(AppClusterID()), "{0A529690-3CF4-4FAC-B5ED-A594453503BA}");
}

TEST_F(ClientFrameworkTest, TargetNamesTheFolderPartOfItsValue) {
  fs::path target = FRoot / "site";
  SetCmdLineParams(std::vector<std::string>{"-target", (target / "Halyard.exe").string()});
  StartFramework();
  EXPECT_EQ(Framework()->Base_Directory(), target.string() + "/");
  EXPECT_TRUE(fs::exists(target / "QDAppClusterID.guid"));
}

TEST_F(ClientFrameworkTest, FolderThatCannotBeMadeStopsTheFramework) {
  fs::path blocked = FRoot / "blocked";
  std::ofstream(blocked) << "a file, not a folder";
  SetCmdLineParams(std::vector<std::string>{"-target=" + (blocked / "sub").string() + "/"});
  try {
    StartFramework();
    FAIL();
  } catch (const EQDException& e) {
    EXPECT_EQ(std::string(e.what()), "Base directory could not be created \"" +
                                         (blocked / "sub").string() + "/\": File exists");
  }
}

// The program's check before it opens its stores: the first folder it cannot write is named with
// the system's reason and what to do; folders that can be written (made when missing) pass and
// keep nothing of the check. The folder is the one the framework takes, switch or not.
TEST_F(ClientFrameworkTest, AFolderThatCannotBeWrittenIsNamedBeforeTheStoresOpen) {
  fs::path blocked = FRoot / "blocked";
  std::ofstream(blocked) << "a file, not a folder";
  const std::string writable = (FRoot / "writable" / "new").string();
  EXPECT_EQ(FirstUnwritableFolder({writable}), std::nullopt);
  // A missing folder is made later, with the modes its keeper gives it; the check's file in the
  // level above is gone again.
  EXPECT_FALSE(fs::exists(FRoot / "writable")) << "the check makes nothing";
  for (const auto& entry : fs::directory_iterator(FRoot))
    EXPECT_EQ(entry.path(), blocked) << "the check leaves nothing behind";
  ASSERT_TRUE(fs::create_directories(writable));
  EXPECT_EQ(FirstUnwritableFolder({writable}), std::nullopt);
  EXPECT_TRUE(fs::is_empty(writable)) << "the check leaves nothing behind";
  const std::optional<TUnwritableFolder> found =
      FirstUnwritableFolder({writable, (blocked / "data").string(), (blocked / "config").string()});
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->Folder, (blocked / "data").string()) << "the first that fails";
  EXPECT_EQ(found->Reason, "Not a directory");
  const std::string text = UnwritableFolderText(*found);
  EXPECT_NE(text.find("\"" + (blocked / "data").string() + "\" (Not a directory)"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("write access"), std::string::npos) << text;

  EXPECT_EQ(ClientDataFolder(), (FRoot / "data" / "Quandrel").string() + "/" +
                                    fs::path(ExecutableName()).stem().string() + "/");
  SetCmdLineParams(std::vector<std::string>{"-target=" + (FRoot / "site").string() + "/"});
  EXPECT_EQ(ClientDataFolder(), (FRoot / "site").string() + "/");
  StartFramework();
  EXPECT_EQ(Framework()->Base_Directory(), ClientDataFolder());
}

// Under the common umask 022 the levels the framework makes for its own data folder are open to
// this user only from the moment they exist (they hold the settings, logs and key ring); levels
// that exist keep the modes they were given (an administrator's group-shared installation, the
// folder the target switch names), and the levels above the program's own are made as any
// program makes them.
TEST_F(ClientFrameworkTest, OwnDataFolderLevelsArePrivateAndFoldersThatExistKeepTheirModes) {
  const std::string own = "data/Quandrel/" + fs::path(ExecutableName()).stem().string();
  struct Level {
    std::string Path;  // under the case's folder
    mode_t Mode;
  };
  struct Case {
    const char* Name;
    std::vector<Level> Existing;
    bool Target;  // started with "-target=<case>/site/"
    std::vector<Level> Expected;
  };
  const Case cases[] = {
      {"a fresh profile", {}, false, {{"data", 0755}, {"data/Quandrel", 0700}, {own, 0700}}},
      {"a data home of the user's",
       {{"data", 0711}},
       false,
       {{"data", 0711}, {"data/Quandrel", 0700}, {own, 0700}}},
      {"a group-shared Quandrel folder",
       {{"data", 0755}, {"data/Quandrel", 02770}},
       false,
       {{"data/Quandrel", 02770}, {own, 0700}}},
      {"an installation an administrator made",
       {{"data", 0755}, {"data/Quandrel", 02770}, {own, 02775}},
       false,
       {{"data/Quandrel", 02770}, {own, 02775}}},
      {"the target switch's folder", {{"site", 02770}}, true, {{"site", 02770}}},
      {"a target folder that is missing", {}, true, {{"site", 0755}}},
  };
  struct TUmask {
    mode_t Old = ::umask(022);
    ~TUmask() { ::umask(Old); }
  } umask022;
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const fs::path root = FRoot / std::to_string(++index);
    fs::create_directories(root);
    for (const Level& level : c.Existing) {
      ASSERT_EQ(::mkdir((root / level.Path).c_str(), 0700), 0) << level.Path;
      ASSERT_EQ(::chmod((root / level.Path).c_str(), level.Mode), 0) << level.Path;
    }
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    SetCmdLineParams(c.Target
                         ? std::vector<std::string>{"-target=" + (root / "site").string() + "/"}
                         : std::vector<std::string>{});
    StartFramework();
    for (const Level& level : c.Expected) {
      struct stat info {};
      ASSERT_EQ(::stat((root / level.Path).c_str(), &info), 0) << level.Path;
      EXPECT_EQ(info.st_mode & 07777, level.Mode)
          << level.Path << std::oct << ": 0" << (info.st_mode & 07777) << ", not 0" << level.Mode;
    }
    if (c.Target) {
      EXPECT_FALSE(fs::exists(root / "data")) << "nothing made under the data home";
    }
    StopFramework();
    FinalizeFramework();
  }
}

TEST_F(ClientFrameworkTest, ServicesWithNothingRegistered) {
  StartFramework();
  TRef<IFramework> framework = Framework();
  struct Case {
    std::function<void()> call;
    const char* message;
  } cases[] = {
      {[&] { framework->FileFinder(); }, "Nothing to implement IFileFinder With"},
      {[&] { framework->Popup(); }, "Nothing to implement Popup with"},
      {[&] { framework->Resource(); }, "Nothing to implement Resource with"},
      {[&] { framework->Security(); }, "Nothing to implement HL7Registrar with"},
      {[&] { framework->StatusManager(); }, "Nothing to implement IStatusManager with"},
      {[&] { framework->Config(); }, "Nothing to implement IEditconfig with"},
      {[&] { framework->ThreadManager(); }, "No threadmanager!"},
      // The store library registers a shared store: taken away for this call.
      {[&] {
         UnregisterSharedStore();
         try {
           framework->SharedStorage();
         } catch (...) {
           RegisterSharedStore();
           throw;
         }
         RegisterSharedStore();
       },
       "Nothing to implement Shared Storage"},
      {[&] { framework->HL7Registrar(); }, "Nothing to implement HL7Registrar with"},
      {[&] { framework->PostCode(); }, "Nothing to implement IPOSTCODES with"},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << "no failure for " << c.message;
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  EXPECT_FALSE(framework->Help());
  EXPECT_FALSE(framework->OfflineDatabase());
}

TEST_F(ClientFrameworkTest, LoggingNeedsARegisteredLog) {
  UnregisterBootstrapLog();
  StartFramework();
  try {
    Framework()->Log();
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Nothing to implement logging with");
  }
}

TEST_F(ClientFrameworkTest, LogTakesItsLevelFromTheSettings) {
  StartFramework();
  TRef<IFramework> framework = Framework();
  framework->GlobalStorage()->WriteInteger("GENERAL", "LOGLEVEL", 4);
  EXPECT_EQ(framework->Log()->LogLevel(), 4);
  EXPECT_EQ(framework->Log(), framework->Log());
  EXPECT_EQ(framework->Store(), framework->Store());
  EXPECT_TRUE(framework->StorageSync());
}

class TCountingThreadManager : public TebInterfacedObject, public virtual IThreadManager {
 public:
  TCountingThreadManager() { ++Made; }
  static std::atomic<int> Made;
  int GetThreadCount() override { return 0; }
  void TerminateAll() override {}
  bool CanShutDown() override { return true; }
  void RegisterThread(TThread*, const std::string&) override {}
  void UnRegisterThread(TThread*, bool, const std::string&) override {}
  void UpdateThreadStatus(TThread*, const std::string&, TThreadStatus) override {}
  std::string CurrentThreadStatus() override { return ""; }
  void AddThreadStatus(THL7Translator&) override {}
  bool ShutdownAllThreadsAndRestart() override { return true; }
  void Restart() override {}
};
std::atomic<int> TCountingThreadManager::Made{0};

TEST_F(ClientFrameworkTest, TwoThreadsGetTheSameThreadManager) {
  RegisterCreatableObject<TCountingThreadManager>("TThreadManager");
  Registrar().RegisterObject("IThreadManager", "TThreadManager", "ANY", TBaseClass::bcebObject);
  StartFramework();
  IThreadManager* seen[2] = {};
  std::thread a([&] { seen[0] = Framework()->ThreadManager().get(); });
  std::thread b([&] { seen[1] = Framework()->ThreadManager().get(); });
  a.join();
  b.join();
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_EQ(TCountingThreadManager::Made.load(), 1);
}

// A log and a store that ask the framework for themselves while they are made, as a log that
// logs or a store that audits during construction does.
class TSelfSeekingLog : public TebConsoleLog {
 public:
  TSelfSeekingLog() { SeenWhileMade = Framework()->Log(); }
  static TRef<IebLog> SeenWhileMade;
};
TRef<IebLog> TSelfSeekingLog::SeenWhileMade;

class TSelfSeekingStore : public TebIniStore {
 public:
  TSelfSeekingStore() {
    Asked = true;
    SeenWhileMade = Framework()->Store();
  }
  static bool Asked;
  static TRef<IebStore> SeenWhileMade;
};
bool TSelfSeekingStore::Asked = false;
TRef<IebStore> TSelfSeekingStore::SeenWhileMade;

TEST_F(ClientFrameworkTest, ServicesAskedForThemselvesWhileMadeGetABootstrapAnswer) {
  RegisterCreatableObject<TSelfSeekingLog>("TSelfSeekingLog");
  Registrar().RegisterObject("IebLog", "TSelfSeekingLog", "MULTI", TBaseClass::bcebObject);
  RegisterCreatableObject<TSelfSeekingStore>("TSelfSeekingStore");
  Registrar().RegisterObject("IebStore", "TSelfSeekingStore", "RUNTIME", TBaseClass::bcebObject);
  // The registrar outlives the framework: later tests of this program must not get these.
  struct TUnregister {
    ~TUnregister() {
      Registrar().UnRegisterObject("IebLog", "TSelfSeekingLog", "MULTI", TBaseClass::bcebObject);
      Registrar().UnRegisterObject("IebStore", "TSelfSeekingStore", "RUNTIME",
                                   TBaseClass::bcebObject);
    }
  } unregister;
  StartFramework();
  TRef<IFramework> framework = Framework();

  TRef<IebLog> log = framework->Log();
  ASSERT_TRUE(TSelfSeekingLog::SeenWhileMade) << "the maker's thread gets the bootstrap log";
  EXPECT_NE(TSelfSeekingLog::SeenWhileMade, log);
  EXPECT_EQ(framework->Log(), log) << "once made, every caller gets the framework log";

  TRef<IebStore> store = framework->Store();
  EXPECT_TRUE(TSelfSeekingStore::Asked);
  EXPECT_FALSE(TSelfSeekingStore::SeenWhileMade) << "the store is not there while it is made";
  ASSERT_TRUE(store);
  EXPECT_EQ(framework->Store(), store);
  TSelfSeekingLog::SeenWhileMade = nullptr;
}

TEST_F(ClientFrameworkTest, SmallAnswers) {
  StartFramework();
  TRef<IFramework> framework = Framework();
  EXPECT_EQ(framework->TrailingPathDelim(""), "");
  EXPECT_EQ(framework->TrailingPathDelim("/a"), "/a/");
  EXPECT_EQ(framework->TrailingPathDelim("/a/"), "/a/");
  EXPECT_EQ(framework->FrameworkType(), TFrameworkType::ftClientFramework);
  EXPECT_EQ(framework->CountryCode(), "AUS");
  EXPECT_EQ(framework->ID(), "");
  TStringList strings;
  strings.Add("one");
  framework->RegisterSecurityStrings(strings);
  EXPECT_EQ(framework->SecurityStrings().Text(), "one\r\n");
  EXPECT_EQ(ProductKindOf("Halyard"), TQDApplication::qaHalyard);
  EXPECT_EQ(ProductKindOf("halyardsetup.exe"), TQDApplication::qaHalyardSetup);
  EXPECT_EQ(ProductKindOf("core_tests"), TQDApplication::qaUnknown);
}

}  // namespace
}  // namespace halyard

// The chained store, the shared settings files, the key-store stores and the machine-wide chain.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/Exception.h"
#include "core/StoreNotices.h"
#include "core/StringList.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "platform/KeyStore.h"
#include "platform/SetAsideFiles.h"
#include "store/StoreFixture.h"
#include "store/ebChainedStorage.h"
#include "store/ebRegistryStores.h"
#include "store/ebSharedSQLiteStores.h"
#include "store/ebSharedStore.h"
#include "support/FakeStore.h"
#include "support/IoFaultLoop.h"
#include "support/TestHelpers.h"
#include "util/ebCmdLine.h"

namespace halyard {

namespace {

// Copies the list into a vector, so one comparison covers the number, order and text of the items,
// and a failure prints them.
std::vector<std::string> Items(const TStringList& list) {
  std::vector<std::string> items;
  for (int i = 0; i < list.Count(); ++i) items.push_back(list[i]);
  return items;
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// The chain over stores in memory

TEST(ChainedStorage, ReadsTakeTheFirstHolderOfTheKeyAndListsShowTheMainStoreOnly) {
  // Members in the order of precedence: override 1, override 2, main, default 1, default 2.
  const char* names[5] = {"o1", "o2", "main", "d1", "d2"};
  // The flags in holds follow the order of names, and expected is the text a read through the
  // chain must give.
  struct Case {
    const char* what;
    bool holds[5];
    const char* expected;
  };
  const Case cases[] = {
      {"no member holds it", {false, false, false, false, false}, "caller"},
      {"main only", {false, false, true, false, false}, "main"},
      {"second default only", {false, false, false, false, true}, "d2"},
      {"both defaults: the first", {false, false, false, true, true}, "d1"},
      {"main over defaults", {false, false, true, true, true}, "main"},
      {"override over main", {true, false, true, false, false}, "o1"},
      {"both overrides: the first", {true, true, false, false, false}, "o1"},
      {"second override over all but the first", {false, true, true, true, true}, "o2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TRef<TFakeSharedStorage> stores[5];
    for (int i = 0; i < 5; ++i) {
      stores[i] = MakeRef<TFakeSharedStorage>();
      // Each member stores its own name as the value, so the text that comes back tells which
      // member answered.
      if (c.holds[i]) stores[i]->Set("S", "K", names[i]);
    }
    // The main store comes first among the arguments but third in precedence, hence stores[2]
    // ahead of the overrides 0 and 1 and the defaults 3 and 4.
    auto chain = MakeRef<TChainedStorageAggregate>(stores[2], TSharedStorageArray{stores[0], stores[1]},
                                                   TSharedStorageArray{stores[3], stores[4]});
    EXPECT_EQ(chain->ReadString("S", "K", "caller"), c.expected);
    // Defaults do not count as holding a key. With "second default only" the read gives "d2", yet
    // ValueExists says false. The lists are narrower still: a key found just in an override exists
    // but is not listed.
    const bool seen = c.holds[0] || c.holds[1] || c.holds[2];
    EXPECT_EQ(chain->ValueExists("S", "K"), seen);
    TStringList keys;
    chain->ReadSection("S", keys);
    EXPECT_EQ(keys.Count(), c.holds[2] ? 1 : 0);
    TStringList sections;
    chain->ReadSections(sections);
    EXPECT_EQ(sections.Count(), c.holds[2] ? 1 : 0);
    EXPECT_EQ(chain->SectionExists("S"), c.holds[2]);
  }
}

TEST(ChainedStorage, WritesGoToTheMainStoreWhileAnOverrideKeepsAnswering) {
  auto main = MakeRef<TFakeSharedStorage>();
  auto over = MakeRef<TFakeSharedStorage>();
  auto under = MakeRef<TFakeSharedStorage>();
  over->Set("S", "K", "7");
  under->Set("S", "N", "5");
  auto chain = MakeRef<TChainedStorageAggregate>(main, TSharedStorageArray{over},
                                                 TSharedStorageArray{under});
  // The 3 reaches the main store, but the override's 7 still answers through the chain. A caller
  // therefore cannot rely on reading back what it has just written.
  chain->WriteInteger("S", "K", 3);
  EXPECT_EQ(main->ReadString("S", "K", ""), "3");
  EXPECT_EQ(chain->ReadInteger("S", "K", 0), 7);
  // A default store's value is the default the main store is asked with.
  EXPECT_EQ(chain->ReadInteger("S", "N", 0), 5);
  chain->WriteFloat("S", "F", 2.5);
  EXPECT_DOUBLE_EQ(chain->ReadFloat("S", "F", 0), 2.5);
  // A key that no override holds is read back as written, and the write leaves the override
  // untouched.
  EXPECT_FALSE(over->ValueExists("S", "F"));
  // One protection object for all members.
  EXPECT_EQ(main->GetProtection().get(), chain->GetProtection().get());
  EXPECT_EQ(under->GetProtection().get(), chain->GetProtection().get());
}

// The main store holds a good value on purpose. If the chain treated the override's failure as
// "not found", it would return "main" and hide that an override could not be read.
TEST(ChainedStorage, AMemberFailureReachesTheCallerWithoutFallingThrough) {
  auto main = MakeRef<TFakeSharedStorage>();
  auto over = MakeRef<TFakeSharedStorage>();
  main->Set("S", "K", "main");
  over->FailSection = "S";
  auto chain = MakeRef<TChainedStorageAggregate>(main, TSharedStorageArray{over},
                                                 TSharedStorageArray{});
  ExpectRaises<Exception>([&] { chain->ReadString("S", "K", ""); }, "settings store failed");
}

// ---------------------------------------------------------------------------------------------
// Sub-sections

TEST(SharedSubSections, OnlyNamesBelowThePrefixAndASeparatorAreAdded) {
  // The near misses are the point of this list: "AB\\q" has no separator right after A, "A" and
  // "A\\" have nothing below them, and "a\\lower" differs in case.
  TStringList sections;
  for (const char* name : {"A\\x", "A\\x\\y", "A\\z", "AB\\q", "A", "A\\", "SERVERS_OLD\\x",
                           "SERVERS", "SERVERS/b", "a\\lower"})
    sections.Add(name);
  // For the prefix "A" the rest of the name is added whole, so "A\\x\\y" gives "x\\y". A separator
  // at the end of the prefix changes nothing, and a slash serves as well as a backslash:
  // "SERVERS/b" gives "b". An empty prefix adds nothing.
  struct Case {
    const char* prefix;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"A", {"keep", "x", "x\\y", "z"}},
      {"A\\", {"keep", "x", "x\\y", "z"}},
      {"SERVERS", {"keep", "b"}},
      {"SERVERS/", {"keep", "b"}},
      {"NONE", {"keep"}},
      {"", {"keep"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefix);
    // The item put in first shows that names are appended and the caller's list is not cleared.
    TStringList strings;
    strings.Add("keep");
    AddSubSectionNames(c.prefix, sections, strings);
    EXPECT_EQ(Items(strings), c.expected);
  }
}

// ---------------------------------------------------------------------------------------------
// Files and key store

class SharedStoreTest : public StoreFrameworkTest {
 protected:
  // The order matters. Path needs the scratch folder made by the base class, and the key store
  // must point at scratch files before the common folder is entered, or the entry would go into
  // another key store. The shared stores learn the common folder from that entry.
  void SetUp() override {
    StoreFrameworkTest::SetUp();
    SetKeyStoreFiles(Path("user-registry"), Path("machine-registry"));
    std::filesystem::create_directories(Common());
    TKeyStore(krLocalMachine).WriteString(kCommonDirKey, kCommonDirValue, Common());
  }
  // The key store's file names are a setting of the whole process, so they are reset before the
  // next test.
  void TearDown() override {
    SetKeyStoreFiles("", "");
    StoreFrameworkTest::TearDown();
  }
  std::string Common() const { return Path("common"); }
  std::string DefaultsFile() const { return Common() + "/QD_MobileSharedStore.Defaults.db3"; }
  std::string OverridesFile() const { return Common() + "/QD_MobileSharedStore.Overrides.db3"; }
  // Unlike the defaults and overrides, the main file lies beside the installation's own files and
  // not in the common folder.
  std::string MainFile() const { return Path("Halyard.mshared.db3"); }
  std::string SrvFile() const { return Path("Halyard.srv"); }
  // Counts the log records of stores that found no file and took a stub. The captured records add
  // up, so two checks in one test see the sum.
  int StubLines() {
    int lines = 0;
    for (const std::string& record : CapturedRecords())
      if (record.find("does not exist so stub store in use. ") != std::string::npos) ++lines;
    return lines;
  }
};

TEST_F(SharedStoreTest, WithoutCommonFilesTheChainIsTheMainFileAndTheMissingFilesAreLogged) {
  Start();
  // Raised before the shared storage is first asked for, because the stub lines are written while
  // the chain is being built.
  Framework()->Log()->SetLogLevel(6);
  TRef<IebSharedStorage> shared = Framework()->SharedStorage();
  EXPECT_EQ(Framework()->SharedStorage().get(), shared.get());
  // Two lines, one for the missing defaults and one for the missing overrides. The second
  // SharedStorage call returned the same object and so added none.
  EXPECT_EQ(StubLines(), 2);
  EXPECT_EQ(shared->GetFileName(), MainFile());
  EXPECT_TRUE(Exists(MainFile()));
  EXPECT_FALSE(Exists(DefaultsFile()));
  shared->WriteFloat("SERVERS\\One", "Rate", 0.1);
  shared->WriteString("SERVERS\\One", "Host", "example");
  EXPECT_DOUBLE_EQ(shared->ReadFloat("SERVERS\\One", "Rate", 0), 0.1);
  TStringList names;
  shared->ReadSubSections("SERVERS", names);
  EXPECT_EQ(Items(names), std::vector<std::string>{"One"});
}

// A write to a stub raises no error and leaves no file, so the loss shows only when the value is
// read back. With the switch on the command line the store makes the missing file and keeps what
// is written.
TEST_F(SharedStoreTest, AStubAnswersDefaultsAndDropsWritesUntilTheSwitchAsksForTheFile) {
  Start();
  Framework()->Log()->SetLogLevel(6);
  {
    auto defaults = MakeRef<TMobileSharedSQLiteStoreDefaults>();
    EXPECT_TRUE(defaults->IsStub());
    EXPECT_EQ(StubLines(), 1);
    defaults->WriteString("S", "K", "dropped");
    EXPECT_EQ(defaults->ReadString("S", "K", "caller"), "caller");
    EXPECT_FALSE(defaults->ValueExists("S", "K"));
    EXPECT_FALSE(Exists(DefaultsFile()));
  }
  SetCmdLineParams({"-target=" + Path("Halyard.ini"), "/USE_COMMON_MOBILE_SHARED_STORES"});
  auto defaults = MakeRef<TMobileSharedSQLiteStoreDefaults>();
  EXPECT_FALSE(defaults->IsStub());
  defaults->WriteString("S", "K", "kept");
  EXPECT_TRUE(Exists(DefaultsFile()));
  EXPECT_EQ(defaults->ReadString("S", "K", ""), "kept");
}

TEST_F(SharedStoreTest, KeyStoreOverridesWinAndKeyStoreDefaultsAreReadButNotListed) {
  // Sections become subkeys of the overrides and defaults keys. Port is stored as text and Number
  // as an integer, which lets the test show both a conversion that works and a type that is
  // refused.
  TKeyStore machine(krLocalMachine);
  machine.WriteString(std::string(kSharedOverridesKey) + "\\SERVER", "Host", "admin");
  machine.WriteString(std::string(kSharedDefaultsKey) + "\\SERVER", "Port", "81");
  machine.WriteInteger(std::string(kSharedDefaultsKey) + "\\SERVER", "Number", 5);
  Start();
  TRef<IebSharedStorage> shared = Framework()->SharedStorage();
  shared->WriteString("SERVER", "Host", "program");
  EXPECT_EQ(shared->ReadString("SERVER", "Host", ""), "admin");
  // The text "81" is found in the defaults and read as the number 81, though ValueExists and the
  // key list, which pass over defaults, do not know Port.
  EXPECT_EQ(shared->ReadInteger("SERVER", "Port", 0), 81);
  EXPECT_FALSE(shared->ValueExists("SERVER", "Port"));
  TStringList keys;
  shared->ReadSection("SERVER", keys);
  EXPECT_EQ(Items(keys), std::vector<std::string>{"Host"});
  // A value of the wrong type raises; the next member is not asked.
  ExpectRaises<ERegistryException>([&] { shared->ReadString("SERVER", "Number", ""); },
                                   "Invalid data type for 'Number'");
}

// The database's existence decides, not the old file's. Once the database is there, a new
// Halyard.srv is neither read nor renamed.
TEST_F(SharedStoreTest, AnOldSharedFileIsImportedOnceAndThenRenamed) {
  WriteTextFile(SrvFile(), "[SERVERS\\A]\nHost=a.example\nPort=99\n[OTHER]\nX=1\n");
  Start();
  {
    auto main = MakeRef<TMobileSharedSQLiteStore>();
    EXPECT_EQ(main->ReadString("SERVERS\\A", "Host", ""), "a.example");
    EXPECT_EQ(main->ReadInteger("SERVERS\\A", "Port", 0), 99);
    EXPECT_EQ(main->ReadString("OTHER", "X", ""), "1");
  }
  EXPECT_FALSE(Exists(SrvFile()));
  EXPECT_TRUE(Exists(SrvFile() + ".imported"));
  // A new old file is not imported once the database exists.
  WriteTextFile(SrvFile(), "[NEW]\nY=2\n");
  auto main = MakeRef<TMobileSharedSQLiteStore>();
  EXPECT_FALSE(main->ValueExists("NEW", "Y"));
  EXPECT_TRUE(Exists(SrvFile()));
}

TEST_F(SharedStoreTest, AFailedImportLeavesNoDatabaseSoTheNextStartImportsAgain) {
  const std::string old = "[S]\nA=1\nB=2\n";
  WriteTextFile(SrvFile(), old);
  Start();
  const int fired = ForEachIoFault(
      [&] { MakeRef<TMobileSharedSQLiteStore>(); },
      [&](int) {
        // The database may be in place although the call failed, when the fault struck after the
        // move; then it has to be complete. If it is not in place, the old file must still have
        // its own name, so that the next start finds it.
        if (Exists(MainFile())) {
          // Moved into place: every value is there.
          auto main = MakeRef<TMobileSharedSQLiteStore>();
          EXPECT_EQ(main->ReadString("S", "A", ""), "1");
          EXPECT_EQ(main->ReadString("S", "B", ""), "2");
          // Lets go of the store before its file is deleted. Without the deletion the next round
          // would open this database and import nothing.
          main = nullptr;
          std::filesystem::remove(MainFile());
        } else {
          EXPECT_TRUE(Exists(SrvFile()));
          EXPECT_FALSE(Exists(SrvFile() + ".imported"));
        }
        // Sets up the next round: no kept copy, and the old file back with its full text.
        std::filesystem::remove(SrvFile() + ".imported");
        WriteTextFile(SrvFile(), old);
      });
  // With no fault fired the checks above would not have run, and the test would have shown
  // nothing.
  EXPECT_GT(fired, 0);
}

// A main file that is no database no longer fails every read: it is kept beside byte for byte,
// the person told, and the store answers its defaults.
TEST_F(SharedStoreTest, ANonDatabaseMainFileIsSetAsideAndTheStoreAnswersItsDefaults) {
  const std::string text = "not a database, just text that is long enough to be read";
  WriteTextFile(MainFile(), text);
  std::vector<std::string> notices;
  // Set before the store is made, as the notice comes while the damaged file is being opened. The
  // hook refers to a local variable, so it is taken away again at the end of the test.
  SetStoreNoticeHook([&](const std::string&, const std::string&, const std::string& notice) {
    notices.push_back(notice);
  });
  Start();
  auto main = MakeRef<TMobileSharedSQLiteStore>();
  EXPECT_EQ(main->ReadString("S", "K", "default"), "default");
  // The new name of the set-aside file is not fixed, so the folder is searched with the naming
  // rule itself. Comparing the collected texts checks two things at once: there is exactly one
  // such file, and its content is unchanged.
  std::vector<std::string> kept;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(MainFile()).parent_path()))
    if (IsSetAsideNameOf(entry.path().filename().string(),
                         std::filesystem::path(MainFile()).filename().string()))
      kept.push_back(ReadTextFile(entry.path().string()));
  EXPECT_EQ(kept, std::vector<std::string>{text});
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find(MainFile()), std::string::npos) << notices[0];
  SetStoreNoticeHook(nullptr);
  ForgetStoreNotices();
}

// These stores need just a scratch folder and the key store's files; no framework is started.
class RegistryStoreTest : public ScratchFolderTest {
 protected:
  void SetUp() override {
    ScratchFolderTest::SetUp();
    SetKeyStoreFiles(Path("user-registry"), Path("machine-registry"));
  }
  void TearDown() override {
    SetKeyStoreFiles("", "");
    ScratchFolderTest::TearDown();
  }
};

TEST_F(RegistryStoreTest, AKeyMadeAfterTheStoreIsSeenOnlyAfterUpdateFile) {
  auto store = MakeRef<TRegistrySharedStoreDefaults>();
  EXPECT_EQ(store->GetFileName(), "__REGISTRY__");
  EXPECT_EQ(store->ReadString("S", "K", "caller"), "caller");
  TStringList names;
  names.Add("old");
  store->ReadSubSections("S", names);
  // The item put in before the call is gone: here the list is cleared even when the section does
  // not exist, while AddSubSectionNames appends.
  EXPECT_EQ(names.Count(), 0);
  TKeyStore(krLocalMachine).WriteString(std::string(kSharedDefaultsKey) + "\\S", "K", "v");
  // The store goes on with what it found when it was made, although the key exists by now.
  // UpdateFile is what makes it look again.
  EXPECT_EQ(store->ReadString("S", "K", "caller"), "caller");
  EXPECT_FALSE(store->ValueExists("S", "K"));
  store->UpdateFile();
  EXPECT_EQ(store->ReadString("S", "K", "caller"), "v");
}

// The types are checked with a key store object of the test's own, so that the stored form is seen
// and not just what the store reads back. A Boolean becomes the text "1", an integer stays a
// number and a float becomes 8 bytes of binary data, the size of a double.
TEST_F(RegistryStoreTest, ValuesKeepTheirKeyStoreTypes) {
  auto store = MakeRef<TRegistrySharedStoreOverrides>();
  store->WriteBool("S", "B", true);
  store->WriteInteger("S", "I", -4);
  store->WriteFloat("S", "F", 1.25);
  store->WriteDateTime("S", "D", 45000.5);
  store->WriteString("S\\Sub\\Deep", "T", "x");
  // The section's key was made after the store, so the reads below need this call to find it.
  store->UpdateFile();
  TKeyStore machine(krLocalMachine);
  const std::string key = std::string(kSharedOverridesKey) + "\\S";
  EXPECT_EQ(machine.GetDataType(key, "B"), kdString);
  EXPECT_EQ(machine.ReadString(key, "B"), "1");
  EXPECT_EQ(machine.GetDataType(key, "I"), kdInteger);
  EXPECT_EQ(machine.GetDataType(key, "F"), kdBinary);
  EXPECT_EQ(machine.ReadBinary(key, "F").size(), 8u);
  EXPECT_TRUE(store->ReadBool("S", "B", false));
  EXPECT_EQ(store->ReadInteger("S", "I", 0), -4);
  EXPECT_DOUBLE_EQ(store->ReadFloat("S", "F", 0), 1.25);
  EXPECT_DOUBLE_EQ(store->ReadDateTime("S", "D", 0), 45000.5);
  TStringList names;
  store->ReadSubSections("S", names);
  // Only the next level is listed: "S\\Sub\\Deep" gives "Sub" and not the path below it.
  EXPECT_EQ(Items(names), std::vector<std::string>{"Sub"});
  // An integer is not converted when a float is asked for; the mismatch raises and the default of
  // 0 is not used.
  ExpectRaises<ERegistryException>([&] { store->ReadFloat("S", "I", 0); },
                                   "Invalid data type for 'I'");
  store->DeleteKey("S", "I");
  EXPECT_FALSE(store->ValueExists("S", "I"));
}

TEST_F(RegistryStoreTest, AWriteThatCannotReachTheMachineStoreRaisesAndWritesNothing) {
  // A plain file in the place of a folder makes every path below it impossible to create, whatever
  // rights the test runs with.
  WriteTextFile(Path("blocked"), "a file where the machine store's folder should be");
  SetKeyStoreFiles(Path("user-registry"), Path("blocked/registry"));
  auto store = MakeRef<TRegistrySharedStoreOverrides>();
  EXPECT_THROW(store->WriteString("S", "K", "v"), EOSError);
  // Makes the store look at the key store again. Otherwise the missing value could come from what
  // it knew before the write, and the check would prove little.
  store->UpdateFile();
  EXPECT_FALSE(store->ValueExists("S", "K"));
}

}  // namespace halyard

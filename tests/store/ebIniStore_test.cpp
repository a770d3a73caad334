// The installation's store: file names, the one-time import of old ini files (with its retry, the
// kept copy without secrets, and all or nothing under failing I/O), the scopes' files, Reload and
// the registration.
#include "core/ebRegistrar.h"
#include "store/ebIniStore.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "core/IoFaultInjection.h"
#include "core/StringList.h"
#include "core/ebFrame.h"
#include "store/DISQLite3IniFile.h"
#include "store/SQLiteIoFaults.h"
#include "store/StoreFiles.h"
#include "store/DISQLite3ThreadsafeIniFile.h"
#include "store/StoreFixture.h"
#include "support/IoFaultLoop.h"
#include "util/ebCmdLine.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;

// The installation's store with the account name of the test's choosing.
class TTestIniStore : public TebIniStore {
 public:
  // The name is the one input the tests vary: "jsmith" makes the user's file jsmith.ini, and an
  // empty name makes it Default.ini.
  explicit TTestIniStore(std::string account) : FAccount(std::move(account)) {}
  using TebIniStore::CreateCounterIniFile;

 protected:
  // The base class asks through this hook when it builds the user's file name, so the tests do not
  // depend on the account that runs them.
  std::string AccountName() override { return FAccount; }

 private:
  std::string FAccount;
};

class IniStoreTest : public StoreFrameworkTest {
 protected:
  // The importer is set through a free function and so outlives the test's stores. The importers
  // set here hold references to local variables of their test, which are gone by now; a later
  // import would call into them if this were not cleared.
  void TearDown() override {
    SetUserConfigurationImporter(nullptr);
    StoreFrameworkTest::TearDown();
  }
  // Names without their folder, subfolders included. The order a directory iterator gives is
  // unspecified, so the names are sorted to let a test compare the whole folder with one fixed
  // list.
  std::vector<std::string> FolderEntries() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(FRoot))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

constexpr int kSections = 4;
constexpr int kKeysPerSection = 25;

// Numbers each value as section * 100 + key, so Key7 of Section2 holds "value 207". With 25 keys a
// section, no two values are alike, and a value that landed under the wrong key or section shows
// up.
std::string OldIniText() {
  std::string text;
  for (int section = 0; section < kSections; ++section) {
    text += "[Section" + std::to_string(section) + "]\r\n";
    for (int key = 0; key < kKeysPerSection; ++key)
      text += "Key" + std::to_string(key) + "=value " + std::to_string(section * 100 + key) +
              "\r\n";
  }
  return text;
}

// The number of the old file's values the store holds; every value it holds must be right.
int ImportedValues(TCustomIniFile& store) {
  int found = 0;
  for (int section = 0; section < kSections; ++section) {
    for (int key = 0; key < kKeysPerSection; ++key) {
      const std::string name = "Section" + std::to_string(section);
      const std::string ident = "Key" + std::to_string(key);
      // A missing value is skipped and is no failure here, so the caller can tell from the count
      // whether the store holds none, some or all of the 100 values.
      if (!store.ValueExists(name, ident)) continue;
      EXPECT_EQ(store.ReadString(name, ident, ""), "value " + std::to_string(section * 100 + key));
      ++found;
    }
  }
  return found;
}

TEST_F(IniStoreTest, FileNamesFollowTargetInstallAndTheAccount) {
  StartWith({}, false);
  const std::string base = Framework()->Base_Directory();
  auto store = MakeRef<TTestIniStore>("jsmith");
  struct Case {
    std::vector<std::string> params;
    std::string global;
  } cases[] = {
      {{}, base + "store_tests.ini"},
      {{"INSTALL=/opt/apps/Other.exe"}, base + "Other.ini"},
      {{"-target", Path("site/Halyard.ini")}, Path("site/Halyard.ini")},
      {{"-target=" + Path("site/Halyard.ini"), "install=/opt/apps/Other.exe"},
       Path("site/Halyard.ini")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.global);
    SetCmdLineParams(c.params);
    EXPECT_EQ(store->GetGlobalIniFileName(), c.global);
    EXPECT_EQ(store->GetUserIniFileName(), base + "jsmith.ini");  // the user's file stays put
  }
  // Asking for the database's name also makes the file: Other.ini turns into Other.db3, which
  // exists after the call.
  SetCmdLineParams({"install=/opt/apps/Other.exe"});
  EXPECT_EQ(store->Globalfilename(), base + "Other.db3");
  EXPECT_TRUE(fs::exists(base + "Other.db3"));

  auto nameless = MakeRef<TTestIniStore>("");
  EXPECT_EQ(nameless->GetUserIniFileName(), base + "Default.ini");
  // The mode is compared with its case: "DESIGN" switches to the default user file, while "design"
  // leaves the account's file in use.
  Registrar().SetMode("DESIGN");
  EXPECT_EQ(store->GetUserIniFileName(), base + "Default.ini");
  Registrar().SetMode("design");
  EXPECT_EQ(store->GetUserIniFileName(), base + "jsmith.ini");
  // The registrar is shared by the whole process, so the mode must be put back or later tests
  // would run with the one set here.
  Registrar().SetMode("");
}

TEST_F(IniStoreTest, GlobalStateAndCounterScopesShareTheInstallationFile) {
  Start();
  TRef<IebStore> store = Framework()->Store();
  ASSERT_TRUE(Supports<TebIniStore>(store));
  const std::string installation = Path("Halyard.db3");
  EXPECT_EQ(store->Globalfilename(), installation);
  EXPECT_EQ(store->CounterStore()->GetFileName(), installation);
  EXPECT_EQ(store->StateStore()->GetFileName(), installation);
  // Written through one scope and read through another, under names in another case: the value can
  // be found only if both scopes work on the same file and ignore case.
  store->CounterStore()->WriteInteger("COUNTERS", "Next", 7);
  EXPECT_EQ(store->GlobalStore()->ReadInteger("counters", "next", 0), 7);
  EXPECT_NE(store->UserFilename(), installation);
  EXPECT_EQ(fs::path(store->UserFilename()).parent_path(), FRoot);
}

// The old file has to be there before the first opening, since a database that already exists is
// not imported into again. It holds two passwords because protection comes in two forms, by single
// key and by whole section, and each must reach the kept copy.
TEST_F(IniStoreTest, OldIniIsImportedOnceAndItsCopyLosesProtectedValues) {
  WriteTextFile(Path("Halyard.ini"),
                "[GENERAL]\r\nLOGLEVEL=4\r\n[DATABASE]\r\nuser=sa\r\npassword=s3cret\r\n"
                "[PKI]\r\nPASSWORD=k3y\r\n");
  Start();
  TRef<IebStore> store = Framework()->Store();
  TRef<IebStorage> global(store->GlobalStore());
  EXPECT_EQ(global->ReadInteger("General", "LogLevel", 0), 4);
  // The store itself still gives out the password; what protection removes is the plain text in
  // the copy.
  EXPECT_EQ(global->ReadString("database", "PASSWORD", ""), "s3cret");
  EXPECT_FALSE(fs::exists(Path("Halyard.ini")));
  const std::string copy = Path("Halyard.ini.imported");
  ASSERT_TRUE(fs::exists(copy));

  // Protection registered after the import still reaches the kept copy.
  global->GetProtection()->AddProtectedSectionKey("DATABASE", "password");
  global->GetProtection()->AddProtectedSection("PKI");
  TMemIniFile kept(copy);
  EXPECT_EQ(kept.ReadString("DATABASE", "user", ""), "sa");
  EXPECT_FALSE(kept.ValueExists("DATABASE", "password"));
  EXPECT_FALSE(kept.ValueExists("PKI", "PASSWORD"));
  // Searching the raw text goes further than asking for the key, as it would also find the secret
  // in a remnant the ini reader passes over.
  EXPECT_EQ(ReadTextFile(copy).find("s3cret"), std::string::npos);

  // A new ini beside the existing database is left alone, also when the file is opened anew.
  WriteTextFile(Path("Halyard.ini"), "[GENERAL]\r\nLOGLEVEL=6\r\n");
  // Makes the next GlobalStore call open the file anew. The answer must stay 4, from the database,
  // and not become the 6 of the new ini.
  store->Reload();
  EXPECT_EQ(store->GlobalStore()->ReadInteger("GENERAL", "LOGLEVEL", 0), 4);
  EXPECT_TRUE(fs::exists(Path("Halyard.ini")));
}

// Renaming the old file would destroy the copy that already has the ".imported" name, so after the
// import the old file keeps its own name. The cleaning must then look for secrets there too, while
// the older copy stays unchanged.
TEST_F(IniStoreTest, OldIniWhoseImportedNameIsTakenStaysAndLosesItsSecrets) {
  WriteTextFile(Path("Halyard.ini"), "[DATABASE]\r\nuser=sa\r\npassword=s3cret\r\n");
  WriteTextFile(Path("Halyard.ini.imported"), "[OLDER]\r\nK=1\r\n");
  Start();
  TRef<IebStorage> global(Framework()->Store()->GlobalStore());
  EXPECT_EQ(global->ReadString("DATABASE", "password", ""), "s3cret");
  EXPECT_EQ(ReadTextFile(Path("Halyard.ini.imported")), "[OLDER]\r\nK=1\r\n");
  global->GetProtection()->AddProtectedSectionKey("DATABASE", "password");
  TMemIniFile left(Path("Halyard.ini"));
  EXPECT_EQ(left.ReadString("DATABASE", "user", ""), "sa");
  EXPECT_FALSE(left.ValueExists("DATABASE", "password"));
}

TEST_F(IniStoreTest, FailedImportLeavesNoDatabaseAndIsRetried) {
  WriteTextFile(Path("Halyard.ini"), "[GENERAL]\r\nLOGLEVEL=4\r\n");
  WriteTextFile(Path("UserConfiguration.ini"), "[UserConfiguration.Users]\r\n1.Name=jo\r\n");
  int attempts = 0;
  std::vector<std::string> importedInto;
  // Called while the import is under way, with the settings already in the database: reading
  // LOGLEVEL through a second connection gives 4. An exception thrown here must undo those
  // settings as well.
  SetUserConfigurationImporter([&](const std::string& databaseFile, const std::string& text) {
    ++attempts;
    EXPECT_EQ(TDISQLite3IniFile(databaseFile).ReadString("GENERAL", "LOGLEVEL", ""), "4");
    EXPECT_NE(text.find("1.Name=jo"), std::string::npos);
    if (attempts == 1) throw EQDException("user configuration unreadable");
    importedInto.push_back(databaseFile);
  });
  Start();
  TRef<IebStore> store = Framework()->Store();
  EXPECT_THROW(store->GlobalStore(), EQDException);
  // After the failure both old files still have their names, and neither a database nor a scratch
  // file is left. A database left behind would be taken for a finished import, and the user
  // configuration would be lost for good.
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"Halyard.ini", "QDAppClusterID.guid",
                                                       "UserConfiguration.ini"}));

  // The same store object tries again on the next call; the earlier failure is not remembered.
  EXPECT_EQ(store->GlobalStore()->ReadInteger("GENERAL", "LOGLEVEL", 0), 4);
  EXPECT_EQ(attempts, 2);
  ASSERT_EQ(importedInto.size(), 1u);
  // A match of rfind at position 0 means "starts with". The dot after "db3" matters: the importer
  // is handed a scratch file named after the database, not Halyard.db3 itself, so a half-filled
  // database does not appear under the final name.
  EXPECT_EQ(importedInto[0].rfind(Path("Halyard.db3."), 0), 0u) << importedInto[0];
  EXPECT_EQ(FolderEntries(),
            (std::vector<std::string>{"Halyard.db3", "Halyard.db3.writelock",
                                      "Halyard.ini.imported", "QDAppClusterID.guid",
                                      "UserConfiguration.ini.imported"}));
}

// The user configuration lies in the folder and not beside one particular settings file, so the
// store has to compare the file being opened with the installation's own. Otherwise whichever file
// was made first in the folder would swallow it.
TEST_F(IniStoreTest, UserConfigurationGoesIntoTheInstallationFileOnly) {
  Start();
  fs::create_directories(Path("site"));
  WriteTextFile(Path("site/UserConfiguration.ini"), "[UserConfiguration.Users]\r\n1.Name=jo\r\n");
  std::vector<std::string> importedInto;
  SetUserConfigurationImporter([&](const std::string& databaseFile, const std::string&) {
    importedInto.push_back(databaseFile);
  });
  SetCmdLineParams({"-target=" + Path("site/Halyard.ini")});
  auto store = MakeRef<TTestIniStore>("jsmith");
  // Another settings file made first in that folder takes nothing of the user configuration.
  store->OpenSettingsFile(Path("site/jsmith.ini"));
  EXPECT_TRUE(importedInto.empty());
  EXPECT_TRUE(fs::exists(Path("site/UserConfiguration.ini")));
  // There is no old site/Halyard.ini here. Making the installation's database new is enough to
  // bring in the user configuration.
  store->OpenSettingsFile(store->GetGlobalIniFileName());
  ASSERT_EQ(importedInto.size(), 1u);
  EXPECT_EQ(importedInto[0].rfind(Path("site/Halyard.db3."), 0), 0u) << importedInto[0];
  EXPECT_TRUE(fs::exists(Path("site/UserConfiguration.ini.imported")));
}

// ---------------------------------------------------------------------------------------------
// Modes, interrupted imports, kept copies and leftovers

mode_t ModeOf(const std::string& path) {
  // The mask 07777 keeps the setuid, setgid and sticky bits beside the permissions, so a folder of
  // mode 02770 is told from one of 0770. A file that cannot be examined gives 0, which equals none
  // of the modes the tests expect.
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Sets the process's umask for the scope of a test.
class ScopedUmask {
 public:
  // Setting the mask is also the way to learn the old one, as umask returns it. The destructor
  // then restores it even when a failed ASSERT leaves the test early.
  explicit ScopedUmask(mode_t mask) : FOld(umask(mask)) {}
  ~ScopedUmask() { umask(FOld); }

 private:
  mode_t FOld;
};

constexpr const char* kOldSettings =
    "[DATABASE]\r\nuser=sa\r\npassword=s3cret\r\n[GENERAL]\r\nLOGLEVEL=4\r\n";

// Under the mask 022 a plain creation would give folders 0755 and files 0644, so the 0700 and 0600
// found here must come from the store's own care. The parent of the data folder is checked as
// well, since it is made along the way.
TEST_F(IniStoreTest, FirstStartMakesTheDataFolderAndSettingsForTheUserOnly) {
  ScopedUmask usual(022);
  StartWith({}, false);
  TRef<IebStore> store = Framework()->Store();
  store->GlobalStore()->WriteString("S", "K", "v");
  store->UserStore()->WriteString("S", "K", "v");
  const std::string folder = Framework()->Base_Directory();
  EXPECT_EQ(ModeOf(folder), 0700u);
  EXPECT_EQ(ModeOf((FRoot / "data" / "Quandrel").string()), 0700u);
  EXPECT_EQ(ModeOf(store->Globalfilename()), 0600u);
  EXPECT_EQ(ModeOf(store->UserFilename()), 0600u);
}

// What decides is whether the folder's group may write. 0755 lets the group read but not write,
// and the files get 0600; 0770 gives 0660. The setgid bit of 02770 is not carried over to the
// files.
TEST_F(IniStoreTest, SettingsFilesTakeTheirModeFromTheFolderTheAdministratorSet) {
  ScopedUmask usual(022);
  Start();
  auto store = MakeRef<TTestIniStore>("jsmith");
  struct Case {
    const char* folder;
    mode_t folderMode;
    mode_t fileMode;
  } cases[] = {
      {"private", 0700, 0600},
      {"readable", 0755, 0600},
      {"group", 0770, 0660},      // shared through its group
      {"setgid", 02770, 0660},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    const std::string folder = Path(c.folder);
    fs::create_directories(folder);
    // Set with chmod because the umask does not apply to it: a folder created with 0770 under the
    // mask 022 would end up as 0750.
    ASSERT_EQ(chmod(folder.c_str(), c.folderMode), 0);
    WriteTextFile(folder + "/Site.ini", kOldSettings);
    // Site.ini takes the way through the import and Fresh.ini, which does not exist, the way of a
    // new database. Both must arrive at the same mode.
    store->OpenSettingsFile(folder + "/Site.ini");
    store->OpenSettingsFile(folder + "/Fresh.ini");
    EXPECT_EQ(ModeOf(folder), c.folderMode);
    EXPECT_EQ(ModeOf(folder + "/Site.db3"), c.fileMode);
    EXPECT_EQ(ModeOf(folder + "/Site.ini.imported"), c.fileMode);
    EXPECT_EQ(ModeOf(folder + "/Fresh.db3"), c.fileMode);
  }
}

TEST_F(IniStoreTest, ImportCutShortBeforeTheRenameIsFinishedAtTheNextStart) {
  ScopedUmask usual(022);
  WriteTextFile(Path("Halyard.ini"), kOldSettings);
  Start();
  TRef<IebStore> store = Framework()->Store();
  // Marks the database as newer than the old file, which says 4. If the next start imported again,
  // the 5 would be gone.
  store->GlobalStore()->WriteString("GENERAL", "LOGLEVEL", "5");
  // The state a process leaves when it ends between moving the database into place and renaming
  // the old file.
  fs::rename(Path("Halyard.ini.imported"), Path("Halyard.ini"));
  // Opens the file to everyone for reading, so that the 0600 found later proves the finishing step
  // narrows the mode and does not merely rename.
  ASSERT_EQ(chmod(Path("Halyard.ini").c_str(), 0644), 0);

  auto restarted = MakeRef<TTestIniStore>("jsmith");
  TRef<IebStorage> global(restarted->GlobalStore());
  EXPECT_FALSE(fs::exists(Path("Halyard.ini")));
  const std::string copy = Path("Halyard.ini.imported");
  ASSERT_TRUE(fs::exists(copy));
  EXPECT_EQ(ModeOf(copy), 0600u);
  EXPECT_EQ(global->ReadString("GENERAL", "LOGLEVEL", ""), "5") << "imported again";
  global->GetProtection()->AddProtectedSectionKey("DATABASE", "password");
  EXPECT_EQ(ReadTextFile(copy).find("s3cret"), std::string::npos);
}

TEST_F(IniStoreTest, EveryOpeningCleansTheImportedCopiesBesideTheStore) {
  ScopedUmask usual(022);
  WriteTextFile(Path("Halyard.ini"), kOldSettings);
  Start();
  Framework()->Store()->GlobalStore();
  const std::string copy = Path("Halyard.ini.imported");
  ASSERT_TRUE(fs::exists(copy));
  ASSERT_EQ(chmod(copy.c_str(), 0644), 0);  // as an older version kept it

  // Another process, which did not import, registers the protection.
  auto later = MakeRef<TTestIniStore>("jsmith");
  TRef<IebStorage> global(later->GlobalStore());
  // The mode is put right by the opening alone, before any protection is registered. Removing the
  // password has to wait until the store is told which keys are protected.
  EXPECT_EQ(ModeOf(copy), 0600u);
  global->GetProtection()->AddProtectedSectionKey("DATABASE", "password");
  EXPECT_EQ(ReadTextFile(copy).find("s3cret"), std::string::npos);
  EXPECT_NE(ReadTextFile(copy).find("user=sa"), std::string::npos);
}

// The caller who registers a protection gets no exception when the copy cannot be cleaned; the log
// record, which names the file, is the sign that a secret may still be there.
TEST_F(IniStoreTest, FailedCleaningOfACopyIsLogged) {
  WriteTextFile(Path("Halyard.ini"), kOldSettings);
  Start();
  TRef<IebStorage> global(Framework()->Store()->GlobalStore());
  ClearCapturedRecords();
  // Armed after the store is open, or the fault would strike the import instead. It is disarmed
  // before the records are examined, so nothing after that runs into it.
  ArmIoFault(1, true);  // the copy can no longer be replaced
  global->GetProtection()->AddProtectedSectionKey("DATABASE", "password");
  EXPECT_TRUE(DisarmIoFault());
  std::vector<std::string> reports;
  for (const std::string& record : CapturedRecords())
    if (record.rfind("Protected settings could not be removed from the imported copy = '" +
                         Path("Halyard.ini.imported") + ": ",
                     0) == 0)
      reports.push_back(record);
  EXPECT_EQ(reports.size(), 1u);
}

// A scratch file is recognised by the form database name, GUID, ".importing", with "-journal"
// behind it for its journal. The names in kept each lack a part of that, such as the GUID, and
// belong to someone else. The orphan journal has no scratch file beside it and is named for
// another database than Halyard.db3, yet it must go too.
TEST_F(IniStoreTest, ScratchFilesOfKilledImportsAreRemovedBeforeTheFolderIsUsed) {
  const std::string guid = "0A529690-3CF4-4FAC-B5ED-A594453503BA";
  const std::string otherGuid = "1B529690-3CF4-4FAC-B5ED-A594453503BA";
  const std::string abandoned = Path("Halyard.db3." + guid + ".importing");
  const std::string journal = abandoned + "-journal";
  const std::string orphanJournal = Path("jsmith.db3." + otherGuid + ".importing-journal");
  const std::vector<std::string> kept = {Path("notes.importing"), Path("Halyard.db3.importing"),
                                         Path("Halyard.db3.backup"),
                                         Path("Halyard.db3.not-a-guid.importing")};
  for (const std::string& name : {abandoned, journal, orphanJournal}) WriteTextFile(name, "half");
  for (const std::string& name : kept) WriteTextFile(name, "mine");

  // A live import in another process keeps its scratch file.
  int ready[2];
  // The child sends the path of its scratch file through the pipe. As read blocks until the child
  // has written, the store below cannot start before the live file exists.
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(20);  // never outlive a parent that failed
    TImportScratchFile live(Path("Other.db3"));
    (void)!write(ready[1], live.Path().c_str(), live.Path().size());
    // Keeps the scratch object alive until the parent kills the process. The loop is there because
    // pause can return after a signal that was handled.
    for (;;) pause();
  }
  char name[4096] = {};
  const ssize_t length = read(ready[0], name, sizeof name - 1);
  ASSERT_GT(length, 0);
  const std::string live(name, static_cast<std::size_t>(length));

  Start();
  Framework()->Store()->GlobalStore();
  // Looked at while the child still runs, because it is the file of a running import that must be
  // spared. SIGKILL then ends the child without destructors, and waitpid collects it so no zombie
  // remains.
  const bool liveKept = fs::exists(live);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  close(ready[0]);
  close(ready[1]);

  EXPECT_TRUE(liveKept);
  for (const std::string& removed : {abandoned, journal, orphanJournal})
    EXPECT_FALSE(fs::exists(removed)) << removed;
  for (const std::string& other : kept) EXPECT_TRUE(fs::exists(other)) << other;
}

// The references are held across Reload on purpose. They keep the old objects alive, so a new
// object cannot be given an old one's address and the comparison of pointers means what it says.
TEST_F(IniStoreTest, ReloadRenewsOnlyTheGlobalAndUserScopes) {
  Start();
  TRef<IebStore> store = Framework()->Store();
  TRef<IebGlobalStorage> global = store->GlobalStore();
  TRef<iebUserStorage> user = store->UserStore();
  TRef<IebCounterStorage> counter = store->CounterStore();
  TRef<IebStateStorage> state = store->StateStore();
  store->Reload();
  EXPECT_NE(store->GlobalStore(), global);
  EXPECT_NE(store->UserStore(), user);
  EXPECT_EQ(store->CounterStore(), counter);
  EXPECT_EQ(store->StateStore(), state);
  // The old global scope store still works for whoever holds it.
  global->WriteString("S", "K", "old");
  // The text written through the old object is read through the new one, as both work on the same
  // file.
  EXPECT_EQ(store->GlobalStore()->ReadString("S", "K", ""), "old");
}

// Expects the classes to be registered on entry and leaves them registered, since the registrar
// serves the later tests too. One registration answers for "RUNTIME" as well as for "FULL".
TEST_F(IniStoreTest, RegisteredAsTheInstallationStoreForEveryMode) {
  EXPECT_TRUE(Registrar().HaveObject("IebStore", "RUNTIME"));
  UnregisterStoreClasses();
  EXPECT_FALSE(Registrar().HaveObject("IebStore", "ANY"));
  RegisterStoreClasses();
  EXPECT_TRUE(Supports<TebIniStore>(Registrar().CreateObject("IebStore", "FULL", false)));
}

// Whichever SQLite read, write, sync or file operation of the one-time import fails, the store
// afterwards opens and holds all of the old file or none of it, and a store that holds none
// imports it whole on the next open.
TEST_F(IniStoreTest, ImportOfAnOldIniIsAllOrNothingWhateverIOCallFails) {
  Start();
  InstallSQLiteIoFaults();
  const std::string oldIni = Path("Halyard.ini");
  const std::string database = Path("Halyard.db3");
  TRef<TebIniStore> store = MakeRef<TebIniStore>();

  for (bool persistent : {false, true}) {
    SCOPED_TRACE(persistent ? "every call after the failing one fails too" : "one call fails");
    // Restores the state before an import: the old file whole, and no database, journal or kept
    // copy. A leftover database would make the next round open it without importing anything.
    // Removing a file that is not there is no error.
    auto prepare = [&] {
      fs::remove(database);
      fs::remove(database + "-journal");
      fs::remove(oldIni + ".imported");
      WriteTextFile(oldIni, OldIniText());
    };
    prepare();
    // The first function is the import under test and the second judges what it left behind. The
    // count returned is checked at the end, so the test cannot pass without faults having struck.
    const int faults = ForEachIoFault(
        [&] { store->OpenSettingsFile(oldIni); },
        [&](int) {
          // The database's presence under its final name is the dividing line. Since it is moved
          // there complete, finding it means all 4 * 25 = 100 values must be in it, even though
          // the opening itself failed.
          if (fs::exists(database)) {
            // All: the database holds every value, and opens again.
            TDISQLite3IniFile opened(database);
            EXPECT_EQ(ImportedValues(opened), kSections * kKeysPerSection);
          } else {
            // None: the old file is untouched and nothing half-made is left beside it (the
            // write lock's file of an earlier open is no part of the import).
            EXPECT_EQ(ReadTextFile(oldIni), OldIniText());
            for (const std::string& name : FolderEntries())
              EXPECT_TRUE(name == "Halyard.ini" || name == "QDAppClusterID.guid" ||
                          name == "Halyard.db3" + std::string(kSettingsWriteLockFileSuffix))
                  << name;
            // The next open imports it whole.
            std::unique_ptr<TCustomIniFile> reopened = store->OpenSettingsFile(oldIni);
            EXPECT_EQ(ImportedValues(*reopened), kSections * kKeysPerSection);
          }
          // The reopening above has made a database and renamed the old file, so each round must
          // be set up afresh.
          prepare();
        },
        persistent);
    // Many SQLite calls take part: opening, reading the schema, the journal, page writes, syncs.
    EXPECT_GT(faults, 10);
  }
}

}  // namespace
}  // namespace halyard

// The key store: typed values, case-insensitive keys, escaping, deletion, the file locations, two
// writing processes, a machine store that may not be written, and when a store object looks at
// its file again.
#include "platform/KeyStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/StoreNotices.h"
#include "platform/SetAsideFiles.h"
#include "support/ByteSweep.h"
#include "support/IoFaultLoop.h"
#include "support/ScopedEnv.h"
#include "support/ScopedFolder.h"

namespace halyard {
namespace {

std::string FileText(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void PutFile(const std::string& name, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(name).parent_path());
  std::ofstream(name, std::ios::binary) << text;
}

mode_t KeyFileMode(const std::string& name) {
  struct stat info;
  return stat(name.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}

// The clock the store objects measure their recheck interval with; it moves only when a test
// moves it.
std::chrono::nanoseconds gTestNow{std::chrono::hours(1)};

std::chrono::nanoseconds TestClock() { return gTestNow; }

void AdvanceClock(std::chrono::nanoseconds by) { gTestNow += by; }

// Both roots redirected into a fresh temp folder; the store objects' clock stands still.
class KeyStore : public testing::Test {
 protected:
  void SetUp() override {
    SetKeyStoreFiles(userFile, machineFile);
    SetKeyStoreClock(&TestClock);
  }
  void TearDown() override {
    SetKeyStoreClock(nullptr);
    SetKeyStoreFiles("", "");
  }

  ScopedFolder FFolder{"keystore"};
  std::string folder = FFolder.Path();
  std::string userFile = folder + "/home/.config/halyard/registry";
  std::string machineFile = folder + "/etc/halyard/registry";
  TKeyStore user{krCurrentUser};
  TKeyStore machine{krLocalMachine};
};

TEST_F(KeyStore, ValuesOfEveryTypeRoundTripWithTheirTypes) {
  const TKeyBytes blob{0x00, 0xFF, 0x0A, 0x3D};
  user.WriteString("Software\\Quandrel", "developermode", "wqz");
  user.WriteInteger("Software\\Quandrel", "Lowest", INT32_MIN);
  user.WriteInteger("Software\\Quandrel", "Count", 42);
  user.WriteBinary("Software\\Quandrel", "When", blob);
  user.WriteString("Software\\Quandrel", "", "default value");

  TKeyStore reader(krCurrentUser);
  EXPECT_EQ(reader.ReadString("Software\\Quandrel", "developermode"), "wqz");
  EXPECT_EQ(reader.ReadInteger("Software\\Quandrel", "Lowest"), INT32_MIN);
  EXPECT_EQ(reader.FindInteger("Software\\Quandrel", "Count"), 42);
  EXPECT_EQ(reader.ReadBinary("Software\\Quandrel", "When"), blob);
  EXPECT_EQ(reader.ReadString("Software\\Quandrel", ""), "default value");
  EXPECT_EQ(reader.GetValueNames("Software\\Quandrel"),
            (std::vector<std::string>{"developermode", "Lowest", "Count", "When", ""}));

  struct Case {
    const char* name;
    TKeyDataType type;
  };
  const Case types[] = {{"developermode", kdString},
                        {"Count", kdInteger},
                        {"When", kdBinary},
                        {"Missing", kdUnknown}};
  for (const Case& c : types) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(reader.GetDataType("Software\\Quandrel", c.name), c.type);
    EXPECT_EQ(reader.ValueExists("Software\\Quandrel", c.name), c.type != kdUnknown);
  }

  EXPECT_EQ(reader.ReadString("Software\\Quandrel", "Missing", "fallback"), "fallback");
  EXPECT_EQ(reader.ReadInteger("Software\\Nowhere", "Count", -5), -5);
  EXPECT_FALSE(reader.FindString("Software\\Nowhere", "x").has_value());
  try {
    reader.ReadString("Software\\Quandrel", "Count");
    ADD_FAILURE() << "a text read of an integer did not raise";
  } catch (const ERegistryException& e) {
    EXPECT_EQ(e.Message(), "Invalid data type for 'Count'");
  }
  EXPECT_THROW(reader.ReadInteger("Software\\Quandrel", "developermode"), ERegistryException);

  // Writing another type replaces the value in place.
  user.WriteString("Software\\Quandrel", "Count", "now text");
  EXPECT_EQ(reader.GetDataType("Software\\Quandrel", "Count"), kdString);
  EXPECT_EQ(reader.GetValueNames("Software\\Quandrel").size(), 5u);
}

TEST_F(KeyStore, KeysAndNamesCompareWithoutCaseAndKeepTheFirstSpelling) {
  user.WriteString("Software\\Quandrel", "DeveloperMode", "no");
  user.WriteString("SOFTWARE\\QUANDREL\\WinLog", "MaxLogLevel", "Details");
  user.WriteString("\\software\\\\quandrel\\", "DEVELOPERMODE", "wqz");
  user.CreateKey("software\\Archive");

  EXPECT_EQ(user.GetKeyNames(""), std::vector<std::string>{"Software"});
  EXPECT_EQ(user.GetKeyNames("SOFTWARE"), (std::vector<std::string>{"Archive", "Quandrel"}));
  EXPECT_EQ(user.GetKeyNames("Software\\quandrel"), std::vector<std::string>{"WinLog"});
  EXPECT_EQ(user.GetValueNames("software\\quandrel"), std::vector<std::string>{"DeveloperMode"});
  EXPECT_EQ(user.ReadString("Software\\Quandrel", "developermode"), "wqz");
  EXPECT_EQ(user.ReadString("software\\quandrel\\winlog", "maxloglevel"), "Details");
  EXPECT_TRUE(user.KeyExists("SOFTWARE\\ARCHIVE"));
  EXPECT_TRUE(FileText(userFile).find("[Software\\Quandrel\\WinLog]\n") != std::string::npos);
}

TEST_F(KeyStore, NamesAndTextsWithLineBreaksAndMarkupRoundTrip) {
  const std::string awkward[] = {
      "line one\r\nline two",
      "a=b",
      "[Section]",
      "# not a comment",
      "%41 stays %41",
      "",
      "\t",
      "caf\xC3\xA9",
      std::string("nul\0inside", 10),
  };
  for (const std::string& text : awkward) {
    SCOPED_TRACE(text);
    user.WriteString("Odd\\[key]=#1", text + "name", text);
  }
  TKeyStore reader(krCurrentUser);
  EXPECT_EQ(reader.GetKeyNames("Odd"), std::vector<std::string>{"[key]=#1"});
  for (const std::string& text : awkward) {
    SCOPED_TRACE(text);
    EXPECT_EQ(reader.ReadString("Odd\\[key]=#1", text + "name", "missing"), text);
  }
  EXPECT_EQ(reader.GetValueNames("Odd\\[key]=#1").size(), std::size(awkward));

  // The layout itself: one section, one line per value, escapes where needed.
  PutFile(userFile, "");
  user.WriteString("A\\B", "x=y", "1\r\n2");
  user.WriteInteger("A\\B", "n", -1);
  user.WriteBinary("A\\B", "b", {0x01, 0xAB});
  EXPECT_EQ(FileText(userFile),
            "# Halyard key store (UTF-8). Names and texts are %-escaped.\n"
            "[A\\B]\n"
            "x%3dy=sz:1%0d%0a2\n"
            "n=dword:ffffffff\n"
            "b=hex:01ab\n");
}

TEST_F(KeyStore, HandEditedFilesReadDespiteBadLinesAndWindowsLineEnds) {
  PutFile(userFile,
          "# edited by hand\r\n"
          "stray=sz:before any section\r\n"
          "[Software\\Quandrel]\r\n"
          "good=sz:yes\r\n"
          "broken line\r\n"
          "badhex=dword:12\r\n"
          "badescape=sz:%zz\r\n"
          "unknown=qword:00\r\n"
          "[Software\\Quandrel\\WinLog]\r\n"
          "MaxLogLevel=sz:Details\r\n");
  EXPECT_EQ(user.GetValueNames("Software\\Quandrel"), std::vector<std::string>{"good"});
  EXPECT_EQ(user.ReadString("Software\\Quandrel\\WinLog", "MaxLogLevel"), "Details");
  EXPECT_EQ(user.GetValueNames(""), std::vector<std::string>{});
}

// A write gives back only what the store read: the lines it left out (a comment, a value before
// any key, lines that are not well formed, a value set again by a later line) are in a copy kept
// beside the store before the first write replaces it, told once; a store read whole keeps none.
TEST_F(KeyStore, AWriteKeepsTheLinesTheReadingLeftOutInACopyBesideTheStore) {
  const std::string edited =
      "# edited by hand\n"
      "stray=sz:before any section\n"
      "[Software\\Quandrel]\n"
      "good=sz:yes\n"
      "broken line\n"
      "good=sz:again\n";
  PutFile(userFile, edited);
  std::vector<std::string> notices;
  SetStoreNoticeHook([&](const std::string&, const std::string& title, const std::string&) {
    notices.push_back(title);
  });
  user.WriteString("Software\\Quandrel", "added", "1");
  user.WriteString("Software\\Quandrel", "added2", "2");
  SetStoreNoticeHook(nullptr);
  const std::string name = std::filesystem::path(userFile).filename().string();
  const std::string kept = std::filesystem::path(userFile).parent_path().string();
  std::vector<std::string> copies;
  for (const auto& entry : std::filesystem::directory_iterator(kept))
    if (IsSetAsideNameOf(entry.path().filename().string(), name))
      copies.push_back(FileText(entry.path().string()));
  EXPECT_EQ(copies, std::vector<std::string>{edited});
  EXPECT_EQ(notices, std::vector<std::string>{kSetAsideTitle});
  EXPECT_EQ(user.ReadString("Software\\Quandrel", "good"), "again");
  EXPECT_EQ(user.ReadString("Software\\Quandrel", "added"), "1");
}

// The byte sweep of a store file the store wrote: whatever a cut, a flipped byte or a file of
// another kind made of it, one write ends normally and every line the damaged file still holds
// whole is in the written store or in the copy kept beside it.
TEST_F(KeyStore, EveryDamageOfAStoreFileLosesNoLineItHoldsWhole) {
  user.WriteString("Software\\Quandrel", "Name", "Dr 50% O'Neil");
  user.WriteInteger("Software\\Quandrel", "Level", 7);
  user.WriteString("Software\\Quandrel\\WinLog", "MaxLogLevel", "Details");
  const std::string valid = FileText(userFile);
  std::vector<TByteVariant> variants = ByteSweepVariants(valid, {"\n[]=:%#\\", 0}, false);
  for (const TByteVariant& other : OtherKindFiles()) variants.push_back(other);
  const std::string folderOfStore = std::filesystem::path(userFile).parent_path().string();
  const std::string name = std::filesystem::path(userFile).filename().string();
  const auto isRecord = [](std::string_view line) { return !line.empty(); };
  for (const TByteVariant& variant : variants) {
    SCOPED_TRACE(variant.Name);
    for (const auto& entry : std::filesystem::directory_iterator(folderOfStore))
      if (entry.path().filename().string() != name) std::filesystem::remove_all(entry.path());
    PutFile(userFile, variant.Bytes);
    try {
      TKeyStore store(krCurrentUser);
      store.WriteString("Software\\Other", "Added", "x");
    } catch (const std::exception& e) {
      ADD_FAILURE() << "raised " << e.what();
      continue;
    }
    const std::string written = FileText(userFile);
    std::vector<std::string> copies;
    for (const auto& entry : std::filesystem::directory_iterator(folderOfStore))
      if (IsSetAsideNameOf(entry.path().filename().string(), name))
        copies.push_back(FileText(entry.path().string()));
    std::vector<std::string> back;
    for (std::size_t start = 0; start < written.size();) {
      const std::size_t end = written.find('\n', start);
      back.push_back(written.substr(start, end - start));
      start = end + 1;
    }
    const std::vector<std::string> lost =
        LostRecords(WholeRecords(valid, variant.Bytes, '\n', isRecord), back, copies, '\n');
    EXPECT_TRUE(lost.empty()) << "lost " << lost.front();
  }
}

TEST_F(KeyStore, DeletingValuesAndKeys) {
  user.WriteString("Root\\Kept", "a", "1");
  user.WriteString("Root\\Kept", "b", "2");
  user.WriteString("Root\\Gone\\Deeper", "c", "3");

  EXPECT_TRUE(user.DeleteValue("root\\kept", "A"));
  EXPECT_FALSE(user.DeleteValue("root\\kept", "a"));
  EXPECT_FALSE(user.DeleteValue("Root\\Missing", "a"));
  EXPECT_EQ(user.GetValueNames("Root\\Kept"), std::vector<std::string>{"b"});

  EXPECT_TRUE(user.DeleteKey("ROOT\\GONE"));
  EXPECT_FALSE(user.KeyExists("Root\\Gone\\Deeper"));
  EXPECT_FALSE(user.DeleteKey("Root\\Gone"));
  EXPECT_FALSE(user.DeleteKey(""));

  // A key left without values or subkeys still exists.
  EXPECT_TRUE(user.DeleteValue("Root\\Kept", "b"));
  EXPECT_TRUE(user.KeyExists("Root\\Kept"));
  EXPECT_EQ(user.GetKeyNames("Root"), std::vector<std::string>{"Kept"});
}

TEST_F(KeyStore, FirstWriteRemovesTemporaryFilesThatKilledWritersLeft) {
  const std::string storeFolder = folder + "/home/.config/halyard/";
  const std::string leftovers[] = {userFile + ".a1B2c3",  // as earlier versions named them
                                   storeFolder + ".registry.0123456789ab.tmp"};
  const std::string kept[] = {userFile + ".lock",         userFile + ".a1B2c",
                              userFile + ".a1B2c3d",      userFile + ".a1-2c3",
                              storeFolder + "other.a1B2c3", storeFolder + ".registry.0123.tmp",
                              storeFolder + ".registry.0123456789xy.tmp"};
  for (const std::string& name : leftovers) PutFile(name, "[Software\\Quan");
  for (const std::string& name : kept) PutFile(name, "mine");
  user.WriteString("Software\\Quandrel", "developermode", "wqz");
  for (const std::string& name : leftovers) EXPECT_FALSE(std::filesystem::exists(name)) << name;
  for (const std::string& name : kept) EXPECT_TRUE(std::filesystem::exists(name)) << name;
  EXPECT_EQ(user.ReadString("Software\\Quandrel", "developermode"), "wqz");
}

TEST_F(KeyStore, FilesLiveInTheConfigFolderAndUnderEtcUnlessRedirected) {
  SetKeyStoreFiles("", "");
  ScopedEnv config("XDG_CONFIG_HOME", folder + "/xdg");
  {
    ScopedEnv machineUnset("HALYARD_MACHINE_KEYSTORE", std::nullopt);
    EXPECT_EQ(KeyStoreFileName(krLocalMachine), "/etc/halyard/registry");
  }
  {
    // Any user could point a variable at a file holding their own unlock values.
    ScopedEnv machineSet("HALYARD_MACHINE_KEYSTORE", folder + "/machine/registry");
    EXPECT_EQ(KeyStoreFileName(krLocalMachine), "/etc/halyard/registry");
  }
  SetKeyStoreFiles("", folder + "/machine/registry");
  EXPECT_EQ(KeyStoreFileName(krCurrentUser), folder + "/xdg/halyard/registry");
  EXPECT_EQ(KeyStoreFileName(krLocalMachine), folder + "/machine/registry");

  user.WriteString("Software\\Quandrel", "developermode", "wqz");
  machine.WriteString("SOFTWARE\\Quandrel", "CommonDir", "/srv/common");
  // The user's store is private; the machine's is readable by everyone.
  EXPECT_EQ(KeyFileMode(folder + "/xdg/halyard"), 0700u);
  EXPECT_EQ(KeyFileMode(folder + "/xdg/halyard/registry"), 0600u);
  EXPECT_EQ(KeyFileMode(folder + "/machine"), 0755u);
  EXPECT_EQ(KeyFileMode(folder + "/machine/registry"), 0644u);
  EXPECT_EQ(TKeyStore(krLocalMachine).ReadString("software\\quandrel", "commondir"), "/srv/common");
  EXPECT_FALSE(TKeyStore(krCurrentUser).KeyExists("Software\\Quandrel\\CommonDir"));
  EXPECT_FALSE(TKeyStore(krCurrentUser).ValueExists("Software\\Quandrel", "CommonDir"));
}

TEST_F(KeyStore, TwoProcessesWritingAtOnceKeepEachOthersValues) {
  constexpr int kWritesEach = 15;
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  auto writeMany = [](const std::string& prefix) {
    TKeyStore store(krCurrentUser);
    for (int i = 0; i < kWritesEach; ++i)
      store.WriteInteger("Shared", prefix + std::to_string(i), i);
  };
  if (child == 0) {
    close(go[1]);
    char signal;
    int exitCode = read(go[0], &signal, 1) == 1 ? 0 : 2;
    try {
      writeMany("child");
    } catch (...) {
      exitCode = 1;
    }
    _exit(exitCode);
  }
  close(go[0]);
  ASSERT_EQ(write(go[1], "g", 1), 1);
  close(go[1]);
  writeMany("parent");
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  EXPECT_EQ(user.GetValueNames("Shared").size(), 2u * kWritesEach);
  for (int i = 0; i < kWritesEach; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(user.ReadInteger("Shared", "child" + std::to_string(i), -1), i);
    EXPECT_EQ(user.ReadInteger("Shared", "parent" + std::to_string(i), -1), i);
  }
}

TEST_F(KeyStore, MachineStoreThatMayNotBeWrittenRaisesAndLeavesTheUserStoreAlone) {
  struct Case {
    const char* what;
    bool needsNonRoot;
    std::function<void()> prepare;  // makes machineFile unwritable
  };
  const Case cases[] = {
      {"a file where the folder should be", false,
       [&] {
         PutFile(folder + "/blocker", "not a folder");
         machineFile = folder + "/blocker/halyard/registry";
       }},
      {"a folder only administrators may write", true,
       [&] {
         machineFile = folder + "/etc/halyard/registry";
         PutFile(machineFile, "[SOFTWARE\\Quandrel]\nCommonDir=sz:/srv/common\n");
         chmod((folder + "/etc/halyard").c_str(), 0555);
         chmod(machineFile.c_str(), 0444);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsNonRoot && geteuid() == 0) continue;  // root may write anywhere
    c.prepare();
    SetKeyStoreFiles(userFile, machineFile);
    user.WriteString("SOFTWARE\\Quandrel", "CommonDir", "user value");
    std::string userBefore = FileText(userFile);
    std::string machineBefore = FileText(machineFile);
    try {
      machine.WriteString("SOFTWARE\\Quandrel", "CommonDir", "/elsewhere");
      ADD_FAILURE() << "the write did not raise";
    } catch (const EOSError& e) {
      std::string prefix = "Cannot write key store \"" + machineFile + "\". ";
      EXPECT_EQ(e.Message().substr(0, prefix.size()), prefix) << e.Message();
    }
    EXPECT_EQ(FileText(userFile), userBefore);
    EXPECT_EQ(FileText(machineFile), machineBefore);
    EXPECT_EQ(user.ReadString("SOFTWARE\\Quandrel", "CommonDir"), "user value");
    if (!machineBefore.empty()) {
      EXPECT_EQ(machine.ReadString("SOFTWARE\\Quandrel", "CommonDir"), "/srv/common");
    }
  }
}

TEST_F(KeyStore, WriteThatFailsPartWayLeavesTheWholeOldStoreOrTheWholeNewOne) {
  user.WriteString("SOFTWARE\\Quandrel", "Kept", "old");
  const std::string before = FileText(userFile);
  const std::string storeFolder = std::filesystem::path(userFile).parent_path();
  for (bool persistent : {false, true}) {
    SCOPED_TRACE(persistent ? "every call after the failing one fails too" : "one call fails");
    int faults = ForEachIoFault(
        [&] {
          TKeyStore writer(krCurrentUser);
          writer.WriteString("SOFTWARE\\Quandrel", "Added", std::string(70000, 'x'));
        },
        [&](int) {
          const std::string after = FileText(userFile);
          const bool added = after != before;
          EXPECT_EQ(user.ReadString("SOFTWARE\\Quandrel", "Kept"), "old");
          EXPECT_EQ(user.ReadString("SOFTWARE\\Quandrel", "Added"),
                    added ? std::string(70000, 'x') : "");
          EXPECT_EQ(KeyFileMode(userFile), 0600u);
          std::vector<std::string> names;
          for (const auto& entry : std::filesystem::directory_iterator(storeFolder))
            names.push_back(entry.path().filename().string());
          std::sort(names.begin(), names.end());
          EXPECT_EQ(names, (std::vector<std::string>{"registry", "registry.lock"}));
          // Back to the old store for the next round.
          if (added) PutFile(userFile, before);
        },
        persistent);
    EXPECT_GT(faults, 3);
  }
}

}  // namespace
}  // namespace halyard

namespace halyard {

// Edits of the file that this process did not make: in place (same size), and by replacing it.
std::string Edited(const std::string& file, const std::string& from, const std::string& to) {
  std::string text = FileText(file);
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

void EditInPlace(const std::string& file, const std::string& from, const std::string& to) {
  const std::string text = Edited(file, from, to);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

void ReplaceElsewhere(const std::string& file, const std::string& from, const std::string& to) {
  const std::string temporary = file + ".elsewhere";
  PutFile(temporary, Edited(file, from, to));
  std::filesystem::rename(temporary, file);
}

// A store object keeps what it parsed. A change made through any store object of this process is
// seen by the next read; an edit of the file by others is seen once the recheck interval has
// passed since the object last looked, and never later.
TEST_F(KeyStore, AStoreObjectSeesChangesMadeThroughOthersAtOnceAndEditsAfterTheInterval) {
  machine.WriteString("SOFTWARE\\Quandrel", "CommonDir", "/a");
  EXPECT_EQ(machine.ReadString("SOFTWARE\\Quandrel", "CommonDir"), "/a");
  TKeyStore other(krLocalMachine);
  other.WriteString("SOFTWARE\\Quandrel", "CommonDir", "/b");
  EXPECT_EQ(machine.ReadString("SOFTWARE\\Quandrel", "CommonDir"), "/b");
  // A copy of the object, and an object made after the write, see it too.
  TKeyStore copy = machine;
  other.WriteString("SOFTWARE\\Quandrel", "CommonDir", "/B");
  EXPECT_EQ(copy.ReadString("SOFTWARE\\Quandrel", "CommonDir"), "/B");
  EXPECT_EQ(TKeyStore(krLocalMachine).ReadString("SOFTWARE\\Quandrel", "CommonDir"), "/B");

  EditInPlace(machineFile, "/B", "/c");
  EXPECT_EQ(machine.ReadString("SOFTWARE\\Quandrel", "CommonDir"), "/B");
  AdvanceClock(kKeyStoreRecheckInterval);
  EXPECT_EQ(machine.ReadString("SOFTWARE\\Quandrel", "CommonDir"), "/c");
  // A write here makes every object look again, and it sees the edit the write was made over.
  EditInPlace(machineFile, "/c", "/d");
  other.WriteString("SOFTWARE\\Quandrel", "Other", "1");
  EXPECT_EQ(machine.ReadString("SOFTWARE\\Quandrel", "CommonDir"), "/d");

  std::filesystem::remove(machineFile);
  EXPECT_EQ(machine.ReadString("SOFTWARE\\Quandrel", "CommonDir", "gone"), "/d");
  AdvanceClock(kKeyStoreRecheckInterval);
  EXPECT_EQ(machine.ReadString("SOFTWARE\\Quandrel", "CommonDir", "gone"), "gone");
}

// The interval counts from the object's last look at the file, not from the edit, and a file
// found unchanged starts it again.
TEST_F(KeyStore, AnEditIsSeenOnceTheIntervalSinceTheLastLookHasPassed) {
  using std::chrono::milliseconds;
  const milliseconds interval = kKeyStoreRecheckInterval;
  struct Case {
    const char* what;
    milliseconds beforeEdit;  // after the first read
    milliseconds afterEdit;   // before the second read
    bool seen;
  };
  const Case cases[] = {
      {"at once", milliseconds(0), milliseconds(0), false},
      {"just inside the interval", interval / 2, interval / 2 - milliseconds(1), false},
      {"the interval exactly", interval / 2, interval / 2, true},
      {"long after", milliseconds(0), 100 * interval, true},
      {"edited after the interval, read at once", 2 * interval, milliseconds(0), true},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = "v" + std::to_string(round++);
    const std::string after = "w" + before.substr(1);
    TKeyStore reader(krLocalMachine);
    machine.WriteString("SOFTWARE\\Quandrel", "Value", before);
    EXPECT_EQ(reader.ReadString("SOFTWARE\\Quandrel", "Value"), before);
    AdvanceClock(c.beforeEdit);
    ReplaceElsewhere(machineFile, "=sz:" + before, "=sz:" + after);
    AdvanceClock(c.afterEdit);
    EXPECT_EQ(reader.ReadString("SOFTWARE\\Quandrel", "Value"), c.seen ? after : before);
    AdvanceClock(interval);
    EXPECT_EQ(reader.ReadString("SOFTWARE\\Quandrel", "Value"), after);
  }

  // A look that finds the file unchanged starts the interval again.
  TKeyStore reader(krLocalMachine);
  machine.WriteString("SOFTWARE\\Quandrel", "Value", "x1");
  EXPECT_EQ(reader.ReadString("SOFTWARE\\Quandrel", "Value"), "x1");
  AdvanceClock(interval);
  EXPECT_EQ(reader.ReadString("SOFTWARE\\Quandrel", "Value"), "x1");
  AdvanceClock(interval / 2);
  ReplaceElsewhere(machineFile, "=sz:x1", "=sz:y1");
  EXPECT_EQ(reader.ReadString("SOFTWARE\\Quandrel", "Value"), "x1");
  AdvanceClock(interval / 2);
  EXPECT_EQ(reader.ReadString("SOFTWARE\\Quandrel", "Value"), "y1");
  // Pointing the roots at other files makes the next read look, whatever the interval.
  const std::string movedFile = folder + "/moved/registry";
  PutFile(movedFile, "[SOFTWARE\\Quandrel]\nValue=sz:moved\n");
  SetKeyStoreFiles(userFile, movedFile);
  EXPECT_EQ(reader.ReadString("SOFTWARE\\Quandrel", "Value"), "moved");
  ReplaceElsewhere(movedFile, "=sz:moved", "=sz:other");
  SetKeyStoreFiles(userFile, movedFile);
  EXPECT_EQ(reader.ReadString("SOFTWARE\\Quandrel", "Value"), "other");
}

TEST_F(KeyStore, AReadScopeLooksAtTheFileOnceUntilAWriteOrItsEnd) {
  machine.WriteString("SOFTWARE\\Quandrel", "CommonDir", "/a");
  TKeyStore other(krLocalMachine);
  {
    TKeyStoreReadScope scope;
    EXPECT_EQ(machine.ReadString("SOFTWARE\\Quandrel", "CommonDir"), "/a");
    EXPECT_EQ(other.ReadString("SOFTWARE\\Quandrel", "CommonDir"), "/a");
    ReplaceElsewhere(machineFile, "/a", "/b");
    AdvanceClock(kKeyStoreRecheckInterval);
    // Inside the scope the file was looked at already: both objects answer as it was then, even
    // once the interval has passed.
    EXPECT_EQ(machine.ReadString("SOFTWARE\\Quandrel", "CommonDir"), "/a");
    EXPECT_EQ(other.ReadString("SOFTWARE\\Quandrel", "CommonDir"), "/a");
    {
      TKeyStoreReadScope inner;
      EXPECT_EQ(other.ReadString("SOFTWARE\\Quandrel", "CommonDir"), "/a");
    }
    EXPECT_EQ(other.ReadString("SOFTWARE\\Quandrel", "CommonDir"), "/a");
    // A write in the scope is seen by the next read, and so is the change it was made over.
    other.WriteString("SOFTWARE\\Quandrel", "Other", "1");
    EXPECT_EQ(machine.ReadString("SOFTWARE\\Quandrel", "CommonDir"), "/b");
    EXPECT_EQ(machine.ReadString("SOFTWARE\\Quandrel", "Other"), "1");
    ReplaceElsewhere(machineFile, "/b", "/c");
  }
  // Once the scope has ended and the interval has passed, every read looks at the file again.
  EXPECT_EQ(machine.ReadString("SOFTWARE\\Quandrel", "CommonDir"), "/b");
  AdvanceClock(kKeyStoreRecheckInterval);
  EXPECT_EQ(machine.ReadString("SOFTWARE\\Quandrel", "CommonDir"), "/c");
  EXPECT_EQ(other.ReadString("SOFTWARE\\Quandrel", "CommonDir"), "/c");
}

}  // namespace halyard

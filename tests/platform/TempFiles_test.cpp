// The program's temporary and junk folders under the registered base folder, and the system's
// temporary folder and files.
#include "platform/TempFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "core/ebException.h"
#include "platform/Paths.h"
#include "platform/WinTempFiles.h"
#include "support/ScopedEnv.h"
#include "support/ScopedFolder.h"
#include "support/UntrustedFolders.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;

// A base folder made for the test and registered as the base-folder function.
class TempFilesTest : public testing::Test {
 protected:
  // The registered function and the last base folder are kept outside the fixture and outlive a
  // single test. Clearing them before as well as after a test keeps it independent of whatever ran
  // earlier in the process.
  void SetUp() override { FinalizeTempFiles(); }
  void TearDown() override { FinalizeTempFiles(); }

  // The lambda holds its own copy of the path, so the function stays usable after the argument is
  // gone. Registering while another function is assigned raises EQDException, so a test that wants
  // a second base calls FinalizeTempFiles first.
  void RegisterBase(const std::string& folder) {
    RegisterTempBaseDirectoryFunction([folder] { return folder; });
  }

  // As a member it is destroyed after TearDown, when the function that returns its path has
  // already been dropped.
  ScopedFolder FBase;
};

// Runs the body and compares the whole text of the EQDException, not just its type. A body that
// returns normally is recorded as a failure; an exception of another type is not caught here and
// reaches the test framework.
template <typename Body>
void ExpectQDMessage(Body body, const std::string& message) {
  try {
    body();
    ADD_FAILURE() << "no exception, expected: " << message;
  } catch (const EQDException& e) {
    EXPECT_EQ(e.Message(), message);
  }
}

TEST_F(TempFilesTest, RegistersOneFunctionAtATime) {
  RegisterBase(FBase.Path());
  ExpectQDMessage([] { RegisterTempBaseDirectoryFunction([] { return std::string("/x"); }); },
                  "TempFiles Base directory function is already assigned");
  // The refused registration must leave the first function in place.
  EXPECT_EQ(GetTempBaseDirectory(), FBase.Path());

  UnregisterTempBaseDirectoryFunction();
  ExpectQDMessage([] { UnregisterTempBaseDirectoryFunction(); },
                  "TempFiles Base directory function is not assigned or has already been "
                  "registered");
  // A new function may be registered once the old one is gone.
  RegisterTempBaseDirectoryFunction([] { return std::string("/second"); });
  EXPECT_EQ(GetTempBaseDirectory(), "/second");
}

TEST_F(TempFilesTest, KeepsTheLastBaseFolderAfterTheFunctionIsUnregistered) {
  RegisterBase(FBase.Path());
  // Asks for the base once while the function is still registered. The calls after the
  // unregistering have no function to ask and must give the same folder from what was remembered.
  EXPECT_EQ(GetTempBaseDirectory(), FBase.Path());
  UnregisterTempBaseDirectoryFunction();
  EXPECT_EQ(GetTempBaseDirectory(), FBase.Path());
  EXPECT_EQ(GetTempDirectory(), FBase.Path() + "/Temp");
}

TEST_F(TempFilesTest, WithoutABaseFolderUsesTheCurrentDirectory) {
  ScopedCurrentDirectory inBase(FBase.Path());
  // Read back from the system instead of taken from FBase, because the working directory may be
  // spelled differently when the path to it contains a link.
  std::string current = fs::current_path().string();
  EXPECT_EQ(GetTempBaseDirectory(), current);
  EXPECT_EQ(GetTempDirectory(), current + "/Temp");
  EXPECT_TRUE(DirectoryExists(current + "/Temp"));
}

TEST_F(TempFilesTest, MakesTheTempFolderOneLevelDeepOnly) {
  // The slash at the end must not be doubled: a base of "/b/" gives "/b/Temp", not "/b//Temp".
  RegisterBase(FBase.Path() + "/");
  EXPECT_EQ(GetTempDirectory(), FBase.Path() + "/Temp");
  EXPECT_TRUE(DirectoryExists(FBase.Path() + "/Temp"));
  EXPECT_EQ(GetTempDirectory(), FBase.Path() + "/Temp");  // an existing folder is fine

  FinalizeTempFiles();
  std::string missingBase = FBase.Path() + "/missing";
  RegisterBase(missingBase);
  // Two levels are missing here, the base and its Temp folder. Only the last level may be made, so
  // the call raises and the base stays absent.
  ExpectQDMessage([] { GetTempDirectory(); }, "Cannot create directory '" + missingBase + "/Temp'");
  EXPECT_FALSE(DirectoryExists(missingBase));
}

TEST_F(TempFilesTest, TheTempFolderIsThisUsersAloneOrRefused) {
  RegisterBase(FBase.Path());
  const std::string temp = FBase.Path() + "/Temp";
  EXPECT_EQ(GetTempDirectory(), temp);
  // The mask leaves the nine read, write and enter bits, so a set-id or sticky bit would not
  // disturb the comparison with 0700.
  EXPECT_EQ(fs::status(temp).permissions() & fs::perms::all, fs::perms::owner_all)
      << "made for this user only";
  const std::string notPrivate =
      "The folder '" + temp + "' is not private to this user: another user owns it or may write "
      "into it";
  const std::string aLink = temp + " is a link";
  const std::string noFolder = temp + " is not a folder";
  fs::create_directories(FBase.Path() + "/elsewhere");
  struct Case {
    const char* Name;
    // Alters the empty 0700 folder that the loop has just made, or puts something else in its
    // place.
    std::function<void()> Plant;
    std::string Refusal;  // empty: used, and made 0700
    bool RootOnly = false;  // only root can give a folder away
  };
  const Case cases[] = {
      {"a folder that others may only read", [&] { ::chmod(temp.c_str(), 0755); }, ""},
      {"a folder that everyone may write into", [&] { ::chmod(temp.c_str(), 0777); }, notPrivate},
      {"a folder that its group may write into", [&] { ::chmod(temp.c_str(), 0770); }, notPrivate},
      {"another user's folder",
       [&] { ASSERT_EQ(::chown(temp.c_str(), 65534, 65534), 0); }, notPrivate, true},
      {"a link to a folder of ours",
       [&] {
         // The name has to be free first, as creating a link over an existing folder would throw.
         fs::remove_all(temp);
         fs::create_directory_symlink(FBase.Path() + "/elsewhere", temp);
       },
       aLink},
      {"a file", [&] {
         fs::remove_all(temp);
         std::ofstream(temp) << "x";
       },
       noFolder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Without root the chown would fail its assertion, so the case is passed over instead of being
    // reported as a failure.
    if (c.RootOnly && ::geteuid() != 0) continue;
    // Each round starts from a new folder whatever the last one left at this name. When that is a
    // link, remove_all deletes the link and does not follow it.
    fs::remove_all(temp);
    ASSERT_EQ(::mkdir(temp.c_str(), 0700), 0);
    c.Plant();
    if (c.Refusal.empty()) {
      EXPECT_EQ(GetTempDirectory(), temp);
      // A folder of this user that others could only read is tightened from 0755 to 0700 by the
      // call above, not refused.
      EXPECT_EQ(fs::status(temp).permissions() & fs::perms::all, fs::perms::owner_all);
    } else {
      ExpectQDMessage([] { GetTempDirectory(); }, c.Refusal);
      // The numbered folders are made inside the same Temp folder, so asking for one must meet the
      // same refusal.
      ExpectQDMessage([] { CreateUniqueTempSubdirectory(); }, c.Refusal);
    }
  }
  fs::remove_all(temp);
}

// Who may change a folder, from the rule alone: this user and root may; anyone else may when they
// own it, or when group or others may write into it, unless root owns it with its sticky bit set.
bool OthersMayChangeFolder(uid_t owner, mode_t mode) {
  // Ownership decides first. An owner can change the mode at will, so a folder of a third user
  // counts as changeable even at 0700.
  if (owner != ::geteuid() && owner != 0) return true;
  // 0755 and 01755 give no write bit to group or others, so they end here.
  if ((mode & (S_IWGRP | S_IWOTH)) == 0) return false;
  // A write bit is set from here on. Root's 01777 gives false, because the sticky bit keeps users
  // from renaming or deleting one another's entries; root's 0777 gives true.
  return !(owner == 0 && (mode & S_ISVTX) != 0);
}

// The data folder "<base>/a/b/data" and the folders above it: each of the three given every owner
// and mode of the sweep in turn; the first folder from the data folder up that others may change
// is the one the refusal names. Root is needed to give a folder away.
TEST_F(TempFilesTest, EveryFolderFromTheDataFolderUpIsTheUsersOrRootsAlone) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
  const std::string a = FBase.Path() + "/a";
  const std::string b = a + "/b";
  const std::string data = b + "/data";
  fs::create_directories(data);
  const uid_t other = 12345;
  const std::vector<std::string> chain = {data, b, a};
  for (const std::string& folder : chain) {
    // The test runs only as root, so the first two owners are both uid 0, and only the third is a
    // different user.
    for (const uid_t owner : {::geteuid(), uid_t{0}, other}) {
      // 0775 and 02775 open the group's write bit, 0757 that of others, 01777 and 01770 combine
      // write bits with the sticky bit, and 01755 has the sticky bit with nothing to write. Three
      // folders, three owners and nine modes make 81 rounds.
      for (const mode_t mode : {0700, 0755, 0775, 0757, 0777, 01777, 01755, 01770, 02775}) {
        // The trace shows the mode in decimal, so 0777 appears as 511.
        SCOPED_TRACE(folder + " owner " + std::to_string(owner) + " mode " +
                     std::to_string(mode));
        // Puts all three folders back to this user and 0700, so that the one changed below is the
        // only one a refusal can name.
        for (const std::string& each : chain) {
          ASSERT_EQ(::chown(each.c_str(), ::geteuid(), ::getegid()), 0);
          ASSERT_EQ(::chmod(each.c_str(), 0700), 0);
        }
        // The owner is set before the mode, since chown may clear set-id bits on some systems and
        // 02775 carries one.
        ASSERT_EQ(::chown(folder.c_str(), owner, ::getegid()), 0);
        ASSERT_EQ(::chmod(folder.c_str(), mode), 0);
        if (OthersMayChangeFolder(owner, mode))
          ExpectQDMessage([&] { CheckFolderChainPrivate(data); },
                          "The folder '" + folder + "' may be changed by another user: it must "
                          "belong to this user or to root and be writable by no one else");
        else
          EXPECT_NO_THROW(CheckFolderChainPrivate(data));
      }
    }
  }
  for (const std::string& each : chain) ::chmod(each.c_str(), 0700);
}

TEST_F(TempFilesTest, ALinkOnTheWayCountsByItsOwnerAndByWhereItLeads) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a link to another user";
  const std::string open = FBase.Path() + "/open";
  const std::string safe = FBase.Path() + "/safe";
  fs::create_directories(open + "/data");
  fs::create_directories(safe + "/data");
  // Set by chmod, because the umask would usually take the write bits out of a mode given at
  // creation.
  ASSERT_EQ(::chmod(open.c_str(), 0777), 0);
  const std::string link = FBase.Path() + "/link";
  const std::string changeable =
      "' may be changed by another user: it must belong to this user or to root and be writable "
      "by no one else";
  struct Case {
    const char* Name;
    std::string Target;
    uid_t Owner;
    std::string Refused;  // the folder named, empty when the chain is safe
  };
  // The second case has an acceptable link and is refused for the folder it leads to; the third
  // leads to an acceptable folder and is refused for the owner of the link itself. The message
  // names whichever of the two is at fault.
  const Case cases[] = {
      {"to a safe folder", safe, ::geteuid(), ""},
      {"to a folder others may write into", open, ::geteuid(), open},
      {"of another user to a safe folder", safe, 12345, link},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Removes the link and not its target. In the first round there is nothing at this name, which
    // fs::remove does not treat as an error.
    fs::remove(link);
    fs::create_directory_symlink(c.Target, link);
    // lchown changes the owner of the link itself; chown would follow it and give away the target
    // folder.
    ASSERT_EQ(::lchown(link.c_str(), c.Owner, ::getegid()), 0);
    if (c.Refused.empty())
      EXPECT_NO_THROW(CheckFolderChainPrivate(link + "/data"));
    else
      ExpectQDMessage([&] { CheckFolderChainPrivate(link + "/data"); },
                      "The folder '" + c.Refused + changeable);
  }
}

// Inside the home folder the chain ends at the home: what lies above it is the system's.
TEST_F(TempFilesTest, TheChainEndsAtTheHomeFolder) {
  const std::string open = FBase.Path() + "/open";
  const std::string home = open + "/home";
  fs::create_directories(home + "/data");
  // Everyone may write into the parent, so the check below would be refused if it went on above
  // HOME.
  ASSERT_EQ(::chmod(open.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(home.c_str(), 0700), 0);
  ScopedEnv env("HOME", home);
  EXPECT_NO_THROW(CheckFolderChainPrivate(home + "/data"));
  // The home folder itself still belongs to the chain, so opening it to everyone gets it refused
  // by name.
  ASSERT_EQ(::chmod(home.c_str(), 0777), 0);
  ExpectQDMessage([&] { CheckFolderChainPrivate(home + "/data"); },
                  "The folder '" + home + "' may be changed by another user: it must belong to "
                  "this user or to root and be writable by no one else");
  // The folder x was not made, and the expected message is about that missing folder, not about
  // the writable one above it.
  ExpectQDMessage([&] { CheckFolderChainPrivate(open + "/x"); },
                  "Cannot create directory '" + open + "/x'");
}

// A folder whose files are trusted by name: the chain private to this user, and the folder itself
// no link even to a private folder. Its mode is left as it is.
TEST_F(TempFilesTest, ATrustedFolderIsOneNoOtherUserMayChangeAndNoLink) {
  const std::string folder = FBase.Path() + "/data/cache";
  fs::create_directories(folder);
  ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
  for (const TUntrustedFolderCase& c : UntrustedFolderCases(folder)) {
    SCOPED_TRACE(c.Name);
    if (c.RootOnly && ::geteuid() != 0) continue;
    c.Plant();
    // With a slash at the end, lstat follows a link. A link at this name is therefore noticed only
    // when the slash is dropped before the check.
    if (c.Refusal.empty())
      EXPECT_NO_THROW(CheckTrustedFolder(folder + "/"));
    else
      ExpectQDMessage([&] { CheckTrustedFolder(folder + "/"); }, c.Refusal);
    // The cases share one folder, so what Plant changed has to be put back before the next round
    // and before the mode is read after the loop.
    c.Undo();
  }
  // 0755 is accepted and left alone here, whereas the Temp folder would have been tightened to
  // 0700.
  EXPECT_EQ(fs::status(folder).permissions(), fs::perms(0755));
}

TEST_F(TempFilesTest, ThePrivateFolderOpenedIsTheOneChecked) {
  RegisterBase(FBase.Path());
  const std::string temp = GetTempDirectory();
  const TScopedFd opened = OpenPrivateFolder(temp);
  ASSERT_TRUE(opened);
  // The name goes elsewhere; the descriptor still holds the folder that was checked.
  fs::rename(temp, FBase.Path() + "/moved");
  fs::create_directory_symlink(FBase.Path() + "/moved", temp);
  struct stat held {}, moved {};
  ASSERT_EQ(::fstat(opened.Get(), &held), 0);
  ASSERT_EQ(::stat((FBase.Path() + "/moved").c_str(), &moved), 0);
  // The inode number alone is enough, as a rename that succeeds keeps the folder on the same file
  // system.
  EXPECT_EQ(held.st_ino, moved.st_ino);
  // The link leads to the very folder that was opened before and is still refused: what counts is
  // what stands at the name itself, not where it ends up.
  ExpectQDMessage([&] { OpenPrivateFolder(temp); }, temp + " is a link");
}

TEST_F(TempFilesTest, NumberedFoldersAreNewAndDistinctAcrossThreads) {
  RegisterBase(FBase.Path());
  // Eight threads of 25 make 200 folders out of the 1000 names from 0 to 999, so threads can meet
  // on a name while enough names stay free.
  constexpr int kThreads = 8;
  constexpr int kPerThread = 25;
  std::mutex lock;
  std::set<std::string> made;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < kPerThread; ++i) {
        std::string folder = CreateUniqueTempSubdirectory();
        // The guard covers only the set. The folder is made before it is taken, so the threads
        // really compete for names.
        std::lock_guard<std::mutex> guard(lock);
        made.insert(folder);
      }
    });
  for (std::thread& thread : threads) thread.join();

  // Two threads given the same folder would leave one entry between them in the set, so a size of
  // 200 shows that all names differ.
  ASSERT_EQ(made.size(), static_cast<std::size_t>(kThreads * kPerThread));
  for (const std::string& folder : made) {
    std::string prefix = FBase.Path() + "/Temp/";
    ASSERT_EQ(folder.rfind(prefix, 0), 0u) << folder;
    int number = std::stoi(folder.substr(prefix.size()));
    EXPECT_GE(number, 0);
    EXPECT_LE(number, 999);
    // Building the name again from the number rules out spellings that stoi accepts, such as "007"
    // or "7x".
    EXPECT_EQ(folder, prefix + std::to_string(number));
    EXPECT_TRUE(DirectoryExists(folder));
  }
}

TEST_F(TempFilesTest, NumberedFolderSearchEndsWhenEveryNameIsTaken) {
  RegisterBase(FBase.Path());
  std::string temp = GetTempDirectory();
  // Takes the names 0 to 998, which leaves 999 as the only free one.
  for (int number = 0; number < 999; ++number)
    ASSERT_EQ(mkdir((temp + "/" + std::to_string(number)).c_str(), 0777), 0);
  // The one free name is found however the search starts.
  EXPECT_EQ(CreateUniqueTempSubdirectory(), temp + "/999");
  try {
    CreateUniqueTempSubdirectory();
    FAIL() << "expected EQDException";
  } catch (const EQDException& e) {
    // Only the front of the message is compared, since the number that follows it depends on where
    // the search started.
    EXPECT_EQ(e.Message().rfind("Cannot create directory '" + temp + "/", 0), 0u) << e.Message();
  }
}

TEST_F(TempFilesTest, SystemTempFolderComesFromTheEnvironment) {
  struct Case {
    const char* name;
    // An unset variable is a different case from one set to the empty text, and TEMP has to be
    // passed over in both.
    std::optional<std::string> temp, tmp, tmpdir;
    std::string expected;
  };
  const Case cases[] = {
      {"TEMP first", "/from/temp", "/from/tmp", "/from/tmpdir", "/from/temp"},
      {"TMP when TEMP is empty", "", "/from/tmp", "/from/tmpdir", "/from/tmp"},
      {"TMP when TEMP is unset", std::nullopt, "/from/tmp", std::nullopt, "/from/tmp"},
      {"TMPDIR after both", std::nullopt, std::nullopt, "/from/tmpdir/", "/from/tmpdir"},
      {"relative TMPDIR ignored", std::nullopt, std::nullopt, "relative", "/tmp"},
      {"/tmp at last", std::nullopt, std::nullopt, std::nullopt, "/tmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All three variables are fixed in every round, so values set on the machine that runs the
    // test cannot decide the answer.
    ScopedEnv temp("TEMP", c.temp), tmp("TMP", c.tmp), tmpdir("TMPDIR", c.tmpdir);
    EXPECT_EQ(GetSystemTempDirectory(), c.expected);
  }
}

TEST_F(TempFilesTest, WindowsTempPathEndsWithADelimiter) {
  struct Case {
    std::optional<std::string> tmpdir;
    std::string expected;
  };
  // The slash is kept or added here, while GetSystemTempDirectory drops it: "/var/tmp" and
  // "/var/tmp/" both give "/var/tmp/". A relative "tmp" and an unset variable both end at "/tmp/".
  const Case cases[] = {{"/var/tmp", "/var/tmp/"},
                        {"/var/tmp/", "/var/tmp/"},
                        {"tmp", "/tmp/"},
                        {std::nullopt, "/tmp/"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tmpdir.value_or("(unset)"));
    ScopedEnv tmpdir("TMPDIR", c.tmpdir);
    EXPECT_EQ(GetWindowsTempPath(), c.expected);
  }
}

// Passed to GetLocalTempDirectory as its drive check, so that the removable case can be tested
// without such a drive. The path is ignored.
bool AlwaysRemovable(const std::string&) {
  return true;
}
// The opposite answer, with which the folder stays under the registered base.
bool NeverRemovable(const std::string&) {
  return false;
}

TEST_F(TempFilesTest, LocalTempFolderAvoidsRemovableDrives) {
  fs::create_directories(FBase.Path() + "/removable");
  RegisterBase(FBase.Path() + "/removable");
  const std::string systemTemp = FBase.Path() + "/systemtemp";
  fs::create_directories(systemTemp);
  // TEMP comes before TMP and TMPDIR, so this folder is the system's temporary folder whatever
  // else is set.
  ScopedEnv temp("TEMP", systemTemp);
  EXPECT_EQ(GetLocalTempDirectory(NeverRemovable), FBase.Path() + "/removable/Temp");
  // Never the shared system folder itself, but a folder of ours in it that only we can enter.
  const std::string own = systemTemp + "/halyard-" + std::to_string(::geteuid());
  EXPECT_EQ(GetLocalTempDirectory(AlwaysRemovable), own);
  EXPECT_EQ(fs::status(own).permissions() & fs::perms::all, fs::perms::owner_all);
  ::chmod(own.c_str(), 0755);
  // The folder stands at 0755 when this call starts; the next check shows that the call brought it
  // back to 0700.
  EXPECT_EQ(GetLocalTempDirectory(AlwaysRemovable), own) << "an existing folder of ours is used";
  EXPECT_EQ(fs::status(own).permissions() & fs::perms::all, fs::perms::owner_all);
  // One that others could write into may hold what they placed there: it is not used.
  ::chmod(own.c_str(), 0777);
  ExpectQDMessage([] { GetLocalTempDirectory(AlwaysRemovable); },
                  "The folder '" + own +
                      "' is not private to this user: another user owns it or may write into it");
  ::chmod(own.c_str(), 0700);
  // The folder on the removable drive is still made and given by GetTempDirectory.
  EXPECT_EQ(GetTempDirectory(), FBase.Path() + "/removable/Temp");
  // Without a check passed in by the test, the answer may depend on the machine, so only the
  // presence of a path is tested.
  EXPECT_FALSE(GetLocalTempDirectory().empty());
}

TEST_F(TempFilesTest, ALocalTempNamePlacedBySomeoneElseIsRefused) {
  fs::create_directories(FBase.Path() + "/removable");
  RegisterBase(FBase.Path() + "/removable");
  const std::string systemTemp = FBase.Path() + "/systemtemp";
  // The effective user id is part of the name, so users who share the system folder get different
  // names: id 1000 gives "halyard-1000".
  const std::string own = systemTemp + "/halyard-" + std::to_string(::geteuid());
  fs::create_directories(systemTemp);
  fs::create_directories(FBase.Path() + "/elsewhere");
  ScopedEnv temp("TEMP", systemTemp);
  struct Case {
    const char* name;
    std::function<void()> plant;
    std::string refusal;
  };
  const Case cases[] = {
      {"a link to another folder",
       [&] { fs::create_directory_symlink(FBase.Path() + "/elsewhere", own); },
       own + " is a link"},
      {"a file", [&] { std::ofstream(own) << "x"; }, own + " is not a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Nothing stands at this name in the first round, which remove_all accepts; later it clears
    // what the case before planted.
    fs::remove_all(own);
    c.plant();
    ExpectQDMessage([] { GetLocalTempDirectory(AlwaysRemovable); }, c.refusal);
  }
  fs::remove_all(own);
}

TEST_F(TempFilesTest, JunkFolderFromTheEnvironmentIsNeverMade) {
  RegisterBase(FBase.Path());
  std::string junk = FBase.Path() + "/elsewhere/junk";
  ScopedEnv env("JUNK", junk);
  // The path from JUNK comes back as it was given, without a slash added, and the argument that
  // asks for the folder to be made has no effect on it.
  EXPECT_EQ(GetJunkDirectory(true), junk);
  EXPECT_FALSE(fs::exists(junk));
}

TEST_F(TempFilesTest, JunkFolderUnderTheBaseIsMadeOnRequest) {
  RegisterBase(FBase.Path());
  ScopedEnv env("JUNK", std::nullopt);
  std::string expected = FBase.Path() + "/junk/";
  // With false only the name is worked out, and nothing is made on disk.
  EXPECT_EQ(GetJunkDirectory(false), expected);
  EXPECT_FALSE(fs::exists(expected));
  EXPECT_EQ(GetJunkDirectory(true), expected);
  EXPECT_TRUE(DirectoryExists(expected));

  FinalizeTempFiles();
  std::string missingBase = FBase.Path() + "/missing";
  RegisterBase(missingBase);
  // As with the Temp folder, a missing base is not made along the way. The path in the message
  // keeps its closing slash.
  ExpectQDMessage([] { GetJunkDirectory(true); },
                  "Cannot create directory '" + missingBase + "/junk/'");
}

TEST_F(TempFilesTest, TempFilesAreNewEmptyPrivateFilesInTheSystemFolder) {
  ScopedEnv tmpdir("TMPDIR", FBase.Path());
  std::string first = NewTempFileName("hl7");
  std::string second = CreateTempFileName("hl7");
  // The slashes in this prefix would lead out of the folder. They are replaced by underscores, so
  // "../up/" becomes ".._up_" and the file stays directly in the TMPDIR folder.
  std::string unsafe = CreateTempFileName("../up/");
  EXPECT_NE(first, second);
  for (const std::string& file : {first, second, unsafe}) {
    SCOPED_TRACE(file);
    EXPECT_EQ(fs::path(file).parent_path().string(), FBase.Path());
    EXPECT_EQ(fs::path(file).extension().string(), ".tmp");
    struct stat info;
    // Succeeds only if the file is already there: both functions make the file and do not just
    // think up a name.
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_size, 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
  }
  EXPECT_EQ(fs::path(first).filename().string().rfind("hl7", 0), 0u);
  EXPECT_EQ(fs::path(unsafe).filename().string().rfind(".._up_", 0), 0u);
}

TEST_F(TempFilesTest, TempFileInAMissingFolderRaisesTheSystemError) {
  ScopedEnv tmpdir("TMPDIR", FBase.Path() + "/missing");
  // The folder is not made on demand, and the failure arrives as EOSError, not as the EQDException
  // that the Temp and junk folders raise.
  EXPECT_THROW(CreateTempFileName("x"), EOSError);
}

}  // namespace
}  // namespace halyard

// Zip archiving: the age limit, one archive per month, full archives continued in "-001" and
// "-002", the file limit, a failed add continued in "_New" without losing an original, and the
// maintenance task's defaults and folders. Archives are checked with the unzip tool.
#include "routing/ArchiveZIPManager.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>

#include "routing/RoutingTestFixture.h"

namespace halyard {
namespace {
namespace fs = std::filesystem;

// The entry names `unzip -Z1` lists for an archive; empty when it cannot list it.
std::set<std::string> Listed(const std::string& archive) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    execlp("unzip", "unzip", "-Z1", archive.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, got);
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  std::set<std::string> names;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    names.insert(text.substr(start, end - start));
  return names;
}

class ArchiveZIPTest : public TRoutingServiceTest {
 protected:
  // A file of `name` whose last write was at noon of the date.
  std::string Put(const std::string& name, int year, int month, int day) {
    const std::string path = FFolder.File(name);
    std::ofstream(path) << "MSH|^~\\&|" << name << "\r";
    struct tm local {};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = 12;
    local.tm_isdst = -1;
    const struct timespec times[2] = {{mktime(&local), 0}, {mktime(&local), 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
    return path;
  }
  std::unique_ptr<TArchiveManager> Manager() {
    auto manager = std::make_unique<TArchiveManager>(FFolder.Path(), "", "*.*");
    manager->SetClock([this] { return FNow; });
    manager->SetFallbackPauseMs(0);
    return manager;
  }
  std::string Zip(const std::string& name) { return FFolder.Path() + "/ZIPPED/" + name; }
  bool Present(const std::string& name) { return fs::exists(FFolder.File(name)); }

  ScopedFolder FFolder{"zipfolder"};
  TDateTime FNow = EncodeDateTime(2024, 6, 15, 12, 0, 0, 0);
};

TEST_F(ArchiveZIPTest, FilesOfThirtyWholeDaysGoAndYoungerOnesStay) {
  Put("old.hl7", 2024, 5, 16);    // 30 whole days
  Put("young.hl7", 2024, 5, 17);  // 29
  EXPECT_EQ(Manager()->Execute(30, nullptr, 0), 1);
  EXPECT_FALSE(Present("old.hl7"));
  EXPECT_TRUE(Present("young.hl7"));
  EXPECT_EQ(Listed(Zip("202405.zip")), std::set<std::string>{"old.hl7"});
  EXPECT_FALSE(fs::exists(Zip("202405_Temp.zip")));
}

TEST_F(ArchiveZIPTest, EachMonthHasItsArchiveAndLaterRunsAddToIt) {
  Put("a1", 2024, 1, 5);
  Put("a2", 2024, 2, 5);
  Put("a3", 2024, 1, 6);  // the month changes back: January's archive is opened again
  EXPECT_EQ(Manager()->Execute(30, nullptr, 0), 3);
  EXPECT_EQ(Listed(Zip("202401.zip")), (std::set<std::string>{"a1", "a3"}));
  EXPECT_EQ(Listed(Zip("202402.zip")), std::set<std::string>{"a2"});
  Put("a4", 2024, 1, 7);
  EXPECT_EQ(Manager()->Execute(30, nullptr, 0), 1);
  EXPECT_EQ(Listed(Zip("202401.zip")), (std::set<std::string>{"a1", "a3", "a4"}));
  EXPECT_TRUE(fs::is_directory(FFolder.Path() + "/ZIPPED"));
  EXPECT_EQ(std::distance(fs::directory_iterator(FFolder.Path()), fs::directory_iterator()), 1);
}

TEST_F(ArchiveZIPTest, AFullArchiveContinuesInNumberedOnes) {
  for (const char* name : {"f1", "f2"}) Put(name, 2024, 1, 5);
  auto first = Manager();
  first->SetMaxEntries(2);
  EXPECT_EQ(first->Execute(30, nullptr, 0), 2);
  for (const char* name : {"g1", "g2", "g3", "g4", "g5"}) Put(name, 2024, 1, 5);
  auto second = Manager();
  second->SetMaxEntries(2);
  EXPECT_EQ(second->Execute(30, nullptr, 0), 5);
  EXPECT_EQ(Listed(Zip("202401.zip")), (std::set<std::string>{"f1", "f2"}));
  EXPECT_EQ(Listed(Zip("202401-001.zip")), (std::set<std::string>{"g1", "g2"}));
  EXPECT_EQ(Listed(Zip("202401-002.zip")), (std::set<std::string>{"g3", "g4"}));
  EXPECT_EQ(Listed(Zip("202401-003.zip")), std::set<std::string>{"g5"});
}

TEST_F(ArchiveZIPTest, OnlyTheFirstNamesUpToTheLimitAreLookedAt) {
  for (int n = 10; n < 25; ++n) Put("m" + std::to_string(n), 2024, 1, 5);
  TStringList exclude;
  exclude.Add("m11");
  EXPECT_EQ(Manager()->Execute(30, &exclude, 10), 9);
  for (int n = 10; n < 25; ++n) {
    const bool archived = n < 20 && n != 11;
    EXPECT_EQ(Present("m" + std::to_string(n)), !archived) << n;
  }
}

TEST_F(ArchiveZIPTest, AFailedAddGoesToTheNewArchiveAndNoOriginalIsLostOnTheWay) {
  for (const char* name : {"a", "b", "c"}) Put(name, 2024, 1, 5);
  auto manager = Manager();
  // "b" fails once in the month's archive; the fallback takes it, and "c" follows it there.
  int failures = 0;
  manager->SetAddFailure([&failures](const std::string& name) {
    return name == "b" && failures++ == 0;
  });
  EXPECT_EQ(manager->Execute(30, nullptr, 0), 3);
  EXPECT_TRUE(Present("a"));  // its working copy was discarded: kept for the next run
  EXPECT_FALSE(Present("b"));
  EXPECT_FALSE(Present("c"));
  EXPECT_EQ(Listed(Zip("202401_New.zip")), (std::set<std::string>{"b", "c"}));
  EXPECT_FALSE(fs::exists(Zip("202401.zip")));
  EXPECT_FALSE(fs::exists(Zip("202401_Temp.zip")));
}

TEST_F(ArchiveZIPTest, TheTaskWritesItsDefaultsAndArchivesBothFolders) {
  TServerMaintenanceTaskManager tasks;
  tasks.RegisterServerMaintenanceTaskClass(MaintenanceTaskClass<TZIPArchiveFilesTask>());
  tasks.SetTiming({[] { return Now(); }, [](TDateTime) { return std::chrono::hours(1); }});
  tasks.Start();
  tasks.Stop();
  EXPECT_EQ(FGlobal->ReadString("ServerMaintenance", "TZIPArchiveFilesTask", ""), "1");
  EXPECT_EQ(FGlobal->ReadString("ServerMaintenance_TZIPArchiveFilesTask",
                                "File age to Archive (Days)", ""),
            "30");
  EXPECT_EQ(FGlobal->ReadString("ServerMaintenance_TZIPArchiveFilesTask_Times", "7 pm", ""), "1");
  TStringList names;
  tasks.FillFriendlyNames(names, true);
  EXPECT_EQ(names.CommaText(), "\"ZIP Archive Files\"");
  EXPECT_TRUE(TZIPArchiveFilesTask::ValidateEntry("File age to Archive (Days)", "12"));
  EXPECT_FALSE(TZIPArchiveFilesTask::ValidateEntry("File age to Archive (Days)", ""));
  EXPECT_FALSE(TZIPArchiveFilesTask::ValidateEntry("File age to Archive (Days)", "1x"));

  const std::string archive = Base() + "ACTIVE/ARCHIVE/";
  const std::string orphans = Base() + "ORPHAN_ACKS/";
  fs::create_directories(archive);
  fs::create_directories(orphans);
  std::ofstream(archive + "old.hl7") << "MSH";
  std::ofstream(orphans + "old.ack") << "MSH";
  std::ofstream(orphans + "new.ack") << "MSH";
  const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(24 * 40);
  fs::last_write_time(archive + "old.hl7", longAgo);
  fs::last_write_time(orphans + "old.ack", longAgo);
  std::string error;
  EXPECT_TRUE(tasks.ExecuteTaskNow("ZIP Archive Files", error)) << error;
  EXPECT_FALSE(fs::exists(archive + "old.hl7"));
  EXPECT_FALSE(fs::exists(orphans + "old.ack"));
  EXPECT_TRUE(fs::exists(orphans + "new.ack"));
}

}  // namespace
}  // namespace halyard

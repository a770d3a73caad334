// Zip archiving: the age limit, one archive per month, full archives continued in "-001" and
// "-002", the file limit, a failed add continued in "_New" without losing an original, and the
// maintenance task's defaults and folders, and runs cut short (a close interrupted before its
// rename, kills at any point) that lose no message. Archives are checked with the unzip tool, or
// read with libzip where many are read.
#include "routing/ArchiveZIPManager.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <thread>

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

// The entry names of an archive read with libzip, checked for consistency; none when unreadable.
std::optional<std::set<std::string>> Entries(const std::string& archive) {
  int error = 0;
  zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (!zip) return std::nullopt;
  std::set<std::string> names;
  for (zip_int64_t index = 0; index < zip_get_num_entries(zip, 0); ++index)
    names.insert(zip_get_name(zip, static_cast<zip_uint64_t>(index), 0));
  zip_discard(zip);
  return names;
}

// Adds the file at `path` to the archive as `entry`.
void AddToZip(const std::string& archive, const std::string& path, const std::string& entry) {
  int error = 0;
  zip_t* zip = zip_open(archive.c_str(), 0, &error);
  ASSERT_NE(zip, nullptr) << archive;
  zip_source_t* source = zip_source_file(zip, path.c_str(), 0, -1);
  ASSERT_GE(zip_file_add(zip, entry.c_str(), source, 0), 0) << zip_strerror(zip);
  ASSERT_EQ(zip_close(zip), 0);
}

class ArchiveZIPTest : public TRoutingServiceTest {
 protected:
  // A file of `name` whose last write was at noon of the date; a message naming itself unless
  // `bytes` are given.
  std::string Put(const std::string& name, int year, int month, int day,
                  const std::string& bytes = "") {
    const std::string path = FFolder.File(name);
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        << (bytes.empty() ? "MSH|^~\\&|" + name + "\r" : bytes);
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
  // The names the archives of the zip folder hold, working copies left out; an archive that
  // cannot be read fails the test.
  std::set<std::string> Archived() {
    std::set<std::string> names;
    std::error_code none;  // a run killed early may not have made the folder
    for (const fs::directory_entry& item :
         fs::directory_iterator(FFolder.Path() + "/ZIPPED", none)) {
      const std::string name = item.path().filename().string();
      if (item.path().extension() != ".zip" || name.find("_Temp") != std::string::npos) continue;
      const std::optional<std::set<std::string>> entries = Entries(item.path().string());
      if (!entries) ADD_FAILURE() << "unreadable archive " << name;
      else names.insert(entries->begin(), entries->end());
    }
    return names;
  }
  // The messages neither in the folder nor in an archive.
  std::vector<std::string> Lost(const std::set<std::string>& messages) {
    const std::set<std::string> archived = Archived();
    std::vector<std::string> lost;
    for (const std::string& name : messages)
      if (!Present(name) && archived.count(name) == 0) lost.push_back(name);
    return lost;
  }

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

TEST_F(ArchiveZIPTest, ACloseCutShortBeforeItsRenameLosesNothingAtTheNextRun) {
  Put("a", 2024, 1, 5);
  Put("b", 2024, 1, 5);
  EXPECT_EQ(Manager()->Execute(30, nullptr, 0), 2);
  ASSERT_FALSE(Present("a"));
  // A close that removed the archive and was killed before renaming its working copy, which
  // holds the archive and the file added since, whose original is still in the folder.
  Put("z", 2024, 1, 6);
  fs::copy_file(Zip("202401.zip"), Zip("202401_Temp.zip"));
  AddToZip(Zip("202401_Temp.zip"), FFolder.File("z"), "z");
  fs::remove(Zip("202401.zip"));

  EXPECT_EQ(Manager()->Execute(30, nullptr, 0), 1);
  EXPECT_EQ(Listed(Zip("202401.zip")), (std::set<std::string>{"a", "b", "z"}));
  EXPECT_TRUE(Lost({"a", "b", "z"}).empty());
  EXPECT_FALSE(fs::exists(Zip("202401_Temp.zip")));
}

TEST_F(ArchiveZIPTest, AFileTheArchiveHoldsIsDeletedOnlyWhenItHoldsTheSameBytes) {
  struct Case {
    const char* name;
    const char* laterBytes;  // what the folder holds under the archived name at the next run
    std::set<std::string> fallback;
  };
  const Case cases[] = {
      {"deletion cut short", "MSH|^~\\&|c1\r", {}},
      {"a new file of the same name", "MSH|^~\\&|other\r", {"c1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(FFolder.Path() + "/ZIPPED");
    Put("c1", 2024, 1, 5);
    EXPECT_EQ(Manager()->Execute(30, nullptr, 0), 1);
    Put("c1", 2024, 1, 6, c.laterBytes);
    EXPECT_EQ(Manager()->Execute(30, nullptr, 0), 1);
    EXPECT_FALSE(Present("c1"));
    EXPECT_EQ(Listed(Zip("202401.zip")), std::set<std::string>{"c1"});
    EXPECT_EQ(Entries(Zip("202401_New.zip")).value_or(std::set<std::string>{}), c.fallback);
  }
}

TEST_F(ArchiveZIPTest, RunsKilledAtAnyPointLoseNoMessage) {
  constexpr int kRounds = 100;
  std::set<std::string> messages;
  std::minstd_rand random(97);
  std::chrono::microseconds longestRun{10000};
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Two new files a round, of three months in turn, so that a run closes archives at many
    // points.
    for (int file = 0; file < 2; ++file) {
      char name[16];
      std::snprintf(name, sizeof name, "r%03d-%d", round, file);
      Put(name, 2024, 1 + round % 3, 5);
      messages.insert(name);
    }
    const auto started = std::chrono::steady_clock::now();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      try {
        auto manager = Manager();
        manager->SetMaxEntries(5);
        manager->Execute(30, nullptr, 0);
      } catch (...) {
        _exit(1);
      }
      _exit(0);
    }
    // Kills at points spread over the length of a whole run, which is learnt as rounds finish
    // (a run grows with the archives and shrinks with the backlog of files).
    std::uniform_int_distribution<long> delay(0, longestRun.count());
    const auto deadline = started + std::chrono::microseconds(delay(random));
    int status = 0;
    pid_t ended = 0;
    while ((ended = waitpid(child, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::microseconds(20));
    if (ended == child) {
      longestRun = std::max(longestRun, std::chrono::duration_cast<std::chrono::microseconds>(
                                            std::chrono::steady_clock::now() - started));
    } else {
      kill(child, SIGKILL);
      ASSERT_EQ(waitpid(child, &status, 0), child);
      longestRun = std::min(longestRun * 6 / 5, std::chrono::microseconds(100000));
    }
    const std::vector<std::string> lost = Lost(messages);
    ASSERT_TRUE(lost.empty()) << lost.size() << " lost, first " << lost.front();
  }
  // A whole run then archives what the cut-short ones left, leaving only the zip folder.
  Manager()->Execute(30, nullptr, 0);
  EXPECT_TRUE(Lost(messages).empty());
  EXPECT_EQ(std::distance(fs::directory_iterator(FFolder.Path()), fs::directory_iterator()), 1);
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

// The setup library: copies of a helper the test starts under a name of its own, counted, left
// alone or ended (SIGTERM first, SIGKILL after the grace time); the log lines; the command line;
// the library's exports.
#include "EndApplication.h"

#include <elf.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"
#include "support/TestServerProcess.h"

namespace halyard {
namespace {

std::vector<std::string> LoggedLines;
void RecordLine(const char* text) { LoggedLines.push_back(text); }

// The helper copied under a name no other test process uses, so that parallel tests never find
// (or end) each other's copies.
class SetupLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FName = "hsetup" + std::to_string(::getpid()) + "copy";
    FExecutable = FFolder.File(FName);
    std::filesystem::copy_file(HALYARDSETUP_HELPER, FExecutable);
    std::filesystem::permissions(FExecutable, std::filesystem::perms::owner_all);
    LoggedLines.clear();
  }

  void TearDown() override {
    UnInstallLogProc();
    for (pid_t pid : FStarted) {
      if (pid <= 0) continue;  // reaped already; kill(-1) would reach every process of the user
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }

  // Starts a copy and waits until its signal handling is in place; its marker file's path.
  std::string StartCopy(const std::string& mode = "") {
    std::string marker = FFolder.File("marker" + std::to_string(FStarted.size()));
    std::vector<std::string> argv{FExecutable, marker};
    if (!mode.empty()) argv.push_back(mode);
    FStarted.push_back(SpawnTestProcess(argv, FFolder.File("output")));
    EXPECT_TRUE(WaitUntil([&] { return ReadTestFile(marker) == "ready\n"; }));
    return marker;
  }

  bool Running(pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) == 0; }

  // The exit code of a started copy, or 128 + the signal that ended it.
  int Ended(std::size_t index) {
    int status = WaitForTestProcess(FStarted[index], TestTimeouts::Long());
    FStarted[index] = -1;
    return status;
  }

  ScopedFolder FFolder{"halyardsetup"};
  std::string FName;
  std::string FExecutable;
  std::vector<pid_t> FStarted;
};

TEST_F(SetupLibraryTest, CountsCopiesByNameWithoutTouchingThem) {
  StartCopy();
  StartCopy();
  std::string upper = FName;
  std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
  struct Case {
    std::string Name;
    int Expected;
  };
  const Case cases[] = {
      {FName, 2},
      {upper, 2},                             // bare names ignore ASCII case
      {FExecutable, 2},                       // a path is the resolved executable, exactly
      {FFolder.File(upper), 0},
      {FFolder.Path() + "/../" + FName, 0},
      {FName + "x", 0},
      {"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(FindProcessAndKill(c.Name.c_str(), 0), c.Expected);
  }
  EXPECT_TRUE(Running(FStarted[0]));
  EXPECT_TRUE(Running(FStarted[1]));
}

// Each ended copy's lines, as the installer shows them.
std::vector<std::string> EndedCopyLines(const std::string& name, pid_t pid) {
  std::string id = std::to_string(pid);
  return {"FindProcessAndKill: Current process id" + id,
          "FindProcessAndKill: Attempting to terminate \"" + name + "\", PID = " + id,
          "FindProcessAndKill: OpenProcess successful",
          "FindProcessAndKill: TerminateProcess succeeded. Success"};
}

TEST_F(SetupLibraryTest, KillEndsEveryCopyWithSigtermFirst) {
  std::string first = StartCopy();
  std::string second = StartCopy();
  std::vector<pid_t> pids = FStarted;
  std::sort(pids.begin(), pids.end());
  InstallLogProc(RecordLine);

  EXPECT_EQ(FindProcessAndKill(FName.c_str(), 1), 2);

  EXPECT_EQ(ReadTestFile(first), "ready\nterm\n");
  EXPECT_EQ(ReadTestFile(second), "ready\nterm\n");
  EXPECT_EQ(Ended(0), 0);
  EXPECT_EQ(Ended(1), 0);
  // The walk goes in process-id order.
  std::vector<std::string> expected{"DebugMessageBox: FindProcessAndKill",
                                    "FindProcessAndKill(" + FName + ", True)"};
  for (pid_t pid : pids)
    for (const std::string& line : EndedCopyLines(FName, pid)) expected.push_back(line);
  EXPECT_EQ(LoggedLines, expected);
  EXPECT_EQ(FindProcessAndKill(FName.c_str(), 0), 0);
}

TEST_F(SetupLibraryTest, CopyThatIgnoresSigtermIsKilledAfterTheGraceTime) {
  std::string marker = StartCopy("ignore-term");
  auto started = std::chrono::steady_clock::now();

  EXPECT_EQ(FindProcessAndKill(FExecutable.c_str(), 1), 1);

  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(4900));
  EXPECT_EQ(Ended(0), 128 + SIGKILL);
  EXPECT_EQ(ReadTestFile(marker), "ready\n");
}

// The second copy ends, and its pid is free for another process, while the first is given its
// grace time: it is signalled through the descriptor the walk opened (the process it found has
// ended: nothing else is hit) and counts as ended.
TEST_F(SetupLibraryTest, ACopyThatEndsDuringTheWalkIsNeverLookedUpAgainByItsPid) {
  StartCopy("ignore-term");
  StartCopy();
  if (FStarted[0] > FStarted[1]) GTEST_SKIP() << "the pids wrapped around";
  const pid_t second = FStarted[1];
  InstallLogProc(RecordLine);
  int count = -1;
  std::thread ending([&] { count = FindProcessAndKill(FName.c_str(), 1); });
  // The first copy's grace time is 5 s: the walk is over well before this.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  ::kill(second, SIGKILL);
  EXPECT_EQ(Ended(1), 128 + SIGKILL);
  ending.join();
  EXPECT_EQ(count, 2);
  EXPECT_EQ(Ended(0), 128 + SIGKILL);
  const std::vector<std::string> expected = EndedCopyLines(FName, second);
  ASSERT_GE(LoggedLines.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(LoggedLines.end() - 4, LoggedLines.end()), expected);
}

TEST_F(SetupLibraryTest, NoMatchLogsOnlyTheOpeningLines) {
  InstallLogProc(RecordLine);
  EXPECT_EQ(FindProcessAndKill(FName.c_str(), 1), 0);
  EXPECT_EQ(LoggedLines, (std::vector<std::string>{"DebugMessageBox: FindProcessAndKill",
                                                   "FindProcessAndKill(" + FName + ", True)"}));
}

TEST_F(SetupLibraryTest, CopyOfARemovedExecutableIsStillFound) {
  StartCopy();
  std::filesystem::remove(FExecutable);
  EXPECT_EQ(FindProcessAndKill(FName.c_str(), 0), 1);
  EXPECT_EQ(FindProcessAndKill(FExecutable.c_str(), 1), 1);
  EXPECT_EQ(Ended(0), 0);
}

TEST_F(SetupLibraryTest, TheCallerIsNeverCountedNorEnded) {
  std::string marker = FFolder.File("self");
  FStarted.push_back(SpawnTestProcess({FExecutable, marker, "find-self"}, FFolder.File("output")));
  EXPECT_EQ(Ended(0), 0);
  EXPECT_EQ(ReadTestFile(marker), "0\n");
}

std::vector<std::string> LogProcLines[2];
void RecordFirst(const char* text) { LogProcLines[0].push_back(text); }
void RecordSecond(const char* text) { LogProcLines[1].push_back(text); }

TEST(SetupLibraryLogTest, LogProceduresHearOfTheirRemovalButNotOfTheirInstallation) {
  InstallLogProc(RecordFirst);
  InstallLogProc(RecordSecond);
  UnInstallLogProc();
  FindProcessAndKill("no-such-program-anywhere", 0);
  AcquireDebugPrivilege();

  struct Case {
    int Proc;
    std::vector<std::string> Expected;
  };
  const Case cases[] = {
      {0, {"DebugMessageBox: InstallLogProc"}},
      {1, {"DebugMessageBox: UnInstallLogProc"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Proc);
    EXPECT_EQ(LogProcLines[c.Proc], c.Expected);
  }
}

TEST(SetupLibraryLogTest, AcquireDebugPrivilegeSaysWhetherOthersCanBeEnded) {
  LoggedLines.clear();
  InstallLogProc(RecordLine);
  AcquireDebugPrivilege();
  UnInstallLogProc();
  ASSERT_EQ(LoggedLines.size(), 3u);  // the last is its removal
  EXPECT_EQ(LoggedLines[0], "DebugMessageBox: AcquireDebugPrivilege");
  const std::string mayEnd = "AcquireDebugPrivilege: processes of other users can be ended";
  if (::geteuid() == 0) { EXPECT_EQ(LoggedLines[1], mayEnd); }
  EXPECT_TRUE(LoggedLines[1] == mayEnd ||
              LoggedLines[1] ==
                  "AcquireDebugPrivilege: AdjustTokenPrivileges for SE_DEBUG_NAME failed. "
                  "Operation not permitted")
      << LoggedLines[1];
}

TEST_F(SetupLibraryTest, CommandLineFindsAndEndsCopies) {
  StartCopy();
  StartCopy();
  std::string output = FFolder.File("cli");
  struct Case {
    std::vector<std::string> Arguments;
    int ExitCode;
    std::string LastLine;
  };
  const Case cases[] = {
      {{"find", FName}, 0, "2"},
      {{"kill", FName}, 0, "2"},
      {{"find", FName}, 0, "0"},
      {{"end", FName}, 2, "usage: halyardsetup find|kill NAME"},
      {{"find"}, 2, "usage: halyardsetup find|kill NAME"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Arguments[0]);
    std::filesystem::remove(output);
    std::vector<std::string> argv{HALYARDSETUP_CLI};
    argv.insert(argv.end(), c.Arguments.begin(), c.Arguments.end());
    EXPECT_EQ(WaitForTestProcess(SpawnTestProcess(argv, output), TestTimeouts::Long()),
              c.ExitCode);
    std::string text = ReadTestFile(output);
    ASSERT_FALSE(text.empty());
    text.pop_back();
    EXPECT_EQ(text.substr(text.rfind('\n') + 1), c.LastLine) << text;
  }
  EXPECT_EQ(Ended(0), 0);
  EXPECT_EQ(Ended(1), 0);
}

// The defined global symbols of the library's dynamic symbol table.
std::set<std::string> ExportedSymbols(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::string image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::set<std::string> names;
  if (image.size() < sizeof(Elf64_Ehdr)) return names;
  const auto* header = reinterpret_cast<const Elf64_Ehdr*>(image.data());
  const auto* sections = reinterpret_cast<const Elf64_Shdr*>(image.data() + header->e_shoff);
  for (int index = 0; index < header->e_shnum; ++index) {
    if (sections[index].sh_type != SHT_DYNSYM) continue;
    const char* strings = image.data() + sections[sections[index].sh_link].sh_offset;
    const auto* symbols = reinterpret_cast<const Elf64_Sym*>(image.data() + sections[index].sh_offset);
    std::size_t count = sections[index].sh_size / sizeof(Elf64_Sym);
    for (std::size_t symbol = 0; symbol < count; ++symbol) {
      unsigned char binding = ELF64_ST_BIND(symbols[symbol].st_info);
      if (symbols[symbol].st_shndx == SHN_UNDEF || binding == STB_LOCAL) continue;
      names.insert(strings + symbols[symbol].st_name);
    }
  }
  return names;
}

TEST(SetupLibraryExportsTest, ExportsOnlyTheFourRoutines) {
  EXPECT_EQ(ExportedSymbols(HALYARDSETUP_LIBRARY),
            (std::set<std::string>{"AcquireDebugPrivilege", "FindProcessAndKill",
                                   "InstallLogProc", "UnInstallLogProc"}));
}

}  // namespace
}  // namespace halyard

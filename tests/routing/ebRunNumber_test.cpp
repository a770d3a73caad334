// Run numbers: the first numbers of a practice, practices apart, keys without case, a stored
// value that is no number, the retries and the number that could not be stored, and two
// processes drawing at once, of one user or of two users sharing the installation.
#include "routing/ebRunNumber.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/IoFaultInjection.h"
#include "store/ebIniFiles.h"
#include "core/ebException.h"
#include "support/RunAsUser.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

class RunNumberTest : public ::testing::Test {
 protected:
  ScopedFolder FFolder{"runnumber"};
  std::string FFile = FFolder.File(kRunNumberFileName);
  int FSleeps = 0;
  TRef<TRunNumberManager> FManager = MakeRef<TRunNumberManager>(
      FFile, [this](std::chrono::milliseconds) { ++FSleeps; });

  std::string Stored(const std::string& key) {
    TSafeMemIniFile ini(FFile);
    return ini.ReadString(kRunNumberSection, key, "");
  }
};

TEST_F(RunNumberTest, CountsFromOnePerPracticeAndKeepsTheLastNumberInTheFile) {
  EXPECT_EQ(FManager->RunNumberForPractice("Practice A"), 1);
  EXPECT_EQ(Stored("Practice A"), "1");
  EXPECT_EQ(FManager->RunNumberForPractice("Practice A"), 2);
  EXPECT_EQ(FManager->RunNumberForPractice("Practice B"), 1);
  EXPECT_EQ(FManager->RunNumberForPractice("PRACTICE a"), 3);  // ini keys ignore case
  EXPECT_EQ(Stored("Practice A"), "3");
  EXPECT_EQ(Stored("Practice B"), "1");
  // A new manager (a restart) goes on from the file.
  EXPECT_EQ(MakeRef<TRunNumberManager>(FFile)->RunNumberForPractice("Practice B"), 2);
}

TEST_F(RunNumberTest, AStoredValueThatIsNoNumberStartsAgainAtOne) {
  FFolder.Write(kRunNumberFileName, "[RUN_NUMBER]\nPractice A=seven\n");
  EXPECT_EQ(FManager->RunNumberForPractice("Practice A"), 1);
  EXPECT_EQ(Stored("Practice A"), "1");
}

TEST_F(RunNumberTest, AFailedWriteIsRetriedAndFourFailuresRaiseWithNothingHandedOutTwice) {
  EXPECT_EQ(FManager->RunNumberForPractice("Practice A"), 1);
  ArmIoFault(1, false);  // the next write fails once, the retry stores
  EXPECT_EQ(FManager->RunNumberForPractice("Practice A"), 2);
  EXPECT_EQ(FSleeps, 1);
  EXPECT_EQ(Stored("Practice A"), "2");
  ArmIoFault(1, true);  // a full disk: every write fails
  ExpectRaises<EQDException>([&] { FManager->RunNumberForPractice("Practice A"); },
                             "Run number 3 for Practice A not stored");
  ExpectRaises<EQDException>([&] { FManager->RunNumberForPractice("Practice A"); },
                             "Run number 3 for Practice A not stored");
  DisarmIoFault();
  EXPECT_EQ(FSleeps, 1 + 3 + 3);
  EXPECT_EQ(Stored("Practice A"), "2");  // not advanced
  // Space again: the number that was never handed out is the next one, once.
  EXPECT_EQ(FManager->RunNumberForPractice("Practice A"), 3);
  EXPECT_EQ(FManager->RunNumberForPractice("Practice A"), 4);
}

TEST_F(RunNumberTest, TwoProcessesDrawingAtOnceNeverGetTheSameNumber) {
  constexpr int kDraws = 1000;
  pid_t children[2];
  for (int child = 0; child < 2; ++child) {
    children[child] = fork();
    ASSERT_GE(children[child], 0);
    if (children[child] == 0) {
      std::ofstream out(FFolder.File("drawn" + std::to_string(child)));
      TRef<TRunNumberManager> manager = MakeRef<TRunNumberManager>(FFile);
      for (int draw = 0; draw < kDraws; ++draw)
        out << manager->RunNumberForPractice("Practice A") << '\n';
      out.close();
      _exit(out ? 0 : 1);
    }
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::set<int> numbers;
  for (int child = 0; child < 2; ++child) {
    std::ifstream in(FFolder.File("drawn" + std::to_string(child)));
    for (int number; in >> number;) numbers.insert(number);
  }
  EXPECT_EQ(numbers.size(), 2u * kDraws);
  EXPECT_EQ(*numbers.begin(), 1);
  EXPECT_EQ(*numbers.rbegin(), 2 * kDraws);
  EXPECT_EQ(Stored("Practice A"), std::to_string(2 * kDraws));
}

TEST_F(RunNumberTest, TwoUsersOfAGroupSharedInstallationNeverGetTheSameNumber) {
  if (!CanRunAsOtherUsers()) GTEST_SKIP() << "needs root to become two users";
  // The base folder is shared by the group of two users no test runs as; each has a runtime
  // folder of its own.
  constexpr uid_t kUsers[] = {12345, 12346};
  constexpr gid_t kGroup = 12345;
  constexpr int kDraws = 1000;
  ASSERT_EQ(::chmod(FFolder.Path().c_str(), 02770), 0);
  ASSERT_EQ(::chown(FFolder.Path().c_str(), ::geteuid(), kGroup), 0);
  std::vector<pid_t> children;
  for (int child = 0; child < 2; ++child) {
    const std::string drawn = FFolder.File("drawn" + std::to_string(child));
    auto draw = [&] {
      std::ofstream out(drawn);
      TRef<TRunNumberManager> manager = MakeRef<TRunNumberManager>(FFile);
      for (int number = 0; number < kDraws; ++number)
        out << manager->RunNumberForPractice("Practice A") << '\n';
      out.close();
      if (!out) throw std::runtime_error("not written");
    };
    const std::string runtime = FFolder.File("run" + std::to_string(child));
    children.push_back(RunAsUser(kUsers[child], kGroup, runtime, draw));
  }
  for (pid_t child : children) EXPECT_TRUE(ChildSucceeded(child));
  std::vector<int> numbers;
  for (int child = 0; child < 2; ++child) {
    std::ifstream in(FFolder.File("drawn" + std::to_string(child)));
    for (int number; in >> number;) numbers.push_back(number);
  }
  std::sort(numbers.begin(), numbers.end());
  EXPECT_EQ(numbers.size(), 2u * kDraws);
  EXPECT_EQ(std::adjacent_find(numbers.begin(), numbers.end()), numbers.end())
      << "a number was handed out twice";
  EXPECT_EQ(Stored("Practice A"), std::to_string(2 * kDraws));
  struct stat info {};
  ASSERT_EQ(::stat((FFile + ".lock").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0660u);
}

}  // namespace
}  // namespace halyard

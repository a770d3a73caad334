// Run numbers: the first numbers of a practice, practices apart, keys without case, a stored
// value that is no number, the retries and the logged number that was not stored, and two
// processes drawing at once.
#include "routing/ebRunNumber.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <string>

#include "core/IoFaultInjection.h"
#include "store/ebIniFiles.h"
#include "support/ScopedFolder.h"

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

TEST_F(RunNumberTest, AFailedWriteIsRetriedAndFourFailuresReturnTheUnstoredNumber) {
  EXPECT_EQ(FManager->RunNumberForPractice("Practice A"), 1);
  ArmIoFault(1, false);  // the next write fails once, the retry stores
  EXPECT_EQ(FManager->RunNumberForPractice("Practice A"), 2);
  EXPECT_EQ(FSleeps, 1);
  EXPECT_EQ(Stored("Practice A"), "2");
  ArmIoFault(1, true);  // every write fails
  EXPECT_EQ(FManager->RunNumberForPractice("Practice A"), 3);
  DisarmIoFault();
  EXPECT_EQ(FSleeps, 1 + 3);
  EXPECT_EQ(Stored("Practice A"), "2");  // not advanced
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

}  // namespace
}  // namespace halyard

// The configuration's cross-process lock: one holder at a time, a time-out raising the write-lock
// message, and a lock left by an ended holder taken over.
#include "config/ConfigExclusiveLock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "support/FakeStorage.h"
#include "support/RunAsUser.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"
#include "util/UtilExceptions.h"

namespace halyard {
namespace {

class ConfigExclusiveLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FStorage = MakeRef<TFakeStorage>();
    // The lock file's path is this file name plus a suffix, so the fake storage just needs a name
    // in a folder that exists. Objects with the same file name compete for the same lock.
    FStorage->FileName = FFolder.File("Halyard.db3");
  }
  ScopedFolder FFolder{"configlock"};
  TRef<TFakeStorage> FStorage;
};

TEST_F(ConfigExclusiveLockTest, ASecondHolderWaitsAndTimesOut) {
  TRef<IInterface> held = ConfigExclusiveLock(*FStorage);
  // The second attempt comes from another thread of the same process, so the lock must keep
  // threads apart as well as processes.
  std::thread other([&] {
    ExpectRaises<EHL7PoolOverflow>([&] { ConfigExclusiveLock(*FStorage); },
                                   "Unable to get write lock");
  });
  other.join();
  // Dropping the reference releases the lock, and the next thread can then take it.
  held = nullptr;
  std::thread after([&] { EXPECT_NE(ConfigExclusiveLock(*FStorage), nullptr); });
  after.join();
}

TEST_F(ConfigExclusiveLockTest, ALockLeftByAnEndedProcessIsTakenOver) {
  const pid_t child = ::fork();
  if (child == 0) {
    TRef<IInterface> lock = ConfigExclusiveLock(*FStorage);
    // Leaving through _exit runs no destructors, so the reference to the lock is not released by
    // the program's own code. It also keeps the child from running on into the rest of the tests.
    _exit(0);  // ends without releasing
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(ConfigExclusiveLock(*FStorage), nullptr);
}

TEST_F(ConfigExclusiveLockTest, ProcessesOfTwoUsersOfASharedInstallationTakeTurns) {
  if (!CanRunAsOtherUsers()) GTEST_SKIP() << "needs root to become two users";
  // The installation's folder is shared by the group of two users no test runs as.
  constexpr uid_t kFirstUser = 12345;
  constexpr uid_t kSecondUser = 12346;
  constexpr gid_t kGroup = 12345;
  // Mode 02770 gives the group full access and sets the set-group-ID bit, so files created in the
  // folder take its group. Both users can then reach the same lock file.
  ASSERT_EQ(::chmod(FFolder.Path().c_str(), 02770), 0);
  ASSERT_EQ(::chown(FFolder.Path().c_str(), ::geteuid(), kGroup), 0);
  // The pipe is shared with both children, and the order of the letters in it records who held the
  // lock when.
  int steps[2];
  ASSERT_EQ(::pipe(steps), 0);
  auto step = [&](char c) {
    if (::write(steps[1], &c, 1) != 1) throw std::runtime_error("pipe");
  };
  const pid_t first = RunAsUser(kFirstUser, kGroup, FFolder.File("run-first"), [&] {
    TRef<IInterface> lock = ConfigExclusiveLock(*FStorage);
    step('A');
    // The pause keeps the lock held while the second process starts. The letter a is written
    // before the lock goes out of scope, so a B in front of it would mean that both held the lock
    // at once.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    step('a');  // released after this
  });
  char seen = 0;
  // This read blocks until the first process reports that it has the lock, so the second one
  // cannot get there first.
  ASSERT_EQ(::read(steps[0], &seen, 1), 1);
  ASSERT_EQ(seen, 'A');
  const pid_t second = RunAsUser(kSecondUser, kGroup, FFolder.File("run-second"), [&] {
    TRef<IInterface> lock = ConfigExclusiveLock(*FStorage);
    step('B');
  });
  for (pid_t child : {first, second}) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  ::close(steps[1]);
  // The children have ended and the parent's write end is closed, so the loop below reads what is
  // left and then meets the end of the pipe.
  std::string rest;
  while (::read(steps[0], &seen, 1) == 1) rest += seen;
  ::close(steps[0]);
  EXPECT_EQ(rest, "aB") << "the second user's process waits for the first one's lock";
  struct stat info {};
  ASSERT_EQ(::stat((FStorage->FileName + kConfigLockFileSuffix).c_str(), &info), 0);
  // Read and write access for owner and group lets the second user open a lock file that the first
  // one created, while others get none.
  EXPECT_EQ(info.st_mode & 0777, 0660u);
}

}  // namespace
}  // namespace halyard

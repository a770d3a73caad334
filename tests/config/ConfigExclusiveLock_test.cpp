// The configuration's cross-process lock: one holder at a time, a time-out raising the write-lock
// message, and a lock left by an ended holder taken over.
#include "config/ConfigExclusiveLock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "support/FakeStorage.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"
#include "util/UtilExceptions.h"

namespace halyard {
namespace {

class ConfigExclusiveLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FStorage = MakeRef<TFakeStorage>();
    FStorage->FileName = FFolder.File("Halyard.db3");
  }
  ScopedFolder FFolder{"configlock"};
  TRef<TFakeStorage> FStorage;
};

TEST_F(ConfigExclusiveLockTest, ASecondHolderWaitsAndTimesOut) {
  TRef<IInterface> held = ConfigExclusiveLock(*FStorage);
  std::thread other([&] {
    ExpectRaises<EHL7PoolOverflow>([&] { ConfigExclusiveLock(*FStorage); },
                                   "Unable to get write lock");
  });
  other.join();
  held = nullptr;
  std::thread after([&] { EXPECT_NE(ConfigExclusiveLock(*FStorage), nullptr); });
  after.join();
}

TEST_F(ConfigExclusiveLockTest, ALockLeftByAnEndedProcessIsTakenOver) {
  const pid_t child = ::fork();
  if (child == 0) {
    TRef<IInterface> lock = ConfigExclusiveLock(*FStorage);
    _exit(0);  // ends without releasing
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(ConfigExclusiveLock(*FStorage), nullptr);
}

}  // namespace
}  // namespace halyard

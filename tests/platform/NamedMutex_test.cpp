// Mutexes shared with other processes: lock-file names, sharing within the process, exclusion
// of and by another process, abandonment by an ending process or thread, and joining waits.
#include "platform/NamedMutex.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>

#include "support/ScopedEnv.h"
#include "support/ScopedFolder.h"

namespace halyard {
namespace {

constexpr std::uint32_t kBoundMs = 10000;  // reached only if the code under test hangs
constexpr std::uint32_t kShortMs = 20;

// A private runtime folder for the test, removed afterwards.
class NamedMutex : public testing::Test {
 protected:
  // A name no other test run uses.
  static std::string Unique(const std::string& name) {
    return name + "." + std::to_string(getpid()) + "." +
           testing::UnitTest::GetInstance()->current_test_info()->name();
  }

  ScopedFolder FRuntimeFolder{"halyard-namedmutex"};
  std::string FFolder = FRuntimeFolder.Path();

 private:
  ScopedEnv FRuntime{"XDG_RUNTIME_DIR", FFolder};
};

// Another process that takes the lock file the way a holder does (lock, then its mark), tells
// the parent, and on the parent's word ends with or without clearing the mark first. Only
// async-signal-safe calls run in the child.
class THolderProcess {
 public:
  THolderProcess(const std::string& lockFile, bool clearMarkOnExit) {
    int toParent[2], toChild[2];
    if (pipe(toParent) != 0 || pipe(toChild) != 0) std::abort();
    FPid = fork();
    if (FPid == 0) {
      close(toParent[0]);
      close(toChild[1]);
      int file = open(lockFile.c_str(), O_RDWR | O_CREAT, 0600);
      struct flock lock {};
      lock.l_type = F_WRLCK;
      lock.l_whence = SEEK_SET;
      char answer = (file >= 0 && fcntl(file, F_OFD_SETLK, &lock) == 0) ? 'y' : 'n';
      if (answer == 'y' && (ftruncate(file, 0) != 0 || write(file, "1\n", 2) != 2)) answer = 'n';
      if (write(toParent[1], &answer, 1) != 1) _exit(2);
      char go;
      if (read(toChild[0], &go, 1) != 1) _exit(2);
      if (clearMarkOnExit && ftruncate(file, 0) != 0) _exit(2);
      _exit(0);  // the kernel drops the lock with the process
    }
    close(toParent[1]);
    close(toChild[0]);
    FFromChild = toParent[0];
    FToChild = toChild[1];
    char answer = 'n';
    if (read(FFromChild, &answer, 1) != 1) answer = 'n';
    FHolds = answer == 'y';
  }
  ~THolderProcess() { Finish(); }

  bool Holds() const { return FHolds; }
  // Lets the child end and waits for it.
  void Finish() {
    if (FPid <= 0) return;
    char go = 'g';
    if (write(FToChild, &go, 1) != 1) kill(FPid, SIGKILL);
    waitpid(FPid, nullptr, 0);
    close(FToChild);
    close(FFromChild);
    FPid = -1;
  }

 private:
  pid_t FPid = -1;
  int FFromChild = -1;
  int FToChild = -1;
  bool FHolds = false;
};

// Whether another process can take the lock file now (it lets go at once).
bool OtherProcessCanLock(const std::string& lockFile) {
  pid_t pid = fork();
  if (pid == 0) {
    int file = open(lockFile.c_str(), O_RDWR);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    _exit(file >= 0 && fcntl(file, F_OFD_SETLK, &lock) == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(NamedMutex, LockFileNamesStayInsideTheRuntimeFolder) {
  struct Case {
    std::string name;
    std::string file;
  };
  const Case cases[] = {
      {"Global\\Report", "halyard-mutex-Global%5CReport.lock"},
      {"/home/u/.local/share/a b.db3",
       "halyard-mutex-%2Fhome%2Fu%2F.local%2Fshare%2Fa%20b.db3.lock"},
      {"..", "halyard-mutex-...lock"},
      {"%2F", "halyard-mutex-%252F.lock"},  // escapes cannot be forged
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TNamedMutex::LockFilePath(c.name), FFolder + "/" + c.file);
  }
  const std::string longA = TNamedMutex::LockFilePath(std::string(300, 'a'));
  const std::string longB = TNamedMutex::LockFilePath(std::string(299, 'a') + "b");
  EXPECT_NE(longA, longB);
  EXPECT_LE(std::filesystem::path(longA).filename().string().size(), 255u);
}

TEST_F(NamedMutex, SameNameInOneProcessIsOneRecursiveThreadOwnedMutex) {
  const std::string name = Unique("shared");
  TNamedMutex first(name, true);
  EXPECT_EQ(first.dwStatus(), ERROR_SUCCESS);
  TNamedMutex second(name);
  EXPECT_EQ(second.dwStatus(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(first.Handle(), second.Handle());
  EXPECT_EQ(second.Wait(0), WAIT_OBJECT_0);  // the owner again
  std::async(std::launch::async, [&] { EXPECT_EQ(first.Wait(kShortMs), WAIT_TIMEOUT); }).get();
  EXPECT_FALSE(OtherProcessCanLock(TNamedMutex::LockFilePath(name)));
  EXPECT_TRUE(first.Release());
  EXPECT_FALSE(OtherProcessCanLock(TNamedMutex::LockFilePath(name)));
  EXPECT_TRUE(second.Release());
  EXPECT_TRUE(OtherProcessCanLock(TNamedMutex::LockFilePath(name)));
  std::async(std::launch::async, [&] {
    EXPECT_EQ(first.Wait(0), WAIT_OBJECT_0);
    EXPECT_TRUE(first.Release());
  }).get();
}

TEST_F(NamedMutex, WaitsForAnotherProcessAndLearnsHowItLetGo) {
  struct Case {
    bool clearsMark;
    std::uint32_t expected;
  };
  for (const Case& c : {Case{true, WAIT_OBJECT_0}, Case{false, WAIT_ABANDONED_0}}) {
    SCOPED_TRACE(c.clearsMark ? "released" : "ended holding it");
    const std::string name = Unique(c.clearsMark ? "released" : "abandoned");
    TNamedMutex mutex(name);
    THolderProcess holder(TNamedMutex::LockFilePath(name), c.clearsMark);
    ASSERT_TRUE(holder.Holds());
    EXPECT_EQ(mutex.Wait(0), WAIT_TIMEOUT);
    EXPECT_EQ(mutex.Wait(kShortMs), WAIT_TIMEOUT);
    auto waiting = std::async(std::launch::async, [&] {
      std::uint32_t code = mutex.Wait(kBoundMs);
      mutex.Release();
      return code;
    });
    holder.Finish();
    EXPECT_EQ(waiting.get(), c.expected);
    // Released properly now: the next holder is not told of an abandonment.
    EXPECT_EQ(mutex.Wait(0), WAIT_OBJECT_0);
    mutex.Release();
  }
}

TEST_F(NamedMutex, InitialOwnershipIsNotGrantedWhileAnotherProcessHoldsIt) {
  const std::string name = Unique("initial");
  THolderProcess holder(TNamedMutex::LockFilePath(name), true);
  ASSERT_TRUE(holder.Holds());
  TNamedMutex mutex(name, true);
  EXPECT_FALSE(mutex.Release());  // not owned
  holder.Finish();
  EXPECT_EQ(mutex.Wait(kBoundMs), WAIT_OBJECT_0);
  EXPECT_TRUE(mutex.Release());
}

TEST_F(NamedMutex, JoinsWaitsWithOtherObjects) {
  const std::string name = Unique("joined");
  TNamedMutex mutex(name);
  TPxaEvent event(true, false);
  THolderProcess holder(TNamedMutex::LockFilePath(name), true);
  ASSERT_TRUE(holder.Holds());
  EXPECT_EQ(event.WaitforTwo(mutex, false, kShortMs), WAIT_TIMEOUT);
  event.Signal();
  EXPECT_EQ(event.WaitforTwo(mutex, false, 0), WAIT_OBJECT_0);
  EXPECT_EQ(event.WaitforTwo(mutex, true, kShortMs), WAIT_TIMEOUT);  // all: the mutex is missing
  holder.Finish();
  EXPECT_EQ(event.WaitforTwo(mutex, true, kBoundMs), WAIT_OBJECT_0);
  EXPECT_FALSE(OtherProcessCanLock(TNamedMutex::LockFilePath(name)));
  EXPECT_TRUE(mutex.Release());
}

TEST_F(NamedMutex, ThreadThatEndsHoldingItAbandonsItAcrossProcesses) {
  const std::string name = Unique("thread");
  TNamedMutex mutex(name);
  std::thread([&] { EXPECT_EQ(mutex.Wait(0), WAIT_OBJECT_0); }).join();
  EXPECT_TRUE(OtherProcessCanLock(TNamedMutex::LockFilePath(name)));  // let go at thread end
  EXPECT_EQ(mutex.Wait(0), WAIT_ABANDONED_0);
  EXPECT_TRUE(mutex.Release());
  EXPECT_EQ(mutex.Wait(0), WAIT_OBJECT_0);
  EXPECT_TRUE(mutex.Release());
}

TEST_F(NamedMutex, OpeningNeedsAnExistingMutexOrLockFile) {
  const std::string name = Unique("open");
  EXPECT_THROW(TNamedMutex::CreateExisting(name), EOSError);
  {
    TNamedMutex made(name);
    auto opened = TNamedMutex::CreateExisting(name);
    EXPECT_EQ(opened->Handle(), made.Handle());
    EXPECT_EQ(opened->dwStatus(), ERROR_SUCCESS);
  }
  // Gone from this process, but its lock file tells that the name is in use.
  auto reopened = TNamedMutex::CreateExisting(name);
  EXPECT_EQ(reopened->Wait(0), WAIT_OBJECT_0);
  EXPECT_TRUE(reopened->Release());
}

}  // namespace
}  // namespace halyard

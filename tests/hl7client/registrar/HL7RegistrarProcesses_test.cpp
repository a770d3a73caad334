// The HL7 registrar's counters over a settings file on disk that several processes share: no
// number is handed out twice, neither while two processes take numbers at once nor after a
// process is killed between reserving a block and using it. And the class registry makes the
// registrar for the full client.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "config/ConfigObjects.h"
#include "core/ebRegistrar.h"
#include "hl7/RegisterHL7.h"
#include "hl7client/registrar/HL7Registrar.h"
#include "store/DISQLite3ThreadsafeIniFile.h"
#include "store/ebStorageAdapters.h"
#include "support/DiskCounterStore.h"
#include "support/FakeStore.h"
#include "support/TestFramework.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;

// Writes every byte of `data` to `fd`; false on an error.
bool WriteAll(int fd, const void* data, size_t size) {
  const char* at = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t done = ::write(fd, at, size);
    if (done <= 0) return false;
    at += done;
    size -= static_cast<size_t>(done);
  }
  return true;
}

// Reads numbers from `fd` until the writer closes it.
std::vector<std::int64_t> ReadNumbers(int fd) {
  std::vector<std::int64_t> numbers;
  std::int64_t number;
  size_t have = 0;
  char* at = reinterpret_cast<char*>(&number);
  for (;;) {
    const ssize_t got = ::read(fd, at + have, sizeof number - have);
    if (got <= 0) break;
    have += static_cast<size_t>(got);
    if (have == sizeof number) {
      numbers.push_back(number);
      have = 0;
    }
  }
  return numbers;
}

class RegistrarProcessesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FFolder = fs::temp_directory_path() / ("halyard-registrar-" + std::to_string(::getpid()));
    fs::remove_all(FFolder);
    fs::create_directories(FFolder);
    RegisterHL7();
    FStore = MakeRef<TDiskCounterStore>((FFolder / "Halyard.cnt.db3").string());
    TTestServices services;
    services.Store = FStore;
    services.GlobalStorage = FStore->Global();
    StartTestFramework(services);
  }
  void TearDown() override {
    ReleaseFrameworkConfig();
    StopTestFramework();
    std::error_code ignored;
    fs::remove_all(FFolder, ignored);
  }

  // Forks a process that takes `count` decision-support numbers from a registrar of its own and
  // writes each to the pipe it returns the read end of; with `thenWait` it waits, once done, to be
  // killed. The process dies by itself after 60 seconds.
  pid_t TakeNumbers(int count, bool thenWait, int& readEnd, int startGate) {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      ::alarm(60);
      char go;
      if (startGate >= 0 && ::read(startGate, &go, 1) != 1) ::_exit(3);
      int status = 0;
      try {
        auto registrar = MakeRef<THL7Registrar>();
        for (int i = 0; i < count; ++i) {
          const std::int64_t number = registrar->cdsID();
          if (!WriteAll(fds[1], &number, sizeof number)) ::_exit(4);
        }
      } catch (...) {
        status = 2;
      }
      ::close(fds[1]);
      if (thenWait)
        for (;;) ::pause();
      ::_exit(status);
    }
    ::close(fds[1]);
    readEnd = fds[0];
    return pid;
  }

  fs::path FFolder;
  TRef<TDiskCounterStore> FStore;
};

int ExitStatus(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST_F(RegistrarProcessesTest, TwoProcessesTakingNumbersAtOnceNeverShareOne) {
  constexpr int kEach = 3000;  // 30 reservations each
  int gate[2];
  ASSERT_EQ(::pipe(gate), 0);
  int first = -1, second = -1;
  const pid_t a = TakeNumbers(kEach, false, first, gate[0]);
  const pid_t b = TakeNumbers(kEach, false, second, gate[0]);
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  ::close(gate[0]);
  ASSERT_TRUE(WriteAll(gate[1], "gg", 2));
  ::close(gate[1]);
  std::vector<std::int64_t> numbers;
  std::thread reader([&] { numbers = ReadNumbers(first); });
  std::vector<std::int64_t> others = ReadNumbers(second);
  reader.join();
  ::close(first);
  ::close(second);
  EXPECT_EQ(ExitStatus(a), 0);
  EXPECT_EQ(ExitStatus(b), 0);
  ASSERT_EQ(numbers.size(), size_t{kEach});
  ASSERT_EQ(others.size(), size_t{kEach});
  std::set<std::int64_t> seen(numbers.begin(), numbers.end());
  size_t shared = 0;
  for (std::int64_t number : others)
    if (!seen.insert(number).second) ++shared;
  EXPECT_EQ(shared, 0u) << "numbers handed out by both processes";
}

TEST_F(RegistrarProcessesTest, AProcessKilledAfterReservingLosesItsBlockAndNoNumberComesTwice) {
  int readEnd = -1;
  const pid_t victim = TakeNumbers(3, true, readEnd, -1);
  ASSERT_GT(victim, 0);
  std::vector<std::int64_t> taken;
  std::int64_t number;
  // The three numbers are out once three have arrived; the block stays reserved in the file.
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(::read(readEnd, &number, sizeof number), static_cast<ssize_t>(sizeof number));
    taken.push_back(number);
  }
  ::kill(victim, SIGKILL);
  EXPECT_EQ(ExitStatus(victim), 128 + SIGKILL);
  ::close(readEnd);
  EXPECT_EQ(taken, (std::vector<std::int64_t>{1, 2, 3}));

  // A later process starts after the dead one's block.
  int next = -1;
  const pid_t after = TakeNumbers(1, false, next, -1);
  ASSERT_GT(after, 0);
  const std::vector<std::int64_t> later = ReadNumbers(next);
  ::close(next);
  EXPECT_EQ(ExitStatus(after), 0);
  EXPECT_EQ(later, (std::vector<std::int64_t>{101}));
}

TEST(RegistrarClassRegistry, TheFullClientGetsTheHL7Registrar) {
  RegisterHL7();
  TTestServices services;
  TRef<TFakeStore> store = MakeRef<TFakeStore>();
  services.Store = store;
  services.GlobalStorage = store->Global();
  StartTestFramework(services);
  RegisterHL7Registrar();
  {
    TRef<IInterface> made = Registrar().CreateObject("IHL7Registrar", "FULL", false);
    ASSERT_TRUE(made);
    EXPECT_NE(dynamic_cast<THL7Registrar*>(made.get()), nullptr);
  }
  UnregisterHL7Registrar();
  ReleaseFrameworkConfig();
  StopTestFramework();
}

}  // namespace
}  // namespace halyard

// The process's threads as the kernel lists them.
#include "platform/ProcessTasks.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace halyard {
namespace {

TEST(ProcessTasks, ListsTheMainThreadAndARunningNamedThread) {
  std::atomic<pid_t> workerTid{0};
  std::atomic<bool> stop{false};
  std::thread worker([&] {
    pthread_setname_np(pthread_self(), "tasks-test");
    workerTid = ::gettid();
    while (!stop) std::this_thread::yield();
  });
  while (workerTid == 0) std::this_thread::yield();

  std::vector<TProcessTask> tasks = ProcessTasks();
  stop = true;
  worker.join();

  ASSERT_FALSE(tasks.empty());
  EXPECT_TRUE(std::is_sorted(tasks.begin(), tasks.end(),
                             [](const auto& a, const auto& b) { return a.Tid < b.Tid; }));
  EXPECT_EQ(tasks.front().Tid, MainThreadSystemId()) << "the main thread has the lowest id";
  auto found = std::find_if(tasks.begin(), tasks.end(), [&](const TProcessTask& task) {
    return task.Tid == static_cast<std::uint32_t>(workerTid.load());
  });
  ASSERT_NE(found, tasks.end());
  EXPECT_EQ(found->Name, "tasks-test");
  EXPECT_NE(std::string("RSDTtZXIW").find(found->State), std::string::npos) << found->State;
}

TEST(ProcessTasks, OnlyTheThreadThatStartedTheProcessIsTheMainThread) {
  EXPECT_TRUE(IsProcessMainThread());
  EXPECT_EQ(MainThreadSystemId(), static_cast<std::uint32_t>(::getpid()));
  bool onWorker = true;
  std::thread([&] { onWorker = IsProcessMainThread(); }).join();
  EXPECT_FALSE(onWorker);
}

}  // namespace
}  // namespace halyard

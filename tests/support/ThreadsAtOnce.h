// Threads started together, so that their first reads meet.
#pragma once

#include <atomic>
#include <thread>
#include <vector>

namespace halyard {

// Runs body(t) for t in 0 .. count-1, each on a thread of its own, all let go at once once every
// one has started; returns when all have ended.
template <class TBody>
void RunThreadsAtOnce(int count, TBody&& body) {
  std::atomic<int> waiting{count};
  std::vector<std::thread> threads;
  for (int t = 0; t < count; ++t)
    threads.emplace_back([&, t] {
      waiting.fetch_sub(1);
      while (waiting.load() > 0) std::this_thread::yield();
      body(t);
    });
  for (std::thread& thread : threads) thread.join();
}

}  // namespace halyard

// Round-trip times of one benchmark run, reported as the p50 and p99 counters (microseconds) and
// the round trips per second; and the raw POSIX echo round trips that the transport figures are
// measured beside.
#pragma once

#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "support/net/Loopback.h"
#include "support/net/ScriptedPeer.h"

namespace halyard {

class TLatencies {
 public:
  void Add(std::chrono::nanoseconds value) { FValues.push_back(value.count()); }
  void Report(benchmark::State& state) {
    if (FValues.empty()) return;
    std::sort(FValues.begin(), FValues.end());
    auto at = [&](double q) {
      return static_cast<double>(FValues[static_cast<std::size_t>(q * (FValues.size() - 1))]) / 1000.0;
    };
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
    state.counters["round_trips"] =
        benchmark::Counter(static_cast<double>(FValues.size()), benchmark::Counter::kIsRate);
  }

 private:
  std::vector<std::int64_t> FValues;
};

// Round trips of `message` through the raw POSIX echo server (TCP_NODELAY).
inline void RawEchoRoundTrips(benchmark::State& state, const std::string& message) {
  testnet::TEchoServer echo;
  TScopedFd fd = testnet::ConnectLoopback(echo.Port());
  int one = 1;
  setsockopt(fd.Get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  std::string reply(message.size(), '\0');
  TLatencies latencies;
  for (auto _ : state) {
    auto started = std::chrono::steady_clock::now();
    testnet::SendAll(fd.Get(), message);
    std::size_t got = 0;
    while (got < message.size()) {
      ssize_t n = ::recv(fd.Get(), reply.data() + got, message.size() - got, 0);
      if (n <= 0) {
        state.SkipWithError("echo closed");
        return;
      }
      got += static_cast<std::size_t>(n);
    }
    latencies.Add(std::chrono::steady_clock::now() - started);
  }
  latencies.Report(state);
}

}  // namespace halyard

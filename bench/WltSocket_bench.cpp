// The transport's loopback figures: 100-byte round trips through TwltTextConnection beside the
// same round trips over raw POSIX sockets (the reference later transport benchmarks reuse), and
// 64 MiB through write/flush and read_stream.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "BenchLatencies.h"
#include "core/Streams.h"
#include "support/net/Loopback.h"
#include "support/net/ScriptedPeer.h"
#include "wlt/wltTextConnection.h"

namespace halyard {
namespace {

// Round trips time each message separately and report the latencies, while the bulk runs report
// bytes per second for 64 MiB sent one way. In a bulk run a helper thread plays the peer, and the
// listener, the thread and the connection are all made inside the timed loop. The helper uses the
// listener by reference, so it is joined before the iteration ends.
constexpr std::size_t kMessageSize = 100;
// 67,108,864 bytes, or 64 blocks of 1 MiB. Keep it a multiple of the block size: the send loops
// write whole blocks, so any other value would send more than is counted.
constexpr std::int64_t kBulkSize = 64 << 20;

void BM_RawPosixEchoRoundTrip(benchmark::State& state) {
  RawEchoRoundTrips(state, std::string(kMessageSize, 'r'));
}
BENCHMARK(BM_RawPosixEchoRoundTrip)->UseRealTime();

void BM_TextConnectionRoundTrip(benchmark::State& state) {
  testnet::TEchoServer echo;
  TwltTextConnection connection;
  connection.Connect(echo.Host(), echo.Port());
  int one = 1;
  // Turns off Nagle's algorithm, which could hold a small message back until earlier data is
  // acknowledged.
  connection.setsockopt(IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  std::string message(kMessageSize, 't');
  char reply[kMessageSize];
  TLatencies latencies;
  for (auto _ : state) {
    auto started = std::chrono::steady_clock::now();
    connection.write(message);
    // The flush must come before the read: bytes still buffered here would never reach the echo
    // server, and the read would wait for a reply to them.
    connection.flush();
    connection.read_buffer(reply, kMessageSize);
    latencies.Add(std::chrono::steady_clock::now() - started);
  }
  latencies.Report(state);
}
BENCHMARK(BM_TextConnectionRoundTrip)->UseRealTime();

// A stream of `size` bytes that hands out (or takes) bytes without keeping them.
class TNullStream : public TStream {
 public:
  explicit TNullStream(std::int64_t size) : FSize(size) {}
  std::int64_t Read(void* buffer, std::int64_t count) override {
    // Cuts the request to what is left: with size 100 and position 90, a request for 20 gives 10,
    // and at the end the result is 0.
    count = std::min(count, FSize - FPosition);
    std::memset(buffer, 'b', static_cast<std::size_t>(count));
    FPosition += count;
    return count;
  }
  std::int64_t Write(const void*, std::int64_t count) override {
    FPosition += count;
    return count;
  }
  // An offset from the end is added to the size, so -10 on a stream of 100 goes to 90.
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override {
    if (origin == soBeginning) FPosition = offset;
    else if (origin == soCurrent) FPosition += offset;
    else FPosition = FSize + offset;
    return FPosition;
  }
  std::int64_t Size() override { return FSize; }

 private:
  std::int64_t FSize;
  std::int64_t FPosition = 0;
};

void BM_TextConnectionWriteFlush64MiB(benchmark::State& state) {
  std::string block(1 << 20, 'w');
  for (auto _ : state) {
    testnet::TLoopbackListener listener;
    std::thread drain([&] {
      TScopedFd peer = listener.Accept(std::chrono::seconds(10));
      std::vector<char> sink(1 << 20);
      // Ends on 0, when the other side has closed, or on an error.
      while (::recv(peer.Get(), sink.data(), sink.size(), 0) > 0) {
      }
    });
    TwltTextConnection connection;
    connection.Connect(listener.Host(), listener.Port());
    for (std::int64_t sent = 0; sent < kBulkSize; sent += static_cast<std::int64_t>(block.size()))
      connection.write(block);
    connection.flush();
    // Disconnecting before the join is what ends the drain thread's loop; the other way round,
    // both sides would wait for ever. Joining inside the timed part counts the time until the peer
    // has taken the data, not just until it was handed to the socket.
    connection.Disconnect();
    drain.join();
  }
  state.SetBytesProcessed(state.iterations() * kBulkSize);
}
BENCHMARK(BM_TextConnectionWriteFlush64MiB)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_TextConnectionReadStream64MiB(benchmark::State& state) {
  std::string block(1 << 20, 's');
  for (auto _ : state) {
    testnet::TLoopbackListener listener;
    std::thread source([&] {
      TScopedFd peer = listener.Accept(std::chrono::seconds(10));
      for (std::int64_t sent = 0; sent < kBulkSize; sent += static_cast<std::int64_t>(block.size()))
        if (!testnet::SendAll(peer.Get(), block)) break;
    });
    TwltTextConnection connection;
    connection.Connect(listener.Host(), listener.Port());
    TNullStream sink(kBulkSize);
    connection.read_stream(sink, kBulkSize);
    // Joined only after the read, since 64 MiB does not fit in ordinary socket buffers and the
    // source blocks until its bytes are taken.
    source.join();
  }
  state.SetBytesProcessed(state.iterations() * kBulkSize);
}
BENCHMARK(BM_TextConnectionReadStream64MiB)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halyard

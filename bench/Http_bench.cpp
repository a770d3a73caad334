// The HTTP client against the fake messaging server on the loopback: 1 KB POSTs on one kept-alive
// connection and with a new connection each time, and a 5 MB POST answered by 5 MB. Run beside
// BM_RawPosixEchoRoundTrip (bench/WltSocket_bench.cpp) for the raw reference of the same run. The
// fake server copies each body several times, so the bulk exchange is also measured against a lean
// responder that answers from a prepared reply, with raw POSIX calls on the same responder as the
// reference.
#include <benchmark/benchmark.h>

#include <sys/socket.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/Streams.h"
#include "support/net/FakeHttpServer.h"
#include "support/net/Loopback.h"
#include "wlt/wltHTTP.h"

namespace halyard {
namespace {

constexpr std::size_t kSmallBody = 1024;
constexpr std::size_t kLargeBody = 5 * 1000 * 1000;

void PostLoop(benchmark::State& state, bool keepAlive) {
  testnet::TFakeHttpServer server;
  server.On("POST", "/hl7", {testnet::THttpReply::Text(200, "OK", std::string(kSmallBody, 'a'))});
  TwltHTTPClient client;
  client.SetKeepAlive(keepAlive);
  const std::string url = server.Url("/hl7");
  const std::string body(kSmallBody, 'm');
  for (auto _ : state) {
    TStringStream input(body);
    TStringStream output;
    if (client.Post(url, input, output) != 200) {
      state.SkipWithError("POST failed");
      return;
    }
  }
  state.counters["posts_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_HttpPost1KBKeptAlive(benchmark::State& state) {
  PostLoop(state, true);
}
BENCHMARK(BM_HttpPost1KBKeptAlive)->UseRealTime();

void BM_HttpPost1KBNewConnection(benchmark::State& state) {
  PostLoop(state, false);
}
BENCHMARK(BM_HttpPost1KBNewConnection)->UseRealTime();

// Bytes counted both ways: 5 MB sent and 5 MB received per exchange.
// Posts the large body to `url` on one kept-alive client, the reply into `output`, once per
// iteration; bytes counted both ways.
void BulkPostLoop(benchmark::State& state, const std::string& url, TStream& output) {
  TwltHTTPClient client;
  client.SetKeepAlive(true);
  TStringStream input(std::string(kLargeBody, 'p'));
  for (auto _ : state) {
    input.SetPosition(0);
    output.SetSize(0);
    if (client.Post(url, input, output) != 200 || output.Size() != kLargeBody) {
      state.SkipWithError("bulk POST failed");
      return;
    }
  }
  state.SetBytesProcessed(state.iterations() * 2 * static_cast<std::int64_t>(kLargeBody));
}

void BM_HttpPost5MBReply5MB(benchmark::State& state) {
  testnet::TFakeHttpServer server;
  server.On("POST", "/bulk", {testnet::THttpReply::Text(200, "OK", std::string(kLargeBody, 'r'))});
  TStringStream output;
  BulkPostLoop(state, server.Url("/bulk"), output);
}
BENCHMARK(BM_HttpPost5MBReply5MB)->UseRealTime()->Unit(benchmark::kMillisecond);

// Answers every request on one connection at a time with a prepared reply: reads the head, skips
// Content-Length bytes of body, writes the reply in one call.
class TBulkResponder {
 public:
  explicit TBulkResponder(std::string reply) : FReply(std::move(reply)) {
    FThread = std::thread([this] { Run(); });
  }
  ~TBulkResponder() {
    FStop = true;
    FListener.Stop();
    FThread.join();
  }
  int Port() const { return FListener.Port(); }

 private:
  void Run() {
    while (!FStop) {
      TScopedFd peer = FListener.Accept(std::chrono::milliseconds(200));
      if (peer.Get() < 0) continue;
      std::vector<char> block(1 << 20);
      std::string head;
      for (;;) {
        std::size_t end;
        while ((end = head.find("\r\n\r\n")) == std::string::npos) {
          ssize_t n = ::recv(peer.Get(), block.data(), 4096, 0);
          if (n <= 0) goto next;
          head.append(block.data(), static_cast<std::size_t>(n));
        }
        std::size_t at = head.find("Content-Length: ");
        long long left = at == std::string::npos ? 0 : std::stoll(head.substr(at + 16));
        left -= static_cast<long long>(head.size() - end - 4);
        head.clear();
        while (left > 0) {
          ssize_t n = ::recv(peer.Get(), block.data(), block.size(), 0);
          if (n <= 0) goto next;
          left -= n;
        }
        if (!testnet::SendAll(peer.Get(), FReply)) break;
      }
    next:;
    }
  }

  std::string FReply;
  testnet::TLoopbackListener FListener;
  std::atomic<bool> FStop{false};
  std::thread FThread;
};

std::string BulkReply() {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kLargeBody) + "\r\n\r\n" +
         std::string(kLargeBody, 'r');
}

// A stream that takes bytes without keeping them.
class TDiscardStream : public TStream {
 public:
  std::int64_t Read(void*, std::int64_t) override { return 0; }
  std::int64_t Write(const void*, std::int64_t count) override {
    FSize += count;
    return count;
  }
  std::int64_t Seek(std::int64_t, TSeekOrigin) override { return FSize; }
  std::int64_t Size() override { return FSize; }
  void SetSize(std::int64_t size) override { FSize = size; }

 private:
  std::int64_t FSize = 0;
};

void BM_HttpPost5MBLeanResponder(benchmark::State& state) {
  TBulkResponder responder(BulkReply());
  TDiscardStream output;
  BulkPostLoop(state, "http://127.0.0.1:" + std::to_string(responder.Port()) + "/bulk", output);
}
BENCHMARK(BM_HttpPost5MBLeanResponder)->UseRealTime()->Unit(benchmark::kMillisecond);

// The reference: the same request and reply bytes through raw send and recv.
void BM_RawPosixPost5MBLeanResponder(benchmark::State& state) {
  TBulkResponder responder(BulkReply());
  TScopedFd fd = testnet::ConnectLoopback(responder.Port());
  const std::string request =
      "POST /bulk HTTP/1.1\r\nContent-Length: " + std::to_string(kLargeBody) + "\r\n\r\n" +
      std::string(kLargeBody, 'p');
  const std::size_t replySize = BulkReply().size();
  std::vector<char> block(1 << 20);
  for (auto _ : state) {
    if (!testnet::SendAll(fd.Get(), request)) {
      state.SkipWithError("send failed");
      return;
    }
    std::size_t got = 0;
    while (got < replySize) {
      ssize_t n = ::recv(fd.Get(), block.data(), block.size(), 0);
      if (n <= 0) {
        state.SkipWithError("responder closed");
        return;
      }
      got += static_cast<std::size_t>(n);
    }
  }
  state.SetBytesProcessed(state.iterations() * 2 * static_cast<std::int64_t>(kLargeBody));
}
BENCHMARK(BM_RawPosixPost5MBLeanResponder)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halyard

// The HTTP client against the fake messaging server on the loopback: 1 KB POSTs on one kept-alive
// connection and with a new connection each time, and a 5 MB POST answered by 5 MB. Run beside
// BM_RawPosixEchoRoundTrip (bench/WltSocket_bench.cpp) for the raw reference of the same run.
#include <benchmark/benchmark.h>

#include <string>

#include "core/Streams.h"
#include "support/net/FakeHttpServer.h"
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
void BM_HttpPost5MBReply5MB(benchmark::State& state) {
  testnet::TFakeHttpServer server;
  server.On("POST", "/bulk", {testnet::THttpReply::Text(200, "OK", std::string(kLargeBody, 'r'))});
  TwltHTTPClient client;
  client.SetKeepAlive(true);
  const std::string url = server.Url("/bulk");
  TStringStream input(std::string(kLargeBody, 'p'));
  TStringStream output;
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
BENCHMARK(BM_HttpPost5MBReply5MB)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halyard

// HL7 over MLLP on the loopback: 2 KB messages through the MLLP client and listener beside the
// same bytes echoed over raw POSIX sockets, the resident memory of a listener holding 1,000
// idle connections in the synchronous mode (MLLP sessions on pooled threads) and the asynchronous
// mode (line sessions on the I/O threads), with one round trip on each connection, and 1,000
// clients connecting to an MLLP listener at the same moment.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "BenchLatencies.h"
#include "support/net/Loopback.h"
#include "support/net/ScriptedPeer.h"
#include "wlt/AsyncLineEcho.h"
#include "wlt/wltIdHL7.h"
#include "wlt/wltServer.h"

namespace halyard {
namespace {

constexpr int kIdleConnections = 1000;

// A 2 KB HL7 message: segments separated by carriage returns.
std::string HL7Message2K() {
  std::string message = "MSH|^~\\&|HALYARD|CLINIC|LAB|HOSP|20261218093000||ORU^R01|MSG0001|P|2.4\r"
                        "PID|1||123456^^^HOSP^MR||SMITH^JOHN||19700101|M\r";
  int row = 1;
  while (message.size() < 2048 - 64)
    message += "OBX|" + std::to_string(row++) + "|ST|GLU^Glucose||5.4|mmol/L|3.5-7.8|N|||F\r";
  message.resize(2048, 'x');
  return message;
}

long ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

// The threads of this process now.
int ThreadCount() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
  return 0;
}

bool WaitFor(const std::function<bool()>& condition) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// The reference: the same 2 KB echoed by the raw POSIX echo server.
void BM_RawEcho2KRoundTrip(benchmark::State& state) {
  RawEchoRoundTrips(state, "\x0B" + HL7Message2K() + "\x1C\x0D");
}
BENCHMARK(BM_RawEcho2KRoundTrip)->UseRealTime();

// An MLLP listener on 127.0.0.1 that answers every frame with the message itself.
struct TEchoListener {
  TEchoListener() {
    Listener.SetAddress("127.0.0.1");
    Listener.OnReceiveMessage = [](TwltHL7_MLLP&, TwltConnection& connection,
                                   const std::string& msg, bool& handled, std::string& reply) {
      if (!FNoDelaySet(connection)) {
        int one = 1;
        connection.setsockopt(IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      }
      handled = true;
      reply = msg;
    };
    // The benchmarks' clients all come from 127.0.0.1.
    Listener.SetPeerSessionLimit(0);
    Listener.Start();
  }
  // Each connection is set once; a thread-local marker keeps the handler free of locks.
  static bool FNoDelaySet(TwltConnection& connection) {
    thread_local const TwltConnection* last = nullptr;
    bool set = last == &connection;
    last = &connection;
    return set;
  }
  int Port() { return Listener.Server().ServerPort(); }
  TidHL7 Listener;
};

void BM_MllpRoundTrip(benchmark::State& state) {
  TEchoListener listener;
  TidHL7 client;
  client.SetIsListener(false);
  client.SetAddress("127.0.0.1");
  client.SetPort(listener.Port());
  client.Start();
  int one = 1;
  client.Client().Sess()->setsockopt(IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  const std::string message = HL7Message2K();
  std::string response;
  TLatencies latencies;
  for (auto _ : state) {
    auto started = std::chrono::steady_clock::now();
    client.SynchronousSend(message, response);
    latencies.Add(std::chrono::steady_clock::now() - started);
    if (response.size() != message.size()) {
      state.SkipWithError("short reply");
      return;
    }
  }
  latencies.Report(state);
  client.Stop();
}
BENCHMARK(BM_MllpRoundTrip)->UseRealTime();

// Opens the idle connections, measures what they cost, then makes one round trip on each.
void RunIdleConnections(benchmark::State& state, int port, const std::function<int()>& sessions,
                        const std::string& request, const std::string& reply) {
  for (auto _ : state) {
    long before = ResidentBytes();
    std::vector<TScopedFd> clients;
    clients.reserve(kIdleConnections);
    for (int i = 0; i < kIdleConnections; ++i) {
      clients.push_back(testnet::ConnectLoopback(port));
      if (i % 16 == 15 && !WaitFor([&] { return sessions() > i - 4; })) {
        state.SkipWithError("sessions did not start");
        return;
      }
    }
    if (!WaitFor([&] { return sessions() == kIdleConnections; })) {
      state.SkipWithError("sessions did not start");
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    long after = ResidentBytes();
    state.counters["rss_per_connection_KiB"] =
        static_cast<double>(after - before) / kIdleConnections / 1024.0;
    auto started = std::chrono::steady_clock::now();
    for (TScopedFd& client : clients) {
      testnet::SendAll(client.Get(), request);
      if (testnet::RecvExactly(client.Get(), reply.size(), std::chrono::seconds(5)) != reply) {
        state.SkipWithError("bad reply");
        return;
      }
    }
    state.counters["round_trip_each_us"] =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - started)
            .count() /
        kIdleConnections;
    clients.clear();
    WaitFor([&] { return sessions() == 0; });
  }
}

void BM_MllpIdleConnectionsSynchronous(benchmark::State& state) {
  TEchoListener listener;
  const std::string frame = "\x0B" "MSH|^~\\&|IDLE\x1C\x0D";
  RunIdleConnections(
      state, listener.Port(), [&] { return listener.Listener.Server().SessionCount(); }, frame,
      frame);
}
BENCHMARK(BM_MllpIdleConnectionsSynchronous)->UseRealTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// 1,000 clients connect at the same moment (non-blocking connects, all issued before any is
// awaited), then each sends one frame and reads its answer: how long until every connection is
// made and every client answered, how many were, and the resident memory and threads of the
// process at the peak, with every session live.
void BM_MllpSimultaneousConnects(benchmark::State& state) {
  TEchoListener listener;
  const std::string frame = "\x0B" "MSH|^~\\&|BURST\x1C\x0D";
  for (auto _ : state) {
    const long before = ResidentBytes();
    const int threadsBefore = ThreadCount();
    const auto started = std::chrono::steady_clock::now();
    std::vector<TScopedFd> clients = testnet::ConnectLoopbackBurst(
        listener.Port(), std::vector<testnet::TFamily>(kIdleConnections, testnet::TFamily::IPv4),
        std::chrono::seconds(30));
    const auto connected = std::chrono::steady_clock::now();
    int made = 0;
    for (TScopedFd& client : clients)
      if (client && testnet::SendAll(client.Get(), frame)) ++made;
    int answered = 0;
    for (TScopedFd& client : clients)
      if (client && testnet::RecvExactly(client.Get(), frame.size(), std::chrono::seconds(10)) ==
                        frame)
        ++answered;
    const auto done = std::chrono::steady_clock::now();
    WaitFor([&] { return listener.Listener.Server().SessionCount() == answered; });
    state.counters["connected"] = made;
    state.counters["answered"] = answered;
    state.counters["connect_all_ms"] =
        std::chrono::duration<double, std::milli>(connected - started).count();
    state.counters["answer_all_ms"] =
        std::chrono::duration<double, std::milli>(done - started).count();
    state.counters["peak_rss_MiB"] = static_cast<double>(ResidentBytes()) / (1024.0 * 1024.0);
    state.counters["peak_rss_growth_MiB"] =
        static_cast<double>(ResidentBytes() - before) / (1024.0 * 1024.0);
    state.counters["peak_threads"] = ThreadCount();
    state.counters["threads_added"] = ThreadCount() - threadsBefore;
    clients.clear();
    WaitFor([&] { return listener.Listener.Server().SessionCount() == 0; });
  }
}
BENCHMARK(BM_MllpSimultaneousConnects)->UseRealTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LineIdleConnectionsAsynchronous(benchmark::State& state) {
  TwltTCPServer server;
  server.SetDefaultIP("127.0.0.1");
  server.SetAsync(true);
  server.SetSessionClass([](TwltTCPServer& owner, TwltConnection* connection,
                            TwltTransport* listener) -> TwltTCPServerSession* {
    return new TLineEchoSession(owner, connection, listener);
  });
  server.SetActive(true);
  RunIdleConnections(
      state, server.ServerPort(), [&] { return server.SessionCount(); }, "ping\n", "ping\r\n");
}
BENCHMARK(BM_LineIdleConnectionsAsynchronous)->UseRealTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halyard

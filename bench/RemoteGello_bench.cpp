// A remote GELLO run as a person waits for it after "Remote Execute": a 20 KB request and a
// 200 KB gzip reply (with "debugVars" and "debugModel") over TLS to a loopback server in this
// process, from ExecuteGello to Vars ready (p50, p95, p99). Beside it the split: a new TLS
// connection with its handshake (a tiny exchange), the same bytes posted by a bare client of the
// HTTPS stack and inflated without the JSON step, the inflation alone, and the JSON reply into
// rule values without any network.
#include <benchmark/benchmark.h>


#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "../tests/support/ZlibStream.h"
#include "BenchSmoke.h"
#include "cds/runners/ebGelloRemote.h"
#include "core/Streams.h"
#include "json/RegisterJSON.h"
#include "ocl/RegisterOCL.h"
#include "ocl/ebOCLImpl.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RttiPackage.h"
#include "support/net/FakeHttpServer.h"
#include "support/net/TestPKI.h"
#include "wlt/wltCertStorage.h"
#include "wlt/wltHTTP_SB_SSL.h"
#include "wlt/wltHTTP_SB_SSL_Pool.h"

namespace halyard {
namespace {

namespace net = testnet;

// About 200 KB of reply once compressed: variables of several kinds and a class model.
std::string BenchRunReply() {
  std::string vars = R"("#type":"Tuple")";
  std::string types;
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  for (int index = 0; index < 4200; ++index) {
    const std::string name = "v" + std::to_string(index);
    std::string value = "[";
    for (int item = 0; item < 8; ++item)
      value +=
          (item ? "," : "") + std::to_string(next() % 100000) + "." + std::to_string(next() % 1000);
    value += R"(,"text )" + std::to_string(next()) + R"("])";
    vars += ",\"" + name + "\":" + value;
    types += std::string(index ? "," : "") + "\"Any\"";
  }
  auto model = TRTTIGlobals::Create("Server Model");
  for (int package = 0; package < 40; ++package) {
    auto made = MakeRef<TRTTIPackage>("P" + std::to_string(package));
    for (int cls = 0; cls < 10; ++cls) {
      auto aClass = MakeRef<TRTTIClass>("C" + std::to_string(cls) + "_" + std::to_string(next()),
                                        model->Get_Any());
      made->AddMember(TRef<IRTTIElement>(static_cast<IRTTIClass*>(aClass.get())));
    }
    model->AddMember(TRef<IRTTIElement>(static_cast<IRTTIPackage*>(made.get())));
  }
  return R"({"Results":[{"wasSuccessful":true,"result":1,"debugVars":{)" + vars +
         R"(},"debugVarTypes":[)" + types + R"(],"debugModel":)" +
         model->GetasJSON()->GetcompactText() + "}]}";
}

TRef<IwltCertStorage> BenchTrust() {
  TRef<IwltCertStorage> store = MakeRef<TwltMemoryCertStorage>();
  store->Add(TX509Cert(net::TTestPKI::Shared().Root().Cert.get(), nullptr), false);
  return store;
}

struct TRemoteBenchWorld {
  net::TTlsOptions Tls;
  std::unique_ptr<net::TFakeHttpServer> Server;
  std::string Reply = BenchRunReply();
  std::string Gzip = DeflateForTest(Reply, true, Z_DEFAULT_COMPRESSION);
  std::string Code = "-- " + std::string(20 * 1024, 'x') + "\n1";
  TRef<IRTTIGlobals> Caller;
  TRef<IwltCertStorage> Trust = BenchTrust();

  TRemoteBenchWorld() {
    RegisterJSON();
    RegisterOCL();
    CreateOCLRegistry();
    // As the environment's globals are: the registry's System classes, with their values.
    Caller = TRef<IRTTIGlobals>(static_cast<IRTTIGlobals*>(
        TRTTIGlobals::CreateFromImplementation("Caller", OCLRegistry().Globals(), false).get()));
    Server = std::make_unique<net::TFakeHttpServer>(net::TFamily::IPv4, &Tls,
                                                    std::chrono::milliseconds(30000));
    net::THttpReply gz = net::THttpReply::Text(200, "OK", Gzip, "application/json");
    gz.Headers.push_back({"Content-Encoding", "gzip"});
    Server->On("POST", "/g/rest/gellov2/installedmodels",
               {net::THttpReply::Text(200, "OK", R"({"wasSuccessful":true,"names":["System"]})")});
    Server->On("POST", "/g/rest/gellov2/generic", {gz});
    Server->On("GET", "/tiny", {net::THttpReply::Text(200, "OK", "x")});
  }
  static TRemoteBenchWorld& Shared() {
    static TRemoteBenchWorld world;
    return world;
  }
};

void ReportLatencies(benchmark::State& state, std::vector<double>& micros) {
  if (micros.empty()) return;
  std::sort(micros.begin(), micros.end());
  auto at = [&](double q) { return micros[static_cast<std::size_t>(q * (micros.size() - 1))]; };
  state.counters["p50_ms"] = at(0.50) / 1000.0;
  state.counters["p95_ms"] = at(0.95) / 1000.0;
  state.counters["p99_ms"] = at(0.99) / 1000.0;
}

template <class F>
void Timed(benchmark::State& state, F&& step) {
  std::vector<double> micros;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    step();
    micros.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count());
  }
  ReportLatencies(state, micros);
}

// The whole run: request built, posted over a new TLS connection, reply inflated and read.
void BM_RemoteGelloRun(benchmark::State& state) {
  TRemoteBenchWorld& world = TRemoteBenchWorld::Shared();
  auto remote = MakeRef<TGellov2RemoteOverHTTP>();
  remote->SetCACertStorage(world.Trust);
  remote->SetClientCertificateSource([] { return TRef<IwltX509Certificate>(); });
  remote->SetRemoteURL(world.Server->Url("/g"));
  std::string last;
  remote->SetOnDoStatus([&last](const std::string& status) { last = status; });
  Timed(state, [&] {
    remote->SetGlobals(world.Caller);
    remote->ExecuteGello(world.Code, nullptr, nullptr, gello_version_unspecified);
    benchmark::DoNotOptimize(remote->GetVars());
  });
  if (last != kRemoteStatusSuccess) state.SkipWithError(last.c_str());
}

// A new client, TCP connection and TLS handshake with a tiny exchange.
void BM_ConnectionAndHandshake(benchmark::State& state) {
  TRemoteBenchWorld& world = TRemoteBenchWorld::Shared();
  const std::string url = world.Server->Url("/tiny");
  Timed(state, [&] {
    TwltHTTP_SB_SSL client;
    client.SetCACertStorage(world.Trust);
    client.SetKeepAlive(false);
    benchmark::DoNotOptimize(client.Get(url));
  });
}

// The reference: the same request bytes posted by a bare client of the HTTPS stack, the reply
// inflated, no JSON step.
void BM_BareClientPostAndInflate(benchmark::State& state) {
  TRemoteBenchWorld& world = TRemoteBenchWorld::Shared();
  const std::string url = world.Server->Url("/g/rest/gellov2/generic");
  const std::string request =
      R"({"Debug":"V,I","Packages":[],"Requests":[{"RequestId":"1","GelloCode":")" +
      world.Code.substr(0, world.Code.size() - 2) + R"("}]})";
  Timed(state, [&] {
    TwltHTTP_SB_SSL client;
    client.SetCACertStorage(world.Trust);
    client.SetKeepAlive(false);
    client.SetExceptOnError(false);
    client.Request().AcceptEncoding = "deflate,gzip";
    TStringStream input(request);
    TStringStream output;
    client.Post(url, input, output);
    benchmark::DoNotOptimize(InflateRemoteGelloReply(output.DataString(), true));
  });
}

void BM_InflationOnly(benchmark::State& state) {
  TRemoteBenchWorld& world = TRemoteBenchWorld::Shared();
  Timed(state, [&] { benchmark::DoNotOptimize(InflateRemoteGelloReply(world.Gzip, true)); });
  state.counters["reply_kb"] = static_cast<double>(world.Reply.size()) / 1024.0;
  state.counters["gzip_kb"] = static_cast<double>(world.Gzip.size()) / 1024.0;
}

// The reply read into Vars and Globals with no network and no inflation.
class TMemoryTransport : public TebInterfacedObject, public virtual IGelloRemoteTransport {
 public:
  explicit TMemoryTransport(const std::string& reply) : FReply(reply) {}
  int ResponseNo() override { return 200; }
  std::string ResponseText() override { return "OK"; }
  void Post(const std::string&, const std::string&, std::string& reply) override { reply = FReply; }
  void PostRequest() override {}
  std::string PostReply() override { return {}; }

 private:
  const std::string& FReply;
};

class TMemoryRemote : public TGellov2Remote {
 public:
  explicit TMemoryRemote(const std::string& reply) : FReply(reply) {}
  TRef<IGelloRemoteTransport> CreateTransport() override {
    return MakeRef<TMemoryTransport>(FReply);
  }

 private:
  const std::string& FReply;
};

void BM_JSONIntoRuleValues(benchmark::State& state) {
  TRemoteBenchWorld& world = TRemoteBenchWorld::Shared();
  auto remote = MakeRef<TMemoryRemote>(world.Reply);
  remote->SetRemoteURL("memory:");
  Timed(state, [&] {
    remote->SetGlobals(MakeRef<TRTTIGlobals>());
    remote->ExecuteGello("1", nullptr, nullptr, gello_version_unspecified);
    benchmark::DoNotOptimize(remote->GetVars());
  });
}

BENCHMARK(BM_RemoteGelloRun)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(FigureIterations(200))
    ->UseRealTime();
BENCHMARK(BM_ConnectionAndHandshake)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(FigureIterations(200))
    ->UseRealTime();
BENCHMARK(BM_BareClientPostAndInflate)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(FigureIterations(200))
    ->UseRealTime();
BENCHMARK(BM_InflationOnly)->Unit(benchmark::kMillisecond)->Iterations(FigureIterations(200));
BENCHMARK(BM_JSONIntoRuleValues)->Unit(benchmark::kMillisecond)->Iterations(FigureIterations(200));

}  // namespace
}  // namespace halyard

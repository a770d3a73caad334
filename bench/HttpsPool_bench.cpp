// HL7 posts of 3 KB over the pooled HTTPS transport from 1, 4 and 16 threads against one fake
// messaging server on the loopback: transports borrowing kept-alive TLS connections from the
// process's pool, beside the reference of the same posts with a pool that keeps nothing (a new
// client, TCP connection and full TLS handshake for every request).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "BenchFailures.h"
#include "BenchFramework.h"
#include "config/RegisterConfig.h"
#include "connection/HL7HTTPClient.h"
#include "connection/ebHTTPSPoolSingleton.h"
#include "core/Streams.h"
#include "support/TestFramework.h"
#include "support/net/FakeHttpServer.h"
#include "support/net/TestPKI.h"
#include "wlt/wltPKISource.h"

namespace halyard {
namespace {

// Only the root of the test PKI, as the PKI's CA certificates.
class TBenchPKISource : public TebInterfacedObject, public virtual IPKICertificateSource {
 public:
  std::vector<TRef<IPKICertificateEntry>> GetCertificates(TPKICertificateType) override {
    return {};
  }
  std::string DefaultKeyName() override { return {}; }
  void AddCACertificatesTo(const TRef<IwltCertStorage>& storage) override {
    storage->Add(TX509Cert(testnet::TTestPKI::Shared().Root().Cert.get(), nullptr), false);
  }
};

struct TPoolBenchWorld {
  testnet::TTlsOptions Tls;
  std::unique_ptr<testnet::TFakeHttpServer> Server;
  std::string Url;
  std::string Body = std::string(3 * 1024, 'x');

  TPoolBenchWorld() {
    EndEarlierBenchFramework();
    RegisterConfig();
    StartTestFramework();
    TRef<IPKICertificateSource> source = MakeRef<TBenchPKISource>();
    SetPKICertificateSourceAccessor([source] { return source; });
    CreateHTTPSClientPool();
    Server = std::make_unique<testnet::TFakeHttpServer>(testnet::TFamily::IPv4, &Tls,
                                                        std::chrono::milliseconds(30000));
    Server->On("POST", "/hl7", {testnet::THttpReply::Text(200, "OK", "MSA|AA|1")});
    Url = Server->Url("/hl7");
  }
  static TPoolBenchWorld& Shared() {
    static TPoolBenchWorld world;
    return world;
  }
};

void Posts(benchmark::State& state, int poolSize) {
  TPoolBenchWorld& world = TPoolBenchWorld::Shared();
  if (state.thread_index() == 0) GetHTTPSClientPool()->SetPoolSize(poolSize);
  std::int64_t failures = 0;
  for (auto _ : state) {
    TRef<IHttpComs> comms = CreateHttpsComs();
    TStringStream body(world.Body);
    TStringStream reply;
    comms->Post(world.Url, body, reply, 30);
    if (comms->ResponseProperties()->ErrorCode() != 200) ++failures;
  }
  state.counters["posts_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  ReportFailures(state, failures, "posts");
}

void BM_HttpsComsPostPooled(benchmark::State& state) { Posts(state, kHTTPSClientPoolSize); }
void BM_HttpsComsPostNewClientEach(benchmark::State& state) { Posts(state, 0); }

BENCHMARK(BM_HttpsComsPostPooled)->Threads(1)->Threads(4)->Threads(16)->UseRealTime();
BENCHMARK(BM_HttpsComsPostNewClientEach)->Threads(1)->Threads(4)->Threads(16)->UseRealTime();

}  // namespace
}  // namespace halyard

// Enciphered 3 KB HL7 messages sent by the HTTP server kind through the PKI engine to the fake
// messaging server on the loopback (pooled keep-alive connection), from 1 and 4 threads; the
// server opens each request and seals its answer with OpenSSL's CMS functions. Beside it, in the
// same run, the reference: the engine's encipher-and-sign of the same message alone.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "BenchFramework.h"
#include "PKI/PKIEncryptionEngine.h"
#include "PKI/PKIGlobal.h"
#include "PKI/PKIService.h"
#include "PKI/RegisterPKI.h"
#include "config/RegisterConfig.h"
#include "connection/ebHTTPSPoolSingleton.h"
#include "connection/HTTPServers.h"
#include "encrypt/ebEncrypt.h"
#include "hl7/RegisterHL7.h"
#include "json/RegisterJSON.h"
#include "platform/KeyStore.h"
#include "support/FakeStorage.h"
#include "support/FakeStore.h"
#include "support/TestFramework.h"
#include "support/net/FakeHttpServer.h"
#include "support/net/TestCms.h"
#include "support/net/TestPKIKeyring.h"

namespace halyard {
namespace {

using testnet::IssueKeyringCert;
using testnet::TTestCert;

// A key ring the bench made; the process PKI's own open of the settings' ring leaves it alone.
class TBenchRing : public TPKIService {
 public:
  bool Ready = false;
  void OpenKeyRing(const std::string& fileName, const std::string& password) override {
    if (!Ready) TPKIService::OpenKeyRing(fileName, password);
  }
  void CreateKeyRing(const std::string& fileName, const std::string& password) override {
    if (!Ready) TPKIService::CreateKeyRing(fileName, password);
  }
};

TPKIBytes Bytes(const std::string& text) {
  return TPKIBytes(text.begin(), text.end());
}

struct TSendBenchWorld {
  std::unique_ptr<TTestCert> Root = IssueKeyringCert(
      {.CommonName = "Send Bench Root", .NotAfterDays = 3650, .IsCA = true}, nullptr);
  std::unique_ptr<TTestCert> Practice = IssueKeyringCert({.CommonName = "Practice Key"}, Root.get());
  std::unique_ptr<TTestCert> Server = IssueKeyringCert({.CommonName = "Server Key"}, Root.get());
  std::string Folder;
  TRef<TFakeStorage> Global = MakeRef<TFakeStorage>();
  TRef<TFakeSharedStorage> Shared = MakeRef<TFakeSharedStorage>();
  TRef<TBenchRing> Ring = MakeRef<TBenchRing>();
  std::unique_ptr<testnet::TFakeHttpServer> Fake;
  std::string Message;

  TSendBenchWorld() {
    EndEarlierBenchFramework();
    char folder[] = "/tmp/halyard-send-bench-XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    Folder = folder;
    RegisterJSON();
    RegisterHL7();
    RegisterConfig();
    RegisterPKI();
    SetKeyStoreFiles(Folder + "/user-registry", Folder + "/machine-registry");
    Global->FileName = Folder + "/Halyard.db3";
    Global->Set("PKI", "DEFAULT KEY", "Practice Key");
    TTestServices services;
    services.GlobalStorage = Global;
    services.SharedStorage = Shared;
    services.UserStorage = MakeRef<TFakeStorage>();
    services.BaseDirectory = Folder + "/";
    StartTestFramework(services);
    StartEncryptionManager();
    RegisterPKIEnginesWithManager();
    CreateHTTPSClientPool();
    Ring->CreateKeyRing(Folder + "/ring.pfx", "bench-ring-pass");
    Ring->ImportCertificateintoStore(
        Bytes(Root->Der()), PKISecurityOption(TPKI_KeyringSecurity_Option::pkiso_AllowRootCA));
    const auto leaf = PKISecurityOption(TPKI_KeyringSecurity_Option::pkiso_allowExpired);
    Ring->ImportP12IntoStore(Bytes(testnet::KeyringPkcs12({Practice.get()}, "p12", false)), "p12",
                             leaf);
    Ring->ImportCertificateintoStore(Bytes(Server->Der()), leaf);
    Ring->SetDefaultKeyName("Practice Key");
    Ring->Ready = true;
    SetPKIFactory([this]() -> TRef<IPKI> { return Ring; });

    Fake = std::make_unique<testnet::TFakeHttpServer>(testnet::TFamily::IPv4, nullptr,
                                                      std::chrono::milliseconds(30000));
    Fake->OnRequest("POST", "/hl7/", [this](const testnet::THttpRequest& request) {
      std::string signer;
      const std::string plain = testnet::CmsOpen(request.Body, *Server, signer);
      return testnet::THttpReply::Text(
          200, "OK", testnet::CmsSeal("MSA|AA|" + plain.substr(0, 8), *Practice, *Server),
          "application/x-pki");
    });
    const std::string section = "SERVERS\\Bench";
    Shared->Set(section, "HOSTNAME", "127.0.0.1");
    Shared->Set(section, "PORT", std::to_string(Fake->Port()));
    Shared->Set(section, "ENCRYPTION", "etPKI");
    Shared->Set(section, "KEY", "Server Key");
    Shared->Set(section, "SIGNING_KEY", "Practice Key");
    Message = "MSH|^~\\&|Halyard|Clinic|Lab|Lab|20240102||REF^I12|1|P|2.3.1\r";
    while (Message.size() < 3 * 1024) Message += "OBX|1|FT|||" + std::string(70, 'x') + "\r";
  }
  static TSendBenchWorld& Shared_() {
    static TSendBenchWorld* world = new TSendBenchWorld;
    return *world;
  }
};

void BM_HttpSendEnciphered(benchmark::State& state) {
  TSendBenchWorld& world = TSendBenchWorld::Shared_();
  std::int64_t failures = 0;
  for (auto _ : state) {
    TRef<THTTPServer> server = TCommonServer::CreateForServer<THTTPServer>("Bench", nullptr);
    try {
      if (server->SendHL7MessageByteString(world.Message, THL7MessageType::mtORU_W).empty())
        ++failures;
    } catch (const std::exception&) {
      ++failures;
    }
  }
  state.counters["messages_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["failures"] = static_cast<double>(failures);
}

// The reference: enciphering and signing the same message, nothing sent.
void BM_EncipherAndSignOnly(benchmark::State& state) {
  TSendBenchWorld& world = TSendBenchWorld::Shared_();
  TRef<IEncryptionEngine> engine = GetEncryptionManager()->GetEncryptionEngine(etPKI);
  for (auto _ : state)
    benchmark::DoNotOptimize(engine->EncryptString(world.Message, "Server Key", "Practice Key"));
  state.counters["messages_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_EncipherAndSignOnly)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_HttpSendEnciphered)->Threads(1)->Threads(4)->UseRealTime();

}  // namespace
}  // namespace halyard

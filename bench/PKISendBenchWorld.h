// The world of the enciphered-send benchmarks: a key ring of the bench's own with a practice key
// and the server's certificate, the PKI engines, the HTTPS client pool, the fake messaging server
// and an MLLP peer on the loopback (each opens the request with OpenSSL's CMS functions and seals
// a signed acknowledgement, through tests/support/net/SealedAckPeer.h), the server definition
// "Bench" and a 3 KB message. One world at a time, made at first use and again once another
// file's world has ended its framework.
#pragma once

#include <cstdlib>
#include <memory>
#include <optional>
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
#include "routing/RoutingExceptions.h"
#include "support/FakeStorage.h"
#include "support/FakeStore.h"
#include "support/ScopedFolder.h"
#include "support/TestFramework.h"
#include "support/net/FakeHttpServer.h"
#include "support/net/MllpPeer.h"
#include "support/net/TestCms.h"
#include "support/PKISendWorld.h"
#include "support/net/SealedAckPeer.h"
#include "support/net/TestPKIKeyring.h"

namespace halyard {

using testnet::TTestCert;

// A key ring the bench made; the process PKI's own open of the settings' ring leaves it alone.
using TBenchRing = TPKISendRing;

struct TSendBenchWorld {
  TPKISendKeys Keys;
  const TTestCert* Root = Keys.Root.get();
  const TTestCert* Practice = Keys.Practice.get();
  const TTestCert* Server = Keys.Server.get();
  std::string Folder;
  TRef<TFakeStorage> Global = MakeRef<TFakeStorage>();
  TRef<TFakeSharedStorage> Shared = MakeRef<TFakeSharedStorage>();
  TRef<TBenchRing> Ring = MakeRef<TBenchRing>();
  // The server's side of both peers: opens each request and seals an acknowledgement of it.
  std::unique_ptr<testnet::TSealedAckResponder> Responder;
  std::unique_ptr<testnet::TFakeHttpServer> Fake;
  std::unique_ptr<testnet::TMllpPeer> Mllp;
  std::string Message;

  TSendBenchWorld() {
    EndEarlierBenchFramework();
    Folder = MakeProcessFolder("halyard-send-bench");
    Folder.pop_back();
    RegisterJSON();
    RegisterHL7();
    RegisterConfig();
    RegisterPKI();
    RegisterRouting();
    SetKeyStoreFiles(Folder + "/user-registry", Folder + "/machine-registry");
    Global->FileName = Folder + "/Halyard.db3";
    Global->Set("PKI", "DEFAULT KEY", "Practice Key");
    TTestServices services;
    services.GlobalStorage = Global;
    services.SharedStorage = Shared;
    services.UserStorage = MakeRef<TFakeStorage>();
    services.BaseDirectory = Folder + "/";
    StartTestFramework(services);
    // A manager of its own: engines an earlier world registered would stay in force before ours.
    ShutdownEncryptionManager();
    StartEncryptionManager();
    RegisterPKIEnginesWithManager();
    CreateHTTPSClientPool();
    Keys.Load(*Ring, Folder + "/ring.pfx");
    // This world's key ring, not the one an earlier world's PKI instance holds.
    ReleasePKIGlobals();
    SetPKIFactory([this]() -> TRef<IPKI> { return Ring; });

    Responder = std::make_unique<testnet::TSealedAckResponder>(*Server, *Practice);
    Fake = std::make_unique<testnet::TFakeHttpServer>(testnet::TFamily::IPv4, nullptr,
                                                      std::chrono::milliseconds(30000));
    Fake->OnRequest("POST", "/hl7/", [this](const testnet::THttpRequest& request) {
      return testnet::THttpReply::Text(200, "OK", Responder->Answer(request.Body).value_or(""),
                                       "application/x-pki");
    });
    Mllp = std::make_unique<testnet::TMllpPeer>(
        [this](const std::string& payload) { return Responder->Answer(payload); });
    const std::string section = "SERVERS\\Bench";
    Shared->Set(section, "HOSTNAME", "127.0.0.1");
    Shared->Set(section, "PORT", std::to_string(Fake->Port()));
    Shared->Set(section, "ENCRYPTION", "etPKI");
    Shared->Set(section, "KEY", "Server Key");
    Shared->Set(section, "SIGNING_KEY", "Practice Key");
    Message = "MSH|^~\\&|Halyard|Clinic|Lab|Lab|20240102||REF^I12|1|P|2.3.1\r";
    while (Message.size() < 3 * 1024) Message += "OBX|1|FT|||" + std::string(70, 'x') + "\r";
  }
  // The world the files of halyard_bench share; made again when a file run in between ended its
  // framework for one of its own (the old world stays as it was, its objects belonging to the
  // framework that stopped).
  static TSendBenchWorld& Shared_() {
    static TSendBenchWorld* world = nullptr;
    if (world == nullptr || IsFrameworkStopped() ||
        RunningTestFramework().FGlobalStorage.get() != static_cast<IebStorage*>(world->Global.get()))
      world = new TSendBenchWorld;
    return *world;
  }
};

}  // namespace halyard

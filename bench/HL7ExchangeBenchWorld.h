// The world of the client-exchange benchmarks: a test framework with the HL7 registrar over a
// counter store on disk, and the connection manager's HTTP server kind posting to the fake
// messaging server on the loopback, which answers every request with the reply `Responder` makes
// (kExchangeReply unless a benchmark installs its own).
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "BenchFramework.h"
#include "config/ConfigObjects.h"
#include "config/RegisterConfig.h"
#include "connection/ConnectionManager.h"
#include "connection/HTTPServers.h"
#include "connection/ServerReachability.h"
#include "connection/ebHTTPSPoolSingleton.h"
#include "encrypt/NullEncryptionEngine.h"
#include "encrypt/ebEncrypt.h"
#include "hl7/RegisterHL7.h"
#include "hl7client/registrar/HL7Registrar.h"
#include "hl7client/calls/HL7SPRProcess.h"
#include "store/DISQLite3ThreadsafeIniFile.h"
#include "store/ebStorageAdapters.h"
#include "support/FakeStorage.h"
#include "support/DiskCounterStore.h"
#include "support/FakeStore.h"
#include "support/ServerAnswer.h"
#include "support/ScopedFolder.h"
#include "support/TestFramework.h"
#include "support/net/FakeHttpServer.h"
#include "support/net/LoopbackServerSettings.h"

namespace halyard::bench {

// The PKI engine's place taken by the null engine: no ciphering, so the figures are the exchange's.
class TBenchStandInEngine : public TNullEncryptionEngine {
 public:
  TEncryptionType EncryptionType() override { return etPKI; }
};

inline constexpr const char* kExchangeReply =
    "MSH|^~\\&|SRV|FAC||C|20240601||SPR^Z01|R1|P|2.3.1\rMSA|AA\rQAK||OK\rRDF|1|VALUE^ST\r"
    "RDT|/srv/halyard/\r";

struct TExchangeBenchWorld {
  std::string Folder;
  TRef<TDiskCounterStore> Store;
  TRef<TFakeSharedStorage> Shared = MakeRef<TFakeSharedStorage>();
  TRef<THL7Registrar> Registrar;
  TRef<TConnectionManager> Manager;
  std::unique_ptr<testnet::TFakeHttpServer> Fake;
  std::string Request;  // the request of one call, as sent
  std::mutex ResponderLock;
  std::function<std::string(const std::string& request)> Responder;

  TExchangeBenchWorld() {
    EndEarlierBenchFramework();
    Folder = MakeProcessFolder("halyard-exchange-bench");
    Folder.pop_back();
    Store = MakeRef<TDiskCounterStore>(Folder + "/Halyard.cnt.db3");
    Store->Global()->FileName = Folder + "/Halyard.db3";
    Store->Global()->Set("GENERAL", "SERVER", "Rpc");
    RegisterConfig();
    RegisterHL7();
    RegisterHTTPServerKinds();
    TTestServices services;
    services.Store = Store;
    services.GlobalStorage = Store->Global();
    services.UserStorage = MakeRef<TFakeStorage>();
    services.SharedStorage = Shared;
    services.BaseDirectory = Folder + "/";
    StartTestFramework(services);
    ReleaseFrameworkConfig();
    // A manager of its own: engines an earlier world registered would stay in force before ours.
    ShutdownEncryptionManager();
    StartEncryptionManager();
    GetEncryptionManager()->RegisterEngine(etPKI, "PKI",
                                           EncryptionEngineClass<TBenchStandInEngine>());
    CreateHTTPSClientPool();
    ClearConnectionCaches();
    Registrar = MakeRef<THL7Registrar>();
    RunningTestFramework().FHL7Registrar = Registrar;

    Fake = std::make_unique<testnet::TFakeHttpServer>(testnet::TFamily::IPv4, nullptr,
                                                      std::chrono::milliseconds(30000));
    Fake->OnRequest("POST", "/qd/hl7/", [this](const testnet::THttpRequest& request) {
      std::function<std::string(const std::string&)> responder;
      {
        std::lock_guard<std::mutex> guard(ResponderLock);
        responder = Responder;
      }
      // As a messaging server answers: a query's reply acknowledges its control id.
      const std::string reply = responder ? responder(request.Body) : kExchangeReply;
      return testnet::THttpReply::Text(200, "OK", AnswerAsServer(request.Body, reply),
                                       "application/x-pki");
    });
    testnet::WriteLoopbackServerSettings(*Shared, "Rpc", Fake->Port());
    Manager = MakeRef<TConnectionManager>();
    SetConnectionManagerAccessor([this] { return TRef<IConnectionManager>(Manager); });

    THL7SPRCreate call;
    if (call.BaseDirectory("") != "/srv/halyard/") std::abort();
    const std::vector<testnet::THttpRequest> requests = Fake->Requests();
    Request = requests.back().Body;
  }
  // The world the files of halyard_bench share; made again when a file run in between ended its
  // framework for one of its own (the old world stays as it was, its objects belonging to the
  // framework that stopped).
  static TExchangeBenchWorld& Shared_() {
    static TExchangeBenchWorld* world = nullptr;
    if (world == nullptr || IsFrameworkStopped() ||
        RunningTestFramework().FHL7Registrar.get() !=
            static_cast<IHL7Registrar*>(world->Registrar.get()))
      world = new TExchangeBenchWorld;
    return *world;
  }
};

}  // namespace halyard::bench

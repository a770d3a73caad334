// The server-exchange benchmarks' shared world: a settings database on disk with the real HL7
// registrar, and the connection manager whose HTTP server kind posts to the fake messaging server
// on the loopback, which answers every request with a one-row tabular reply.
#pragma once

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "config/ConfigExclusiveLock.h"
#include "config/ConfigObjects.h"
#include "config/RegisterConfig.h"
#include "connection/ConnectionManager.h"
#include "connection/HTTPServers.h"
#include "connection/ServerReachability.h"
#include "connection/ebHTTPSPoolSingleton.h"
#include "core/DateUtils.h"
#include "encrypt/NullEncryptionEngine.h"
#include "encrypt/ebEncrypt.h"
#include "hl7/RegisterHL7.h"
#include "hl7client/HL7Registrar.h"
#include "hl7client/HL7SPRProcess.h"
#include "store/DISQLite3ThreadsafeIniFile.h"
#include "store/ebStorageAdapters.h"
#include "support/FakeStorage.h"
#include "support/DiskCounterStore.h"
#include "support/FakeStore.h"
#include "support/TestFramework.h"
#include "support/net/FakeHttpServer.h"

namespace halyard {

// The PKI engine's place taken by the null engine: no ciphering, so the figures are the exchange's.
class TExchangeBenchEngine : public TNullEncryptionEngine {
 public:
  TEncryptionType EncryptionType() override { return etPKI; }
};

inline constexpr const char* kExchangeBenchReply =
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

  TExchangeBenchWorld() {
    char folder[] = "/tmp/halyard-exchange-bench-XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    Folder = folder;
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
    StartEncryptionManager();
    GetEncryptionManager()->RegisterEngine(etPKI, "PKI",
                                           EncryptionEngineClass<TExchangeBenchEngine>());
    CreateHTTPSClientPool();
    ClearConnectionCaches();
    Registrar = MakeRef<THL7Registrar>();
    RunningTestFramework().FHL7Registrar = Registrar;

    Fake = std::make_unique<testnet::TFakeHttpServer>(testnet::TFamily::IPv4, nullptr,
                                                      std::chrono::milliseconds(30000));
    Fake->On("POST", "/qd/hl7/", {testnet::THttpReply::Text(200, "OK", kExchangeBenchReply, "application/x-pki")});
    const std::string section = "SERVERS\\Rpc";
    Shared->Set(section, "CLASSNAME", "THTTPServer");
    Shared->Set(section, "HOSTNAME", "127.0.0.1");
    Shared->Set(section, "PORT", std::to_string(Fake->Port()));
    Shared->Set(section, "PATH", "/qd/");
    Shared->Set(section, "ENCRYPTION", "etPKI");
    Shared->Set(section, "KEY", "Server Key");
    Manager = MakeRef<TConnectionManager>();
    SetConnectionManagerAccessor([this] { return TRef<IConnectionManager>(Manager); });

    THL7SPRCreate call;
    if (call.BaseDirectory("") != "/srv/halyard/") std::abort();
    const std::vector<testnet::THttpRequest> requests = Fake->Requests();
    Request = requests.back().Body;
  }
  static TExchangeBenchWorld& Shared_() {
    static TExchangeBenchWorld* world = new TExchangeBenchWorld;
    return *world;
  }
};

}  // namespace halyard

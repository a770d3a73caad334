// The loopback fixture of the client-exchange tests: the real connection manager makes the HTTP
// server kind from the shared store, which posts each request to the fake messaging server on
// 127.0.0.1; the server answers from a script of replies keyed by the called procedure.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "config/ConfigObjects.h"
#include "config/RegisterConfig.h"
#include "connection/ConnectionManager.h"
#include "connection/FakeServerKind.h"
#include "connection/HTTPServers.h"
#include "connection/ServerReachability.h"
#include "connection/ebHTTPSPoolSingleton.h"
#include "hl7/RegisterHL7.h"
#include "hl7client/HL7Registrar.h"
#include "hl7client/HL7SPRProcess.h"
#include "support/net/FakeHttpServer.h"
#include "support/TestHelpers.h"
#include "util/UtilExceptions.h"

namespace halyard {

namespace net = testnet;

inline constexpr const char* kReplyHeader = "MSH|^~\\&|SRV|FAC||C|20240601||SPR^Z01|R1|P|2.3.1\rMSA|AA\r";

// The procedure named in the request's SPR segment (its third field's first component).
inline std::string CalledProcedure(const std::string& request) {
  const std::size_t spr = request.find("\rSPR|");
  if (spr == std::string::npos) return {};
  std::size_t at = spr + 1;
  for (int field = 0; field < 3 && at != std::string::npos; ++field) at = request.find('|', at + 1);
  if (at == std::string::npos) return {};
  const std::size_t end = request.find_first_of("^|\r", at + 1);
  return request.substr(at + 1, end - at - 1);
}

class HL7ClientLoopbackTest : public TServerStoreTest {
 protected:
  void SetUp() override {
    RegisterConfig();
    TServerStoreTest::SetUp();
    ReleaseFrameworkConfig();
    RegisterHL7();
    RegisterPKIEngine();
    RegisterHTTPServerKinds();
    CreateHTTPSClientPool();
    ClearConnectionCaches();
    // The engine's secret settings need a machine key beside the settings file.
    FFolder = std::filesystem::temp_directory_path() /
              ("halyard-rpc-loopback-" + std::to_string(::getpid()));
    std::filesystem::create_directories(FFolder);
    FGlobal->FileName = (FFolder / "Halyard.db3").string();
    RunningTestFramework().FStore = MakeRef<TFakeStore>();  // the registrar's counters
    RunningTestFramework().FHL7Registrar = MakeRef<THL7Registrar>();
    FFake.OnRequest("POST", "/qd/hl7/", [this](const net::THttpRequest& request) {
      std::lock_guard<std::mutex> guard(FLock);
      const std::string procedure = CalledProcedure(request.Body);
      FCalled.push_back(procedure);
      auto found = FScript.find(procedure);
      if (found == FScript.end())
        return net::THttpReply::ErrorMemento("EHL7UnknownMethod", "No procedure " + procedure);
      return net::THttpReply::Text(200, "OK", found->second, "application/x-pki");
    });
    const std::string section = "SERVERS\\Loop";
    FShared->Set(section, "CLASSNAME", "THTTPServer");
    FShared->Set(section, "HOSTNAME", "127.0.0.1");
    FShared->Set(section, "PORT", std::to_string(FFake.Port()));
    FShared->Set(section, "PATH", "/qd/");
    FShared->Set(section, "ENCRYPTION", "etPKI");
    FShared->Set(section, "KEY", "Server Key");
    FGlobal->Set("GENERAL", "SERVER", "Loop");
    FManager = MakeRef<TConnectionManager>();
    SetConnectionManagerAccessor([this] { return TRef<IConnectionManager>(FManager); });
  }
  void TearDown() override {
    SetConnectionManagerAccessor(nullptr);
    FManager = nullptr;
    ClearConnectionCaches();
    RunningTestFramework().FHL7Registrar = nullptr;
    RunningTestFramework().FStore = nullptr;
    FreeHTTPSClientPool();
    ReleaseFrameworkConfig();
    TServerStoreTest::TearDown();
    std::error_code ignored;
    std::filesystem::remove_all(FFolder, ignored);
  }
  void Script(const std::string& procedure, const std::string& reply) {
    std::lock_guard<std::mutex> guard(FLock);
    FScript[procedure] = reply;
  }
  std::vector<std::string> Called() {
    std::lock_guard<std::mutex> guard(FLock);
    return FCalled;
  }

  std::filesystem::path FFolder;
  net::TFakeHttpServer FFake;
  std::mutex FLock;
  std::map<std::string, std::string> FScript;
  std::vector<std::string> FCalled;
  TRef<TConnectionManager> FManager;
};

}  // namespace halyard

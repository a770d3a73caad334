// The world the drug-database client's tests run in: a test framework whose base folder is a
// scratch folder, the HL7 classes registered, and "DEFAULT" a connection that talks MLLP over the
// loopback to a fake drug-database server the fixture starts.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/StrCase.h"
#include "ebobj/ebTransportServices.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "medication/UMIMSIntegration.h"
#include "medication/ebMimsCache.h"
#include "support/FakeHL7Connection.h"
#include "support/FakeStorage.h"
#include "support/LinesLog.h"
#include "support/ScopedFolder.h"
#include "support/TestFramework.h"
#include "support/net/FakeDrugServer.h"
#include "util/UtilExceptions.h"

namespace halyard {

// A server connection whose messages go over MLLP to the fake drug server; a closed connection or
// a silent server is a connection failure.
class TDrugServerConnection : public TFakeHL7Connection {
 public:
  TDrugServerConnection(testnet::TFakeDrugServer& server, std::chrono::milliseconds timeout)
      : TFakeHL7Connection("DEFAULT"), FServer(server), FTimeout(timeout) {}
  std::string SendHL7Message(const std::string& inMessage, THL7MessageType messageType) override {
    Answer("SendHL7Message", "", inMessage, messageType);
    try {
      return FServer.Exchange(inMessage, FTimeout);
    } catch (const std::runtime_error& error) {
      throw EHL7ConnectException(error.what());
    }
  }

 private:
  testnet::TFakeDrugServer& FServer;
  std::chrono::milliseconds FTimeout;
};

class TDrugConnections : public TStubConnectionManager {
 public:
  std::map<std::string, TRef<IHL7Connect>> Servers;
  TRef<IHL7Connect> ServerConnection(const std::string& name) override {
    const auto found = Servers.find(UpperCase(name));
    return found == Servers.end() ? nullptr : found->second;
  }
};

class TMedicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TTestServices services;
    services.GlobalStorage = Storage;
    services.Log = Log;
    services.HL7Registrar = Registrar;
    services.BaseDirectory = Folder.Path() + "/";
    RegisterHL7();
    StartTestFramework(services);
  }
  void TearDown() override { StopTestFramework(); }

  ScopedFolder Folder{"medication"};
  TRef<TFakeStorage> Storage = MakeRef<TFakeStorage>();
  TRef<TLinesLog> Log = MakeRef<TLinesLog>();
  TRef<TFakeHL7Registrar> Registrar = MakeRef<TFakeHL7Registrar>();
};

// The fake drug server on "DEFAULT" and the process's cache over the scratch base folder.
class TDrugServerTest : public TMedicationTest {
 protected:
  void SetUp() override {
    TMedicationTest::SetUp();
    Connections->Servers["DEFAULT"] = Connection;
    SetConnectionManagerAccessor([this] { return TRef<IConnectionManager>(Connections); });
  }
  void TearDown() override {
    ReleaseMIMSIntegration();
    ReleaseMimsDiskCache();
    SetConnectionManagerAccessor(nullptr);
    TMedicationTest::TearDown();
  }

  std::string CacheFolder() const { return Folder.Path() + "/" + kMimsCacheFolder; }
  // The names of the files in the cache folder, sorted.
  std::vector<std::string> CacheFiles() const {
    std::vector<std::string> names;
    if (!std::filesystem::exists(CacheFolder())) return names;
    for (const auto& entry : std::filesystem::directory_iterator(CacheFolder()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  testnet::TFakeDrugServer Server;
  TRef<TDrugConnections> Connections = MakeRef<TDrugConnections>();
  TRef<TDrugServerConnection> Connection =
      MakeRef<TDrugServerConnection>(Server, std::chrono::milliseconds(2000));
};

}  // namespace halyard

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
#include "medication/DrugServerConnection.h"
#include "medication/UMIMSIntegration.h"
#include "medication/ebMimsCache.h"
#include "support/FakeStorage.h"
#include "support/LinesLog.h"
#include "support/ScopedFolder.h"
#include "support/TestFramework.h"
#include "util/UtilExceptions.h"

namespace halyard {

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
    // An earlier test's cache and drug server link may be held over another base folder.
    ReleaseMIMSIntegration();
    ReleaseMimsDiskCache();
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

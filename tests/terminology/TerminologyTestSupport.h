// The world the terminology's tests run in: a test framework whose base folder is a scratch
// folder, settings in memory, a log that keeps what it is sent and the HL7 classes registered;
// the site's extra report codes as a client virtual file.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "config/ConfigObjects.h"
#include "core/StrCase.h"
#include "ebobj/ebTransportServices.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "hl7client/datasets/HL7VirtualFiles.h"
#include "support/FakeHL7Connection.h"
#include "support/FakeStorage.h"
#include "support/FakeTerminologyServer.h"
#include "support/LinesLog.h"
#include "support/ScopedFolder.h"
#include "support/TestFramework.h"
#include "terminology/HL7LOINC.h"
#include "terminology/ebSMFileCache.h"

namespace halyard {

// Connections by name, case ignored; an unknown name has none.
class TTerminologyConnections : public TStubConnectionManager {
 public:
  std::map<std::string, TRef<IHL7Connect>> Servers;
  TRef<IHL7Connect> ServerConnection(const std::string& name) override {
    const auto found = Servers.find(UpperCase(name));
    return found == Servers.end() ? nullptr : found->second;
  }
};

inline std::string TerminologyData(const std::string& name) {
  return std::string(HALYARD_TERMINOLOGY_DATA) + "/" + name;
}

class TTerminologyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TTestServices services;
    services.GlobalStorage = Storage;
    services.Log = Log;
    services.HL7Registrar = Registrar;
    services.BaseDirectory = Folder.Path() + "/";
    services.StatusManager = Status;
    RegisterHL7();
    StartTestFramework(services);
  }
  void TearDown() override {
    ReleaseClientHL7Files();
    ReleaseFrameworkConfig();
    StopTestFramework();
  }

  // Registers "ExtraReportCodes.txt" with the client's virtual files, holding `text`.
  void SetExtraReportCodes(const std::string& text) {
    GetClientHL7Files()->AddVirtualFile(kExtraReportCodesFile,
                                        Folder.Write("ExtraReportCodes.txt", text), "");
  }
  void SetReportAreas(const std::string& areas) {
    Storage->Set("COMSERVER", "AREAS_OF_INTEREST", areas);
  }

  ScopedFolder Folder{"terminology"};
  TRef<TFakeStorage> Storage = MakeRef<TFakeStorage>();
  TRef<TLinesLog> Log = MakeRef<TLinesLog>();
  TRef<TFakeHL7Registrar> Registrar = MakeRef<TFakeHL7Registrar>();
  // The status texts shown; a fixture may put its own before SetUp.
  TRef<IStatusManager> Status = MakeRef<TStatusTexts>();
};

// The terminology server on "DEFAULT" and a second one on "OTHER", both answering from the
// synthetic concept set; the reply file cache under the scratch base folder.
class TTerminologyServerTest : public TTerminologyTest {
 protected:
  void SetUp() override {
    TTerminologyTest::SetUp();
    Connections->Servers["DEFAULT"] = Server;
    Connections->Servers["OTHER"] = Other;
    SetConnectionManagerAccessor([this] { return TRef<IConnectionManager>(Connections); });
  }
  void TearDown() override {
    ReleaseSMFileCache();
    SetConnectionManagerAccessor(nullptr);
    TTerminologyTest::TearDown();
  }

  // The files the reply cache holds.
  std::vector<std::string> CacheFiles() const {
    std::vector<std::string> names;
    const std::filesystem::path folder = Folder.Path() + "/" + kSMFileCacheFolder;
    if (!std::filesystem::exists(folder)) return names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  TRef<TTerminologyConnections> Connections = MakeRef<TTerminologyConnections>();
  TRef<TFakeTerminologyServer> Server =
      MakeRef<TFakeTerminologyServer>(TerminologyData("concepts.tsv"), "DEFAULT");
  TRef<TFakeTerminologyServer> Other =
      MakeRef<TFakeTerminologyServer>(TerminologyData("concepts.tsv"), "OTHER");
};

}  // namespace halyard

// The fixture of the data-repository GELLO tests: a repository of tables held in memory behind
// the repository's table seam, a framework whose log keeps what it is sent, a scratch junk folder
// and a data-package builder that records what it builds.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "cds/packages/GelloPackageManagers.h"
#include "core/ebException.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/RegisterHL7.h"
#include "hl7client/datasets/DataRepositoryFiles.h"
#include "repository/DataRepositoryRDT.h"
#include "rtti/model/RttiPackage.h"
#include "support/LinesLog.h"
#include "support/ScopedEnv.h"
#include "support/ScopedFolder.h"
#include "support/TestFramework.h"
#include "util/ebBase64.h"

namespace halyard::gellorepo {

// Tables by name, each a list of RDT texts ("RDT|<key>|<delete date>|<values ...>").
class TFakeGelloRepository : public TebInterfacedObject, public virtual IDataRepositoryFiles {
 public:
  std::map<std::string, std::vector<std::string>> Tables;
  // Raised by every read of rows while set.
  std::string Failure;
  int Reads = 0;

  bool TableExists(const std::string& tableName) override { return Tables.count(tableName) > 0; }
  std::vector<TRef<IRDT>> Rows(const std::string& tableName, const std::string&) override {
    ++Reads;
    if (!Failure.empty()) throw EQDException(Failure);
    std::vector<TRef<IRDT>> rows;
    auto table = Tables.find(tableName);
    if (table == Tables.end()) return rows;
    for (const std::string& text : table->second) {
      TRef<IDataRepositoryRDT> row = NewDataRepositoryRDTForKey(0);
      row->SetAsString(text);
      rows.push_back(row->RDT());
    }
    return rows;
  }
};

inline std::string Base64Of(const std::string& text) {
  return Base64EncodeBytes(std::vector<std::uint8_t>(text.begin(), text.end()));
}

// A Gello file row: key, name, content in base64, revision.
inline std::string FileRow(int key, const std::string& name, const std::string& content,
                           const std::string& revision = "1") {
  return "RDT|" + std::to_string(key) + "||" + name + "|" + Base64Of(content) + "|" + revision;
}

class GelloRepositoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FFolder = MakeTestFolder("gello_repository");
    FJunk = std::make_unique<ScopedEnv>("JUNK", (FFolder / "junk").string() + "/");
    RegisterHL7();
    TTestServices services;
    services.Log = FLog;
    services.BaseDirectory = FFolder.string() + "/";
    StartTestFramework(services);
    SetDataRepositoryFiles(FRepository);
    SetGelloDataPackageBuilder([this](const std::string& fileName) -> TRef<IRTTIPackage> {
      Built.push_back(fileName);
      const std::string name = std::filesystem::path(fileName).stem().string();
      if (name.find("broken") != std::string::npos) throw EQDException("not a database");
      std::string compact;
      for (char c : name)
        if (c != ' ') compact += c;
      return TRef<IRTTIPackage>(MakeRef<TRTTIPackage>(kDataPackagePrefix + compact).get());
    });
  }
  void TearDown() override {
    SetGelloDataPackageBuilder(nullptr);
    SetDataRepositoryFiles(nullptr);
    StopTestFramework();
    FJunk.reset();
    std::filesystem::remove_all(FFolder);
  }

  std::string GelloFilesFolder() const { return (FFolder / "junk" / kGelloFilesFolder).string() + "/"; }
  std::vector<TLoggedCall> Logged(const std::string& part) const { return FLog->CallsWith(llError, part); }

  std::filesystem::path FFolder;
  std::unique_ptr<ScopedEnv> FJunk;
  TRef<TLinesLog> FLog = MakeRef<TLinesLog>();
  TRef<TFakeGelloRepository> FRepository = MakeRef<TFakeGelloRepository>();
  // The files the data-package builder was asked for, in order.
  std::vector<std::string> Built;
};

}  // namespace halyard::gellorepo

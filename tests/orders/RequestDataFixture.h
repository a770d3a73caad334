// A world for the request catalogues: a test framework with a settings store for the
// often-ordered tests, virtual files over a scratch folder, a local data repository that may
// hold "Order Codes", and a LOINC list builder that writes its files into the scratch folder.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7client/datasets/DataRepositoryFiles.h"
#include "hl7client/datasets/HL7VirtualFiles.h"
#include "orders/LOINCRequestLists.h"
#include "orders/UHL7RequestData.h"
#include "repository/ebAUSPathList.h"
#include "support/FakeStore.h"
#include "support/ScopedFolder.h"
#include "support/TestFramework.h"

namespace halyard {

// The tables it holds; "Order Codes" rows as RDT segment texts. Records every search.
class TRequestDataFakeRepository : public TebInterfacedObject,
                                   public virtual IDataRepositoryFiles {
 public:
  // The lock guards calls made through the interface. The fields below are public and are reached
  // without it, so a test fills them before lookups can start and reads them once they have
  // finished.
  bool TableExists(const std::string& tableName) override {
    std::lock_guard<std::mutex> guard(FLock);
    return Tables.count(tableName) > 0;
  }
  // Neither argument filters the result: each call returns every entry of RowTexts, in order,
  // whatever table or search is asked for. A search for "FBE" in "Order Codes" is recorded as
  // "Order Codes:FBE".
  std::vector<TRef<IRDT>> Rows(const std::string& tableName, const std::string& search) override {
    std::lock_guard<std::mutex> guard(FLock);
    Searches.push_back(tableName + ":" + search);
    std::vector<TRef<IRDT>> rows;
    for (const std::string& text : RowTexts) {
      // Declared inside the loop so that each row starts from its own empty reference, which
      // SegmentFromString fills from the text.
      TRef<IRDT> rdt;
      THL7ComboBase::SegmentFromString("RDT", text, rdt);
      rows.push_back(rdt);
    }
    return rows;
  }
  std::set<std::string> Tables;
  std::vector<std::string> RowTexts;
  std::vector<std::string> Searches;

 private:
  std::mutex FLock;
};

class TRequestDataFakeLOINC : public TebInterfacedObject, public virtual ILOINCRequestLists {
 public:
  explicit TRequestDataFakeLOINC(const ScopedFolder& folder) : FFolder(folder) {}
  // The catalogue text is the return value, while the file name and hash come back through the
  // reference parameters. The counter goes up on every call, so a test can tell a rebuild from a
  // reuse.
  std::string BuildLOINCClinicalList(std::string& fileName, std::string& hash) override {
    ++ClinicalBuilds;
    return Build("CLINICAL", ClinicalText, fileName, hash);
  }
  std::string BuildLOINCRadiologyList(std::string& fileName, std::string& hash) override {
    ++RadiologyBuilds;
    return Build("RADIOLOGY", RadiologyText, fileName, hash);
  }
  std::string ClinicalText;
  std::string RadiologyText;
  int ClinicalBuilds = 0;
  int RadiologyBuilds = 0;

 private:
  std::string Build(const char* name, const std::string& text, std::string& fileName,
                    std::string& hash) {
    // Each build writes under the same name for its list, with the same text that is returned.
    fileName = FFolder.Write(std::string("FILES-") + name, text);
    // The hash depends on the list's name alone, so it stays "hash-CLINICAL" even when
    // ClinicalText changes between builds.
    hash = "hash-" + std::string(name);
    return text;
  }
  const ScopedFolder& FFolder;
};

// Two heading lines come first, then the rows, each ended by CR LF, the last one included. With no
// rows the result is just the headings.
inline std::string RequestDataCatalogue(const std::vector<std::string>& rows) {
  std::string text = AusPathNamesLine() + "\r\n" + AusPathLabelsLine() + "\r\n";
  for (const std::string& row : rows) text += row + "\r\n";
  return text;
}

// Laboratory rows (no URAT), clinical and radiology rows, written from the catalogue layout.
inline std::string RequestDataLaboratoryText() {
  // Names that contain commas are quoted so that they stay one field: row 2 has four fields, not
  // six.
  return RequestDataCatalogue({
      "1,FBE,\"Full blood count\",path",
      "2,UEC,\"Urea, electrolytes, creatinine\",path",
      "3,LFT,\"Liver function tests\",path",
      "4,CAPHOS,\"Calcium, phosphate\",path",
      "5,TSH,\"Thyroid stimulating hormone\",path",
      "6,GLU,Glucose,path",
      "7,HBA1C,\"Glycated haemoglobin\",path",
      "8,LIPIDS,\"Lipid studies\",path",
      "9,FERR,Ferritin,path",
      "10,B12,\"Vitamin B12\",path",
      "11,CRP,\"C-reactive protein\",path",
      "12,ESR,\"Erythrocyte sedimentation rate\",path",
  });
}

inline std::string RequestDataClinicalText() {
  return RequestDataCatalogue({
      "1,ECG,Electrocardiogram,clinical",
      "2,SPIRO,Spirometry,clinical",
      "3,HOLTER,\"Holter monitor\",clinical",
  });
}

inline std::string RequestDataRadiologyText() {
  return RequestDataCatalogue({
      "1,CXR,\"Chest X-ray\",radiology",
      "2,USABD,\"Ultrasound abdomen\",radiology",
  });
}

// The codes of the list's rows, in order.
inline std::vector<std::string> RequestDataCodes(TAusPathList& list) {
  std::vector<std::string> codes;
  // GetFieldValue reads the current row, so the index must be moved first. The list is left on its
  // last row afterwards.
  for (std::int32_t row = 0; row < list.Count(); ++row) {
    list.SetItemIndex(row);
    codes.push_back(list.GetFieldValue(apfCode));
  }
  return codes;
}

class RequestDataFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Settings = MakeRef<TFakeGlobalStorage>();
    TTestServices services;
    // The fixture keeps its own reference to the same store, so a test can work on the settings
    // that the framework uses.
    services.GlobalStorage = Settings;
    services.StorageSync = MakeRef<TCountingSync>();
    services.Log = Log = MakeRef<TLinesLog>();
    RegisterHL7();
    StartTestFramework(services);
    Files = MakeRef<THL7Files>();
    Repository = MakeRef<TRequestDataFakeRepository>();
    SetDataRepositoryFiles(Repository);
    LOINC = MakeRef<TRequestDataFakeLOINC>(Folder);
    SetLOINCRequestLists(LOINC);
  }
  void TearDown() override {
    // The fakes are withdrawn before the framework stops and the fixture's members go, so none
    // stays registered for the next test.
    SetLOINCRequestLists(nullptr);
    SetDataRepositoryFiles(nullptr);
    StopTestFramework();
  }

  // The "vf-" prefix keeps these files apart from the "FILES-" ones that the LOINC fake writes to
  // the same folder. The hash is the same for any text.
  void AddVirtualFile(const std::string& name, const std::string& text) {
    Files->AddVirtualFile(name, Folder.Write("vf-" + name, text), "hash");
  }
  void AddStandardFiles() {
    AddVirtualFile(kAusPathFile, RequestDataLaboratoryText());
    AddVirtualFile(kClinicalFile, RequestDataClinicalText());
    AddVirtualFile(kRadiologyFile, RequestDataRadiologyText());
  }
  // The lambda reads OrderSettings each time it is called, so later changes to that field are
  // seen. It captures the fixture, which must therefore outlive any use of it.
  TRef<THL7RequestData> MakeData() {
    return MakeRef<THL7RequestData>(false, Files, [this] { return OrderSettings; });
  }

  // Declared before LOINC, which holds a reference to it: members are destroyed in reverse order,
  // so the folder outlasts the fixture's own reference to that fake.
  ScopedFolder Folder{"request_data"};
  TRef<TFakeGlobalStorage> Settings;
  TRef<TLinesLog> Log;
  TRef<THL7Files> Files;
  TRef<TRequestDataFakeRepository> Repository;
  TRef<TRequestDataFakeLOINC> LOINC;
  TRequestDataSettings OrderSettings;
};

}  // namespace halyard

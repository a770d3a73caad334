// The catalogue behind the three seams it fills, each asked through the code that calls it.
#include "terminology/RegisterTerminology.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>

#include "TerminologyTestSupport.h"
#include "core/ebFrame.h"
#include "editing/EditingTestSupport.h"
#include "editing/ReportTitleCatalogue.h"
#include "hl7/types/HL7DTDecoder.h"
#include "hl7client/registrar/HL7RegistrarCodeSets.h"
#include "orders/RequestDataFixture.h"
#include "terminology/ebSMFileCache.h"
#include "terminology/ebSMObjects.h"
#include "util/ebMD5.h"

namespace halyard {

namespace {

// The least a concrete code set needs: a lock, and the answer that no server was contacted. The
// default codes must therefore come from the registered catalogue.
class TTerminologyCodeSets : public TebInterfacedObject, public THL7RegistrarCodeSets {
 protected:
  // Recursive, so a method that already holds the lock may call another that takes it on the same
  // thread.
  std::recursive_mutex& RegistrarLock() override { return FLock; }
  bool ServerContacted() override { return false; }

 private:
  std::recursive_mutex FLock;
};

}  // namespace

// Registers after the base fixture is set up and unregisters before it is torn down, so the
// catalogue is never registered without the fixture's state beneath it.
class TerminologySeamsTest : public TTerminologyTest {
 protected:
  void SetUp() override {
    TTerminologyTest::SetUp();
    RegisterTerminology();
  }
  void TearDown() override {
    UnregisterTerminology();
    TTerminologyTest::TearDown();
  }
};

// The same nesting on top of the editing fixture, which supplies the Storage that holds the report
// setting.
class TerminologyReportTitleTest : public TEditingTest {
 protected:
  void SetUp() override {
    TEditingTest::SetUp();
    RegisterTerminology();
  }
  void TearDown() override {
    UnregisterTerminology();
    TEditingTest::TearDown();
  }
};

TEST_F(TerminologyReportTitleTest, NewDocumentsTakeTheirTitleFromTheCatalogue) {
  struct Case {
    const char* setting;
    const char* title;
  };
  // A bare code is looked up in the catalogue, while a full code^text^system is used as it stands.
  // An unknown code leaves all three parts empty, and joining them gives ^^.
  const Case cases[] = {
      {"11488-4", "11488-4^Consultation Note^LN"},
      {"28574-2", "28574-2^Discharge Summary^LN"},
      // A code outside the default report areas has no title.
      {"24669-4", "^^"},
      {"11488-4^Own title^LN", "11488-4^Own title^LN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    Storage->Set("COMSERVER", "REPORTNAME", c.setting);
    THL7EditingModel model;
    model.SetDefaultReportTitle();
    TRef<IHL7CE> title = model.OBR()->GetUniversal_Service_ID();
    EXPECT_EQ(
        title->GetIdentifier() + "^" + title->GetText() + "^" + title->GetNameOfCodingSystem(),
        c.title);
  }
  // Without the catalogue the seam still returns an object, only with an empty text. TearDown
  // unregisters again, so a second call must do no harm.
  UnregisterTerminology();
  EXPECT_EQ(FindCatalogueReportTitle("11488-4")->GetText(), "");
}

TEST(RegisterTerminologyTest, RegistersTheCachesShutDownOnce) {
  RegisterTerminology();
  UnregisterTerminology();
  // Registering again after an unregister must not add a second shutdown procedure; the loop
  // expects exactly one for each unit.
  RegisterTerminology();
  for (const auto& [unit, priority] : {std::pair{kSMFileCacheUnit, kSMFileCacheShutdownPriority},
                                       std::pair{kSMCacheUnit, kSMCacheShutdownPriority}}) {
    SCOPED_TRACE(unit);
    int procedures = 0;
    for (const TFrameworkStartShutProc& proc : FrameworkReg().Procedures())
      if (proc.UnitName == unit) {
        ++procedures;
        EXPECT_EQ(proc.Priority, priority);
      }
    EXPECT_EQ(procedures, 1);
  }
  UnregisterTerminology();
}

TEST_F(TerminologySeamsTest, TheRegistrarsDefaultProcedureCodesAreTheConfiguredCatalogue) {
  SetReportAreas("raOncology");
  TRef<TTerminologyCodeSets> codeSets = MakeRef<TTerminologyCodeSets>();
  TRef<IHL7CEList> list = MakeRef<TCEDecoder>();
  codeSets->AddDefaultProcedureCodes(list);
  // The seventeen default codes come first, so index 17 is the one entry that the configured area
  // adds.
  ASSERT_EQ(list->GetCount(), 17 + 1);
  EXPECT_EQ(list->GetItem(17)->GetText(), "Chemotherapy Record");
}

TEST_F(TerminologySeamsTest, OrderEntryBuildsAndRegistersTheMissingRequestLists) {
  TRef<THL7Files> files = MakeRef<THL7Files>();
  // Only the laboratory file is supplied. The clinical and radiology lists are absent, which makes
  // Load build them and register them in files.
  files->AddVirtualFile(kAusPathFile, Folder.Write("vf-AUSPATH", RequestDataLaboratoryText()),
                        "hash");
  TRef<TRequestDataFakeRepository> repository = MakeRef<TRequestDataFakeRepository>();
  // Needed only while Load runs. It is reset straight afterwards so that the global does not keep
  // pointing to this test's repository.
  SetDataRepositoryFiles(repository);
  TRef<THL7RequestData> data =
      MakeRef<THL7RequestData>(false, files, [] { return TRequestDataSettings(); });
  data->Load();
  SetDataRepositoryFiles(nullptr);

  EXPECT_EQ(data->Clinical()->Count(), 116);
  EXPECT_EQ(data->Radiology()->Count(), 87);
  for (const char* name : {kClinicalFile, kRadiologyFile}) {
    SCOPED_TRACE(name);
    const std::int32_t index = files->Indexof(name);
    // A negative index means the file was not registered, and it must not be passed on to
    // GetVirtualFileProperties.
    ASSERT_GE(index, 0);
    const std::string fileName = files->GetVirtualFileProperties(index)->DiscFileName();
    EXPECT_EQ(fileName, Folder.Path() + "/FILES/" + name);
    const std::string text = files->LoadFileAsString(name, teUTF8);
    // The registered hash must be the MD5 of the text as it is read back, so the file and its
    // entry agree.
    EXPECT_TRUE(files->CheckHash(name, MD5HexOfString(text)));
  }
  TAusPathList& radiology = *data->Radiology();
  // GetFieldValue reads from the current item, so the index has to be set first.
  radiology.SetItemIndex(0);
  EXPECT_EQ(radiology.GetFieldValue(apfCode), "24669-4");
}

}  // namespace halyard

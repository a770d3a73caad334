#include "Halyard/HalyardEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "PKI/PKIGlobal.h"
#include "PKI/RegisterPKI.h"
#include "collections/HDValue.h"
#include "config/ConfigObjects.h"
#include "config/ConfigTextRoutines.h"
#include "config/EditingModelConfig.h"
#include "config/HL7Identity.h"
#include "config/RegisterConfig.h"
#include "core/ebFrame.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "json/RegisterJSON.h"
#include "platform/KeyStore.h"
#include "platform/MachineSecretKey.h"
#include "support/FakeStore.h"
#include "support/LinesLog.h"
#include "support/ScopedFolder.h"
#include "support/TestFramework.h"

namespace halyard {
namespace {

// The framework over in-memory stores with the data folder in a scoped folder, a registrar that
// counts its identity rereads and a key ring that counts its starts.
class HalyardEnvironmentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FShared->FileName = FData.File("Halyard.mshared.db3");
    FStore->Global()->FileName = FData.File("Halyard.db3");
    TTestServices services;
    services.GlobalStorage = FStore->Global();
    services.UserStorage = FStore->User();
    services.Store = FStore;
    services.SharedStorage = FShared;
    services.HL7Registrar = FRegistrar;
    services.Log = FLog;
    services.BaseDirectory = FData.Path() + "/";
    RegisterJSON();
    RegisterHL7();
    RegisterConfig();
    StartTestFramework(services);
    SetHalyardKeyRingStarter([this] { ++FKeyRingStarts; });
    ForgetHalyardEnvironmentSetup();
  }
  void TearDown() override {
    SetHalyardKeyRingStarter(nullptr);
    ReleaseAllFrameworkConfigs();
    StopTestFramework();
    ForgetMachineSecretKeys();
  }

  bool InData(const std::string& name) { return std::filesystem::exists(FData.File(name)); }

  ScopedFolder FData{"environment"};
  TRef<TFakeStore> FStore = MakeRef<TFakeStore>();
  TRef<TFakeSharedStorage> FShared = MakeRef<TFakeSharedStorage>();
  TRef<TFakeHL7Registrar> FRegistrar = MakeRef<TFakeHL7Registrar>();
  TRef<TLinesLog> FLog = MakeRef<TLinesLog>();
  int FKeyRingStarts = 0;
};

TEST_F(HalyardEnvironmentTest, LeftOversGoAndTheUsersFilesStay) {
  const char* gone[] = {"QDtmp1.tmp", "QDtmp2.tmp", "PKIKeyring.psi", "HDValues.hl7",
                        "MIMS_TOC.hl7", "MIMS_INT_SEVERITY.hl7", "MIMS_MANIDDAT_LIST.hl7"};
  const char* kept[] = {"RPT-Templates.hl7", "RPT-HeaderFooter.hl7", "RPT-Linking.hl7",
                        "RPT-Shortcuts.hl7", "MsgSrcExpt.hl7", "sub/HDValues.hl7",
                        "sub/QDtmp1.tmp"};
  std::filesystem::create_directories(FData.File("sub"));
  for (const char* name : gone) FData.Write(name, "x");
  for (const char* name : kept) FData.Write(name, "x");
  FStore->Global()->Set("GENERAL", "SERVER", "old");
  FShared->Set("SERVERS\\GP_ORU_SERVER", "HostName", "old");
  FShared->Set("SERVER_GROUPS\\STF_GROUP", "ORU", "old");
  FRegistrar->FAF = MakeRef<TDefaultHD>("Clinic", "1.2", "ISO");
  FrameworkConfig()->Identity()->SetMyAssigningFacility(
      MakeRef<TDefaultHD>("Clinic", "1.2", "ISO"));

  SetupHalyardEnvironment();

  for (const char* name : gone) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(InData(name));
  }
  for (const char* name : kept) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(InData(name));
  }
  EXPECT_EQ(FKeyRingStarts, 1);
  EXPECT_EQ(FRegistrar->FIdentityRereads.load(), 1);
  EXPECT_EQ(ConfigHDToText(FrameworkConfig()->Identity()->GetMyAssigningFacility()), "");
  TRef<IHL7EditingConfig> editing = FrameworkConfig()->EditingConfig();
  EXPECT_EQ(editing->GetClinicalArea(), "PHY");
  EXPECT_FALSE(editing->GetPreviewReport());
  EXPECT_EQ(editing->GetReportCode(), "18761-7");
  EXPECT_FALSE(FStore->Global()->ValueExists("GENERAL", "SERVER"));
  EXPECT_FALSE(FShared->SectionExists("SERVERS\\GP_ORU_SERVER"));
  EXPECT_FALSE(FShared->SectionExists("SERVER_GROUPS\\STF_GROUP"));
  EXPECT_EQ(FShared->UpdateCount, 1);
}

TEST_F(HalyardEnvironmentTest, ASecondCallDoesNothingEvenWhenLeftOversCameBack) {
  SetupHalyardEnvironment();
  FData.Write("QDtmp1.tmp", "x");
  FShared->Set("SERVERS\\GP_STF_SERVER", "HostName", "old");
  SetupHalyardEnvironment();
  EXPECT_TRUE(InData("QDtmp1.tmp"));
  EXPECT_TRUE(FShared->SectionExists("SERVERS\\GP_STF_SERVER"));
  EXPECT_EQ(FKeyRingStarts, 1);
  EXPECT_EQ(FRegistrar->FIdentityRereads.load(), 1);
}

TEST_F(HalyardEnvironmentTest, TheSharedStoreIsWrittenOnlyForADeletedServerOrGroup) {
  FShared->Set("DEFAULTS", "DEFAULT_GROUP", "HALYARD");
  FShared->Set("SERVERS\\MY_SERVER", "HostName", "kept");
  SetupHalyardEnvironment();
  EXPECT_FALSE(FShared->ValueExists("DEFAULTS", "DEFAULT_GROUP"));
  EXPECT_TRUE(FShared->SectionExists("SERVERS\\MY_SERVER"));
  EXPECT_EQ(FShared->UpdateCount, 0);
}

TEST_F(HalyardEnvironmentTest, AKeyRingThatFailsIsLoggedAndAFailureLaterIsRaisedAndRetried) {
  SetHalyardKeyRingStarter([] { throw EOSError("no token"); });
  FStore->Global()->FailSection = "GENERAL";
  EXPECT_THROW(SetupHalyardEnvironment(), Exception);
  EXPECT_FALSE(FLog->LinesWith("procedure SetupHalyardEnvironment;").empty());
  EXPECT_FALSE(FLog->LinesWith("SetupHalyardEnvironment").empty());
  FStore->Global()->FailSection.clear();
  FData.Write("QDtmp2.tmp", "x");
  SetupHalyardEnvironment();  // starts over
  EXPECT_FALSE(InData("QDtmp2.tmp"));
}

// The process PKI asserts (debug builds) that every call holds the PKI lock; the set-up's own
// key-ring step once called it bare, so every start logged an assertion and went on without the
// key ring.
TEST_F(HalyardEnvironmentTest, TheProcessKeyRingStartsUnderThePKILock) {
  RegisterPKI();
  SetKeyStoreFiles(FData.File("user-registry"), FData.File("machine-registry"));
  SetHalyardKeyRingStarter(nullptr);
  SetupHalyardEnvironment();
  EXPECT_TRUE(FLog->LinesWith("procedure SetupHalyardEnvironment;").empty());
  EXPECT_TRUE(FLog->LinesWith("EAssertionFailed").empty());
  EXPECT_FALSE(FLog->LinesWith("PKI Available").empty());
  EXPECT_FALSE(PKILockHeldByThisThread());
  ReleasePKIGlobals();
  SetKeyStoreFiles("", "");
}

}  // namespace
}  // namespace halyard

// The signature strategies over the process-wide PKI (a key ring service): a result message
// signed with a key of the ring verifies, and a changed one fails with the PKI's reason.
#include <gtest/gtest.h>

#include "PKI/PKIGlobal.h"
#include "PKI/PKISignORU.h"
#include "PKI/RegisterPKI.h"
#include "PKI/SignatureStrategies.h"
#include "PKIServiceFixture.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "json/RegisterJSON.h"
#include "config/ConfigObjects.h"
#include "config/RegisterConfig.h"
#include "platform/KeyStore.h"
#include "platform/MachineSecretKey.h"
#include "support/FakeStorage.h"
#include "support/TestFramework.h"

namespace halyard::pkitest {
namespace {

const std::string kServiceORU =
    "MSH|^~\\&|LAB|North Lab||HALYARD|20261219083000||ORU^R01|M1|P|2.3.1\r"
    "PID|1||12345^^^AUSHIC^MC||Citizen^Jo||19800101|F\r"
    "OBR|1||LAB1|GLU^Glucose^L|||20261218093000\r"
    "OBX|1|NM|2345-7^Glucose^LN||5.4|mmol/L|3.0-7.7|||F\r";

class PKISignORUServiceTest : public KeyRingFixture {
 protected:
  // The registrations and the key-store paths are in place before the framework starts, and the
  // ring is filled before the settings that name it are saved. Nearly all of this is process-wide
  // state, which TearDown has to undo.
  void SetUp() override {
    RegisterJSON();
    RegisterHL7();
    RegisterConfig();
    RegisterPKI();
    SetKeyStoreFiles(FFolder.File("user-registry"), FFolder.File("machine-registry"));
    FStorage->FileName = FFolder.File("Halyard.db3");
    TTestServices services;
    services.GlobalStorage = FStorage;
    services.UserStorage = MakeRef<TFakeStorage>();
    services.BaseDirectory = FFolder.Path() + "/";
    services.Log = FLog;
    StartTestFramework(services);
    CreateWithRoot();
    // Alice is issued by the root that CreateWithRoot has just imported, so her issuer is already
    // in the ring when her key arrives.
    FService->ImportP12IntoStore(Bytes(testnet::KeyringPkcs12({World().Alice.get()}, "p12", false)),
                                 "p12", kExpired);
    // The process-wide PKI opens the ring the settings name.
    TRef<IPKIConfig> config = GetPKIConfig();
    config->SetPKI_Keyring_Filename(Ring());
    config->SetPKI_KeyRing_Password(kPassword);
    config->Save();
    ReleasePKIGlobals();
    // The lambda captures this reference by value, so the factory shares ownership of the service
    // until TearDown clears it, and each call hands out the same object.
    TRef<IPKI> pki = FService;
    SetPKIFactory([pki] { return pki; });
    SetPKISigningServices(nullptr);  // the default, over GetPKI()
  }
  // The globals go before the factory that supplies them, and the framework stops after both. The
  // key-store paths point into this test's folder, so they must not stay set for the next test in
  // the process.
  void TearDown() override {
    ReleasePKIGlobals();
    SetPKIFactory(nullptr);
    ReleaseAllFrameworkConfigs();
    StopTestFramework();
    SetKeyStoreFiles("", "");
    ForgetMachineSecretKeys();
  }

  // Held by the fixture so that a test can stop the framework and start it again over the same
  // global storage, while the user storage is made new each time.
  TRef<TFakeStorage> FStorage = MakeRef<TFakeStorage>();
};

TEST_F(PKISignORUServiceTest, TheProcessWideSignerLivesFromStartUpToShutDown) {
  // This reference keeps the signer object alive past the shutdown, so the later exception shows
  // that the global access has ended, not merely that the object is gone.
  TRef<IPKISignature> running = GetPKISigner();
  EXPECT_TRUE(running);
  EXPECT_EQ(GetPKISigner().get(), running.get());
  ReleasePKIGlobals();
  ReleaseAllFrameworkConfigs();
  StopTestFramework();
  ExpectRaises<Exception>([] { GetPKISigner(); }, "PKI signer is nil");
  // A new round of registrations, as the program makes at its start.
  RegisterJSON();
  RegisterHL7();
  RegisterConfig();
  RegisterPKI();
  TTestServices services;
  services.GlobalStorage = FStorage;
  services.UserStorage = MakeRef<TFakeStorage>();
  services.BaseDirectory = FFolder.Path() + "/";
  services.Log = FLog;
  // The second start also leaves a running framework for TearDown to stop.
  StartTestFramework(services);
  EXPECT_TRUE(GetPKISigner());
}

TEST_F(PKISignORUServiceTest, SignaturesOfTheRingVerifyAndChangesFailWithTheReason) {
  TRef<IPKICertificate> alice;
  ASSERT_TRUE(FService->FindCertificate("Alice", TCertificateType::ctSigning, alice));
  TRef<IPKISignature> signer = NewPKISigner();
  for (TSignatureType kind : {TSignatureType::sgQDV1, TSignatureType::sgETAV1, TSignatureType::sgETAV2}) {
    SCOPED_TRACE(static_cast<int>(kind));
    THL7ComboBase combo;
    combo.LoadFromString(kServiceORU);
    bool wasSigned = false;
    const std::string signedText = signer->SignORUMessage(combo, wasSigned, kind, alice);
    ASSERT_TRUE(wasSigned);
    THL7ComboBase received;
    received.LoadFromString(signedText);
    std::string signersName;
    EXPECT_TRUE(signer->CheckPKISignature(received, signersName)) << signersName;
    // Only the fixed part is compared, the eight characters of "Alice @ "; the signing time behind
    // it differs from run to run.
    EXPECT_EQ(signersName.substr(0, 8), "Alice @ ");

    std::string changed = signedText;
    // The result OBX stands before the signature, so the first "5.4" is the signed value. The
    // replacement has the same length, which leaves the rest of the text where it was.
    changed.replace(changed.find("5.4"), 3, "9.4");
    THL7ComboBase tampered;
    tampered.LoadFromString(changed);
    // A failed check still fills signersName: the signer is known from the signature, and the
    // reason is put between the name and the time.
    EXPECT_FALSE(signer->CheckPKISignature(tampered, signersName));
    EXPECT_NE(signersName.find("Alice (INVALID_DIGEST) @ "), std::string::npos) << signersName;
  }
}

}  // namespace
}  // namespace halyard::pkitest

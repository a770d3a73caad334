// Key selection through the process-wide PKI when no card is in a reader (SoftHSM offering only
// its blank token): the token wait dialog is shown, and closing it offscreen refuses the token
// request; "Send without signature" sends the message unsigned.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include "../PKI/PKIProcessFixture.h"
#include "../PKI/SoftHSMCard.h"
#include "../ui/UiTestSupport.h"
#include "PKI/PKCS11Readers.h"
#include "PKI/PKIConfig.h"
#include "PKI/PKIExceptions.h"
#include "PKI/PKIService.h"
#include "PKI/PKISignORU.h"
#include "PKI/PassPhrasePrompt.h"
#include "PKI/SignatureStrategies.h"
#include "PKI_ui/PKIConfirmfrm.h"
#include "PKI_ui/PKIDialogs.h"
#include "hl7/model/HL7ComboBase.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

const std::string kWaitORU =
    "MSH|^~\\&|LAB|North Lab||HALYARD|20261219083000||ORU^R01|M1|P|2.3.1\r"
    "PID|1||12345^^^AUSHIC^MC||Citizen^Jo||19800101|F\r"
    "OBR|1||LAB1|GLU^Glucose^L|||20261218093000\r"
    "OBX|1|NM|2345-7^Glucose^LN||5.4|mmol/L|3.0-7.7|||F\r";

class PKISignWaitTest : public pkitest::PKIProcessFixture {
 protected:
  PKISignWaitTest() : PKIProcessFixture("pki-sign-wait") { EnsureApplication(); }
  void SetUp() override {
    if (!pkitest::TSoftHSMTokens::Available()) GTEST_SKIP() << "SoftHSM is not installed";
    StartPKIFramework([this]() -> TRef<IPKI> { return FService; });
    FStarted = true;
    RegisterPKIDialogs();
    GetPKIConfig()->SetPKI_Options(GetPKIConfig()->GetPKI_Options() |
                                   PKIOption(TPKI_OptionFlags::pkio_SecurityTokenEnabled));
    SetPKISigningServices(nullptr);  // the default, over GetPKI()
    FService->SetCardReaders(MakeRef<TPKCS11Readers>(pkitest::kSoftHSMModule));
  }
  void TearDown() override {
    if (!FStarted) return;
    SetTokenWaitPrompt(nullptr);
    SetPassPhrasePrompt(nullptr);
    StopPKIFramework();
  }
  // Acts on the wait dialog once it is up; fails the test when none comes within 5 s.
  static void OnWaitDialog(std::function<void(TfrmPKIConfirm&)> act) {
    auto tries = std::make_shared<int>(0);
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [act, tries, poll] {
      if (auto* dialog = dynamic_cast<TfrmPKIConfirm*>(QApplication::activeModalWidget())) {
        act(*dialog);
        *poll = nullptr;
        return;
      }
      if (++*tries > 250) {
        ADD_FAILURE() << "no token wait dialog";
        *poll = nullptr;
        return;
      }
      QTimer::singleShot(20, *poll);
    };
    QTimer::singleShot(20, *poll);
  }

  pkitest::TSoftHSMTokens FSoftHSM;
  TRef<TPKIService> FService = MakeRef<TPKIService>();
  bool FStarted = false;
};

TEST_F(PKISignWaitTest, ClosingTheWaitDialogRefusesTheTokenRequest) {
  {
    TPKILockBracket lock;
    ASSERT_EQ(GetPKI()->PollTokens(), 0);
  }
  TRef<IPKISignature> signer = NewPKISigner();
  THL7ComboBase combo;
  combo.LoadFromString(kWaitORU);
  bool wasSigned = false;
  OnWaitDialog([](TfrmPKIConfirm& dialog) { dialog.close(); });
  ExpectRaises<EPKIException>(
      [&] { signer->SignORUMessage(combo, wasSigned, TSignatureType::sgETAV1, nullptr); },
      "PKI Token request refused.");
  EXPECT_FALSE(wasSigned);

  // Sending without a signature: the message goes out as it was.
  OnWaitDialog([](TfrmPKIConfirm& dialog) { dialog.lbSend()->click(); });
  EXPECT_EQ(signer->SignORUMessage(combo, wasSigned, TSignatureType::sgETAV1, nullptr),
            combo.AsString());
  EXPECT_FALSE(wasSigned);
}

}  // namespace
}  // namespace halyard

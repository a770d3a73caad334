// Result messages signed with the key of a smart card through the process-wide PKI (a key ring
// service reading two SoftHSM cards): the default key name picks its card, whose PIN is asked
// for before the card signs; the user gets three tries at the PIN; a given certificate signs
// without looking at the cards. Each signed message is checked by the same service.
#include <gtest/gtest.h>

#include "PKI/PKCS11Readers.h"
#include "PKI/PKIConfig.h"
#include "PKI/PKIExceptions.h"
#include "PKI/PKIGlobal.h"
#include "PKI/PKIService.h"
#include "PKI/PKISignORU.h"
#include "PKI/PassPhrasePrompt.h"
#include "PKI/SignatureStrategies.h"
#include "PKIProcessFixture.h"
#include "QueuedPassPhrasePrompt.h"
#include "SoftHSMCard.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "hl7/model/HL7ComboBase.h"
#include "support/TestHelpers.h"
#include "support/net/TestPKIKeyring.h"

namespace halyard {
namespace {

const std::string kCardORU =
    "MSH|^~\\&|LAB|North Lab||HALYARD|20261219083000||ORU^R01|M1|P|2.3.1\r"
    "PID|1||12345^^^AUSHIC^MC||Citizen^Jo||19800101|F\r"
    "OBR|1||LAB1|GLU^Glucose^L|||20261218093000\r"
    "OBX|1|NM|2345-7^Glucose^LN||5.4|mmol/L|3.0-7.7|||F\r";

TPKIBytes CardTestBytes(const std::string& text) { return TPKIBytes(text.begin(), text.end()); }

using pkitest::TQueuedPrompt;

class PKISignORUCardTest : public pkitest::PKIProcessFixture {
 protected:
  PKISignORUCardTest() : PKIProcessFixture("pki-sign-card") {}
  void SetUp() override {
    if (!pkitest::TSoftHSMTokens::Available()) GTEST_SKIP() << "SoftHSM is not installed";
    pkitest::MakeCard({FAlice.get()}, "Alice Card");
    pkitest::MakeCard({FBob.get()}, "Bob Card");
    StartPKIFramework([this]() -> TRef<IPKI> { return FService; });
    FStarted = true;
    EnableTokens(true);
    SetPassPhrasePrompt(FPrompt);
    SetPKISigningServices(nullptr);  // the default, over GetPKI()
    SetTokenWaitPrompt([this] {
      ++FWaits;
      return false;
    });
    pkitest::LockedPKI()->ImportCertificateintoStore(
        CardTestBytes(FRoot->Der()), PKISecurityOption(TPKI_KeyringSecurity_Option::pkiso_AllowRootCA));
    FService->SetCardReaders(MakeRef<TPKCS11Readers>(pkitest::kSoftHSMModule));
    ASSERT_EQ(pkitest::LockedPKI()->PollTokens(), 2);
    FSigner = NewPKISigner();
  }
  void TearDown() override {
    if (!FStarted) return;
    FSigner = nullptr;
    SetTokenWaitPrompt(nullptr);
    SetPassPhrasePrompt(nullptr);
    StopPKIFramework();
  }

  static void EnableTokens(bool enabled) {
    const TPKI_Options options = GetPKIConfig()->GetPKI_Options();
    const TPKI_Options flag = PKIOption(TPKI_OptionFlags::pkio_SecurityTokenEnabled);
    GetPKIConfig()->SetPKI_Options(enabled ? options | flag : options & ~flag);
  }
  // The card token whose certificate is named `commonName`.
  TRef<IPKIToken> Card(const std::string& commonName) {
    TRef<IPKITokens> tokens = pkitest::LockedPKI()->Tokens();
    for (int index = 0; index < tokens->Count(); ++index) {
      TRef<IPKIToken> token = tokens->GetToken(index);
      if (token->ALabel().rfind(commonName + " (Reader=", 0) == 0) return token;
    }
    ADD_FAILURE() << "no card of " << commonName;
    return nullptr;
  }
  // The common name of the card at `index` in the PKI's token list.
  std::string CardName(int index) {
    const std::string label = pkitest::LockedPKI()->Tokens()->GetToken(index)->ALabel();
    return label.substr(0, label.find(" (Reader="));
  }

  // Signs the result message with `kind` and `certificate` (null: the key selection).
  std::string Sign(TSignatureType kind, const TRef<IPKICertificate>& certificate, bool& wasSigned) {
    THL7ComboBase combo;
    combo.LoadFromString(kCardORU);
    return FSigner->SignORUMessage(combo, wasSigned, kind, certificate);
  }
  // Checks a signed text; answers the signer's name (empty when the check fails).
  std::string Signer(const std::string& signedText) {
    THL7ComboBase received;
    received.LoadFromString(signedText);
    std::string signersName;
    if (!FSigner->CheckPKISignature(received, signersName)) {
      ADD_FAILURE() << "the signature does not verify: " << signersName;
      return {};
    }
    return signersName.substr(0, signersName.find(" @ "));
  }

  std::unique_ptr<testnet::TTestCert> FRoot = pkitest::CardCert("Sign Card Root", "0401", nullptr);
  std::unique_ptr<testnet::TTestCert> FAlice = pkitest::CardCert("ALICE", "0402", FRoot.get());
  std::unique_ptr<testnet::TTestCert> FBob = pkitest::CardCert("Bob", "0403", FRoot.get());
  pkitest::TSoftHSMTokens FSoftHSM;
  TRef<TPKIService> FService = MakeRef<TPKIService>();
  TRef<TQueuedPrompt> FPrompt = MakeRef<TQueuedPrompt>();
  TRef<IPKISignature> FSigner;
  int FWaits = 0;
  bool FStarted = false;
};

TEST_F(PKISignORUCardTest, TheDefaultKeyNamePicksTheSecondCardWhichSignsAfterItsPIN) {
  // The default key name, in other letter case, names the card listed second.
  const std::string second = CardName(1);
  ASSERT_NE(second, CardName(0));
  pkitest::LockedPKI()->SetDefaultKeyName(LowerCase(second));
  for (TSignatureType kind :
       {TSignatureType::sgQDV1, TSignatureType::sgETAV1, TSignatureType::sgETAV2}) {
    SCOPED_TRACE(static_cast<int>(kind));
    Card("ALICE")->Disconnect();
    Card("Bob")->Disconnect();
    FPrompt->Asked.clear();
    FPrompt->Answers = {pkitest::kUserPin};
    bool wasSigned = false;
    const std::string signedText = Sign(kind, nullptr, wasSigned);
    ASSERT_TRUE(wasSigned);
    EXPECT_EQ(FPrompt->Asked, std::vector<std::string>{second});
    EXPECT_TRUE(Card(second)->Connected());
    EXPECT_FALSE(Card(CardName(0))->Connected());
    EXPECT_EQ(Signer(signedText), second);
  }
  // A default key name matching no card: the first card signs.
  pkitest::LockedPKI()->SetDefaultKeyName("Carol");
  FPrompt->Asked.clear();
  FPrompt->Answers = {pkitest::kUserPin};
  bool wasSigned = false;
  const std::string signedText = Sign(TSignatureType::sgETAV1, nullptr, wasSigned);
  ASSERT_TRUE(wasSigned);
  EXPECT_EQ(FPrompt->Asked, std::vector<std::string>{CardName(0)});
  EXPECT_EQ(Signer(signedText), CardName(0));
  EXPECT_EQ(FWaits, 0);
}

TEST_F(PKISignORUCardTest, ThreeTriesAtThePIN) {
  pkitest::LockedPKI()->SetDefaultKeyName("Bob");
  // Two wrong PINs, then the right one: signed.
  FPrompt->Answers = {"0000", "1111", pkitest::kUserPin};
  bool wasSigned = false;
  const std::string signedText = Sign(TSignatureType::sgETAV2, nullptr, wasSigned);
  ASSERT_TRUE(wasSigned);
  EXPECT_EQ(FPrompt->Asked, (std::vector<std::string>{"Bob", "Bob", "Bob"}));
  EXPECT_EQ(Signer(signedText), "Bob");

  // Three wrong ones: the card's refusal as the PKI's log-in error, and the card stays out.
  Card("Bob")->Disconnect();
  FPrompt->Asked.clear();
  FPrompt->Answers = {"0000", "1111", "2222", pkitest::kUserPin};
  ExpectRaises<EPKIQDException>([&] { Sign(TSignatureType::sgETAV2, nullptr, wasSigned); },
                                "The card refused the PIN");
  EXPECT_EQ(FPrompt->Asked.size(), 3u);
  EXPECT_FALSE(Card("Bob")->Connected());

  // The refusals on one card leave another card's log-in as it was.
  Card("ALICE")->Connect(pkitest::kUserPin);
  FPrompt->Asked.clear();
  FPrompt->Answers = {"0000", "1111", "2222"};
  ExpectRaises<EPKIQDException>([&] { Sign(TSignatureType::sgETAV2, nullptr, wasSigned); },
                                "The card refused the PIN");
  TRef<IPKICertificate> alice;
  ASSERT_TRUE(pkitest::LockedPKI()->FindCertificate("ALICE", TCertificateType::ctSigning, alice));
  EXPECT_EQ(Signer(Sign(TSignatureType::sgETAV2, alice, wasSigned)), "ALICE");
  EXPECT_TRUE(wasSigned);

  // A cancelled prompt ends the signing at once.
  FPrompt->Asked.clear();
  FPrompt->Answers.clear();
  EXPECT_THROW(Sign(TSignatureType::sgETAV2, nullptr, wasSigned), EAbort);
  EXPECT_EQ(FPrompt->Asked.size(), 1u);
}

TEST_F(PKISignORUCardTest, AGivenCertificateSignsWithoutLookingAtTheCards) {
  // A key of the key ring, with both cards logged out: no prompt, no wait.
  std::unique_ptr<testnet::TTestCert> carol = pkitest::CardCert("Carol Ring", "0404", FRoot.get());
  pkitest::LockedPKI()->ImportP12IntoStore(
      CardTestBytes(testnet::KeyringPkcs12({carol.get()}, "p12-Pass", false)), "p12-Pass", 0);
  TRef<IPKICertificate> ring;
  ASSERT_TRUE(
      pkitest::LockedPKI()->FindCertificate("Carol Ring", TCertificateType::ctSigning, ring));
  bool wasSigned = false;
  std::string signedText = Sign(TSignatureType::sgQDV1, ring, wasSigned);
  ASSERT_TRUE(wasSigned);
  EXPECT_EQ(Signer(signedText), "Carol Ring");

  // A card's certificate on its logged-in card: signed by the card without a prompt.
  Card("ALICE")->Connect(pkitest::kUserPin);
  pkitest::LockedPKI()->PollTokens();  // a poll while the card is logged in keeps the log-in
  TRef<IPKICertificate> onCard;
  ASSERT_TRUE(pkitest::LockedPKI()->FindCertificate("ALICE", TCertificateType::ctSigning, onCard));
  signedText = Sign(TSignatureType::sgETAV1, onCard, wasSigned);
  ASSERT_TRUE(wasSigned);
  EXPECT_EQ(Signer(signedText), "ALICE");
  EXPECT_TRUE(FPrompt->Asked.empty());
  EXPECT_EQ(FWaits, 0);
}

TEST_F(PKISignORUCardTest, WithTokensSwitchedOffTheCardsAreNotUsed) {
  EnableTokens(false);
  pkitest::LockedPKI()->SetDefaultKeyName("Bob");
  FPrompt->Answers = {pkitest::kUserPin};
  bool wasSigned = false;
  ExpectRaises<EPKIException>([&] { Sign(TSignatureType::sgETAV1, nullptr, wasSigned); },
                              kTokenRequestRefused);
  EXPECT_EQ(FWaits, 1);
  EXPECT_TRUE(FPrompt->Asked.empty());
}

}  // namespace
}  // namespace halyard

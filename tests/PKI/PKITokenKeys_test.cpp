// Signing and deciphering with the private key of a card: a SoftHSM card made by the test holds a
// certificate of the key ring's CA with its key; the key ring service signs and deciphers with
// the card's key once the card is logged in, and before that raises EPKITokenNotLoggedin naming
// the card. Messages for the key ring's own keys never ask the card.
#include <gtest/gtest.h>

#include "PKI/PKCS11Readers.h"
#include "PKI/PKIExceptions.h"
#include "PKI/PKIService.h"
#include "SoftHSMCard.h"
#include "support/TestHelpers.h"
#include "support/net/TestPKIKeyring.h"

namespace halyard {
namespace {

TPKIBytes CardBytes(const std::string& text) {
  return TPKIBytes(text.begin(), text.end());
}

class TokenKeysTest : public pkitest::SoftHSMTest {
 protected:
  void SetUp() override {
    SoftHSMTest::SetUp();
    if (IsSkipped()) return;
    pkitest::MakeCard({FHolder.get()});
    FService->CreateKeyRing(FFolder.File("PKIKeyring.pfx"), "ring-Pass-5521");
    FService->ImportCertificateintoStore(
        CardBytes(FRoot->Der()), PKISecurityOption(TPKI_KeyringSecurity_Option::pkiso_AllowRootCA));
    FService->SetCardReaders(MakeRef<TPKCS11Readers>(pkitest::kSoftHSMModule));
    ASSERT_EQ(FService->PollTokens(), 1);
    FToken = FService->Tokens()->GetToken(0);
  }
  std::string NotLoggedIn() const {
    return "The token \"" + FToken->ALabel() + "\" is not logged in";
  }

  std::unique_ptr<testnet::TTestCert> FRoot = pkitest::CardCert("Card Test Root", "0201", nullptr);
  std::unique_ptr<testnet::TTestCert> FHolder =
      pkitest::CardCert("Card Holder", "0202", FRoot.get());
  TRef<TPKIService> FService = MakeRef<TPKIService>();
  TRef<IPKIToken> FToken;
};

TEST_F(TokenKeysTest, SigningAndDecipheringUseTheCardsKeyOnlyAfterLogIn) {
  TRef<IPKICertificate> certificate;
  ASSERT_TRUE(FService->FindCertificate("Card Holder", TCertificateType::ctSigning, certificate));
  const TPKIBytes message = CardBytes("MSH|^~\\&|card test");

  ExpectRaises<EPKITokenNotLoggedin>([&] { FService->SignMessage(message, certificate); },
                                     NotLoggedIn());
  ExpectRaises<EPKITokenNotLoggedin>(
      [&] { FService->EncryptString(message, "Card Holder", "Card Holder"); }, NotLoggedIn());

  FToken->Connect(pkitest::kUserPin);
  EXPECT_FALSE(FService->SignMessage(message, certificate).empty());
  // Enciphered for the card and signed by it: deciphering needs the card's key, and the
  // signature checks out against the card's certificate.
  const TPKIBytes sealed = FService->EncryptString(message, "Card Holder", "Card Holder");
  TRef<IPKIName> signer;
  EXPECT_EQ(FService->DecryptString(sealed, signer, true, 0), message);
  ASSERT_TRUE(signer);
  EXPECT_EQ(signer->CommonName(), "Card Holder");

  FToken->Disconnect();
  ExpectRaises<EPKITokenNotLoggedin>(
      [&] { FService->DecryptString(sealed, signer, true, 0); }, NotLoggedIn());
}

TEST_F(TokenKeysTest, AMessageForAKeyRingKeyNeverAsksTheCard) {
  std::unique_ptr<testnet::TTestCert> alice = pkitest::CardCert("Alice Ring", "0203", FRoot.get());
  FService->ImportP12IntoStore(
      CardBytes(testnet::KeyringPkcs12({alice.get()}, "p12-Pass", false)), "p12-Pass", 0);
  const TPKIBytes message = CardBytes("for the key ring");
  const TPKIBytes sealed = FService->EncryptString(message, "Alice Ring", "Alice Ring");
  TRef<IPKIName> signer;
  EXPECT_EQ(FService->DecryptString(sealed, signer, true, 0), message);
  EXPECT_FALSE(FToken->Connected());
}

}  // namespace
}  // namespace halyard

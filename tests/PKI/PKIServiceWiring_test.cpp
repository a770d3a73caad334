// The key-ring service with its parts: the trusted CAs joining and leaving the key ring at each
// initialisation, smart-card tokens indexed by name while their card is present, and the
// revocation list objects.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "PKIServiceFixture.h"
#include "ScriptedCardReaders.h"
#include "TrustedStandInFolder.h"
#include "PKI/PKICRL.h"
#include "core/StrCase.h"

namespace halyard {
namespace {

using pkitest::Bytes;
using pkitest::KeyRingFixture;

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class PKIServiceWiringTest : public KeyRingFixture {};

TEST_F(PKIServiceWiringTest, TrustedCAsAreAddedOnceAndRetiredOnesLeave) {
  TTrustedStandInFolder trusted;
  FService->CreateKeyRing(Ring(), kPassword);
  // A ring made before the administrator CA was retired still holds it.
  FService->ImportCertificateintoStore(Bytes(trusted.StandIns().Row(3).Cert->Der()),
                                       pkitest::kRootCA | pkitest::kExpired);
  ASSERT_EQ(FService->x509CertCount(), 1);

  FService->InitializeKeyRing();
  EXPECT_EQ(FService->x509CertCount(), 13);
  EXPECT_EQ(AuditCount("Add Certificate"), 14) << "the retired CA and the thirteen trusted ones";
  EXPECT_EQ(AuditCount("Delete Certificate"), 1) << "only the retired CA the ring held";
  TRef<IPKICertificate> found;
  EXPECT_FALSE(FService->FindCertificate(trusted.StandIns().Row(3).Cert->Name,
                                         TCertificateType::ctAll, found) &&
               found->SerialNumber() == trusted.StandIns().Row(3).Cert->SerialHex());
  FService->InitializeKeyRing();
  EXPECT_EQ(AuditCount("Add Certificate"), 14) << "once per service";

  // A later run: everything is a duplicate and no file changes.
  const std::string ring = FileBytes(Ring());
  const auto written = std::filesystem::last_write_time(Ring());
  TRef<TPKIService> later = Reopened(Ring());
  TRef<TLinesLog> laterLog = MakeRef<TLinesLog>();
  later->SetLog(laterLog);
  later->InitializeKeyRing();
  EXPECT_EQ(later->x509CertCount(), 13);
  EXPECT_TRUE(laterLog->CallsWith(1, "PKI Keyring").empty());
  EXPECT_EQ(FileBytes(Ring()), ring);
  EXPECT_EQ(std::filesystem::last_write_time(Ring()), written);
}

TEST_F(PKIServiceWiringTest, ACardsCertificatesAreFoundByNameWhileTheCardIsPresent) {
  CreateWithRoot();
  std::unique_ptr<testnet::TTestCert> holder =
      testnet::IssueKeyringCert({.CommonName = "Card Holder"}, World().Root.get());
  std::unique_ptr<testnet::TTestCert> stranger =
      testnet::IssueKeyringCert({.CommonName = "Card Stranger"}, World().OtherRoot.get());
  auto readers = MakeRef<TScriptedReaders>();
  readers->readers = {{"Reader A", true, "CARD-A"}};
  readers->cards["CARD-A"] = {holder->Cert.get(), stranger->Cert.get()};
  readers->pins["CARD-A"] = "2468";
  FService->SetCardReaders(readers);

  EXPECT_EQ(FService->PollTokens(), 1);
  TRef<IPKITokens> tokens = FService->Tokens();
  ASSERT_EQ(tokens->Count(), 1);
  EXPECT_EQ(tokens->GetToken(0)->ALabel(), "Card Holder (Reader=Reader A)");
  TRef<IPKIToken> token = FService->TokenBySerialNumber("card-a");
  ASSERT_TRUE(token);
  token->Connect("2468");
  EXPECT_TRUE(token->Connected());
  TRef<IPKICertificate> found;
  EXPECT_TRUE(FService->FindCertificate("Card Holder", TCertificateType::ctAll, found));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->Cert_Location(), "Token");
  EXPECT_FALSE(FService->FindCertificate("Card Stranger", TCertificateType::ctAll, found))
      << "a card certificate the key ring does not validate is not indexed";
  // A save while the card is in: its certificates never reach the file.
  FService->ImportCertificateintoStore(Bytes(World().OtherRoot->Der()), pkitest::kRootCA);
  EXPECT_EQ(Reopened(Ring())->x509CertCount(), 2);

  readers->readers = {{"Reader A", false, ""}};
  EXPECT_EQ(FService->PollTokens(), 0);
  EXPECT_EQ(FService->Tokens()->Count(), 0);
  EXPECT_FALSE(FService->FindCertificate("Card Holder", TCertificateType::ctAll, found));
  EXPECT_FALSE(FService->TokenByName("Card Holder (Reader=Reader A)"));
}

TEST_F(PKIServiceWiringTest, TheCRLListHoldsTheStoredListsAsTheyWere) {
  CreateWithRoot();
  FService->ImportCRL(Bytes(testnet::KeyringCrlDer(*World().Root, {World().Alice.get()})));
  TRef<IPKICRLs> crls = FService->CRLs();
  ASSERT_EQ(crls->Count(), 1);
  EXPECT_EQ(crls->GetCRL(0)->CommonName(), "Keyring Test Root");
  EXPECT_EQ(crls->GetCRL(0)->RevokedSerialNo().substr(0, World().Alice->SerialHex().size()),
            LowerCase(World().Alice->SerialHex()));
  // A newer list of the same issuer replaces the stored one; the list taken before keeps its own.
  FService->ImportCRL(Bytes(testnet::KeyringCrlDer(*World().Root, {}, 0)));
  EXPECT_EQ(FService->CRLs()->GetCRL(0)->RevokedSerialNo(), "");
  EXPECT_NE(crls->GetCRL(0)->RevokedSerialNo(), "");
}

}  // namespace
}  // namespace halyard

// The system PKI over a stand-in trust store (certificate file and hashed folder made by the
// test): listing by certificate type, duplicates and stray files skipped, the certificate
// objects' fields, and every other operation refused.
#include "PKI/SystemPKI.h"

#include <gtest/gtest.h>
#include <openssl/obj_mac.h>

#include <filesystem>
#include <functional>

#include "PKI/PKIX509Certificate.h"
#include "support/ScopedEnv.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"
#include "support/net/TestPKI.h"

namespace halyard {
namespace {

// Builds a small trust store on disk, points the SSL_CERT_FILE and SSL_CERT_DIR variables at it,
// and checks what a TSystemPKI lists from there. The store has to be complete before a test asks
// for certificates, so the fixture's constructor does all the writing. Expected lists depend on a
// fixed order: the bundle's certificates first, then those of the hashed folder. The last test
// covers the refusals, where calls other than listing raise an exception.
class SystemPKITest : public ::testing::Test {
 protected:
  SystemPKITest()
      : FFile("SSL_CERT_FILE",
              FFolder.Write("bundle.pem", Pki().Root().Pem() + Pki().Intermediate().Pem())),
        FDir("SSL_CERT_DIR", FFolder.Path() + "/hashed") {
    // SSL_CERT_DIR already names this folder although it is created only here. That works because
    // no TSystemPKI exists until a test body runs.
    std::filesystem::create_directory(FFolder.Path() + "/hashed");
    // Of the five files written here, two add to the list: the client and the self-signed
    // certificate. The latter shows that DER content is read as well as PEM, and that a name
    // ending in .1 counts with no .0 beside it.
    FFolder.Write("hashed/0123abcd.0", Pki().Client().Pem());
    FFolder.Write("hashed/89abcdef.0", Pki().Root().Der());  // already in the bundle
    FFolder.Write("hashed/aaaaaaaa.0", "not a certificate");
    FFolder.Write("hashed/fedcba98.1", Pki().SelfSigned().Der());
    FFolder.Write("hashed/server.pem", Pki().Server().Pem());  // not a hashed name
  }

  static testnet::TTestPKI& Pki() { return testnet::TTestPKI::Shared(); }

  // Keeps the list's own order, so comparing the result checks the order as well as the contents.
  static std::vector<std::string> Names(const TRef<IPKICertificates>& list) {
    std::vector<std::string> names;
    for (int index = 0; index < list->Count(); ++index)
      names.push_back(list->GetCertificate(index)->Subject());
    return names;
  }

  // Must stay the first member: members are initialised in declaration order, and the initialisers
  // of FFile and FDir both use the folder.
  ScopedFolder FFolder{"halyard-syspki"};
  ScopedEnv FFile;
  ScopedEnv FDir;
};

const std::string kRoot = "O=Halyard Test PKI,CN=Halyard Test Root CA";
const std::string kIntermediate = "O=Halyard Test PKI,CN=Halyard Test Intermediate CA";
const std::string kClient = "O=Halyard Test PKI,CN=Halyard Test Client";
const std::string kSelfSigned = "O=Halyard Test PKI,CN=localhost";

TEST_F(SystemPKITest, ListsTheTrustStoreByCertificateType) {
  auto pki = MakeRef<TSystemPKI>();
  struct Case {
    TCertificateType type;
    std::vector<std::string> subjects;
  };
  // The root is listed under ctCA and ctRoot but not under ctSelfSigned, which holds the
  // self-signed certificate that is no CA. The end-entity certificates count as signing ones, and
  // none qualifies for encryption.
  const Case cases[] = {
      {TCertificateType::ctAll, {kRoot, kIntermediate, kClient, kSelfSigned}},
      {TCertificateType::ctSigning, {kClient, kSelfSigned}},
      {TCertificateType::ctEncryption, {}},
      {TCertificateType::ctCA, {kRoot, kIntermediate}},
      {TCertificateType::ctIntermediate, {kIntermediate}},
      {TCertificateType::ctSelfSigned, {kSelfSigned}},
      {TCertificateType::ctRoot, {kRoot}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    EXPECT_EQ(Names(pki->GetCertificates(c.type)), c.subjects);
  }
}

TEST_F(SystemPKITest, CertificatesAnswerTheirFields) {
  auto pki = MakeRef<TSystemPKI>();
  TRef<IPKICertificates> list = pki->GetCertificates(TCertificateType::ctAll);
  // Stops the test on a wrong count, because the fixed indexes below would otherwise read the
  // wrong entry or none.
  ASSERT_EQ(list->Count(), 4);
  // Index 2 is the client: the bundle supplies 0 and 1, and 0123abcd.0 comes first in the folder.
  TRef<IPKICertificate> client = list->GetCertificate(2);
  EXPECT_EQ(client->CommonName(), "Halyard Test Client");
  EXPECT_EQ(client->PersonName(), "Halyard Test Client");
  EXPECT_EQ(client->Organisation(), "Halyard Test PKI");
  EXPECT_EQ(client->IssuerName(), "Halyard Test Intermediate CA");
  // Issuer gives the full name in slash form, unlike Subject, which joins its parts with commas.
  EXPECT_EQ(client->Issuer(), "/O=Halyard Test PKI/CN=Halyard Test Intermediate CA");
  EXPECT_EQ(client->IsCACertificate(), "No");
  EXPECT_EQ(list->GetCertificate(0)->IsCACertificate(), "Yes");
  EXPECT_EQ(client->Key_Usage(), "Digital signature");
  EXPECT_EQ(client->SerialNumber(), Pki().Client().SerialHex());
  EXPECT_EQ(client->Version(), "3 (0x3)");
  // The test keys are EC keys, outside the named algorithms: the name carries the number.
  EXPECT_EQ(client->Encryption_Algorithm(),
            "unknown_publickey_algorithm" + std::to_string(NID_X9_62_id_ecPublicKey));
  EXPECT_EQ(client->Cert_Location(), "Store");
  EXPECT_FALSE(client->IsPrivateKeyAvailable());
  std::string der = Pki().Client().Der();
  EXPECT_EQ(client->EncodedBytes(), std::vector<std::uint8_t>(der.begin(), der.end()));
  // SHA-1 gives 20 bytes: 40 hex digits and 19 separators make 59 characters.
  EXPECT_EQ(client->SHA1_Fingerprint().size(), 59u);
  EXPECT_LT(client->NotBefore(), client->NotAfter());
}

TEST_F(SystemPKITest, AnEmptyOrMissingStoreListsNothing) {
  // These two override the fixture's values until the test ends. Neither path exists, and the
  // result is an empty list, not an exception.
  ScopedEnv file("SSL_CERT_FILE", FFolder.Path() + "/missing.pem");
  ScopedEnv dir("SSL_CERT_DIR", FFolder.Path() + "/missing");
  EXPECT_EQ(MakeRef<TSystemPKI>()->GetCertificates(TCertificateType::ctAll)->Count(), 0);
}

TEST_F(SystemPKITest, OnlyListsAndRefusesEverythingElse) {
  auto pki = MakeRef<TSystemPKI>();
  TStringList keys;
  // Secret keys are the one key type answered, with an empty list. ktPublic and ktAll are refused
  // below.
  pki->KeyList(TKeyType::ktSecret, keys);
  EXPECT_EQ(keys.Count(), 0);
  TRef<IPKICertificate> some = pki->GetCertificates(TCertificateType::ctAll)->GetCertificate(0);
  // Starts out non-null, so the null check at the end proves that FindCertificate cleared it.
  TRef<IPKICertificate> found = some;
  const std::function<void()> refused[] = {
      [&] { pki->KeyList(TKeyType::ktPublic, keys); },
      [&] { pki->KeyList(TKeyType::ktAll, keys); },
      [&] { pki->OpenKeyRing("ring.p12", "secret"); },
      [&] { pki->ExportP12(some, "secret"); },
      [&] { pki->ExportCertificate(some); },
      [&] { pki->TokenByName("card"); },
      [&] { pki->FindCertificate("Halyard Test Client", TCertificateType::ctAll, found); },
      [&] { pki->VerifyCertificate(some); },
      [&] {
        pki->ImportCRL({1, 2, 3});
      },
      [&] { pki->IsAvailable(); },
  };
  for (std::size_t index = 0; index < std::size(refused); ++index) {
    SCOPED_TRACE(index);
    ExpectRaises<ENotSupportedException>(refused[index], "Not supported");
  }
  EXPECT_EQ(found, nullptr);  // an output argument is cleared before refusing
}

}  // namespace
}  // namespace halyard

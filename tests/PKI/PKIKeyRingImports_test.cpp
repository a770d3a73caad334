// Imports into the key ring (text, DER, PKCS#12, from another PKI), private keys carried between
// certificates of one key pair, look-ups by name, key lists, deletion and the chain walk.
#include "PKIServiceFixture.h"

namespace halyard::pkitest {
namespace {

// Drives the key ring service through imports, look-ups, key lists and deletion, and checks each
// outcome from up to three sides: what the look-ups return, what the audit log and trace received,
// and what a second service reads from the saved ring file. The fixture puts a root on the ring
// before each test starts, so a certificate count of 1 means that nothing else is held. Issue
// signs under that root, which lets an import with no allowances pass validation. A DER import
// brings the certificate alone, while ImportP12 brings its private key as well; many tests rest on
// that difference.
class PKIKeyRingImportTest : public KeyRingFixture {
 protected:
  PKIKeyRingImportTest() { CreateWithRoot(); }

  std::unique_ptr<TTestCert> Issue(TKeyringCertRequest request) {
    return IssueKeyringCert(request, World().Root.get());
  }
  void ImportP12(const TTestCert& cert) {
    FService->ImportP12IntoStore(Bytes(testnet::KeyringPkcs12({&cert}, "p12", false)), "p12", 0);
  }
  // Returns an empty vector when the name is unknown. The references are copied out of the list so
  // that callers can use size checks and range loops.
  std::vector<TRef<IPKICertificate>> All(const std::string& name) {
    auto list = MakeRef<TPKIFreeCertificates>();
    FService->FindCertificates(name, TCertificateType::ctAll, list);
    std::vector<TRef<IPKICertificate>> found;
    for (int i = 0; i < list->Count(); ++i) found.push_back(list->GetCertificate(i));
    return found;
  }
};

TEST_F(PKIKeyRingImportTest, TheSameCertificateTwiceIsAddedOnceAndTracedAsDuplicate) {
  const TTestCert& alice = *World().Alice;
  // The same certificate goes in as PEM text, as DER bytes and as an X509 handle, so duplicates
  // must be recognised whichever form they come in.
  FService->ImportCertificateintoStore(alice.Pem(), 0);
  FService->ImportCertificateintoStore(Bytes(alice.Der()), 0);
  FService->ImportCertificateintoStore(alice.Cert.get(), 0);
  EXPECT_EQ(All("Alice").size(), 1u);
  EXPECT_EQ(AuditCount("Add Certificate"), 2);  // the root and Alice
  EXPECT_EQ(FTrace->CountWith("duplicate certificate Alice"), 2);
  // The import line is traced for each attempt, duplicates included: three imports, of which one
  // was added and two were duplicates.
  EXPECT_EQ(FTrace->CountWith("import certificate Alice"), 3);
}

TEST_F(PKIKeyRingImportTest, TheAuditSummaryDescribesTheCertificate) {
  ImportP12(*World().Alice);
  std::vector<TLoggedCall> calls = FLog->CallsWith(1, "PKI Keyring Add Certificate");
  // Entry 0 is the root added by the fixture and entry 1 is Alice; the assertion stops the test
  // before the index could run past the end.
  ASSERT_EQ(calls.size(), 2u);
  const std::string& summary = calls[1].Value;
  EXPECT_TRUE(summary.starts_with("Certificate = {CN = \"Alice\", Serial = \"" +
                                  World().Alice->SerialHex() + "\", SKID = \""))
      << summary;
  // The search starts after the validity times, because those depend on the day and time zone of
  // the run. The private key shows as TRUE since Alice came in as PKCS#12.
  EXPECT_NE(summary.find("(local time), Usage = {Encrypting, Signing}, CA = FALSE, Private key "
                         "= TRUE, Self signed = FALSE}, Issuer = {CN = \"Keyring Test Root\"}"),
            std::string::npos)
      << summary;
}

TEST_F(PKIKeyRingImportTest, PrivateKeysMoveBetweenCertificatesOfOneKeyPair) {
  auto first = Issue({.CommonName = "Bob"});
  // A different certificate over the first one's key pair, so the two share a name and a public
  // key but must be stored side by side.
  auto renewed = Issue({.CommonName = "Bob", .NotAfterDays = 730, .SameKeyAs = first.get()});
  auto other = Issue({.CommonName = "Carol"});

  // The PKCS#12 after the plain certificate gives the stored certificate its key.
  FService->ImportCertificateintoStore(Bytes(first->Der()), 0);
  ImportP12(*first);
  // The key is added under its own audit text and no second Bob appears on the ring.
  EXPECT_EQ(AuditCount("Add private key for existing certificate"), 1);
  ASSERT_EQ(All("Bob").size(), 1u);
  EXPECT_TRUE(All("Bob")[0]->IsPrivateKeyAvailable());

  // The plain certificate after its PKCS#12 is a duplicate.
  FService->ImportCertificateintoStore(Bytes(first->Der()), 0);
  // The count covers the whole test so far, so 1 also shows that the PKCS#12 import above was not
  // taken for a duplicate, although its certificate was already stored.
  EXPECT_EQ(FTrace->CountWith("duplicate certificate Bob"), 1);

  // A renewal over the same key pair takes the key of the stored certificate.
  FService->ImportCertificateintoStore(Bytes(renewed->Der()), 0);
  ASSERT_EQ(All("Bob").size(), 2u);
  for (const auto& bob : All("Bob")) EXPECT_TRUE(bob->IsPrivateKeyAvailable());
  EXPECT_EQ(FTrace->CountWith("private key imported into certificate Bob"), 1);

  // A certificate of another key pair takes nothing; the keys survive reopening.
  FService->ImportCertificateintoStore(Bytes(other->Der()), 0);
  // Carol has the same issuer as Bob, so only the differing key pair can keep Bob's key away from
  // her.
  EXPECT_FALSE(All("Carol")[0]->IsPrivateKeyAvailable());
  TRef<TPKIService> reopened = Reopened(Ring());
  TRef<IPKICertificate> bob;
  // Two certificates are named Bob and the look-up returns one of them; as both were saved with
  // the key, the check holds for either.
  ASSERT_TRUE(reopened->FindCertificate("Bob", TCertificateType::ctAll, bob));
  EXPECT_TRUE(bob->IsPrivateKeyAvailable());
}

// The opposite direction to the renewal case above: here the key arrives with the newer
// certificate and must also reach the older one that is already stored.
TEST_F(PKIKeyRingImportTest, AKeyFromAPKCS12IsGivenToStoredCertificatesWithoutOne) {
  auto first = Issue({.CommonName = "Dora"});
  auto renewed = Issue({.CommonName = "Dora", .NotAfterDays = 730, .SameKeyAs = first.get()});
  FService->ImportCertificateintoStore(Bytes(first->Der()), 0);
  ImportP12(*renewed);
  for (const auto& dora : All("Dora")) EXPECT_TRUE(dora->IsPrivateKeyAvailable());
  // Three certificates are in the file: the root and both Doras. Receiving a key must not merge
  // the two.
  EXPECT_EQ(Reopened(Ring())->x509CertCount(), 3);
}

// Files without the integrity check still import (some tools write them), with a level-2 line.
TEST_F(PKIKeyRingImportTest, AP12WithoutIntegrityCheckImportsWithALogLine) {
  constexpr const char* kLine = "P12 key imported without an integrity check (MAC)";
  auto checked = Issue({.CommonName = "Checked"});
  ImportP12(*checked);
  // The container with its integrity check goes first and must leave no such line, so the single
  // line counted at the end can only come from the second import.
  EXPECT_TRUE(FLog->CallsWith(2, kLine).empty());
  auto unchecked = Issue({.CommonName = "Unchecked"});
  FService->ImportP12IntoStore(Bytes(testnet::ClearPkcs12({unchecked.get()})), "any", 0);
  ASSERT_EQ(All("Unchecked").size(), 1u);
  EXPECT_TRUE(All("Unchecked")[0]->IsPrivateKeyAvailable());
  EXPECT_EQ(FLog->CallsWith(2, kLine).size(), 1u);
}

// Each case must raise code 4 with its own message prefix and leave the ring alone, both in memory
// and in the file.
TEST_F(PKIKeyRingImportTest, InputThatDoesNotLoadIsRefusedAndChangesNothing) {
  auto carol = Issue({.CommonName = "Carol"});
  std::string p12 = testnet::KeyringPkcs12({carol.get()}, "right", false);
  // Forty bytes cut the certificate off inside its outer structure, whose stated length then runs
  // past the end of the data.
  std::string truncated = World().Alice->Der().substr(0, 40);
  struct Case {
    const char* Name;
    std::function<void()> Call;
    const char* Prefix;
    // Set only for the empty input, where the message must be the fixed text about missing data.
    bool NoReason = false;
  } cases[] = {
      {"text", [&] { FService->ImportCertificateintoStore(std::string("no certificate"), 0); },
       "Unable to load certificate("},
      {"PEM header only",
       [&] {
         // The PEM markers are well formed here, so the refusal has to come from the body between
         // them.
         FService->ImportCertificateintoStore(
             std::string("-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n"), 0);
       },
       "Unable to load certificate("},
      {"truncated DER", [&] { FService->ImportCertificateintoStore(Bytes(truncated), 0); },
       "Unable to load certificate("},
      {"empty DER", [&] { FService->ImportCertificateintoStore(TPKIBytes{}, 0); },
       "Unable to load certificate(", true},
      {"P12 with a wrong password",
       [&] { FService->ImportP12IntoStore(Bytes(p12), "wrong", 0); }, "Unable to load P12 key"},
      {"no P12", [&] { FService->ImportP12IntoStore(Bytes("junk"), "right", 0); },
       "Unable to load P12 key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    try {
      c.Call();
      // This failure is not fatal, so the remaining cases still run.
      ADD_FAILURE() << "nothing raised";
    } catch (const EPKIException& e) {
      EXPECT_EQ(e.Errorcode(), 4);
      EXPECT_TRUE(e.Message().starts_with(c.Prefix)) << e.Message();
      // Compared in both directions: the empty DER must give exactly this text, and no other case
      // may. For the truncated DER both sides are false, which passes.
      EXPECT_EQ(e.Message() == "Unable to load certificate(no certificate data)", c.NoReason)
          << "OpenSSL's reason is given when it has one";
    }
    EXPECT_EQ(FService->x509CertCount(), 1);
  }
  // The loop looked at the service in memory; this reads the file again, which must still hold the
  // root alone.
  EXPECT_EQ(Reopened(Ring())->x509CertCount(), 1);
}

// The three certificates share one name and are imported from the least to the most preferred, so
// each step has to displace the result of the step before.
TEST_F(PKIKeyRingImportTest, FindPrefersAValidCertificateAndOneWithAKey) {
  // Valid from 60 days ago until yesterday.
  auto expired = Issue({.CommonName = "Erin", .NotBeforeDays = -60, .NotAfterDays = -1});
  auto valid = Issue({.CommonName = "Erin", .NotAfterDays = 100});
  auto withKey = Issue({.CommonName = "Erin", .NotAfterDays = 200});
  // The expiry allowance is what lets this one in; with 0 the validation during import would
  // refuse it.
  FService->ImportCertificateintoStore(Bytes(expired->Der()), kExpired);
  TRef<IPKICertificate> found;
  ASSERT_TRUE(FService->FindCertificate("Erin", TCertificateType::ctAll, found));
  // The common names are equal, so the serial number has to tell the certificates apart.
  EXPECT_EQ(found->SerialNumber(), TPKIX509Certificate(expired->Cert.get(), false).SerialNumber())
      << "an expired certificate is kept when no valid one exists";
  FService->ImportCertificateintoStore(Bytes(valid->Der()), 0);
  ASSERT_TRUE(FService->FindCertificate("Erin", TCertificateType::ctAll, found));
  EXPECT_EQ(found->SerialNumber(), TPKIX509Certificate(valid->Cert.get(), false).SerialNumber());
  ImportP12(*withKey);
  ASSERT_TRUE(FService->FindCertificate("Erin", TCertificateType::ctAll, found));
  // Only the last import brought a key, so having one identifies the certificate without comparing
  // serials.
  EXPECT_TRUE(found->IsPrivateKeyAvailable());
  EXPECT_EQ(found->Cert_Location(), "Store");
}

// The match is case-sensitive and covers the whole name: with only frank stored, neither Frank nor
// the leading part Fran may find anything.
TEST_F(PKIKeyRingImportTest, NamesAreFoundOnlyAsWritten) {
  auto lower = Issue({.CommonName = "frank"});
  FService->ImportCertificateintoStore(Bytes(lower->Der()), 0);
  TRef<IPKICertificate> found;
  EXPECT_FALSE(FService->FindCertificate("Frank", TCertificateType::ctAll, found));
  // The reference started empty, and a look-up that finds nothing must not fill it.
  EXPECT_FALSE(found);
  EXPECT_FALSE(FService->FindCertificate("Fran", TCertificateType::ctAll, found));
  // A differently written name sorted first does not hide the one asked for.
  auto upper = Issue({.CommonName = "Frank"});
  FService->ImportCertificateintoStore(Bytes(upper->Der()), 0);
  ASSERT_TRUE(FService->FindCertificate("Frank", TCertificateType::ctAll, found));
  EXPECT_EQ(found->CommonName(), "Frank");
  ASSERT_TRUE(FService->FindCertificate("frank", TCertificateType::ctAll, found));
  EXPECT_EQ(found->CommonName(), "frank");
  EXPECT_FALSE(FService->FindCertificate("frank", TCertificateType::ctCA, found))
      << "the type test applies";
}

// A recipient is usually on the ring with its certificate alone: the look-up by usage must offer
// it for enciphering, also once the ring has been saved and opened again.
TEST_F(PKIKeyRingImportTest, APublicOnlyCertificateIsFoundByItsUsageAlsoAfterReopening) {
  // The issued certificate is a temporary that lives until the end of the statement, long enough
  // for its DER to be read by the import.
  FService->ImportCertificateintoStore(Bytes(Issue({.CommonName = "Recipient"})->Der()), 0);
  FService->ImportCertificateintoStore(
      Bytes(Issue({.CommonName = "Signs Only", .KeyUsage = "digitalSignature"})->Der()), 0);
  struct Case {
    const char* Name;
    TCertificateType Type;
    bool Found;
  };
  const Case cases[] = {
      {"Recipient", TCertificateType::ctEncryption, true},
      {"Recipient", TCertificateType::ctSigning, true},
      {"Signs Only", TCertificateType::ctEncryption, false},
      {"Signs Only", TCertificateType::ctSigning, true},
  };
  // Opened only after both imports, because it sees what the file held at that moment.
  TRef<TPKIService> reopened = Reopened(Ring());
  for (TPKIService* service : {FService.get(), reopened.get()}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + (service == FService.get() ? "" : " reopened"));
      auto list = MakeRef<TPKIFreeCertificates>();
      EXPECT_EQ(service->FindCertificates(c.Name, c.Type, list), c.Found);
      // The assertion also guards the access to entry 0 below.
      ASSERT_EQ(list->Count(), c.Found ? 1 : 0);
      if (c.Found) {
        EXPECT_FALSE(list->GetCertificate(0)->IsPrivateKeyAvailable());
      }
    }
  }
}

TEST_F(PKIKeyRingImportTest, KeyListsByKeyType) {
  // The only certificate in this test imported with its key, and therefore the only name expected
  // in the secret list.
  ImportP12(*Issue({.CommonName = "Signer", .KeyUsage = "digitalSignature"}));
  FService->ImportCertificateintoStore(
      Bytes(Issue({.CommonName = "Signer NoKey", .KeyUsage = "digitalSignature"})->Der()), 0);
  FService->ImportCertificateintoStore(
      Bytes(Issue({.CommonName = "Encrypter", .KeyUsage = "keyEncipherment"})->Der()), 0);
  FService->ImportCertificateintoStore(Bytes(Issue({.CommonName = "Both"})->Der()), 0);
  // A second certificate named Both, for signing only. The name must still appear once in each
  // list, even where both certificates qualify.
  FService->ImportCertificateintoStore(
      Bytes(Issue({.CommonName = "Both", .KeyUsage = "digitalSignature"})->Der()), 0);
  struct Case {
    TKeyType Type;
    std::vector<std::string> Names;
  } cases[] = {
      {TKeyType::ktPublic, {"Both", "Encrypter"}},
      {TKeyType::ktSecret, {"Signer"}},
      {TKeyType::ktAll, {"Both", "Encrypter", "Signer", "Signer NoKey"}},
      {TKeyType::ktPublicSign, {"Both", "Signer", "Signer NoKey"}},
      {TKeyType::ktCA, {"Keyring Test Root"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Type));
    TStringList list;
    FService->KeyList(c.Type, list);
    std::vector<std::string> names;
    for (int i = 0; i < list.Count(); ++i) names.push_back(list[i]);
    // Whole vectors are compared, so the order counts too: the names come out sorted although
    // Signer was imported first.
    EXPECT_EQ(names, c.Names);
  }
  TStringList list;
  // The list is filled beforehand to show that KeyList appends instead of clearing. Encrypter
  // matches the entry already there and only Both is added, which makes 2.
  list.Add("ENCRYPTER");
  FService->KeyList(TKeyType::ktPublic, list);
  EXPECT_EQ(list.Count(), 2) << "names already listed (in any case) are not added again";
  // A value that matches no key type must raise an error and not quietly return an empty list.
  ExpectPKIError([&] { FService->KeyList(static_cast<TKeyType>(9), list); }, 0,
                 "Unknown Key Type");
}

TEST_F(PKIKeyRingImportTest, ImportFromAnotherPKITakesCertificatesAndKeys) {
  auto source = MakeRef<TPKIService>();
  ScopedFolder elsewhere("pki-source");
  source->CreateKeyRing(elsewhere.File("source.pfx"), "source-pass");
  auto gina = Issue({.CommonName = "Gina"});
  // A self-signed root is refused without this allowance.
  source->ImportCertificateintoStore(Bytes(World().OtherRoot->Der()), kRootCA);
  // Gina is issued by the root of the receiving ring, which the source ring does not hold, so the
  // source needs the unknown-CA allowance to accept her.
  source->ImportP12IntoStore(Bytes(testnet::KeyringPkcs12({gina.get()}, "p", false)), "p",
                             kUnknownCA);
  FService->ImportFromPKI(source);
  TRef<IPKICertificate> found;
  ASSERT_TRUE(FService->FindCertificate("Gina", TCertificateType::ctAll, found));
  EXPECT_TRUE(found->IsPrivateKeyAvailable());
  EXPECT_TRUE(FService->FindCertificate("Keyring Other Root", TCertificateType::ctRoot, found));
  // The receiving file then holds its own root, the other root and Gina.
  EXPECT_EQ(Reopened(Ring())->x509CertCount(), 3);
}

TEST_F(PKIKeyRingImportTest, DeleteRemovesTheCertificateFromRingAndFile) {
  FService->ImportCertificateintoStore(Bytes(World().Alice->Der()), 0);
  TRef<IPKICertificate> alice;
  ASSERT_TRUE(FService->FindCertificate("Alice", TCertificateType::ctAll, alice));
  FService->DeleteCertificate(alice);
  EXPECT_FALSE(FService->FindCertificate("Alice", TCertificateType::ctAll, alice));
  EXPECT_EQ(AuditCount("Delete Certificate"), 1);
  // The deletion has to reach the file as well, leaving only the root in it.
  EXPECT_EQ(Reopened(Ring())->x509CertCount(), 1);
  // This object is built from a certificate that was never on the ring. Deleting it must neither
  // raise nor write a second audit line.
  FService->DeleteCertificate(MakeRef<TPKIX509Certificate>(World().OtherRoot->Cert.get(), false));
  EXPECT_EQ(AuditCount("Delete Certificate"), 1) << "a certificate not held is no change";
  // The trusted-CA pair: the DER import and the removal by DER.
  FService->ImportTrustedCertificate(Bytes(World().OtherRoot->Der()), kRootCA);
  EXPECT_EQ(FService->x509CertCount(), 2);
  // Removal works from the DER bytes alone, with no look-up first, and brings the count from 2
  // back to 1.
  FService->RetireTrustedCertificate(Bytes(World().OtherRoot->Der()));
  EXPECT_EQ(FService->x509CertCount(), 1);
}

TEST_F(PKIKeyRingImportTest, ReferencedCertificatesAreFoundButNeverSaved) {
  auto card = Issue({.CommonName = "Card Holder"});
  // The reference carries the key too, so the look-up below can report a private key although
  // nothing was imported.
  FService->KeyIndex().AddReference(card->Cert.get(), card->Key.get());
  TRef<IPKICertificate> found;
  ASSERT_TRUE(FService->FindCertificate("Card Holder", TCertificateType::ctSigning, found));
  EXPECT_TRUE(found->IsPrivateKeyAvailable());
  EXPECT_EQ(FService->KeyIndex().IndexOf(card->Cert.get()), -1) << "not in the primary storage";
  // This import saves the ring while the reference is in place. Had the card's certificate been
  // written as well, the reopened count would be 3.
  FService->ImportCertificateintoStore(Bytes(World().Alice->Der()), 0);
  EXPECT_EQ(Reopened(Ring())->x509CertCount(), 2) << "the file holds the root and Alice only";
  // Reopening the ring keeps the card's entries; removing the reference drops them.
  FService->OpenKeyRing(Ring(), kPassword);
  EXPECT_TRUE(FService->FindCertificate("Card Holder", TCertificateType::ctAll, found));
  FService->KeyIndex().RemoveReference(card->Cert.get());
  EXPECT_FALSE(FService->FindCertificate("Card Holder", TCertificateType::ctAll, found));
  // Dropping the reference leaves the stored certificates alone: the root and Alice remain.
  EXPECT_EQ(FService->x509CertCount(), 2);
}

TEST_F(PKIKeyRingImportTest, CertificateObjectsShareTheRingsCertificate) {
  FService->ImportCertificateintoStore(Bytes(World().Alice->Der()), 0);
  TRef<IPKICertificate> first, second;
  ASSERT_TRUE(FService->FindCertificate("Alice", TCertificateType::ctAll, first));
  ASSERT_TRUE(FService->FindCertificate("Alice", TCertificateType::ctAll, second));
  // Equal handles mean that both look-ups wrap one X509 object and not two copies of it.
  EXPECT_EQ(dynamic_cast<TPKIX509Certificate*>(first.get())->Handle(),
            dynamic_cast<TPKIX509Certificate*>(second.get())->Handle());
}

TEST_F(PKIKeyRingImportTest, TheChainWalkStopsAtACertificateAlreadySeen) {
  // Two CAs that issued each other: A (key a) under B, B under A.
  auto a0 = IssueKeyringCert({.CommonName = "Loop A", .IsCA = true}, nullptr);
  // A first, self-standing Loop A is needed to sign B, since neither CA can be issued by the other
  // before one of them exists. It is never imported.
  auto b = IssueKeyringCert({.CommonName = "Loop B", .IsCA = true}, a0.get());
  // Reusing the key of the first Loop A keeps B's signature verifiable with this certificate,
  // which closes the loop.
  auto a = IssueKeyringCert({.CommonName = "Loop A", .IsCA = true, .SameKeyAs = a0.get()},
                            b.get());
  // B is not on the ring yet, so A's issuer is unknown at this point.
  FService->ImportCertificateintoStore(Bytes(a->Der()), kUnknownCA);
  FService->ImportCertificateintoStore(Bytes(b->Der()), kUnknownCA | kRootCA);
  std::vector<X509*> chain = FService->BuildChain(a->Cert.get());
  // The walk goes from A to B, finds A again as B's issuer and stops with two entries. Without the
  // check for certificates already seen it would circle forever.
  ASSERT_EQ(chain.size(), 2u);
  EXPECT_EQ(CertificateCommonName(chain[1]), "Loop B");
  // Both issuers are on the ring, but the loop never reaches a self-signed root, so validation
  // without allowances must fail.
  EXPECT_FALSE(FService->ValidateCertificate(a->Cert.get(), 0, false));

  std::vector<X509*> alone = FService->BuildChain(World().Root->Cert.get());
  EXPECT_EQ(alone.size(), 1u) << "a self-signed certificate ends its chain";
}

}  // namespace
}  // namespace halyard::pkitest

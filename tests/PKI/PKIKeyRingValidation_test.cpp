// Validation against the key ring with the allowances, the verification report, and the
// revocation lists: import rules, their file, and revoked certificates.
#include <openssl/x509_vfy.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PKI/PKIValidation.h"
#include "PKIServiceFixture.h"
#include "platform/SetAsideFiles.h"

namespace halyard::pkitest {
namespace {

// Checks the verdicts on certificates as a plain yes or no, as a raised error, as validity with
// reasons, and as a report of single checks, then does the same for revocation lists and the file
// that keeps them. The ring starts with one root, while a second root stays outside to provide
// unknown issuers. The revocation tests follow a list through import, the save to its file and the
// reading of that file by a newly opened service, so the file has to be written before the service
// is opened. FileText compares such files byte for byte and gives empty text for one it cannot
// open.
std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class PKIValidationTest : public KeyRingFixture {
 protected:
  PKIValidationTest() { CreateWithRoot(); }
};

// An allowance excuses a certificate whose single fault is the one it names. Two allowances do not
// add up: the certificate that is both expired and from an unknown CA is refused even when both
// faults are allowed.
TEST_F(PKIValidationTest, AllowancesAcceptOnlyTheirOwnFault) {
  const TKeyringWorld& world = World();
  auto expired =
      IssueKeyringCert({.CommonName = "Old", .NotBeforeDays = -60, .NotAfterDays = -1},
                       world.Root.get());
  auto stranger = IssueKeyringCert({.CommonName = "Stranger"}, world.OtherRoot.get());
  auto expiredStranger = IssueKeyringCert(
      {.CommonName = "Old Stranger", .NotBeforeDays = -60, .NotAfterDays = -1},
      world.OtherRoot.get());
  // The certificate pointers are borrowed, so the issued certificates above must outlive the
  // table.
  struct Case {
    const char* Name;
    X509* Cert;
    TPKI_KeyringSecurity_Options Allowances;
    bool Accepted;
  } cases[] = {
      {"issued by the ring's root", world.Alice->Cert.get(), 0, true},
      {"the ring's own root", world.Root->Cert.get(), 0, false},
      {"the ring's own root, root allowed", world.Root->Cert.get(), kRootCA, true},
      {"an outside root, root allowed", world.OtherRoot->Cert.get(), kRootCA, true},
      {"expired", expired->Cert.get(), 0, false},
      {"expired, expiry allowed", expired->Cert.get(), kExpired, true},
      {"unknown CA", stranger->Cert.get(), 0, false},
      {"unknown CA allowed", stranger->Cert.get(), kUnknownCA, true},
      {"unknown CA, expiry allowed", stranger->Cert.get(), kExpired, false},
      {"expired and unknown CA, expiry allowed", expiredStranger->Cert.get(), kExpired, false},
      {"expired and unknown CA, both allowed", expiredStranger->Cert.get(),
       kExpired | kUnknownCA, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // With false as the last argument a refusal comes back as the return value; the next test
    // passes true and gets an exception.
    EXPECT_EQ(FService->ValidateCertificate(c.Cert, c.Allowances, false), c.Accepted);
  }
}

TEST_F(PKIValidationTest, ARefusedCertificateRaisesCode22WithItsValidationText) {
  const TKeyringWorld& world = World();
  try {
    // The root is on the ring and still refused, because being self-signed needs its own
    // allowance.
    FService->ValidateCertificate(world.Root->Cert.get(), 0, true);
    ADD_FAILURE() << "nothing raised";
  } catch (const EPKISBBValidation& e) {
    EXPECT_EQ(e.Errorcode(), 22);
    EXPECT_EQ(e.Message(), "X509 Cert Validation Failed. Cert: Keyring Test Root SelfSigned)");
  }
  EXPECT_EQ(FTrace->CountWith("X509 Cert Validation Failed. Cert: Keyring Test Root"), 1);
  // AllowRootCA suppresses the exception even for another fault.
  auto stranger = IssueKeyringCert({.CommonName = "Stranger"}, world.OtherRoot.get());
  EXPECT_FALSE(FService->ValidateCertificate(stranger->Cert.get(), kRootCA, true));

  auto expiredStranger = IssueKeyringCert(
      {.CommonName = "Old Stranger", .NotBeforeDays = -60, .NotAfterDays = -1},
      world.OtherRoot.get());
  // Used only for its date text, so the expected message carries the same formatting as the real
  // one.
  TPKIX509Certificate shown(expiredStranger->Cert.get(), false);
  // The expiry allowance does not shorten the message: both faults are named, the expiry first.
  ExpectRaises<EPKISBBValidation>(
      [&] { FService->ValidateCertificate(expiredStranger->Cert.get(), kExpired, true); },
      "X509 Cert Validation Failed. Cert: Old Stranger (Invalid) expired. (" + shown.Not_After() +
          ") unknown CA.");
  // An import runs the same validation and adds nothing when it raises.
  ExpectRaisesPrefix<EPKISBBValidation>(
      [&] { FService->ImportCertificateintoStore(Bytes(stranger->Der()), 0); },
      "X509 Cert Validation Failed. Cert: Stranger (Invalid) unknown CA.");
  // Only the fixture's root is held; the stranger did not get in.
  EXPECT_EQ(FService->x509CertCount(), 1);
}

TEST_F(PKIValidationTest, ASHA1SignedIntermediateStillVerifies) {
  const TKeyringWorld& world = World();
  // The intermediate is SHA-1 signed by a root on the ring, so it imports without allowances. The
  // leaf is then validated without ever being imported.
  auto sha1CA = IssueKeyringCert(
      {.CommonName = "SHA-1 CA", .IsCA = true, .Digest = EVP_sha1()}, world.Root.get());
  auto leaf = IssueKeyringCert({.CommonName = "Under SHA-1", .Digest = EVP_sha1()}, sha1CA.get());
  FService->ImportCertificateintoStore(Bytes(sha1CA->Der()), 0);
  TPKIValidation validation = FService->ValidateInKeyRing(leaf->Cert.get());
  EXPECT_EQ(validation.Validity, cvOk) << validation.Reasons;
}

// Key-ring validation keeps the low security level of the SHA-1 site certificates, and refuses
// weak keys and MD5 signatures itself; a refused signer is refused with its reason.
TEST_F(PKIValidationTest, WeakKeysAndMD5SignaturesAreRefused) {
  // The test certificates hang below the ring's own root, so an unknown CA cannot be the cause of
  // a refusal once their signers have been imported.
  const testnet::TStrengthCases strength = testnet::StrengthCases(*World().Root);
  FService->ImportCertificateintoStore(Bytes(strength.RsaCA->Der()), 0);
  // The weak CA is refused on its own; the root allowance lets it into the ring all the same.
  ExpectRaisesPrefix<EPKISBBValidation>(
      [&] { FService->ImportCertificateintoStore(Bytes(strength.WeakCA->Der()), 0); },
      "X509 Cert Validation Failed. Cert: Strength Test 768-bit CA (Invalid)");
  // The weak CA has to be on the ring, or its leaf would fail for a missing issuer and not for the
  // weak key.
  FService->ImportCertificateintoStore(Bytes(strength.WeakCA->Der()), kRootCA);
  for (const testnet::TStrengthCase& c : strength.Cases) {
    SCOPED_TRACE(c.Name);
    TPKIValidation validation = FService->ValidateInKeyRing(c.Leaf->Cert.get());
    EXPECT_EQ(validation.Validity, c.Weak ? cvInvalid : cvOk);
    // The whole set of reasons is compared, so a refusal may give no reason besides the weak
    // algorithm and an accepted certificate must give none.
    EXPECT_EQ(validation.Reasons, c.Weak ? vrWeakAlgorithm : 0u);
    // The yes-or-no call has to agree with the detailed result when no allowance is given.
    EXPECT_EQ(FService->ValidateCertificate(c.Leaf->Cert.get(), 0, false), !c.Weak);
  }
}

// Tests the mapping directly, with no certificate involved. A self-signed certificate has a
// validity of its own and no reasons, and a chain that is too long is reported as a loop.
TEST_F(PKIValidationTest, OpenSSLErrorsMapToValidityAndReasons) {
  struct Case {
    int Error;
    TSBCertificateValidity Validity;
    TSBCertificateValidityReasons Reasons;
  } cases[] = {
      {X509_V_ERR_CERT_HAS_EXPIRED, cvInvalid, vrExpired},
      {X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT, cvSelfSigned, 0},
      {X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY, cvInvalid, vrUnknownCA},
      {X509_V_ERR_CERT_CHAIN_TOO_LONG, cvChainUnvalidated, vrChainLoop},
      {X509_V_ERR_UNSPECIFIED, cvInvalid, vrFailure},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Error);
    TPKIVerifyErrorRow row = PKIVerifyErrorRow(c.Error);
    EXPECT_EQ(row.Validity, c.Validity);
    EXPECT_EQ(row.Reasons, c.Reasons);
  }
}

// Codes, passed flags and messages of a verification report.
struct TCheck {
  int Code;
  bool Passed;
  std::string Message;
  // Lets the assertions below compare whole vectors of checks at once.
  friend bool operator==(const TCheck&, const TCheck&) = default;
};
// Keeps the report's order, which matters because callers of the report address its checks by
// position and not by code.
std::vector<TCheck> Checks(const TRef<IPKICertificateVerification>& report) {
  std::vector<TCheck> checks;
  for (int i = 0; i < report->Count(); ++i)
    checks.push_back({report->GetCheckCode(i), report->GetCheckSuccess(i),
                      report->GetCheckMessage(i)});
  return checks;
}
// GoogleTest finds this function through the namespace of TCheck, so it has to stay beside the
// type. Without it a failed comparison would print raw bytes.
void PrintTo(const TCheck& check, std::ostream* out) {
  *out << "{" << check.Code << ", " << check.Passed << ", \"" << check.Message << "\"}";
}

TEST_F(PKIValidationTest, TheVerificationReport) {
  const TKeyringWorld& world = World();
  FService->ImportCertificateintoStore(Bytes(world.Alice->Der()), 0);
  TRef<IPKICertificate> alice;
  ASSERT_TRUE(FService->FindCertificate("Alice", TCertificateType::ctAll, alice));
  TRef<IPKICertificateVerification> report = FService->VerifyCertificate(alice);
  std::vector<int> codes;
  for (const TCheck& check : Checks(report)) codes.push_back(check.Code);
  // A certificate that validates gets the full set of checks in this order. Positions and codes
  // differ: position 2 holds code 6 and position 4 holds code 5.
  EXPECT_EQ(codes, (std::vector<int>{0, 1, 6, 3, 5}));
  EXPECT_TRUE(report->Success());
  // The argument is a position; position 3 happens to hold code 3.
  EXPECT_EQ(report->GetCheckCertificateCRL(3), alice->Issuer());
  EXPECT_TRUE(FService->VerifyCertificateFast(alice));

  // Valid but not in the ring: issuer and chain checks fail.
  auto outside = IssueKeyringCert({.CommonName = "Outside"}, world.Root.get());
  report = FService->VerifyCertificate(MakeRef<TPKIX509Certificate>(outside->Cert.get(), false));
  // The report has the same length as Alice's, and the positions asserted below, 3 and 4, held
  // codes 3 and 5 in hers.
  ASSERT_EQ(report->Count(), 5);
  EXPECT_FALSE(report->GetCheckSuccess(3));
  EXPECT_FALSE(report->GetCheckSuccess(4));
  EXPECT_FALSE(report->Success());

  auto stale = IssueKeyringCert(
      {.CommonName = "Old Stranger", .NotBeforeDays = -60, .NotAfterDays = -1},
      world.OtherRoot.get());
  // For a certificate that fails validation the report lists only the failed checks, one for each
  // fault, in place of the full set.
  struct Case {
    const char* Name;
    X509* Cert;
    std::vector<TCheck> Expected;
  } cases[] = {
      {"self-signed", world.Root->Cert.get(), {{3, false, "Self Signed Certificate"}}},
      {"expired under an unknown CA",
       stale->Cert.get(),
       {{1, false, VerifyCheckDescription(1)}, {3, false, "Unknown CA"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    report = FService->VerifyCertificate(MakeRef<TPKIX509Certificate>(c.Cert, false));
    EXPECT_EQ(Checks(report), c.Expected);
    EXPECT_FALSE(report->Success());
  }
  // The report is still that of the last table row, so this line depends on the order of the
  // cases. Position 1 is the unknown-CA check, and it names the issuer that was not found.
  EXPECT_EQ(report->GetCheckCertificateCRL(1), "/O=Halyard Key Ring Tests/CN=Keyring Other Root");
}

TEST_F(PKIValidationTest, ARevokedCertificateFailsWhateverTheAllowances) {
  const TKeyringWorld& world = World();
  FService->ImportCertificateintoStore(Bytes(world.Alice->Der()), 0);
  TRef<IPKICertificate> alice;
  ASSERT_TRUE(FService->FindCertificate("Alice", TCertificateType::ctAll, alice));
  // The list is signed by the ring's root; a list whose issuer is not on the ring would be
  // refused.
  FService->ImportCRL(Bytes(testnet::KeyringCrlDer(*world.Root, {world.Alice.get()})));
  EXPECT_FALSE(FService->ValidateForCRLs(world.Alice->Cert.get()));
  EXPECT_TRUE(FService->ValidateForCRLs(world.Root->Cert.get()));
  EXPECT_FALSE(FService->VerifyCertificateFast(alice));
  // All three allowances together must not excuse a revocation.
  EXPECT_FALSE(FService->ValidateCertificate(world.Alice->Cert.get(),
                                             kRootCA | kUnknownCA | kExpired, false));
  // Counted before the full report is requested, so that nothing traced by that call can change
  // the number.
  EXPECT_EQ(FTrace->CountWith("Cert: Alice (Invalid) revoked."), 2);
  std::vector<TCheck> checks = Checks(FService->VerifyCertificate(alice));
  // Revocation is reported alone: the single failed check with code 8 stands in for the usual
  // five.
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_EQ(checks[0].Code, 8);
  EXPECT_FALSE(checks[0].Passed);
}

class PKICRLImportTest : public KeyRingFixture {
 protected:
  PKICRLImportTest() { CreateWithRoot(); }
  std::string CRLFile() const { return FFolder.File("PKIKeyring.pem_crls"); }
  // The names of the CRL file's copies set aside beside it.
  std::vector<std::string> KeptCRLFiles() const {
    std::vector<std::string> names;
    // Directory order is unspecified, so callers should not rely on the order of the names when
    // there is more than one.
    for (const auto& entry : std::filesystem::directory_iterator(FFolder.Path()))
      if (IsSetAsideNameOf(entry.path().filename().string(), "PKIKeyring.pem_crls"))
        names.push_back(entry.path().filename().string());
    return names;
  }
};

TEST_F(PKICRLImportTest, BadCRLsAreRefusedAndChangeNothing) {
  const TKeyringWorld& world = World();
  // A good list goes in first, so that each refusal can be shown to leave both the stored list and
  // the file as they were.
  FService->ImportCRL(Bytes(testnet::KeyringCrlDer(*world.Root, {}, 3)));
  std::string before = FileText(CRLFile());
  std::string good = testnet::KeyringCrlDer(*world.Root, {world.Alice.get()});
  // The rows go from data that cannot be parsed to lists that parse but are not accepted. The last
  // one names the ring's root as issuer but is signed with the other root's key, so it passes the
  // issuer look-up and fails at the signature.
  struct Case {
    const char* Name;
    std::string Bytes;
    const char* Message;
  } cases[] = {
      {"one byte", "0", "unable to load CRL - too small"},
      {"garbage", "not a CRL at all", "unable to load CRL"},
      {"truncated", good.substr(0, good.size() / 2), "unable to load CRL"},
      {"PEM garbage", "-----BEGIN X509 CRL-----\nAAAA\n-----END X509 CRL-----\n",
       "unable to load CRL"},
      {"issuer not in the ring", testnet::KeyringCrlDer(*world.OtherRoot, {}),
       "keyring does not contain valid CA for CRL"},
      {"bad signature", testnet::KeyringCrlDer(*world.Root, {}, 1, world.OtherRoot.get()),
       "CRL has invalid signature for CA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ExpectPKIError([&] { FService->ImportCRL(Bytes(c.Bytes)); }, 0, c.Message);
    EXPECT_EQ(FService->StoredCRLs().size(), 1u);
    EXPECT_EQ(FileText(CRLFile()), before);
  }
  // The one audit line belongs to the good import; refused lists leave none.
  EXPECT_EQ(AuditCount("Import CRL"), 1);
}

TEST_F(PKICRLImportTest, ANewerCRLReplacesTheOlderAndTheSameOneIsKeptOnce) {
  const TKeyringWorld& world = World();
  // A larger last number makes an older list: 5 here is older than 1 below, and the 9 used later
  // is older than both.
  std::string older = testnet::KeyringCrlDer(*world.Root, {}, 5);
  std::string newer = testnet::KeyringCrlDer(*world.Root, {world.Alice.get()}, 1);
  FService->ImportCRL(Bytes(older));
  FService->ImportCRL(Bytes(older));
  EXPECT_EQ(FService->StoredCRLs().size(), 1u);
  // The repeated import adds neither a stored list nor an audit line.
  EXPECT_EQ(AuditCount("Import CRL"), 1);

  // Handed over as PEM while the older one was DER, so the replacement does not depend on the
  // encoding.
  FService->ImportCRL(Bytes(testnet::DerToPemCrl(newer)));
  ASSERT_EQ(FService->StoredCRLs().size(), 1u);
  // Alice is not on this ring; the revocation check needs only her certificate and the stored
  // lists.
  EXPECT_FALSE(FService->ValidateForCRLs(world.Alice->Cert.get()));
  std::vector<TLoggedCall> calls = FLog->CallsWith(1, "PKI Keyring Import CRL");
  ASSERT_EQ(calls.size(), 2u);
  // The comparison stops before the date of the next update, which changes with each run.
  EXPECT_TRUE(calls[1].Value.starts_with(
      "Issuer RDN = \"/O=Halyard Key Ring Tests/CN=Keyring Test Root\", Certs Revoked = 1, "
      "Next update = "))
      << calls[1].Value;

  // An older CRL after a newer one is added beside it.
  FService->ImportCRL(Bytes(testnet::KeyringCrlDer(*world.Root, {}, 9)));
  EXPECT_EQ(FService->StoredCRLs().size(), 2u);

  // The CRL file gives them back on opening, and the name search is exact.
  TRef<TPKIService> reopened = Reopened(Ring());
  EXPECT_EQ(reopened->StoredCRLs().size(), 2u);
  // The older list revokes nothing, and its presence beside the newer one must not hide Alice's
  // revocation after reopening.
  EXPECT_FALSE(reopened->ValidateForCRLs(world.Alice->Cert.get()));
  EXPECT_TRUE(reopened->FindCRL("Keyring Test Root"));
  EXPECT_FALSE(reopened->FindCRL("keyring test root"));
}

TEST_F(PKICRLImportTest, TheCRLFileReaderSkipsDamagedPieces) {
  const TKeyringWorld& world = World();
  std::string pem = testnet::DerToPemCrl(testnet::KeyringCrlDer(*world.Root, {world.Alice.get()}));
  // Two intact copies of one list surround a damaged block, with loose text at both ends; only the
  // two copies may be read.
  std::string text = "leading words\n" + pem +
                     "-----BEGIN X509 CRL-----\nbroken\n-----END X509 CRL-----\n" + pem +
                     "trailing text without an end marker";
  // The reader does not merge equal lists, so the same list is counted twice.
  EXPECT_EQ(ReadCRLFileText(text).size(), 2u);
  EXPECT_TRUE(ReadCRLFileText("").empty());
  FFolder.Write("PKIKeyring.pem_crls", text);
  TRef<TPKIService> reopened = Reopened(Ring());
  EXPECT_EQ(reopened->StoredCRLs().size(), 2u);
  // The damaged piece is gone from the next save instead of blocking it, and the file as it was
  // is kept beside it first.
  reopened->ImportCRL(Bytes(testnet::KeyringCrlDer(*world.Root, {}, 0)));
  // Two lists and not three: the new one took the place of an older entry.
  EXPECT_EQ(ReadCRLFileText(FileText(CRLFile())).size(), 2u);
  const std::vector<std::string> kept = KeptCRLFiles();
  ASSERT_EQ(kept.size(), 1u);
  // The copy must match the earlier file byte for byte, with the damaged block and the loose words
  // still in it.
  EXPECT_EQ(FileText(FFolder.File(kept[0])), text);
}

// What the CRL file's reading leaves out, and what it takes whole: a file it took whole is never
// set aside.
TEST_F(PKICRLImportTest, ACRLFileIsSetAsideBeforeASaveOnlyWhenItsReadingLeftSomethingOut) {
  const TKeyringWorld& world = World();
  const std::string pem =
      testnet::DerToPemCrl(testnet::KeyringCrlDer(*world.Root, {world.Alice.get()}));
  struct TCase {
    const char* Name;
    std::string Text;
    bool LeftOut;
  };
  // White space between lists, including a carriage return, does not count as left out. Loose
  // words, a damaged block, a block without its end and an end marker without a block do.
  const TCase cases[] = {
      {"one CRL", pem, false},
      {"blank lines between", "\n" + pem + "\r\n\n" + pem, false},
      {"cut inside its last CRL", pem + pem.substr(0, pem.size() / 2), true},
      {"a damaged CRL", pem + "-----BEGIN X509 CRL-----\nAAAA\n-----END X509 CRL-----\n", true},
      {"words before a CRL", "kept by hand\n" + pem, true},
      {"an end marker alone", pem + "-----END X509 CRL-----\n", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string leftOut;
    // The optional second argument collects the text the reader could not use; it stays empty when
    // the file was taken whole.
    ReadCRLFileText(c.Text, &leftOut);
    EXPECT_EQ(!leftOut.empty(), c.LeftOut) << leftOut;
    // Copies set aside by earlier rows are removed first, so that what is found below belongs to
    // this row alone.
    for (const std::string& kept : KeptCRLFiles()) std::filesystem::remove(FFolder.File(kept));
    // The text must be in place before the service opens, because that is when it is read.
    FFolder.Write("PKIKeyring.pem_crls", c.Text);
    TRef<TPKIService> reopened = Reopened(Ring());
    // Opening alone is not enough: the import causes the save, and the file is set aside just
    // before it is overwritten.
    reopened->ImportCRL(Bytes(testnet::KeyringCrlDer(*world.Root, {}, 7)));
    std::vector<std::string> kept;
    for (const std::string& name : KeptCRLFiles()) kept.push_back(FileText(FFolder.File(name)));
    // Contents are compared and not names, since the service chooses the names: either one full
    // copy of the text or no copy at all.
    EXPECT_EQ(kept, c.LeftOut ? std::vector<std::string>{c.Text} : std::vector<std::string>{});
  }
}

// A CRL file that is there and cannot be read (a folder in its place: the tests run with every
// right) opens as no CRLs, and no import writes over it.
TEST_F(PKICRLImportTest, ACRLFileThatCannotBeReadIsNeverReplaced) {
  const TKeyringWorld& world = World();
  // Clears the name for the folder; this call does nothing if no such file exists yet.
  std::filesystem::remove(CRLFile());
  std::filesystem::create_directory(CRLFile());
  // The file inside shows later that the folder was left alone.
  FFolder.Write("PKIKeyring.pem_crls/inside", "kept");
  TRef<TPKIService> reopened = Reopened(Ring());
  // The unreadable file does not stop the ring from opening; the error comes only when an import
  // has to save.
  EXPECT_TRUE(reopened->StoredCRLs().empty());
  ExpectPKIError([&] { reopened->ImportCRL(Bytes(testnet::KeyringCrlDer(*world.Root, {}, 2))); },
                 kPKICodeFileHandling,
                 "Failed to save PEM CRL to file: " + CRLFile() + " cannot be read or set aside");
  EXPECT_EQ(FileText(FFolder.File("PKIKeyring.pem_crls/inside")), "kept");
}

}  // namespace
}  // namespace halyard::pkitest

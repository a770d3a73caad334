// The key ring's files: creation, opening (with failures that keep the open ring), saving with
// its ".BAK" copies, the backup, the legacy PKCS#12 protection, file modes and the export
// algorithms.
#include <openssl/pkcs12.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PKIServiceFixture.h"
#include "core/ebObserverPattern.h"
#include "support/ByteSweep.h"

namespace halyard::pkitest {
namespace {

// Exercises the key ring service through real files: a test writes a PKCS#12 into the fixture's
// folder, or lets the service write one, and then reads the result back as raw bytes, through
// OpenSSL's parser, or by opening it in a second service. The second service matters because
// FService would still answer from memory if a save had gone wrong. Many tests begin with
// CreateWithRoot, which writes the ring twice, first empty and then with one root certificate. The
// expected counts and the contents of the ".BAK" files follow from those two writes.
std::string ReadFile(const std::string& path) {
  // A file that cannot be opened reads as an empty string, so a missing file shows up only through
  // the comparison made by the caller.
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The mask drops the file type bits, so a regular file with mode 0100600 gives 0600. If stat
// fails, the test is marked as failed but goes on, and the zeroed structure gives 0.
unsigned ModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 0777;
}

// The algorithm of each encrypted safe and of each shrouded key bag of a PKCS#12, and the MAC's
// digest.
struct TP12Algorithms {
  // One entry per encrypted safe, in file order; a safe stored in the clear adds nothing, so the
  // length is checked along with the algorithm.
  std::vector<int> Safes;
  std::vector<int> Keys;
  // Stays NID_undef when the file carries no MAC or cannot be parsed.
  int Mac = NID_undef;
};

// Reads the algorithm identifiers straight from the PKCS#12 structure, independently of the
// service under test. The MAC's digest and the safes' algorithms are readable without the
// password; it is needed only to open an encrypted safe and reach the key bags inside. Bytes that
// do not parse give an empty result, which then fails the caller's comparison.
TP12Algorithms AlgorithmsOf(const std::string& bytes, const std::string& password) {
  TP12Algorithms found;
  // d2i_PKCS12 moves the pointer it is given past what it has read, hence a separate cursor.
  const auto* cursor = reinterpret_cast<const unsigned char*>(bytes.data());
  PKCS12* p12 = d2i_PKCS12(nullptr, &cursor, static_cast<long>(bytes.size()));
  if (!p12) return found;
  const X509_ALGOR* macAlgorithm = nullptr;
  // The "get0" calls hand out pointers owned by p12, so they are not freed here and must be used
  // before PKCS12_free.
  PKCS12_get0_mac(nullptr, &macAlgorithm, nullptr, nullptr, p12);
  if (macAlgorithm) {
    const ASN1_OBJECT* object = nullptr;
    X509_ALGOR_get0(&object, nullptr, nullptr, macAlgorithm);
    found.Mac = OBJ_obj2nid(object);
  }
  STACK_OF(PKCS7)* safes = PKCS12_unpack_authsafes(p12);
  for (int i = 0; i < sk_PKCS7_num(safes); ++i) {
    PKCS7* safe = sk_PKCS7_value(safes, i);
    STACK_OF(PKCS12_SAFEBAG)* bags = nullptr;
    if (OBJ_obj2nid(safe->type) == NID_pkcs7_encrypted) {
      found.Safes.push_back(
          OBJ_obj2nid(safe->d.encrypted->enc_data->algorithm->algorithm));
      // A length of -1 makes OpenSSL measure the password as a C string.
      bags = PKCS12_unpack_p7encdata(safe, password.c_str(), -1);
    } else {
      bags = PKCS12_unpack_p7data(safe);
    }
    // With a password that does not open the safe, bags is null; OpenSSL then reports a count of
    // -1 and the loop is skipped.
    for (int j = 0; j < sk_PKCS12_SAFEBAG_num(bags); ++j) {
      const PKCS12_SAFEBAG* bag = sk_PKCS12_SAFEBAG_value(bags, j);
      // Certificate bags and unencrypted key bags are passed over, so Keys lists only keys that
      // have an encryption of their own.
      if (PKCS12_SAFEBAG_get_nid(bag) != NID_pkcs8ShroudedKeyBag) continue;
      const X509_ALGOR* algorithm = nullptr;
      X509_SIG_get0(PKCS12_SAFEBAG_get0_pkcs8(bag), &algorithm, nullptr);
      found.Keys.push_back(OBJ_obj2nid(algorithm->algorithm));
    }
    sk_PKCS12_SAFEBAG_pop_free(bags, PKCS12_SAFEBAG_free);
  }
  sk_PKCS7_pop_free(safes, PKCS7_free);
  PKCS12_free(p12);
  return found;
}

class PKIKeyRingTest : public KeyRingFixture {};

TEST_F(PKIKeyRingTest, CreateOverAnExistingFileFailsAndLeavesItUntouched) {
  std::string ring = FFolder.Write("PKIKeyring.pfx", "someone else's file");
  ExpectPKIError([&] { FService->CreateKeyRing(ring, kPassword); }, -1, "store already exists.");
  EXPECT_EQ(ReadFile(ring), "someone else's file");
  // The empty name shows that the service did not adopt the ring it failed to create.
  EXPECT_EQ(FService->KeyStoreName(), "");
}

TEST_F(PKIKeyRingTest, CreatedRingReopensWithItsCertificatesAndKeys) {
  CreateWithRoot();
  FService->ImportP12IntoStore(
      Bytes(testnet::KeyringPkcs12({World().Alice.get()}, "p12-pass", false)), "p12-pass", 0);
  EXPECT_EQ(AuditCount("Create Key Ring"), 1);
  EXPECT_FALSE(FService->Store()) << "creation does not set the store";

  TRef<TPKIService> reopened = Reopened(Ring());
  // The root from CreateWithRoot and Alice from the import.
  ASSERT_EQ(reopened->x509CertCount(), 2);
  TRef<IPKICertificate> alice;
  ASSERT_TRUE(reopened->FindCertificate("Alice", TCertificateType::ctSigning, alice));
  EXPECT_TRUE(alice->IsPrivateKeyAvailable());
  ASSERT_TRUE(reopened->Store());
  EXPECT_EQ(reopened->Store()->Filename(), reopened->KeyStoreName());
  // The CRL file sits beside the ring, with ".pem_crls" in place of ".pfx".
  EXPECT_EQ(reopened->CRLsName(), FFolder.File("PKIKeyring.pem_crls"));
}

TEST_F(PKIKeyRingTest, AFailedOpenKeepsTheOpenRingItsPasswordAndItsFile) {
  CreateWithRoot();
  std::string other = FFolder.File("other.pfx");
  {
    // A separate service makes the other ring, so FService keeps its own ring open throughout.
    auto second = MakeRef<TPKIService>();
    second->CreateKeyRing(other, "other-pass");
  }
  std::string garbage = FFolder.Write("garbage.pfx", "this is no PKCS#12 at all");
  struct Case {
    const char* Name;
    std::string File;
    std::string Password;
    std::int32_t Code;
    const char* Message;
  } cases[] = {
      {"wrong password", other, "not-the-password", 5, "Bad Store Password"},
      {"not PKCS#12", garbage, "any", 26, "Bad Store"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The first case uses a sound ring, so only the password can be at fault; the second fails
    // whatever the password is. The two causes must stay distinguishable by code and message.
    ExpectPKIError([&] { FService->OpenKeyRing(c.File, c.Password); }, c.Code, c.Message);
    EXPECT_EQ(FService->x509CertCount(), 1);
    EXPECT_EQ(FService->KeyStoreName(), Ring());
  }
  // The next change still saves the previous ring, with its own password, to its own file.
  FService->ImportCertificateintoStore(Bytes(World().Alice->Der()), 0);
  EXPECT_EQ(Reopened(Ring())->x509CertCount(), 2);
  // Still empty: Alice went to the first ring and not to the file whose opening had failed.
  EXPECT_EQ(Reopened(other, "other-pass")->x509CertCount(), 0);
}

// The byte sweep of a ring file: whatever a cut, a byte turned to 0x00 or 0xFF or a file of another
// kind made of it, the open either refuses it (Bad Store, Bad Store Password), leaving the file
// as it was, or takes every certificate and key it held: no open takes part of a ring, which the
// next save would write as the whole.
TEST_F(PKIKeyRingTest, EveryDamageOfARingFileIsRefusedOrTakenWhole) {
  CreateWithRoot();
  FService->ImportP12IntoStore(
      Bytes(testnet::KeyringPkcs12({World().Alice.get()}, "p12-pass", false)), "p12-pass", 0);
  const std::string valid = ReadFile(Ring());
  // The explicit length of 2 is needed because the literal begins with a zero byte; built without
  // it, the string would be empty and no byte would be replaced.
  std::vector<TByteVariant> variants =
      ByteSweepVariants(valid, {std::string("\0\xff", 2), 0}, false);
  for (const TByteVariant& other : OtherKindFiles()) variants.push_back(other);
  // The undamaged ring guarantees at least one variant that must open, which the check on taken
  // relies on.
  variants.push_back({"the ring as written", valid});
  const std::string damaged = FFolder.File("damaged.pfx");
  int refused = 0;
  int taken = 0;
  for (const TByteVariant& variant : variants) {
    SCOPED_TRACE(variant.Name);
    FFolder.Write("damaged.pfx", variant.Bytes);
    // A new service for each variant, so that certificates counted below can only come from this
    // file.
    TRef<TPKIService> opened = MakeRef<TPKIService>();
    try {
      opened->OpenKeyRing(damaged, kPassword);
    } catch (const EPKIException& e) {
      EXPECT_TRUE(e.Message() == "Bad Store" || e.Message() == "Bad Store Password") << e.Message();
      // A refused open must not rewrite, repair or truncate the file.
      EXPECT_EQ(ReadFile(damaged), variant.Bytes);
      ++refused;
      continue;
    } catch (const std::exception& e) {
      // Any other exception type is a failure, but the sweep continues so that one run reports
      // every bad variant.
      ADD_FAILURE() << "raised " << e.what();
      continue;
    }
    ++taken;
    // Opening without an exception is not enough: both certificates and Alice's key must be there,
    // or a later save would drop the rest for good.
    EXPECT_EQ(opened->x509CertCount(), 2);
    TRef<IPKICertificate> alice;
    EXPECT_TRUE(opened->FindCertificate("Alice", TCertificateType::ctSigning, alice) &&
                alice->IsPrivateKeyAvailable());
  }
  // The two counters show that both outcomes occurred; otherwise a service that refused everything
  // would pass the loop.
  EXPECT_GT(refused, 0);
  EXPECT_GT(taken, 0);
}

// A ring file without its integrity check opens with any password: it is not taken for the ring.
TEST_F(PKIKeyRingTest, ARingWithoutItsIntegrityCheckDoesNotOpen) {
  const std::string file =
      FFolder.Write("Unchecked.pfx", testnet::ClearPkcs12({World().Alice.get()}));
  // The ring's usual password is refused as well, so the cause is the absent MAC and not a
  // mismatch of passwords.
  for (const char* password : {kPassword, "any guess"}) {
    SCOPED_TRACE(password);
    ExpectPKIError([&] { Reopened(file, password); }, kPKICodeBadStore, "Bad Store");
  }
}

TEST_F(PKIKeyRingTest, EachSaveKeepsThePreviousFileAsBAK) {
  FService->CreateKeyRing(Ring(), kPassword);
  std::string backup = FFolder.File("PKIKeyring.BAK");
  EXPECT_FALSE(std::filesystem::exists(backup)) << "nothing to keep at creation";
  FService->ImportCertificateintoStore(Bytes(World().Root->Der()), kRootCA);
  // Each save moves the backup one step behind the ring: after the root, the backup holds 0 and
  // the ring 1; after Alice, 1 and 2; after the other root, 2 and 3.
  EXPECT_EQ(Reopened(backup)->x509CertCount(), 0);
  FService->ImportCertificateintoStore(Bytes(World().Alice->Der()), 0);
  EXPECT_EQ(Reopened(backup)->x509CertCount(), 1);
  EXPECT_EQ(Reopened(Ring())->x509CertCount(), 2);

  // A missing ".BAK" does not stop saving.
  std::filesystem::remove(backup);
  FService->ImportCertificateintoStore(Bytes(World().OtherRoot->Der()), kRootCA);
  EXPECT_EQ(Reopened(Ring())->x509CertCount(), 3);
  EXPECT_EQ(Reopened(backup)->x509CertCount(), 2);
}

TEST_F(PKIKeyRingTest, EveryFileOfTheRingIsPrivateToItsOwner) {
  CreateWithRoot();
  FService->ImportCertificateintoStore(Bytes(World().Alice->Der()), 0);
  FService->ImportCRL(Bytes(testnet::KeyringCrlDer(*World().Root, {})));
  // A second CRL import gives the CRL file a previous version, so that its ".BAK" exists for the
  // mode check.
  FService->ImportCRL(Bytes(testnet::KeyringCrlDer(*World().Root, {World().Alice.get()}, 0)));
  // Backing up into the ring's own folder adds "PKIKeyring.pfx.BAK" next to the "PKIKeyring.BAK"
  // made by saving; the two names differ, so neither overwrites the other.
  FService->BackupKeyRing(FFolder.Path());
  TRef<IPKICertificate> alice;
  ASSERT_TRUE(FService->FindCertificate("Alice", TCertificateType::ctAll, alice));
  FService->ExportCertificate(alice, FFolder.File("alice.cer"));
  for (const char* name : {"PKIKeyring.pfx", "PKIKeyring.BAK", "PKIKeyring.pem_crls",
                           "PKIKeyring.pem_crls.BAK", "PKIKeyring.pfx.BAK", "alice.cer"}) {
    SCOPED_TRACE(name);
    // 0600 is read and write for the owner and nothing for group or others.
    EXPECT_EQ(ModeOf(FFolder.File(name)), 0600u);
  }
}

TEST_F(PKIKeyRingTest, TheCRLFileKeepsItsOwnBackupApartFromTheRings) {
  CreateWithRoot();
  FService->ImportCRL(Bytes(testnet::KeyringCrlDer(*World().Root, {}, 2)));
  // The ring itself is not saved by a CRL import. If it were, its ".BAK" would by now hold the
  // root and count 1 instead of 0.
  FService->ImportCRL(Bytes(testnet::KeyringCrlDer(*World().Root, {World().Alice.get()}, 1)));
  // The ring's ".BAK" is still a key ring (the empty one before the root came in).
  EXPECT_EQ(Reopened(FFolder.File("PKIKeyring.BAK"))->x509CertCount(), 0);
  std::string crlBackup = ReadFile(FFolder.File("PKIKeyring.pem_crls.BAK"));
  EXPECT_NE(crlBackup.find("-----END X509 CRL-----"), std::string::npos);
  // Both CRLs were issued by the same root, and one remains stored after reopening.
  EXPECT_EQ(Reopened(Ring())->StoredCRLs().size(), 1u);
}

TEST_F(PKIKeyRingTest, BackupWritesTheRingUnderItsNameWithBAK) {
  CreateWithRoot();
  ScopedFolder backups("pki-backup");
  FService->BackupKeyRing(backups.Path());  // no trailing delimiter: one is added
  EXPECT_EQ(Reopened(backups.File("PKIKeyring.pfx.BAK"))->x509CertCount(), 1);
  EXPECT_EQ(AuditCount("Backup Keyring"), 1);
  // The target folder does not exist: the backup reports an error and does not create the path.
  ExpectPKIError([&] { FService->BackupKeyRing(backups.File("missing/folder")); }, 100,
                 "Failed to save to Backup Folder");
}

TEST_F(PKIKeyRingTest, ALegacyRC2KeyRingOpensWithItsKeys) {
  std::string legacy = FFolder.Write(
      "legacy.pfx", testnet::KeyringPkcs12({World().Alice.get(), World().Root.get()},
                                           "legacy-pass", true));
  // Checks the test's own input first: unless the file really uses the old RC2 protection, opening
  // it would prove nothing about legacy rings.
  ASSERT_EQ(AlgorithmsOf(ReadFile(legacy), "legacy-pass").Safes,
            std::vector<int>{NID_pbe_WithSHA1And40BitRC2_CBC});
  TRef<TPKIService> service = Reopened(legacy, "legacy-pass");
  ASSERT_EQ(service->x509CertCount(), 2);
  TRef<IPKICertificate> alice;
  ASSERT_TRUE(service->FindCertificate("Alice", TCertificateType::ctAll, alice));
  EXPECT_TRUE(alice->IsPrivateKeyAvailable());
  TRef<IPKICertificate> root;
  ASSERT_TRUE(service->FindCertificate("Keyring Test Root", TCertificateType::ctCA, root));
  EXPECT_TRUE(root->IsPrivateKeyAvailable());
}

TEST_F(PKIKeyRingTest, KeysWithoutLocalKeyIdsArePairedByPublicKey) {
  // Three certificates with three different keys, so a pairing that always took the first key
  // would be noticed.
  auto bob = IssueKeyringCert({.CommonName = "Bob"}, World().Root.get());
  std::string file = FFolder.Write(
      "no-ids.pfx", testnet::KeyringPkcs12({World().Root.get(), World().Alice.get(), bob.get()},
                                           "pass", false, true, false));
  TRef<TPKIService> service = Reopened(file, "pass");
  for (const char* name : {"Keyring Test Root", "Alice", "Bob"}) {
    SCOPED_TRACE(name);
    TRef<IPKICertificate> found;
    ASSERT_TRUE(service->FindCertificate(name, TCertificateType::ctAll, found));
    EXPECT_TRUE(found->IsPrivateKeyAvailable());
    // IsPrivateKeyAvailable would also be true for a certificate holding someone else's key, so
    // the stored key is fetched and compared with the certificate's public key; OpenSSL returns 1
    // on a match.
    EVP_PKEY* key = service->KeyIndex().FindStored(
        dynamic_cast<TPKIX509Certificate*>(found.get())->Handle())->PrivateKey();
    EXPECT_EQ(X509_check_private_key(dynamic_cast<TPKIX509Certificate*>(found.get())->Handle(), key),
              1);
  }
}

TEST_F(PKIKeyRingTest, TheRingIsWrittenWithCurrentAlgorithmsAndExportsWithTheLegacyOnes) {
  CreateWithRoot();
  FService->ImportP12IntoStore(
      Bytes(testnet::KeyringPkcs12({World().Alice.get()}, "p12-pass", false)), "p12-pass", 0);
  TP12Algorithms ring = AlgorithmsOf(ReadFile(Ring()), kPassword);
  // NID_pbes2 names only the scheme. The cipher and key derivation sit in its parameters, which
  // this check does not look at.
  EXPECT_EQ(ring.Safes, std::vector<int>{NID_pbes2});
  EXPECT_EQ(ring.Keys, std::vector<int>{NID_pbes2});
  EXPECT_EQ(ring.Mac, NID_sha256);

  TRef<IPKICertificate> alice;
  ASSERT_TRUE(FService->FindCertificate("Alice", TCertificateType::ctAll, alice));
  TPKIBytes exported = FService->ExportP12(alice, "peer-pass");
  TP12Algorithms peer = AlgorithmsOf(std::string(exported.begin(), exported.end()), "peer-pass");
  // An exported file protects its certificates and its key with different algorithms, so both
  // lists are compared, and its MAC uses SHA-1 where the ring's uses SHA-256.
  EXPECT_EQ(peer.Safes, std::vector<int>{NID_pbe_WithSHA1And40BitRC2_CBC});
  EXPECT_EQ(peer.Keys, std::vector<int>{NID_pbe_WithSHA1And3_Key_TripleDES_CBC});
  EXPECT_EQ(peer.Mac, NID_sha1);
  EXPECT_EQ(AuditCount("Export P12"), 1);
  EXPECT_EQ(FService->ExportP12Unlogged(alice, "peer-pass").empty(), false);
  // Still 1: the unlogged export gives a file but adds no audit entry.
  EXPECT_EQ(AuditCount("Export P12"), 1);

  // The export opens as a key ring and gives the key back.
  std::string file = FFolder.Write("exported.p12", std::string(exported.begin(), exported.end()));
  TRef<IPKICertificate> back;
  ASSERT_TRUE(Reopened(file, "peer-pass")->FindCertificate("Alice", TCertificateType::ctAll, back));
  EXPECT_TRUE(back->IsPrivateKeyAvailable());
}

TEST_F(PKIKeyRingTest, NoPasswordOrKeyReachesTheTraceOrTheAudit) {
  CreateWithRoot();
  const std::string p12Password = "p12-Secret-4411";
  FService->ImportP12IntoStore(
      Bytes(testnet::KeyringPkcs12({World().Alice.get()}, p12Password, false)), p12Password, 0);
  TRef<IPKICertificate> alice;
  ASSERT_TRUE(FService->FindCertificate("Alice", TCertificateType::ctAll, alice));
  FService->ExportPrivateKeyAsPEM(alice, "pem-Secret-9921");
  FService->BackupKeyRing(FFolder.Path());
  // Trace lines and audit calls are gathered into one list so that the same search covers both.
  std::vector<std::string> written = FTrace->Lines;
  for (const TLoggedCall& call : FLog->Calls()) written.push_back(call.Message + call.Value);
  // An empty list would let the search below pass without checking anything.
  ASSERT_FALSE(written.empty());
  for (const std::string& line : written) {
    SCOPED_TRACE(line);
    // "PRIVATE" catches the header of a private key in PEM form. The search is case-sensitive, so
    // the audit text "Export Private key As PEM" does not match it.
    for (const std::string& secret : {p12Password, std::string(kPassword),
                                      std::string("pem-Secret-9921"), std::string("PRIVATE")})
      EXPECT_EQ(line.find(secret), std::string::npos);
  }
  // The import and the export must still leave their records; keeping secrets out must not silence
  // them.
  EXPECT_EQ(FTrace->CountWith("import P12 Alice"), 1);
  EXPECT_EQ(AuditCount("Export Private key As PEM"), 1);
}

TEST_F(PKIKeyRingTest, ChangesWithoutAnOpenRingStayInMemoryAndFailOnSaving) {
  // With no ring open there is no file to save to. The certificate is added before the save fails
  // and is not taken out again, so the count is 1 despite the exception.
  ExpectPKIError([&] { FService->ImportCertificateintoStore(Bytes(World().Root->Der()), kRootCA); },
                 -1, "Failed to rename temp keyring to new keyring");
  EXPECT_EQ(FService->x509CertCount(), 1);
  ExpectPKIError([&] { FService->ImportFromPKI(MakeRef<TPKIService>()); }, 26,
                 "no keyring has been loaded");
}

TEST_F(PKIKeyRingTest, ObserversHearOfEveryChange) {
  // A lambda without captures can reach the counter only if it has static storage. The reset on
  // the next line keeps a repeated run in the same process from starting at the old value.
  static int heard;
  heard = 0;
  FService->Observers()->Add(TObserverProc([] { ++heard; }));
  CreateWithRoot();
  // One notice for the creation of the ring and one for the import of the root.
  EXPECT_EQ(heard, 2);
  FService->InitializeKeyRing();
  FService->InitializeKeyRing();
  EXPECT_TRUE(FService->Initialized());
  // Two calls to InitializeKeyRing raise the count by one, from 2 to 3, so the second call
  // notifies nobody.
  EXPECT_EQ(heard, 3) << "the key ring is initialised once";
}

}  // namespace
}  // namespace halyard::pkitest

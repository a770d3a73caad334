// Release-package verification over packages made in the test: which signatures count, which
// signers chain, what the signing time and a timestamp may change, revocation, the file digests,
// the size caps, and the reason texts.
#include <gtest/gtest.h>

#include <ctime>

#include "core/Streams.h"
#include "support/TestHelpers.h"
#include "upgrade/QDSecurePackageTrust.h"
#include "upgrade/QDSecureReleasePackage.h"
#include "upgrade/ReleasePackages.h"
#include "wlt/wltCertStorage.h"
#include "wlt/wltX509.h"

namespace halyard {
namespace {

using testnet::TPackagePKI;
using testnet::TSignatureRequest;
using TEntries = std::vector<std::pair<std::string, std::string>>;

// In seconds, to shift the time_t values used as signing and timestamp times.
constexpr std::time_t kDay = 24 * 60 * 60;

// Each test gets its own trusted store holding the test PKI's root. The sources of timestamp roots
// and CRLs are set globally, not per object, so TearDown must reset them or they would leak into
// later tests.
class TReleasePackageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const TPackagePKI& pki = TPackagePKI::Shared();
    TX509Cert root;
    ASSERT_TRUE(root.LoadFromBuffer(pki.Root->Der()));
    Trusted->Add(root, false);
    // The first source gives the roots trusted for timestamps, the second the program's own CRLs.
    // The second is empty here, so a chain can be checked only against the CRLs the package
    // carries.
    SetPackageTrustSources({[] {
                              return std::vector<std::string>{
                                  TPackagePKI::Shared().TimestampRoot->Der()};
                            },
                            [] { return std::vector<std::string>{}; }});
  }
  void TearDown() override { SetPackageTrustSources({}); }

  // A package of `content`, the given signatures and the CRLs of the package PKI.
  static std::string Package(const testnet::TPackageContent& content,
                             const TEntries& signatures, bool withCrls = true,
                             const std::string& intermediateCrl = "") {
    const TPackagePKI& pki = TPackagePKI::Shared();
    TEntries entries = {{"META", content.Manifest}};
    // Entry names inside the package use backslashes, and the folder in front (FILES, SIG, CRL)
    // decides how an entry is treated; META stands at the top.
    for (const auto& [path, bytes] : content.Files) entries.emplace_back("FILES\\" + path, bytes);
    entries.insert(entries.end(), signatures.begin(), signatures.end());
    if (withCrls) {
      entries.emplace_back("CRL\\root.crl", pki.RootCrl);
      // An empty intermediateCrl means the PKI's current one; a test passes another to put a stale
      // CRL beside a fresh root CRL.
      entries.emplace_back("CRL\\intermediate.crl",
                           intermediateCrl.empty() ? pki.IntermediateCrl : intermediateCrl);
      entries.emplace_back("CRL\\plain.crl", pki.PlainIntermediateCrl);
    }
    return testnet::ZipOf(entries);
  }

  // The request is taken by value, so the signer and the carried certificate are added to a copy.
  // The intermediate travels inside the signature, where the verifier can find it to build the
  // chain; null leaves it out. The request holds pointers, so the certificates must outlive the
  // call.
  static std::string Signature(const std::string& manifest, const testnet::TTestCert& signer,
                               const testnet::TTestCert* intermediate,
                               TSignatureRequest request = {}) {
    request.Signer = &signer;
    if (intermediate) request.Carried.push_back(intermediate);
    return testnet::SignDetached(manifest, request);
  }

  // Keeps two kinds of failure apart: Raised is the exception that refuses the whole package,
  // while Reported collects the signatures that failed on the way. A package can verify and still
  // have reports.
  struct TOutcome {
    std::string Raised;  // "" when the package verified
    std::vector<std::string> Reported;  // "<message> | <exception>" per OnError call
    std::string Meta;
  };
  TOutcome Verify(const std::string& package, bool checkFiles = false,
                  bool checkTimestamp = false) {
    TOutcome outcome;
    TMemoryStream stream;
    stream.Write(package.data(), static_cast<std::int64_t>(package.size()));
    TMemoryStream meta;
    try {
      VerifyPackage(
          stream, *Trusted, checkFiles, &meta,
          [&](const std::string& message, const Exception& error) {
            outcome.Reported.push_back(message + " | " + error.Message());
          },
          checkTimestamp);
      // Reached only when VerifyPackage returns, so Meta stays empty for a refused package even if
      // something was already written to the stream.
      outcome.Meta.assign(meta.Memory(), static_cast<std::size_t>(meta.Size()));
    } catch (const Exception& error) {
      // Only Exception and its descendants become an outcome; anything else escapes and fails the
      // test.
      outcome.Raised = error.Message();
    }
    return outcome;
  }

  // Filled by SetUp; the member initialiser has already run by then, so the store exists.
  TRef<IwltCertStorage> Trusted = MakeRef<TwltInternalMemoryCertStorage>();
};

TEST_F(TReleasePackageTest, SignaturesThatCountAndSignersThatChain) {
  const TPackagePKI& pki = TPackagePKI::Shared();
  const testnet::TPackageContent content = testnet::PackageWithFile("app\\client.exe", "payload");
  const std::string& meta = content.Manifest;
  const std::time_t now = std::time(nullptr);
  auto good = [&] { return Signature(meta, *pki.Signer, pki.Intermediate.get()); };

  // Raised is compared whole, each Reported text only as a beginning. CheckTimestamp comes last
  // with a default, so just the cases that require a timestamp name it.
  struct Case {
    const char* Name;
    TEntries Signatures;
    std::string Raised;
    std::vector<std::string> Reported;
    bool CheckTimestamp = false;
  };
  // The entry name is part of the text, so a signature expected to fail is stored as SIG\b.p7s and
  // one expected to pass as SIG\a.p7s.
  const std::string unable = "Unable to verify signature \"SIG\\b.p7s\" in secure package | ";
  // One good signature is enough: a bad one beside it is reported and the package still verifies.
  // With none left the package is refused. The folder must be SIG in full, in either case of
  // letters; an entry under SIGS is not tried at all, so it leaves no report.
  const Case cases[] = {
      {"one good signature", {{"SIG\\a.p7s", good()}}, "", {}},
      {"lower-case folder counts", {{"sig\\a.p7s", good()}}, "", {}},
      {"a good and a corrupt one",
       {{"SIG\\a.p7s", good()},
        {"SIG\\b.p7s", [&] {
           TSignatureRequest corrupt;
           corrupt.Corrupt = true;
           return Signature(meta, *pki.Signer, pki.Intermediate.get(), corrupt);
         }()}},
       "",
       {unable + "Verify signature failed $"}},
      {"no signature", {}, "No signatures verified", {}},
      {"SIGS is no signature folder", {{"SIGS\\a", good()}}, "No signatures verified", {}},
      {"self-signed signer",
       {{"SIG\\b.p7s", Signature(meta, *pki.SelfSigner, nullptr)}},
       "No signatures verified",
       {unable + "No valid signer"}},
      {"CA-flagged signer",
       {{"SIG\\b.p7s", Signature(meta, *pki.CASigner, pki.Intermediate.get())}},
       "No signatures verified",
       {unable + "No valid signer"}},
      {"intermediate without the key purpose",
       {{"SIG\\b.p7s", Signature(meta, *pki.PlainSigner, pki.PlainIntermediate.get())}},
       "No signatures verified",
       {unable + "No valid signer - CN=Signer Under Plain CA,O=Halyard Test PKI - CA unauthorized"}},
      {"another root",
       {{"SIG\\b.p7s", Signature(meta, *pki.OtherSigner, nullptr)}},
       "No signatures verified",
       {unable + "No valid signer - CN=Other Signer,O=Halyard Test PKI - unknown CA"}},
      {"expired signer without a timestamp",
       {{"SIG\\b.p7s", Signature(meta, *pki.ExpiredSigner, pki.Intermediate.get())}},
       "No signatures verified",
       {unable + "No valid signer - CN=Expired Signer,O=Halyard Test PKI - expired"}},
      {"expired signer back-dating its signing time",
       {{"SIG\\b.p7s", [&] {
           // The signing time is the signer's own statement. Five days back the certificate was
           // still valid, as the timestamped case below shows, yet the claim alone does not rescue
           // it.
           TSignatureRequest backDated;
           backDated.SigningTime = now - 5 * kDay;
           return Signature(meta, *pki.ExpiredSigner, pki.Intermediate.get(), backDated);
         }()}},
       "No signatures verified",
       {unable + "No valid signer - CN=Expired Signer,O=Halyard Test PKI - expired"}},
      {"expired signer with a timestamp of its valid time",
       {{"SIG\\a.p7s", [&] {
           // The same moment as in the back-dated case, but now vouched for by a timestamp that
           // chains to the trusted timestamp root, so the signer is judged at that time and
           // passes.
           TSignatureRequest stamped;
           stamped.TimestampAt = now - 5 * kDay;
           return Signature(meta, *pki.ExpiredSigner, pki.Intermediate.get(), stamped);
         }()}},
       "",
       {}},
      {"revoked signer",
       {{"SIG\\b.p7s", Signature(meta, *pki.RevokedSigner, pki.Intermediate.get())}},
       "No signatures verified",
       {unable + "No valid signer - CN=Revoked Signer,O=Halyard Test PKI - revoked"}},
      {"timestamp required and missing",
       {{"SIG\\b.p7s", good()}},
       "No signatures verified",
       {unable + "No valid timestamp signature found"},
       true},
      {"timestamp required and given",
       {{"SIG\\a.p7s", [&] {
           // One minute back lies within the signer's validity, so this case turns only on the
           // timestamp being present and valid.
           TSignatureRequest stamped;
           stamped.TimestampAt = now - 60;
           return Signature(meta, *pki.Signer, pki.Intermediate.get(), stamped);
         }()}},
       "",
       {},
       true},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.Name);
    // The file digests are left out, so only the signatures decide the outcome.
    const TOutcome outcome =
        Verify(Package(content, testCase.Signatures), false, testCase.CheckTimestamp);
    EXPECT_EQ(outcome.Raised, testCase.Raised);
    // Must stop the test on a mismatch, because the loop below indexes both lists by the expected
    // count.
    ASSERT_EQ(outcome.Reported.size(), testCase.Reported.size())
        << (outcome.Reported.empty() ? "" : outcome.Reported[0]);
    // Compared up to the expected length, since a message may go on with details, such as the code
    // after the $ in the corrupt case.
    for (std::size_t index = 0; index < testCase.Reported.size(); ++index)
      EXPECT_EQ(outcome.Reported[index].substr(0, testCase.Reported[index].size()),
                testCase.Reported[index]);
    // The manifest handed back must be the signed one, byte for byte.
    if (testCase.Raised.empty()) { EXPECT_EQ(outcome.Meta, meta); }
  }
}

TEST_F(TReleasePackageTest, EveryCertificateOfTheChainNeedsAFreshCRL) {
  const TPackagePKI& pki = TPackagePKI::Shared();
  const testnet::TPackageContent content = testnet::PackageWithFile("a.bin", "x");
  const TEntries signatures = {
      {"SIG\\a.p7s", Signature(content.Manifest, *pki.Signer, pki.Intermediate.get())}};
  // The signer, its intermediate and the signature are all good here, so a missing or stale CRL is
  // the only possible reason for this report.
  const std::string notVerified =
      "Unable to verify signature \"SIG\\a.p7s\" in secure package | No valid signer - "
      "CN=Package Signer,O=Halyard Test PKI - CRL not verified";
  EXPECT_EQ(Verify(Package(content, signatures, false)).Reported,
            std::vector<std::string>{notVerified});
  // The root's CRL is still fresh in this package; one stale CRL in the chain is enough to fail
  // it.
  EXPECT_EQ(Verify(Package(content, signatures, true, pki.StaleIntermediateCrl)).Reported,
            std::vector<std::string>{notVerified});

  // The program's own CRL store serves where the package carries none.
  SetPackageTrustSources({nullptr, [] {
                            // Both CRLs are needed, the root's for the intermediate and the
                            // intermediate's for the signer. The timestamp source may be null
                            // because this signature carries no timestamp.
                            const TPackagePKI& shared = TPackagePKI::Shared();
                            return std::vector<std::string>{shared.RootCrl,
                                                            shared.IntermediateCrl};
                          }});
  EXPECT_EQ(Verify(Package(content, signatures, false)).Raised, "");
}

TEST_F(TReleasePackageTest, FileDigestsOfTheManifest) {
  const TPackagePKI& pki = TPackagePKI::Shared();
  const std::string payload = "the client's bytes";
  const std::string digest = testnet::Sha256Hex(payload);
  // Raised is the beginning of the expected message, and an empty one means that the package
  // verifies.
  struct Case {
    const char* Name;
    std::string Manifest;
    TEntries Files;
    std::string Raised;
  };
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char can hold.
  auto upper = [](std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
  };
  const std::string upperDigest = upper(digest);
  // The message repeats the manifest's digest as written and gives the computed one in capitals.
  // With no SHA256 line the expected part is empty. Dropping one character from 64 leaves 63, an
  // odd count that cannot form whole bytes. For the path with leading dots the computed part is
  // empty although the archive holds matching bytes under that name: the file is not digested.
  const Case cases[] = {
      {"qualified section names the file before the bar",
       "[app\\client.exe|win64]\r\nSHA256=" + upperDigest + "\r\n", {{"app\\client.exe", payload}},
       ""},
      {"no digest",
       "[app\\client.exe]\r\nName=x\r\n", {{"app\\client.exe", payload}},
       "SHA256 has for file app\\client.exe does mismatch. Expecting  got " + upperDigest + "."},
      {"a digest of 63 characters",
       "[app\\client.exe]\r\nSHA256=" + digest.substr(1) + "\r\n", {{"app\\client.exe", payload}},
       "Error decoding SHA256 hash to hex"},
      {"another file's bytes",
       "[app\\client.exe]\r\nSHA256=" + digest + "\r\n", {{"app\\client.exe", "other"}},
       "SHA256 has for file app\\client.exe does mismatch. Expecting " + digest + " got " +
           upper(testnet::Sha256Hex("other")) + "."},
      {"a path out of the package",
       "[..\\..\\evil.exe]\r\nSHA256=" + digest + "\r\n", {{"..\\..\\evil.exe", payload}},
       "SHA256 has for file ..\\..\\evil.exe does mismatch. Expecting " + digest + " got ."},
      {"a listed file the archive lacks",
       "[missing.exe]\r\nSHA256=" + digest + "\r\n", {}, "No such file: FILES\\missing.exe"},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.Name);
    testnet::TPackageContent content{testCase.Manifest, testCase.Files};
    // Signed anew over each case's manifest, so the signature always holds and only the file check
    // can refuse the package.
    const TEntries signatures = {
        {"SIG\\a.p7s", Signature(content.Manifest, *pki.Signer, pki.Intermediate.get())}};
    const TOutcome outcome = Verify(Package(content, signatures), true);
    EXPECT_EQ(outcome.Raised.substr(0, testCase.Raised.size()), testCase.Raised);
    // An empty beginning matches any message, so the success cases need this exact comparison as
    // well.
    if (testCase.Raised.empty()) { EXPECT_EQ(outcome.Raised, ""); }
    // Without the file check the signature alone decides.
    EXPECT_EQ(Verify(Package(content, signatures), false).Raised, "");
  }
}

TEST_F(TReleasePackageTest, OversizedAndMalformedArchivesAreRefusedBeforeAnythingIsTrusted) {
  const TPackagePKI& pki = TPackagePKI::Shared();
  testnet::TPackageContent big = testnet::PackageWithFile("a.bin", "x");
  // The padding alone is as long as the largest entry allowed, so the rest of the manifest pushes
  // META past the cap. The signature below covers this padded text, which leaves the size as the
  // only ground for refusal.
  big.Manifest += "[pad]\r\nX=" + std::string(kMaxPackageEntryBytes, 'p') + "\r\n";
  const TEntries signatures = {
      {"SIG\\a.p7s", Signature(big.Manifest, *pki.Signer, pki.Intermediate.get())}};
  EXPECT_EQ(Verify(Package(big, signatures)).Raised, "File \"META\" payload wrong length");

  EXPECT_NE(Verify("this is no zip archive").Raised, "");
  // A readable zip that has no META entry; as with the text that is no zip, only the refusal is
  // checked, not its wording.
  EXPECT_NE(Verify(testnet::ZipOf({{"FILES\\a.bin", "x"}})).Raised, "");

  // A package far past the signature cap: only the first signatures are tried.
  const testnet::TPackageContent content = testnet::PackageWithFile("a.bin", "x");
  TEntries many;
  const std::string bad = "not a signature";
  for (int index = 0; index < kMaxPackageSignatures + 3; ++index)
    many.emplace_back("SIG\\" + std::to_string(index), bad);
  const TOutcome outcome = Verify(Package(content, many));
  EXPECT_EQ(outcome.Raised, "No signatures verified");
  EXPECT_EQ(outcome.Reported.size(), static_cast<std::size_t>(kMaxPackageSignatures + 3));
}

// A package past the entry or folder-level bound is refused before anything of it is read, by
// a message naming the bound; one at the bound is read as any other.
TEST_F(TReleasePackageTest, APackageOfTooManyEntriesOrFolderLevelsIsRefusedNamingWhich) {
  const TPackagePKI& pki = TPackagePKI::Shared();
  const testnet::TPackageContent content = testnet::PackageWithFile("a.bin", "x");
  const TEntries signatures = {
      {"SIG\\a.p7s", Signature(content.Manifest, *pki.Signer, pki.Intermediate.get())}};
  std::string deep = "FILES";
  // FILES is itself the first level, so the loop starts at 1 and adds 63 more for a bound of 64.
  // The x added afterwards is the entry's own name and does not count as a level.
  for (int level = 1; level < kMaxPackageFolderLevels; ++level) deep += "\\d";
  TEntries atTheBound = signatures;
  atTheBound.emplace_back(deep + "\\x", "");
  EXPECT_EQ(Verify(Package(content, atTheBound)).Raised, "");
  TEntries tooDeep = signatures;
  // One more folder makes 65 levels, just past the bound.
  tooDeep.emplace_back(deep + "\\d\\x", "");
  EXPECT_EQ(Verify(Package(content, tooDeep)).Raised,
            "The secure package entry \"" + deep +
                "\\d\\x\" lies 65 folder levels deep, more "
                "than the 64 allowed");
  std::vector<std::pair<std::string, std::string>> many;
  // The <= makes one entry more than allowed: 0 to 100000 is 100001 entries. They include no META
  // and no signature, so the message also shows that the count is checked first.
  for (std::int64_t index = 0; index <= kMaxPackageEntries; ++index)
    many.emplace_back(std::to_string(index), "");
  EXPECT_EQ(Verify(testnet::ZipOf(many)).Raised,
            "The secure package holds 100001 entries, more than the 100000 allowed");
}

TEST_F(TReleasePackageTest, ReportsFromTheErrorProcedureNeverStopTheVerification) {
  const TPackagePKI& pki = TPackagePKI::Shared();
  const testnet::TPackageContent content = testnet::PackageWithFile("a.bin", "x");
  const std::string package =
      Package(content, {{"SIG\\0", "garbage"},
                        {"SIG\\1", Signature(content.Manifest, *pki.Signer,
                                             pki.Intermediate.get())}});
  // The stream is built here rather than through Verify, whose error procedure only records and
  // never throws.
  TMemoryStream stream;
  stream.Write(package.data(), static_cast<std::int64_t>(package.size()));
  int calls = 0;
  // The garbage signature is reported first and the procedure throws at that point. The
  // verification must swallow this and go on to the good signature. The null stream shows that a
  // caller may do without the manifest.
  EXPECT_NO_THROW(VerifyPackage(
      stream, *Trusted, false, nullptr,
      [&](const std::string&, const Exception&) {
        ++calls;
        throw Exception("the log failed");
      },
      false));
  // Exactly one call: the procedure really ran and threw, and the good signature gave no report.
  EXPECT_EQ(calls, 1);
}

TEST(ValidityReasonsTextTest, FlagsInBitOrder) {
  struct Case {
    TSBCertificateValidityReasons Reasons;
    const char* Text;
  };
  // The texts follow the order of the bits, whatever order the flags are written in, and are
  // joined by a comma and a space. vrWeakAlgorithm has no text of its own: alone it reads NIL,
  // just like 0, and beside another flag it adds nothing.
  const Case cases[] = {
      {0, "NIL"},
      {vrFailure, "failure"},
      {vrExpired | vrInvalidSignature, "expired, invalid signature"},
      {vrBadData | vrChainLoop, "bad data, chain loop"},
      {vrWeakAlgorithm, "NIL"},
      {vrCAUnauthorized | vrWeakAlgorithm, "CA unauthorized"},
  };
  for (const Case& testCase : cases) EXPECT_EQ(ValidityReasonsToText(testCase.Reasons), testCase.Text);
}

}  // namespace
}  // namespace halyard

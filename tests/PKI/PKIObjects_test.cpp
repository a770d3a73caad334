// The shared PKI classes: reading distinguished names, the check-code tables, the verification
// result's cached success and expired CRLs, and the plain lists.
#include "PKI/PKIObjects.h"

#include <gtest/gtest.h>

#include "PKI/PKIExceptions.h"
#include "PKI/RegisterPKI.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// A certificate that answers only its subject.
class TSubjectOnlyCertificate : public TebInterfacedObject, public virtual IPKICertificate {
 public:
  // The subject is what these tests look at: the verification uses it where a result names no
  // certificate, and the list test tells entries apart by it. The other members give fixed neutral
  // answers, so a test that needs a key, dates or encoded bytes needs another double.
  explicit TSubjectOnlyCertificate(std::string subject) : FSubject(std::move(subject)) {}
  void* PsiObject() override { return nullptr; }
  std::string Subject() override { return FSubject; }
  std::string EMail_Address() override { return {}; }
  std::string Encryption_Algorithm() override { return {}; }
  std::string IsCACertificate() override { return "No"; }
  std::string Issuer() override { return {}; }
  std::string Key_Usage() override { return {}; }
  std::string Key_Usage_Hex() override { return {}; }
  std::string Cert_Location() override { return "Store"; }
  std::string MD5_Fingerprint() override { return {}; }
  std::string Not_After() override { return {}; }
  std::string Not_Before() override { return {}; }
  std::string Policy() override { return {}; }
  std::string SerialNumber() override { return {}; }
  std::string SHA1_Fingerprint() override { return {}; }
  std::string Signature_Algorithm() override { return {}; }
  void ValueList(TStringList&) override {}
  std::string Version() override { return {}; }
  std::string CommonName() override { return {}; }
  std::vector<std::uint8_t> EncodedBytes() override { return {}; }
  std::string IssuerName() override { return {}; }
  double NotAfter() override { return 0; }
  double NotBefore() override { return 0; }
  bool IsPrivateKeyAvailable() override { return false; }
  std::string PKIKeyID() override { return {}; }
  std::string PersonName() override { return {}; }
  std::string State() override { return {}; }
  std::string Organisation() override { return {}; }

 private:
  std::string FSubject;
};

// The rows fix the reading rules. The name is cut at commas, the keys match in either case and
// with blanks around the equals sign, and the first CN wins. The common name is then cut at its
// first colon into person name and identifier. A part that is absent reads as an empty string, not
// as an error.
TEST(TPKINameManager, ReadsTheNameParts) {
  struct Case {
    const char* name;
    const char* commonName;
    const char* personName;
    const char* identifier;
    const char* organisation;
    const char* state;
  };
  // For example, "CN=Jo : 12:34 " has the common name "Jo : 12:34"; the cut at the first colon,
  // with blanks trimmed on both sides, leaves "Jo" and "12:34", so later colons stay in the
  // identifier. In "CN=Bloggs, Jo,O=Clinic" the piece " Jo" has no key and is dropped.
  const Case cases[] = {
      {"CN=Jo Bloggs:12345,O=Clinic,ST=NSW", "Jo Bloggs:12345", "Jo Bloggs", "12345", "Clinic",
       "NSW"},
      {"CN = Jo Bloggs , O = Clinic ", "Jo Bloggs", "Jo Bloggs", "", "Clinic", ""},
      {"cn=lower,o=case,st=x", "lower", "lower", "", "case", "x"},
      {"O=Clinic,ST=NSW", "", "", "", "Clinic", "NSW"},                  // no CN
      {"CN=Jo : 12:34 ", "Jo : 12:34", "Jo", "12:34", "", ""},           // two colons
      {"CN=Jo,O= Clinic ,ST= NSW ", "Jo", "Jo", "", "Clinic", " NSW "},  // ST keeps blanks
      {"CN=Bloggs, Jo,O=Clinic", "Bloggs", "Bloggs", "", "Clinic", ""},  // a comma splits
      {"", "", "", "", "", ""},
      {"CN=first,CN=second", "first", "first", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto name = MakeRef<TPKINameManager>(c.name);
    // The subject comes back exactly as given, including the blanks that the parts lose.
    EXPECT_EQ(name->Subject(), c.name);
    EXPECT_EQ(name->CommonName(), c.commonName);
    EXPECT_EQ(name->PersonName(), c.personName);
    EXPECT_EQ(name->PKI_Identifier(), c.identifier);
    EXPECT_EQ(name->Organization(), c.organisation);
    // Unlike the organisation, the state keeps its leading blank; the trailing one is still lost,
    // so "ST= NSW " gives " NSW".
    EXPECT_EQ(name->State(), c.state);
  }
}

TEST(TPKINameManager, RereadingReplacesEveryPart) {
  auto name = MakeRef<TPKINameManager>("CN=Jo:1,O=Clinic,ST=NSW");
  // The second name lacks the colon, O and ST, so anything left over from this first reading would
  // show up in the checks.
  name->ReadPKIName("CN=Al");
  EXPECT_EQ(name->PKI_Identifier(), "");
  EXPECT_EQ(name->Organization(), "");
  EXPECT_EQ(name->State(), "");
  EXPECT_EQ(name->PersonName(), "Al");
}

TEST(VerifyCheckCodes, HaveNamesAndDescriptionsAndRefuseOthers) {
  RegisterPKI();
  struct Case {
    int code;
    const char* name;
    const char* description;
  };
  const Case cases[] = {
      {0, "Not Before", "'Not Before' the Certificate's Start Date."},
      {5, "Chain Check", "The Check verifies the Certificate Chain is complete."},
      {7, "CRL Chain Check", "This check ensures that the CRL's certificate chain is correct."},
      {10, "Other SBB Validation Error", "This indicates there was a SBB Validation Error"},
      {100, "Unknown Validation Error", "This indicates there was an unknown Validation Error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(VerifyCheckName(c.code), c.name);
    EXPECT_EQ(VerifyCheckDescription(c.code), c.description);
  }
  // Just outside the accepted codes: -1 and 11 lie on either side of 0 to 10, and 99 and 101 on
  // either side of the single code 100.
  for (int code : {-1, 11, 99, 101}) {
    SCOPED_TRACE(code);
    ExpectRaises<EPKIInvalidVerifyCheckCode>([&] { VerifyCheckName(code); },
                                             "Invalid Certificate Verification Check Code");
    ExpectRaises<EPKIInvalidVerifyCheckCode>([&] { VerifyCheckDescription(code); },
                                             "Invalid Certificate Verification Check Code");
  }
}

TEST(TPKICertificateVerification, FillsDefaultsAndCachesSuccess) {
  auto certificate = MakeRef<TSubjectOnlyCertificate>("CN=Jo,O=Clinic");
  auto verification = MakeRef<TPKICertificateVerification>(certificate);
  // A verification without results is not a success: at least one check must have been recorded.
  EXPECT_FALSE(verification->Success());  // no results

  auto passed = MakeRef<TPKICertificateVerification>(certificate);
  // Empty texts are filled in: the message becomes the check's description, and the certificate
  // name becomes the subject of the certificate being verified. The next result gives both texts,
  // and they are kept.
  passed->AddCheckResult(kCheckNotBefore, true, "", "");
  passed->AddCheckResult(kCheckChain, true, "chain fine", "CN=CA");
  ASSERT_EQ(passed->Count(), 2);
  EXPECT_EQ(passed->GetCheckName(0), "Not Before");
  EXPECT_EQ(passed->GetCheckMessage(0), "'Not Before' the Certificate's Start Date.");
  EXPECT_EQ(passed->GetCheckCertificateCRL(0), "CN=Jo,O=Clinic");
  EXPECT_EQ(passed->GetCheckMessage(1), "chain fine");
  EXPECT_EQ(passed->GetCheckDescription(1),
            "The Check verifies the Certificate Chain is complete.");
  EXPECT_EQ(passed->GetCheckCertificateCRL(1), "CN=CA");
  EXPECT_EQ(passed->GetCheckCode(1), kCheckChain);
  // This first call fixes the answer. The failed revocation check added next is stored and
  // readable at index 2, yet Success still returns true, so results must be complete before
  // Success is asked for.
  EXPECT_TRUE(passed->Success());
  passed->AddCheckResult(kCheckCRLRevocation, false, "revoked", "");
  EXPECT_FALSE(passed->GetCheckSuccess(2));
  EXPECT_TRUE(passed->Success());  // worked out once
  // The verification hands back the same certificate object it was made with, not a copy.
  EXPECT_EQ(passed->Certificate(), TRef<IPKICertificate>(certificate));

  // Three results make 0 to 2 the valid indexes; 3 is the first one past the end, and the message
  // carries the index asked for.
  ExpectRaises<EListError>([&] { passed->GetCheckName(3); }, "List index out of bounds (3)");
  ExpectRaises<EListError>([&] { passed->GetCheckCode(-1); }, "List index out of bounds (-1)");
}

TEST(TPKICertificateVerification, GathersTheFailedCRLChecksOnce) {
  auto verification =
      MakeRef<TPKICertificateVerification>(MakeRef<TSubjectOnlyCertificate>("CN=Jo"));
  verification->AddCheckResult(kCheckCRLCurrent, false, "", "CRL A");
  verification->AddCheckResult(kCheckCRLCurrent, true, "", "CRL B");
  verification->AddCheckResult(kCheckCRLRevocation, false, "", "CRL C");
  verification->AddCheckResult(kCheckCRLChain, false, "", "CRL D");
  // Only A and D count: they are failed checks of the CRL's currency or its chain. B passed, and C
  // is a failed revocation check, which is not gathered here. This call also builds the list.
  ASSERT_EQ(verification->ExpiredCRLCount(), 2);
  EXPECT_EQ(verification->GetExpiredCRL(0), "CRL A");
  EXPECT_EQ(verification->GetExpiredCRL(1), "CRL D");
  // Added after the list was built, so E is not gathered and the count stays at 2.
  verification->AddCheckResult(kCheckCRLCurrent, false, "", "CRL E");
  EXPECT_EQ(verification->ExpiredCRLCount(), 2);
  // Success has not been asked for before this point, so it is worked out now, from results that
  // include failures.
  EXPECT_FALSE(verification->Success());
  ExpectRaises<EListError>([&] { verification->GetExpiredCRL(2); }, "List index out of bounds (2)");
}

TEST(TPKIFreeCertificates, AddsReplacesAndRefusesBadIndexes) {
  auto list = MakeRef<TPKIFreeCertificates>();
  auto first = MakeRef<TSubjectOnlyCertificate>("CN=1");
  auto second = MakeRef<TSubjectOnlyCertificate>("CN=2");
  EXPECT_EQ(list->AddCertificate(first), 0);
  // The same certificate may be added twice; each addition gets its own entry, and the new entry's
  // index is returned.
  EXPECT_EQ(list->AddCertificate(first), 1);
  // Replaces the entry at index 1 and leaves the count at 2; the first entry is a separate slot.
  list->SetCertificate(1, second);
  EXPECT_EQ(list->Count(), 2);
  EXPECT_EQ(list->GetCertificate(1)->Subject(), "CN=2");
  ExpectRaises<EListError>([&] { list->GetCertificate(2); }, "List index out of bounds (2)");
  // Setting at an index equal to the count is refused, so the list grows only through
  // AddCertificate.
  ExpectRaises<EListError>([&] { list->SetCertificate(2, first); }, "List index out of bounds (2)");
  EXPECT_EQ(MakeRef<TPKICRLs>()->Count(), 0);
}

}  // namespace
}  // namespace halyard

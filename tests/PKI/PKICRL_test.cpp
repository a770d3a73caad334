// The revocation list object's display texts on lists made at test time: issuer, dates,
// fingerprints, the revoked entries in the list's own order and the field list.
#include "PKI/PKICRL.h"

#include <gtest/gtest.h>
#include <openssl/x509.h>

#include "support/net/TestPKICertFields.h"

namespace halyard {
namespace {

using testnet::MakeFieldsCert;
using testnet::MakeFieldsCrlDer;
using testnet::TFieldsCertRequest;
using testnet::TFieldsCrlRequest;
using testnet::TTestCert;

// Makes revocation lists at test time under one shared issuer, reads them back from DER with
// OpenSSL and compares every text the object shows for them. Load hands the test an owning
// pointer, and TPKICRL is then built on the raw handle and keeps its own reference. The order of
// the revoked entries matters: RevokedSerialNo follows the list as encoded, and ValueList gives
// the same entries in reverse.
struct TCrlFree {
  void operator()(X509_CRL* crl) const { X509_CRL_free(crl); }
};
using TCrlPtr = std::unique_ptr<X509_CRL, TCrlFree>;

TCrlPtr Load(const std::string& der) {
  // d2i moves the pointer it is given past the data it has read, so it gets a copy. It returns
  // null for bytes it cannot parse, which is why the tests assert the result first.
  const auto* cursor = reinterpret_cast<const unsigned char*>(der.data());
  return TCrlPtr(d2i_X509_CRL(nullptr, &cursor, static_cast<long>(der.size())));
}


class PKICRLTest : public ::testing::Test {
 protected:
  static const TTestCert& Issuer() {
    // Built on the first call and then shared, so the tests do not make a new key and certificate
    // each time.
    static const TTestCert issuer = [] {
      TFieldsCertRequest request;
      request.Subject = {{"C", "AU"},
                         {"O", "Halyard CRL Test"},
                         {"CN", " Halyard Revoking CA "},
                         {"emailAddress", "ca@example.org"}};
      request.Extensions = "basicConstraints = critical, CA:TRUE\nkeyUsage = keyCertSign, cRLSign";
      return MakeFieldsCert(request);
    }();
    return issuer;
  }
};

TEST_F(PKICRLTest, PropertiesAndEntriesInTheListsOwnOrder) {
  TFieldsCrlRequest request;
  // The three possible orders all differ: encoded 30, 0a1b, 20; sorted by serial 20, 30, 0a1b;
  // reversed 20, 0a1b, 30. A text built from the sorted entries would therefore fail.
  request.Revoked = {{"30", "20250101101010Z"}, {"0A1B", "20241231235959Z"}, {"20", "20250102000000Z"}};
  const std::string der = MakeFieldsCrlDer(request, Issuer());
  TCrlPtr crl = Load(der);
  ASSERT_TRUE(crl);
  // A look-up by serial, as revocation checks make, sorts OpenSSL's entries in place.
  ASN1_INTEGER* serial = ASN1_INTEGER_new();
  // The request gives serials in hexadecimal, so the entry "20" is 0x20, or 32.
  ASN1_INTEGER_set(serial, 0x20);
  X509_REVOKED* found = nullptr;
  EXPECT_EQ(X509_CRL_get0_by_serial(crl.get(), &found, serial), 1);
  ASN1_INTEGER_free(serial);

  auto object = MakeRef<TPKICRL>(crl.get());
  EXPECT_EQ(object->Issuer(),
            "/C=AU/O=Halyard CRL Test/CN= Halyard Revoking CA /emailAddress=ca@example.org");
  // The issuer line keeps the blanks around the name, while the common name is trimmed.
  EXPECT_EQ(object->CommonName(), "Halyard Revoking CA");
  EXPECT_EQ(object->EMail_Address(), "ca@example.org");
  EXPECT_EQ(object->LastUpdate(), "Jan 02 03:04:05 2025 GMT");
  EXPECT_EQ(object->NextUpdate(), "Feb 02 03:04:05 2025 GMT");
  EXPECT_EQ(object->FingerprintMD5(), testnet::DigestPairs(der, "MD5"));
  EXPECT_EQ(object->FingerprintSHA1(), testnet::DigestPairs(der, "SHA1"));
  // Serials come out in small letters, and CR LF stands between entries but not after the last.
  EXPECT_EQ(object->RevokedSerialNo(),
            "30 (Jan 01 10:10:10 2025 GMT)\r\n"
            "0a1b (Dec 31 23:59:59 2024 GMT)\r\n"
            "20 (Jan 02 00:00:00 2025 GMT)");

  TStringList list;
  object->ValueList(list);
  const std::vector<std::string> expected = {
      "Issuer=/C=AU/O=Halyard CRL Test/CN= Halyard Revoking CA /emailAddress=ca@example.org",
      "Last Update=Jan 02 03:04:05 2025 GMT",
      "Next Update=Feb 02 03:04:05 2025 GMT",
      "Fingerprint (MD5)=" + testnet::DigestPairs(der, "MD5"),
      "Fingerprint (SHA1)=" + testnet::DigestPairs(der, "SHA1"),
      "Revoked Serial#=20 (Jan 02 00:00:00 2025 GMT)",
      "Revoked Serial#=0a1b (Dec 31 23:59:59 2024 GMT)",
      "Revoked Serial#=30 (Jan 01 10:10:10 2025 GMT)",
  };
  EXPECT_EQ(std::vector<std::string>(list.begin(), list.end()), expected);
}

TEST_F(PKICRLTest, AnEmptyListWithoutNextUpdateLeavesThoseLinesOut) {
  TFieldsCrlRequest request;
  // The next update is optional in a revocation list. Without it the property is an empty string,
  // and the field list has no line for it at all.
  request.NextUpdate.clear();
  const std::string der = MakeFieldsCrlDer(request, Issuer());
  TCrlPtr crl = Load(der);
  ASSERT_TRUE(crl);
  auto object = MakeRef<TPKICRL>(crl.get());
  EXPECT_EQ(object->NextUpdate(), "");
  EXPECT_EQ(object->RevokedSerialNo(), "");
  TStringList list;
  object->ValueList(list);
  const std::vector<std::string> expected = {
      "Issuer=/C=AU/O=Halyard CRL Test/CN= Halyard Revoking CA /emailAddress=ca@example.org",
      "Last Update=Jan 02 03:04:05 2025 GMT",
      "Fingerprint (MD5)=" + testnet::DigestPairs(der, "MD5"),
      "Fingerprint (SHA1)=" + testnet::DigestPairs(der, "SHA1"),
  };
  EXPECT_EQ(std::vector<std::string>(list.begin(), list.end()), expected);
}

TEST_F(PKICRLTest, TheObjectKeepsItsListAliveByReference) {
  TCrlPtr crl = Load(MakeFieldsCrlDer({}, Issuer()));
  ASSERT_TRUE(crl);
  X509_CRL* handle = crl.get();
  auto object = MakeRef<TPKICRL>(handle);
  // Gives up the test's own reference, so from here only the object's reference keeps the list
  // alive. The handle stays the same because the list is shared, not copied.
  crl.reset();
  EXPECT_EQ(object->Handle(), handle);
  EXPECT_EQ(object->CommonName(), "Halyard Revoking CA");
}

}  // namespace
}  // namespace halyard

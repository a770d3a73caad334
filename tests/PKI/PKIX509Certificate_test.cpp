// The certificate object's display texts on certificates made at test time: names, serial,
// dates, version, algorithm names, key usages (names and bits), the CA flag, the location, and
// the field list with its alternative names and policy lines.
#include "PKI/PKIX509Certificate.h"

#include <gtest/gtest.h>
#include <openssl/obj_mac.h>
#include <openssl/x509.h>

#include "support/net/TestPKICertFields.h"

namespace halyard {
namespace {

using testnet::MakeFieldsCert;
using testnet::TFieldsCertRequest;
using testnet::TFieldsKey;
using testnet::TTestCert;

// The second constructor argument is the private key flag. It is fixed to false here, so these
// objects list "Is Private Key Available=False", and a test that needs True builds its object
// directly. isToken chooses "Token" over "Store" as the location.
TRef<TPKIX509Certificate> Wrap(const TTestCert& cert, bool isToken = false) {
  return MakeRef<TPKIX509Certificate>(cert.Cert.get(), false, isToken);
}

// Copying the list into a vector lets one EXPECT_EQ check the text, the order and the number of
// lines together, so an extra line fails just as a missing one does.
std::vector<std::string> Lines(IPKICertificate& certificate) {
  TStringList list;
  certificate.ValueList(list);
  return {list.begin(), list.end()};
}


TEST(PKIX509CertificateFields, NamesSerialDatesAndVersionAreTheDisplayForms) {
  TFieldsCertRequest request;
  request.Subject = {{"C", "AU"},
                     {"ST", " NSW "},
                     {"O", "Halyard Fields"},
                     {"CN", "Jo Bloggs:8003"},
                     {"emailAddress", "jo@example.org"}};
  TTestCert cert = MakeFieldsCert(request);
  TRef<TPKIX509Certificate> object = Wrap(cert);
  // The request gives only a subject, and the issuer shows the same names. Issuer() puts a slash
  // before each part while Subject() separates them with commas, and both keep the blanks inside "
  // NSW ".
  EXPECT_EQ(object->Issuer(),
            "/C=AU/ST= NSW /O=Halyard Fields/CN=Jo Bloggs:8003/emailAddress=jo@example.org");
  EXPECT_EQ(object->Subject(),
            "C=AU,ST= NSW ,O=Halyard Fields,CN=Jo Bloggs:8003,emailAddress=jo@example.org");
  // The common name carries two values split at the colon: "Jo Bloggs:8003" gives the person name
  // "Jo Bloggs" and the key ID "8003".
  EXPECT_EQ(object->CommonName(), "Jo Bloggs:8003");
  EXPECT_EQ(object->PersonName(), "Jo Bloggs");
  EXPECT_EQ(object->PKIKeyID(), "8003");
  EXPECT_EQ(object->State(), " NSW ");
  EXPECT_EQ(object->Organisation(), "Halyard Fields");
  EXPECT_EQ(object->EMail_Address(), "jo@example.org");
  // This is the issuer's common name alone, with the part after the colon still in it, unlike
  // Issuer(), which gives the full name.
  EXPECT_EQ(object->IssuerName(), "Jo Bloggs:8003");
  EXPECT_EQ(object->SerialNumber(), "01a2");
  EXPECT_EQ(object->Not_Before(), "Jan 05 03:04:05 2024 GMT");
  EXPECT_EQ(object->Not_After(), "Jun 07 08:09:10 2034 GMT");
  EXPECT_EQ(object->Version(), "3 (0x3)");
  // The request sets no extensions, so the CA flag reads "No" and the policy is an empty text.
  EXPECT_EQ(object->IsCACertificate(), "No");
  EXPECT_EQ(object->Policy(), "");
  // The expected fingerprints are computed from the DER bytes of the certificate just made, so
  // they need no change when the request does.
  EXPECT_EQ(object->MD5_Fingerprint(), testnet::DigestPairs(cert.Der(), "MD5"));
  EXPECT_EQ(object->SHA1_Fingerprint(), testnet::DigestPairs(cert.Der(), "SHA1"));
  EXPECT_EQ(object->Cert_Location(), "Store");
  EXPECT_EQ(Wrap(cert, true)->Cert_Location(), "Token");
}

TEST(PKIX509CertificateFields, SerialVersionAndDateTexts) {
  struct Case {
    std::string serialHex;
    long version;
    std::string notAfter;
    std::string serialText;
    std::string versionText;
    std::string notAfterText;
  };
  // Serials print as lower-case hex with two digits per byte and without leading zero bytes, so
  // 00000F becomes "0f". The ten-byte serial does not fit a 64-bit integer, so it has to be
  // printed from its bytes. The 2049 and 2050 dates lie on both sides of the point where X.509
  // moves from two-digit to four-digit years.
  const Case cases[] = {
      {"01A2", 3, "20340607080910Z", "01a2", "3 (0x3)", "Jun 07 08:09:10 2034 GMT"},
      // Magnitude bytes only: no sign byte before a high first bit.
      {"80", 1, "20491231235959Z", "80", "1 (0x1)", "Dec 31 23:59:59 2049 GMT"},
      {"00000F", 2, "20500101000000Z", "0f", "2 (0x2)", "Jan 01 00:00:00 2050 GMT"},
      {"1234567890ABCDEF1234", 3, "20280229120000Z", "1234567890abcdef1234", "3 (0x3)",
       "Feb 29 12:00:00 2028 GMT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.serialHex);
    TFieldsCertRequest request;
    request.SerialHex = c.serialHex;
    request.Version = c.version;
    request.NotAfter = c.notAfter;
    TTestCert cert = MakeFieldsCert(request);
    TRef<TPKIX509Certificate> object = Wrap(cert);
    EXPECT_EQ(object->SerialNumber(), c.serialText);
    EXPECT_EQ(object->Version(), c.versionText);
    EXPECT_EQ(object->Not_After(), c.notAfterText);
  }
}

TEST(PKIX509CertificateFields, KeyUsageNamesFollowTheBitStringAndHexWidensPastOneByte) {
  struct Case {
    std::string extensions;
    std::string names;
    std::string hex;
    std::string isCA;
  };
  // Bit 0 of the extension is the top bit of the first byte, so digitalSignature is 80, and
  // nonRepudiation (40) with keyEncipherment (20) gives 60. decipherOnly is bit 8, in a second
  // byte that is printed in front: with keyAgreement (08) the text is "8008". Names come in bit
  // order, not in the order of the extension text. The CA flag follows basicConstraints: the row
  // with all nine usages includes keyCertSign and still reads "No".
  const Case cases[] = {
      {"", "", "00", "No"},
      {"keyUsage = digitalSignature", "Digital signature", "80", "No"},
      {"keyUsage = keyEncipherment, nonRepudiation", "Non-repudation, Key encipherment", "60",
       "No"},
      {"keyUsage = decipherOnly, keyAgreement", "Key agreement, Decipher only", "8008", "No"},
      {"basicConstraints = critical, CA:TRUE\nkeyUsage = keyCertSign, cRLSign",
       "Certificate signing, CRL signing", "06", "Yes"},
      {"keyUsage = digitalSignature, nonRepudiation, keyEncipherment, dataEncipherment, "
       "keyAgreement, keyCertSign, cRLSign, encipherOnly, decipherOnly",
       "Digital signature, Non-repudation, Key encipherment, Data encipherment, Key agreement, "
       "Certificate signing, CRL signing, Encipher only, Decipher only",
       "80FF", "No"},
      {"basicConstraints = CA:FALSE\nkeyUsage = dataEncipherment", "Data encipherment", "10",
       "No"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extensions);
    TFieldsCertRequest request;
    request.Extensions = c.extensions;
    TTestCert cert = MakeFieldsCert(request);
    TRef<TPKIX509Certificate> object = Wrap(cert);
    EXPECT_EQ(object->Key_Usage(), c.names);
    EXPECT_EQ(object->Key_Usage_Hex(), c.hex);
    EXPECT_EQ(object->IsCACertificate(), c.isCA);
  }
}

TEST(PKIX509CertificateFields, AlgorithmNames) {
  struct Case {
    TFieldsKey key;
    std::string digest;
    std::string encryption;
    std::string signature;
  };
  // The encryption name depends on the key alone, the signature name on key and digest together.
  // RSA-PSS has one signature number whatever the digest, since the digest is kept in the
  // algorithm's parameters. The two fallback texts differ: the signature one has an underscore
  // before the number, the public key one has none.
  const Case cases[] = {
      {TFieldsKey::RSA, "MD5", "rsaEncryption", "md5WithRSAEncryption"},
      {TFieldsKey::RSA, "SHA1", "rsaEncryption", "sha1WithRSAEncryption"},
      {TFieldsKey::RSA, "SHA224", "rsaEncryption", "sha224WithRSAEncryption"},
      {TFieldsKey::RSA, "SHA256", "rsaEncryption", "sha256WithRSAEncryption"},
      {TFieldsKey::RSA, "SHA384", "rsaEncryption", "sha384WithRSAEncryption"},
      {TFieldsKey::RSA, "SHA512", "rsaEncryption", "sha512WithRSAEncryption"},
      {TFieldsKey::RSA, "RIPEMD160", "rsaEncryption", "ripemd160WithRSAEncryption"},
      {TFieldsKey::DSA, "SHA1", "dsaEncryption", "sha1WithDSAEncryption"},
      // Outside the named lists: the name carries OpenSSL's number.
      {TFieldsKey::DSA, "SHA256", "dsaEncryption",
       "unknown_signature_algorithm_" + std::to_string(NID_dsa_with_SHA256)},
      {TFieldsKey::RSAPSS, "SHA256", "rsa_pssEncryption",
       "unknown_signature_algorithm_" + std::to_string(NID_rsassaPss)},
      {TFieldsKey::EC, "SHA256",
       "unknown_publickey_algorithm" + std::to_string(NID_X9_62_id_ecPublicKey),
       "unknown_signature_algorithm_" + std::to_string(NID_ecdsa_with_SHA256)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signature);
    TFieldsCertRequest request;
    request.Key = c.key;
    request.Digest = c.digest;
    TTestCert cert = MakeFieldsCert(request);
    TRef<TPKIX509Certificate> object = Wrap(cert);
    EXPECT_EQ(object->Encryption_Algorithm(), c.encryption);
    EXPECT_EQ(object->Signature_Algorithm(), c.signature);
  }
}

// A second policy's lines replace the first's: its empty notice removes the first's notice
// line, its CPS address is added after the rest.
TEST(PKIX509CertificateFields, ValueListLinesInOrderWithNamesAndPolicies) {
  TFieldsCertRequest request;
  request.Extensions =
      "keyUsage = digitalSignature\n"
      "subjectAltName = DNS:host.example, email:jo@example.org, IP:192.0.2.7, IP:2001:db8::5\n"
      "certificatePolicies = @first, @second";
  // The extension text refers to these sections by name with "@", so the names in brackets must
  // match those in certificatePolicies and userNotice.
  request.ExtraSections =
      "[first]\npolicyIdentifier = 1.2.3.4\nuserNotice.1 = @notice\n"
      "[notice]\nexplicitText = \"Read this first\"\n"
      "[second]\npolicyIdentifier = 1.2.3.5\nCPS.1 = \"http://cps.example/b\"\n";
  TTestCert cert = MakeFieldsCert(request);
  TRef<TPKIX509Certificate> object = Wrap(cert);
  // Policy() gives the first policy, while the list below shows the identifier of the last one,
  // 1.2.3.5.
  EXPECT_EQ(object->Policy(), "1.2.3.4");
  // Alternative names are numbered from 1 in the order of the extension, across all their kinds.
  // The IPv6 address is written out in full with capital hex digits, so 2001:db8::5 becomes
  // 2001:DB8:0:0:0:0:0:5.
  const std::vector<std::string> expected = {
      "Issuer=/C=AU/O=Halyard Fields/CN=Fields Test",
      "Subject=C=AU,O=Halyard Fields,CN=Fields Test",
      "Common Name=Fields Test",
      "Serial Number (HEX)=01a2",
      "Not Before=Jan 05 03:04:05 2024 GMT",
      "Not After=Jun 07 08:09:10 2034 GMT",
      "Encryption Algorithm=rsaEncryption",
      "Signature Algorithm=sha256WithRSAEncryption",
      "Version (HEX)=3 (0x3)",
      "MD5 Fingerprint=" + testnet::DigestPairs(cert.Der(), "MD5"),
      "SHA-1 Fingerprint=" + testnet::DigestPairs(cert.Der(), "SHA1"),
      "Is CA Cert=No",
      "Key Usage=Digital signature",
      "Subject Altenative Name:1=host.example",
      "Subject Altenative Name:2=jo@example.org",
      "Subject Altenative Name:3=192.0.2.7",
      "Subject Altenative Name:4=2001:DB8:0:0:0:0:0:5",
      "Policy=1.2.3.5",
      "CPS=http://cps.example/b",
      "Location=Store",
      "Is Private Key Available=False",
  };
  EXPECT_EQ(Lines(*object), expected);
}

TEST(PKIX509CertificateFields, ValueListLeavesOutEmptyValuesAndShowsTheNoticeOfAOnePolicyCert) {
  TFieldsCertRequest request;
  request.Version = 3;
  request.Extensions = "certificatePolicies = @only";
  // The policy carries a CPS address after its notice, yet the expected lines hold only the
  // notice.
  request.ExtraSections =
      "[only]\npolicyIdentifier = 1.3.6.1.4.1.99999.1\nuserNotice.1 = @notice\n"
      "CPS.2 = \"http://cps.example/ignored\"\n"
      "[notice]\nexplicitText = \"Use with care\"\n";
  TTestCert cert = MakeFieldsCert(request);
  // Built without Wrap because the private key flag must be true here.
  auto object = MakeRef<TPKIX509Certificate>(cert.Cert.get(), true, true);
  std::vector<std::string> lines = Lines(*object);
  // Stops the test on a short list, since stepping back five places from the end would otherwise
  // leave the vector's bounds.
  ASSERT_GE(lines.size(), 5u);
  // Five lines are enough to show the gap: a "Key Usage" line would stand between "Is CA Cert" and
  // "Policy" and push "Is CA Cert" out of the tail.
  const std::vector<std::string> tail(lines.end() - 5, lines.end());
  const std::vector<std::string> expectedTail = {
      "Is CA Cert=No",
      "Policy=1.3.6.1.4.1.99999.1",
      "User Notice=Use with care",
      "Location=Token",
      "Is Private Key Available=True",
  };
  EXPECT_EQ(tail, expectedTail);  // no "Key Usage" line: the certificate has none
}

TEST(PKIX509CertificateFields, DateTextIsZeroPaddedFromEitherTimeForm) {
  struct Case {
    std::string stored;
    std::string text;
  };
  // The first two rows are UTCTime with a two-digit year, where 50 to 99 mean 19xx and 00 to 49
  // mean 20xx, so 99 is 1999 and 24 is 2024. The last two are GeneralizedTime with the full year,
  // which is why 1950 and 2055 can both be told apart from their two-digit readings.
  const Case cases[] = {
      {"990101000000Z", "Jan 01 00:00:00 1999 GMT"},
      {"240105030405Z", "Jan 05 03:04:05 2024 GMT"},
      {"20551231235959Z", "Dec 31 23:59:59 2055 GMT"},
      {"19500704090807Z", "Jul 04 09:08:07 1950 GMT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    ASN1_TIME* time = ASN1_TIME_new();
    // ASN1_TIME_set_string accepts both forms and sets the type of the value to match the text.
    ASSERT_TRUE(ASN1_TIME_set_string(time, c.stored.c_str()));
    EXPECT_EQ(PKIDateText(time), c.text);
    ASN1_TIME_free(time);
  }
  // A null time gives an empty text, so callers may pass a date that is absent.
  EXPECT_EQ(PKIDateText(nullptr), "");
}

}  // namespace
}  // namespace halyard

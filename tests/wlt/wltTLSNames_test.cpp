/*
 * Pins the exact text that the TLS name functions give for reason sets, status values, error codes
 * and cipher suites, and then the log line that combines several of them for a certificate. Most
 * tests walk a table of inputs and expected strings, with rows on both sides of a range's edge to
 * show where the fallback text takes over. Suites are known by two numbers, a dense index from 0
 * and the two-byte code used on the wire, and one test checks that index, code and name lead back
 * to each other. The certificate tests use OpenSSL objects, one built by hand and one from the
 * shared test set.
 */
#include <gtest/gtest.h>
#include <openssl/x509.h>

#include <string>

#include "support/ScopedEnv.h"
#include "support/net/TestPKI.h"
#include "wlt/ssl/wltTLSNames.h"

namespace halyard {
namespace {

TEST(TLSNames, ReasonSetsJoinNamesInBitOrderWithOneUnknownForHighBits) {
  // The order in the text follows the bits, not the way the set was written: vrBlocked | vrBadData
  // gives "Bad Data, Blocked". The value 0xFFF sets the twelve named bits. However many higher
  // bits are set, they add a single "Unknown" at the end, so four of them still give one word.
  struct Case {
    std::uint32_t Reasons;
    const char* Text;
  } cases[] = {
      {0, ""},
      {vrExpired | vrUnknownCA, "Expired, Unknown CA"},
      {vrExpired | vrFailure, "Expired, Unknown"},
      {vrFailure, "Unknown"},
      {vrFailure | vrChainLoop | vrWeakAlgorithm | 0x80000000u, "Unknown"},
      {vrBadData, "Bad Data"},
      {vrBlocked | vrBadData, "Bad Data, Blocked"},
      {0xFFF,
       "Bad Data, Revoked, Not Yet Valid, Expired, Invalid Signature, Unknown CA, "
       "CA Unauthorized, CRL Not Verified, OCSP Not Verified, Identity Mismatch, "
       "No Key Usage, Blocked"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Reasons);
    EXPECT_EQ(CertValidityReasonToStr(c.Reasons), c.Text);
  }
}

TEST(TLSNames, ValueTablesAndTheirFallbacks) {
  // Got is filled while the table is built, so every call has run before the loop starts. The
  // fallback for error codes prints upper-case hex without padding: 75813 is 0x12825 and gives
  // "$12825", and 10 gives "$A". Negative codes are shown as their 32-bit pattern, so -1 becomes
  // "$FFFFFFFF".
  struct Case {
    std::string Got;
    const char* Want;
  } cases[] = {
      {CertValidityToStr(cvOk), "OK"},
      {CertValidityToStr(cvSelfSigned), "Self Signed"},
      {CertValidityToStr(cvChainUnvalidated), "Chain Unvalidated"},
      {CertValidityToStr(5), "Unknown"},
      {CertValidityToStr(-1), "Unknown"},
      {SSLErrorCodeToStr(75777), "ERROR_SSL_UNEXPECTED_MESSAGE"},
      {SSLErrorCodeToStr(75799), "ERROR_SSL_NO_RENEGOTIATION"},
      {SSLErrorCodeToStr(75800), "ERROR_SSL_CLOSE_NOTIFY"},
      {SSLErrorCodeToStr(75801), "ERROR_SSL_UNKNOWN_PROTOCOL_ERROR"},
      {SSLErrorCodeToStr(75812), "ERROR_SSL_NO_APPLICATION_PROTOCOL"},
      {SSLErrorCodeToStr(75813), "Unknown SSL Error ($12825)"},
      {SSLErrorCodeToStr(75776), "Unknown SSL Error ($12800)"},
      {SSLErrorCodeToStr(10), "Unknown SSL Error ($A)"},
      {SSLErrorCodeToStr(-1), "Unknown SSL Error ($FFFFFFFF)"},
      {SSLErrorCodeToStr(INT32_MIN), "Unknown SSL Error ($80000000)"},
      {SSLVersionToStr(sbSSL2), "SSL 2"},
      {SSLVersionToStr(sbTLS1), "TLS 1"},
      {SSLVersionToStr(sbTLS12), "TLS 1.2"},
      {SSLVersionToStr(sbTLS13), "TLS 1.3"},
      {SSLClientStateToStr(2), "Server Hello Received"},
      {SSLClientStateToShortStr(2), "ServerHelloReceived,"},
      {SSLClientStateToStr(12), "Encrypted Data Transfer"},
      {SSLClientStateToShortStr(12), "EncryptedDataTransfer"},
      {SSLClientStateToStr(13), "Server Hello Done Received"},
      {SSLClientStateToShortStr(13), "ServerHelloDoneReceived"},
      {SSLClientStateToStr(14), "Unknown"},
      {SSLClientStateToShortStr(14), "Unknown"},
      {SSLClientStateToShortStr(-1), "Unknown"},
      {CloseReasonToStr(crError), "crError"},
      {CloseReasonToStr(crClose), "crClose"},
      {CloseReasonToStr(2), "unknown"},
  };
  for (const Case& c : cases) {
    // Several rows expect "Unknown" and so share a trace; the value printed by the failed
    // comparison is what remains to tell them apart.
    SCOPED_TRACE(c.Want);
    EXPECT_EQ(c.Got, c.Want);
  }
}

TEST(TLSNames, SuiteCodesGiveRegistryNamesOrHex) {
  // A code without a name reads as "0x" and four upper-case digits, zeros included, as in
  // "0x0047". Gaps inside the table behave like codes past its end: 0xD004 has no name although
  // 0xD003 and 0xD005 do. The comparison is exact, so "Anon" in the row for 0x0034 and "anon" in
  // the row for 0x00BF must both stay as they are.
  struct Case {
    int Code;
    const char* Name;
  } cases[] = {
      {0x0000, "TLS_NULL_WITH_NULL_NULL"},
      {0x0005, "TLS_RSA_WITH_RC4_128_SHA"},
      {0x001C, "SSL_FORTEZZA_KEA_WITH_NULL_SHA"},
      {0x0034, "TLS_DH_Anon_WITH_AES_128_CBC_SHA"},
      {0x0046, "TLS_DH_Anon_WITH_CAMELLIA_128_CBC_SHA"},
      {0x0047, "0x0047"},
      {0x0060, "TLS_RSA_EXPORT1024_WITH_RC4_56_MD5"},
      {0x006D, "TLS_DH_Anon_WITH_AES_256_CBC_SHA256"},
      {0x0080, "TLS_GOSTR341094_WITH_28147_CNT_IMIT"},
      {0x00AA, "TLS_DHE_PSK_WITH_AES_128_GCM_SHA256"},
      {0x0050, "0x0050"},
      {0x00BF, "TLS_DH_anon_WITH_CAMELLIA_128_CBC_SHA256"},
      {0x00C7, "TLS_SM4_CCM_SM3"},
      {0x00FF, "TLS_EMPTY_RENEGOTIATION_INFO_SCSV"},
      {0x1301, "TLS_AES_128_GCM_SHA256"},
      {0x1305, "TLS_AES_128_CCM_8_SHA256"},
      {0x5600, "TLS_FALLBACK_SCSV"},
      {0xC015, "TLS_ECDH_Anon_WITH_NULL_SHA"},
      {0xC02F, "TLS_ECDHE_RSA_WITH_AES_128_GCM_SHA256"},
      {0xC0B5, "TLS_SHA384_SHA384"},
      {0xC0FF, "0xC0FF"},
      {0xC106, "TLS_GOSTR341112_256_WITH_MAGMA_MGM_S"},
      {0xCCA8, "TLS_ECDHE_RSA_WITH_CHACHA20_POLY1305_SHA256"},
      {0xD003, "TLS_ECDHE_PSK_WITH_AES_128_CCM_8_SHA256"},
      {0xD004, "0xD004"},
      {0xD005, "TLS_ECDHE_PSK_WITH_AES_128_CCM_SHA256"},
      {0xFFFF, "0xFFFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The function takes the two bytes in wire order, high byte first: 0xC02F is passed as 0xC0
    // and 0x2F.
    EXPECT_EQ(CipherSuiteCodeToStr(static_cast<std::uint8_t>(c.Code >> 8),
                                   static_cast<std::uint8_t>(c.Code & 0xFF)),
              c.Name);
  }
  // Fixes the size of the table, so adding or removing a suite means changing this number too.
  EXPECT_EQ(CipherSuiteCount(), 363);
}

TEST(TLSNames, SuiteNumbersMapBothWaysAndUnknownNumbersReadAsTheFirst) {
  // Going from index to code and name and back also proves that no two suites share either one: a
  // duplicate would lead back to a single index and fail for the other.
  for (int suite = 0; suite < CipherSuiteCount(); ++suite) {
    const int code = CipherSuiteCode(suite);
    // A fatal check stops at the first bad entry, where a shifted table would otherwise report
    // hundreds.
    ASSERT_EQ(CipherSuiteByCode(code), suite);
    ASSERT_EQ(CipherSuiteByName(CipherSuiteToStr(suite)), suite);
  }
  // The two directions fail differently. An index out of range reads as the name of suite 0, so
  // that name alone does not prove a valid index, while an unknown code or name gives -1.
  EXPECT_EQ(CipherSuiteToStr(-1), "TLS_NULL_WITH_NULL_NULL");
  EXPECT_EQ(CipherSuiteToStr(CipherSuiteCount()), "TLS_NULL_WITH_NULL_NULL");
  EXPECT_EQ(CipherSuiteByCode(0x0050), -1);
  EXPECT_EQ(CipherSuiteByName("TLS_NO_SUCH_SUITE"), -1);
}

TEST(TLSNames, ValidityLineCarriesNamesLocalDatesSerialAndReasons) {
  ScopedEnv zone("TZ", std::string("Australia/Brisbane"));
  // Makes the C library read the new TZ value; without it the local dates below could still use
  // the zone loaded earlier.
  tzset();
  X509* cert = X509_new();
  // X.509 counts versions from zero, so 2 stands for version 3.
  X509_set_version(cert, 2);
  ASN1_INTEGER* serial = ASN1_INTEGER_new();
  ASN1_INTEGER_set(serial, 0x01A2);
  // The certificate takes a copy of the serial, which is why the local one can be freed straight
  // away.
  X509_set_serialNumber(cert, serial);
  ASN1_INTEGER_free(serial);
  // Points into the certificate: entries added here change it directly, and the name must not be
  // freed on its own.
  X509_NAME* subject = X509_get_subject_name(cert);
  // The length -1 means a zero-terminated string, and the position -1 appends. Country is added
  // before common name, which gives the order "C=AU, CN=host.example" in the text.
  X509_NAME_add_entry_by_txt(subject, "C", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>("AU"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>("host.example"), -1, -1, 0);
  X509_NAME* issuer = X509_get_issuer_name(cert);
  X509_NAME_add_entry_by_txt(issuer, "CN", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>("Test CA"), -1, -1, 0);
  ASN1_TIME_set_string(X509_getm_notBefore(cert), "20260101000000Z");
  // At +10:00 this is midnight on 2 July, and the expected text then shows the date alone,
  // "02/07/2026". The start date falls at ten in the morning and keeps its time. The pair also
  // shows that the day comes before the month.
  ASN1_TIME_set_string(X509_getm_notAfter(cert), "20260701140000Z");

  const TFormatParams params = X509ValidityLogParams(cvInvalid, vrExpired | vrUnknownCA, cert);
  // The template and its arguments are kept apart until Text joins them, so the placeholders are
  // still visible here. Their number must match the seven arguments checked next.
  EXPECT_EQ(params.Fmt(),
            "X509 Validity \"%s\" For Cert \"%s\" issuer \"%s\" (from=%s) (to=%s) (serial=%s). "
            "Reason = [%s]");
  EXPECT_EQ(params.Args().size(), 7u);
  // Brisbane keeps +10:00 all year.
  EXPECT_EQ(params.Text(),
            "X509 Validity \"Invalid\" For Cert \"C=AU, CN=host.example\" issuer \"CN=Test CA\" "
            "(from=01/01/2026 10:00:00) (to=02/07/2026) (serial=01A2). "
            "Reason = [Expired, Unknown CA]");
  X509_free(cert);
}

TEST(TLSNames, ValidityLineOfATestCertificateShowsItsSerial) {
  const auto& server = testnet::TTestPKI::Shared().Server();
  const TFormatParams params = X509ValidityLogParams(cvOk, 0, server.Cert.get());
  EXPECT_NE(params.Text().find("(serial=" + server.SerialHex() + ")"), std::string::npos)
      << params.Text();
  // A reason set of 0 gives an empty text, and the brackets are still printed.
  EXPECT_NE(params.Text().find("Reason = []"), std::string::npos);
}

}  // namespace
}  // namespace halyard

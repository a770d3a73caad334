// The texts of TLS values in every TLS log line and error message: certificate validity and its
// reasons, TLS error codes, protocol versions, the client's handshake states (long and compact),
// cipher suites by engine number and by registry code, close reasons, and the validity line of a
// certificate. Every function is pure and safe on any thread.
#pragma once

#include <openssl/x509.h>

#include <cstdint>
#include <string>

#include "core/DateUtils.h"
#include "core/ebFormatArgUtil.h"

namespace halyard {

// Certificate validity (0..4).
enum TSBCertificateValidity : int {
  cvOk = 0,
  cvSelfSigned = 1,
  cvInvalid = 2,
  cvStorageError = 3,
  cvChainUnvalidated = 4,
};

// Bits of the validity reason set; bits 12 and above have no text of their own.
enum TSBCertificateValidityReason : std::uint32_t {
  vrBadData = 1u << 0,
  vrRevoked = 1u << 1,
  vrNotYetValid = 1u << 2,
  vrExpired = 1u << 3,
  vrInvalidSignature = 1u << 4,
  vrUnknownCA = 1u << 5,
  vrCAUnauthorized = 1u << 6,
  vrCRLNotVerified = 1u << 7,
  vrOCSPNotVerified = 1u << 8,
  vrIdentityMismatch = 1u << 9,
  vrNoKeyUsage = 1u << 10,
  vrBlocked = 1u << 11,
  vrFailure = 1u << 12,
  vrChainLoop = 1u << 13,
  vrWeakAlgorithm = 1u << 14,
};
using TSBCertificateValidityReasons = std::uint32_t;

// Protocol versions: a version set is a byte whose bit n stands for version n.
enum TSBVersion : int { sbSSL2 = 0, sbSSL3 = 1, sbTLS1 = 2, sbTLS11 = 3, sbTLS12 = 4, sbTLS13 = 5 };
using TSBVersions = std::uint8_t;
constexpr TSBVersions VersionBit(TSBVersion version) {
  return static_cast<TSBVersions>(1u << static_cast<int>(version));
}

// Close reasons of a TLS session.
enum TSBCloseReason : int { crError = 0, crClose = 1 };

// TLS error codes (alerts and protocol errors), 0x12801 to 0x12824.
inline constexpr int ERROR_SSL_BASE = 0x12800;

std::string CertValidityReasonToStr(TSBCertificateValidityReasons reasons);
std::string CertValidityToStr(int validity);
// The constant name, or "Unknown SSL Error ($<hex>)".
std::string SSLErrorCodeToStr(int code);
// Defined for the six versions 0..5; "Unknown" for anything else.
std::string SSLVersionToStr(int version);
std::string SSLClientStateToStr(int state);
std::string SSLClientStateToShortStr(int state);
// "X509 Validity "%s" For Cert "%s" issuer "%s" (from=%s) (to=%s) (serial=%s). Reason = [%s]"
// with its seven arguments; the dates are shown in local time.
TFormatParams X509ValidityLogParams(int validity, TSBCertificateValidityReasons reasons,
                                    const X509* certificate);
// The engine's suite number (an index of the suite table); an unknown number is read as 0.
std::string CipherSuiteToStr(int suite);
// The suite's name, or "0x" and four upper-case hexadecimal digits.
std::string CipherSuiteCodeToStr(std::uint8_t high, std::uint8_t low);
std::string CloseReasonToStr(int reason);

// The engine's suite table: its numbers run from 0 to CipherSuiteCount() - 1, in code order.
int CipherSuiteCount();
// The two-byte registry code of an engine suite number (-1 for a number outside the table).
int CipherSuiteCode(int suite);
// The engine number of a registry code or of a name, or -1.
int CipherSuiteByCode(int code);
int CipherSuiteByName(const std::string& name);

// A certificate name as distinguished-name text ("C=AU, O=Example, CN=host").
std::string X509NameToText(const X509_NAME* name);
// An ASN.1 time (UTC) as a TDateTime in UTC; 0 when it cannot be read.
TDateTime Asn1TimeToUTC(const ASN1_TIME* time);
// A certificate's serial number as upper-case hexadecimal, two digits a byte.
std::string X509SerialToHex(const X509* certificate);

}  // namespace halyard

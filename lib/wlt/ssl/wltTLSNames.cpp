/*
 * Turns numeric TLS values and OpenSSL certificate objects into text for logging. Fixed tables
 * hold the names, and a number is range-checked before it indexes one of them, with a default
 * text, -1 or row 0 as the fallback. The X509 helpers read names, serial number and times out of a
 * certificate, and X509ValidityLogParams joins them with the validity texts into one log line.
 * Cipher suites are translated between engine number, two-byte code and name through kSuites,
 * whose row order is both the numbering and the search order.
 */
#include "wlt/ssl/wltTLSNames.h"

#include <openssl/asn1.h>
#include <openssl/bio.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <string_view>
#include <unordered_map>

#include "core/DateUtils.h"
#include "core/SysUtils.h"
#include "util/ebTimeZone.h"

namespace halyard {

namespace {

struct TSuiteRow {
  int Code;
  const char* Name;
};

// The .def file is expanded into rows here. A row's position is the engine's suite number, so
// inserting a row renumbers those after it, and the codes must ascend because CipherSuiteByCode
// searches by halves.
constexpr TSuiteRow kSuites[] = {
#define CIPHER_SUITE(code, name) {code, name},
#include "wlt/ssl/CipherSuites.def"
#undef CIPHER_SUITE
};

// Entry n names reason bit n, so the order must follow the vr constants: bit 3 is vrExpired and
// entry 3 is "Expired".
constexpr std::array<const char*, 12> kReasonNames = {
    "Bad Data",          "Revoked",           "Not Yet Valid",   "Expired",
    "Invalid Signature", "Unknown CA",        "CA Unauthorized", "CRL Not Verified",
    "OCSP Not Verified", "Identity Mismatch", "No Key Usage",    "Blocked"};

constexpr std::array<const char*, 5> kValidityNames = {"OK", "Self Signed", "Invalid",
                                                       "Storage Error", "Chain Unvalidated"};

// Entry n belongs to code ERROR_SSL_BASE + 1 + n. The order is therefore part of the mapping, and
// a new name can only go at the end.
constexpr std::array<const char*, 36> kErrorNames = {"ERROR_SSL_UNEXPECTED_MESSAGE",
                                                     "ERROR_SSL_BAD_RECORD_MAC",
                                                     "ERROR_SSL_DECRYPTION_FAILED",
                                                     "ERROR_SSL_RECORD_OVERFLOW",
                                                     "ERROR_SSL_DECOMPRESSION_FAILURE",
                                                     "ERROR_SSL_HANDSHAKE_FAILURE",
                                                     "ERROR_SSL_NO_CERTIFICATE",
                                                     "ERROR_SSL_BAD_CERTIFICATE",
                                                     "ERROR_SSL_UNSUPPORTED_CERTIFICATE",
                                                     "ERROR_SSL_CERTIFICATE_REVOKED",
                                                     "ERROR_SSL_CERTIFICATE_EXPIRED",
                                                     "ERROR_SSL_CERTIFICATE_UNKNOWN",
                                                     "ERROR_SSL_ILLEGAL_PARAMETER",
                                                     "ERROR_SSL_UNKNOWN_CA",
                                                     "ERROR_SSL_ACCESS_DENIED",
                                                     "ERROR_SSL_DECODE_ERROR",
                                                     "ERROR_SSL_DECRYPT_ERROR",
                                                     "ERROR_SSL_EXPORT_RESTRICTION",
                                                     "ERROR_SSL_PROTOCOL_VERSION",
                                                     "ERROR_SSL_INSUFFICIENT_SECURITY",
                                                     "ERROR_SSL_INTERNAL_ERROR",
                                                     "ERROR_SSL_USER_CANCELED",
                                                     "ERROR_SSL_NO_RENEGOTIATION",
                                                     "ERROR_SSL_CLOSE_NOTIFY",
                                                     "ERROR_SSL_UNKNOWN_PROTOCOL_ERROR",
                                                     "ERROR_SSL_UNSUPPORTED_EXTENSION",
                                                     "ERROR_SSL_NO_SHARED_CIPHER",
                                                     "ERROR_SSL_INAPPROPRIATE_FALLBACK",
                                                     "ERROR_SSL_UNKNOWN_PSK_IDENTITY",
                                                     "ERROR_SSL_CERTIFICATE_UNOBTAINABLE",
                                                     "ERROR_SSL_UNRECOGNIZED_NAME",
                                                     "ERROR_SSL_BAD_CERTIFICATE_STATUS_RESPONSE",
                                                     "ERROR_SSL_BAD_CERTIFICATE_HASH_VALUE",
                                                     "ERROR_SSL_MISSING_EXTENSION",
                                                     "ERROR_SSL_CERTIFICATE_REQUIRED",
                                                     "ERROR_SSL_NO_APPLICATION_PROTOCOL"};

constexpr std::array<const char*, 6> kVersionNames = {"SSL 2",   "SSL 3",   "TLS 1",
                                                      "TLS 1.1", "TLS 1.2", "TLS 1.3"};

struct TStateNames {
  const char* Long;
  const char* Short;
};
// Both forms of a state share one row, so the long and the short lookup cannot drift apart in
// their numbering.
constexpr std::array<TStateNames, 14> kStateNames = {{
    {"Alone", "Alone"},
    {"Client Hello Sent", "ClientHelloSent"},
    {"Server Hello Received", "ServerHelloReceived,"},
    {"Certificate Received", "CertificateReceived"},
    {"Server Key Exchange Received", "ServerKeyExchangeReceived"},
    {"Certificate Sent", "CertificateSent"},
    {"Client Key Exchange Sent", "ClientKeyExchangeSent"},
    {"Certificate Verify Sent", "CertificateVerifySent"},
    {"Client Change Cipher Spec Sent", "ClientChangeCipherSpecSent"},
    {"Finished Sent", "FinishedSent"},
    {"Server Change Cipher Spec Received", "ServerChangeCipherSpecReceived"},
    {"Server Finished Received", "ServerFinishedReceived"},
    {"Encrypted Data Transfer", "EncryptedDataTransfer"},
    {"Server Hello Done Received", "ServerHelloDoneReceived"},
}};

constexpr int kSuiteCount = static_cast<int>(std::size(kSuites));

}  // namespace

// The null test matters because ASN1_TIME_to_tm takes a null time to mean the current time; here
// null gives 0 instead.
TDateTime Asn1TimeToUTC(const ASN1_TIME* time) {
  std::tm tm{};
  TDateTime value = 0;
  if (time && ASN1_TIME_to_tm(time, &tm) == 1) {
    // A tm counts years from 1900 and months from 0, so March 2025 arrives as 125 and 2 and is
    // passed on as 2025 and 3.
    TryEncodeDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                      tm.tm_sec, 0, value);
  }
  return value;
}

// Named bits are listed from the lowest up and removed from the set as they are used. Whatever
// remains adds a single "Unknown", however many bits it has: 0x100A gives "Revoked, Expired,
// Unknown". An empty set gives empty text.
std::string CertValidityReasonToStr(TSBCertificateValidityReasons reasons) {
  std::string text;
  auto add = [&text](std::string_view name) {
    if (!text.empty()) text += ", ";
    text += name;
  };
  for (std::size_t bit = 0; bit < kReasonNames.size(); ++bit) {
    const std::uint32_t mask = 1u << bit;
    if (reasons & mask) {
      add(kReasonNames[bit]);
      reasons &= ~mask;
    }
  }
  if (reasons != 0) add("Unknown");
  return text;
}

std::string CertValidityToStr(int validity) {
  if (validity >= 0 && validity < static_cast<int>(kValidityNames.size())) {
    return kValidityNames[validity];
  }
  return "Unknown";
}

std::string SSLErrorCodeToStr(int code) {
  // Compared before subtracting: any 32-bit value may come from the engine.
  if (code > ERROR_SSL_BASE && code <= ERROR_SSL_BASE + static_cast<int>(kErrorNames.size())) {
    // Codes start one above the base, hence the extra 1: 0x12801 reads entry 0 and 0x12824 reads
    // entry 35. The base itself has no name and takes the unknown text.
    return kErrorNames[static_cast<std::size_t>(code - ERROR_SSL_BASE - 1)];
  }
  return Format("Unknown SSL Error ($%x)", {code});
}

std::string SSLVersionToStr(int version) {
  if (version >= 0 && version < static_cast<int>(kVersionNames.size())) {
    return kVersionNames[version];
  }
  return "Unknown";
}

std::string SSLClientStateToStr(int state) {
  if (state >= 0 && state < static_cast<int>(kStateNames.size())) return kStateNames[state].Long;
  return "Unknown";
}

std::string SSLClientStateToShortStr(int state) {
  if (state >= 0 && state < static_cast<int>(kStateNames.size())) return kStateNames[state].Short;
  return "Unknown";
}

std::string X509NameToText(const X509_NAME* name) {
  if (!name) return {};
  BIO* bio = BIO_new(BIO_s_mem());
  if (!bio) return {};
  // The flags put ", " between the parts of the name. Clearing ASN1_STRFLGS_ESC_MSB keeps
  // non-ASCII characters as UTF-8 bytes instead of backslash escapes.
  X509_NAME_print_ex(bio, name, 0,
                     (XN_FLAG_SEP_CPLUS_SPC | ASN1_STRFLGS_RFC2253) & ~ASN1_STRFLGS_ESC_MSB);
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio, &data);
  // The memory belongs to the BIO and has no terminating zero, so the text is copied by length and
  // before BIO_free.
  std::string text(data ? data : "", size > 0 ? static_cast<std::size_t>(size) : 0);
  BIO_free(bio);
  return text;
}

// Writes the high half of a byte before the low half, so the bytes 0x0A 0xFF become "0AFF" with
// the leading zero kept. A null certificate gives empty text.
std::string X509SerialToHex(const X509* certificate) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const ASN1_INTEGER* serial = certificate ? X509_get0_serialNumber(certificate) : nullptr;
  if (!serial) return {};
  const unsigned char* bytes = ASN1_STRING_get0_data(serial);
  const int length = ASN1_STRING_length(serial);
  std::string text;
  text.reserve(static_cast<std::size_t>(length) * 2);
  for (int i = 0; i < length; ++i) {
    text += kHex[bytes[i] >> 4];
    text += kHex[bytes[i] & 0x0F];
  }
  return text;
}

// Without a certificate the five certificate fields stay empty, while validity and reasons are
// still reported.
TFormatParams X509ValidityLogParams(int validity, TSBCertificateValidityReasons reasons,
                                    const X509* certificate) {
  std::string subject, issuer, from, to, serial;
  if (certificate) {
    subject = X509NameToText(X509_get_subject_name(certificate));
    issuer = X509NameToText(X509_get_issuer_name(certificate));
    from = DateTimeToStr(UTCToLocalTime(Asn1TimeToUTC(X509_get0_notBefore(certificate))));
    to = DateTimeToStr(UTCToLocalTime(Asn1TimeToUTC(X509_get0_notAfter(certificate))));
    serial = X509SerialToHex(certificate);
  }
  // The arguments are matched to the %s places by position, so a change to the format text needs
  // the same change in the list below it.
  return MakeFormatParams(
      "X509 Validity \"%s\" For Cert \"%s\" issuer \"%s\" (from=%s) (to=%s) (serial=%s). "
      "Reason = [%s]",
      {CertValidityToStr(validity), subject, issuer, from, to, serial,
       CertValidityReasonToStr(reasons)});
}

int CipherSuiteCount() {
  return kSuiteCount;
}

int CipherSuiteCode(int suite) {
  if (suite < 0 || suite >= kSuiteCount) return -1;
  return kSuites[suite].Code;
}

int CipherSuiteByCode(int code) {
  const auto* end = kSuites + kSuiteCount;
  // Finds the first row whose code is not below the wanted one. That row may hold a larger code,
  // or be the end of the table, so both are tested before its index is returned.
  const auto* found = std::lower_bound(
      kSuites, end, code, [](const TSuiteRow& row, int value) { return row.Code < value; });
  return found != end && found->Code == code ? static_cast<int>(found - kSuites) : -1;
}

int CipherSuiteByName(const std::string& name) {
  // Built once, on the first call; C++ makes that initialisation of a static safe between threads.
  // emplace keeps the first row when a name occurs twice. The match is exact, including case.
  static const std::unordered_map<std::string, int> byName = [] {
    std::unordered_map<std::string, int> map;
    for (int i = 0; i < kSuiteCount; ++i) map.emplace(kSuites[i].Name, i);
    return map;
  }();
  const auto found = byName.find(name);
  return found == byName.end() ? -1 : found->second;
}

std::string CipherSuiteToStr(int suite) {
  // An out-of-range number falls back to row 0, so the result is then the name of a real suite and
  // does not show that the number was unknown.
  const int code = kSuites[(suite >= 0 && suite < kSuiteCount) ? suite : 0].Code;
  // The code is split into its two bytes and joined again by CipherSuiteCodeToStr: 0xC02F is
  // passed as 0xC0 and 0x2F.
  return CipherSuiteCodeToStr(static_cast<std::uint8_t>(code >> 8),
                              static_cast<std::uint8_t>(code & 0xFF));
}

std::string CipherSuiteCodeToStr(std::uint8_t high, std::uint8_t low) {
  // The first byte is the more significant one: 0xC0 and 0x2F make 192 * 256 + 47 = 49199, which
  // is 0xC02F. A code without a row is printed as that number, padded to four digits.
  const int code = high * 256 + low;
  const int suite = CipherSuiteByCode(code);
  if (suite >= 0) return kSuites[suite].Name;
  return Format("0x%.4X", {code});
}

std::string CloseReasonToStr(int reason) {
  switch (reason) {
    case crError:
      return "crError";
    case crClose:
      return "crClose";
    default:
      return "unknown";
  }
}

}  // namespace halyard

// The CMS (PKCS#7) layer under the S/MIME operations of the PKI service, on OpenSSL: enveloped
// data for one or more recipients (AES-256-CBC, key transport by issuer and serial number),
// signed data with SHA-1 (enveloping or detached, signer certificates included), verification
// and deciphering. Failures are reported as the message error codes the program's callers know
// (8193 "NO_ENCRYPTED_DATA" ... 8240 "SETUP_INCONSISTENT"), never raised from here.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/DateUtils.h"

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;
typedef struct CMS_ContentInfo_st CMS_ContentInfo;

namespace halyard {

// Message error codes (8193 + the entry's place in the name list).
inline constexpr int kMsgErrNoEncryptedData = 0x2001;
inline constexpr int kMsgErrNoCertificate = 0x2002;
inline constexpr int kMsgErrKeyDecryptionFailed = 0x2003;
inline constexpr int kMsgErrContentDecryptionFailed = 0x2005;
inline constexpr int kMsgErrInvalidFormat = 0x2006;
inline constexpr int kMsgErrNoRecipients = 0x2007;
inline constexpr int kMsgErrEncryptionFailed = 0x2009;
inline constexpr int kMsgErrNoSignedData = 0x200B;
inline constexpr int kMsgErrInvalidSignature = 0x200C;
inline constexpr int kMsgErrInvalidDigest = 0x200D;
inline constexpr int kMsgErrSigningFailed = 0x200E;
inline constexpr int kMsgErrInternal = 0x200F;
inline constexpr int kMsgErrVerificationFailed = 0x2016;

// The name of a message error code: one of the 48 names for 8193..8240, otherwise
// "SB_MESSAGE_ERROR Code = " and the code in upper-case hexadecimal.
std::string MessageErrorName(int code);

struct TCmsDeleter {
  void operator()(CMS_ContentInfo* cms) const;
};
using TCmsRef = std::unique_ptr<CMS_ContentInfo, TCmsDeleter>;

struct TEvpKeyDeleter {
  void operator()(EVP_PKEY* key) const;
};
// One owned reference to a key (a smart card's key handed out for one operation).
using TEvpKeyRef = std::unique_ptr<EVP_PKEY, TEvpKeyDeleter>;

// The outcome of one CMS step: `Code` 0 on success, else a message error code; `Reason` holds
// OpenSSL's reason text when OpenSSL gave one.
struct TCmsResult {
  int Code = 0;
  std::string Reason;
  std::string Data;
};

// Enveloped data of `content` for `recipients` (AES-256-CBC), as DER.
TCmsResult CmsEncrypt(std::string_view content, const std::vector<X509*>& recipients);

// Signed data over `content` by `signer` with `key` (SHA-1, signing time attribute), carrying
// `signer` and `chain`; the content inside unless `detached`. DER.
TCmsResult CmsSign(std::string_view content, X509* signer, EVP_PKEY* key,
                   const std::vector<X509*>& chain, bool detached);

// Parses DER; null when it does not read or bytes follow it.
TCmsRef CmsParse(std::string_view data);

// Verifies `cms` as signed data: the signatures over the content (or over `detachedContent` when
// given) with the signer certificate found among those the message carries and `extraCerts`.
// Signer certificates are not validated here. On success `Data` is the signed content.
TCmsResult CmsVerify(CMS_ContentInfo* cms, const std::vector<X509*>& extraCerts,
                     const std::string* detachedContent = nullptr);

// A certificate with its private key that may decipher a message.
struct TCmsKey {
  X509* Certificate = nullptr;
  EVP_PKEY* Key = nullptr;
};

// Whether enveloped `cms` names `certificate` as a recipient (key transport or key agreement).
bool CmsNamesRecipient(CMS_ContentInfo* cms, X509* certificate);

// Deciphers enveloped `cms` with the first of `keys` whose certificate a recipient names.
// kMsgErrNoEncryptedData when it is not enveloped data, kMsgErrNoCertificate when no key fits.
TCmsResult CmsDecrypt(CMS_ContentInfo* cms, const std::vector<TCmsKey>& keys);

// Recipients named by enveloped `cms` (key transport, issuer and serial number), in order.
struct TCmsRecipient {
  std::string SerialNumber;  // lower-case hexadecimal
  std::string Issuer;        // comma form
};
std::vector<TCmsRecipient> CmsRecipients(CMS_ContentInfo* cms);

// The signing time of the first signer; 0 when the message carries none.
TDateTime CmsSigningTime(CMS_ContentInfo* cms);

// The certificates `cms` carries, in message order (one reference each, freed by the caller with
// X509_free; use TCmsCertificates to hold them).
class TCmsCertificates {
 public:
  explicit TCmsCertificates(CMS_ContentInfo* cms);
  ~TCmsCertificates();
  TCmsCertificates(const TCmsCertificates&) = delete;
  TCmsCertificates& operator=(const TCmsCertificates&) = delete;
  const std::vector<X509*>& Items() const { return FItems; }

 private:
  std::vector<X509*> FItems;
};

// OpenSSL's queued error reasons joined by "; " (the queue is emptied).
std::string TakeOpenSSLReasons();

}  // namespace halyard

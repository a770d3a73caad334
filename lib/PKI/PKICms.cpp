/*
 * Builds, parses, verifies and deciphers CMS messages with OpenSSL, and turns its per-thread error
 * queue into a code and a reason text. Building, parsing, verifying and deciphering empty the
 * queue on entry, so that leftovers of earlier calls are not reported as their own; Failure then
 * drains it into the result. Received bytes go through CmsParse first, and the parsed message is
 * lent to the other functions, which do not free it. Content passes through memory BIOs: ReadBio
 * borrows the input, BioBytes copies the output. Certificates and keys passed in remain the
 * caller's.
 */
#include "PKI/PKICms.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <ctime>

#include "PKI/PKIX509Certificate.h"
#include "core/SysUtils.h"

namespace halyard {

namespace {

// The position is the code: entry 0 belongs to 0x2001. Inserting or removing a name shifts those
// after it away from the kMsgErr constants; kMsgErrVerificationFailed, 0x2016, must stay at index
// 21.
constexpr const char* kMessageErrorNames[] = {"NO_ENCRYPTED_DATA",
                                              "NO_CERTIFICATE",
                                              "KEY_DECRYPTION_FAILED",
                                              "BUFFER_TOO_SMALL",
                                              "CONTENT_DECRYPTION_FAILED",
                                              "INVALID_FORMAT",
                                              "NO_RECIPIENTS",
                                              "UNSUPPORTED_ALGORITHM",
                                              "ENCRYPTION_FAILED",
                                              "INVALID_KEY_LENGTH",
                                              "NO_SIGNED_DATA",
                                              "INVALID_SIGNATURE",
                                              "INVALID_DIGEST",
                                              "SIGNING_FAILED",
                                              "INTERNAL_ERROR",
                                              "INVALID_MAC",
                                              "UNSUPPORTED_SIGNATURE_TYPE",
                                              "INVALID_COUNTERSIGNATURE",
                                              "DIGEST_NOT_FOUND",
                                              "UNSUPPORTED_DIGEST_ALGORITHM",
                                              "CANCELLED_BY_USER",
                                              "VERIFICATION_FAILED",
                                              "DIGEST_CALCULATION_FAILED",
                                              "MAC_CALCULATION_FAILED",
                                              "TSPCLIENT_NOT_FOUND",
                                              "BAD_TIMESTAMP",
                                              "KEYOP_FAILED_RSA",
                                              "KEYOP_FAILED_DSA",
                                              "KEYOP_FAILED_RSA_PSS",
                                              "NO_COMPRESSED_DATA",
                                              "KEYOP_FAILED_EC",
                                              "DC_BAD_ASYNC_STATE",
                                              "DC_SERVER_ERROR",
                                              "DC_MODULE_UNAVAILABLE",
                                              "KEYOP_FAILED_GOST",
                                              "NO_CONTENT_OR_DATA_URI",
                                              "TIMESTAMPING_FAILED",
                                              "NO_TIMESTAMPED_DATA",
                                              "ASN_LIMIT_EXCEEDED",
                                              "DATA_NOT_AVAILABLE",
                                              "DC_ASYNC_STATE_UNVERIFIED",
                                              "DC_NO_STATE_STORAGE",
                                              "DC_FAILED_TO_CREATE_STREAM",
                                              "DC_NO_PRESIGNED_DATA",
                                              "INVALID_ENCRYPTION_CIPHER_MODE",
                                              "NO_ONREMOTEDECRYPT_HANDLER",
                                              "DETACHED_EXPECTED",
                                              "SETUP_INCONSISTENT"};

struct TBioDeleter {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
using TBioRef = std::unique_ptr<BIO, TBioDeleter>;

// Frees a whole chain of linked BIOs, where TBioDeleter frees a single one. CmsVerify needs this
// for its buffer BIO with a memory BIO behind it.
struct TBioChainDeleter {
  void operator()(BIO* bio) const { BIO_free_all(bio); }
};

struct TX509StackDeleter {
  // Frees the stack but not the certificates in it. Freeing those too would drop references that
  // belong to the caller.
  void operator()(STACK_OF(X509) * stack) const { sk_X509_free(stack); }
};
using TX509StackRef = std::unique_ptr<STACK_OF(X509), TX509StackDeleter>;

// The BIO reads straight from the memory of `data` without copying it, so that memory must outlive
// the BIO.
TBioRef ReadBio(std::string_view data) {
  return TBioRef(BIO_new_mem_buf(data.data(), static_cast<int>(data.size())));
}

std::string BioBytes(BIO* bio) {
  char* data = nullptr;
  // `data` points into the BIO's own buffer, so the bytes are copied before the BIO is freed. No
  // output gives an empty string.
  long length = BIO_get_mem_data(bio, &data);
  return length > 0 ? std::string(data, static_cast<std::size_t>(length)) : std::string();
}

// A borrowed stack over `certificates` (no references taken).
TX509StackRef Stack(const std::vector<X509*>& certificates) {
  TX509StackRef stack(sk_X509_new_null());
  for (X509* certificate : certificates)
    if (certificate) sk_X509_push(stack.get(), certificate);
  return stack;
}

// Call it right after the failing step, before another OpenSSL call can change the queue. For a
// check made here rather than by OpenSSL, such as an empty recipient list, the queue is empty and
// so is `Reason`.
TCmsResult Failure(int code) {
  TCmsResult result;
  result.Code = code;
  result.Reason = TakeOpenSSLReasons();
  return result;
}

bool HasReason(unsigned long error, int reason) {
  // Reason numbers are unique within one OpenSSL library only, so the library is compared as well.
  return ERR_GET_LIB(error) == ERR_LIB_CMS && ERR_GET_REASON(error) == reason;
}

// The message error of a failed verification, from OpenSSL's queued reasons.
int VerifyFailureCode() {
  int code = kMsgErrVerificationFailed;
  unsigned long error = 0;
  // Errors are examined oldest first. A missing certificate or a digest mismatch decides at once,
  // while the other two reasons set a provisional code and the search goes on: a verification
  // failure followed by a content verify error gives kMsgErrInvalidDigest. Peeking leaves the
  // deciding error queued, so TakeOpenSSLReasons can still report it.
  while ((error = ERR_peek_error()) != 0) {
    if (HasReason(error, CMS_R_SIGNER_CERTIFICATE_NOT_FOUND)) return kMsgErrNoCertificate;
    if (HasReason(error, CMS_R_CONTENT_VERIFY_ERROR)) return kMsgErrInvalidDigest;
    if (HasReason(error, CMS_R_VERIFICATION_FAILURE)) code = kMsgErrInvalidSignature;
    if (HasReason(error, CMS_R_NO_CONTENT)) code = kMsgErrInvalidFormat;
    ERR_get_error();
  }
  return code;
}

// Whether a recipient of enveloped `cms` is `certificate` (issuer and serial number or key id).
bool NamesRecipientInfo(CMS_ContentInfo* cms, X509* certificate) {
  // The caller must have checked that `cms` is enveloped data. A key transport entry stands for
  // one recipient, but a key agreement entry can hold encrypted keys for several, hence the inner
  // loop. Other recipient kinds, such as password recipients, never match. The compare functions
  // return 0 for a match.
  STACK_OF(CMS_RecipientInfo)* infos = CMS_get0_RecipientInfos(cms);
  for (int index = 0; index < sk_CMS_RecipientInfo_num(infos); ++index) {
    CMS_RecipientInfo* info = sk_CMS_RecipientInfo_value(infos, index);
    if (CMS_RecipientInfo_type(info) == CMS_RECIPINFO_TRANS &&
        CMS_RecipientInfo_ktri_cert_cmp(info, certificate) == 0)
      return true;
    if (CMS_RecipientInfo_type(info) != CMS_RECIPINFO_AGREE) continue;
    STACK_OF(CMS_RecipientEncryptedKey)* keys = CMS_RecipientInfo_kari_get0_reks(info);
    for (int k = 0; k < sk_CMS_RecipientEncryptedKey_num(keys); ++k)
      if (CMS_RecipientEncryptedKey_cert_cmp(sk_CMS_RecipientEncryptedKey_value(keys, k),
                                             certificate) == 0)
        return true;
  }
  return false;
}

}  // namespace

std::string MessageErrorName(int code) {
  constexpr int kFirst = 0x2001;
  constexpr int kCount = static_cast<int>(std::size(kMessageErrorNames));
  // Code 0x2005 gives index 4, "CONTENT_DECRYPTION_FAILED". With 48 names the last code in range
  // is 0x2030; 0x2000 and 0x2031 fall through to the numeric text.
  if (code >= kFirst && code < kFirst + kCount) return kMessageErrorNames[code - kFirst];
  return Format("SB_MESSAGE_ERROR Code = %x", {code});
}

void TCmsDeleter::operator()(CMS_ContentInfo* cms) const {
  CMS_ContentInfo_free(cms);
}

void TEvpKeyDeleter::operator()(EVP_PKEY* key) const {
  EVP_PKEY_free(key);
}

// Null arguments and messages of another type answer false; the type is tested first because the
// recipient list exists for enveloped data.
bool CmsNamesRecipient(CMS_ContentInfo* cms, X509* certificate) {
  return cms && certificate && OBJ_obj2nid(CMS_get0_type(cms)) == NID_pkcs7_enveloped &&
         NamesRecipientInfo(cms, certificate);
}

std::string TakeOpenSSLReasons() {
  std::string text;
  unsigned long error = 0;
  // Reading removes each error, oldest first, so a second call in a row returns an empty string.
  // Code that has to inspect the errors, like VerifyFailureCode, must run before this.
  while ((error = ERR_get_error()) != 0) {
    char buffer[256];
    ERR_error_string_n(error, buffer, sizeof buffer);
    if (!text.empty()) text += "; ";
    text += buffer;
  }
  return text;
}

TCmsResult CmsEncrypt(std::string_view content, const std::vector<X509*>& recipients) {
  ERR_clear_error();
  if (recipients.empty()) return Failure(kMsgErrNoRecipients);
  TBioRef in = ReadBio(content);
  TX509StackRef stack = Stack(recipients);
  // CMS_BINARY keeps the content byte for byte; without it OpenSSL would convert line endings to
  // the MIME form. One content key is generated for the message and encrypted separately for each
  // recipient.
  TCmsRef cms(CMS_encrypt(stack.get(), in.get(), EVP_aes_256_cbc(), CMS_BINARY));
  if (!cms) return Failure(kMsgErrEncryptionFailed);
  TBioRef out(BIO_new(BIO_s_mem()));
  if (i2d_CMS_bio(out.get(), cms.get()) != 1) return Failure(kMsgErrEncryptionFailed);
  TCmsResult result;
  result.Data = BioBytes(out.get());
  return result;
}

TCmsResult CmsSign(std::string_view content, X509* signer, EVP_PKEY* key,
                   const std::vector<X509*>& chain, bool detached) {
  ERR_clear_error();
  if (!signer || !key) return Failure(kMsgErrSigningFailed);
  TBioRef in = ReadBio(content);
  TX509StackRef stack = Stack(chain);
  // CMS_PARTIAL leaves the structure open, so that the signer can be added with a chosen digest
  // before CMS_final reads the content and computes the signature. CMS_sign gets no signer, key or
  // content for that reason.
  unsigned flags = CMS_BINARY | CMS_PARTIAL | (detached ? CMS_DETACHED : 0u);
  TCmsRef cms(CMS_sign(nullptr, nullptr, stack.get(), nullptr, flags));
  if (!cms) return Failure(kMsgErrSigningFailed);
  // The signer's certificate is put into the message here, because CMS_NOCERTS is not set; `chain`
  // need not contain it.
  if (!CMS_add1_signer(cms.get(), signer, key, EVP_sha1(), CMS_BINARY))
    return Failure(kMsgErrSigningFailed);
  if (CMS_final(cms.get(), in.get(), nullptr, CMS_BINARY) != 1)
    return Failure(kMsgErrSigningFailed);
  TBioRef out(BIO_new(BIO_s_mem()));
  if (i2d_CMS_bio(out.get(), cms.get()) != 1) return Failure(kMsgErrSigningFailed);
  TCmsResult result;
  result.Data = BioBytes(out.get());
  return result;
}

TCmsRef CmsParse(std::string_view data) {
  ERR_clear_error();
  if (data.empty()) return nullptr;
  {
    TBioRef in = ReadBio(data);
    CMS_ContentInfo* cms = d2i_CMS_bio(in.get(), nullptr);
    // Trailing bytes after the DER make the message invalid: nothing partly read is used.
    if (cms && BIO_eof(in.get())) return TCmsRef(cms);
    CMS_ContentInfo_free(cms);
  }
  // Drops the parse errors, so null is the one sign of failure. CmsVerify reports a null message
  // as kMsgErrInvalidFormat, CmsDecrypt as kMsgErrNoEncryptedData.
  ERR_clear_error();
  return nullptr;
}

TCmsResult CmsVerify(CMS_ContentInfo* cms, const std::vector<X509*>& extraCerts,
                     const std::string* detachedContent) {
  ERR_clear_error();
  if (!cms) return Failure(kMsgErrInvalidFormat);
  if (OBJ_obj2nid(CMS_get0_type(cms)) != NID_pkcs7_signed) return Failure(kMsgErrNoSignedData);
  const bool detached = CMS_is_detached(cms) == 1;
  // The message form and the argument must agree. A detached signature without content gives
  // kMsgErrNoSignedData; a message that carries its content, passed together with separate
  // content, gives kMsgErrInvalidFormat.
  if (detached != (detachedContent != nullptr))
    return Failure(detached ? kMsgErrNoSignedData : kMsgErrInvalidFormat);
  TX509StackRef stack = Stack(extraCerts);
  // The detached content is read through a buffer BIO: OpenSSL 3.0's CMS_verify copies a memory
  // BIO it is given and loses that copy when the signature's digest set-up fails.
  std::unique_ptr<BIO, TBioChainDeleter> content;
  if (detachedContent)
    content.reset(BIO_push(BIO_new(BIO_f_buffer()), ReadBio(*detachedContent).release()));
  TBioRef out(BIO_new(BIO_s_mem()));
  // CMS_NO_SIGNER_CERT_VERIFY is what permits the null certificate store. Success shows that the
  // signature matches a certificate, not that the certificate is trusted; the caller has to judge
  // that.
  if (CMS_verify(cms, stack.get(), nullptr, content.get(), out.get(),
                 CMS_BINARY | CMS_NO_SIGNER_CERT_VERIFY) != 1) {
    TCmsResult result;
    // The code is worked out first, because TakeOpenSSLReasons empties the queue it is read from.
    result.Code = VerifyFailureCode();
    result.Reason = TakeOpenSSLReasons();
    return result;
  }
  TCmsResult result;
  // For a detached signature `Data` stays empty, as the caller already holds the content.
  if (!detachedContent) result.Data = BioBytes(out.get());
  return result;
}

TCmsResult CmsDecrypt(CMS_ContentInfo* cms, const std::vector<TCmsKey>& keys) {
  ERR_clear_error();
  if (!cms || OBJ_obj2nid(CMS_get0_type(cms)) != NID_pkcs7_enveloped)
    return Failure(kMsgErrNoEncryptedData);
  for (const TCmsKey& key : keys) {
    // Pairs lacking a certificate or key are skipped. The first pair that fits decides the
    // outcome: if it fails to decipher, an error is returned and later pairs are not tried.
    if (!key.Certificate || !key.Key || !NamesRecipientInfo(cms, key.Certificate)) continue;
    ERR_clear_error();
    // Key transport (RSA) and key agreement (EC) recipients alike.
    if (CMS_decrypt_set1_pkey_and_peer(cms, key.Key, key.Certificate, nullptr) != 1)
      return Failure(kMsgErrKeyDecryptionFailed);
    TBioRef out(BIO_new(BIO_s_mem()));
    // The content key is set: deciphering takes no further key.
    if (CMS_decrypt(cms, nullptr, nullptr, nullptr, out.get(), CMS_BINARY) != 1)
      return Failure(kMsgErrContentDecryptionFailed);
    TCmsResult result;
    result.Data = BioBytes(out.get());
    return result;
  }
  return Failure(kMsgErrNoCertificate);
}

// A null message or one of another type gives an empty list. One key agreement entry can add
// several recipients, so the result may be longer than the recipient list of the message.
// Recipients named by key id have no issuer and are left out.
std::vector<TCmsRecipient> CmsRecipients(CMS_ContentInfo* cms) {
  std::vector<TCmsRecipient> recipients;
  if (!cms || OBJ_obj2nid(CMS_get0_type(cms)) != NID_pkcs7_enveloped) return recipients;
  STACK_OF(CMS_RecipientInfo)* infos = CMS_get0_RecipientInfos(cms);
  for (int index = 0; index < sk_CMS_RecipientInfo_num(infos); ++index) {
    CMS_RecipientInfo* info = sk_CMS_RecipientInfo_value(infos, index);
    ASN1_OCTET_STRING* keyId = nullptr;
    X509_NAME* issuer = nullptr;
    ASN1_INTEGER* serial = nullptr;
    if (CMS_RecipientInfo_type(info) == CMS_RECIPINFO_TRANS) {
      if (CMS_RecipientInfo_ktri_get0_signer_id(info, &keyId, &issuer, &serial) == 1 && issuer)
        recipients.push_back({PKISerialText(serial), PKICommaName(PKISlashName(issuer))});
    } else if (CMS_RecipientInfo_type(info) == CMS_RECIPINFO_AGREE) {
      STACK_OF(CMS_RecipientEncryptedKey)* keys = CMS_RecipientInfo_kari_get0_reks(info);
      for (int k = 0; k < sk_CMS_RecipientEncryptedKey_num(keys); ++k) {
        ASN1_GENERALIZEDTIME* date = nullptr;
        CMS_OtherKeyAttribute* other = nullptr;
        // Reset for each key, so that the issuer test below speaks for this key and not for the
        // one before it.
        issuer = nullptr;
        serial = nullptr;
        if (CMS_RecipientEncryptedKey_get0_id(sk_CMS_RecipientEncryptedKey_value(keys, k), &keyId,
                                              &date, &other, &issuer, &serial) == 1 &&
            issuer)
          recipients.push_back({PKISerialText(serial), PKICommaName(PKISlashName(issuer))});
      }
    }
  }
  return recipients;
}

// Reads the time the signer stated, without checking a signature; it deserves belief only after
// CmsVerify has succeeded on the same message.
TDateTime CmsSigningTime(CMS_ContentInfo* cms) {
  STACK_OF(CMS_SignerInfo)* signers = cms ? CMS_get0_SignerInfos(cms) : nullptr;
  // The count of a null stack is -1, so this also covers a null `cms` and a message that is not
  // signed data.
  if (sk_CMS_SignerInfo_num(signers) <= 0) return 0;
  CMS_SignerInfo* signer = sk_CMS_SignerInfo_value(signers, 0);
  int index = CMS_signed_get_attr_by_NID(signer, NID_pkcs9_signingTime, -1);
  if (index < 0) return 0;
  X509_ATTRIBUTE* attribute = CMS_signed_get_attr(signer, index);
  ASN1_TYPE* value = X509_ATTRIBUTE_get0_type(attribute, 0);
  // The attribute's value type comes from the message, so it is checked before the string is
  // treated as a time below.
  if (!value || (value->type != V_ASN1_UTCTIME && value->type != V_ASN1_GENERALIZEDTIME)) return 0;
  std::tm parts{};
  if (ASN1_TIME_to_tm(reinterpret_cast<ASN1_TIME*>(value->value.asn1_string), &parts) != 1)
    return 0;
  // The parsed fields are in UTC, hence timegm; mktime would shift the result by the local time
  // zone.
  return UnixToDateTime(static_cast<std::int64_t>(timegm(&parts)));
}

TCmsCertificates::TCmsCertificates(CMS_ContentInfo* cms) {
  // CMS_get1_certs adds a reference to each certificate, so the items stay valid after `cms` is
  // freed. A null message or one without certificates gives a null stack and no items.
  STACK_OF(X509)* carried = cms ? CMS_get1_certs(cms) : nullptr;
  for (int index = 0; index < sk_X509_num(carried); ++index)
    FItems.push_back(sk_X509_value(carried, index));
  // Frees just the stack; the references now belong to FItems and are released one by one in the
  // destructor.
  sk_X509_free(carried);
}

TCmsCertificates::~TCmsCertificates() {
  for (X509* certificate : FItems) X509_free(certificate);
}

}  // namespace halyard

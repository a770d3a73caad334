/*
 * Wraps reference-counted OpenSSL certificates and keys in owning objects, loads them from DER,
 * PEM or PKCS#12, and validates a certificate against a trusted store. Copies share the underlying
 * X509 by reference count, so cloning is cheap. A validation runs OpenSSL's verifier with a
 * callback that lets it continue past errors and gathers them as reason bits; the verdict then
 * comes from those bits rather than from the verifier's return value. Loading and validating end
 * by emptying OpenSSL's per-thread error queue, so that stale entries do not mislead a later
 * OpenSSL call on the same thread.
 */
#include "wlt/wltX509.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

namespace halyard {

namespace {

// Compares names, key identifiers and the issuer's key usage; no signature is computed. OpenSSL
// takes the issuer first, the reverse of this function's order.
bool IssuedBy(X509* cert, X509* issuer) {
  return X509_check_issued(issuer, cert) == X509_V_OK;
}

// The verification errors met during one X509_verify_cert, collected by the callback.
struct TVerifyCollect {
  TSBCertificateValidityReasons Reasons = 0;
  // Tells a self-signed leaf from other unknown issuers, since both set the same vrUnknownCA bit.
  bool LeafSelfSigned = false;
  bool CheckCADates = true;
};

// The slot is registered once per process, on first use. X509Validate stores its collector under
// this index and CollectErrors reads it back under the same one.
int CollectIndex() {
  static const int index = X509_STORE_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
  return index;
}

// OpenSSL calls this for certificates that pass (ok is 1) as well as for errors. Returning 1 on an
// error makes the verification go on, so one run can gather several reasons, such as expired and
// unknown CA together.
int CollectErrors(int ok, X509_STORE_CTX* context) {
  auto* collect = static_cast<TVerifyCollect*>(X509_STORE_CTX_get_ex_data(context, CollectIndex()));
  // Has to come before the test of ok: at security level 0 a weak certificate arrives here as a
  // pass. X509_V_OK maps to 0 and adds no bit.
  if (collect) collect->Reasons |= X509ErrorToReasons(X509WeaknessError(context));
  if (ok) return 1;
  const int error = X509_STORE_CTX_get_error(context);
  const int depth = X509_STORE_CTX_get_error_depth(context);
  if (!collect) return 0;
  // Depth 0 is the leaf, whose dates count whatever the flag says. With CheckCADates off, an
  // expired intermediate at depth 1 passes without leaving a reason.
  if (!collect->CheckCADates && depth > 0 &&
      (error == X509_V_ERR_CERT_HAS_EXPIRED || error == X509_V_ERR_CERT_NOT_YET_VALID)) {
    return 1;
  }
  if (error == X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT) collect->LeafSelfSigned = true;
  collect->Reasons |= X509ErrorToReasons(error);
  return 1;
}

}  // namespace

// The default provider is loaded explicitly too, because OpenSSL stops loading it by itself once
// another provider has been loaded. The pointers are static so that the exit handler, which
// captures nothing, can reach them.
void wltLoadLegacyProvider() {
  static std::once_flag once;
  static OSSL_PROVIDER* defaultProvider = nullptr;
  static OSSL_PROVIDER* legacyProvider = nullptr;
  std::call_once(once, [] {
    defaultProvider = OSSL_PROVIDER_load(nullptr, "default");
    legacyProvider = OSSL_PROVIDER_load(nullptr, "legacy");
    // Unloaded at exit before OpenSSL's own clean-up (registered earlier, so it runs later).
    std::atexit([] {
      if (legacyProvider) OSSL_PROVIDER_unload(legacyProvider);
      if (defaultProvider) OSSL_PROVIDER_unload(defaultProvider);
    });
  });
}

// Gives one error at most, and key size is tested first: a certificate with both a short RSA key
// and an MD5 signature is reported for its key. Keys other than RSA are not measured.
int X509WeaknessError(X509_STORE_CTX* context) {
  X509* cert = X509_STORE_CTX_get_current_cert(context);
  if (!cert) return X509_V_OK;
  const int depth = X509_STORE_CTX_get_error_depth(context);
  EVP_PKEY* key = X509_get0_pubkey(cert);
  const int keyType = key ? EVP_PKEY_get_base_id(key) : EVP_PKEY_NONE;
  // A 1024-bit key passes, a 1023-bit key does not.
  if ((keyType == EVP_PKEY_RSA || keyType == EVP_PKEY_RSA_PSS) &&
      EVP_PKEY_get_bits(key) < kwltMinimumRSABits) {
    return depth == 0 ? X509_V_ERR_EE_KEY_TOO_SMALL : X509_V_ERR_CA_KEY_TOO_SMALL;
  }
  // In a chain of three the top is depth 2. A top certificate that is not self-signed is still
  // judged, because its signature was made by another certificate's key.
  STACK_OF(X509)* chain = X509_STORE_CTX_get0_chain(context);
  const bool anchor = chain && depth == sk_X509_num(chain) - 1 &&
                      (X509_get_extension_flags(cert) & EXFLAG_SS) != 0;
  int digest = NID_undef;
  if (!anchor && X509_get_signature_info(cert, &digest, nullptr, nullptr, nullptr) == 1 &&
      digest == NID_md5) {
    return X509_V_ERR_CA_MD_TOO_WEAK;
  }
  ERR_clear_error();
  return X509_V_OK;
}

// Folds many OpenSSL errors into few bits that callers combine with OR. An unlisted error becomes
// vrFailure and not 0, since X509Validate reads 0 as no fault found.
TSBCertificateValidityReasons X509ErrorToReasons(int error) {
  switch (error) {
    case X509_V_OK:
      return 0;
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_CRL_HAS_EXPIRED:
      return vrExpired;
    case X509_V_ERR_CERT_NOT_YET_VALID:
    case X509_V_ERR_CRL_NOT_YET_VALID:
      return vrNotYetValid;
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
    case X509_V_ERR_EMAIL_MISMATCH:
      return vrIdentityMismatch;
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_CERT_UNTRUSTED:
      return vrUnknownCA;
    case X509_V_ERR_CERT_SIGNATURE_FAILURE:
    case X509_V_ERR_UNABLE_TO_DECRYPT_CERT_SIGNATURE:
    case X509_V_ERR_UNABLE_TO_DECODE_ISSUER_PUBLIC_KEY:
      return vrInvalidSignature;
    case X509_V_ERR_INVALID_CA:
    case X509_V_ERR_PATH_LENGTH_EXCEEDED:
    case X509_V_ERR_KEYUSAGE_NO_CERTSIGN:
      return vrCAUnauthorized;
    case X509_V_ERR_INVALID_PURPOSE:
      return vrNoKeyUsage;
    case X509_V_ERR_CERT_REVOKED:
      return vrRevoked;
    case X509_V_ERR_CERT_REJECTED:
      return vrBlocked;
    // These three are the errors X509WeaknessError returns; a new one added there needs a case
    // here, or it shows up as vrFailure.
    case X509_V_ERR_CA_MD_TOO_WEAK:
    case X509_V_ERR_CA_KEY_TOO_SMALL:
    case X509_V_ERR_EE_KEY_TOO_SMALL:
      return vrWeakAlgorithm;
    case X509_V_ERR_ERROR_IN_CERT_NOT_BEFORE_FIELD:
    case X509_V_ERR_ERROR_IN_CERT_NOT_AFTER_FIELD:
      return vrBadData;
    default:
      return vrFailure;
  }
}

// ---- TX509Cert

TX509Cert::TX509Cert(X509* cert, EVP_PKEY* key) {
  // A member is set only when its reference was taken, so the destructor releases just what this
  // object holds.
  if (cert && X509_up_ref(cert) == 1) FCert = cert;
  if (key && EVP_PKEY_up_ref(key) == 1) FKey = key;
}

TX509Cert::~TX509Cert() {
  X509_free(FCert);
  EVP_PKEY_free(FKey);
}

// Tries DER first, then reads the same bytes as PEM. The previous certificate is released before
// the input is checked, so a failed load does not keep it; the private key and the chain link are
// left as they were.
bool TX509Cert::LoadFromBuffer(std::string_view bytes) {
  X509_free(FCert);
  FCert = nullptr;
  // The limit is the largest int, the length type BIO_new_mem_buf takes; a larger size would turn
  // negative in the cast.
  if (bytes.empty() || bytes.size() > 0x7FFFFFFF) return false;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const unsigned char* cursor = data;
  X509* cert = d2i_X509(nullptr, &cursor, static_cast<long>(bytes.size()));
  if (!cert) {
    BIO* bio = BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size()));
    if (bio) {
      cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
      BIO_free(bio);
    }
  }
  // Needed after success too: PEM input has already failed as DER and left an error queued.
  ERR_clear_error();
  FCert = cert;
  return FCert != nullptr;
}

// The clone holds further references to the same X509 and key, and belongs to no chain.
std::unique_ptr<TX509Cert> TX509Cert::Clone(bool copyKey) const {
  return std::make_unique<TX509Cert>(FCert, copyKey ? FKey : nullptr);
}

// Without copyKey the present private key is dropped, not kept, so a key never stays beside
// another certificate. The chain link does not change. Assigning an object to itself does nothing,
// whatever copyKey says.
void TX509Cert::Assign(const TX509Cert& source, bool copyKey) {
  if (&source == this) return;
  X509* cert = source.FCert;
  EVP_PKEY* key = copyKey ? source.FKey : nullptr;
  if (cert) X509_up_ref(cert);
  if (key) EVP_PKEY_up_ref(key);
  X509_free(FCert);
  EVP_PKEY_free(FKey);
  FCert = cert;
  FKey = key;
}

std::string TX509Cert::DER() const {
  if (!FCert) return {};
  unsigned char* der = nullptr;
  // Given a null pointer, i2d_X509 allocates the buffer itself, hence the OPENSSL_free below.
  const int length = i2d_X509(FCert, &der);
  if (length <= 0) return {};
  std::string bytes(reinterpret_cast<const char*>(der), static_cast<std::size_t>(length));
  OPENSSL_free(der);
  return bytes;
}

bool TX509Cert::Equals(const TX509Cert& other) const {
  // Two empty objects are equal; an empty and a filled one are not.
  if (!FCert || !other.FCert) return FCert == other.FCert;
  if (DER().size() != other.DER().size()) return false;
  if (ASN1_INTEGER_cmp(X509_get0_serialNumber(FCert), X509_get0_serialNumber(other.FCert)) != 0)
    return false;
  if (ValidFrom() != other.ValidFrom() || ValidTo() != other.ValidTo()) return false;
  unsigned char a[EVP_MAX_MD_SIZE], b[EVP_MAX_MD_SIZE];
  unsigned int la = 0, lb = 0;
  if (X509_digest(FCert, EVP_sha256(), a, &la) != 1 ||
      X509_digest(other.FCert, EVP_sha256(), b, &lb) != 1 || la != lb ||
      std::memcmp(a, b, la) != 0) {
    return false;
  }
  return X509_NAME_cmp(X509_get_issuer_name(FCert), X509_get_issuer_name(other.FCert)) == 0 &&
         X509_NAME_cmp(X509_get_subject_name(FCert), X509_get_subject_name(other.FCert)) == 0;
}

std::string TX509Cert::SubjectName() const {
  return FCert ? X509NameToText(X509_get_subject_name(FCert)) : std::string();
}

std::string TX509Cert::IssuerName() const {
  return FCert ? X509NameToText(X509_get_issuer_name(FCert)) : std::string();
}

// Returns the raw identifier bytes, not hexadecimal text; they may contain zero bytes, so the
// length is passed explicitly.
std::string TX509Cert::SKI() const {
  const ASN1_OCTET_STRING* ski = FCert ? X509_get0_subject_key_id(FCert) : nullptr;
  if (!ski) return {};
  return std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(ski)),
                     static_cast<std::size_t>(ASN1_STRING_length(ski)));
}

TDateTime TX509Cert::ValidFrom() const {
  return FCert ? Asn1TimeToUTC(X509_get0_notBefore(FCert)) : 0;
}

TDateTime TX509Cert::ValidTo() const {
  return FCert ? Asn1TimeToUTC(X509_get0_notAfter(FCert)) : 0;
}

bool TX509Cert::SelfSigned() const {
  return FCert && X509_NAME_cmp(X509_get_subject_name(FCert), X509_get_issuer_name(FCert)) == 0 &&
         IssuedBy(FCert, FCert);
}

// ---- TX509Chain

bool TX509Chain::Add(const TX509Cert& cert) {
  if (cert.Empty()) return false;
  // The new certificate must have issued the last one, so the order is leaf, intermediate, root; a
  // root offered straight after the leaf of such a chain is refused.
  if (!FCerts.empty() && !IssuedBy(FCerts.back()->Handle(), cert.Handle())) return false;
  FCerts.push_back(cert.Clone(true));
  // The link is a plain pointer to this chain, and it goes on the stored copy, not on the caller's
  // object. Moving the chain object would leave its certificates pointing at the old address.
  FCerts.back()->SetChain(this);
  return true;
}

// ---- TX509Store

void TX509Store::Add(const TX509Cert& cert, bool copyKey) {
  if (cert.Empty()) return;
  FCerts.push_back(cert.Clone(copyKey));
}

// An index out of range gives null here, whereas TX509Chain's accessor raises.
TX509Cert* TX509Store::Certificates(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return FCerts[static_cast<std::size_t>(index)].get();
}

// The lowest matching index wins. A self-signed certificate that is itself in the store can be
// found as its own issuer.
int TX509Store::GetIssuerCertificate(const TX509Cert& cert) const {
  if (cert.Empty()) return -1;
  for (int i = 0; i < Count(); ++i) {
    if (IssuedBy(cert.Handle(), FCerts[static_cast<std::size_t>(i)]->Handle())) return i;
  }
  return -1;
}

void TX509Store::ImportFrom(const TX509Chain& chain, bool importEndEntity) {
  // For a chain of three, leaving out the end entity adds indexes 1 and 2. Private keys are copied
  // along.
  for (int i = importEndEntity ? 0 : 1; i < chain.Count(); ++i) Add(*chain.Certificates(i), true);
}

// Appends to what the store already holds, the certificate matching the private key first and with
// its key, the others after it without keys. The providers are loaded first because older files
// use ciphers found only in the legacy one.
int TX509Store::LoadFromBufferPFX(std::string_view bytes, const std::string& password) {
  wltLoadLegacyProvider();
  if (bytes.empty() || bytes.size() > 0x7FFFFFFF) return kPfxBadData;
  const auto* cursor = reinterpret_cast<const unsigned char*>(bytes.data());
  PKCS12* p12 = d2i_PKCS12(nullptr, &cursor, static_cast<long>(bytes.size()));
  if (!p12) {
    ERR_clear_error();
    return kPfxBadData;
  }
  // Checking the MAC separately is what tells a wrong password from damaged data. A file without a
  // MAC skips this, so a password that does not fit then ends as kPfxBadData when parsing fails.
  if (PKCS12_mac_present(p12) &&
      PKCS12_verify_mac(p12, password.c_str(), static_cast<int>(password.size())) != 1) {
    PKCS12_free(p12);
    ERR_clear_error();
    return kPfxBadPassword;
  }
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  STACK_OF(X509)* extra = nullptr;
  const int parsed = PKCS12_parse(p12, password.c_str(), &key, &cert, &extra);
  PKCS12_free(p12);
  ERR_clear_error();
  if (parsed != 1) return kPfxBadData;
  int result = 0;
  // The count of a null stack is -1, hence the test for 0 or less; the loop below then does not
  // run.
  if (!cert && sk_X509_num(extra) <= 0) result = kPfxNoCertificates;
  if (cert) {
    TX509Cert leaf(cert, key);
    Add(leaf, true);
  }
  for (int i = 0; i < sk_X509_num(extra); ++i) {
    TX509Cert other(sk_X509_value(extra, i), nullptr);
    Add(other, false);
  }
  // The store's copies hold their own references, so the ones PKCS12_parse handed over are
  // released here.
  X509_free(cert);
  EVP_PKEY_free(key);
  sk_X509_pop_free(extra, X509_free);
  return result;
}

X509_STORE* TX509Store::NewVerifyStore(bool trustSystem) const {
  X509_STORE* store = X509_STORE_new();
  if (!store) return nullptr;
  // The OpenSSL store takes its own reference to each certificate, so it may outlive this object.
  for (const auto& cert : FCerts) X509_STORE_add_cert(store, cert->Handle());
  if (trustSystem) X509_STORE_set_default_paths(store);
  X509_VERIFY_PARAM_set_auth_level(X509_STORE_get0_param(store), kwltSecurityLevel);
  ERR_clear_error();
  return store;
}

// Reads the default bundle file through a temporary OpenSSL store. When the file cannot be loaded,
// the store stays empty and nothing is raised.
TX509SystemStore::TX509SystemStore() {
  X509_STORE* system = X509_STORE_new();
  if (!system) return;
  if (X509_STORE_load_file(system, X509_get_default_cert_file()) == 1) {
    STACK_OF(X509)* all = X509_STORE_get1_all_certs(system);
    for (int i = 0; i < sk_X509_num(all); ++i) {
      TX509Cert cert(sk_X509_value(all, i), nullptr);
      Add(cert, false);
    }
    // The returned stack carries its own references, so the elements are released along with it.
    sk_X509_pop_free(all, X509_free);
  }
  X509_STORE_free(system);
  ERR_clear_error();
}

// The certificate's chain supplies intermediates only; trust comes solely from the trusted store.
// A certificate that belongs to no chain is checked without intermediates.
TX509Validation X509Validate(X509_STORE* trusted, const TX509Cert& cert, const std::string& domain,
                             const std::string& ip, TSBHostRole role, bool checkCADates,
                             TDateTime moment) {
  TX509Validation result;
  if (cert.Empty() || !trusted) {
    result.Validity = cert.Empty() ? cvInvalid : cvStorageError;
    result.Reasons = vrBadData;
    return result;
  }
  STACK_OF(X509)* untrusted = sk_X509_new_null();
  if (TX509Chain* chain = cert.Chain()) {
    for (int i = 0; i < chain->Count(); ++i) {
      X509* other = chain->Certificates(i)->Handle();
      // The stack borrows these pointers without taking references, which is why it is later
      // released with sk_X509_free and not the variant that frees the elements.
      if (other != cert.Handle()) sk_X509_push(untrusted, other);
    }
  }
  X509_STORE_CTX* context = X509_STORE_CTX_new();
  TVerifyCollect collect;
  collect.CheckCADates = checkCADates;
  if (!context || X509_STORE_CTX_init(context, trusted, cert.Handle(), untrusted) != 1) {
    X509_STORE_CTX_free(context);
    sk_X509_free(untrusted);
    ERR_clear_error();
    return {cvStorageError, vrFailure};
  }
  X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(context);
  X509_VERIFY_PARAM_set_auth_level(param, kwltSecurityLevel);
  if (moment != 0) X509_VERIFY_PARAM_set_time(param, static_cast<time_t>(DateTimeToUnix(moment)));
  // hrBoth is checked for the server purpose only. When both an address and a domain are given,
  // the address is matched and the domain is ignored.
  if (role == hrServer || role == hrBoth) {
    X509_STORE_CTX_set_purpose(context, X509_PURPOSE_SSL_SERVER);
    if (!ip.empty()) {
      X509_VERIFY_PARAM_set1_ip_asc(param, ip.c_str());
    } else if (!domain.empty()) {
      X509_VERIFY_PARAM_set1_host(param, domain.c_str(), domain.size());
    }
  } else if (role == hrClient) {
    X509_STORE_CTX_set_purpose(context, X509_PURPOSE_SSL_CLIENT);
  }
  // The collector is a local variable; the context that points to it is freed before this function
  // returns.
  X509_STORE_CTX_set_ex_data(context, CollectIndex(), &collect);
  X509_STORE_CTX_set_verify_cb(context, CollectErrors);
  const int verified = X509_verify_cert(context);
  // Covers a verification that failed without the callback recording anything, so a failure cannot
  // end as cvOk.
  if (verified != 1 && collect.Reasons == 0) {
    collect.Reasons = X509ErrorToReasons(X509_STORE_CTX_get_error(context));
    if (collect.Reasons == 0) collect.Reasons = vrFailure;
  }
  X509_STORE_CTX_free(context);
  sk_X509_free(untrusted);
  ERR_clear_error();
  result.Reasons = collect.Reasons;
  // An untrusted self-signed leaf that has also expired gives cvSelfSigned with both vrUnknownCA
  // and vrExpired set. A self-signed leaf found in the trusted store raises no such error and can
  // give cvOk.
  if (collect.Reasons == 0) {
    result.Validity = cvOk;
  } else if (collect.LeafSelfSigned) {
    result.Validity = cvSelfSigned;
  } else {
    result.Validity = cvInvalid;
  }
  return result;
}

}  // namespace halyard

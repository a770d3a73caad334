// PKCS#12 and CRL-file reading and writing for the key ring.
#include "PKI/PKIKeyRingFile.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>

#include <cstring>
#include <unordered_map>
#include <mutex>

namespace halyard {

namespace {

// Turns PKCS#12 bytes into certificates paired with their private keys, writes such a list back as
// PKCS#12, and converts CRLs between DER, PEM and shared references. Reading goes from the outer
// structure to its safes, then through their bags into a TBagContent, and only then are
// certificates matched to keys, because a key may come after its certificate. PKCS#12 work and CRL
// parsing run inside a TPKILibraryScope, which makes the private OpenSSL context the thread's
// default. Failures come back as a result code, an empty string or a null reference.
struct TPKCS12Free {
  void operator()(PKCS12* p12) const { PKCS12_free(p12); }
};
struct TBagsFree {
  void operator()(STACK_OF(PKCS12_SAFEBAG) * bags) const {
    sk_PKCS12_SAFEBAG_pop_free(bags, PKCS12_SAFEBAG_free);
  }
};
struct TSafesFree {
  void operator()(STACK_OF(PKCS7) * safes) const { sk_PKCS7_pop_free(safes, PKCS7_free); }
};
struct TBioFree {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
using TBagsPtr = std::unique_ptr<STACK_OF(PKCS12_SAFEBAG), TBagsFree>;
using TSafesPtr = std::unique_ptr<STACK_OF(PKCS7), TSafesFree>;

// The key pointer is plain, so copying this struct or growing the vector neither takes nor drops a
// reference; TBagContent does the freeing.
struct TReadKey {
  std::string LocalKeyId;
  EVP_PKEY* Key = nullptr;
};
struct TReadCert {
  std::string LocalKeyId;
  X509* Certificate = nullptr;
};

// What the bags of one PKCS#12 held, owned until handed over.
struct TBagContent {
  std::vector<TReadKey> Keys;
  std::vector<TReadCert> Certificates;
  // Frees the one reference held for each entry, on early returns too. A copy of this struct would
  // free them twice, so pass it by reference.
  ~TBagContent() {
    for (TReadKey& key : Keys) EVP_PKEY_free(key.Key);
    for (TReadCert& cert : Certificates) X509_free(cert.Certificate);
  }
};

// An absent attribute and one of another type both give the empty string, which KeyFor treats as
// "no id".
std::string LocalKeyId(const PKCS12_SAFEBAG* bag) {
  const ASN1_TYPE* id = PKCS12_SAFEBAG_get0_attr(bag, NID_localKeyID);
  if (!id || id->type != V_ASN1_OCTET_STRING) return {};
  const ASN1_OCTET_STRING* octets = id->value.octet_string;
  return std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(octets)),
                     static_cast<std::size_t>(ASN1_STRING_length(octets)));
}

// False when a shrouded key does not decrypt with the password.
bool ReadBags(const STACK_OF(PKCS12_SAFEBAG) * bags, const std::string& password,
              TBagContent& content, int depth) {
  // The top-level call passes depth 0, so levels 0 to 8 are read and a ninth nesting is skipped
  // without failing the file. The limit bounds the recursion on crafted or damaged input.
  if (depth > 8) return true;  // nested bags that deep hold nothing of ours
  for (int i = 0; i < sk_PKCS12_SAFEBAG_num(bags); ++i) {
    const PKCS12_SAFEBAG* bag = sk_PKCS12_SAFEBAG_value(bags, i);
    switch (PKCS12_SAFEBAG_get_nid(bag)) {
      case NID_keyBag: {
        // This info still belongs to the bag and must not be freed here, unlike the decrypted one
        // of the shrouded case.
        const PKCS8_PRIV_KEY_INFO* info = PKCS12_SAFEBAG_get0_p8inf(bag);
        if (EVP_PKEY* key = info ? EVP_PKCS82PKEY(info) : nullptr)
          content.Keys.push_back({LocalKeyId(bag), key});
        break;
      }
      case NID_pkcs8ShroudedKeyBag: {
        PKCS8_PRIV_KEY_INFO* info =
            PKCS12_decrypt_skey_ex(bag, password.c_str(), static_cast<int>(password.size()),
                                   PKILibraryContext(), nullptr);
        if (!info) return false;
        EVP_PKEY* key = EVP_PKCS82PKEY_ex(info, PKILibraryContext(), nullptr);
        PKCS8_PRIV_KEY_INFO_free(info);
        // A key that decrypts but cannot be converted is left out, and its certificate is then
        // read as one without a key. Only a failed decryption ends the reading.
        if (key) content.Keys.push_back({LocalKeyId(bag), key});
        break;
      }
      case NID_certBag:
        if (PKCS12_SAFEBAG_get_bag_nid(bag) == NID_x509Certificate) {
          if (X509* certificate = PKCS12_SAFEBAG_get1_cert(bag))
            content.Certificates.push_back({LocalKeyId(bag), certificate});
        }
        break;
      // A nested container shares the same content, so its keys and certificates are matched
      // together with those of the outer bags.
      case NID_safeContentsBag:
        if (!ReadBags(PKCS12_SAFEBAG_get0_safes(bag), password, content, depth + 1)) return false;
        break;
      default:
        break;
    }
  }
  return true;
}

std::string PublicKeyDer(EVP_PKEY* key) {
  unsigned char* der = nullptr;
  int length = key ? i2d_PUBKEY(key, &der) : -1;
  if (length <= 0) return {};
  std::string bytes(reinterpret_cast<char*>(der), static_cast<std::size_t>(length));
  OPENSSL_free(der);
  return bytes;
}

// Pairs certificates with keys: by local key id, else by equal public key (the first such key).
class TKeyMatcher {
 public:
  explicit TKeyMatcher(const TBagContent& content) : FContent(content) {}

  // The pointer returned is borrowed from the TBagContent, which must outlive the matcher. An id
  // that matches no key falls through to the comparison of public keys.
  EVP_PKEY* KeyFor(const TReadCert& cert) {
    if (!cert.LocalKeyId.empty())
      for (const TReadKey& key : FContent.Keys)
        if (key.LocalKeyId == cert.LocalKeyId) return key.Key;
    if (FContent.Keys.empty()) return nullptr;
    // Built on the first certificate that needs it, since encoding every key is wasted work when
    // the ids match. emplace keeps the first of two equal keys.
    if (FByPublicKey.empty())
      for (const TReadKey& key : FContent.Keys) FByPublicKey.emplace(PublicKeyDer(key.Key), key.Key);
    auto found = FByPublicKey.find(PublicKeyDer(X509_get0_pubkey(cert.Certificate)));
    ERR_clear_error();
    return found != FByPublicKey.end() ? found->second : nullptr;
  }

 private:
  const TBagContent& FContent;
  std::unordered_map<std::string, EVP_PKEY*> FByPublicKey;
};

}  // namespace

// A context of its own keeps the legacy provider, needed for old ciphers such as 40-bit RC2, out
// of the rest of the process. The default provider is loaded by name because OpenSSL no longer
// falls back to it once another provider is loaded explicitly.
OSSL_LIB_CTX* PKILibraryContext() {
  static OSSL_LIB_CTX* context = [] {
    OSSL_LIB_CTX* made = OSSL_LIB_CTX_new();
    if (made) {
      // Kept for the process: certificates and keys read here refer to the context.
      OSSL_PROVIDER_load(made, "default");
      OSSL_PROVIDER_load(made, "legacy");
      ERR_clear_error();
    }
    return made;
  }();
  return context;
}

// The change applies to the calling thread only. The previous context is remembered, so scopes can
// nest.
TPKILibraryScope::TPKILibraryScope() : FPrevious(OSSL_LIB_CTX_set0_default(PKILibraryContext())) {}

TPKILibraryScope::~TPKILibraryScope() {
  OSSL_LIB_CTX_set0_default(FPrevious);
  ERR_clear_error();
}

// The list is cleared first and filled only on Ok, so any other result leaves it empty.
TPKCS12ReadResult ReadPKCS12(std::string_view bytes, const std::string& password,
                             std::vector<TKeyRingCertRef>& certificates, bool* withMac) {
  TPKILibraryScope scope;
  certificates.clear();
  if (withMac) *withMac = false;
  // The length is cast to int or long for OpenSSL; up to 2147483647 it fits a 32-bit type.
  if (bytes.empty() || bytes.size() > 0x7FFFFFFF) return TPKCS12ReadResult::NotPKCS12;
  const auto* cursor = reinterpret_cast<const unsigned char*>(bytes.data());
  std::unique_ptr<PKCS12, TPKCS12Free> p12(
      d2i_PKCS12(nullptr, &cursor, static_cast<long>(bytes.size())));
  if (!p12) return TPKCS12ReadResult::NotPKCS12;
  const int passLength = static_cast<int>(password.size());
  const bool macPresent = PKCS12_mac_present(p12.get()) == 1;
  // Checking the MAC first finds a wrong password before anything is decrypted. Without a MAC, a
  // wrong password shows only when a safe or a key fails to decrypt.
  if (macPresent && PKCS12_verify_mac(p12.get(), password.c_str(), passLength) != 1)
    return TPKCS12ReadResult::BadPassword;
  if (withMac) *withMac = macPresent;
  TSafesPtr safes(PKCS12_unpack_authsafes(p12.get()));
  if (!safes) return TPKCS12ReadResult::NotPKCS12;
  TBagContent content;
  for (int i = 0; i < sk_PKCS7_num(safes.get()); ++i) {
    PKCS7* safe = sk_PKCS7_value(safes.get(), i);
    TBagsPtr bags;
    switch (OBJ_obj2nid(safe->type)) {
      case NID_pkcs7_data:
        bags.reset(PKCS12_unpack_p7data(safe));
        if (!bags) return TPKCS12ReadResult::NotPKCS12;
        break;
      case NID_pkcs7_encrypted:
        bags.reset(PKCS12_unpack_p7encdata(safe, password.c_str(), passLength));
        if (!bags) return TPKCS12ReadResult::BadPassword;
        break;
      default:
        // Continues the loop over the safes, so ReadBags is not called with the null bags.
        continue;
    }
    if (!ReadBags(bags.get(), password, content, 0)) return TPKCS12ReadResult::BadPassword;
  }
  TKeyMatcher matcher(content);
  // Order follows the file. A certificate without a key gets null, two certificates may share one
  // key, and keys that match none are dropped with the content.
  for (const TReadCert& cert : content.Certificates)
    certificates.push_back(std::make_shared<TKeyRingCert>(cert.Certificate, matcher.KeyFor(cert)));
  return TPKCS12ReadResult::Ok;
}

std::string WritePKCS12(const std::vector<TKeyRingCertRef>& certificates,
                        const std::string& password, TPKCS12Protection protection) {
  TPKILibraryScope scope;
  const bool legacy = protection == TPKCS12Protection::Legacy;
  const int keyNid = legacy ? NID_pbe_WithSHA1And3_Key_TripleDES_CBC : NID_aes_256_cbc;
  const int certNid = legacy ? NID_pbe_WithSHA1And40BitRC2_CBC : NID_aes_256_cbc;
  const EVP_MD* mac = legacy ? EVP_sha1() : EVP_sha256();
  OSSL_LIB_CTX* context = PKILibraryContext();
  const char* pass = password.c_str();

  STACK_OF(PKCS12_SAFEBAG)* certBags = nullptr;
  STACK_OF(PKCS12_SAFEBAG)* keyBags = nullptr;
  TBagsPtr certOwner, keyOwner;
  bool ok = true;
  for (const TKeyRingCertRef& cert : certificates) {
    PKCS12_SAFEBAG* bag = PKCS12_add_cert(&certBags, cert->Certificate());
    // From the second certificate on, the owner already holds this same stack, and reset alone
    // would free it while it is in use. Releasing first only hands the pointer over again.
    certOwner.release();
    certOwner.reset(certBags);
    if (!bag) {
      ok = false;
      break;
    }
    if (!cert->CommonName().empty())
      PKCS12_add_friendlyname_utf8(bag, cert->CommonName().c_str(),
                                   static_cast<int>(cert->CommonName().size()));
    if (!cert->HasPrivateKey()) continue;
    unsigned char id[EVP_MAX_MD_SIZE];
    unsigned int idLength = 0;
    PKCS12_SAFEBAG* keyBag = nullptr;
    // The SHA-1 digest of the certificate, 20 bytes, goes on both the certificate bag and the key
    // bag as local key id; KeyFor pairs them by it when the file is read back.
    if (X509_digest(cert->Certificate(), EVP_sha1(), id, &idLength) &&
        PKCS12_add_localkeyid(bag, id, static_cast<int>(idLength))) {
      keyBag = PKCS12_add_key_ex(&keyBags, cert->PrivateKey(), 0, PKCS12_DEFAULT_ITER, keyNid,
                                 pass, context, nullptr);
      keyOwner.release();
      keyOwner.reset(keyBags);
    }
    if (!keyBag || !PKCS12_add_localkeyid(keyBag, id, static_cast<int>(idLength))) {
      ok = false;
      break;
    }
  }
  // Made up front so that PKCS12_add_safe_ex appends to this stack instead of creating one, which
  // keeps safesOwner's pointer valid.
  STACK_OF(PKCS7)* safes = sk_PKCS7_new_null();
  TSafesPtr safesOwner(safes);
  if (!ok || !safes) return {};
  if (certBags && !PKCS12_add_safe_ex(&safes, certBags, certNid, PKCS12_DEFAULT_ITER, pass,
                                      context, nullptr))
    return {};
  // -1 leaves this safe unencrypted, as each key bag in it is already enciphered with keyNid.
  if (keyBags && !PKCS12_add_safe_ex(&safes, keyBags, -1, 0, nullptr, context, nullptr)) return {};
  std::unique_ptr<PKCS12, TPKCS12Free> p12(PKCS12_add_safes_ex(safes, 0, context, nullptr));
  if (!p12 || PKCS12_set_mac(p12.get(), pass, -1, nullptr, 0, PKCS12_DEFAULT_ITER, mac) != 1)
    return {};
  unsigned char* der = nullptr;
  int length = i2d_PKCS12(p12.get(), &der);
  if (length <= 0) return {};
  std::string result(reinterpret_cast<char*>(der), static_cast<std::size_t>(length));
  OPENSSL_free(der);
  return result;
}

// Takes a reference of its own, so the caller keeps and still frees the one it had.
TX509CRLRef ShareCRL(X509_CRL* crl) {
  if (!crl || X509_CRL_up_ref(crl) != 1) return nullptr;
  return TX509CRLRef(crl, X509_CRL_free);
}

TX509CRLRef LoadCRL(std::string_view bytes) {
  TPKILibraryScope scope;
  if (bytes.empty() || bytes.size() > 0x7FFFFFFF) return nullptr;
  X509_CRL* crl = nullptr;
  // A DER CRL begins with the byte 0x30, never with a dash, so two dashes are enough to tell PEM.
  if (bytes.starts_with("--")) {
    std::unique_ptr<BIO, TBioFree> bio(
        BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())));
    // With no callback, OpenSSL takes the last argument as the pass phrase itself and so never
    // prompts on the console.
    if (bio) crl = PEM_read_bio_X509_CRL(bio.get(), nullptr, nullptr, const_cast<char*>(""));
  } else {
    const auto* cursor = reinterpret_cast<const unsigned char*>(bytes.data());
    crl = d2i_X509_CRL(nullptr, &cursor, static_cast<long>(bytes.size()));
  }
  return crl ? TX509CRLRef(crl, X509_CRL_free) : nullptr;
}

std::vector<TX509CRLRef> ReadCRLFileText(std::string_view text, std::string* leftOut) {
  static constexpr std::string_view kEnd = "-----END X509 CRL-----";
  static constexpr std::string_view kBlanks = " \t\r\n";
  std::vector<TX509CRLRef> result;
  std::size_t unread = 0;  // pieces that hold no CRL that loads
  bool otherText = false;  // text outside the pieces' PEM blocks
  // Each round cuts the text after the next end marker, so one damaged CRL costs only its own
  // piece.
  for (std::size_t end = text.find(kEnd); end != std::string_view::npos; end = text.find(kEnd)) {
    std::string_view piece = text.substr(0, end + kEnd.size());
    text.remove_prefix(piece.size());
    std::size_t begin = piece.find("-----BEGIN");
    if (begin == std::string_view::npos) {
      ++unread;
      continue;
    }
    otherText =
        otherText || piece.substr(0, begin).find_first_not_of(kBlanks) != std::string_view::npos;
    if (TX509CRLRef crl = LoadCRL(piece.substr(begin)))
      result.push_back(std::move(crl));
    else
      ++unread;
  }
  otherText = otherText || text.find_first_not_of(kBlanks) != std::string_view::npos;
  if (leftOut) {
    // Stays empty when nothing was left out. Two unreadable pieces and a stray note give "2 pieces
    // that hold no CRL left out; text outside the CRLs left out".
    leftOut->clear();
    if (unread > 0) *leftOut = std::to_string(unread) + " pieces that hold no CRL left out";
    if (otherText)
      *leftOut += std::string(leftOut->empty() ? "" : "; ") + "text outside the CRLs left out";
  }
  return result;
}

std::string CRLToPEM(X509_CRL* crl) {
  std::unique_ptr<BIO, TBioFree> bio(BIO_new(BIO_s_mem()));
  if (!bio || !crl || PEM_write_bio_X509_CRL(bio.get(), crl) != 1) return {};
  char* data = nullptr;
  // The data belongs to the BIO, so it is copied into the result before the BIO is freed.
  long length = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<std::size_t>(length));
}

}  // namespace halyard

// The key ring's file formats: PKCS#12 of many certificates with their private keys, and the
// revocation-list file (PEM CRLs one after the other). All OpenSSL work of the key ring runs in
// the PKI's own library context, where the default and the legacy providers are loaded once, so
// key rings and site files protected with RC2-40 or 3DES still open.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "PKI/PKIKeyRingStorage.h"

typedef struct ossl_lib_ctx_st OSSL_LIB_CTX;
typedef struct X509_crl_st X509_CRL;

namespace halyard {

// The PKI's library context (default and legacy providers), made on first use, kept for the
// process.
OSSL_LIB_CTX* PKILibraryContext();

// Makes the PKI's library context the calling thread's default for the scope, so OpenSSL calls
// without a context argument (d2i, PEM readers, PKCS#12 decryption) find the legacy ciphers.
class TPKILibraryScope {
 public:
  TPKILibraryScope();
  ~TPKILibraryScope();
  TPKILibraryScope(const TPKILibraryScope&) = delete;
  TPKILibraryScope& operator=(const TPKILibraryScope&) = delete;

 private:
  OSSL_LIB_CTX* FPrevious;
};

// ---------------------------------------------------------------------------------------------
// PKCS#12

enum class TPKCS12ReadResult { Ok, NotPKCS12, BadPassword };

// Reads every certificate bag of `bytes` in order, each with the private key that belongs to it
// (by local key id, else by matching public key). A PKCS#12 without certificates reads as Ok
// with none. `withMac` (when given) tells whether the file carried its integrity check: without
// one the password is never checked, and a file with its bags in clear opens with any password.
TPKCS12ReadResult ReadPKCS12(std::string_view bytes, const std::string& password,
                             std::vector<TKeyRingCertRef>& certificates, bool* withMac = nullptr);

// How a written PKCS#12 is protected.
enum class TPKCS12Protection {
  // The key ring file: OpenSSL 3's default choice (PBES2 with PBKDF2 and AES-256-CBC for keys and
  // certificates, HMAC-SHA-256 for the integrity check).
  Current,
  // Exports for peers: keys with pbeWithSHAAnd3-KeyTripleDES-CBC, certificates with
  // pbeWithSHAAnd40BitRC2-CBC, HMAC-SHA-1 integrity check.
  Legacy,
};

// The PKCS#12 of `certificates` (keys where they have one); empty when OpenSSL fails.
std::string WritePKCS12(const std::vector<TKeyRingCertRef>& certificates,
                        const std::string& password, TPKCS12Protection protection);

// ---------------------------------------------------------------------------------------------
// Revocation lists

using TX509CRLRef = std::shared_ptr<X509_CRL>;

// A CRL that holds its own reference on `crl`.
TX509CRLRef ShareCRL(X509_CRL* crl);

// The CRLs of the CRL file's text: the text is cut after every "-----END X509 CRL-----"; each
// piece that loads as a PEM CRL is added in order; text after the last marker is ignored. With
// `leftOut`, why the reading did not take the whole text (a piece that holds no CRL that loads,
// text that is not blank outside the CRLs), empty when it did.
std::vector<TX509CRLRef> ReadCRLFileText(std::string_view text, std::string* leftOut = nullptr);

// A CRL from bytes: PEM when they start with "--", else DER; null when they do not load.
TX509CRLRef LoadCRL(std::string_view bytes);

// The PEM encoding of one CRL; empty on failure.
std::string CRLToPEM(X509_CRL* crl);

}  // namespace halyard

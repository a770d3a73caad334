// The certificate engine under the certificate stores: one certificate (with its private key when
// it has one), a certificate chain and an in-memory certificate store with PKCS#12 loading and
// chain validation, over OpenSSL 3. The stores of wltCertStorage hold these objects; callers reach
// them through asX509Certificate and asSBBCertStorage when an OpenSSL call needs them.
#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/DateUtils.h"
#include "wlt/ssl/wltTLSNames.h"

namespace halyard {

class TX509Chain;

// The security level set on every verification store and TLS context of this library (never taken
// from the system's openssl.cnf). Level 0 is the lowest at which a CA certificate signed with
// SHA-1 still verifies; peers of this program still present such chains. Level 0 also lets weak
// keys and MD5 through, so the verify callbacks refuse those themselves (X509WeaknessError).
inline constexpr int kwltSecurityLevel = 0;

// The smallest RSA key a verified certificate may have.
inline constexpr int kwltMinimumRSABits = 1024;

// Loads OpenSSL's default and legacy providers once (PKCS#12 files with RC2-40 and 3DES).
void wltLoadLegacyProvider();

// Whom a TLS validation checks the certificate for.
enum TSBHostRole : int { hrNone = 0, hrServer = 1, hrClient = 2, hrBoth = 3 };

// One certificate with its private key when it has one. A certificate that belongs to a chain
// knows it (Chain()); the chain owns it then.
class TX509Cert {
 public:
  TX509Cert() = default;
  // Takes a reference to `cert` and `key` (both may be null).
  TX509Cert(X509* cert, EVP_PKEY* key);
  ~TX509Cert();
  TX509Cert(const TX509Cert&) = delete;
  TX509Cert& operator=(const TX509Cert&) = delete;

  // DER or PEM (the first certificate of the text); false and empty on bad input.
  bool LoadFromBuffer(std::string_view bytes);
  // A new certificate with the same X.509 data and, with `copyKey`, the same private key.
  std::unique_ptr<TX509Cert> Clone(bool copyKey) const;
  // Replaces this certificate's data (and key when `copyKey`) with `source`'s.
  void Assign(const TX509Cert& source, bool copyKey);

  X509* Handle() const { return FCert; }
  EVP_PKEY* PrivateKey() const { return FKey; }
  bool Empty() const { return FCert == nullptr; }
  std::string DER() const;
  TX509Chain* Chain() const { return FChain; }
  void SetChain(TX509Chain* chain) { FChain = chain; }

  // Equal length, serial, dates, digest, issuer and subject of the encoded forms.
  bool Equals(const TX509Cert& other) const;
  std::string SubjectName() const;
  std::string IssuerName() const;
  // The key identifier of the subject key identifier extension (empty without one).
  std::string SKI() const;
  TDateTime ValidFrom() const;  // UTC
  TDateTime ValidTo() const;    // UTC
  bool SelfSigned() const;

 private:
  X509* FCert = nullptr;
  EVP_PKEY* FKey = nullptr;
  TX509Chain* FChain = nullptr;
};

// A certificate chain, leaf first; it owns its certificates.
class TX509Chain {
 public:
  // Adds a copy (with key) when it continues the chain: the first certificate, or one that issued
  // the last. Answers whether it was added.
  bool Add(const TX509Cert& cert);
  int Count() const { return static_cast<int>(FCerts.size()); }
  TX509Cert* Certificates(int index) const { return FCerts.at(index).get(); }

 private:
  std::vector<std::unique_ptr<TX509Cert>> FCerts;
};

// Outcome of a validation.
struct TX509Validation {
  int Validity = cvOk;
  TSBCertificateValidityReasons Reasons = 0;
};

// An in-memory store of certificates in index order.
class TX509Store {
 public:
  TX509Store() = default;
  virtual ~TX509Store() = default;
  TX509Store(const TX509Store&) = delete;
  TX509Store& operator=(const TX509Store&) = delete;

  void Add(const TX509Cert& cert, bool copyKey);
  void Clear() { FCerts.clear(); }
  int Count() const { return static_cast<int>(FCerts.size()); }
  TX509Cert* Certificates(int index) const;
  // The index of the certificate that issued `cert`, or -1.
  int GetIssuerCertificate(const TX509Cert& cert) const;
  // Adds the chain's certificates; the first (the end entity) only with `importEndEntity`.
  void ImportFrom(const TX509Chain& chain, bool importEndEntity);
  // PKCS#12: 0 on success, kPfxBadData for data that is no PKCS#12, kPfxBadPassword for a wrong
  // password, kPfxNoCertificates when it held none.
  int LoadFromBufferPFX(std::string_view bytes, const std::string& password);
  static constexpr int kPfxBadData = 0x2801;
  static constexpr int kPfxBadPassword = 0x2802;
  static constexpr int kPfxNoCertificates = 0x2803;

  // A new OpenSSL verification store with these certificates as trusted (and the system's CA
  // bundle with `trustSystem`), at kwltSecurityLevel. The caller frees it.
  X509_STORE* NewVerifyStore(bool trustSystem) const;

 private:
  std::vector<std::unique_ptr<TX509Cert>> FCerts;
};

// The system's CA bundle, read once at construction; read-only by use.
class TX509SystemStore : public TX509Store {
 public:
  TX509SystemStore();
};

// Validates `cert` (with the other certificates of its chain as intermediates) against `trusted`
// at `moment` (UTC; 0: now). With a host role of server, `domain` or `ip` (when not empty) must
// match the certificate. Never raises for a certificate that does not validate.
TX509Validation X509Validate(X509_STORE* trusted, const TX509Cert& cert, const std::string& domain,
                             const std::string& ip, TSBHostRole role, bool checkCADates,
                             TDateTime moment);

// For a verify callback: the weakness of the certificate the context is at, as OpenSSL's own
// error for it (X509_V_OK for none): an RSA key below kwltMinimumRSABits
// (X509_V_ERR_EE_KEY_TOO_SMALL at depth 0, else X509_V_ERR_CA_KEY_TOO_SMALL), or a signature
// made with MD5 (X509_V_ERR_CA_MD_TOO_WEAK). The self-signature of the certificate at the top of
// the chain is not judged: nothing relies on it.
int X509WeaknessError(X509_STORE_CTX* context);

// An OpenSSL verification error as the validity reason bits.
TSBCertificateValidityReasons X509ErrorToReasons(int error);

}  // namespace halyard

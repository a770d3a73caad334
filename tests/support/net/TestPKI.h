// The test PKI, made at test time with OpenSSL: nothing is committed. Certificates and keys live in
// memory (OpenSSL objects, PEM and DER) and as files in a scoped folder. The PKI issues add their
// variants here; there is no second test PKI.
#pragma once

#include <openssl/ocsp.h>
#include <openssl/x509.h>

#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/ScopedFolder.h"

namespace halyard::testnet {

struct TX509Free {
  void operator()(X509* cert) const { X509_free(cert); }
};
struct TKeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using TX509Ptr = std::unique_ptr<X509, TX509Free>;
using TKeyPtr = std::unique_ptr<EVP_PKEY, TKeyFree>;

// A certificate with its private key.
struct TTestCert {
  std::string Name;  // the file stem: "server" gives server.pem and server.key
  TX509Ptr Cert;
  TKeyPtr Key;
  std::string Pem() const;
  std::string Der() const;
  std::string KeyPem() const;
  std::string SerialHex() const;
};

enum class TPkcs12Cipher { AES256, LegacyRC2And3DES };

// A further certificate a test asks for: its common name, validity in days from now, CA or end
// entity, and the usages (client authentication unless told otherwise).
struct TTestCertRequest {
  std::string CommonName;
  long NotBeforeDays = -1;
  long NotAfterDays = 365;
  bool IsCA = false;
  std::string ExtendedKeyUsage = "clientAuth";
  std::string SubjectAltName{};
  std::time_t Base = 0;  // the days count from this moment; 0: now
  // A CA's extended key usages ("critical,1.2.3.4"); empty: none (ExtendedKeyUsage is for end
  // entities only).
  std::string CAExtendedKeyUsage{};
};
enum class TOcspCase { Good, Revoked, Unknown, BadSignature, NoEmbeddedCerts };
// When an OCSP response's entry was made and when the next is due, in seconds from now; no next
// update without NextUpdate.
struct TOcspTimes {
  long ThisUpdate = -60;
  std::optional<long> NextUpdate = 7 * 24 * 60 * 60;
};

class TTestPKI {
 public:
  // Makes every certificate, key, CRL and OCSP response and writes them to a new folder.
  TTestPKI();
  // One PKI for the process, made on first use (making it takes a moment).
  static TTestPKI& Shared();

  // Chain: Root (self-signed CA) -> Intermediate (CA) -> Server (localhost, 127.0.0.1, ::1),
  // Client (client authentication), Revoked (a server certificate listed in the intermediate's
  // CRL), OcspResponder (OCSP signing, issued by the intermediate).
  const TTestCert& Root() const { return *FRoot; }
  const TTestCert& Intermediate() const { return *FIntermediate; }
  const TTestCert& Server() const { return *FServer; }
  const TTestCert& Client() const { return *FClient; }
  const TTestCert& Revoked() const { return *FRevoked; }
  const TTestCert& OcspResponder() const { return *FOcspResponder; }
  // Faulty server certificates (all for localhost, 127.0.0.1 and ::1 unless said otherwise):
  const TTestCert& Expired() const { return *FExpired; }
  const TTestCert& NotYetValid() const { return *FNotYetValid; }
  const TTestCert& WrongName() const { return *FWrongName; }  // "wrong.example" only
  const TTestCert& UnknownRoot() const { return *FUnknownRoot; }
  const TTestCert& UnknownCAServer() const { return *FUnknownCAServer; }  // under UnknownRoot
  const TTestCert& SelfSigned() const { return *FSelfSigned; }
  const TTestCert& Sha1CA() const { return *FSha1CA; }  // a CA the root signed with SHA-1
  const TTestCert& Sha1CAServer() const { return *FSha1CAServer; }  // under Sha1CA

  // A new certificate (new key, new serial) for `request`, issued by `issuer` (null:
  // self-signed). Not written to the folder.
  static std::unique_ptr<TTestCert> IssueVariant(const TTestCertRequest& request,
                                                 const TTestCert* issuer);

  // PEM of the leaf followed by its issuers below the root.
  std::string ChainPem(const TTestCert& leaf) const;
  // PKCS#12 of the client certificate, its key and the intermediate and root.
  std::string Pkcs12(TPkcs12Cipher cipher, const std::string& password) const;
  static constexpr const char* kPkcs12Password = "test-p12-password";
  // DER CRLs: the intermediate's (listing Revoked) and the root's (empty).
  const std::string& IntermediateCrlDer() const { return FIntermediateCrl; }
  const std::string& RootCrlDer() const { return FRootCrl; }
  std::string IntermediateCrlPem() const;
  // A DER OCSP response about Server (Revoked for TOcspCase::Revoked), signed by OcspResponder.
  const std::string& OcspResponse(TOcspCase which) const;

  // Made on demand, issued by the intermediate, valid from `notBeforeSeconds` to
  // `notAfterSeconds` around now (for windows of hours): a server certificate (localhost,
  // 127.0.0.1, ::1) or an OCSP signing certificate.
  enum class TIssueKind { Server, OcspResponder };
  std::unique_ptr<TTestCert> IssueWindow(TIssueKind kind, const std::string& name,
                                         long notBeforeSeconds, long notAfterSeconds) const;
  // Made on demand: a server certificate (localhost, 127.0.0.1, ::1) with an RSA key of `bits`,
  // issued by the intermediate.
  std::unique_ptr<TTestCert> IssueRsaServer(const std::string& name, int bits) const;
  // A DER OCSP response giving `subject` (issued by the intermediate) the status of `which`
  // (Good, Revoked or Unknown), signed by `responder`, carrying the responder and the
  // intermediate, made and due at `times`.
  std::string OcspResponseFor(const TTestCert& subject, TOcspCase which,
                              const TTestCert& responder, const TOcspTimes& times = {}) const;

  // The folder with every file: <name>.pem, <name>.key, <name>-chain.pem, client-aes.p12,
  // client-legacy.p12, intermediate.crl, root.crl, ocsp-<case>.der.
  const std::string& Folder() const { return FFolder.Path(); }
  std::string File(const std::string& name) const { return FFolder.File(name); }

 private:
  std::string MakeOcsp(TOcspCase which) const;
  std::string MakeOcsp(const TTestCert& subject, TOcspCase which, const TTestCert& responder,
                       const TOcspTimes& times = {}) const;

  ScopedFolder FFolder;
  std::unique_ptr<TTestCert> FRoot, FIntermediate, FServer, FClient, FRevoked, FOcspResponder,
      FExpired, FNotYetValid, FWrongName, FUnknownRoot, FUnknownCAServer, FSelfSigned, FSha1CA,
      FSha1CAServer;
  std::vector<const TTestCert*> FAll;
  std::string FIntermediateCrl;
  std::string FRootCrl;
  std::vector<std::string> FOcsp;
};

// Loads OpenSSL's legacy provider (with the default one) once, so old PKCS#12 ciphers (RC2-40,
// 3DES) can be written and read. Answers whether it is available.
bool LoadLegacyProvider();

}  // namespace halyard::testnet

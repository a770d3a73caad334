// Certificates, CRLs and PKCS#12 files for the key-ring tests, made at test time with OpenSSL:
// chosen key usages and dates, a certificate renewed over an existing key pair, CRLs with chosen
// revoked entries and issue times (or a bad signature), and a key ring protected the old way
// (RC2-40 certificates, 3DES keys, SHA-1 integrity check).
#pragma once

#include <openssl/pkcs12.h>

#include <memory>
#include <string>
#include <vector>

#include "support/net/TestPKI.h"

namespace halyard::testnet {

struct TKeyringCertRequest {
  std::string CommonName;
  long NotBeforeDays = -1;
  long NotAfterDays = 365;
  bool IsCA = false;
  // OpenSSL's key-usage words ("digitalSignature,keyEncipherment"); empty: no key usage.
  std::string KeyUsage = "digitalSignature,keyEncipherment";
  // Issue over this certificate's key pair (a renewal) instead of a new key.
  const TTestCert* SameKeyAs = nullptr;
  const EVP_MD* Digest = nullptr;  // SHA-256 when null
  int RsaBits = 0;                 // an RSA key of these bits; P-256 when 0
};

// A certificate for `request`, issued by `issuer` (null: self-signed).
std::unique_ptr<TTestCert> IssueKeyringCert(const TKeyringCertRequest& request,
                                            const TTestCert* issuer);

// A DER CRL of `issuer` listing `revoked`, issued `issuedDaysAgo` days ago (a larger number is an
// older CRL) with the next update 30 days from now. With `signer`, signed by that key instead of
// the issuer's (a CRL with a bad signature).
std::string KeyringCrlDer(const TTestCert& issuer, const std::vector<const TTestCert*>& revoked,
                          long issuedDaysAgo = 1, const TTestCert* signer = nullptr);
std::string DerToPemCrl(const std::string& der);

// PKCS#12 of `certificates`, each with its key (where `withKeys`), protected with `password`.
// Legacy: certificates with pbeWithSHAAnd40BitRC2-CBC, keys with 3DES, SHA-1 integrity check
// (loads OpenSSL's legacy provider); otherwise OpenSSL's defaults. Keys and certificates are
// paired by local key ids unless `withKeyIds` is false (as some tools write them).
std::string KeyringPkcs12(const std::vector<const TTestCert*>& certificates,
                          const std::string& password, bool legacy, bool withKeys = true,
                          bool withKeyIds = true);

// The DER of `p12`, which it frees.
std::string Pkcs12Der(PKCS12* p12);

// PKCS#12 of `certificates` with their keys, every bag in clear and no integrity check: the
// kind of file any password opens.
std::string ClearPkcs12(const std::vector<const TTestCert*>& certificates);

// Certificates for the checks of key sizes and signature digests, made under `root`: an RSA CA
// (2048 bits) and a CA with a 768-bit RSA key, both issued by `root`, and leaves under them, each
// with whether it is too weak to rely on.
struct TStrengthCase {
  std::string Name;
  std::unique_ptr<TTestCert> Leaf;
  const TTestCert* Issuer;  // the intermediate between the leaf and `root`
  bool Weak;
};
struct TStrengthCases {
  std::unique_ptr<TTestCert> RsaCA;
  std::unique_ptr<TTestCert> WeakCA;
  std::vector<TStrengthCase> Cases;
};
// Leaves (RSA keys under the RSA CA, SHA-256 unless said): 512 and 768 bits (weak), 1024 and
// 2048 bits; signed with MD5 (weak) and with SHA-1; and one under the 768-bit CA (weak).
TStrengthCases StrengthCases(const TTestCert& root);

}  // namespace halyard::testnet

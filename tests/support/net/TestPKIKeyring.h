// Certificates, CRLs and PKCS#12 files for the key-ring tests, made at test time with OpenSSL:
// chosen key usages and dates, a certificate renewed over an existing key pair, CRLs with chosen
// revoked entries and issue times (or a bad signature), and a key ring protected the old way
// (RC2-40 certificates, 3DES keys, SHA-1 integrity check).
#pragma once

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

}  // namespace halyard::testnet

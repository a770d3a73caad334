// Certificates and revocation lists with chosen fields (key kind, digest, version, serial, dates,
// extensions written in OpenSSL's configuration syntax), made at test time for the tests of the
// certificate and CRL display texts and of smart-card tokens.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "support/net/TestPKI.h"

namespace halyard::testnet {

enum class TFieldsKey { RSA, RSAPSS, DSA, EC };

struct TFieldsCertRequest {
  // Subject attributes in order (short names).
  std::vector<std::pair<std::string, std::string>> Subject = {
      {"C", "AU"}, {"O", "Halyard Fields"}, {"CN", "Fields Test"}};
  TFieldsKey Key = TFieldsKey::RSA;
  std::string Digest = "SHA256";
  long Version = 3;  // 1, 2 or 3
  std::string SerialHex = "01A2";
  std::string NotBefore = "20240105030405Z";  // ASN.1 time text
  std::string NotAfter = "20340607080910Z";
  // Lines of the extension section, in OpenSSL's configuration syntax; further sections that
  // the lines name with "@" follow in ExtraSections.
  std::string Extensions;
  std::string ExtraSections;
};

// The certificate of `request`, issued by `issuer` (null: self-signed). Keys of one kind are made
// once per process and shared.
TTestCert MakeFieldsCert(const TFieldsCertRequest& request, const TTestCert* issuer = nullptr);

struct TFieldsCrlEntry {
  std::string SerialHex;
  std::string RevokedAt;  // ASN.1 time text
};

struct TFieldsCrlRequest {
  std::string LastUpdate = "20250102030405Z";
  std::string NextUpdate = "20250202030405Z";  // empty: none
  std::vector<TFieldsCrlEntry> Revoked;
};

// A DER CRL of `request` signed by `issuer` with SHA-256.
std::string MakeFieldsCrlDer(const TFieldsCrlRequest& request, const TTestCert& issuer);

// The `digest` ("MD5", "SHA1" ...) of `bytes` as lower-case hex pairs joined by ":".
std::string DigestPairs(const std::string& bytes, const char* digest);

}  // namespace halyard::testnet

// Signed release packages made in the test: a package PKI under its own root (signers with and
// without the package-signing key purpose, expired, revoked, CA-flagged and self-signed ones, a
// timestamp authority), detached CMS signatures with chosen signing times and timestamps, CRLs,
// and zip archives of named entries.
#pragma once

#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/net/TestPKI.h"

namespace halyard::testnet {

// The package PKI, made once per process.
struct TPackagePKI {
  std::unique_ptr<TTestCert> Root;          // self-signed, the trust anchor
  std::unique_ptr<TTestCert> Intermediate;  // CA with the package-signing purpose
  std::unique_ptr<TTestCert> PlainIntermediate;  // CA without it
  std::unique_ptr<TTestCert> Signer;        // under Intermediate
  std::unique_ptr<TTestCert> PlainSigner;   // under PlainIntermediate
  std::unique_ptr<TTestCert> ExpiredSigner;  // valid from 30 to 1 days ago
  std::unique_ptr<TTestCert> RevokedSigner;  // listed in RevokingCrl
  std::unique_ptr<TTestCert> CASigner;       // a CA certificate with the purpose
  std::unique_ptr<TTestCert> SelfSigner;     // self-signed, with the purpose
  std::unique_ptr<TTestCert> OtherRoot;      // a root the package does not trust
  std::unique_ptr<TTestCert> OtherSigner;    // under OtherRoot, with the purpose
  std::unique_ptr<TTestCert> TimestampRoot;  // trusted for timestamps through the seam
  std::unique_ptr<TTestCert> TimestampAuthority;  // critical timeStamping, under TimestampRoot
  std::string RootCrl;          // the root's CRL (empty)
  std::string IntermediateCrl;  // the intermediate's CRL, listing RevokedSigner
  std::string StaleIntermediateCrl;  // the same, its next update passed
  std::string PlainIntermediateCrl;

  static const TPackagePKI& Shared();
};

struct TSignatureRequest {
  const TTestCert* Signer = nullptr;
  std::vector<const TTestCert*> Carried;  // intermediates put into the signature
  std::optional<std::time_t> SigningTime;  // the signer's own statement; none: now
  std::optional<std::time_t> TimestampAt;  // a token from the test authority made at that time
  bool Corrupt = false;                    // one byte of the signature value flipped
};

// DER of a detached CMS SignedData over `content`.
std::string SignDetached(const std::string& content, const TSignatureRequest& request);

// A zip archive of the entries, in order, with the names as given (backslashes kept).
std::string ZipOf(const std::vector<std::pair<std::string, std::string>>& entries);

// The usual entries of a good package: "META" with one section per payload (its SHA256 and the
// client metadata of `extraMeta`), the payloads under "FILES\", and the package CRLs.
struct TPackageContent {
  std::string Manifest;
  std::vector<std::pair<std::string, std::string>> Files;  // path below FILES\ -> bytes
};
TPackageContent PackageWithFile(const std::string& path, const std::string& bytes,
                                const std::string& extraMeta = "");

// The lower-case hex SHA-256 of `bytes`.
std::string Sha256Hex(const std::string& bytes);

}  // namespace halyard::testnet

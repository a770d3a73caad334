// What a release package must chain to: the package root certificate built into the program,
// the key purpose of package signers, and the authorities trusted for timestamps and CRLs.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ebInterface.h"

namespace halyard {

class IwltCertStorage;

// The package root (DER) the build was configured with (HALYARD_PACKAGE_ROOT_CERT); empty when
// the build names none, and then no package verifies.
std::string PackageRootCertificate();
// Replaces the built-in root for this process (tests make their own package PKI); empty restores
// the built-in one.
void SetPackageRootCertificate(std::string der);
// The dotted object identifier every package-signing certificate below the root lists among its
// extended key usages (HALYARD_PACKAGE_SIGNING_OID).
std::string PackageSigningKeyPurpose();

// A new in-memory storage holding only the package root certificate.
TRef<IwltCertStorage> CreatePackageTrustStorage();

// Where the verification finds the certificates that may sign timestamps (besides the system CA
// bundle) and the CRLs it checks (besides those the package carries), each as DER texts. The
// program's default takes the PKI's trusted CA certificates and its CRL store; tests set their
// own. Null restores the default.
struct TPackageTrustSources {
  std::function<std::vector<std::string>()> TimestampAuthorities;
  std::function<std::vector<std::string>()> RevocationLists;
};
void SetPackageTrustSources(TPackageTrustSources sources);
TPackageTrustSources PackageTrustSources();

}  // namespace halyard

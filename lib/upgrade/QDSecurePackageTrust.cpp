// The package root and key purpose fixed at configure time, and the trust sources of the
// verification.
#include "upgrade/QDSecurePackageTrust.h"

#include <mutex>

#include "PKI/PKICRL.h"
#include "PKI/PKIGlobal.h"
#include "PKI/PKITrustedCerts.h"
#include "PKI/IPKI.h"
#include "wlt/wltCertStorage.h"
#include "wlt/wltX509.h"
#include "core/Exception.h"

#ifndef HALYARD_PACKAGE_SIGNING_OID
#error "HALYARD_PACKAGE_SIGNING_OID is defined by lib/upgrade/CMakeLists.txt"
#endif

namespace halyard {

std::string_view PackageRootCertificateBytes();

namespace {

std::vector<std::string> PKITrustedCertificates() {
  std::vector<std::string> found;
  try {
    AddTrustedCertificates(
        [&](const std::uint8_t* data, std::size_t lastByteIndex, TPKI_KeyringSecurity_Options) {
          found.emplace_back(reinterpret_cast<const char*>(data), lastByteIndex + 1);
        },
        nullptr);
  } catch (...) {
    PassOnOutOfMemory();
    // A table that cannot be read trusts nothing more than the system bundle.
  }
  return found;
}

std::vector<std::string> PKIRevocationLists() {
  std::vector<std::string> found;
  try {
    TPKILockBracket lock;
    TRef<IPKI> pki = GetPKI();
    if (!pki) return found;
    TRef<IPKICRLs> crls = pki->CRLs();
    for (int index = 0; crls && index < crls->Count(); ++index) {
      auto* crl = dynamic_cast<TPKICRL*>(crls->GetCRL(index).get());
      if (crl == nullptr || crl->Handle() == nullptr) continue;
      unsigned char* der = nullptr;
      const int length = i2d_X509_CRL(crl->Handle(), &der);
      if (length > 0) found.emplace_back(reinterpret_cast<const char*>(der), length);
      OPENSSL_free(der);
    }
  } catch (...) {
    PassOnOutOfMemory();
    // Without a PKI service only the package's own CRLs are checked.
  }
  return found;
}

TPackageTrustSources DefaultSources() {
  return {PKITrustedCertificates, PKIRevocationLists};
}

std::mutex& SourcesLock() {
  static std::mutex lock;
  return lock;
}

TPackageTrustSources& Sources() {
  static TPackageTrustSources sources = DefaultSources();
  return sources;
}

std::string& ReplacedRoot() {
  static std::string root;
  return root;
}

}  // namespace

std::string PackageRootCertificate() {
  std::lock_guard<std::mutex> guard(SourcesLock());
  return ReplacedRoot().empty() ? std::string(PackageRootCertificateBytes()) : ReplacedRoot();
}

void SetPackageRootCertificate(std::string der) {
  std::lock_guard<std::mutex> guard(SourcesLock());
  ReplacedRoot() = std::move(der);
}

std::string PackageSigningKeyPurpose() {
  return HALYARD_PACKAGE_SIGNING_OID;
}

TRef<IwltCertStorage> CreatePackageTrustStorage() {
  TRef<IwltCertStorage> storage = MakeRef<TwltInternalMemoryCertStorage>();
  const std::string root = PackageRootCertificate();
  if (!root.empty()) {
    TX509Cert certificate;
    if (certificate.LoadFromBuffer(root)) storage->Add(certificate, false);
  }
  return storage;
}

void SetPackageTrustSources(TPackageTrustSources sources) {
  std::lock_guard<std::mutex> guard(SourcesLock());
  Sources() = sources.TimestampAuthorities || sources.RevocationLists ? std::move(sources)
                                                                      : DefaultSources();
}

TPackageTrustSources PackageTrustSources() {
  std::lock_guard<std::mutex> guard(SourcesLock());
  return Sources();
}

}  // namespace halyard

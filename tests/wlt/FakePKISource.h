// A PKI certificate source over test certificates, for the tests of the TLS client certificate
// loader and of the TLS users that take certificates from the PKI.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "support/net/TestPKI.h"
#include "wlt/WltExceptions.h"
#include "wlt/wltPKISource.h"

namespace halyard {

class TFakePKIEntry : public TebInterfacedObject, public virtual IPKICertificateEntry {
 public:
  // `withKey`: the entry holds the certificate's private key.
  TFakePKIEntry(const testnet::TTestCert& cert, bool withKey, bool isCA)
      : FCert(cert.Cert.get(), withKey ? cert.Key.get() : nullptr),
        FIsCA(isCA),
        FCommonName(CommonNameOf(cert.Cert.get())) {}

  std::string CommonName() override { return FCommonName; }
  std::string IsCACertificate() override { return FIsCA ? "Yes" : "No"; }
  bool HasPrivateKey() override { return FCert.PrivateKey() != nullptr; }
  std::string DER() override {
    if (BadData) return "not a certificate";
    return FCert.DER();
  }
  TRef<IwltX509Certificate> CertificateWithKey() override {
    if (KeyUnavailable) return nullptr;
    return MakeRef<TwltInternalX509Certificate>(&FCert);
  }

  bool BadData = false;         // DER gives bytes that are no certificate
  bool KeyUnavailable = false;  // CertificateWithKey gives nothing

  static std::string CommonNameOf(X509* cert) {
    char text[256] = {};
    X509_NAME_get_text_by_NID(X509_get_subject_name(cert), NID_commonName, text, sizeof text);
    return text;
  }

 private:
  TX509Cert FCert;
  bool FIsCA;
  std::string FCommonName;
};

class TFakePKISource : public TebInterfacedObject, public virtual IPKICertificateSource {
 public:
  TRef<TFakePKIEntry> Add(const testnet::TTestCert& cert, bool withKey = true, bool isCA = false) {
    TRef<TFakePKIEntry> entry = MakeRef<TFakePKIEntry>(cert, withKey, isCA);
    Entries.push_back(entry);
    return entry;
  }

  std::vector<TRef<IPKICertificateEntry>> GetCertificates(TPKICertificateType type) override {
    ++Listings;
    LastType = type;
    if (FailListing) throw EwltException("the key ring cannot be read");
    return {Entries.begin(), Entries.end()};
  }
  std::string DefaultKeyName() override { return DefaultKey; }
  void AddCACertificatesTo(const TRef<IwltCertStorage>& storage) override {
    ++CAAdds;
    for (const TRef<TFakePKIEntry>& entry : Entries) {
      if (entry->IsCACertificate() != "Yes") continue;
      TX509Cert cert;
      cert.LoadFromBuffer(entry->DER());
      storage->Add(cert, false);
    }
  }

  std::vector<TRef<TFakePKIEntry>> Entries;
  std::string DefaultKey;
  bool FailListing = false;
  std::atomic<int> Listings{0};
  std::atomic<int> CAAdds{0};
  TPKICertificateType LastType = TPKICertificateType::ctAll;
};

// Installs a source for the scope of a test and removes it after.
class TScopedPKISource {
 public:
  explicit TScopedPKISource(TRef<IPKICertificateSource> source) {
    SetPKICertificateSourceAccessor([source] { return source; });
  }
  ~TScopedPKISource() { SetPKICertificateSourceAccessor(nullptr); }
  TScopedPKISource(const TScopedPKISource&) = delete;
  TScopedPKISource& operator=(const TScopedPKISource&) = delete;
};

}  // namespace halyard

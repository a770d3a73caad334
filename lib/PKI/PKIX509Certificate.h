// A certificate object over an OpenSSL X509, shared by reference count (never copied per
// look-up), and the certificate-type test that GetCertificates and the look-ups apply.
#pragma once

#include <memory>
#include <string>

#include "PKI/PKIObjects.h"

typedef struct x509_st X509;

namespace halyard {

class TX509Cert;

// Whether `certificate` is of `certType` (see TCertificateType).
bool CertificateMatchesType(X509* certificate, TCertificateType certType);

// The distinguished name in the program's comma form: OpenSSL's slash form without its leading
// slash and with every further slash turned into a comma ("C=AU,O=Clinic,CN=Jo").
std::string PKICommaName(const std::string& slashName);

class TPKIX509Certificate : public TebInterfacedObject, public virtual IPKICertificate {
 public:
  // Takes a reference to `certificate`; `hasPrivateKey` says whether a key belongs to it.
  TPKIX509Certificate(X509* certificate, bool hasPrivateKey);
  ~TPKIX509Certificate() override;

  X509* Handle() const;

  void* PsiObject() override { return nullptr; }
  std::string EMail_Address() override;
  std::string Encryption_Algorithm() override;
  std::string IsCACertificate() override;
  std::string Issuer() override;
  std::string Key_Usage() override;
  std::string Key_Usage_Hex() override;
  std::string Cert_Location() override { return "Store"; }
  std::string MD5_Fingerprint() override;
  std::string Not_After() override;
  std::string Not_Before() override;
  std::string Policy() override;
  std::string SerialNumber() override;
  std::string SHA1_Fingerprint() override;
  std::string Signature_Algorithm() override;
  std::string Subject() override;
  void ValueList(TStringList& list) override;
  std::string Version() override;
  std::string CommonName() override;
  std::vector<std::uint8_t> EncodedBytes() override;
  std::string IssuerName() override;
  double NotAfter() override;
  double NotBefore() override;
  bool IsPrivateKeyAvailable() override { return FHasPrivateKey; }
  std::string PKIKeyID() override;
  std::string PersonName() override;
  std::string State() override;
  std::string Organisation() override;

 private:
  TPKINameManager& Name();

  std::unique_ptr<TX509Cert> FCert;
  bool FHasPrivateKey;
  TRef<TPKINameManager> FName;
};

}  // namespace halyard

// The key operations of the PKI component as the forms, the encryption engine, the signers and the
// configuration frames see them; the PKI component (PKI/PKIComponent.h) and the remote PKI store
// implement them.
#pragma once

#include <string>

#include "PKI/IPKI.h"

namespace halyard {

class IPKIKeys : public virtual IPKICertificatesAccess {
 public:
  using IPKICertificatesAccess::ExportCertificate;
  using IPKICertificatesAccess::ExportP12;
  using IPKICertificatesAccess::GetCertificates;

  virtual void OpenStore(const std::string& fileName, const std::string& password) = 0;
  virtual TRef<IPKICRLs> CRLs() = 0;
  // True when one or more security tokens are present; their number in `tokenCount`.
  virtual bool TokensAvailable(int& tokenCount) = 0;
  virtual int TokenCount() = 0;
  virtual void DeleteCertificate(const TRef<IPKICertificate>& certificate) = 0;
  virtual bool FindCertificate(const std::string& commonName, TCertificateType certType,
                               TRef<IPKICertificate>& certificate) = 0;
  virtual std::string GetDefaultKeyName() = 0;
  virtual TRef<IPKIModules> GetModules() = 0;
  virtual TRef<IPKISession> GetSession() = 0;
  virtual TRef<IPKIStore> GetStore() = 0;
  virtual TRef<IPKITokens> GetTokens() = 0;
  virtual void ImportCRL(const TPKIBytes& crl) = 0;
  // DER or PEM text.
  virtual void ImportCertificateintoStore(const std::string& certificate,
                                          TPKI_KeyringSecurity_Options options) = 0;
  virtual void ImportCertificateintoStore(const TPKIBytes& der,
                                          TPKI_KeyringSecurity_Options options) = 0;
  virtual void KeyList(TKeyType keyType, TStringList& list) = 0;
  virtual void SetDefaultKeyName(const std::string& value) = 0;
  virtual TRef<IPKIToken> TokenByName(const std::string& commonName) = 0;
  virtual bool FindCRL(const std::string& commonName) = 0;
  virtual void ChangeTokenPassword(int tokenIndex) = 0;
  virtual TRef<IPKICertificateVerification> VerifyCertificate(
      const TRef<IPKICertificate>& certificate) = 0;
  virtual bool VerifyCertificateFast(const TRef<IPKICertificate>& certificate) = 0;
  virtual std::string ExportPrivateKeyAsPEM(const TRef<IPKICertificate>& certificate,
                                            const std::string& passPhrase) = 0;
  // `certificates` becomes a new free-standing list that the look-up fills (never null).
  virtual bool FindCertificates(const std::string& commonName, TCertificateType certType,
                                TRef<IPKICertificateList>& certificates) = 0;
  virtual void ImportCertificateintoStore(X509* certificate,
                                          TPKI_KeyringSecurity_Options options) = 0;
  virtual void ImportP12IntoStore(const TPKIBytes& derP12, const std::string& password,
                                  TPKI_KeyringSecurity_Options options) = 0;
  virtual bool LoadCertificatesFromLDAP(const std::string& commonName) = 0;
  virtual TRef<IPKIToken> TokenBySerialNumber(const std::string& serialNumber) = 0;
  virtual std::string TokenLabeltoCommonName(const std::string& label,
                                             const std::string& tokenSerialNumber) = 0;
  virtual bool VerifyCertificateFastAndIgnoreExpiredCRLandCert(
      const TRef<IPKICertificate>& certificate) = 0;
};

// A PKI service that changes a token's pass phrase given the old and the new one.
class IPKITokenPassPhrase : public virtual IInterface {
 public:
  virtual void ChangeTokenPassPhrase(int tokenIndex, const std::string& oldPassPhrase,
                                     const std::string& newPassPhrase) = 0;
};

}  // namespace halyard

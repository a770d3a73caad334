// The read-only system PKI: the certificates of the machine's trust store (OpenSSL's default
// certificate file and hashed folder, from ca-certificates) served through the PKI service
// interfaces. It only lists: GetCertificates gives the trust store's certificates of a type, and
// KeyList(ktSecret) adds nothing, as the system store holds no personal keys on this platform
// (client certificates come from the key ring and PKCS#12 files). Every other operation raises
// ENotSupportedException "Not supported", clearing its output arguments first.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "PKI/IPKI.h"

namespace halyard {

struct TX509Free {
  void operator()(X509* certificate) const;
};
using TX509Owned = std::unique_ptr<X509, TX509Free>;

// The certificates of a storage, in storage order.
using TSystemCertStorage = std::vector<TX509Owned>;

inline constexpr const char* kPKINotSupported = "Not supported";

class TSystemPKI : public TebInterfacedObject, public virtual IPKI {
 public:
  // The certificates of the system trust store: first those of the certificate file, then those
  // of the hashed folder ("<8 hex digits>.<n>" names, in name order) not already listed. The
  // SSL_CERT_FILE and SSL_CERT_DIR variables move them, as they do for OpenSSL itself. A
  // missing file or folder adds nothing; unreadable entries are skipped.
  virtual TSystemCertStorage SystemStorage();

  std::vector<std::uint8_t> ExportCertificate(const TRef<IPKICertificate>& certificate) override;
  void ExportCertificate(const TRef<IPKICertificate>& certificate,
                         const std::string& fileName) override;
  std::vector<std::uint8_t> ExportP12(const TRef<IPKICertificate>& certificate,
                                      const std::string& password) override;
  TRef<IPKICertificates> GetCertificates(TCertificateType certType) override;
  TRef<IPKISession> Session() override;
  void OpenKeyRing(const std::string& fileName, const std::string& password) override;
  TRef<IPKIStore> Store() override;
  TRef<IPKIModules> Modules() override;
  TRef<IPKITokens> Tokens() override;
  std::string DecryptMessage(const std::string& message, TStringList& attributes,
                             TPKI_Options options) override;
  std::string EncryptMessage(const std::string& message, const TRef<IPKICertificate>& recipient,
                             const TRef<IPKICertificate>& signingCert) override;
  std::string MimeEncode(const TRef<IPKIMimeMessage>& message) override;
  TRef<IPKIMimeMessage> NewMimeMessage() override;
  void CreateKeyRing(const std::string& fileName, const std::string& password) override;
  bool FindCertificate(const std::string& commonName, TCertificateType certType,
                       TRef<IPKICertificate>& certificate) override;
  TPKIBytes EncryptMessage(const TPKIBytes& message, const TRef<IPKICertificates>& recipients,
                           const TRef<IPKICertificate>& signingCert) override;
  std::string EncryptMessage(const std::string& message, const TRef<IPKICertificates>& recipients,
                             const TRef<IPKICertificate>& signingCert) override;
  std::string EncryptString(const std::string& input, const std::string& recipient,
                            const std::string& signingKey) override;
  std::string EncryptString(const std::string& input, const TStringList& recipients,
                            const std::string& signingKey) override;
  void KeyList(TKeyType keyType, TStringList& list) override;
  void AddAvailableModules() override;
  void ChangeTokenPassword(int tokenIndex) override;
  void DecodeSignedString() override;
  void MimeDecode(const std::string& message, TRef<IPKIMimeResult>& result) override;
  std::string SignDetachedString(const std::string& message,
                                 const TRef<IPKICertificate>& certificate) override;
  TPKIBytes SignDetached(const TPKIBytes& message,
                         const TRef<IPKICertificate>& certificate) override;
  std::string SignMessage(const std::string& message,
                          const TRef<IPKICertificate>& certificate) override;
  TPKIBytes SignMessage(const TPKIBytes& message,
                        const TRef<IPKICertificate>& certificate) override;
  void SignatureCheck(const TPKIBytes& message, const TPKIBytes& signature,
                      TStringList& attributes) override;
  bool SignatureOK(const TPKIBytes& message, const TPKIBytes& signature,
                   TRef<IPKICertificate>& signer, double& signingTime) override;
  int PollTokens() override;
  void DeleteCertificate(const TRef<IPKICertificate>& certificate) override;
  void ImportCertificateintoStore(const std::string& certificate,
                                  TPKI_KeyringSecurity_Options options) override;
  void ImportCRL(const TPKIBytes& crl) override;
  void ImportP12IntoStore(const TPKIBytes& derP12, const std::string& password,
                          TPKI_KeyringSecurity_Options options) override;
  TRef<IPKIToken> TokenByName(const std::string& commonName) override;
  std::string DefaultKeyName() override;
  void SetDefaultKeyName(const std::string& value) override;
  TRef<IPKICRLs> CRLs() override;
  bool FindCRL(const std::string& commonName) override;
  void InitializeKeyRing() override;
  TRef<IPKICertificateVerification> VerifyCertificate(
      const TRef<IPKICertificate>& certificate) override;
  bool VerifyCertificateFast(const TRef<IPKICertificate>& certificate) override;
  void DecryptOutLookMessage(const std::string& message, TRef<IPKIMimeResult>& result) override;
  std::string DecryptString(const std::string& input, TRef<IPKIName>& signer, bool requireSignature,
                            TPKI_Options options) override;
  TPKIBytes DecryptString(const TPKIBytes& input, TRef<IPKIName>& signer, bool requireSignature,
                          TPKI_Options options) override;
  TPKIBytes EncryptString(const TPKIBytes& input, const std::string& recipient,
                          const std::string& signingKey) override;
  TPKIBytes EncryptString(const TPKIBytes& input, const TStringList& recipients,
                          const std::string& signingKey) override;
  TPKIBytes EncryptMessage(const TPKIBytes& message, const TRef<IPKICertificate>& recipient,
                           const TRef<IPKICertificate>& signingCert) override;
  std::string ExportPrivateKeyAsPEM(const TRef<IPKICertificate>& certificate,
                                    const std::string& passPhrase) override;
  bool FindCertificates(const std::string& commonName, TCertificateType certType,
                        const TRef<IPKICertificateList>& certificates) override;
  TRef<IebObservers> Observers() override;
  void SetObservers(const TRef<IebObservers>& value) override;
  void ImportCertificateintoStore(const TPKIBytes& der,
                                  TPKI_KeyringSecurity_Options options) override;
  void ImportCertificateintoStore(X509* certificate, TPKI_KeyringSecurity_Options options) override;
  void ImportFromPKI(const TRef<IPKI>& source) override;
  void BackupKeyRing(const std::string& backupFolder) override;
  bool IsAvailable() override;
  TRef<IPKIToken> TokenBySerialNumber(const std::string& serialNumber) override;
  bool VerifyCertificateFastAndIgnoreExpiredCRLandCert(
      const TRef<IPKICertificate>& certificate) override;

 protected:
  [[noreturn]] static void RaiseNotSupported();
};

}  // namespace halyard

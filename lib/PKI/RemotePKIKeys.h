// The key ring of a messaging server, reached through "IPKIKEYS" stored-procedure calls: the
// configuration frames hand it to the key manager when they edit a server's settings, so the same
// screens list, import and delete that server's certificates. Certificates travel as transport
// strings ("HAS_PRIVATE" or nothing, ";", base64 of the DER bytes). Token, session and
// verification operations make no sense at a distance and raise before anything is sent.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PKI/IPKIKeys.h"
#include "PKI/PKIX509Certificate.h"

namespace halyard {

inline constexpr const char* kRemotePKIQueryTag = "IPKIKEYS";
inline constexpr const char* kRemotePKITriggerEvent = "Z01";
inline constexpr const char* kRemotePKIHasPrivate = "HAS_PRIVATE";
inline constexpr const char* kInvalidCertificateBuffer = "Invalidate certificate buffer";
inline constexpr const char* kRemoteStoreFilename = "Filename Not Disclosed";
inline constexpr const char* kRemotePasswordNeedsConfidentialChannel =
    "Passwords are not sent over an unencrypted connection";

// A certificate rebuilt from a transport string; whether a private key belongs to it is what the
// server said, not what the certificate data holds.
class TRemotePKICertificate : public TPKIX509Certificate {
 public:
  // Raises Exception "Invalidate certificate buffer" for a text without ";", the decoder's error
  // for bad base64 and EPKIException code 4 for bytes that are no certificate.
  static TRef<TRemotePKICertificate> CreateFromTransportString(const std::string& transport);

  TRemotePKICertificate(X509* certificate, bool isPrivateKeyAvailable);
};

// The transport string of `certificate`.
std::string CertificateToTransportString(const TRef<IPKICertificate>& certificate);
// The certificate of a transport string.
TRef<IPKICertificate> TransportStringToCertificate(const std::string& transport);

// Wire forms: the names of the options' members in ordinal order joined by ","; the name of a
// certificate kind ("ctAll", "ctSigning", ...).
std::string KeyringSecurityOptionsText(TPKI_KeyringSecurity_Options options);
std::string CertificateTypeName(TCertificateType certType);

// Whether a password or a private key may be sent to a server: by default
// ServerConnectionIsConfidential. Null restores the default (tests).
using TRemotePKIChannelCheck = std::function<bool(const std::string& serverName)>;
void SetRemotePKIChannelCheck(TRemotePKIChannelCheck check);

class TRemotePKIStore : public TebInterfacedObject, public virtual IPKIStore {
 public:
  TRemotePKIStore();
  ~TRemotePKIStore() override;
  void* PsiObject() override { return nullptr; }
  std::string Filename() override { return kRemoteStoreFilename; }
  void ValueList(TStringList& list) override;

 private:
  std::unique_ptr<TStringList> FValueList;
};

class TRemotePKITokens : public TebInterfacedObject, public virtual IPKITokens {
 public:
  TRef<IPKIToken> GetToken(int index) override;
  int Count() override { return 0; }
};

class TRemotePKIModules : public TebInterfacedObject, public virtual IPKIModules {
 public:
  TRef<IPKIModule> GetModule(int index) override;
  int Count() override { return 0; }
};

class TRemotePKIKeys : public TebInterfacedObject, public virtual IPKIKeys {
 public:
  explicit TRemotePKIKeys(std::string serverName);
  ~TRemotePKIKeys() override;

  const std::string& ServerName() const { return FServerName; }

  // ---- IPKICertificatesAccess
  std::vector<std::uint8_t> ExportCertificate(const TRef<IPKICertificate>& certificate) override;
  void ExportCertificate(const TRef<IPKICertificate>& certificate,
                         const std::string& fileName) override;
  std::vector<std::uint8_t> ExportP12(const TRef<IPKICertificate>& certificate,
                                      const std::string& password) override;
  TRef<IPKICertificates> GetCertificates(TCertificateType certType) override;

  // ---- IPKIKeys
  void OpenStore(const std::string& fileName, const std::string& password) override;
  TRef<IPKICRLs> CRLs() override;
  bool TokensAvailable(int& tokenCount) override;
  int TokenCount() override { return 0; }
  void DeleteCertificate(const TRef<IPKICertificate>& certificate) override;
  bool FindCertificate(const std::string& commonName, TCertificateType certType,
                       TRef<IPKICertificate>& certificate) override;
  std::string GetDefaultKeyName() override;
  TRef<IPKIModules> GetModules() override;
  TRef<IPKISession> GetSession() override;
  TRef<IPKIStore> GetStore() override;
  TRef<IPKITokens> GetTokens() override;
  void ImportCRL(const TPKIBytes& crl) override;
  void ImportCertificateintoStore(const std::string& certificate,
                                  TPKI_KeyringSecurity_Options options) override;
  void ImportCertificateintoStore(const TPKIBytes& der,
                                  TPKI_KeyringSecurity_Options options) override;
  void KeyList(TKeyType keyType, TStringList& list) override;
  void SetDefaultKeyName(const std::string& value) override;
  TRef<IPKIToken> TokenByName(const std::string& commonName) override;
  bool FindCRL(const std::string& commonName) override;
  void ChangeTokenPassword(int tokenIndex) override;
  TRef<IPKICertificateVerification> VerifyCertificate(
      const TRef<IPKICertificate>& certificate) override;
  bool VerifyCertificateFast(const TRef<IPKICertificate>& certificate) override;
  std::string ExportPrivateKeyAsPEM(const TRef<IPKICertificate>& certificate,
                                    const std::string& passPhrase) override;
  bool FindCertificates(const std::string& commonName, TCertificateType certType,
                        TRef<IPKICertificateList>& certificates) override;
  // Sent as "ImportCertificateIntoStore2". An X509 carries no private key, so "Key" is empty.
  void ImportCertificateintoStore(X509* certificate,
                                  TPKI_KeyringSecurity_Options options) override;
  void ImportP12IntoStore(const TPKIBytes& derP12, const std::string& password,
                          TPKI_KeyringSecurity_Options options) override;
  bool LoadCertificatesFromLDAP(const std::string& commonName) override;
  TRef<IPKIToken> TokenBySerialNumber(const std::string& serialNumber) override;
  std::string TokenLabeltoCommonName(const std::string& label,
                                     const std::string& tokenSerialNumber) override;
  bool VerifyCertificateFastAndIgnoreExpiredCRLandCert(
      const TRef<IPKICertificate>& certificate) override;

 private:
  // The first field of every reply row of `procedure` called with `params` (name, value pairs).
  std::vector<std::string> Call(const std::string& procedure,
                                const std::vector<std::pair<std::string, std::string>>& params);
  // Refuses to send a secret over a connection that neither enciphers nor uses TLS.
  void RequireConfidentialChannel() const;

  std::string FServerName;
};

}  // namespace halyard

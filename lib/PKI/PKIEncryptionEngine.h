// The encryption engines of the PKI kinds: HL7 messages enciphered for the recipient's
// certificates and signed with the sender's through the process-wide PKI, their replies
// deciphered with the signer named, and the PKI and S/MIME envelopes of e-mail destinations.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "encrypt/EncryptionEngineIntf.h"

namespace halyard {

inline constexpr const char* kPKIEngineName = "PKI";
inline constexpr const char* kPKIUnavailable = "PKI DLL is not available";
inline constexpr const char* kNoEncryptionCertificate = "No Encryption Certificate";
inline constexpr const char* kNoSigningCertificate = "No Signing Certificate";
inline constexpr const char* kDirectoryHasNoCertificates =
    "Failed to obtain certificates from HIC LDAP server";
inline constexpr const char* kNoSingleMimeMessage =
    "Failed to extract single message from MIME Message";
inline constexpr const char* kNoHL7MimePayload =
    "Failed to extract HL7 payload message from MIME Message";
inline constexpr const char* kConfigurationEditorMissing = "Configuration editor not available";
inline constexpr const char* kPKIEncryptedHeader = "PKI Encrypted Data";
inline constexpr const char* kPKISetupFrame = "TFrPKISetup";
inline constexpr const char* kPKISetupCaption = "PKI Setup";

// Imports the certificates of a key name from the HIC directory into the key ring; false when
// the directory gave none. The default goes through LoadCertificateFromLdap.
using TPKIDirectoryLoader = std::function<bool(const std::string& keyName)>;
// Replaces the loader (tests); null restores the default.
void SetPKIDirectoryLoader(TPKIDirectoryLoader loader);

class IPKIMimeResult;

// The HL7 message of a decoded S/MIME reply: its one part, or of two the one that starts "MSH";
// `signer` names the first signer. EHL7EncryptionError kNoSingleMimeMessage for no result or
// another part count, kNoHL7MimePayload when neither of two parts is HL7.
std::string HL7PartOfMimeResult(IPKIMimeResult* result, std::string& signer);

class TPKIEncryptionEngine : public TebInterfacedObject, public virtual IEncryptionEngine {
 public:
  TPKIEncryptionEngine();
  ~TPKIEncryptionEngine() override;

  // Base64 text in; the plain bytes read as Windows-1252 text.
  std::string DecryptString(const std::string& input, std::string& signer,
                            std::string& encryptionKey, bool requireSignature) override;
  // True, or EHL7EncryptionError when the key is neither listed nor in the directory.
  bool AcceptUser(const std::string& username, const std::string& password) override;
  void AddPublicKey(const std::string& keyName, const std::string& asciiEncodedKey) override;
  // Loads a missing key from the directory; failures are shown and logged, never raised.
  void CheckEncryptionKeyExists(const TRef<IZDL>& zdl) override;
  // The enciphered text as it came, without a base64 step.
  std::string DecryptBinaryString(const std::string& input, std::string& signer,
                                  std::string& encryptionKey, bool requireSignature) override;
  // Raw enciphered bytes in, raw plain bytes out.
  std::string DecryptBytes(const std::string& input, std::string& signer,
                           std::string& encryptionKey, bool requireSignature) override;
  // Base64 text in, raw plain bytes out.
  std::string DecryptBytesFromBase64(const std::string& input, std::string& signer,
                                     std::string& encryptionKey, bool requireSignature);
  std::string DecryptToRawByteString(const std::string& input, std::string& signer,
                                     std::string& encryptionKey, bool requireSignature) override;
  // The name rule, else the public key of the signer's certificate from the last decipherment
  // against those of the key ring's certificates named `keyName`.
  bool SignerHoldsKey(const std::string& signer, const std::string& keyName) override;
  std::string DefaultKeyName() override;
  // Opens the configuration editor with the PKI set-up frame; EHL7MethodNotImplemented
  // "Configuration editor not available" without one.
  void EditKeys() override;
  std::string EncryptHL7Message(const std::string& hl7Message, const TRef<IZDL>& zdl,
                                const std::string& filename) override;
  // Bytes in; base64 of the enciphered and signed bytes.
  std::string EncryptString(const std::string& input, const std::string& recipient,
                            const std::string& signingKey) override;
  std::string EncryptString(const std::string& input, const TStringList& recipients,
                            const std::string& signingKey) override;
  std::string EncryptBytes(const std::string& input, const std::string& recipient,
                           const std::string& signingKey) override;
  std::string EncryptBytesToBase64(const std::string& input, const std::string& recipient,
                                   const std::string& signingKey);
  std::string AcceptEncoding() override { return "application/pki-encrypted"; }
  std::string Accept() override { return "application/pki-encrypted"; }
  std::string GetArmouredPublicKey(const std::string& keyName) override { return keyName; }
  std::string EncryptionName() override { return kPKIEngineName; }
  TEncryptionType EncryptionType() override { return etPKI; }
  std::string Password() override { return std::string(); }
  std::string ContentEncoding() override { return "mime-pki-encoded"; }
  std::string ContentType() override { return "application/x-pki"; }
  TRef<IFramework> GetFramework() override { return FFramework; }
  void Initialize(const TRef<IFramework>& framework) override;
  void KeyList(TKeyType keyType, TStringList& list, const std::string& filter) override;
  // Adds "FINGERPRINT=<MD5>" of the key's encryption certificate; nothing when it is unknown.
  void KeyProperties(const std::string& keyName, TStringList& list) override;
  bool ObtainHTTPServerKey(const TRef<IAdminInterface>& connection,
                           std::string& keyName) override;
  std::string PublicKeyArmoured() override;
  void SetFramework(const TRef<IFramework>& framework) override { FFramework = framework; }
  bool SignKey(const std::string&) override { return true; }
  std::string SMIME_Decrypt(const std::string& smimeMessage, std::string& signer) override;
  std::string SMIME_EncryptAndSign(const std::string& message, const std::string& publicKey,
                                   const std::string& signingKey, const std::string& fromAddress,
                                   const std::string& toAddress, const std::string& fileName,
                                   const std::string& dataFormat) override;
  std::string XSP_Decrypt(const std::string& xspMessage, std::string& signer) override;
  std::string XSP_EncryptAndSign(const std::string& message, const std::string& publicKey,
                                 const std::string& signingKey) override;

 protected:
  // Raises EHL7EncryptionError kPKIUnavailable when the PKI is not available.
  void Guard();
  // A status line of panel 0 (also logged by the status manager).
  void ShowStatus(const std::string& fmt, const TArgs& args);

  TRef<IFramework> FFramework;
  bool FPKIAvailable = false;
  // The signer's certificate (DER) of the last message deciphered; empty when none was named.
  std::vector<std::uint8_t> FLastSignerCertificate;
};

// The same engine for the CA-issued kind.
class TPKICAEncryptionEngine : public TPKIEncryptionEngine {
 public:
  TEncryptionType EncryptionType() override { return etPKICA; }
};

// Registers the start-up procedure "PKIIntf" (priority 20) that registers "PKI" and "PKICA" with
// the encryption manager; registered after start-up, it registers at once. A second call does
// nothing.
void RegisterPKIEncryptionEngines();
// What that procedure does.
void RegisterPKIEnginesWithManager();

}  // namespace halyard

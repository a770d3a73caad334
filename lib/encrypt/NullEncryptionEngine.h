// The engine of connections and recipients configured for no encipherment: everything passes
// through unchanged, and the connection authenticates with the configured null-engine password.
#pragma once

#include <string>

#include "encrypt/EncryptionEngineIntf.h"

namespace halyard {

class TNullEncryptionEngine : public TebInterfacedObject, public virtual IEncryptionEngine {
 public:
  // Input back; signer and key untouched.
  std::string DecryptString(const std::string& input, std::string& signer,
                            std::string& encryptionKey, bool requireSignature) override;
  bool AcceptUser(const std::string& username, const std::string& password) override;
  // Raises EHL7EncryptionError "Null encryption cannot load a public key".
  void AddPublicKey(const std::string& keyName, const std::string& asciiEncodedKey) override;
  void CheckEncryptionKeyExists(const TRef<IZDL>& zdl) override;
  std::string DecryptBinaryString(const std::string& input, std::string& signer,
                                  std::string& encryptionKey, bool requireSignature) override;
  std::string DecryptBytes(const std::string& input, std::string& signer,
                           std::string& encryptionKey, bool requireSignature) override;
  // The text in the system ANSI code page; characters it lacks become its replacement.
  std::string DecryptToRawByteString(const std::string& input, std::string& signer,
                                     std::string& encryptionKey, bool requireSignature) override;
  // Messages pass in clear: there is no signer to judge.
  bool SignerHoldsKey(const std::string&, const std::string&) override { return true; }
  std::string DefaultKeyName() override;  // "SENDER"
  // Tells the user "No setup required".
  void EditKeys() override;
  std::string EncryptHL7Message(const std::string& hl7Message, const TRef<IZDL>& zdl,
                                const std::string& filename) override;
  // The bytes read as text of the system ANSI code page.
  std::string EncryptString(const std::string& input, const std::string& recipient,
                            const std::string& signingKey) override;
  std::string EncryptString(const std::string& input, const TStringList& recipients,
                            const std::string& signingKey) override;
  std::string EncryptBytes(const std::string& input, const std::string& recipient,
                           const std::string& signingKey) override;
  std::string AcceptEncoding() override;
  std::string Accept() override;
  std::string GetArmouredPublicKey(const std::string& keyName) override;
  std::string EncryptionName() override;
  TEncryptionType EncryptionType() override;
  // Section "NETWORK", key "NULLENGINE_PASSWORD" of the global store (a secret setting).
  std::string Password() override;
  std::string ContentEncoding() override;
  std::string ContentType() override;
  TRef<IFramework> GetFramework() override;
  void Initialize(const TRef<IFramework>& framework) override;
  void KeyList(TKeyType keyType, TStringList& list, const std::string& filter) override;
  void KeyProperties(const std::string& keyName, TStringList& list) override;
  // No key to learn: `keyName` emptied, true.
  bool ObtainHTTPServerKey(const TRef<IAdminInterface>& connection,
                           std::string& keyName) override;
  std::string PublicKeyArmoured() override;
  void SetFramework(const TRef<IFramework>& framework) override;
  bool SignKey(const std::string& keyName) override;
  // The S/MIME and XSP forms belong to the PKI engines: these give "" and empty the signer.
  std::string SMIME_Decrypt(const std::string& smimeMessage, std::string& signer) override;
  std::string SMIME_EncryptAndSign(const std::string& message, const std::string& publicKey,
                                   const std::string& signingKey, const std::string& fromAddress,
                                   const std::string& toAddress, const std::string& fileName,
                                   const std::string& dataFormat) override;
  std::string XSP_Decrypt(const std::string& xspMessage, std::string& signer) override;
  std::string XSP_EncryptAndSign(const std::string& message, const std::string& publicKey,
                                 const std::string& signingKey) override;

 private:
  TRef<IFramework> FFramework;
};

}  // namespace halyard

// The encryption engine every sender, receiver and key set-up works through, chosen by the kind
// of encipherment configured, and the process-wide registry that makes engines of each kind.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/StringList.h"
#include "core/ebCommon.h"
#include "core/ebInterfaceBase.h"
#include "hl7/HL7EnumsGen.h"
#include "util/ebEncryptionTypes.h"

namespace halyard {

class IAdminInterface;
class IZDL;

// Texts are UTF-8; "byte strings" and byte arrays carry raw bytes in a std::string.
class IEncryptionEngine : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{695409F7-CE14-49F8-8A8B-EA1B9BBB1974}";
  // The plain text of `input`; `signer` names who signed it.
  virtual std::string DecryptString(const std::string& input, std::string& signer,
                                    std::string& encryptionKey, bool requireSignature) = 0;
  // True when the engine can encipher for that user or key name (callers pass "" as password).
  virtual bool AcceptUser(const std::string& username, const std::string& password) = 0;
  virtual void AddPublicKey(const std::string& keyName, const std::string& asciiEncodedKey) = 0;
  // Makes sure the key of the recipient the server-details segment describes is at hand.
  virtual void CheckEncryptionKeyExists(const TRef<IZDL>& zdl) = 0;
  virtual std::string DecryptBinaryString(const std::string& input, std::string& signer,
                                          std::string& encryptionKey, bool requireSignature) = 0;
  virtual std::string DecryptBytes(const std::string& input, std::string& signer,
                                   std::string& encryptionKey, bool requireSignature) = 0;
  // The deciphered bytes (the HTTP server kinds read their replies through it).
  virtual std::string DecryptToRawByteString(const std::string& input, std::string& signer,
                                             std::string& encryptionKey,
                                             bool requireSignature) = 0;
  // After a decipherment by this engine that reported `signer`: whether that message was signed
  // by the holder of the key `keyName` (its signer's certificate has the public key of a
  // certificate of that name, or the signer is that name). An engine that signs nothing answers
  // true.
  virtual bool SignerHoldsKey(const std::string& signer, const std::string& keyName) = 0;
  // The local user's own key; also the HTTP user name when no signing key is configured.
  virtual std::string DefaultKeyName() = 0;
  virtual void EditKeys() = 0;
  virtual std::string EncryptHL7Message(const std::string& hl7Message, const TRef<IZDL>& zdl,
                                        const std::string& filename) = 0;
  virtual std::string EncryptString(const std::string& input, const std::string& recipient,
                                    const std::string& signingKey) = 0;
  virtual std::string EncryptString(const std::string& input, const TStringList& recipients,
                                    const std::string& signingKey) = 0;
  virtual std::string EncryptBytes(const std::string& input, const std::string& recipient,
                                   const std::string& signingKey) = 0;
  // The HTTP "Accept-Encoding" and "Accept" request headers.
  virtual std::string AcceptEncoding() = 0;
  virtual std::string Accept() = 0;
  virtual std::string GetArmouredPublicKey(const std::string& keyName) = 0;
  // Display name, shown in status lines ("%s Encrypted").
  virtual std::string EncryptionName() = 0;
  // etNone tells a sender that the message travels in clear.
  virtual TEncryptionType EncryptionType() = 0;
  // The HTTP basic-authentication password of a connection that uses this engine.
  virtual std::string Password() = 0;
  virtual std::string ContentEncoding() = 0;
  virtual std::string ContentType() = 0;
  virtual TRef<IFramework> GetFramework() = 0;
  // Called once on every new engine before it is handed out.
  virtual void Initialize(const TRef<IFramework>& framework) = 0;
  // Appends the names of the keys of that kind to `list`.
  virtual void KeyList(TKeyType keyType, TStringList& list, const std::string& filter) = 0;
  // Adds name=value lines describing the key.
  virtual void KeyProperties(const std::string& keyName, TStringList& list) = 0;
  // Learns a server's key name through its administration interface; false when it names none.
  virtual bool ObtainHTTPServerKey(const TRef<IAdminInterface>& connection,
                                   std::string& keyName) = 0;
  virtual std::string PublicKeyArmoured() = 0;
  virtual void SetFramework(const TRef<IFramework>& framework) = 0;
  // Marks a correspondent's key as trusted after AddPublicKey.
  virtual bool SignKey(const std::string& keyName) = 0;
  virtual std::string SMIME_Decrypt(const std::string& smimeMessage, std::string& signer) = 0;
  virtual std::string SMIME_EncryptAndSign(const std::string& message,
                                           const std::string& publicKey,
                                           const std::string& signingKey,
                                           const std::string& fromAddress,
                                           const std::string& toAddress,
                                           const std::string& fileName,
                                           const std::string& dataFormat) = 0;
  virtual std::string XSP_Decrypt(const std::string& xspMessage, std::string& signer) = 0;
  virtual std::string XSP_EncryptAndSign(const std::string& message, const std::string& publicKey,
                                         const std::string& signingKey) = 0;
};

// An engine class: makes a new, uninitialised object each call. An object without
// IEncryptionEngine fails with EInvalidCast when an engine is made from it.
using TEncryptionEngineClass = std::function<TRef<IInterface>()>;

template <class TEngine>
TEncryptionEngineClass EncryptionEngineClass() {
  return [] { return TRef<IInterface>(MakeRef<TEngine>()); };
}

// The registry of engine classes by kind. Every look-up makes and initialises a new engine, held
// by the caller alone; the first registration that matches wins.
class IEncryptionManager : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{C1FC28B1-FB1F-4865-994B-A2EA0F257EC7}";
  virtual int EncryptionEngineCount() = 0;
  virtual void AllRegisteredPublicKeys(TStringList& list) = 0;
  // Appends the key names of that kind of every registered engine; an engine that fails is
  // logged, shown in status panel 0 and passed over.
  virtual void AllRegisteredKeys(TStringList& list, TKeyType keyType) = 0;
  // By friendly name in any letter case; a leading lower-case "et" is dropped first. Raises the
  // assertion "No encryption type specified" for "" and EHL7EncryptionError "%s Encryption not
  // available" (the name as given) when none matches.
  virtual TRef<IEncryptionEngine> EncryptionEnginebyName(const std::string& name) = 0;
  // One line per registration: the friendly name, with the kind as the line's object.
  virtual void EngineNames(TStringList& list) = 0;
  // etGNUPG, then etPKI, when that kind's engine accepts the name; etNone when neither does.
  // A kind without a registration is passed over.
  virtual TEncryptionType FindEncryptionTypeForKey(const std::string& keyName) = 0;
  // Raises EHL7EncryptionError "%s Encryption not available" (the kind's value name) when no
  // engine of that kind is registered.
  virtual TRef<IEncryptionEngine> GetEncryptionEngine(TEncryptionType kind) = 0;
  virtual TRef<IFramework> GetFramework() = 0;
  virtual void RegisterEngine(TEncryptionType kind, const std::string& friendlyName,
                              const TEncryptionEngineClass& engineClass) = 0;
  virtual void SupportedTypes(TEncryptionTypes& types) = 0;
  virtual bool Supports(TEncryptionType kind) = 0;
};

// The value name of a kind as error messages give it: "etNone", "etPKI" ...
std::string EncryptionTypeValueName(TEncryptionType kind);

}  // namespace halyard

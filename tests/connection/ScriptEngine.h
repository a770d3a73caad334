// An engine for the server kinds' tests: its sealing and opening are plain text, so a test (or
// a fake server) sees exactly what was sealed for whom and by whom.
#pragma once

#include <string>

#include "encrypt/NullEncryptionEngine.h"
#include "util/UtilExceptions.h"

namespace halyard {

// Seals as "SEALED[recipient|signer]" + text and opens only "SIGNED[signer]" + text.
class TScriptEngine : public TNullEncryptionEngine {
 public:
  TEncryptionType Kind = etPKI;
  TEncryptionType EncryptionType() override { return Kind; }
  std::string EncryptionName() override { return "Script"; }
  std::string DefaultKeyName() override { return "Practice Default"; }
  std::string Password() override { return "engine-pw"; }
  std::string Accept() override { return "application/x-script"; }
  std::string AcceptEncoding() override { return "script-accept"; }
  std::string ContentEncoding() override { return "script-encoding"; }
  std::string EncryptString(const std::string& input, const std::string& recipient,
                            const std::string& signingKey) override {
    return "SEALED[" + recipient + "|" + signingKey + "]" + input;
  }
  std::string SMIME_EncryptAndSign(const std::string& message, const std::string& publicKey,
                                   const std::string& signingKey, const std::string& fromAddress,
                                   const std::string& toAddress, const std::string& fileName,
                                   const std::string& dataFormat) override {
    return "SMIME[" + publicKey + "|" + signingKey + "|" + fromAddress + "|" + toAddress + "|" +
           fileName + "|" + dataFormat + "]" + message;
  }
  std::string DecryptString(const std::string& input, std::string& signer, std::string& key,
                            bool requireSignature) override {
    return DecryptToRawByteString(input, signer, key, requireSignature);
  }
  // The signer holds the key of its own name only.
  bool SignerHoldsKey(const std::string& signer, const std::string& keyName) override {
    return signer == keyName;
  }
  std::string DecryptToRawByteString(const std::string& input, std::string& signer,
                                     std::string&, bool) override {
    const std::string head = "SIGNED[";
    const std::size_t close = input.find(']');
    if (input.rfind(head, 0) != 0 || close == std::string::npos)
      throw EHL7EncryptionError("Message is unsigned and signature is required");
    signer = input.substr(head.size(), close - head.size());
    return input.substr(close + 1);
  }
};

}  // namespace halyard

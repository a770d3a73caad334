/*
 * Implements the encryption engine interface for traffic in clear: the message methods hand back
 * their input, some after a code page conversion, and the key methods have nothing to manage. The
 * only state is the framework reference, set by Initialize or SetFramework and read by Password.
 * The S/MIME and XSP methods yield empty text instead of the message.
 */
#include "encrypt/NullEncryptionEngine.h"

#include "config/NetworkSecretsConfigGen.h"
#include "core/Encoding.h"
#include "core/ebFrame.h"
#include "core/UserMessages.h"
#include "util/UtilExceptions.h"

namespace halyard {

// The flag that asks for a signature has no effect: clear text carries none, so the call succeeds
// either way.
std::string TNullEncryptionEngine::DecryptString(const std::string& input, std::string&,
                                                 std::string&, bool) {
  return input;
}

// Accepts even an empty name. FindEncryptionTypeForKey asks only the etGNUPG and etPKI engines, so
// its etNone comes from finding no taker, not from this answer.
bool TNullEncryptionEngine::AcceptUser(const std::string&, const std::string&) { return true; }

void TNullEncryptionEngine::AddPublicKey(const std::string&, const std::string&) {
  throw EHL7EncryptionError("Null encryption cannot load a public key");
}

// The segment is not looked at, so a null reference passes as well.
void TNullEncryptionEngine::CheckEncryptionKeyExists(const TRef<IZDL>&) {}

std::string TNullEncryptionEngine::DecryptBinaryString(const std::string& input, std::string&,
                                                       std::string&, bool) {
  return input;
}

std::string TNullEncryptionEngine::DecryptBytes(const std::string& input, std::string&,
                                                std::string&, bool) {
  return input;
}

// Unlike the other decrypt methods this one changes bytes: on code page 1252 an é, two bytes in
// UTF-8, comes out as the single byte E9.
std::string TNullEncryptionEngine::DecryptToRawByteString(const std::string& input, std::string&,
                                                          std::string&, bool) {
  return EncodeText(input, teANSI);
}

std::string TNullEncryptionEngine::DefaultKeyName() { return "SENDER"; }

void TNullEncryptionEngine::EditKeys() {
  ShowMessageBox(TMsgDlgType::mtInformation, "No setup required");
}

std::string TNullEncryptionEngine::EncryptHL7Message(const std::string& hl7Message,
                                                     const TRef<IZDL>&, const std::string&) {
  return hl7Message;
}

// The reverse of DecryptToRawByteString, not of DecryptString: on code page 1252 the byte E9
// becomes the two UTF-8 bytes of é. Input is therefore expected in the ANSI code page.
std::string TNullEncryptionEngine::EncryptString(const std::string& input, const std::string&,
                                                 const std::string&) {
  return DecodeText(input, teANSI);
}

// Recipients do not matter here; an empty list gives the same text as a full one.
std::string TNullEncryptionEngine::EncryptString(const std::string& input, const TStringList&,
                                                 const std::string&) {
  return DecodeText(input, teANSI);
}

std::string TNullEncryptionEngine::EncryptBytes(const std::string& input, const std::string&,
                                                const std::string&) {
  return input;
}

std::string TNullEncryptionEngine::AcceptEncoding() { return ""; }
std::string TNullEncryptionEngine::Accept() { return "application/hl7"; }
std::string TNullEncryptionEngine::GetArmouredPublicKey(const std::string&) { return ""; }
std::string TNullEncryptionEngine::EncryptionName() { return EncryptionTypeToStr(etNone); }
TEncryptionType TNullEncryptionEngine::EncryptionType() { return etNone; }

// Falls back to the process-wide framework, so it also works on an engine that was never
// initialised. The setting is read again on each call, not kept in the engine.
std::string TNullEncryptionEngine::Password() {
  TRef<IFramework> framework = FFramework ? FFramework : Framework();
  return MakeRef<TNetworkSecretsConfigGen>(framework)->GetNullEnginePassword();
}

std::string TNullEncryptionEngine::ContentEncoding() { return "application/hl7"; }
std::string TNullEncryptionEngine::ContentType() { return "application/octet-stream"; }
TRef<IFramework> TNullEncryptionEngine::GetFramework() { return FFramework; }
void TNullEncryptionEngine::Initialize(const TRef<IFramework>& framework) { FFramework = framework; }
// Adds nothing, so this engine contributes no names to the manager's AllRegisteredKeys.
void TNullEncryptionEngine::KeyList(TKeyType, TStringList&, const std::string&) {}
void TNullEncryptionEngine::KeyProperties(const std::string&, TStringList&) {}

// True with an empty name means that no key is needed, while false would tell the caller that the
// server named none. The connection is not used.
bool TNullEncryptionEngine::ObtainHTTPServerKey(const TRef<IAdminInterface>&,
                                                std::string& keyName) {
  keyName.clear();
  return true;
}

std::string TNullEncryptionEngine::PublicKeyArmoured() { return ""; }
void TNullEncryptionEngine::SetFramework(const TRef<IFramework>& framework) {
  FFramework = framework;
}
bool TNullEncryptionEngine::SignKey(const std::string&) { return true; }

// The message is dropped, not passed through, and the signer is emptied so that no earlier
// caller's value survives; DecryptString leaves it alone.
std::string TNullEncryptionEngine::SMIME_Decrypt(const std::string&, std::string& signer) {
  signer.clear();
  return "";
}

std::string TNullEncryptionEngine::SMIME_EncryptAndSign(const std::string&, const std::string&,
                                                        const std::string&, const std::string&,
                                                        const std::string&, const std::string&,
                                                        const std::string&) {
  return "";
}

std::string TNullEncryptionEngine::XSP_Decrypt(const std::string&, std::string& signer) {
  signer.clear();
  return "";
}

// As with SMIME_EncryptAndSign, the empty result is not the message in clear and must not be sent
// as such.
std::string TNullEncryptionEngine::XSP_EncryptAndSign(const std::string&, const std::string&,
                                                      const std::string&) {
  return "";
}

}  // namespace halyard

// Random OBX segments through the message signer: a result message whose OBX lines (a signature
// OBX among them, of any kind) come from the input is checked and processed for display; with a
// digest kind it is also signed, and what was signed must not check as invalid.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "support/ComboMessageAccess.h"
#include "PKI/PKISignORU.h"
#include "PKI/RegisterPKI.h"
#include "PKI/SignatureStrategies.h"
#include "core/UserMessages.h"
#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"

using namespace halyard;

namespace {

// Signatures are the message bytes reversed; nothing else verifies.
class TFuzzSigning : public TebInterfacedObject, public virtual IPKISigningServices {
 public:
  int TokenCount() override { return 0; }
  TRef<IPKIToken> Token(int) override { return nullptr; }
  std::string DefaultKeyName() override { return {}; }
  std::string TokenKeyName(const TRef<IPKIToken>&) override { return {}; }
  bool FindSigningCertificate(const std::string&, TRef<IPKICertificate>&) override { return false; }
  void LogIn(const TRef<IPKIToken>& token, const std::string& passPhrase) override {
    LogInToToken(token, passPhrase);
  }
  void RefreshTokenKeys(const TRef<IPKIToken>&) override {}
  TPKISignatureBytes SignDetached(const TPKISignatureBytes& message, const TRef<IPKICertificate>&) override {
    return {message.rbegin(), message.rend()};
  }
  bool SignatureOK(const TPKISignatureBytes& message, const TPKISignatureBytes& signature,
                   std::string& signer, std::string& signingTime) override {
    signer = "Fuzz";
    signingTime = "now";
    return TPKISignatureBytes(message.rbegin(), message.rend()) == signature;
  }
  bool WaitForToken() override { return false; }
};

const char* const kIdentifiers[] = {"QD_SIGNATURE_V1^PKI Signature^L|FT", "AUSETAV1^PKI Signature^L|ED",
                                    "AUSETAV2^PKI Signature^L|ED", "AUSMD5HASH^Message Digest^L|ST",
                                    "AUSSHA1HASH^Message Digest^L|ST", "SIGNATURE_HEADER^^L|FT"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  RegisterHL7();
  RegisterPKI();
  SetPKISigningServices(MakeRef<TFuzzSigning>());
  SetMessageBoxHook([](TMsgDlgType, const std::string&) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  std::string message =
      "MSH|^~\\&|LAB|North||HALYARD|20261219||ORU^R01|1|P|2.3.1\rPID|1||1||Doe^J||19800101\r"
      "OBR|1||L1|GLU^Glucose^L|||20261218\r";
  bool plain = true;
  const int lines = input.ConsumeIntegralInRange(0, 6);
  for (int line = 0; line < lines; ++line) {
    std::string text = input.ConsumeRandomLengthString(200);
    for (char& c : text)
      if (c == '\r' || c == '\n') c = ' ';
    if (input.ConsumeBool()) {
      const char* identifier = kIdentifiers[input.ConsumeIntegralInRange<std::size_t>(0, 5)];
      const std::string id(identifier);
      const std::size_t bar = id.find('|');
      message += "OBX|" + std::to_string(line + 1) + "|" + id.substr(bar + 1) + "|" + id.substr(0, bar) + "||" + text + "\r";
      plain = false;
    } else {
      message += "OBX|" + text + "\r";
      if (text.find("AUS") != std::string::npos || text.find("QD_S") != std::string::npos) plain = false;
    }
  }
  TRef<IPKISignature> signer = NewPKISigner();
  fuzz::Guarded([&] {
    THL7ComboBase combo;
    combo.LoadFromString(message);
    std::string signersName;
    signer->CheckPKISignature(combo.HL7Decoder(), signersName);
    signer->ProcessORX(MakeRef<TComboORX>(combo));
  });
  if (!plain) return 0;
  for (TSignatureType kind : {TSignatureType::sgMD5Hash, TSignatureType::sgSHA1Hash}) {
    std::string signedText;
    bool wasSigned = false;
    try {
      THL7ComboBase combo;
      combo.LoadFromString(message);
      signedText = signer->SignORUMessage(combo, wasSigned, kind, nullptr);
    } catch (const Exception&) {
      continue;
    }
    if (!wasSigned) continue;
    THL7ComboBase check;
    std::string signersName;
    bool valid = true;
    try {
      check.LoadFromString(signedText);
      valid = signer->CheckPKISignature(check.HL7Decoder(), signersName);
    } catch (const Exception&) {
      // A value the store cannot decode (a broken escape in OBX-2 or OBX-3) stops the check
      // with the store's error; that is an answer, not a false verdict.
    }
    if (!valid) __builtin_trap();
  }
  return 0;
}

// Signed results passed on without their signature OBX segments, or with one OBX in their place
// that tells whether the signature held and who signed.
#pragma once

#include <string>

#include "core/ebInterface.h"

namespace halyard {

class IPKISignature;
class THL7MsgTranslator;

inline constexpr const char* kReplaceSignatureSingleMessage =
    "ReplaceSignatureWithEvaluation only supports single messages";
inline constexpr const char* kIntegrityEvaluationID = "QD_INTEGRITY_EVALUATION";

class IRemoveSignatures : public virtual IInterface {
 public:
  // The whole content of `translator` without signature OBX, as ER7 text; a content without one
  // comes back as it is.
  virtual std::string RemoveSignatures(THL7MsgTranslator& translator) = 0;
  // Copies the current message (or, without `justCurrentMessage`, every segment of every
  // message) into `outTranslator` without its signature OBX. `lastSetID` is OBX-1 of the last
  // OBX copied when the content had a signature.
  virtual void RemoveSignatures(THL7MsgTranslator& translator, THL7MsgTranslator& outTranslator,
                                bool& containsSignature, std::string& lastSetID,
                                bool justCurrentMessage) = 0;
  // The two-translator form into a new, empty container, as ER7 text.
  virtual std::string ReplaceSignatureWithEvaluation(THL7MsgTranslator& translator) = 0;
  // Copies the current message into `outTranslator` with its signature OBX replaced by one
  // evaluation OBX; a message without signature is copied as it is.
  virtual void ReplaceSignatureWithEvaluation(THL7MsgTranslator& translator,
                                              THL7MsgTranslator& outTranslator) = 0;
};

// `signer` checks the signatures; without one, the registered PKI signer is asked at each check.
TRef<IRemoveSignatures> CreateRemoveSignature(TRef<IPKISignature> signer = nullptr);

// One message (ER7) with the evaluation OBX of a signature verified on the way it came, an
// envelope's: "<signer> - Passed" after its last OBX. A message that carries signature OBX of
// its own keeps them for their own evaluation and comes back as it is.
std::string AddSignerEvaluation(const std::string& message, const std::string& signersName);

// Whether `identifier` (OBX-3.1) marks a signature, digest or signature header OBX.
bool IsSignatureIdentifier(const std::string& identifier);

}  // namespace halyard

// Decorators for receivers that can show neither integrity signatures nor archetype entries: the
// signature OBX segments removed, or replaced by one OBX telling whether the signature held, and
// archetype entries flattened into plain observations.
#pragma once

#include <string>

#include "modifiers/DecoratorModifier.h"
#include "modifiers/DisplayDecorators.h"

namespace halyard {

// Each message copied with its signature OBX replaced by the evaluation OBX
// ("QD_INTEGRITY_EVALUATION"); a message without a signature is copied as it is.
class TReplaceSignatureWithEvaluation
    : public TDecoratorOf<TReplaceSignatureWithEvaluation, TIndividualMessageDecorator> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() { return "Replace PKI Signature with Evaluation"; }

 protected:
  void DoProcessIndividualMessage(THL7MsgTranslator*& translator) override;
};

// Each message copied without its signature OBX.
class TRemoveSignature : public TDecoratorOf<TRemoveSignature, TIndividualMessageDecorator> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() { return "Remove Signature Segments"; }

 protected:
  void DoProcessIndividualMessage(THL7MsgTranslator*& translator) override;
};

// Archetype entries become ST observations "15431-0" in "LN" holding the entry's text, and the
// observations below them lose their sub-IDs.
HALYARD_INPLACE_DECORATOR(TRemoveArchetypeInformation, "Remove Archetype information")

void RegisterSignatureDecorators();

}  // namespace halyard

// Decorators that rewrite message header fields: sequence and control numbers cleared, and the
// sending facility set to the network operator or to the organisation that produced the result.
#pragma once

#include <string>

#include "modifiers/DecoratorModifier.h"

namespace halyard {

inline constexpr const char* kNoMSHToAssignFacility = "No MSH to assign Facility to on message ";
inline constexpr const char* kQuandrelFacility = "Quandrel";
inline constexpr const char* kQuandrelFacilityType = "L";

// MSH-13 of each message (the first only, single-message), FHS-11 and BHS-11 emptied.
class TRemoveBatchNumbers : public TDecoratorOf<TRemoveBatchNumbers> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() { return "Remove batch Numbers"; }

 protected:
  std::string ModifyMessage(THL7MsgTranslator*& translator, bool singleMessageOnly) override;
};

// MSH-4 of each message (the first only, single-message) set to Quandrel^Quandrel^L.
class TSetMSHIDToQuandrel : public TDecoratorOf<TSetMSHIDToQuandrel> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() { return "Set MSH Sending facility to Quandrel"; }

 protected:
  std::string ModifyMessage(THL7MsgTranslator*& translator, bool singleMessageOnly) override;
};

// MSH-4 of each message set to the assigning authority of OBR-3 (the filler order number) of
// its OBR segments with a namespace ID, the last such OBR winning. An OBR before any MSH raises
// EAssertionFailed "No MSH to assign Facility to on message <position>".
class TSetMSHSendingFacilityToOBRValue : public TDecoratorOf<TSetMSHSendingFacilityToOBRValue> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() { return "Set MSH Sending facility to Producer of Result"; }

 protected:
  std::string ModifyMessage(THL7MsgTranslator*& translator, bool singleMessageOnly) override;
};

// Registers the three by name.
void RegisterHeaderDecorators();

}  // namespace halyard

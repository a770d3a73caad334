// The outgoing-message modifiers as the processing module sees them: a factory registered by the
// modifier library makes, for a processed message, the modifier whose reply text the module
// returns to the sender.
#pragma once

#include <string>

#include "core/ebInterfaceBase.h"
#include "hl7/er7/HL7DecoderIntf.h"
#include "hl7/er7/HL7MsgEncodings.h"

namespace halyard {

class THL7Message;
class THL7MsgTranslator;

inline constexpr const char* kMessageModifierFactoryIsNil = "Message modifier factory is nil";

// What a modifier reads of the module it answers for.
class IHL7ModuleAccess {
 public:
  // The received messages, the first selected.
  virtual THL7MsgTranslator& FirstInputMessage() = 0;
  // The reply the pipeline built, and the message under it.
  virtual THL7MsgTranslator& OutputTranslator() = 0;
  virtual THL7Message& OutputMessage() = 0;

 protected:
  ~IHL7ModuleAccess() = default;
};

class IMessage_modifier : public virtual IInterface {
 public:
  // The modified reply (only its first message when `singleMessageOnly`).
  virtual std::string HL7Response(bool singleMessageOnly) = 0;
  // HL7Response in `encoding` (MSH-18 updated when asked), without a preamble.
  virtual THL7EncodedData EncodedHL7Response(THL7Encoding encoding, bool singleMessageOnly,
                                             bool updateMSH18Encodings) = 0;
};

class IMessageModifierFactory : public virtual IInterface {
 public:
  // The modifier chain for the module's first input message (by user, type and trigger event).
  virtual TRef<IMessage_modifier> CreateModifier(IHL7ModuleAccess& module) = 0;
};

// The registered factory; raises Exception "Message modifier factory is nil" when there is none.
TRef<IMessageModifierFactory> MessageModifierFactory();
// Registers the factory (null: none).
void SetMessageModifierFactory(TRef<IMessageModifierFactory> factory);

}  // namespace halyard

// The outgoing-message modifiers as the rest of the program sees them: a factory registered by
// the modifier library makes, for a processed message or a message text, the modifier whose
// reply text goes to the receiver, and knows the named presets of decorators and the practice
// system the server is set up for.
#pragma once

#include <string>
#include <vector>

#include "config/PmsApplications.h"
#include "core/ebCommon.h"
#include "core/ebInterfaceBase.h"
#include "hl7/er7/HL7DecoderIntf.h"
#include "hl7/er7/HL7MsgEncodings.h"

namespace halyard {

class THL7Message;
class THL7MsgTranslator;
class TStringList;

inline constexpr const char* kMessageModifierFactoryIsNil = "Message modifier factory is nil";

// What a modifier reads of the module it answers for.
class IHL7ModuleAccess {
 public:
  // The received messages, the first selected.
  virtual THL7MsgTranslator& FirstInputMessage() = 0;
  // The reply the pipeline built, and the message under it.
  virtual THL7MsgTranslator& OutputTranslator() = 0;
  virtual THL7Message& OutputMessage() = 0;
  // The user name of the security object whose request is processed.
  virtual std::string UserName() = 0;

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
  // The modifier of the module's reply: the preset stored in "OUT_MODIFIERS" under the user name,
  // "^", the message type, "^" and the trigger event of the first input message (none: no
  // changes). Raises EAssertionFailed "TMessageModifierFactory.CreateModifier requires MSH" when
  // that message does not begin with MSH.
  virtual TRef<IMessage_modifier> CreateModifier(IHL7ModuleAccess& module) = 0;
  // Replaces the list's contents with one "class name=display name" line per offered class.
  virtual void AvailableModifierClasses(TStringList& list) = 0;
  // AvailableModifiersForApp for any program kind, general presets.
  virtual void AvailableModifiers(TStringList& list) = 0;
  // Appends the names of the presets offered for choosing: the version 2.1 presets when
  // `v21Modifier`, else the general presets from the fourth on (the seventh on for the
  // messaging server).
  virtual void AvailableModifiersForApp(TStringList& list, TQDApplication applicationType,
                                        bool v21Modifier) = 0;
  // The modifier chain of the preset `modifierClass` (none when empty) over a copy of the ER7
  // text `hl7Message`. The version 2.1 presets are used when the text's MSH-12 says so; an empty
  // text takes "MSH|^~\&|" and `emptyMessageV21Modifier` instead.
  virtual TRef<IMessage_modifier> CreateModifier(const std::string& hl7Message,
                                                 const std::string& modifierClass,
                                                 bool emptyMessageV21Modifier) = 0;
  // The preset's chain over the caller's translator, changed in place; it must outlive the
  // modifier.
  virtual TRef<IMessage_modifier> CreateModifier(THL7MsgTranslator& translator,
                                                 const std::string& modifierClass) = 0;
  // The chain of the decorator class names in the lines of `decoratorModifierClass` (none when
  // empty) over the translator, or over a copy of the text ("MSH|^~\&|" when empty).
  virtual TRef<IMessage_modifier> CreateSingleDecorator(
      THL7MsgTranslator& translator, const std::string& decoratorModifierClass) = 0;
  virtual TRef<IMessage_modifier> CreateSingleDecorator(
      const std::string& hl7Message, const std::string& decoratorModifierClass) = 0;
  // One decorator of the class registered under `decoratorClass` (letter case ignored), wrapping
  // none, over the caller's translator, which its response changes in place. Raises
  // EClassNotFound "Class %s not found" when no class is registered under that name.
  virtual TRef<IMessage_modifier> CreateNamedDecorator(THL7MsgTranslator& translator,
                                                       const std::string& decoratorClass) = 0;
  // The decorator class names of the preset called `name` (letter case ignored), among the
  // version 2.1 presets when `v21Modifier`; null when there is none. The list stays the
  // factory's and stays valid while the factory lives, through reloads.
  virtual const std::vector<std::string>* DecoratorListForName(const std::string& name,
                                                               bool v21Modifier) = 0;
  // The practice system recorded under exactly `name`: pmsNone when there is none.
  virtual TpmsApplication DecoratorTypeForName(const std::string& name) = 0;
  // Loads the presets and offers the registered classes.
  virtual void Init() = 0;
  // As DecoratorTypeForName, but pmsUnknown when there is none.
  virtual TpmsApplication PMSApplication(const std::string& modifierName) = 0;
  // Loads the general presets again (custom presets and the referral-folder setting read anew).
  virtual void ReloadModifiers() = 0;
  // The practice system of the server's "TOLVANE_MODIFIER" setting: pmsNone when it is empty,
  // pmsUnknown for a name the factory does not know.
  virtual TpmsApplication ConfiguredApplication() = 0;
};

// The registered factory; raises Exception "Message modifier factory is nil" when there is none.
TRef<IMessageModifierFactory> MessageModifierFactory();
// The registered factory, or null: for callers that carry on without modifiers.
TRef<IMessageModifierFactory> RegisteredMessageModifierFactory();
// Registers the factory (null: none).
void SetMessageModifierFactory(TRef<IMessageModifierFactory> factory);

}  // namespace halyard

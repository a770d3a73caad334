// The decorated message: a chain of decorators over a translator (the caller's, or that of a
// container of its own made from message text), handed out as the modifier of one reply.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ebInterfaceBase.h"
#include "hl7server/HL7MessageModifier.h"

namespace halyard {

class TDecoratorModifier;
class THL7ComboBase;
class THL7MsgTranslator;
class TStringList;

inline constexpr const char* kDecoratedMessageAlreadyRun = "Decorated message already run";

// What a chain does, for display.
class IDecoratorDisplay : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{96C2EC70-CBCB-4F51-9810-7B6D59D30045}";
  // Append the chain's display names (class names) in the order the changes are made.
  virtual void DisplayActions(TStringList& list) = 0;
  virtual void ActionClassNames(TStringList& list) = 0;
};

class TDecoratedMessage : public TebInterfacedObject,
                          public virtual IMessage_modifier,
                          public virtual IDecoratorDisplay {
 public:
  // The chain of `decoratorList` (null or empty: no changes) over the caller's translator, which
  // must outlive the object.
  static TRef<TDecoratedMessage> CreatewithDecorators(const std::vector<std::string>* decoratorList,
                                                      THL7MsgTranslator& translator);
  // The same over a container of its own loaded with the ER7 text `hl7Message`.
  static TRef<TDecoratedMessage> CreateFromMessagewithDecorators(
      const std::vector<std::string>* decoratorList, const std::string& hl7Message);
  // The same over `combo`, already loaded, which the object takes.
  static TRef<TDecoratedMessage> CreateFromCombowithDecorators(
      const std::vector<std::string>* decoratorList, std::unique_ptr<THL7ComboBase> combo);
  // The chain of the class names in the lines of `decorator` (the first line outermost).
  static TRef<TDecoratedMessage> CreateFromMessagewithSingleDecorator(
      const std::string& decorator, const std::string& hl7Message);
  static TRef<TDecoratedMessage> CreatewithSingleDecorator(const std::string& decorator,
                                                           THL7MsgTranslator& translator);
  ~TDecoratedMessage() override;

  // The chain runs once per object: a later call with the same flag answers the first result;
  // one with the other flag raises EAssertionFailed "Decorated message already run".
  std::string HL7Response(bool singleMessageOnly) override;
  THL7EncodedData EncodedHL7Response(THL7Encoding encoding, bool singleMessageOnly,
                                     bool updateMSH18Encodings) override;
  void DisplayActions(TStringList& list) override;
  void ActionClassNames(TStringList& list) override;

  TDecoratedMessage(std::unique_ptr<THL7ComboBase> combo, THL7MsgTranslator* translator,
                    std::unique_ptr<TDecoratorModifier> decorators);

 private:
  // Declared first so that it goes last: the chain is freed before the container it works on.
  std::unique_ptr<THL7ComboBase> FOptionalCombo;
  std::unique_ptr<TDecoratorModifier> FDecorators;
  THL7MsgTranslator* FTranslator;
  bool FRunStarted = false;
  // The flag of the run that finished; empty while none has.
  std::optional<bool> FRunSingleMessage;
  // The first result, kept over the caller's translator only.
  std::string FResponse;
};

// The class names of the lines of `text`, split as a string list's text is.
std::vector<std::string> DecoratorNamesOfLines(const std::string& text);

}  // namespace halyard

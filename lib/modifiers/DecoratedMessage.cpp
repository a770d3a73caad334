// The decorated message: builds its chain once, runs it once, answers the result in ER7 or bytes.
#include "modifiers/DecoratedMessage.h"

#include "core/Encoding.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/StringList.h"
#include "core/ebLogIntf.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "modifiers/DecoratorClasses.h"
#include "modifiers/ModifierRunSettings.h"
#include "wlt/wltHL7.h"

namespace halyard {

namespace {

std::unique_ptr<THL7ComboBase> ComboOfText(const std::string& hl7Message) {
  auto combo = std::make_unique<THL7ComboBase>();
  combo->LoadFromString(hl7Message);
  return combo;
}

}  // namespace

std::vector<std::string> DecoratorNamesOfLines(const std::string& text) {
  TStringList lines;
  lines.SetText(text);
  std::vector<std::string> names;
  names.reserve(lines.Count());
  for (int i = 0; i < lines.Count(); ++i) names.push_back(lines[i]);
  return names;
}

TDecoratedMessage::TDecoratedMessage(std::unique_ptr<THL7ComboBase> combo,
                                     THL7MsgTranslator* translator,
                                     std::unique_ptr<TDecoratorModifier> decorators)
    : FOptionalCombo(std::move(combo)),
      FDecorators(std::move(decorators)),
      FTranslator(FOptionalCombo ? &FOptionalCombo->HL7Decoder() : translator) {}

TDecoratedMessage::~TDecoratedMessage() = default;

TRef<TDecoratedMessage> TDecoratedMessage::CreatewithDecorators(
    const std::vector<std::string>* decoratorList, THL7MsgTranslator& translator) {
  return MakeRef<TDecoratedMessage>(nullptr, &translator, BuildDecoratorChain(decoratorList));
}

TRef<TDecoratedMessage> TDecoratedMessage::CreateFromMessagewithDecorators(
    const std::vector<std::string>* decoratorList, const std::string& hl7Message) {
  return CreateFromCombowithDecorators(decoratorList, ComboOfText(hl7Message));
}

TRef<TDecoratedMessage> TDecoratedMessage::CreateFromCombowithDecorators(
    const std::vector<std::string>* decoratorList, std::unique_ptr<THL7ComboBase> combo) {
  HALYARD_ASSERT(combo, "A decorated message needs its container");
  std::unique_ptr<TDecoratorModifier> chain = BuildDecoratorChain(decoratorList);
  return MakeRef<TDecoratedMessage>(std::move(combo), nullptr, std::move(chain));
}

TRef<TDecoratedMessage> TDecoratedMessage::CreateFromMessagewithSingleDecorator(
    const std::string& decorator, const std::string& hl7Message) {
  const std::vector<std::string> names = DecoratorNamesOfLines(decorator);
  return CreateFromMessagewithDecorators(&names, hl7Message);
}

TRef<TDecoratedMessage> TDecoratedMessage::CreatewithSingleDecorator(
    const std::string& decorator, THL7MsgTranslator& translator) {
  const std::vector<std::string> names = DecoratorNamesOfLines(decorator);
  return CreatewithDecorators(&names, translator);
}

std::string TDecoratedMessage::HL7Response(bool singleMessageOnly) {
  // A second run would make each change again over the first run's output (segments added
  // twice), so the chain runs once and its result is kept.
  // A run that raised has left the message part-changed: it is not run over again either.
  if (FRunStarted) {
    if (FRunSingleMessage != singleMessageOnly) throw EAssertionFailed(kDecoratedMessageAlreadyRun);
    // A container of the object's own is changed by nothing after the run, so its text is the
    // first result again; the caller's translator may have been changed since, so the first
    // result over it is kept.
    return FOptionalCombo ? FDecorators->ModifiedMessage() : FResponse;
  }
  FRunStarted = true;
  {
    TModifierRunSettings::TScope settings(FDecorators->ChainWritesSettings());
    FDecorators->ProcessMessage(FTranslator, singleMessageOnly);
  }
  std::string response = FDecorators->ModifiedMessage();
  FRunSingleMessage = singleMessageOnly;
  if (HL7LogFlag())
    if (const TRef<IebLog> log = FrameworkLog())
      log->SendString(3, "Message after Modification", response);
  // No copy of a batch's text kept for a second call that seldom comes.
  if (!FOptionalCombo) FResponse = response;
  return response;
}

THL7EncodedData TDecoratedMessage::EncodedHL7Response(THL7Encoding encoding, bool singleMessageOnly,
                                                      bool updateMSH18Encodings) {
  const std::string response = HL7Response(singleMessageOnly);
  // A request in ASCII (naming none) gives no room for the letters of a response that has them:
  // they go as the response's own MSH-18 names, in UTF-8 named there where that is ASCII too.
  if (encoding == teASCII && !IsASCIIBytes(response)) encoding.reset();
  return THL7Message::ConvertFromStringToTHL7EncodedData(
      response, encoding, updateMSH18Encodings, false,
      THL7Message_ChangeMSH18RuleStrategy::NoChangeIfTargetEncodingIsSubsetOfCurrentMSH18);
}

void TDecoratedMessage::DisplayActions(TStringList& list) {
  FDecorators->DisplayActions(list);
}

void TDecoratedMessage::ActionClassNames(TStringList& list) {
  FDecorators->ClassnameActions(list);
}

}  // namespace halyard

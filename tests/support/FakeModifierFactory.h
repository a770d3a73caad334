// An outgoing-message modifier factory for tests: module replies pass through unchanged, text
// modifiers answer what the test scripts, and the presets and the practice system are plain
// members. Header only, for the test executables that link the server library.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/StrCase.h"
#include "core/StringList.h"
#include "core/ebInterfaceBase.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7server/HL7MessageModifier.h"

namespace halyard {

// Answers with a fixed reply.
class TPassThroughModifier : public TebInterfacedObject, public IMessage_modifier {
 public:
  explicit TPassThroughModifier(std::string reply) : FReply(std::move(reply)) {}
  std::string HL7Response(bool) override { return FReply; }
  THL7EncodedData EncodedHL7Response(THL7Encoding encoding, bool, bool updateMSH18) override {
    return THL7Message::ConvertFromStringToTHL7EncodedData(
        FReply, encoding, updateMSH18, false,
        THL7Message_ChangeMSH18RuleStrategy::NoChangeIfTargetEncodingIsSubsetOfCurrentMSH18);
  }

 private:
  std::string FReply;
};

// A named decorator of the fake: its run is the factory's script for the name, over the
// caller's translator, and it answers what the translator then holds.
class TScriptedNamedDecorator : public TebInterfacedObject, public IMessage_modifier {
 public:
  using TRun = std::function<void(THL7MsgTranslator& translator, const std::string& name)>;
  TScriptedNamedDecorator(THL7MsgTranslator& translator, std::string name, TRun run)
      : FTranslator(translator), FName(std::move(name)), FRun(std::move(run)) {}
  std::string HL7Response(bool) override {
    if (FRun) FRun(FTranslator, FName);
    return FTranslator.GetHL7Message()->GetHL7MessageString();
  }
  THL7EncodedData EncodedHL7Response(THL7Encoding encoding, bool singleMessageOnly,
                                     bool updateMSH18) override {
    return THL7Message::ConvertFromStringToTHL7EncodedData(
        HL7Response(singleMessageOnly), encoding, updateMSH18, false,
        THL7Message_ChangeMSH18RuleStrategy::NoChangeIfTargetEncodingIsSubsetOfCurrentMSH18);
  }

 private:
  THL7MsgTranslator& FTranslator;
  std::string FName;
  TRun FRun;
};

class TFakeModifierFactory : public TebInterfacedObject, public IMessageModifierFactory {
 public:
  // The reply of a modifier made from a text (default: the text unchanged).
  std::function<std::string(const std::string& text, const std::string& modifierClass,
                            bool emptyMessageV21Modifier)>
      TextReply;
  // Presets by name; the v2.1 presets apart.
  std::map<std::string, std::vector<std::string>> Presets;
  std::map<std::string, std::vector<std::string>> V21Presets;
  TpmsApplication Application = TpmsApplication::pmsNone;
  int Made = 0;
  // The class names named decorators were made for, in order, and what running one does.
  std::vector<std::string> NamedDecorators;
  TScriptedNamedDecorator::TRun NamedDecoratorRun;

  TRef<IMessage_modifier> CreateModifier(IHL7ModuleAccess& module) override {
    ++Made;
    return MakeRef<TPassThroughModifier>(module.OutputMessage().HL7MessageString());
  }
  TRef<IMessage_modifier> CreateModifier(const std::string& text, const std::string& modifierClass,
                                         bool emptyMessageV21Modifier) override {
    ++Made;
    return MakeRef<TPassThroughModifier>(
        TextReply ? TextReply(text, modifierClass, emptyMessageV21Modifier) : text);
  }
  // Module replies pass through unchanged: so do modifiers made over a translator.
  TRef<IMessage_modifier> CreateModifier(THL7MsgTranslator& translator,
                                         const std::string&) override {
    ++Made;
    return MakeRef<TPassThroughModifier>(translator.GetHL7Message()->GetHL7MessageString());
  }
  TRef<IMessage_modifier> CreateNamedDecorator(THL7MsgTranslator& translator,
                                               const std::string& decoratorClass) override {
    NamedDecorators.push_back(decoratorClass);
    return MakeRef<TScriptedNamedDecorator>(translator, decoratorClass, NamedDecoratorRun);
  }
  TRef<IMessage_modifier> CreateSingleDecorator(THL7MsgTranslator& translator,
                                                const std::string& decoratorClass) override {
    return CreateModifier(translator, decoratorClass);
  }
  TRef<IMessage_modifier> CreateSingleDecorator(const std::string& text,
                                                const std::string& decoratorClass) override {
    return CreateModifier(text, decoratorClass, false);
  }
  // Preset names: the general ones in name order, the v2.1 ones when asked.
  void AvailableModifierClasses(TStringList& list) override { list.Clear(); }
  void AvailableModifiers(TStringList& list) override {
    AvailableModifiersForApp(list, TQDApplication::qaAny, false);
  }
  void AvailableModifiersForApp(TStringList& list, TQDApplication, bool v21Modifier) override {
    for (const auto& entry : v21Modifier ? V21Presets : Presets) list.Add(entry.first);
  }
  const std::vector<std::string>* DecoratorListForName(const std::string& name,
                                                       bool v21Modifier) override {
    for (const auto& [preset, decorators] : v21Modifier ? V21Presets : Presets)
      if (SameText(preset, name)) return &decorators;
    return nullptr;
  }
  TpmsApplication DecoratorTypeForName(const std::string&) override {
    return TpmsApplication::pmsNone;
  }
  void Init() override {}
  TpmsApplication PMSApplication(const std::string&) override {
    return TpmsApplication::pmsUnknown;
  }
  void ReloadModifiers() override {}
  TpmsApplication ConfiguredApplication() override { return Application; }
};

// Registers a factory for the life of a test and removes it again.
class TScopedModifierFactory {
 public:
  explicit TScopedModifierFactory(TRef<IMessageModifierFactory> factory) {
    SetMessageModifierFactory(std::move(factory));
  }
  ~TScopedModifierFactory() { SetMessageModifierFactory(nullptr); }
  TScopedModifierFactory(const TScopedModifierFactory&) = delete;
  TScopedModifierFactory& operator=(const TScopedModifierFactory&) = delete;
};

}  // namespace halyard

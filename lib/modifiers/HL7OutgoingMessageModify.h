// The modifier factory: the named presets (built in, for version 2.1 messages and custom ones
// from the settings), the decorator classes it offers, and the decorated messages it makes for
// routing modules, translators and message texts.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/StringList.h"
#include "core/ebInterfaceBase.h"
#include "hl7server/HL7MessageModifier.h"

namespace halyard {

inline constexpr const char* kCreateModifierRequiresMSH =
    "TMessageModifierFactory.CreateModifier requires MSH";
inline constexpr const char* kEmptyModifierMessage = "MSH|^~\\&|";
inline constexpr const char* kDecoratorClassNotRegistered = "Decorator class %s is not registered";
inline constexpr const char* kNoSuchModifierPreset =
    "No modifier preset is named \"%s\": the message is not modified";
inline constexpr const char* kOutModifiersSection = "OUT_MODIFIERS";
inline constexpr const char* kModifierUnitName = "HL7OutgoingMessageModify";
inline constexpr int kModifierStartupPriority = 99;

class TMessageModifierFactory : public TebInterfacedObject, public virtual IMessageModifierFactory {
 public:
  TMessageModifierFactory();
  ~TMessageModifierFactory() override;

  TRef<IMessage_modifier> CreateModifier(IHL7ModuleAccess& module) override;
  void AvailableModifierClasses(TStringList& list) override;
  void AvailableModifiers(TStringList& list) override;
  void AvailableModifiersForApp(TStringList& list, TQDApplication applicationType,
                                bool v21Modifier) override;
  TRef<IMessage_modifier> CreateModifier(const std::string& hl7Message,
                                         const std::string& modifierClass,
                                         bool emptyMessageV21Modifier) override;
  TRef<IMessage_modifier> CreateModifier(THL7MsgTranslator& translator,
                                         const std::string& modifierClass) override;
  TRef<IMessage_modifier> CreateNamedDecorator(THL7MsgTranslator& translator,
                                               const std::string& decoratorClass) override;
  TRef<IMessage_modifier> CreateSingleDecorator(THL7MsgTranslator& translator,
                                                const std::string& decoratorModifierClass) override;
  TRef<IMessage_modifier> CreateSingleDecorator(const std::string& hl7Message,
                                                const std::string& decoratorModifierClass) override;
  const std::vector<std::string>* DecoratorListForName(const std::string& name,
                                                       bool v21Modifier) override;
  TpmsApplication DecoratorTypeForName(const std::string& name) override;
  void Init() override;
  TpmsApplication PMSApplication(const std::string& modifierName) override;
  void ReloadModifiers() override;
  TpmsApplication ConfiguredApplication() override;

  // Offers the class registered under `className` with its display name; a name not registered
  // is logged at level 2 "Decorator class %s is not registered" and not offered.
  void RegisterModifier(const std::string& className);
  void RegisterModifiers(const std::vector<std::string>& classNames);

 private:
  struct TPreset {
    std::string Name;
    std::vector<std::string> Decorators;
  };
  // One loading of the presets. A reload publishes a new table; tables replaced stay alive with
  // the factory, so a list handed out stays valid and readers take no lock.
  struct TPresetTable {
    std::vector<TPreset> General;
    std::vector<TPreset> V21;
    std::map<std::string, TpmsApplication> Types;
    // The position of the first preset of each name, under the upper-cased name (presets are
    // found ignoring case); made when the table is published.
    std::unordered_map<std::string, std::size_t> GeneralByName;
    std::unordered_map<std::string, std::size_t> V21ByName;
  };

  void LoadPresets(TPresetTable& table);
  void LoadV21Presets(TPresetTable& table);
  void LoadCustomPresets(TPresetTable& table);
  static void IndexPresetNames(TPresetTable& table);
  static void RegisterPreset(TPresetTable& table, const std::string& name,
                             std::vector<std::string> decorators, TpmsApplication application,
                             bool v21);
  // A copy of the current table changed by `change`, then published.
  template <class Change>
  void PublishTable(Change change);
  const TPresetTable& Table() const { return *FTable.load(std::memory_order_acquire); }
  const std::vector<std::string>* ListForMSHVersion(const std::string& modifierClass,
                                                    bool v21Modifier);

  std::mutex FWriteLock;
  std::vector<std::unique_ptr<TPresetTable>> FTables;
  std::atomic<const TPresetTable*> FTable;
  // "class name=display name", names compared without regard to case; under FWriteLock.
  TStringList FModifierClasses;
};

// Registers the decorator classes of this library by name, its exception classes, and the
// start-up procedure 99 "HL7OutgoingMessageModify" that makes and fills the process-wide
// factory (its shut-down releases it). A second call does nothing.
void RegisterModifiers();

}  // namespace halyard

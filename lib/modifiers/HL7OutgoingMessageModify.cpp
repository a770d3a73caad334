// The modifier factory and the start-up procedure that makes the process-wide one.
#include "modifiers/HL7OutgoingMessageModify.h"

#include "config/ConfigObjects.h"
#include "config/FrameworkConfigIntf.h"
#include "config/ModifierConfig.h"
#include "config/ServerParameters.h"
#include "convert/RegisterConvert.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/LibraryRegistration.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebInterface.h"
#include "core/ebLogIntf.h"
#include "core/ebStorageIntf.h"
#include "hl7/IMSHGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "modifiers/AttachmentDecorators.h"
#include "modifiers/ConversionDecorators.h"
#include "modifiers/DecoratedMessage.h"
#include "modifiers/DecoratorClasses.h"
#include "modifiers/DeliveryDecorators.h"
#include "modifiers/DisplayDecorators.h"
#include "modifiers/FormattedTextDecorators.h"
#include "modifiers/HTMLDisplayDecorators.h"
#include "modifiers/HeaderDecorators.h"
#include "modifiers/MSH18Decorators.h"
#include "modifiers/ModifierPresets.h"
#include "modifiers/ModifiersExceptions.h"
#include "modifiers/OBXValueDecorators.h"
#include "modifiers/PITOutputDecorators.h"
#include "modifiers/PITRTFDisplayDecorators.h"
#include "modifiers/PatientOrderDecorators.h"
#include "modifiers/ProviderDecorators.h"
#include "modifiers/SettingSwitchDecorators.h"
#include "modifiers/SignatureDecorators.h"
#include "util/ebCommon.h"

namespace halyard {

// Turns preset names from the settings into lists of decorator names, and hands a list with a
// translator or message text to TDecoratedMessage to build the modifier. Presets live in immutable
// tables: a writer copies the current one under a lock, changes and indexes the copy, then swaps
// an atomic pointer, so look-ups run without locking. Which family of presets is searched depends
// on the version in the message header. Decorator classes have to be registered before Init runs,
// because Init offers only classes it can find by name; RegisterModifiers keeps that order.
#define HALYARD_EXCEPTION_TABLE "modifiers/ModifiersExceptions.def"
#include "util/ExceptionTableRegistration.inc"

namespace {

constexpr const char* kV21VersionID = "2.1";

// A header without a version object counts as not 2.1, so it gets the general presets. The
// comparison is exact: "2.1" matches, while "2.1.1" or an empty version does not.
bool IsV21Header(const TRef<IMSH>& msh) {
  const TRef<IHL7VID> version = msh->GetVersionID();
  return version && version->GetVersionID() == kV21VersionID;
}

// MSH-12.1, the version ID (field 11), of the MSH at `index`, read as the header's version
// object reads it, without making that object.
constexpr std::int32_t kVersionIDField = 11;

// MSH-1 is the separator character itself, so splitting the segment at separators leaves MSH-12 at
// place 11 rather than 12.
bool IsV21HeaderAt(THL7MsgTranslator& translator, std::int32_t index) {
  return translator.FieldText(index, kVersionIDField, 1, 1) == kV21VersionID;
}

// The header the factory needs at the translator's first position.
TRef<IMSH> LeadingMSH(THL7MsgTranslator& translator) {
  TRef<IMSH> msh;
  // The count is tested first so that segment 0 is not asked for in an empty translator. An MSH
  // further down does not satisfy this check; only position 0 is looked at, and anything else
  // there throws.
  if (translator.GetCount() == 0 || translator.GetSegmentName(0) != "MSH" ||
      !translator.RetrieveSegment<IMSH>(0, msh))
    throw EAssertionFailed(kCreateModifierRequiresMSH);
  return msh;
}

// The value under `key` in "OUT_MODIFIERS" of the global store, read inside its read bracket.
std::string OutModifierFor(const std::string& key) {
  // `sync` is declared before the bracket and the storage after it, so on leaving, the storage
  // reference goes first, then EndRead runs, then the sync reference is dropped. That holds on an
  // exception too. Without a sync object the value is read with no bracket.
  const TRef<IFramework> framework = Framework();
  const TRef<ISync> sync = framework->StorageSync();
  struct TReadBracket {
    ISync* Sync;
    ~TReadBracket() {
      if (Sync) Sync->EndRead();
    }
  } bracket{nullptr};
  if (sync) {
    sync->BeginRead();
    // Set only after BeginRead has returned, so a BeginRead that throws is not followed by an
    // EndRead.
    bracket.Sync = sync.get();
  }
  const TRef<IebStorage> storage = framework->GlobalStorage();
  return storage ? storage->ReadString(kOutModifiersSection, key, "") : std::string();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Presets

TMessageModifierFactory::TMessageModifierFactory() {
  // An empty table is published at once, so Table() has something to dereference even before Init;
  // until then every name look-up finds nothing.
  FTables.push_back(std::make_unique<TPresetTable>());
  FTable.store(FTables.back().get(), std::memory_order_release);
  FModifierClasses.SetCaseSensitive(false);
}

TMessageModifierFactory::~TMessageModifierFactory() = default;

template <class Change>
void TMessageModifierFactory::PublishTable(Change change) {
  // Writers take turns here, so two reloads cannot both copy the same table and lose one another's
  // changes. The mutex is not recursive: `change` must not call RegisterModifier or PublishTable.
  std::lock_guard<std::mutex> guard(FWriteLock);
  auto table = std::make_unique<TPresetTable>(Table());
  // The work is done on the private copy. If it throws, the copy is discarded and readers go on
  // with the table already published.
  change(*table);
  IndexPresetNames(*table);
  FTables.push_back(std::move(table));
  // The release store pairs with the acquire load in Table(), so a reader that sees the new
  // pointer also sees the finished presets and indexes. The table must not be altered after this
  // line.
  FTable.store(FTables.back().get(), std::memory_order_release);
}

void TMessageModifierFactory::IndexPresetNames(TPresetTable& table) {
  for (auto [presets, byName] :
       {std::pair{&table.General, &table.GeneralByName}, std::pair{&table.V21, &table.V21ByName}}) {
    byName->clear();
    // emplace keeps the entry already there, so the first of several presets with the same name
    // wins. With "Abc" at position 2 and "ABC" at position 9, both looked up as "ABC", position 2
    // is used. Custom presets follow the built-in ones and so cannot replace one by taking its
    // name.
    for (std::size_t index = 0; index < presets->size(); ++index)
      byName->emplace(UpperCase((*presets)[index].Name), index);
  }
}

void TMessageModifierFactory::RegisterPreset(TPresetTable& table, const std::string& name,
                                             std::vector<std::string> decorators,
                                             TpmsApplication application, bool v21) {
  (v21 ? table.V21 : table.General).push_back({name, std::move(decorators)});
  // Both families share this map, and its keys keep their case, unlike the name indexes. A name
  // registered again takes the later application.
  table.Types[name] = application;
}

// Only the general family is rebuilt; the 2.1 presets in the copied table are left as they were,
// which is what ReloadModifiers relies on.
void TMessageModifierFactory::LoadPresets(TPresetTable& table) {
  table.General.clear();
  const bool refMsgDirEmpty = FrameworkConfig()->ServerParameters()->GetREF_Msg_Directory().empty();
  for (TBuiltInPreset& preset : BuiltInPresets(refMsgDirEmpty))
    RegisterPreset(table, preset.Name, std::move(preset.Decorators), preset.Application, false);
  // This has to come before the custom presets are loaded: the extra class goes to the end of each
  // built-in list, while custom lists stay exactly as configured.
  for (TPreset& preset : table.General) preset.Decorators.emplace_back(kAppendedPresetClass);
  LoadCustomPresets(table);
}

void TMessageModifierFactory::LoadCustomPresets(TPresetTable& table) {
  const TRef<IModifierConfig> config = FrameworkConfig()->ModifierConfig();
  TStringList names;
  config->Modifiers(names);
  for (int index = 0; index < names.Count(); ++index) {
    const std::string value = config->GetModifierCommaText(names[index]);
    // A modifier with no value makes no preset, so looking up its name fails unless another preset
    // carries it.
    if (value.empty()) continue;
    TStringList items;
    // The order of the items is kept: a value of "A,B" gives a preset with decorator A followed by
    // B.
    items.SetCommaText(value);
    TPreset preset{names[index], {}};
    preset.Decorators.reserve(items.Count());
    for (int item = 0; item < items.Count(); ++item) preset.Decorators.push_back(items[item]);
    // Added directly rather than through RegisterPreset, so no application is recorded. For a name
    // that has no entry in Types, PMSApplication answers pmsUnknown and DecoratorTypeForName
    // answers pmsNone.
    table.General.push_back(std::move(preset));
  }
}

void TMessageModifierFactory::LoadV21Presets(TPresetTable& table) {
  table.V21.clear();
  RegisterPreset(table, kV21PresetName, {kV21PresetClass}, TpmsApplication::pmsGenericHL7, true);
}

void TMessageModifierFactory::Init() {
  // Both families are loaded in one publication, so no reader sees the general presets without the
  // 2.1 ones.
  PublishTable([this](TPresetTable& table) {
    LoadPresets(table);
    LoadV21Presets(table);
  });
  // Runs after PublishTable has returned, since RegisterModifier takes the same lock.
  RegisterModifiers(OfferedModifierClasses());
}

void TMessageModifierFactory::ReloadModifiers() {
  PublishTable([this](TPresetTable& table) { LoadPresets(table); });
}

void TMessageModifierFactory::RegisterModifier(const std::string& className) {
  // An unknown class is logged and skipped, so the remaining names of a list passed to
  // RegisterModifiers are still offered.
  const TDecoratorClass* decoratorClass = FindDecoratorClass(className);
  if (!decoratorClass) {
    if (const TRef<IebLog> log = FrameworkLog())
      log->SendString(2, Format(kDecoratorClassNotRegistered, {className}), "");
    return;
  }
  const std::string displayName = decoratorClass->DisplayName();
  std::lock_guard<std::mutex> guard(FWriteLock);
  // Registering a class again, even in different case, overwrites its line instead of adding a
  // second one.
  const int index = FModifierClasses.IndexOfName(className);
  const std::string line = className + "=" + displayName;
  if (index < 0)
    FModifierClasses.Add(line);
  else
    FModifierClasses.Put(index, line);
}

void TMessageModifierFactory::RegisterModifiers(const std::vector<std::string>& classNames) {
  for (const std::string& className : classNames) RegisterModifier(className);
}

// ---------------------------------------------------------------------------------------------
// Look-ups

const std::vector<std::string>* TMessageModifierFactory::DecoratorListForName(
    const std::string& name, bool v21Modifier) {
  // The table is fetched once and used throughout, so a reload in the meantime cannot pair an
  // index from one table with the presets of another.
  const TPresetTable& table = Table();
  const std::string key = UpperCase(name);
  const auto& byName = v21Modifier ? table.V21ByName : table.GeneralByName;
  const auto found = byName.find(key);
  if (found == byName.end()) {
    // The message then goes unmodified; a name of the other family is only the wrong version of
    // a real preset, but one that names none at all is a setting to correct.
    if (!name.empty() && !table.GeneralByName.contains(key) && !table.V21ByName.contains(key))
      if (const TRef<IebLog> log = FrameworkLog())
        log->SendString(2, Format(kNoSuchModifierPreset, {name}), "");
    return nullptr;
  }
  // The pointer leads into a published table and so lives as long as the factory; after a reload
  // it still shows the old list, and callers wanting the new one must look the name up again.
  return &(v21Modifier ? table.V21 : table.General)[found->second].Decorators;
}

TpmsApplication TMessageModifierFactory::DecoratorTypeForName(const std::string& name) {
  const TPresetTable& table = Table();
  const auto found = table.Types.find(name);
  return found == table.Types.end() ? TpmsApplication::pmsNone : found->second;
}

TpmsApplication TMessageModifierFactory::PMSApplication(const std::string& modifierName) {
  const TPresetTable& table = Table();
  const auto found = table.Types.find(modifierName);
  return found == table.Types.end() ? TpmsApplication::pmsUnknown : found->second;
}

TpmsApplication TMessageModifierFactory::ConfiguredApplication() {
  const std::string name = FrameworkConfig()->ServerParameters()->GetTolvaneModifier();
  // No configured name gives pmsNone, whereas a name without a recorded application gives
  // pmsUnknown, so callers can tell the two apart.
  return name.empty() ? TpmsApplication::pmsNone : PMSApplication(name);
}

void TMessageModifierFactory::AvailableModifierClasses(TStringList& list) {
  // FModifierClasses is changed in place rather than republished, so reading it needs the lock;
  // the caller receives its own copy.
  std::lock_guard<std::mutex> guard(FWriteLock);
  list.Clear();
  list.AddStrings(FModifierClasses);
}

void TMessageModifierFactory::AvailableModifiers(TStringList& list) {
  AvailableModifiersForApp(list, TQDApplication::qaAny, false);
}

void TMessageModifierFactory::AvailableModifiersForApp(TStringList& list,
                                                       TQDApplication applicationType,
                                                       bool v21Modifier) {
  const TPresetTable& table = Table();
  // The 2.1 family is listed whole, whatever the application type. In both families names are
  // appended to `list`, which is not cleared here.
  if (v21Modifier) {
    for (const TPreset& preset : table.V21) list.Add(preset.Name);
    return;
  }
  // Presets are held back by position, so this depends on the order in which BuiltInPresets
  // returns them. A table with no more than `first` presets adds nothing.
  const std::size_t first = applicationType == TQDApplication::qaMessagingServer
                                ? kPresetsNotOfferedToMessagingServer
                                : kPresetsNotOffered;
  for (std::size_t index = first; index < table.General.size(); ++index)
    list.Add(table.General[index].Name);
}

// ---------------------------------------------------------------------------------------------
// Modifiers

const std::vector<std::string>* TMessageModifierFactory::ListForMSHVersion(
    const std::string& modifierClass, bool v21Modifier) {
  // An empty name means no modifier was chosen, so it skips the look-up and gives a null list.
  return modifierClass.empty() ? nullptr : DecoratorListForName(modifierClass, v21Modifier);
}

TRef<IMessage_modifier> TMessageModifierFactory::CreateModifier(IHL7ModuleAccess& module) {
  const TRef<IMSH> msh = LeadingMSH(module.FirstInputMessage());
  const TRef<IHL7MSG> type = msh->GetMessage_Type();
  // For user "LAB" and an ORU^R01 message the key is "LAB^ORU^R01". Without a message type object
  // both later parts are empty, giving "LAB^^".
  const std::string key = module.UserName() + "^" + (type ? type->GetMessageType() : "") + "^" +
                          (type ? type->GetTriggerEvent() : "");
  const std::vector<std::string>* list = ListForMSHVersion(OutModifierFor(key), IsV21Header(msh));
  return TDecoratedMessage::CreatewithDecorators(list, module.OutputTranslator());
}

TRef<IMessage_modifier> TMessageModifierFactory::CreateModifier(const std::string& hl7Message,
                                                                const std::string& modifierClass,
                                                                bool emptyMessageV21Modifier) {
  auto combo = std::make_unique<THL7ComboBase>();
  // The caller's flag counts only for an empty message; otherwise the version in the text's own
  // header decides.
  bool v21 = emptyMessageV21Modifier;
  if (hl7Message.empty()) {
    combo->LoadFromString(kEmptyModifierMessage);
  } else {
    combo->LoadFromString(hl7Message);
    THL7MsgTranslator& translator = combo->HL7Decoder();
    // Unlike LeadingMSH, this accepts segments ahead of the MSH and uses the first one found.
    const std::int32_t header = translator.IndexOfFirst("MSH");
    TRef<IMSH> msh;
    if (header < 0 || !translator.RetrieveSegment<IMSH>(header, msh))
      throw EAssertionFailed(kCreateModifierRequiresMSH);
    v21 = IsV21HeaderAt(translator, header);
  }
  return TDecoratedMessage::CreateFromCombowithDecorators(ListForMSHVersion(modifierClass, v21),
                                                          std::move(combo));
}

TRef<IMessage_modifier> TMessageModifierFactory::CreateModifier(THL7MsgTranslator& translator,
                                                                const std::string& modifierClass) {
  // The header is checked before the name is looked at, so a translator without a leading MSH
  // throws even when `modifierClass` is empty.
  const bool v21 = IsV21Header(LeadingMSH(translator));
  return TDecoratedMessage::CreatewithDecorators(ListForMSHVersion(modifierClass, v21), translator);
}

TRef<IMessage_modifier> TMessageModifierFactory::CreateNamedDecorator(
    THL7MsgTranslator& translator, const std::string& decoratorClass) {
  // The one name as it is: a name holding a line break is no list of names here.
  const std::vector<std::string> names{decoratorClass};
  return TDecoratedMessage::CreatewithDecorators(&names, translator);
}

TRef<IMessage_modifier> TMessageModifierFactory::CreateSingleDecorator(
    THL7MsgTranslator& translator, const std::string& decoratorModifierClass) {
  // An empty class name passes a null list, and neither this overload nor the one for message
  // texts checks for an MSH here.
  if (decoratorModifierClass.empty())
    return TDecoratedMessage::CreatewithDecorators(nullptr, translator);
  return TDecoratedMessage::CreatewithSingleDecorator(decoratorModifierClass, translator);
}

TRef<IMessage_modifier> TMessageModifierFactory::CreateSingleDecorator(
    const std::string& hl7Message, const std::string& decoratorModifierClass) {
  // Both sides lvalues: the caller's text is read where it is, not copied (it may be megabytes).
  static const std::string emptyMessage(kEmptyModifierMessage);
  const std::string& text = hl7Message.empty() ? emptyMessage : hl7Message;
  if (decoratorModifierClass.empty())
    return TDecoratedMessage::CreateFromMessagewithDecorators(nullptr, text);
  return TDecoratedMessage::CreateFromMessagewithSingleDecorator(decoratorModifierClass, text);
}

// ---------------------------------------------------------------------------------------------
// Registration

namespace {

TLibraryRegistration gModifiersRegistration;

void StartModifierFactory() {
  // Init is called through the process-wide reference, so the factory is already reachable while
  // its presets are loading and answers from its empty table until they are published.
  SetMessageModifierFactory(MakeRef<TMessageModifierFactory>());
  MessageModifierFactory()->Init();
}

void StopModifierFactory() {
  // Drops the process-wide reference; lists obtained from DecoratorListForName must not be used
  // once the factory's last reference is gone.
  SetMessageModifierFactory(nullptr);
}

}  // namespace

void RegisterModifiers() {
  gModifiersRegistration.Register([] {
    // The display decorators render, convert and read XHTML.
    RegisterConvert();
    RegisterExceptionTable();
    RegisterDecoratorClass<TNullDecorator>("TNullDecorator");
    RegisterHeaderDecorators();
    RegisterDisplayDecorators();
    RegisterAttachmentDecorators();
    RegisterSettingSwitchDecorators();
    RegisterMSH18Decorators();
    RegisterHTMLDisplayDecorators();
    RegisterPITRTFDisplayDecorators();
    RegisterConversionDecorators();
    RegisterOBXValueDecorators();
    RegisterFormattedTextDecorators();
    RegisterPatientOrderDecorators();
    RegisterProviderDecorators();
    RegisterSignatureDecorators();
    RegisterDeliveryDecorators();
    RegisterPITOutputDecorators();
    // The decorator classes are registered above, before this procedure can start the factory; a
    // class added later than Init would not be among those offered.
    FrameworkReg().RegisterStartupShutDownProcedure(kModifierStartupPriority, kModifierUnitName,
                                                    StartModifierFactory, StopModifierFactory);
  });
}

}  // namespace halyard

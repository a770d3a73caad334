// Custom message handlers and custom handlers, kept in the global settings.
#include "hl7server/CustomHandlers.h"

#include <mutex>
#include <vector>

#include "collections/InterfaceMap.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/StringList.h"
#include "core/ebCreationLock.h"
#include "core/ebFrame.h"
#include "core/ebRegistrar.h"
#include "core/ebStorageIntf.h"
#include "util/ebGUIDText.h"

namespace halyard {
namespace {

// Builds the lookup key of both lists: "ADT" and "A01" give "ADT_A01". Adding and searching must
// both go through it, or entries are not found.
std::string HandlerKey(const std::string& messageType, const std::string& triggerEvent) {
  return messageType + "_" + triggerEvent;
}

// Takes the member by reference and stores the process framework in it on first use, so a list
// built without a framework can exist before one is needed.
TRef<IFramework> FrameworkOrProcess(TRef<IFramework>& framework) {
  if (!framework) framework = Framework();
  return framework;
}

// The names of the global settings' sections that begin with `prefix`.
std::vector<std::string> SectionsWithPrefix(IebStorage& storage, const std::string& prefix) {
  TStringList sections;
  storage.ReadSections(sections);
  std::vector<std::string> names;
  // A match at position 0 means the name starts with the prefix. The names are copied out, so
  // callers can erase sections while they walk the result.
  for (int index = 0; index < sections.Count(); ++index)
    if (sections[index].rfind(prefix, 0) == 0) names.push_back(sections[index]);
  return names;
}

// Checks the range itself so that both lists raise the same EListError for a bad index, then asks
// the stored object for interface I.
template <class I>
TRef<I> ItemAt(const TInterfaceMap& handlers, int index) {
  if (index < 0 || index >= handlers.Count())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return Supports<I>(handlers.Item(index));
}

void DeleteAt(TInterfaceMap& handlers, int index) {
  if (index < 0 || index >= handlers.Count())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  handlers.Delete(index);
}

// These strings are the stored format. Renaming kMessageTypeKey or kTriggerEventKey would make the
// saved value read as empty, and LoadFromINI would then skip the handler; the other keys would
// fall back to their defaults.
const char* const kMessageTypeKey = "MessageType";
const char* const kTriggerEventKey = "TriggerEvent";
const char* const kUsernameKey = "Username";
const char* const kApplyToInputKey = "ApplyToInput";
const char* const kApplyToOutputKey = "ApplyToOutput";

// The same holds for custom handlers: a section is skipped without its input type or output path,
// while the other four values may be empty.
const char* const kInMessageTypeKey = "InMessageType";
const char* const kInTriggerEventKey = "InTriggerEvent";
const char* const kOutMessageTypeKey = "OutMessageType";
const char* const kOutTriggerEventKey = "OutTriggerEvent";
const char* const kMapKey = "Map";
const char* const kOutputPathKey = "OutputPath";

}  // namespace

// ---------------------------------------------------------------------------------------------
// Custom message handlers

TCustomMessageHandler::TCustomMessageHandler() : FID(NewGUIDText()) {}

// Takes an existing id, so that a handler loaded from the settings keeps its identity and is saved
// under the same section name.
TCustomMessageHandler::TCustomMessageHandler(std::string id, std::string messageType,
                                             std::string triggerEvent, std::string username,
                                             bool applyToInput, bool applyToOutput)
    : FApplyToInput(applyToInput), FApplyToOutput(applyToOutput), FID(std::move(id)),
      FMessageType(std::move(messageType)), FTriggerEvent(std::move(triggerEvent)),
      FUsername(std::move(username)) {}

TCustomMessageHandlerList::TCustomMessageHandlerList(TRef<IFramework> framework)
    : FFramework(std::move(framework)), FHandlers(std::make_unique<TInterfaceMap>()) {}

TCustomMessageHandlerList::~TCustomMessageHandlerList() = default;

TRef<IFramework> TCustomMessageHandlerList::GetFramework() { return FrameworkOrProcess(FFramework); }

int TCustomMessageHandlerList::Count() { return FHandlers->Count(); }

// Files the handler under its type and event as they are now. The key is not updated if the
// handler changes later; ReplaceHandler does that.
void TCustomMessageHandlerList::Add(const TRef<ICustomMessageHandler>& handler) {
  HALYARD_ASSERT(handler, "Assertion failure");
  FHandlers->Put(HandlerKey(handler->MessageType(), handler->TriggerEvent()), handler);
}

void TCustomMessageHandlerList::Delete(int index) { DeleteAt(*FHandlers, index); }

TRef<ICustomMessageHandler> TCustomMessageHandlerList::GetItem(int index) {
  return ItemAt<ICustomMessageHandler>(*FHandlers, index);
}

bool TCustomMessageHandlerList::HaveHandlerForMessage(const std::string& messageType,
                                                      const std::string& triggerEvent,
                                                      TRef<ICustomMessageHandler>& handler) {
  // Assigned on a miss as well, so a reference the caller passed in is cleared and never mistaken
  // for a match.
  handler = Supports<ICustomMessageHandler>(FHandlers->Indexof(HandlerKey(messageType, triggerEvent)));
  return static_cast<bool>(handler);
}

// Adds the stored handlers to those already in the list; nothing is cleared first.
void TCustomMessageHandlerList::LoadFromINI() {
  TRef<IFramework> framework = GetFramework();
  // Held to the end of the method, so the section names and their values come from one state of
  // the storage. False asks for reading, true in SaveToINI for writing.
  TSyncBracket reading(framework->StorageSync(), false);
  TRef<IebStorage> storage = framework->GlobalStorage();
  const std::string prefix = kCustomMessageHandlerSection;
  for (const std::string& section : SectionsWithPrefix(*storage, prefix)) {
    std::string messageType = storage->ReadString(section, kMessageTypeKey, "");
    std::string triggerEvent = storage->ReadString(section, kTriggerEventKey, "");
    // Without both parts no usable key can be built. Such a section is not kept in memory, so the
    // next SaveToINI removes it from the settings.
    if (messageType.empty() || triggerEvent.empty()) continue;
    // What follows the prefix in the section name is the id, the reverse of how SaveToINI builds
    // the name.
    Add(MakeRef<TCustomMessageHandler>(section.substr(prefix.size()), std::move(messageType),
                                       std::move(triggerEvent),
                                       storage->ReadString(section, kUsernameKey, ""),
                                       storage->ReadBool(section, kApplyToInputKey, false),
                                       storage->ReadBool(section, kApplyToOutputKey, false)));
  }
}

// Swaps in an edited handler at the position of the one with the same id. The search goes by id
// because type and event, and with them the key, may have changed. An id that is not in the list
// raises EListError.
void TCustomMessageHandlerList::ReplaceHandler(const TRef<ICustomMessageHandler>& handler) {
  HALYARD_ASSERT(handler, "Assertion failure");
  const std::string id = handler->ID();
  for (int index = 0; index < FHandlers->Count(); ++index) {
    if (GetItem(index)->ID() != id) continue;
    FHandlers->SetItem(index, UpperCase(HandlerKey(handler->MessageType(), handler->TriggerEvent())),
                       handler);
    return;
  }
  throw EListError("List index out of bounds (-1)");
}

void TCustomMessageHandlerList::SaveToINI() {
  TRef<IFramework> framework = GetFramework();
  TSyncBracket writing(framework->StorageSync(), true);
  TRef<IebStorage> storage = framework->GlobalStorage();
  // All old sections go first, or handlers deleted from the list would return at the next load.
  // The write bracket covers both erasing and writing, so readers that take the bracket never meet
  // a half-saved list.
  for (const std::string& section : SectionsWithPrefix(*storage, kCustomMessageHandlerSection))
    storage->EraseSection(section);
  for (int index = 0; index < Count(); ++index) {
    TRef<ICustomMessageHandler> handler = GetItem(index);
    // Named by id rather than by type and event, so editing those does not change the section's
    // name.
    const std::string section = kCustomMessageHandlerSection + handler->ID();
    storage->WriteString(section, kMessageTypeKey, handler->MessageType());
    storage->WriteString(section, kTriggerEventKey, handler->TriggerEvent());
    storage->WriteString(section, kUsernameKey, handler->Username());
    storage->WriteBool(section, kApplyToInputKey, handler->ApplyToInput());
    storage->WriteBool(section, kApplyToOutputKey, handler->ApplyToOutput());
  }
}

// ---------------------------------------------------------------------------------------------
// Custom handlers

TCustomHandler::TCustomHandler(std::string inMessageType, std::string inTriggerEvent,
                               std::string outMessageType, std::string outTriggerEvent,
                               std::string map, std::string outputFolder)
    : FInputMessageType(std::move(inMessageType)), FInputTriggerEvent(std::move(inTriggerEvent)),
      FMap(std::move(map)), FOutputFolder(std::move(outputFolder)),
      FOutputMessageType(std::move(outMessageType)),
      FOutputTriggerEvent(std::move(outTriggerEvent)) {}

TCustomHandlerList::TCustomHandlerList(TRef<IFramework> framework)
    : FFramework(std::move(framework)), FHandlers(std::make_unique<TInterfaceMap>()) {}

TCustomHandlerList::~TCustomHandlerList() = default;

TRef<IFramework> TCustomHandlerList::GetFramework() { return FrameworkOrProcess(FFramework); }

int TCustomHandlerList::Count() { return FHandlers->Count(); }

void TCustomHandlerList::Add(const TRef<ICustomHandler>& handler) {
  HALYARD_ASSERT(handler, "Assertion failure");
  // Only the input side forms the key, since that is what an arriving message is matched on; the
  // output type and event play no part.
  FHandlers->Put(HandlerKey(handler->InputMessageType(), handler->InputTriggerEvent()), handler);
}

void TCustomHandlerList::Delete(int index) { DeleteAt(*FHandlers, index); }

TRef<ICustomHandler> TCustomHandlerList::GetItem(int index) {
  return ItemAt<ICustomHandler>(*FHandlers, index);
}

bool TCustomHandlerList::HaveHandlerForMessage(const std::string& messageType,
                                               const std::string& triggerEvent,
                                               TRef<ICustomHandler>& handler) {
  // As in the other list, a miss clears the caller's reference.
  handler = Supports<ICustomHandler>(FHandlers->Indexof(HandlerKey(messageType, triggerEvent)));
  return static_cast<bool>(handler);
}

// Reads under the shared bracket and adds to what the list already holds. The values inside a
// section decide the handler; the rest of the section name is not used.
void TCustomHandlerList::LoadFromINI() {
  TRef<IFramework> framework = GetFramework();
  TSyncBracket reading(framework->StorageSync(), false);
  TRef<IebStorage> storage = framework->GlobalStorage();
  for (const std::string& section : SectionsWithPrefix(*storage, kCustomHandlerSection)) {
    std::string inType = storage->ReadString(section, kInMessageTypeKey, "");
    std::string outputPath = storage->ReadString(section, kOutputPathKey, "");
    // A handler needs an input type and somewhere to put its output. The trigger event may be
    // empty: "ADT" then gets the key "ADT_", which a lookup with an empty event builds as well.
    if (inType.empty() || outputPath.empty()) continue;
    Add(MakeRef<TCustomHandler>(std::move(inType), storage->ReadString(section, kInTriggerEventKey, ""),
                                storage->ReadString(section, kOutMessageTypeKey, ""),
                                storage->ReadString(section, kOutTriggerEventKey, ""),
                                storage->ReadString(section, kMapKey, ""), std::move(outputPath)));
  }
}

void TCustomHandlerList::SaveToINI() {
  TRef<IFramework> framework = GetFramework();
  TSyncBracket writing(framework->StorageSync(), true);
  TRef<IebStorage> storage = framework->GlobalStorage();
  // Clears the old sections under the write bracket, so removed or re-keyed handlers leave nothing
  // behind.
  for (const std::string& section : SectionsWithPrefix(*storage, kCustomHandlerSection))
    storage->EraseSection(section);
  for (int index = 0; index < Count(); ++index) {
    TRef<ICustomHandler> handler = GetItem(index);
    // These handlers have no id, so the input pair names the section: "ADT" and "A01" give the
    // prefix followed by "ADT_A01". Two handlers with the same pair would share one section.
    const std::string section = kCustomHandlerSection +
                                HandlerKey(handler->InputMessageType(), handler->InputTriggerEvent());
    storage->WriteString(section, kInMessageTypeKey, handler->InputMessageType());
    storage->WriteString(section, kInTriggerEventKey, handler->InputTriggerEvent());
    storage->WriteString(section, kOutMessageTypeKey, handler->OutputMessageType());
    storage->WriteString(section, kOutTriggerEventKey, handler->OutputTriggerEvent());
    storage->WriteString(section, kMapKey, handler->Map());
    storage->WriteString(section, kOutputPathKey, handler->OutputFolder());
  }
}

// ---------------------------------------------------------------------------------------------
// The process-wide list

namespace {

// Serialises creation and may be held during a slow load, whereas gCustomHandlersGuard is held
// only to copy or swap the reference.
TebCreationLock gCustomHandlersLock;
std::mutex gCustomHandlersGuard;  // guards the reference itself
TRef<TCustomHandlerList> gCustomHandlers;

TRef<TCustomHandlerList> CurrentCustomHandlers() {
  std::lock_guard<std::mutex> guard(gCustomHandlersGuard);
  return gCustomHandlers;
}

}  // namespace

// Returns the shared list, loading it from the global settings on first use. Callers get the same
// object, so a change made through one reference is seen through the others.
TRef<TCustomHandlerList> CustomHandlers() {
  if (TRef<TCustomHandlerList> list = CurrentCustomHandlers()) return list;
  TCreationLockGuard creating(gCustomHandlersLock);
  // Another thread may have finished the list while this one waited for the creation lock; without
  // this check a second list would replace it.
  if (TRef<TCustomHandlerList> list = CurrentCustomHandlers()) return list;
  auto list = MakeRef<TCustomHandlerList>();
  // Loaded before it is published, so no other thread gets a half-filled list. If loading throws,
  // nothing is stored and the next call tries again.
  list->LoadFromINI();
  std::lock_guard<std::mutex> guard(gCustomHandlersGuard);
  gCustomHandlers = list;
  return list;
}

// Drops the shared reference without saving; callers that still hold the list keep it alive. The
// next CustomHandlers call builds a new list from the settings.
void ReleaseCustomHandlers() {
  // Outlives the guard, so the list is destroyed after the mutex is released.
  TRef<TCustomHandlerList> released;
  std::lock_guard<std::mutex> guard(gCustomHandlersGuard);
  released.swap(gCustomHandlers);
}

void RegisterCustomHandlers() {
  // The factory returns the shared list instead of a new one, so objects obtained through the
  // registrar and through CustomHandlers are the same. The class name must be spelled alike in
  // both calls.
  RegisterCreatableClass("TCustomHandlerList", [] { return TRef<IInterface>(CustomHandlers()); });
  Registrar().RegisterObject(kCustomhandlerListName, "TCustomHandlerList", "ANY",
                             TBaseClass::bcebObject);
}

}  // namespace halyard

// The processor base and the registry of processor classes.
#include "hl7server/HL7ProcessorBase.h"

#include <map>
#include <memory>
#include <mutex>

#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/ebClassmap.h"
#include "core/ebLogIntf.h"
#include "hl7/IMSHGen.h"
#include "hl7/IFHSGen.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/structures/HL7Map.h"
#include "hl7/structures/HL7SnomedCodingSystem.h"
#include "hl7/util/HL7UtilMessages.h"
#include "hl7server/HL7Message.h"
#include "hl7server/HL7ParamObj.h"
#include "security/HL7SecurityObj.h"

namespace halyard {
namespace {

// The first sender version whose replies carry the short SNOMED CT name "SCT".
constexpr std::uint16_t kShortSnomedVersion[] = {3, 1, 8, 0};

// Keeps a registry of processor factories by class name and supplies the default behaviour of the
// processors they make. A processor is built from a THL7DoIt, whose translators, map and parameter
// object it borrows as plain pointers, and ProcessMessage or LogBeforeProcessMessage binds it to
// the current one before work starts. DoDefaultServerAction then runs the derived class's
// ServerAction and adapts the reply to the sender. Error handler, security and data managers are
// fetched from the parameter object at each request. Registry access goes through one lock.
class TProcessorClassRef : public TClassRef {
 public:
  TProcessorClassRef(std::string className, THL7ProcessorFactory factory)
      : FClassName(std::move(className)), FFactory(std::move(factory)) {}
  std::string ClassName() const override { return FClassName; }
  const THL7ProcessorFactory& Factory() const { return FFactory; }

 private:
  std::string FClassName;
  THL7ProcessorFactory FFactory;
};

// Classes holds plain pointers to objects owned by Refs, so an entry has to leave Classes before
// it is erased from Refs. Both are changed together under Lock.
struct TProcessorRegistry {
  std::mutex Lock;
  TClassMap Classes;
  // Owns the class references the map points to, by upper-cased name.
  std::map<std::string, std::unique_ptr<TProcessorClassRef>> Refs;
};

TProcessorRegistry& ProcessorRegistry() {
  // Built on first use, so registrations made during static initialisation work whatever the order
  // in which source files are initialised.
  static TProcessorRegistry registry;
  return registry;
}

// FHS-3 of the input's file header, else the universal ID of MSH-3 of the current message.
std::string InputSendingApplication(THL7MsgTranslator& input) {
  // A file header decides alone: its value is returned even when it is empty, without a look at
  // MSH.
  if (TRef<IFHS> fhs = input.FHS()) return fhs->GetSending_App();
  // The count is tested first because an empty message has no segment 0 to ask for.
  if (input.GetCount() > 0 && input.GetSegmentName(0) == "MSH") {
    if (TRef<IMSH> msh = Supports<IMSH>(input.GetSegment(0)))
      return msh->GetSending_Application()->GetUniversalID();
  }
  return {};
}

}  // namespace

void RegisterHL7ProcessorClass(const std::string& className, THL7ProcessorFactory factory) {
  TProcessorRegistry& registry = ProcessorRegistry();
  std::lock_guard<std::mutex> guard(registry.Lock);
  // Names differing only in case share one key: "TAck" and "tack" both become "TACK", so the later
  // registration replaces the earlier.
  const std::string key = UpperCase(className);
  auto found = registry.Refs.find(key);
  if (found != registry.Refs.end()) {
    registry.Classes.RemoveClass(found->second.get());
    registry.Refs.erase(found);
  }
  auto ref = std::make_unique<TProcessorClassRef>(className, std::move(factory));
  registry.Classes.AddClass(className, ref.get());
  // Moving the unique_ptr does not move the object, so the pointer just given to Classes stays
  // valid.
  registry.Refs.emplace(key, std::move(ref));
}

void UnregisterHL7ProcessorClass(const std::string& className) {
  TProcessorRegistry& registry = ProcessorRegistry();
  std::lock_guard<std::mutex> guard(registry.Lock);
  auto found = registry.Refs.find(UpperCase(className));
  if (found == registry.Refs.end()) return;
  registry.Classes.RemoveClass(found->second.get());
  registry.Refs.erase(found);
}

THL7ProcessorFactory FindHL7ProcessorClass(const std::string& className) {
  TProcessorRegistry& registry = ProcessorRegistry();
  std::lock_guard<std::mutex> guard(registry.Lock);
  const auto* ref = dynamic_cast<const TProcessorClassRef*>(
      registry.Classes.ImplementingClass(className));
  // The factory is returned as a copy, so the caller can run it after the lock is released, even
  // if the class is unregistered meanwhile. An unknown name makes the cast yield null and gives an
  // empty factory, which must be tested before it is called.
  return ref ? ref->Factory() : THL7ProcessorFactory();
}

THL7ProcessorBase::THL7ProcessorBase(THL7DoIt* doIt) {
  HALYARD_ASSERT(doIt, "Creating Processor with nil HL7DoIt");
  FHL7ParameterObject = doIt->ParameterObject();
  FInTranslator = doIt->InTranslator();
  FOutTranslator = doIt->OutTranslator();
  FHL7Map = doIt->HL7Map();
  FHL7DoIt = doIt;
  // Marks the key number as not yet looked up; PGPKey tests for this value.
  FPGPKey = -1;
  HALYARD_ASSERT(FHL7Map, "No Mapper on HL7DoIt");
}

THL7ProcessorBase::~THL7ProcessorBase() = default;

std::string THL7ProcessorBase::UpperCaseText(const std::string& text) {
  return UpperCase(text);
}

bool THL7ProcessorBase::AcceptMessage(const std::string& messageType,
                                      const std::string& triggerEvent) {
  bool accept = false;
  DoAcceptMessage(messageType, triggerEvent, accept);
  return accept;
}

void THL7ProcessorBase::DoAcceptMessage(const std::string& messageType,
                                        const std::string& triggerEvent, bool& accept) {
  // Both parts must match. A processor that leaves ProcessorTriggerEvent at its empty default
  // accepts only messages whose trigger event is empty too.
  accept = SameText(messageType, ProcessorMessageType()) &&
           SameText(ProcessorTriggerEvent(), triggerEvent);
}

void THL7ProcessorBase::DoDefaultServerAction() {
  // The reply has to be filled before its coding systems can be rewritten, so the action comes
  // first.
  ServerAction();
  if (!FInTranslator || !FOutTranslator) return;
  const std::string sender = InputSendingApplication(*FInTranslator);
  const TCorrishVersionCheck check =
      CheckCorrishVersion(sender, kShortSnomedVersion[0], kShortSnomedVersion[1],
                          kShortSnomedVersion[2], kShortSnomedVersion[3]);
  if (!check.IsCorrish) return;
  ConvertMessageSnomedCodingSystems(*FOutTranslator, check.Comparison >= 0);
}

// Refreshes the execution and its translators; the map and the parameter object stay those set
// earlier.
void THL7ProcessorBase::Bind(THL7DoIt* doIt) {
  HALYARD_ASSERT(doIt, "Assertion failure");
  FHL7DoIt = doIt;
  FInTranslator = doIt->InTranslator();
  FOutTranslator = doIt->OutTranslator();
}

void THL7ProcessorBase::ProcessMessage(THL7DoIt* doIt) {
  Bind(doIt);
}

void THL7ProcessorBase::LogBeforeProcessMessage(THL7DoIt* doIt) {
  Bind(doIt);
  DoLogBeforeProcessMessage();
}

std::string THL7ProcessorBase::ReturnTriggerEvent() {
  std::string triggerEvent;
  bool given = false;
  ResponseTriggerEvent(triggerEvent, given);
  // The flag, not the text, decides, so an override can deliberately answer with an empty trigger
  // event.
  return given ? triggerEvent : ProcessorTriggerEvent();
}

void THL7ProcessorBase::ResponseTriggerEvent(std::string& triggerEvent, bool& given) {
  triggerEvent.clear();
  given = false;
}

bool THL7ProcessorBase::QueryNumber(const std::string&, const std::string&, std::int64_t& number) {
  number = 0;
  return false;
}

bool THL7ProcessorBase::WantMSA() {
  // The base hook sets true. An override that leaves the flag untouched therefore switches the
  // segment off; the same holds for WantMSH.
  bool want = false;
  DoWantMSA(want);
  return want;
}

bool THL7ProcessorBase::WantMSH() {
  bool want = false;
  DoWantMSH(want);
  return want;
}

TRef<IdbErrorHandler> THL7ProcessorBase::ErrorHandler() const {
  HALYARD_ASSERT(FHL7ParameterObject, "Assertion failure");
  return FHL7ParameterObject->ErrorHandler();
}

THL7Security& THL7ProcessorBase::Security() const {
  HALYARD_ASSERT(FHL7ParameterObject && FHL7ParameterObject->Security(), "Assertion failure");
  return *FHL7ParameterObject->Security();
}

TRef<IHL7DataManagerCore> THL7ProcessorBase::GetDataManager(const std::string& index) const {
  HALYARD_ASSERT(FHL7ParameterObject, "Trying to get datamanager with nil Param Object");
  return FHL7ParameterObject->GetDataManager(index);
}

std::int32_t THL7ProcessorBase::SegmentCount(const std::string& params) {
  HALYARD_ASSERT(FHL7Map, "HL7Map Must be assigned:THL7Processor.SegmentCount");
  return FHL7Map->HL7SegmentCount(params);
}

std::int32_t THL7ProcessorBase::SegmentIndex(const std::string& params) {
  HALYARD_ASSERT(FHL7Map, "HL7Map Must be assigned:THL7Processor.SegmentIndex");
  return FHL7Map->HL7SegmentIndex(params);
}

std::int32_t THL7ProcessorBase::PGPKey() {
  if (FPGPKey != -1) return FPGPKey;
  // This lookup stands outside the try block, so a missing data manager or an unsupported
  // interface is raised to the caller and does not lead to the storing fallback.
  TRef<IHL7KeyNameService> service = Supports<IHL7KeyNameService>(GetDataManager(kKeyNameDataManager));
  if (!service) throw EInvalidCast("Interface not supported");
  try {
    FPGPKey = service->KeyNumberOf(Security());
  } catch (const Exception& error) {
    const std::string userName = Security().UserName();
    // Reached only for framework exceptions; others pass through. If storing fails as well,
    // FPGPKey is still -1 and the next call starts over.
    FPGPKey = service->StoreKeyName(userName, etNone);
    if (TRef<IebLog> log = FrameworkLog()) {
      log->SendString(2, "Error saving this Keyname, saved as etNone", userName);
      log->SendException(error, "THL7ProcessorBase.GetPGPKey: Integer", true);
    }
  }
  return FPGPKey;
}

}  // namespace halyard

// The processing module: loading, checking, running and answering received messages, and the
// entry points of hosts that receive them.
#include "hl7server/HL7DM.h"

#include <utility>

#include "config/ConfigObjects.h"
#include "config/ServerParameters.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/ebLogDataThreadElements.h"
#include "core/ebLogIntf.h"
#include "core/ebSubNotify.h"
#include "collections/HDValue.h"
#include "hl7/HL7Exceptions.h"
#include "hl7/IMSHGen.h"
#include "hl7/IZDLGen.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/structures/HL7Map.h"
#include "hl7db/ebErrorBase.h"
#include "hl7server/CustomHandlers.h"
#include "hl7server/HL7Message.h"
#include "hl7server/HL7ModuleCache.h"
#include "hl7server/HL7ServerSocketAccess.h"
#include "platform/Paths.h"
#include "security/HL7Permissions.h"
#include "security/HL7SecurityObj.h"
#include "security/UserSubsystemInternal.h"
#include "util/UtilExceptions.h"
#include "util/ebString.h"

namespace halyard {
namespace {

constexpr const char* kModuleLogName = "HL7DM";
constexpr int kPostORUMessagesBit = 0;
constexpr auto kMSH18Rule = THL7Message_ChangeMSH18RuleStrategy::NoChangeIfTargetEncodingIsSubsetOfCurrentMSH18;

// Received names that are read with another name's template, in the order they are added.
struct TAliasRow {
  const char* Type;
  const char* FirstTrigger;  // a trigger event, or the first of a run of numbered ones
  int RunLength;             // how many numbered trigger events the row stands for
  const char* Template;
};
constexpr TAliasRow kAliasRows[] = {
    {"ORU", "RO1", 1, "ORU_R01"},  // spelled with the letter O, as senders spell it
    {"ORU", "", 1, "ORU_R01"},      {"ORU", "O01", 1, "ORU_R01"}, {"ORU", "Z05", 1, "ORU_R01"},
    {"ORU", "Z03", 1, "ORU_R01"},   {"ACK", "R01", 1, "ACK_"},    {"ACK", "I12", 1, "ACK_"},
    {"ACK", "O01", 1, "ACK_"},      {"SIU", "S12", 13, "SIU_"},   {"SIU", "S26", 1, "SIU_"},
    {"SRM", "S01", 11, "SRM_"},     {"ADT", "A04", 1, "ADT_A28"}, {"REF", "Z16", 1, "REF_I12"},
    {"OUL", "R21", 1, "ORU_R01"},
};

TStringList MakeAliases() {
  TStringList aliases;
  for (const TAliasRow& row : kAliasRows) {
    const std::string first = row.FirstTrigger;
    if (row.RunLength == 1) {
      aliases.Add(std::string(row.Type) + "_" + first + "=" + row.Template);
      continue;
    }
    // "S12" with 13 stands for S12 to S24: the letter, then two digits counting up.
    const std::string letter = first.substr(0, 1);
    const int start = std::stoi(first.substr(1));
    for (int number = start; number < start + row.RunLength; ++number) {
      std::string digits = std::to_string(number);
      if (digits.size() < 2) digits.insert(0, "0");
      aliases.Add(std::string(row.Type) + "_" + letter + digits + "=" + row.Template);
    }
  }
  return aliases;
}

TRef<IMSH> MSHOf(THL7MsgTranslator& translator) {
  return Supports<IMSH>(translator.GetSegment(0));
}

std::string TypeAndTrigger(THL7MsgTranslator& translator, std::string& type) {
  TRef<IMSH> msh = MSHOf(translator);
  if (!msh) {
    type.clear();
    return "";
  }
  TRef<IHL7MSG> message = msh->GetMessage_Type();
  type = message->GetMessageType();
  return type + "^" + message->GetTriggerEvent();
}

// The actor name on the calling thread's logging context for one scope.
class TActorScope {
 public:
  explicit TActorScope(const std::string& actor) { TLoggingThreadVars::PushAndUseAuthActor(actor); }
  ~TActorScope() { TLoggingThreadVars::PopOrClearAuthActor(); }
  TActorScope(const TActorScope&) = delete;
  TActorScope& operator=(const TActorScope&) = delete;
};

void ModuleLog(int level, const std::string& message, const std::string& value) {
  if (TRef<IebLog> log = FrameworkLog()) log->SendString(level, message, value);
}

std::string RunInNewModule(const std::string& inMessage, std::unique_ptr<THL7Security> security) {
  auto module = std::make_unique<THL7Module>(nullptr);
  bool destroy = true;
  std::string reply = module->ProcessMessage(inMessage, destroy, std::move(security), nullptr, false);
  if (!destroy) (void)module.release();  // the module went elsewhere
  return reply;
}

}  // namespace

const TStringList& HL7ModuleTemplateAliases() {
  static const TStringList aliases = MakeAliases();
  return aliases;
}

// ---------------------------------------------------------------------------------------------
// Life

THL7Module::THL7Module(TComponent* owner)
    : TComponent(owner), FInput(std::make_unique<THL7ComboBase>()),
      FOutput(std::make_unique<THL7ComboBase>()), FHL7Map(std::make_unique<THL7Map>()),
      FServerError(std::make_unique<TebServerError>()),
      FSignalServer(std::make_unique<TSigServer>()),
      FParamObject(std::make_unique<THL7ParamObj>()) {
  FParamObject->SetHL7SignalServerComp(FSignalServer.get());
  FParamObject->SetHL7ErrorHandler(FServerError.get());
  // The module has no database: these events have nothing to do.
  FParamObject->SetOnDatabaseisDown([](TObject&) {});
  FParamObject->SetOnNeedPooledConnection([](TObject&) {});
  FParamObject->SetOnReleasePooledConnection([](TObject&) {});

  TStringList templates;
  templates.SetText(MessageMapResource());
  FHL7Map->SetAllTemplates(templates);
  FHL7Map->TemplateMaps().AddStrings(HL7ModuleTemplateAliases());

  FHL7DoIt = std::make_unique<THL7DoIt>();
  FHL7DoIt->SetInTranslator(&FInput->HL7Decoder());
  FHL7DoIt->SetOutTranslator(&FOutput->HL7Decoder());
  FHL7DoIt->SetOutHL7Message(&FOutput->HL7Message());
  FHL7DoIt->SetParameterObject(FParamObject.get());
  FHL7DoIt->SetHL7Map(FHL7Map.get());

  FInput->HL7Decoder().SetIndividualMessages(false);
  FOutput->HL7Decoder().SetIndividualMessages(false);
  FParamObject->SetSecurity(nullptr);
  SetProcessingType(THL7ProcessingType::ptSync);

  auto handlers = MakeRef<TCustomMessageHandlerList>();
  FCustomModifiers = handlers;
  handlers->LoadFromINI();
}

THL7Module::~THL7Module() {
  FCustomModifiers.reset();
  FParamObject->SetSecurity(nullptr);
  FHL7DoIt.reset();
  FSecurity.reset();
}

TRef<ICustomMessageHandlerList> THL7Module::CustomModifiers() const { return FCustomModifiers; }

THL7ProcessingType THL7Module::ProcessingType() const {
  return FParamObject->MessageProcessingType();
}

void THL7Module::SetProcessingType(THL7ProcessingType value) {
  FParamObject->SetMessageProcessingType(value);
}

THL7MsgTranslator& THL7Module::FirstInputMessage() { return FInput->HL7Decoder(); }
THL7MsgTranslator& THL7Module::OutputTranslator() { return FOutput->HL7Decoder(); }
THL7Message& THL7Module::OutputMessage() { return FOutput->HL7Message(); }
std::string THL7Module::UserName() { return FSecurity ? FSecurity->UserName() : std::string(); }

void THL7Module::Clear() {
  FParamObject->SetSecurity(nullptr);
  FSecurity.reset();
  FInput->Clear();  // also back to the whole stream
  FOutput->Clear();
  FHL7DoIt->SetQuickMessageFilename("");
  FHL7DoIt->Freeprocessor();
  SetProcessingType(THL7ProcessingType::ptSync);
  FRawMessage.clear();
}

// ---------------------------------------------------------------------------------------------
// Processing

bool THL7Module::LoadInput(const std::string& bytes, bool& batch) {
  THL7MsgTranslator& translator = FInput->HL7Decoder();
  translator.SetIndividualMessages(false);
  THL7ParseFailureReason reason{};
  // Bytes that are no message at all (nothing beginning with MSH or FHS) hold no message.
  const bool loaded = FInput->TryLoadFromHL7EncodedData(reason, bytes);
  batch = loaded && translator.GetCount() > 0 && translator.GetSegmentName(0) == "FHS";
  translator.SetIndividualMessages(true);
  return loaded && translator.MessageCount() > 0;
}

bool THL7Module::IsMixedBatch(bool& containsORU) {
  THL7MsgTranslator& translator = FInput->HL7Decoder();
  translator.SetMessageIndex(0);
  std::string type;
  const std::string first = TypeAndTrigger(translator, type);
  containsORU = type == "ORU";
  bool mixed = false;
  const std::int32_t count = translator.MessageCount();
  for (std::int32_t index = 1; index < count; ++index) {
    translator.SetMessageIndex(index);
    if (TypeAndTrigger(translator, type) != first) mixed = true;
    if (type == "ORU") containsORU = true;
  }
  return mixed;
}

bool THL7Module::FindBadlyEscapedSegment(THL7MsgTranslator& translator, std::string& segmentName,
                                         std::string& errorText) {
  THL7ComboBase scratch;
  scratch.HL7Message().SetRewritable(false);
  const std::int32_t count = translator.GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    const std::string name = translator.GetSegmentName(index);
    try {
      scratch.HL7Decoder().WriteSegment(name, translator.GetSegment(index), true,
                                        THL7Version::hl7v2_3_1);
    } catch (const EFTException& error) {
      segmentName = name;
      errorText = error.Message();
      return true;
    }
  }
  return false;
}

std::string THL7Module::ProcessMessage(const std::string& inMessage, bool& destroyHL7Module,
                                       std::unique_ptr<THL7Security> security,
                                       const TRef<IServerConnectionProperties>& socketProperties,
                                       bool isRoutingMessage) {
  const THL7EncodedData raw =
      THL7Message::ConvertFromStringToTHL7EncodedData(inMessage, std::nullopt, false, false, kMSH18Rule);
  const THL7EncodedData reply = ProcessRawMessage(raw, destroyHL7Module, std::move(security),
                                                  socketProperties, isRoutingMessage);
  if (reply == kOKReply) return kOKReply;
  return THL7Message::ConvertFromTHL7EncodedDataToString(reply, std::nullopt, false);
}

std::string THL7Module::ProcessRawMessage(const std::string& inMessage, bool& destroyHL7Module,
                                          std::unique_ptr<THL7Security> security,
                                          const TRef<IServerConnectionProperties>& socketProperties,
                                          bool /*isRoutingMessage*/) {
  Clear();
  HALYARD_ASSERT(!inMessage.empty(), kEmptyMessageAssertion);
  HALYARD_ASSERT(security, "Assertion failure");
  FRawMessage = inMessage;
  FSecurity = std::move(security);
  TActorScope actor(SecurityActorName(*FSecurity));
  FHL7DoIt->StartBatchTimer();
  FParamObject->SetSecurity(FSecurity.get());
  destroyHL7Module = true;

  bool batch = false;
  if (!LoadInput(FRawMessage, batch)) {
    SetProcessingType(THL7ProcessingType::ptNoDatabase);
    return kOKReply;
  }
  const THL7Encoding encoding = FInput->HL7Message().OriginalEncoding();
  THL7MsgTranslator& translator = FInput->HL7Decoder();

  bool containsORU = false;
  const bool save = IsMixedBatch(containsORU) && containsORU;
  translator.SetMessageIndex(0);
  SetProcessingType(THL7ProcessingType::ptSync);

  if (FrameworkConfig()->ServerParameters()->GetCheckForBadEscaping()) {
    std::string segmentName;
    std::string errorText;
    if (FindBadlyEscapedSegment(translator, segmentName, errorText))
      throw EHL7ParserException(kBadEscapingError, {segmentName, errorText});
  }

  FParamObject->SetServerSocket(socketProperties ? socketProperties
                                                 : TRef<IServerConnectionProperties>(
                                                       MakeRef<TDummySocketConnected>()));
  if (save) FHL7DoIt->QuickMessageSave(FRawMessage, *FSecurity);
  if (encoding) {
    FInput->HL7Message().SetMSH18EncodingValues(encoding, -1, kMSH18Rule);
    translator.SetMessageIndex(0);
  }

  ModuleLog(4, kModuleLogName, "Executing a synchronously processed message");
  FHL7DoIt->ExecuteSynch(batch);

  std::string reply = kOKReply;
  const bool produced = FHL7DoIt->ProduceHL7Response();
  if (produced)
    reply = MessageModifierFactory()->CreateModifier(*this)->EncodedHL7Response(
        encoding, false, encoding.has_value());
  if (save) {
    if (produced) FHL7DoIt->SaveACKtoFile(reply);
    FHL7DoIt->QuickMessageDelete();
  }
  return reply;
}

std::string THL7Module::ReloadSavedMessage(const std::string& messageFileName,
                                           const std::string& userName,
                                           TEncryptionType messageEncryption,
                                           const TUserLevel& userLevel) {
  TRef<IebLog> log = FrameworkLog();
  TRef<IInterface> scope =
      log ? log->EnterMethodAutoExit(this, "ReloadSavedMessage %s", {messageFileName}) : nullptr;
  Clear();
  FRawMessage = LoadFileToAnsiString(messageFileName);
  bool batch = false;
  const bool hasMessage = !FRawMessage.empty() && LoadInput(FRawMessage, batch);
  FSecurity = THL7Security::CreateForUser(userName, userLevel, messageEncryption, "");
  FParamObject->SetSecurity(FSecurity.get());
  TActorScope actor(SecurityActorName(*FSecurity));
  if (!hasMessage) return kOKReply;

  THL7MsgTranslator& translator = FInput->HL7Decoder();
  translator.SetMessageIndex(0);
  ModuleLog(4, kModuleLogName, "Executing Reloaded Async Message");
  FHL7DoIt->SetQuickMessageFilename(messageFileName);
  SetProcessingType(THL7ProcessingType::ptSync);
  FHL7DoIt->ExecuteAsynch(batch);

  std::string lastType;
  TypeAndTrigger(translator, lastType);
  if (lastType != "ACK") {
    const std::string ackFile = ChangeFileExt(messageFileName, ".ack");
    if (FileExists(ackFile)) {
      FOutput->Clear();
      FOutput->LoadFromHL7EncodedData(LoadFileToAnsiString(ackFile));
      FOutput->HL7Decoder().SetIndividualMessages(true);
      FOutput->HL7Decoder().SetMessageIndex(0);
    } else {
      ModuleLog(2, "Missing ACK File", ackFile);
    }
    if (FOutput->HL7Decoder().MessageCount() != translator.MessageCount()) {
      FOutput->Clear();
      FHL7DoIt->ExecuteAsynch(batch);
    }
  }
  return "";
}

std::string THL7Module::SetupModuleEmptyMessage(const std::string& messageFileName,
                                                const THL7Security* security) {
  TRef<IebLog> log = FrameworkLog();
  TRef<IInterface> scope =
      log ? log->EnterMethodAutoExit(this, "SetupModuleEmptyMessage %s", {messageFileName})
          : nullptr;
  Clear();
  FInput->HL7Decoder().SetIndividualMessages(true);
  FSecurity = THL7Security::CreateClone(security);
  FParamObject->SetSecurity(FSecurity.get());
  return kOKReply;
}

std::string THL7Module::SecurityActorName(const THL7Security& security) {
  std::string name = security.UserName();
  if (!security.PKICAUserCommonName().empty()) name += "/" + security.PKICAUserCommonName();
  return name;
}

// ---------------------------------------------------------------------------------------------
// Entry points

std::string THL7Module::InternalProcessMessage(const std::string& inMessage,
                                               std::string& userName,
                                               TEncryptionType messageEncryption,
                                               const std::string& theEncryptedRequest,
                                               const std::string& userPassword) {
  if (inMessage.empty()) return "";
  TRef<IUserSubsystemInternal> login = UserSubsystemInternal();
  if (!login) throw EHL7AccessException(kUserLoginNotAvailable);
  TUserLevel userLevel{};
  if (!login->Login(userName, userPassword, userLevel, nullptr))
    throw EHL7AccessException(kUserLoginFailed);
  return RunInNewModule(inMessage, THL7Security::CreateForUser(userName, userLevel,
                                                               messageEncryption,
                                                               theEncryptedRequest));
}

std::string THL7Module::RootLevelProcessMessage(const std::string& inMessage) {
  return InternalProcessMessageSpecific(inMessage, kRootUserName, RootUserLevel());
}

std::string THL7Module::InternalProcessMessageSpecific(const std::string& inMessage,
                                                       const std::string& userName,
                                                       const TUserLevel& userLevel) {
  if (inMessage.empty()) return "";
  return RunInNewModule(inMessage, THL7Security::CreateForUser(userName, userLevel, etNone, ""));
}

std::string THL7Module::InternalProcessMessageSpecific(const std::string& inMessage,
                                                       const THL7Security* security) {
  if (inMessage.empty()) return "";
  return RunInNewModule(inMessage, THL7Security::CreateClone(security));
}

std::string THL7Module::RootLevelProcessMessageForUser(const std::string& inMessage,
                                                       const TStringList* xcnIDs) {
  if (inMessage.empty()) return "";
  std::unique_ptr<THL7Security> security = THL7Security::CreateForRootUser();
  security->SetupWithXCNIDs(xcnIDs);
  return RunInNewModule(inMessage, std::move(security));
}

std::string THL7Module::InternalLoopbackRouting(const std::string& inMessage) {
  if (inMessage.empty()) return "";
  auto security = std::make_unique<THL7Security>();
  security->SetCapabilityBit(kPostORUMessagesBit);
  return RunInNewModule(inMessage, std::move(security));
}

std::string THL7Module::InternalProcessRoutingMessage(const std::string& inMessage,
                                                      const TRef<IZDL>& zdl) {
  if (inMessage.empty()) return "";
  HALYARD_ASSERT(zdl, kNilRoutingZDL);
  TRef<IHL7HD> practice = zdl->GetPractice_ID();
  const std::string practiceName = practice ? practice->GetNameSpaceID() : "";
  if (TRef<IebLog> log = FrameworkLog())
    log->SendString(4, "Routing Request for %s", {practiceName}, inMessage);
  std::unique_ptr<THL7Security> security = THL7Security::CreateForRouting(zdl);
  TRef<IHL7ModuleCache> cache = ModuleCache();
  std::unique_ptr<THL7Module> module = cache->Pop();
  bool destroy = true;
  std::string reply;
  try {
    reply = module->ProcessMessage(inMessage, destroy, std::move(security), nullptr, true);
  } catch (...) {
    cache->Push(std::move(module));
    throw;
  }
  cache->Push(std::move(module));
  if (TRef<IebLog> log = FrameworkLog())
    log->SendString(4, "Result of routing query for %s", {practiceName}, reply);
  return reply;
}

}  // namespace halyard

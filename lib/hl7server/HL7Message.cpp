// The execution pipeline: executions, processor look-up, responses, error acknowledgements,
// batch envelope and transaction signals.
#include "hl7server/HL7Message.h"

#include <algorithm>
#include <cstdio>

#include "config/ConfigObjects.h"
#include "config/ServerParameters.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebStackTrace.h"
#include "core/ebStatusIntf.h"
#include "core/ebStorageIntf.h"
#include "core/ebStringLock.h"
#include "core/ebSubNotify.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IERRGen.h"
#include "hl7/IZDLGen.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/structures/HL7Map.h"
#include "hl7/structures/HL7SnomedCodingSystem.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/types/HL7TypesCodes.h"
#include "hl7/util/HL7RegistrarCallsIntf.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "hl7/util/HL7UtilCompare.h"
#include "hl7db/ebErrorBase.h"
#include "hl7server/HL7ParamObj.h"
#include "hl7server/HL7ProcessorBase.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "security/HL7SecurityObj.h"
#include "util/ebCommon.h"
#include "util/ebString.h"

namespace halyard {
namespace {

constexpr const char* kLogName = "HL7Message";
constexpr const char* kServerSection = "SERVER";
constexpr const char* kMessageDirKey = "MESSAGEDIR";
constexpr const char* kAccessDenied = "Access Denied";
constexpr const char* kValidationError = "Validation Error by HL7 Processor";
constexpr const char* kNoProcessing = "No processing defined for \"%s\"";
constexpr const char* kLocalCodingSystem = "L";

// A folder ending in either kind of slash is left alone, and an empty one stays empty, so an unset
// folder does not turn into the root. "/data/in" becomes "/data/in/".
std::string WithTrailingDelimiter(std::string folder) {
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  return folder;
}

const char* ExecutionName(bool synch, bool single) {
  return synch ? "ExecuteSynch" : single ? "ExecuteSingle" : "ExecuteAsynch";
}

// The program's own exceptions name themselves; others, such as those of the standard library, are
// named from their run-time type. AddErrorAck sends the result as the error's identifier.
std::string ClassNameOfError(const std::exception& error) {
  if (const auto* own = dynamic_cast<const Exception*>(&error)) return own->ClassName();
  return ClassNameOf(typeid(error));
}

// A dot counts as the start of an extension when it comes after the last slash: "in.hl7" with
// "ACK" gives "in.ACK", while "a.b/file" gives "a.b/file.ACK". An empty name gives just ".ACK".
std::string FileNameWithExtension(const std::string& fileName, const std::string& extension) {
  const auto slash = fileName.find_last_of("/\\");
  const auto dot = fileName.find_last_of('.');
  const std::string stem =
      (dot != std::string::npos && (slash == std::string::npos || dot > slash))
          ? fileName.substr(0, dot)
          : fileName;
  return stem + "." + extension;
}

TRef<IServerParameters> ServerSettings() {
  return FrameworkConfig()->ServerParameters();
}

// Without a log the error is dropped silently, so callers may use this before logging is set up.
// Errors outside the program's own hierarchy are logged by their text alone.
void LogException(const std::exception& error, const std::string& location) {
  TRef<IebLog> log = FrameworkLog();
  if (!log) return;
  if (const auto* own = dynamic_cast<const Exception*>(&error))
    log->SendException(*own, location, true);
  else
    log->SendString(2, location, error.what());
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Stopwatch

void THL7StopWatch::Start() {
  // A second start while running must not move the starting point, or the time measured so far
  // would be lost.
  if (FRunning) return;
  FRunning = true;
  FStarted = TClock::now();
}

void THL7StopWatch::Stop() {
  if (!FRunning) return;
  // Adds to the earlier spans instead of replacing them, so start and stop pairs accumulate until
  // Reset. Two runs of 30 and 20 ms read 50.
  FElapsed += TClock::now() - FStarted;
  FRunning = false;
}

void THL7StopWatch::Reset() {
  FRunning = false;
  FElapsed = TClock::duration::zero();
}

std::int32_t THL7StopWatch::ElapsedMilliseconds() const {
  TClock::duration elapsed = FElapsed;
  // A running watch can be read without stopping it: the open span is added to a local copy and
  // FElapsed stays as it was. Fractions of a millisecond are cut off, so 1.9 ms reads 1.
  if (FRunning) elapsed += TClock::now() - FStarted;
  return static_cast<std::int32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

// ---------------------------------------------------------------------------------------------
// Life

THL7DoIt::THL7DoIt(TComponent* owner) : TInterfacedComponent(owner) {
  FProduceHL7Response = false;
  FAuditRecord = nullptr;
  TRef<IFramework> framework = Framework();
  const std::string defaultFolder = framework->Base_Directory() + "ACTIVE";
  EnsureGlobalSetting(kServerSection, kMessageDirKey, defaultFolder);
  std::string folder;
  {
    // The bracket covers just the read; its block ends before the directories are made, so the
    // storage lock is not held during file system work.
    TSyncBracket reading(framework->StorageSync(), false);
    folder = framework->GlobalStorage()->ReadString(kServerSection, kMessageDirKey, defaultFolder);
  }
  // The delimiter is required: the save and archive methods append bare file names to both folders
  // without adding one.
  FActiveDirectory = WithTrailingDelimiter(folder);
  ForceDirectories(FActiveDirectory);
  FArchiveDirectory = FActiveDirectory + "ARCHIVE/";
  ForceDirectories(FArchiveDirectory);
}

THL7DoIt::~THL7DoIt() {
  Freeprocessor();
}

// FLastHL7Processor is kept for reuse by the following message and FProcessor is the one at work;
// both may refer to the same object, so both must go for it to be released.
void THL7DoIt::Freeprocessor() {
  FLastHL7Processor = nullptr;
  FProcessor = nullptr;
}

void THL7DoIt::StartMsgTimer() {
  FMsgTimer.Reset();
  FMsgTimer.Start();
}

void THL7DoIt::StartBatchTimer() {
  FBatchTimer.Reset();
  FBatchTimer.Start();
}

// Joins the lines of a text with commas so that it fits one field: "bad date" and "bad name" on
// two lines become "bad date,bad name". A text of at most one line comes back unchanged.
std::string THL7DoIt::FormatErrorString(const std::string& errorString) {
  TStringList lines;
  lines.SetText(errorString);
  if (lines.Count() <= 1) return errorString;
  std::string joined;
  for (int index = 0; index < lines.Count(); ++index) {
    if (index > 0) joined += ",";
    joined += lines[index];
  }
  return joined;
}

// ---------------------------------------------------------------------------------------------
// Segments of the current message and its response

TRef<IMSH> THL7DoIt::InMSH() {
  // The header is read afresh on each call and not cached, unlike OutMSH, so it follows the
  // translator's current message index.
  HALYARD_ASSERT(FInTranslator, "Assertion failure");
  HALYARD_ASSERT(FInTranslator->GetCount() > 0 && FInTranslator->GetSegmentName(0) == "MSH",
                 "First Segment is not MSH in InTranslator");
  return Supports<IMSH>(FInTranslator->GetSegment(0));
}

TRef<IMSH> THL7DoIt::OutMSH() {
  // AddOutMSH sets the cached segment and ExecuteMessages drops it before each message. The
  // look-up below examines segment 0 alone, so once batch headers stand first in the output, it is
  // the cached segment that answers.
  if (FOutMSH) return FOutMSH;
  HALYARD_ASSERT(FOutTranslator && FOutTranslator->GetCount() > 0 &&
                     FOutTranslator->GetSegmentName(0) == "MSH",
                 "Assertion failure");
  FOutMSH = Supports<IMSH>(FOutTranslator->GetSegment(0));
  return FOutMSH;
}

TRef<IMSA> THL7DoIt::OutMSA() {
  // The answer may be null, both without an output translator and when the reply has no MSA, so
  // callers have to test it. The search starts at 1 because a reply's first segment is its header.
  if (FOutMSA || !FOutTranslator) return FOutMSA;
  const std::int32_t count = FOutTranslator->GetCount();
  for (std::int32_t index = 1; index < count; ++index) {
    if (FOutTranslator->GetSegmentName(index) == "MSA") {
      FOutMSA = Supports<IMSA>(FOutTranslator->GetSegment(index));
      break;
    }
  }
  return FOutMSA;
}

TRef<IProcessHL7> THL7DoIt::Processor() {
  // More than a getter: each call looks the processor up again for the current input message and
  // replaces FProcessor. The look-up returns the cached processor as long as that one still
  // accepts the message, so repeated calls for one message do not normally build a new one.
  FProcessor = GetProcessorForMessage();
  return FProcessor;
}

void THL7DoIt::MapMessage() {
  TRef<IMSH> msh = InMSH();
  TRef<IHL7MSG> type = msh->GetMessage_Type();
  // The version keeps its dots here: type ADT, event A01 and version 2.3 give "ADT_A01_v2.3". The
  // processor names in GetProcessorForMessage use underscores instead, so the two keys are not
  // interchangeable.
  const std::string key = type->GetMessageType() + "_" + type->GetTriggerEvent() + "_v" +
                          msh->GetVersionID()->GetVersionID();
  FHL7Map->ReadMessage(key, *FInTranslator);
}

TRef<IProcessHL7> THL7DoIt::GetProcessorForMessage() {
  TRef<IMSH> msh = InMSH();
  TRef<IHL7MSG> type = msh->GetMessage_Type();
  const std::string messageType = type->GetMessageType();
  const std::string triggerEvent = type->GetTriggerEvent();
  const std::string version = msh->GetVersionID()->GetVersionID();

  // An acknowledgement takes its lock key from the control ID it answers, which ties it to the
  // message sent earlier; any other type clears the key.
  if (messageType == "ACK") {
    if (FInTranslator->GetCount() > 1 && FInTranslator->GetSegmentName(1) == "MSA") {
      if (TRef<IMSA> msa = Supports<IMSA>(FInTranslator->GetSegment(1)))
        FStringLockKey = msa->GetMessage_Control_ID();
    }
  } else {
    FStringLockKey.clear();
  }

  // In a batch the processor of the previous message is used again while it accepts the type and
  // event. State it holds can therefore carry over from one message to the next; ResetState drops
  // it between runs.
  if (FLastHL7Processor && !FLastHL7Processor->AcceptMessage(messageType, triggerEvent))
    FLastHL7Processor = nullptr;
  if (!FLastHL7Processor) {
    // Processor names are written like class names, which cannot hold a dot, so 2.3 becomes 2_3.
    std::string versionName = version;
    for (char& c : versionName)
      if (c == '.') c = '_';
    const std::string event = messageType + "_" + triggerEvent;
    // Ordered from the most specific to the most general, and the first registered name wins. ORU,
    // R01 and 2.3 try "THL7ORU_R01_v2_3", then "THL7ORU_R01", then "THL7ORU". A new registration
    // under a longer name thus takes messages away from a shorter one.
    std::vector<std::string> names = {"THL7" + event + "_v" + versionName, "THL7" + event,
                                      "THL7" + messageType};
    if (FHL7Map) {
      // The alias from the template map is tried last, so it serves events that have no processor
      // under their own names and cannot override one that has.
      const std::string alias = FHL7Map->TemplateMaps().Values(event);
      if (!alias.empty()) names.push_back("THL7" + alias);
    }
    THL7ProcessorFactory factory;
    for (const std::string& name : names) {
      factory = FindHL7ProcessorClass(name);
      if (factory) break;
    }
    // Within ExecuteMessages this is raised before gotProcessor is set, which makes the catch
    // there build an ACK for the sender whatever the kind of execution.
    if (!factory)
      ExceptionFactory().RaiseException(this, ExceptionClass<EHL7UnknownMessage>(), kNoProcessing,
                                        {event});
    HALYARD_ASSERT(FParameterObject, "Must have a Parameter Object in THL7DoIt!");
    FLastHL7Processor = factory(this);
  }
  HALYARD_ASSERT(FLastHL7Processor, "Failed creation of Processor in THL7DoIt");
  return FLastHL7Processor;
}

TRef<IMSH> THL7DoIt::AddOutMSH(const std::string& messageType, const std::string& triggerEvent) {
  TRef<IMSH> inMSH = InMSH();
  // The reply header is created in the version of the received message, so that the sender can
  // read it.
  const THL7Version version = StrToHL7Version(inMSH->GetVersionID()->GetVersionID());
  const std::int32_t index = FOutTranslator->AddSegmentForVersion("MSH", version, false);
  FOutMSH = Supports<IMSH>(FOutTranslator->GetSegment(index));
  HALYARD_ASSERT(FOutMSH, "Assertion failure");
  TRef<IHL7MSG> type = FOutMSH->GetMessage_Type();
  type->SetMessageType(messageType);
  type->SetTriggerEvent(triggerEvent);
  // Sender and receiver change places: the application and facility that sent the message become
  // the ones that receive the reply.
  AssignHD(inMSH->GetSending_Application(), FOutMSH->GetReceiving_Application(), version);
  AssignHD(inMSH->GetSending_Facility(), FOutMSH->GetReceiving_Facility(), version);
  TRef<IHL7HD> inReceivingFacility = inMSH->GetReceiving_Facility();
  // The receiving facility named by the sender is echoed as the reply's sender when it matches
  // this server's present, old or alternative practice IDs. Otherwise the field is not filled
  // here, so the server does not answer under a foreign identity.
  TRef<IZDL> serverDetails = HL7RegistrarCalls()->MyServerZDL();
  if (serverDetails &&
      HDMatchesZDL(inReceivingFacility, serverDetails->GetPractice_ID(),
                   serverDetails->GetOld_Practice_IDs_List(),
                   serverDetails->GetAlternative_Practice_IDs_List()))
    AssignHD(inReceivingFacility, FOutMSH->GetSending_Facility(), version);
  FOutMSH->GetProcessing_ID()->SetProcessingID("P");
  return FOutMSH;
}

TRef<IMSA> THL7DoIt::AddOutMSA() {
  TRef<IMSH> inMSH = InMSH();
  HALYARD_ASSERT(inMSH, "Assertion failure");
  const std::int32_t index = FOutTranslator->AddSegment("MSA", false);
  FOutMSA = Supports<IMSA>(FOutTranslator->GetSegment(index));
  HALYARD_ASSERT(FOutMSA, "Assertion failure");
  // The control ID is copied from the input because the sender uses it to match the reply to its
  // message.
  FOutMSA->SetMessage_Control_ID(inMSH->GetMessage_Control_ID());
  // Starts as accepted; AddErrorAck turns it into "AE" when the message fails.
  FOutMSA->SetAcknowledgement_Code("AA");
  return FOutMSA;
}

void THL7DoIt::AddErrorAck(const std::exception& error) {
  const std::string message = FormatErrorString(error.what());
  const std::string className = ClassNameOfError(error);
  // The MSA part is filled only when the reply has such a segment; the ERR segment below is added
  // in either case. A processor that wants no MSA can therefore still report its error.
  if (FOutMSA) {
    FOutMSA->SetAcknowledgement_Code("AE");
    TRef<IHL7CE> condition = FOutMSA->GetError_Condition();
    condition->SetText(message);
    condition->SetIdentifier(className);
    condition->SetNameOfCodingSystem(kLocalCodingSystem);
    // The trace goes to the sender only under this server setting, and without a log it is built
    // with the plain report option off.
    if (ServerSettings()->GetReturnStackTracesFromServerToClients()) {
      TRef<IebLog> log = FrameworkLog();
      condition->SetAlternateText(message + "\r\nStack trace:\r\n" +
                                  StackTraceReport(log ? log->DumbTrace() : false));
    }
    condition->SetAlternateIdentifier(className);
    condition->SetNameOfAlternateCodingSystem(kLocalCodingSystem);
  }
  const std::int32_t index = FOutTranslator->AddSegment("ERR", false);
  TRef<IERR> err = Supports<IERR>(FOutTranslator->GetSegment(index));
  HALYARD_ASSERT(err, "Assertion failure");
  TRef<IHL7CE> code = err->GetError_Code(0)->GetCodeIdentifyingError();
  code->SetIdentifier(className);
  code->SetText(dynamic_cast<const EAssertionFailed*>(&error) ? kInternalServerError : message);
  // Repetition 0 holds the summary set above, so the single findings start at 1: three findings
  // fill repetitions 1 to 3. FMessageErrors was copied by ExecuteMessages just before it raised
  // this error.
  if (dynamic_cast<const EHL7ValidationError*>(&error)) {
    for (int line = 0; line < FMessageErrors.Count(); ++line)
      err->GetError_Code(line + 1)->GetCodeIdentifyingError()->SetText(FMessageErrors[line]);
  }
}

// ---------------------------------------------------------------------------------------------
// Batch envelope

void THL7DoIt::AddBatchHeaders() {
  // Taken once, so that the file header and the batch header carry the same time.
  const std::string now = NowAsHL7TS(5, true);
  // The file header has to come before the batch header, as the HL7 batch protocol nests the batch
  // inside the file. AddBatchTrailers closes them in the reverse order.
  FOutFHS = Supports<IFHS>(FOutTranslator->GetSegment(FOutTranslator->AddSegment("FHS", false)));
  FOutBHS = Supports<IBHS>(FOutTranslator->GetSegment(FOutTranslator->AddSegment("BHS", false)));
  HALYARD_ASSERT(FOutFHS && FOutBHS, "Assertion failure");
  FOutFHS->SetCreation_Date(now);
  FOutBHS->SetCreation_Date(now);
}

void THL7DoIt::CopyHeaderToBatch(const TRef<IMSH>& msh) {
  // One generic lambda serves both segment types, which share these setters. It skips a null
  // header, so the call does no harm when no batch headers were added. Of the applications and
  // facilities just the name space ID is carried over.
  auto copy = [&msh](auto& header) {
    if (!header) return;
    header->SetField_Separator(msh->GetField_Separator());
    header->SetEncoding_Char(msh->GetEncoding_Characters());
    header->SetSending_App(msh->GetSending_Application()->GetNameSpaceID());
    header->SetSending_Facility(msh->GetSending_Facility()->GetNameSpaceID());
    header->SetReceiving_App(msh->GetReceiving_Application()->GetNameSpaceID());
    header->SetReceiving_Facility(msh->GetReceiving_Facility()->GetNameSpaceID());
    header->SetSecurity(msh->GetSecurity());
  };
  copy(FOutFHS);
  copy(FOutBHS);
}

void THL7DoIt::AddBatchTrailers() {
  FOutBTS = Supports<IBTS>(FOutTranslator->GetSegment(FOutTranslator->AddSegment("BTS", false)));
  HALYARD_ASSERT(FOutBTS, "Assertion failure");
  FOutBTS->SetBatch_Totals(0, FOutBTS->GetMessage_Count());
  FOutFTS = Supports<IFTS>(FOutTranslator->GetSegment(FOutTranslator->AddSegment("FTS", false)));
  HALYARD_ASSERT(FOutFTS, "Assertion failure");
  // AddBatchHeaders opens a single batch per file however many messages it holds, so the count is
  // fixed.
  FOutFTS->SetBatch_Count("1");
  FOutFTS->SetTrailer_Comment("Powered by " + ServerSettings()->GetBatchTrailerWebHost() +
                              " - Processing Time: " +
                              std::to_string(FBatchTimer.ElapsedMilliseconds()) + " msecs");
}

// ---------------------------------------------------------------------------------------------
// Transactions

void THL7DoIt::TriggerSignal(const char* logText, const char* key) {
  // A signal server is a precondition for every transaction step, whereas ExecuteMessages merely
  // skips its ClearData without one.
  HALYARD_ASSERT(FParameterObject && FParameterObject->SignalServer(),
                 "Must define Signal server in THL7DoIt");
  // Logged before the event is triggered, so the log shows the step that was under way when a
  // handler raises.
  if (TRef<IebLog> log = FrameworkLog()) log->SendString(4, kLogName, logText);
  FParameterObject->SignalServer()->TriggerEvent(key, nullptr);
}

void THL7DoIt::DoPostUnposted(bool, std::int32_t) {
  TriggerSignal("Posting any unposted data", kPostSignal);
}

void THL7DoIt::DoTransactionStart(bool wait, std::int32_t waitTimeout) {
  // Data still unposted is posted before the begin signal; swapping the two signals would move
  // that work to the other side of the transaction's start.
  DoPostUnposted(wait, waitTimeout);
  TriggerSignal("Beginning cds Transaction", kBeginTransactionSignal);
}

void THL7DoIt::DoTransactionCommit() {
  TriggerSignal("Committing cds Transaction", kCommitSignal);
}

void THL7DoIt::DoTransactionRollback() {
  TriggerSignal("Rolling back cds Transaction", kRollbackSignal);
}

void THL7DoIt::TransactionStart(bool wait, std::int32_t waitTimeout) {
  DoTransactionStart(wait, waitTimeout);
}

void THL7DoIt::TransactionCommit() {
  DoTransactionCommit();
  // Runs after the commit signal, so the processor's follow-up work sees the transaction already
  // committed. Processor() repeats the look-up, which needs the input translator to be still on
  // the same message.
  Processor()->AfterCommit();
}

void THL7DoIt::TransactionRollback() {
  DoTransactionRollback();
}

void THL7DoIt::DBReleasePooledConnection() {
  if (TRef<IebLog> log = FrameworkLog())
    log->SendString(4, kLogName, "DB-Server Release Pooled connection");
}

void THL7DoIt::DBConnectionIsBroken() {
  if (FParameterObject) FParameterObject->SetPooledItemBroken();
}

void THL7DoIt::cdsCountRecords() {
  TriggerSignal("Counting records", kCountRecordsSignal);
}

void THL7DoIt::DisableCDSCache() {
  TriggerSignal("Clearing cache on commit and rollback", kClearOnCommitRollbackSignal);
}

// ---------------------------------------------------------------------------------------------
// Executions

void THL7DoIt::ExecuteSynch(bool useHeaders) {
  Execute(TExecution::Synch, useHeaders);
}

void THL7DoIt::ExecuteAsynch(bool useHeaders) {
  Execute(TExecution::Asynch, useHeaders);
}

void THL7DoIt::ExecuteSingle() {
  // A single execution has no batch envelope, so it takes no header option.
  Execute(TExecution::Single, false);
}

void THL7DoIt::ClearOutput() {
  // The translator's own Clear keeps the message text; the reply must start empty.
  if (auto* message = dynamic_cast<THL7Message*>(FOutTranslator->MessageComponent()))
    message->Clear();
  else if (FOutHL7Message)
    FOutHL7Message->Clear();
  FOutTranslator->Clear();
}

// Called at both ends of a run, so no segment, lock, processor or audit record outlives it.
// FProduceHL7Response and FMessageErrors are left alone; the first is the run's result, which must
// remain readable afterwards.
void THL7DoIt::ResetState() {
  FOutMSH = nullptr;
  FOutMSA = nullptr;
  FOutFHS = nullptr;
  FOutBHS = nullptr;
  FOutBTS = nullptr;
  FOutFTS = nullptr;
  FStringLockKey.clear();
  FStringLock = nullptr;
  FLastHL7Processor = nullptr;
  FProcessor = nullptr;
  FAuditRecord = nullptr;
  FBatchTimer.Reset();
  FMsgTimer.Reset();
  if (FHL7Map) FHL7Map->SetTemplateName("");
}

void THL7DoIt::Execute(TExecution kind, bool useHeaders) {
  try {
    if (kind == TExecution::Asynch) FProcessor = nullptr;
    HALYARD_ASSERT(FInTranslator, "In Translator must be assigned in THL7ActionBase");
    HALYARD_ASSERT(FOutTranslator, "Translators must be assigned in THL7ActionBase");
    HALYARD_ASSERT(FHL7Map, "HL7Map must be assigned");
    HALYARD_ASSERT(FParameterObject, "ParamaterObject must be assigned in THL7ActionBase");
    HALYARD_ASSERT(FParameterObject->ErrorHandler(),
                   "Errorhandler must be assigned in THL7ActionBase");
    // A synchronous run empties the output before the code conversion, the other kinds after it.
    // When the conversion raises, a synchronous run has thus already discarded the previous reply.
    if (kind == TExecution::Synch) ClearOutput();
    // The conversion is given the whole stream, so it must run before the switch to individual
    // messages. After the switch, counts and segment indexes refer to the message selected by
    // SetMessageIndex.
    FInTranslator->SetIndividualMessages(false);
    ConvertMessageSnomedCodingSystems(*FInTranslator, true);
    FInTranslator->SetIndividualMessages(true);
    if (FInTranslator->MessageCount() > 0) FInTranslator->SetMessageIndex(0);
    if (kind != TExecution::Synch) ClearOutput();
    // The output stays one stream, so the replies of all messages and the batch envelope collect
    // one after another.
    FOutTranslator->SetIndividualMessages(false);
    ExecuteMessages(kind, useHeaders);
  } catch (const std::exception& error) {
    PassOnOutOfMemory(error);
    ExceptionFactory().ReRaiseException(this, error);
  }
}

// Runs the input messages one by one. A standard exception inside a message becomes an error
// acknowledgement and the loop goes on with the next message; one raised outside the inner try
// ends the run. Asynch differs from the other two kinds in using neither the pooled connection nor
// the transaction around the processor's default server action.
void THL7DoIt::ExecuteMessages(TExecution kind, bool useHeaders) {
  const bool synch = kind == TExecution::Synch;
  const bool single = kind == TExecution::Single;
  const bool pooled = kind != TExecution::Asynch;
  const std::string location =
      ClassName() + "." + ExecutionName(synch, single);

  FProduceHL7Response = true;
  int respondingProcessors = 0;
  bool errorOccurred = false;
  ResetState();
  // Clean-up by destructor, so it also happens when an exception leaves the method. It is set up
  // before the connection is fetched, so the release call follows even a failed fetch. Destructors
  // do not let exceptions out by default: one escaping from these two calls would end the program.
  struct TFinally {
    THL7DoIt& Owner;
    bool Pooled;
    ~TFinally() {
      if (Pooled) Owner.DBReleasePooledConnection();
      Owner.ResetState();
    }
  } finally{*this, pooled};

  if (useHeaders && !single) AddBatchHeaders();
  if (pooled) DBGetPooledConnection();
  StartMsgTimer();
  const std::int32_t messageCount = FInTranslator->MessageCount();
  for (std::int32_t messageIndex = 0; messageIndex < messageCount; ++messageIndex) {
    FOutMSH = nullptr;
    FOutMSA = nullptr;
    if (const TRef<ISignalServer>& signals = FParameterObject->SignalServer()) signals->ClearData();
    // Must come before everything that reads InMSH, which answers for the selected message.
    FInTranslator->SetMessageIndex(messageIndex);
    FParameterObject->ErrorHandler()->ErrorList().Clear();
    // Each message's record starts from an empty entry: a batch must not carry the earlier
    // messages' texts into later records.
    FParameterObject->ClearSecurityLogEntry();
    // Tells the catch below whether a processor took charge of the message. It is set after both
    // the mapping and the look-up, so a failed mapping also counts as having no processor.
    bool gotProcessor = false;
    try {
      MapMessage();
      FProcessor = GetProcessorForMessage();
      gotProcessor = true;
      // A single run takes the processor's wish for a reply directly; the batch kinds count the
      // processors that want one and decide after the loop.
      if (single)
        FProduceHL7Response = FProcessor->ProduceHL7Response();
      else if (FProcessor->ProduceHL7Response())
        ++respondingProcessors;
      FProcessor->SetHL7Map(FHL7Map);
      // MSH is added before MSA, as the header must lead the reply. Both precede the access check,
      // so a refusal can be reported in the segments the processor asked for.
      if (FProcessor->WantMSH())
        AddOutMSH(FProcessor->ReturnFileExtension(), FProcessor->ReturnTriggerEvent());
      if (FProcessor->WantMSA()) AddOutMSA();
      // A message without a sender's security object is refused like one without rights.
      THL7Security* security = FParameterObject->Security();
      if (!security || security->UserHasNoHL7Permissions())
        ExceptionFactory().RaiseException(this, ExceptionClass<EHL7AccessException>(),
                                          kAccessDenied);
      SetupSecurityLogEntry();
      FProcessor->LogBeforeProcessMessage(this);
      if (single) {
        Processor()->ProcessMessage(this);
        // The type is written again after processing, this time with the processor's TriggerEvent
        // instead of the ReturnTriggerEvent used when the header was made.
        if (FOutMSH) {
          TRef<IHL7MSG> type = FOutMSH->GetMessage_Type();
          type->SetMessageType(FProcessor->ReturnFileExtension());
          type->SetTriggerEvent(FProcessor->TriggerEvent());
        }
      } else {
        FProcessor->ProcessMessage(this);
      }
      // The first message alone supplies the envelope's addresses. If it has no reply header, a
      // synchronous run leaves the envelope as it is, while an asynchronous one copies from the
      // MSH of the segment holder.
      if (useHeaders && messageIndex == 0 && !single && (FOutMSH || !synch)) {
        TRef<IMSH> header = FOutMSH;
        if (!header) header = Supports<IMSH>(THL7ComboBase::SegmentHolder("MSH"));
        CopyHeaderToBatch(header);
        if (FOutFHS) {
          TRef<IFHS> inFHS = FInTranslator->FHS();
          // The reply file is named after the received one: "batch.hl7" with the extension "ACK"
          // gives "batch.ACK".
          FOutFHS->SetName_ID(FileNameWithExtension(inFHS ? inFHS->GetName_ID() : std::string(),
                                                    FProcessor->ReturnFileExtension()));
        }
      }
      // Warnings let the message pass. Anything worse stops it here, before the transaction
      // starts, so the default server action does not run. The list is copied first because
      // AddErrorAck reads FMessageErrors.
      if (FParameterObject->ErrorHandler()->GetTypeOfErrors() != veWarningsOnly) {
        FMessageErrors.Assign(FParameterObject->ErrorHandler()->ErrorList());
        ExceptionFactory().RaiseException(this, ExceptionClass<EHL7ValidationError>(),
                                          kValidationError);
      }
      if (kind != TExecution::Asynch) {
        TransactionStart(false, 0);
        try {
          (single ? Processor() : FProcessor)->DoDefaultServerAction();
          TransactionCommit();
        } catch (...) {
          // The exception goes on after the rollback, so that the outer catch can log it and
          // acknowledge the failure. The catch-all also rolls back for exceptions that are not
          // standard ones; those pass the outer catch and end the run.
          TransactionRollback();
          throw;
        }
      }
      // Written after all the work has succeeded, so it replaces any code the processor put there
      // itself.
      if (FOutMSA) FOutMSA->SetAcknowledgement_Code("AA");
    } catch (const std::exception& error) {
      LogException(error, location);
      // A network error marks the pooled connection as broken; Asynch is left out because it
      // fetched none.
      if (pooled && dynamic_cast<const EHL7NetworkError*>(&error)) DBConnectionIsBroken();
      // A synchronous sender gets a full ACK for every failure. The other kinds get one when no
      // processor was found; otherwise the reply keeps the segments the processor asked for, and
      // AddErrorAck adds just the ERR segment if there is no MSA.
      if (synch || !gotProcessor) {
        if (!FOutMSH) AddOutMSH("ACK", "");
        if (!FOutMSA) AddOutMSA();
      }
      AddErrorAck(error);
      errorOccurred = true;
      LogErrorAcks();
    }
    // Stands outside the try, so the security log is finished for failed messages too.
    AfterMessage(kind);
  }
  if (synch) {
    FBatchTimer.Stop();
    if (useHeaders) AddBatchTrailers();
    // A batch is answered when at least one processor wants a reply or one message failed: of
    // three messages that want none, a single failure is enough to send the reply.
    FProduceHL7Response = respondingProcessors > 0 || errorOccurred;
  } else if (!single) {
    FProduceHL7Response = respondingProcessors > 0 || errorOccurred;
    if (useHeaders) AddBatchTrailers();
  } else if (errorOccurred) {
    // An error forces a reply even when the processor wanted none; without an error the
    // processor's own choice from the loop stands.
    FProduceHL7Response = true;
  }
}

void THL7DoIt::AfterMessage(TExecution kind) {
  // Asynchronous runs finish the security log entry and skip the timing report below.
  if (kind == TExecution::Asynch) {
    FinaliseSecurityLogMessage("Immediate");
    return;
  }
  FMsgTimer.Stop();
  FinaliseSecurityLogMessage("Immediate");
  TRef<IHL7MSG> type = InMSH()->GetMessage_Type();
  const std::string messageType = type->GetMessageType();
  const std::string triggerEvent = type->GetTriggerEvent();
  const std::string processing = ProcessingTypeToStr(FParameterObject->MessageProcessingType());
  const std::int32_t milliseconds = FMsgTimer.ElapsedMilliseconds();
  if (TRef<IStatusManager> status = Framework()->StatusManager())
    status->SetStatusText("%s-%s  : %d msec : %s",
                          {messageType, triggerEvent, milliseconds, processing}, 0);
  if (TRef<IebLog> log = FrameworkLog())
    log->SendInteger(4, "Processing Time (msecs) for %s-%s : %s",
                     {messageType, triggerEvent, processing}, milliseconds);
}

}  // namespace halyard

namespace halyard {

// ---------------------------------------------------------------------------------------------
// Saved messages

namespace {

constexpr const char* kAckExtension = ".ack";
// Written with a capital U; looked for in both spellings, since the names of files written on a
// system with case-blind names may come either way.
constexpr const char* kUserExtension = ".Username";
constexpr const char* kUserExtensionLower = ".username";

// Pads to a fixed width, so that names sort in the order of their numbers: 42 gives "0000000042".
// Longer numbers are kept whole and a sign is dropped.
std::string TenDigits(std::int64_t number) {
  std::string digits = std::to_string(number < 0 ? -number : number);
  if (digits.size() < 10) digits.insert(0, 10 - digits.size(), '0');
  return digits;
}

// The files of a saved message, in the order they are archived, that exist.
std::vector<std::string> SavedFilesOf(const std::string& messageFile) {
  std::vector<std::string> files;
  for (const std::string& candidate :
       {messageFile, ChangeFileExt(messageFile, kAckExtension),
        ChangeFileExt(messageFile, kUserExtension), ChangeFileExt(messageFile, kUserExtensionLower)})
    if (FileExists(candidate) &&
        std::find(files.begin(), files.end(), candidate) == files.end())
      files.push_back(candidate);
  return files;
}

}  // namespace

void THL7DoIt::QuickMessageSave(const std::string& message, const THL7Security& security) {
  const std::string name = TenDigits(HL7RegistrarServices()->cdsID()) + ".ark";
  if (TRef<IebLog> log = FrameworkLog()) log->SendString(4, "HL7Message being Saved", name);
  // Set before anything is written, so that QuickMessageDelete or QuickMessageDispose can find the
  // files even if one of the writes raises. For the number 42 the pair is "0000000042.ark" and
  // "0000000042.Username".
  FMessageFileName = FActiveDirectory + name;
  SweepWriterTemporariesOnce(FActiveDirectory);
  // The sender first: a reload looks for the ".ark", which must never be found without it.
  WriteFileAtomically(ChangeFileExt(FMessageFileName, kUserExtension), security.GetasMemento());
  WriteFileAtomically(FMessageFileName, message);
}

void THL7DoIt::SaveACKtoFile(const std::string& ackMessage) {
  // The folder part of the message's name is replaced by the active directory, so the
  // acknowledgement lands there even when the message was loaded from elsewhere. Its stem must
  // match the message's, since SavedFilesOf finds it by exchanging the extension.
  WriteFileAtomically(
      FActiveDirectory + ExtractFileName(ChangeFileExt(FMessageFileName, kAckExtension)),
      ackMessage);
}

void THL7DoIt::QuickMessageDelete() {
  if (FMessageFileName.empty()) return;
  // Archives rather than erases, despite the method's name. A file that cannot be moved is
  // reported on the status display and stays where it was, while the others are still moved.
  for (const std::string& oldPath : SavedFilesOf(FMessageFileName)) {
    const std::string newPath = FArchiveDirectory + ExtractFileName(oldPath);
    if (std::rename(oldPath.c_str(), newPath.c_str()) == 0) continue;
    if (TRef<IStatusManager> status = Framework()->StatusManager())
      status->SetStatusText("failed to rename \"" + oldPath + "\" to \"" + newPath + "\"", 0);
  }
  // Forgetting the name makes a second call do nothing, so one message is not archived twice.
  FMessageFileName.clear();
}

void THL7DoIt::QuickMessageDispose() {
  // Erases the message with its companions instead of archiving them. Results of the removal are
  // not examined, and the name is forgotten either way.
  if (!FMessageFileName.empty())
    for (const std::string& path : SavedFilesOf(FMessageFileName)) std::remove(path.c_str());
  FMessageFileName.clear();
}

}  // namespace halyard

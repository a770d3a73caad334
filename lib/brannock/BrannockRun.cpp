// A run over a received batch: the text cleaned of characters its character set cannot carry,
// every message classified and handed to the handler of its kind, one acknowledgement batch.
#include <cstdint>

#include "brannock/HL7BrannockProcessMessage.h"
#include "config/ScanReportsConfig.h"
#include "core/Exception.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/util/HL7UtilMessages.h"
#include "util/UtilExceptions.h"

namespace halyard {

namespace {

constexpr const char* kIndividualMessageLocation = "TBrannockProcess.ProcessIndividualMessage";

// MSH-18's first repetition of the loaded text, empty without a leading MSH.
std::string TextCharacterSet(THL7ComboBase& combo) {
  THL7MsgTranslator& translator = combo.HL7Decoder();
  translator.SetIndividualMessages(false);
  if (translator.GetCount() == 0 || translator.GetSegmentName(0) != "MSH") return std::string();
  TRef<IMSH> msh = Supports<IMSH>(translator.GetSegment(0));
  return msh ? msh->GetCharacter_Set(0) : std::string();
}

// Clears the run's configuration however the run ends.
class TRunConfigGuard {
 public:
  explicit TRunConfigGuard(TBrannockProcess& process) : FProcess(process) {}
  ~TRunConfigGuard() { FProcess.SetBrannockConfig(nullptr); }
  TRunConfigGuard(const TRunConfigGuard&) = delete;
  TRunConfigGuard& operator=(const TRunConfigGuard&) = delete;

 private:
  TBrannockProcess& FProcess;
};

}  // namespace

bool TBrannockProcess::Execute(const std::string& hl7Message,
                               const TRef<IBrannockProcessConfig>& config, const TRef<IMSH>& msh) {
  const TRef<IInterface> trace = Trace("Execute(String)");
  THL7ComboBase combo;
  combo.LoadFromString(hl7Message);
  const std::string characterSet = TextCharacterSet(combo);
  if (HasCharsOutsideCharacterSet(hl7Message, characterSet)) {
    if (FLog) FLog->SendString(4, "Has Illegal HL7 Chars True", hl7Message);
    combo.LoadFromString(StripCharsOutsideCharacterSet(hl7Message, characterSet));
    if (FLog) FLog->SendString(4, "StripIllegalChars result", combo.AsString());
  }
  return Execute(&combo, config, msh);
}

bool TBrannockProcess::Execute(THL7ComboBase* combo, const TRef<IBrannockProcessConfig>& config,
                               const TRef<IMSH>& msh) {
  const TRef<IInterface> trace = Trace("Execute(Combo)");
  HALYARD_ASSERT(combo, "Assertion failure");
  HALYARD_ASSERT(config, kBrannockConfigNil);
  const TRunConfigGuard clearConfig(*this);
  FBrannockConfig = config;
  config->SetACKMessage("");
  config->SetSuccessCount(0);
  FSaveRTFToPIT = config->SaveRTFToPIT();
  ClearSuccessCounter();
  THL7ResultTypes excluded;
  if (!IsReportScanning(config)) excluded.Include(THL7ResultType::rtImage);
  THL7ComboBase ack;
  THL7MsgTranslator& translator = combo->HL7Decoder();
  translator.SetIndividualMessages(true);
  const std::int32_t messages = translator.MessageCount();
  if (messages == 0) return true;
  InitialiseACK(ack);
  for (std::int32_t message = 0; message < messages; ++message) {
    translator.SetMessageIndex(message);
    ClearMessageState();
    ProcessIndividualMessage(*combo, ack, message, config, true, excluded, msh);
  }
  FinaliseACK(ack);
  config->SetSuccessCount(FSuccessCounter);
  config->SetACKMessage(ack.AsString());
  return true;
}

void TBrannockProcess::ProcessIndividualMessage(THL7ComboBase& combo, THL7ComboBase& ack,
                                                std::int32_t,
                                                const TRef<IBrannockProcessConfig>& config,
                                                bool addACKS, THL7ResultTypes excluded,
                                                const TRef<IMSH>& carrier) {
  const TRef<IInterface> trace = Trace("ProcessIndividualMessage");
  THL7MsgTranslator& translator = combo.HL7Decoder();
  TRef<IMSH> msh;
  // A message unwrapped inside too many others is answered and not opened further.
  struct TDepthGuard {
    int& Depth;
    explicit TDepthGuard(int& depth) : Depth(++depth) {}
    ~TDepthGuard() { --Depth; }
  } depth(FDepth);
  try {
    if (FDepth > kBrannockMaxNesting) throw EHL7FailedMethod(kBrannockNestedTooDeeply);
    const THL7ResultType kind = CreateMessageAnalyser()->SingleMessageType(translator, excluded);
    combo.HL7Message().SetRewritable(true);
    msh = Supports<IMSH>(translator.GetSegment(0));
    HALYARD_ASSERT(msh, kBrannockNoMSHToProcess);
    msh->SetSequence_Number("");
    if (FOriginalMessageType.empty()) {
      const TRef<IMSH> typed = carrier ? carrier : msh;
      FOriginalMessageType = typed->GetMessage_Type()->GetMessageType();
      FOriginalTriggerEvent = typed->GetMessage_Type()->GetTriggerEvent();
    }
    switch (kind) {
      case THL7ResultType::rtNone:
        ProcessClinicalMessage(combo, ack, config, addACKS);
        break;
      case THL7ResultType::rtImage:
        ProcessImageMessage(combo, ack, config, addACKS);
        break;
      case THL7ResultType::rtTunnelled:
        ProcessTunnelledMessage(combo, ack, config, addACKS);
        break;
      case THL7ResultType::rtMDM:
        ProcessMDMMessage(combo, ack, config, addACKS);
        break;
      case THL7ResultType::rtREF_2_4:
        ProcessREF24Message(combo, ack, config, addACKS);
        break;
      case THL7ResultType::rtREFGeneric:
        ProcessClinicalREFMessage(combo, ack, config, addACKS);
        break;
      case THL7ResultType::rtSignature:
        ProcessSignatureMessage(combo, ack, config, addACKS);
        break;
      case THL7ResultType::rtFile:
        ProcessFileMessage(combo, ack, config, addACKS);
        break;
      case THL7ResultType::rtInvestigation:
        ProcessInvestigationMessage(combo, ack, config, addACKS);
        break;
      case THL7ResultType::rtEncapsulatedPIT:
        ProcessEncapsulatedPIT(combo, ack, config, addACKS);
        break;
      case THL7ResultType::rtCommand:
        ProcessCommandMessage(combo, ack, config);
        break;
      case THL7ResultType::rtRadiology:
        ProcessRadiologyMessage(combo, ack, config, addACKS);
        break;
      default:
        throw EHL7FailedMethod(kBrannockUnknownResultType);
    }
  } catch (const Exception& e) {
    if (FLog) FLog->SendException(e, kIndividualMessageLocation, true);
    AddErrorAck(ack, msh ? msh->GetMessage_Control_ID() : std::string(),
                e.ClassName() + ":" + e.Message(), msh);
  }
  FOriginalMessageType.clear();
}

bool TBrannockProcess::IsReportScanning(const TRef<IBrannockProcessConfig>& config) {
  return config && config->ScanReportsConfig()->GetScanReportType() != TScanReportType::srtNone;
}

}  // namespace halyard

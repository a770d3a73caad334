// The result-message builder.
#include "hl7client/handlers/DORU.h"

#include "collections/HDValue.h"
#include "core/SysUtils.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IBHSGen.h"
#include "hl7/IFHSGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IORCGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IPV1Gen.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "hl7client/handlers/DHandlerSupport.h"
#include "util/UtilExceptions.h"
#include "util/ebGUIDText.h"

namespace halyard {

namespace {

// Builds a batch of ORU^R01 messages by appending segments through one translator to one message.
// Clear() opens the envelope, AddMessage() appends a message and notes the index of each segment
// it adds, AddOBX() numbers observations in it, and Result() closes the envelope. The segment
// getters for a message read through the noted indexes, so the calls have to come in that order.
constexpr const char* kNoValueType = "An OBX needs a value type";
constexpr const char* kNoSegmentAdded = "No %s segment has been added to the message";

template <class I>
TRef<I> Added(THL7MsgTranslator& translator, std::int32_t index, const char* name) {
  // After Clear() the indexes are -1, so GetOBX() before the first AddOBX() raises "No OBX segment
  // has been added to the message".
  if (index < 0) throw EHL7ParameterError(kNoSegmentAdded, {name});
  return HandlerSegment<I>(translator, index);
}

}  // namespace

TdmORU::TdmORU(TComponent* owner)
    : TComponent(owner),
      FHL7Message(std::make_unique<THL7Message>()),
      FHL7Translator(std::make_unique<THL7MsgTranslator>()) {
  FHL7Message->SetName("HL7Message");
  SetHandlerDelimiters(*FHL7Message);
  FHL7Translator->SetName("HL7Translator");
  FHL7Translator->SetIndividualMessages(false);
  // The translator gets a plain pointer; ownership stays with FHL7Message.
  FHL7Translator->SetMessageComponent(FHL7Message.get());
}

TdmORU::~TdmORU() {
  // The translator points at the message, so it goes while the message still exists.
  FHL7Translator.reset();
}

void TdmORU::Clear() {
  // The translator lets go of the message first, so that the message clears in place.
  FHL7Translator->SetMessageComponent(nullptr);
  FHL7Message->Clear();
  FHL7Translator->SetMessageComponent(FHL7Message.get());
  // 0 is a valid segment index, so -1 stands for "not added yet".
  PID_IDX = PV1_IDX = ORC_IDX = OBR_IDX = OBX_IDX = -1;
  FOBXCount = 0;
  // The envelope goes at the start of the whole text, then messages are added one at a time.
  FHL7Translator->SetIndividualMessages(false);
  FHL7Translator->AddSegment("FHS", false);
  FHL7Translator->AddSegment("BHS", false);
  FHL7Translator->SetIndividualMessages(true);
  // Without this, a builder used before would return its next text without BTS and FTS.
  FFinished = false;
}

void TdmORU::DataModuleCreate(TObject&) {
  Clear();
}

TRef<IPID> TdmORU::AddMessage(bool hasORC) {
  THL7MsgTranslator& translator = *FHL7Translator;
  const std::int32_t msh = translator.AddSegment("MSH", false);
  PID_IDX = translator.AddSegment("PID", false);
  PV1_IDX = translator.AddSegment("PV1", false);
  if (hasORC) ORC_IDX = translator.AddSegment("ORC", false);
  OBR_IDX = translator.AddSegment("OBR", false);

  const std::string guid = NewGUIDText();
  TRef<IOBR> obr = GetOBR();
  TRef<IHL7EI> filler = obr->GetFiller_Order_No();
  filler->SetEntityIdentifier(guid);
  // With no assigning facility the filler number carries the GUID alone.
  if (TRef<IHL7HD> facility = HL7RegistrarServices()->MyAssigningFacility()) {
    filler->SetNameSpaceID(facility->GetNameSpaceID());
    filler->SetUniversalID(facility->GetUniversalID());
    filler->SetUniversalIDType(facility->GetUniversalIDType());
  }
  obr->GetHL7QLDData()->AddEntry("LN", guid);

  TRef<IHL7MSG> type = HandlerSegment<IMSH>(translator, msh)->GetMessage_Type();
  type->SetMessageType("ORU");
  type->SetTriggerEvent("R01");
  // Set IDs restart with each message: the next OBX is numbered 1 again.
  FOBXCount = 0;
  TRef<IPID> pid = GetPID();
  pid->SetSetID("1");
  return pid;
}

TRef<IOBX> TdmORU::AddOBX(const std::string& valueType) {
  // Checked before anything is appended, so a refused call changes neither the text nor the count.
  if (valueType.empty()) throw EHL7ParameterError(kNoValueType);
  OBX_IDX = FHL7Translator->AddSegment("OBX", false);
  ++FOBXCount;
  TRef<IOBX> obx = GetOBX();
  obx->SetSet_ID(IntToStr(FOBXCount));
  obx->SetValue_Type(valueType);
  return obx;
}

std::string TdmORU::Result() {
  if (!FFinished) {
    // The trailers belong to the whole text and not to its last message, so the view is widened
    // before they are appended. It stays wide until Clear().
    FHL7Translator->SetIndividualMessages(false);
    FHL7Translator->AddSegment("BTS", false);
    FHL7Translator->AddSegment("FTS", false);
    FFinished = true;
  }
  return FHL7Message->HL7MessageString();
}

std::int32_t TdmORU::MessageCount() {
  return FHL7Translator->MessageCount();
}

TRef<IMSH> TdmORU::GetMSH() {
  // In the one-message view that Clear() leaves, segment 0 is the message's MSH.
  return HandlerSegment<IMSH>(*FHL7Translator, 0);
}

TRef<IPID> TdmORU::GetPID() {
  return Added<IPID>(*FHL7Translator, PID_IDX, "PID");
}

TRef<IPV1> TdmORU::GetPV1() {
  return Added<IPV1>(*FHL7Translator, PV1_IDX, "PV1");
}

TRef<IORC> TdmORU::GetORC() {
  return Added<IORC>(*FHL7Translator, ORC_IDX, "ORC");
}

TRef<IOBR> TdmORU::GetOBR() {
  return Added<IOBR>(*FHL7Translator, OBR_IDX, "OBR");
}

TRef<IOBX> TdmORU::GetOBX() {
  return Added<IOBX>(*FHL7Translator, OBX_IDX, "OBX");
}

TRef<IFHS> TdmORU::GetFHS() {
  return FHL7Translator->FHS();
}

TRef<IBHS> TdmORU::GetBHS() {
  return FHL7Translator->BHS();
}

}  // namespace halyard

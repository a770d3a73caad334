// The result reader of the report-text conversion.
#include "hl7client/handlers/DORUProcess.h"

#include "core/SysUtils.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/ICTIGen.h"
#include "hl7/IDSCGen.h"
#include "hl7/IFHSGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/INTEGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IORCGen.h"
#include "hl7/IPD1Gen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IPV1Gen.h"
#include "hl7/IPV2Gen.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/structures/HL7Map.h"
#include "hl7client/handlers/DHandlerSupport.h"

namespace halyard {

namespace {

// Reads an ORU text or batch one message at a time, through a cursor of patient, order and
// observation indexes. A getter writes the cursor out as a structural position, the map turns the
// position into a segment index, and the translator gives the segment there. LoadMessage() comes
// first, then GetORU_Message(), which reads the structure that positions refer to, then the index
// setters and the reads. The view returned is the reader itself, so selecting another message or
// moving an index changes what an earlier view reads.
constexpr const char* kORUTemplateName = "ORU_R01";

// One template for every message the reader is given: OBX are repeating children of their OBR,
// an OBX's notes sit under it, and a patient group starts with its PID.
constexpr const char* kORUTemplate = R"($$$ORU_R01
MSH
{
    PID
        [PD1]
        {[NTE]}
    [PV1]
        [PV2]
    {
        [ORC]
        OBR
            {[NTE]}
            {[OBX]}
                {[NTE]}
        {[CTI]}
    }
}
[DSC]
// The resultant string list is a subset of this
;MSH
;REPEAT1
;  PID
;    PD1
;    NTE
;  PV1
;    PV2
;  REPEAT2
;    ORC
;    OBR
;      NTE
;      OBX
;        NTE
;    CTI
;DSC
;
)";

}  // namespace

TdmORUProcess::TdmORUProcess()
    : FHL7Combo(std::make_unique<THL7ComboBase>()), FHL7Map(std::make_unique<THL7Map>()) {
  FHL7Combo->SetName("HL7Combo");
  FHL7Combo->SetException_on_Error(true);
  SetHandlerDelimiters(FHL7Combo->HL7Message());
  FHL7Combo->HL7Decoder().SetIndividualMessages(false);
  FHL7Map->SetName("HL7Map");
  FHL7Map->AllTemplates().Clear();
  // The first line of the template text carries the name that GetORU_Message() asks for, so
  // kORUTemplate and kORUTemplateName have to change together.
  FHL7Map->AllTemplates().SetText(kORUTemplate);
}

TdmORUProcess::~TdmORUProcess() = default;

TRef<IProcessORU> TdmORUProcess::ORUProcessor(const std::string& hl7Message) {
  // Held by reference from the start; the interface returned shares that reference, so the reader
  // lives as long as the caller keeps it.
  TRef<TdmORUProcess> processor = MakeRef<TdmORUProcess>();
  processor->LoadMessage(hl7Message);
  processor->FHL7Combo->HL7Message().SetRewritable(true);
  return TRef<IProcessORU>(processor);
}

// ---------------------------------------------------------------------------------------------
// Loading and selection

void TdmORUProcess::LoadMessage(const std::string& message) {
  FHL7Combo->Clear();
  FHL7Combo->LoadFromString(message);
  THL7MsgTranslator& translator = FHL7Combo->HL7Decoder();
  translator.SetIndividualMessages(true);
  // Message 0 is selected but its structure is not read: positions do not describe this text until
  // GetORU_Message() has run. The cursor indexes are left as they were.
  translator.SetMessageIndex(0);
}

std::int32_t TdmORUProcess::Count() {
  return FHL7Combo->HL7Decoder().MessageCount();
}

TRef<IMESSAGE_ORU> TdmORUProcess::GetORU_Message(std::int32_t index) {
  THL7MsgTranslator& translator = FHL7Combo->HL7Decoder();
  translator.SetMessageIndex(index);
  // The map reads the translator's current view, so the message is selected first. The template
  // name is fixed: MSH-9 plays no part in the choice.
  FHL7Map->ReadMessage(kORUTemplateName, translator);
  // The cursor is not reset here, so a caller moving to another message sets the patient, order
  // and observation indexes again.
  return TRef<IMESSAGE_ORU>(this);
}

std::string TdmORUProcess::AlteredMessage(const std::string& fileName) {
  THL7MsgTranslator& translator = FHL7Combo->HL7Decoder();
  TTranslatorSelection selection(translator);
  // In the one-message view segment 0 would be an MSH even in a batch, and the file header would
  // be missed.
  translator.SetIndividualMessages(false);
  if (translator.GetSegmentName(0) != "FHS")
    HandlerSegment<IMSH>(translator, 0)->SetMessage_Control_ID(fileName);
  else
    HandlerSegment<IFHS>(translator, 0)->SetControl_ID(fileName);
  return FHL7Combo->HL7Message().HL7MessageString();
}

TRef<IFHS> TdmORUProcess::FHS() {
  return FileHeaderCopy(FHL7Combo->HL7Decoder());
}

// ---------------------------------------------------------------------------------------------
// Positions

std::string TdmORUProcess::PatientPosition() const {
  return "REPEAT1=" + FPIDIndex.Text();
}

std::string TdmORUProcess::OrderPosition() const {
  return PatientPosition() + ",REPEAT2=" + FOBRIndex.Text();
}

// For patient 0, order 2 and observation 1 the three builders give "REPEAT1=0",
// "REPEAT1=0,REPEAT2=2" and "REPEAT1=0,REPEAT2=2,OBR=0,OBX=1".
std::string TdmORUProcess::ObservationPosition() const {
  return OrderPosition() + ",OBR=0,OBX=" + FOBXIndex.Text();
}

TRef<IInterface> TdmORUProcess::SegmentAtIndex(const std::string& position) {
  // The map's answer is an index into the message whose structure it last read, so the translator
  // must still have that message selected.
  return FHL7Combo->HL7Decoder().GetSegment(FHL7Map->HL7SegmentIndex(position));
}

template <class I>
TRef<I> TdmORUProcess::ReadAt(const std::string& position) {
  return Supports<I>(SegmentAtIndex(position));
}

std::int32_t TdmORUProcess::CountAt(const std::string& position) {
  return FHL7Map->HL7SegmentCount(position);
}

// ---------------------------------------------------------------------------------------------
// Reads

// The CTI segments belong to the order group; `index` picks one of them.
TRef<IInterface> TdmORUProcess::GetCTI(std::int32_t index) {
  return SegmentAtIndex(OrderPosition() + ",CTI=" + IntToStr(index));
}

std::int32_t TdmORUProcess::GetCTICount() {
  // A position to be counted ends in a bare name: ",CTI" counts the CTI of the order group, where
  // ",CTI=1" picks the second one.
  return CountAt(OrderPosition() + ",CTI");
}

TRef<IDSC> TdmORUProcess::GetDSC() {
  // DSC stands outside the repeating groups, so the cursor has no effect on it.
  return ReadAt<IDSC>("DSC");
}

std::int32_t TdmORUProcess::GetDSCCount() {
  return CountAt("DSC");
}

TRef<INTE> TdmORUProcess::GetOBR_NTE(std::int32_t index) {
  // An order group holds one OBR, hence the fixed OBR=0; the notes are its children.
  return ReadAt<INTE>(OrderPosition() + ",OBR=0,NTE=" + IntToStr(index));
}

std::int32_t TdmORUProcess::GetOBR_NTECount() {
  return CountAt(OrderPosition() + ",OBR=0,NTE");
}

TRef<INTE> TdmORUProcess::GetOBX_NTE(std::int32_t index) {
  return ReadAt<INTE>(ObservationPosition() + ",NTE=" + IntToStr(index));
}

std::int32_t TdmORUProcess::GetOBX_NTECount() {
  return CountAt(ObservationPosition() + ",NTE");
}

TRef<IORC> TdmORUProcess::GetORC() {
  return ReadAt<IORC>(OrderPosition() + ",ORC=0");
}

std::int32_t TdmORUProcess::GetORCCount() {
  return CountAt(OrderPosition() + ",ORC");
}

TRef<IPD1> TdmORUProcess::GetPD1() {
  // PD1 is nested under the PID in the template, so its position goes through PID=0, while PV1
  // stands beside the PID and does not.
  return ReadAt<IPD1>(PatientPosition() + ",PID=0,PD1=0");
}

std::int32_t TdmORUProcess::GetPD1Count() {
  return CountAt(PatientPosition() + ",PID=0,PD1");
}

TRef<INTE> TdmORUProcess::GetPID_NTE(std::int32_t index) {
  return ReadAt<INTE>(PatientPosition() + ",PID=0,NTE=" + IntToStr(index));
}

std::int32_t TdmORUProcess::GetPID_NTECount() {
  return CountAt(PatientPosition() + ",PID=0,NTE");
}

TRef<IPV1> TdmORUProcess::GetPV1() {
  return ReadAt<IPV1>(PatientPosition() + ",PV1=0");
}

std::int32_t TdmORUProcess::GetPV1Count() {
  return CountAt(PatientPosition() + ",PV1");
}

TRef<IPV2> TdmORUProcess::GetPV2() {
  return ReadAt<IPV2>(PatientPosition() + ",PV1=0,PV2=0");
}

std::int32_t TdmORUProcess::GetPV2Count() {
  return CountAt(PatientPosition() + ",PV1=0,PV2");
}

TRef<IMSH> TdmORUProcess::GetMSH() {
  // LoadMessage() leaves the one-message view on, in which segment 0 is the message's MSH.
  return HandlerSegment<IMSH>(FHL7Combo->HL7Decoder(), 0);
}

TRef<IOBR> TdmORUProcess::GetOBR() {
  return ReadAt<IOBR>(OrderPosition() + ",OBR");
}

std::int32_t TdmORUProcess::GetOBRCount() {
  // Order groups are counted, not OBR segments. The template gives each group one OBR, so the
  // number serves for both.
  return CountAt(PatientPosition() + ",REPEAT2");
}

TRef<IOBX> TdmORUProcess::GetOBX() {
  return ReadAt<IOBX>(ObservationPosition());
}

std::int32_t TdmORUProcess::GetOBXCount() {
  return CountAt(OrderPosition() + ",OBR=0,OBX");
}

TRef<IPID> TdmORUProcess::GetPID() {
  return ReadAt<IPID>(PatientPosition() + ",PID=0");
}

std::int32_t TdmORUProcess::GetPIDCount() {
  // A patient group starts with its PID, so counting the groups counts the patients.
  return CountAt("REPEAT1");
}

std::string TdmORUProcess::GetMessageType() {
  return GetMSH()->GetMessage_Type()->GetMessageType();
}

}  // namespace halyard

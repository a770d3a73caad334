// The appointment-reply handler.
#include "hl7client/handlers/DAppointHolder.h"

#include "core/SysUtils.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IAIGGen.h"
#include "hl7/IAILGen.h"
#include "hl7/IAIPGen.h"
#include "hl7/IAISGen.h"
#include "hl7/IERRGen.h"
#include "hl7/IMSAGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/INTEGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IQAKGen.h"
#include "hl7/IRGSGen.h"
#include "hl7/ISCHGen.h"
#include "hl7/model/HL7Appointment.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/model/HL7ResourceManager.h"
#include "hl7/structures/HL7Map.h"
#include "hl7client/calls/HL7Combo.h"
#include "hl7client/handlers/DHandlerSupport.h"
#include "util/UtilExceptions.h"

namespace halyard {

namespace {

constexpr const char* kSegmentNotFound = "Unable to find index for segment \"%s\"";

constexpr const char* kSQRTemplate[] = {
    "$$$SQRS25",
    "MSH",
    "MSA",
    "[ERR]",
    "QAK",
    "{",
    "    SCH",
    "    {[NTE]}",
    "    {[PID]}",
    "        [PV1]",
    "        [PV2]",
    "        [DG1]",
    "    {[ RGS]}",
    "            {[AIS]}",
    "            {[AIG]}",
    "            {[AIL]}",
    "            {[AIP]}",
    "}",
    "[DSC]",
    "; // end SQR S25",
};

}  // namespace

TdmSQRHandler::TdmSQRHandler()
    : FHL7Combo(std::make_unique<THL7Combo>()), FHL7Map(std::make_unique<THL7Map>()) {
  FHL7Combo->SetName("HL7Combo");
  SetHandlerDelimiters(FHL7Combo->HL7Message());
  FHL7Combo->HL7Decoder().SetIndividualMessages(true);
  FHL7Map->SetName("HL7Map");
  for (const char* line : kSQRTemplate) FHL7Map->AllTemplates().Add(line);
}

TdmSQRHandler::~TdmSQRHandler() = default;

TRef<ISQRAccess> CreateSQRAccess(const std::string& hl7Message) {
  TRef<ISQRAccess> access = MakeRef<TdmSQRHandler>();
  if (!hl7Message.empty()) access->ProcessMessage(hl7Message);
  return access;
}

// ---------------------------------------------------------------------------------------------
// Loading and selection

void TdmSQRHandler::ProcessMessage(const std::string& hl7Message) {
  FHL7Combo->LoadFromString(hl7Message);
  // Switching the mode on again (the load leaves it off) puts the selection back to none.
  FHL7Combo->HL7Decoder().SetIndividualMessages(false);
  FHL7Combo->HL7Decoder().SetIndividualMessages(true);
  FResourceManager = MakeRef<TResourceManager>();
  // The error reply is looked for before the structure is read, so that a server's error of any
  // message kind reaches the caller as its own text.
  FHL7Combo->HL7Decoder().SetMessageIndex(0);
  CheckMessageIsValid();
  ReadSelectedMessage();
}

void TdmSQRHandler::CheckMessageIsValid() {
  std::string messageType;
  CheckForErrorReply(FHL7Combo->HL7Decoder(), messageType);
}

std::int32_t TdmSQRHandler::GetMessageIndex() {
  return FHL7Combo->HL7Decoder().MessageIndex();
}

std::int32_t TdmSQRHandler::MessageCount() {
  return FHL7Combo->HL7Decoder().MessageCount();
}

void TdmSQRHandler::SetMessageIndex(std::int32_t value) {
  THL7MsgTranslator& translator = FHL7Combo->HL7Decoder();
  if (value == translator.MessageIndex()) return;
  translator.SetMessageIndex(value);
  ReadSelectedMessage();
}

void TdmSQRHandler::ReadSelectedMessage() {
  TRef<IHL7MSG> type = MSH()->GetMessage_Type();
  FHL7Map->ReadMessage(type->GetMessageType() + type->GetTriggerEvent(), FHL7Combo->HL7Decoder());
  FResourceManager->ReadMessage(*this, false);
}

TRef<IMESSAGE_SQR> TdmSQRHandler::SQR(std::int32_t messageIndex) {
  SetMessageIndex(messageIndex);
  return TRef<IMESSAGE_SQR>(this);
}

// ---------------------------------------------------------------------------------------------
// Positions

std::string TdmSQRHandler::AppointmentPosition() const {
  return "REPEAT1=" + FSCH_Index.Text();
}

std::string TdmSQRHandler::GroupPosition() const {
  return AppointmentPosition() + ",RGS=" + FRGS_Index.Text();
}

template <class I>
TRef<I> TdmSQRHandler::ReadAt(const std::string& position) {
  const std::int32_t index = FHL7Map->HL7SegmentIndex(position);
  if (index < 0) throw EHL7ParameterError(kSegmentNotFound, {position});
  return HandlerSegment<I>(FHL7Combo->HL7Decoder(), index);
}

std::int32_t TdmSQRHandler::CountAt(const std::string& position) {
  return FHL7Map->HL7SegmentCount(position);
}

// ---------------------------------------------------------------------------------------------
// Reads

TRef<IMSH> TdmSQRHandler::MSH() {
  return HandlerSegment<IMSH>(FHL7Combo->HL7Decoder(), 0);
}

TRef<IMSA> TdmSQRHandler::MSA() {
  return ReadAt<IMSA>("MSA");
}

std::int32_t TdmSQRHandler::ERR_Count() {
  return CountAt("ERR");
}

TRef<IERR> TdmSQRHandler::ERR(std::int32_t index) {
  return ReadAt<IERR>("ERR=" + IntToStr(index));
}

TRef<IQAK> TdmSQRHandler::QAK() {
  return ReadAt<IQAK>("QAK");
}

std::int32_t TdmSQRHandler::SCH_Count() {
  return CountAt("REPEAT1");
}

TRef<ISCH> TdmSQRHandler::SCH() {
  return ReadAt<ISCH>(AppointmentPosition() + ",SCH");
}

TRef<INTE> TdmSQRHandler::SCH_NTE(std::int32_t index) {
  return ReadAt<INTE>(AppointmentPosition() + ",NTE=" + IntToStr(index));
}

std::int32_t TdmSQRHandler::SCH_NTE_Count() {
  return CountAt(AppointmentPosition() + ",NTE");
}

std::int32_t TdmSQRHandler::PID_Count() {
  return CountAt(AppointmentPosition() + ",PID");
}

TRef<IPID> TdmSQRHandler::PID() {
  return ReadAt<IPID>(AppointmentPosition() + ",PID=" + FPID_Index.Text());
}

// The visits and diagnoses are counted under the first patient of the appointment.
std::int32_t TdmSQRHandler::PV1_Count() {
  return CountAt(AppointmentPosition() + ",PID,PV1");
}

std::int32_t TdmSQRHandler::PV2_Count() {
  return CountAt(AppointmentPosition() + ",PID,PV2");
}

std::int32_t TdmSQRHandler::DG1_Count() {
  return CountAt(AppointmentPosition() + ",PID,DG1");
}

std::int32_t TdmSQRHandler::RGS_Count() {
  return CountAt(AppointmentPosition() + ",RGS");
}

TRef<IRGS> TdmSQRHandler::RGS() {
  return ReadAt<IRGS>(GroupPosition());
}

std::int32_t TdmSQRHandler::AIS_Count() {
  return CountAt(GroupPosition() + ",AIS");
}

TRef<IAIS> TdmSQRHandler::AIS() {
  return ReadAt<IAIS>(GroupPosition() + ",AIS=" + FAIS_Index.Text());
}

std::int32_t TdmSQRHandler::AIG_Count() {
  return CountAt(GroupPosition() + ",AIG");
}

TRef<IAIG> TdmSQRHandler::AIG() {
  return ReadAt<IAIG>(GroupPosition() + ",AIG=" + FAIG_Index.Text());
}

std::int32_t TdmSQRHandler::AIP_Count() {
  return CountAt(GroupPosition() + ",AIP");
}

TRef<IAIP> TdmSQRHandler::AIP() {
  return ReadAt<IAIP>(GroupPosition() + ",AIP=" + FAIP_Index.Text());
}

std::int32_t TdmSQRHandler::AIL_Count() {
  return CountAt(GroupPosition() + ",AIL");
}

TRef<IAIL> TdmSQRHandler::AIL() {
  return ReadAt<IAIL>(GroupPosition() + ",AIL=" + FAIL_Index.Text());
}

TRef<IAIG> TdmSQRHandler::GetAIG() {
  return AIG();
}

TRef<IAIL> TdmSQRHandler::GetAIL() {
  return AIL();
}

TRef<IAIP> TdmSQRHandler::GetAIP() {
  return AIP();
}

TRef<IAIS> TdmSQRHandler::GetAIS() {
  return AIS();
}

TRef<IRGS> TdmSQRHandler::GetRGS() {
  return RGS();
}

TRef<IAppointment> TdmSQRHandler::CurrentAppointment() {
  TRef<TAppointment> appointment = MakeRef<TAppointment>();
  appointment->ReadAppointment(TRef<IMESSAGE_SQR>(this));
  return TRef<IAppointment>(appointment);
}

}  // namespace halyard

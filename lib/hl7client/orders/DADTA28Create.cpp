/*
 * Builds a batch of patient messages inside one HL7Combo and sends it or returns it as text.
 * ResetBatch opens the envelope, each AddMessage appends one message and remembers where its EVN
 * and PID stand, and CloseBatch adds the trailers. Execute and Result both close the batch first,
 * so Clear has to come before the next AddMessage.
 */
#include "hl7client/orders/DADTA28Create.h"

#include "core/Exception.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IBHSGen.h"
#include "hl7/IEVNGen.h"
#include "hl7/IFHSGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7client/calls/HL7Combo.h"
#include "hl7client/handlers/DHandlerSupport.h"

namespace halyard {

namespace {

constexpr const char* kADTA28BatchClosed = "The ADT^A28 batch is closed: Clear it first";
constexpr const char* kADTA28NoMessage = "No ADT^A28 message has been added";

}  // namespace

TdmADTA28::TdmADTA28(TComponent* owner)
    : TComponent(owner), FHL7Combo1(std::make_unique<THL7Combo>()) {
  FHL7Combo1->SetName("HL7Combo1");
  DataModuleCreate(*this);
}

// Defined here because the header only declares THL7Combo, and unique_ptr needs the complete type
// to delete it.
TdmADTA28::~TdmADTA28() = default;

void TdmADTA28::DataModuleCreate(TObject&) {
  ResetBatch();
}

void TdmADTA28::Clear() {
  ResetBatch();
}

void TdmADTA28::ResetBatch() {
  FHL7Combo1->Clear();
  // At -1, EVN and PID fail their assertion until the next AddMessage, instead of using an index
  // from the emptied batch.
  PID_IDX = EVN_IDX = -1;
  THL7MsgTranslator& translator = FHL7Combo1->HL7Decoder();
  translator.SetIndividualMessages(false);
  FHL7Combo1->AddSegment("FHS");
  FHL7Combo1->AddSegment("BHS");
  // The envelope headers go in with individual messages off; the mode is on only while messages
  // are added, and CloseBatch turns it off again for the trailers.
  translator.SetIndividualMessages(true);
  FFinished = false;
}

TRef<IPID> TdmADTA28::AddMessage(bool completeUpdate) {
  HALYARD_ASSERT(!FFinished, kADTA28BatchClosed);
  THL7MsgTranslator& translator = FHL7Combo1->HL7Decoder();
  translator.AddSegment("MSH", false);
  // The index must be stored before EVN() is called, which asserts on it. Each message overwrites
  // it, so after two patients EVN and PID give the second one's segments.
  EVN_IDX = translator.AddSegment("EVN", false);
  TRef<IEVN> evn = EVN();
  evn->SetEvent_Type_Code("A28");
  evn->SetRecorded_Date(MSH()->GetDate_of_Message());
  evn->SetEvent_Reason_Code(completeUpdate ? "03" : "02");
  PID_IDX = translator.AddSegment("PID", false);
  TRef<IHL7MSG> type = MSH()->GetMessage_Type();
  type->SetMessageType("ADT");
  type->SetTriggerEvent("A28");
  type->SetMessageStructureID("ADT_A28");
  return PID();
}

std::int32_t TdmADTA28::MessageCount() {
  return FHL7Combo1->HL7Decoder().MessageCount();
}

void TdmADTA28::CloseBatch() {
  // Lets Result be followed by Execute without a second BTS and FTS.
  if (FFinished) return;
  THL7MsgTranslator& translator = FHL7Combo1->HL7Decoder();
  translator.SetIndividualMessages(false);
  translator.AddSegment("BTS", false);
  translator.AddSegment("FTS", false);
  FFinished = true;
}

void TdmADTA28::Execute() {
  CloseBatch();
  FHL7Combo1->Execute(THL7MessageType::mtORU_W, kDefaultServerName);
  FHL7Combo1->CheckForErrors();
}

std::string TdmADTA28::Result() {
  CloseBatch();
  return FHL7Combo1->AsString();
}

bool TdmADTA28::ForceSync() const {
  return FHL7Combo1->ForceSync();
}

void TdmADTA28::SetForceSync(bool value) {
  FHL7Combo1->SetForceSync(value);
}

TRef<IFHS> TdmADTA28::FHS() {
  return FHL7Combo1->HL7Decoder().FHS();
}

TRef<IBHS> TdmADTA28::BHS() {
  return FHL7Combo1->HL7Decoder().BHS();
}

TRef<IMSH> TdmADTA28::MSH() {
  return HandlerSegment<IMSH>(FHL7Combo1->HL7Decoder(), 0);
}

TRef<IEVN> TdmADTA28::EVN() {
  HALYARD_ASSERT(EVN_IDX >= 0, kADTA28NoMessage);
  return HandlerSegment<IEVN>(FHL7Combo1->HL7Decoder(), EVN_IDX);
}

TRef<IPID> TdmADTA28::PID() {
  HALYARD_ASSERT(PID_IDX >= 0, kADTA28NoMessage);
  return HandlerSegment<IPID>(FHL7Combo1->HL7Decoder(), PID_IDX);
}

}  // namespace halyard

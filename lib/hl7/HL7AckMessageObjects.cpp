// The acknowledgement and event segments (MSA, ERR, QAK, EVN).
#include "hl7/HL7AckMessageObjects.h"

#include "hl7/HL7SegmentCopy.h"
#include "hl7/HL7TypesAssign.h"

namespace halyard {

void AssignMSA(const TRef<IMSA>& source, const TRef<IMSA>& dest, bool customWrite,
               THL7Version hl7Version) {
  if (HL7SegmentCopyDone(source.get(), dest.get(), customWrite)) return;
  dest->SetAcknowledgement_Code(source->GetAcknowledgement_Code());
  dest->SetMessage_Control_ID(source->GetMessage_Control_ID());
  dest->SetText_Message(source->GetText_Message());
  dest->SetExpected_Sequence_Number(source->GetExpected_Sequence_Number());
  dest->SetDelayed_Acknowledgement_Type(source->GetDelayed_Acknowledgement_Type());
  AssignCE(source->GetError_Condition(), dest->GetError_Condition(), hl7Version);
}

void AssignERR(const TRef<IERR>& source, const TRef<IERR>& dest, bool customWrite,
               THL7Version) {
  if (HL7SegmentCopyDone(source.get(), dest.get(), customWrite)) return;
  const std::int32_t count = source->GetError_Code_Count();
  for (std::int32_t index = 0; index < count; ++index)
    dest->SetError_Code(index, source->GetError_Code(index));
}

void AssignQAK(const TRef<IQAK>& source, const TRef<IQAK>& dest, bool customWrite,
               THL7Version) {
  if (HL7SegmentCopyDone(source.get(), dest.get(), customWrite)) return;
  dest->SetQuery_Tag(source->GetQuery_Tag());
  dest->SetQuery_Response_Status(source->GetQuery_Response_Status());
}

void AssignEVN(const TRef<IEVN>& source, const TRef<IEVN>& dest, bool customWrite,
               THL7Version hl7Version) {
  if (HL7SegmentCopyDone(source.get(), dest.get(), customWrite)) return;
  dest->SetEvent_Type_Code(source->GetEvent_Type_Code());
  dest->SetRecorded_Date(source->GetRecorded_Date());
  dest->SetDate_Planned_Event(source->GetDate_Planned_Event());
  dest->SetEvent_Reason_Code(source->GetEvent_Reason_Code());
  AssignXCN(source->GetOperator_ID(), dest->GetOperator_ID(), hl7Version);
  dest->SetEvent_Occurred(source->GetEvent_Occurred());
}

}  // namespace halyard

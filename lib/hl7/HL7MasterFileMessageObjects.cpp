// The master-file segments (MFI, MFE, MFA).
#include "hl7/HL7MasterFileMessageObjects.h"

#include "hl7/HL7SegmentCopy.h"

namespace halyard {

// Copies the master-file segments field by field through their interfaces when HL7SegmentCopyDone
// has not already settled the matter. The three routines share one shape and keep no state: a true
// answer from that call ends the routine, a false one lets every listed field be read from the
// source and set on the destination. The version argument is unnamed because no field here depends
// on it.
void AssignMFI(const TRef<IMFI>& source, const TRef<IMFI>& dest, bool customWrite, THL7Version) {
  if (HL7SegmentCopyDone(source.get(), dest.get(), customWrite)) return;
  dest->SetMF_Identifier(source->GetMF_Identifier());
  dest->SetMF_Application_Identifier(source->GetMF_Application_Identifier());
  dest->SetFile_Level_Event_Code(source->GetFile_Level_Event_Code());
  dest->SetEntered_DateTime(source->GetEntered_DateTime());
  dest->SetEffective_DateTime(source->GetEffective_DateTime());
  dest->SetResponse_Level_Code(source->GetResponse_Level_Code());
}

void AssignMFE(const TRef<IMFE>& source, const TRef<IMFE>& dest, bool customWrite, THL7Version) {
  if (HL7SegmentCopyDone(source.get(), dest.get(), customWrite)) return;
  dest->SetRecord_Level_Event_Code(source->GetRecord_Level_Event_Code());
  dest->SetMFN_Control_ID(source->GetMFN_Control_ID());
  dest->SetEffective_DateTime(source->GetEffective_DateTime());
  dest->SetPrimary_Key_Value(source->GetPrimary_Key_Value());
}

// Event code, control ID and key match AssignMFE; completion time and return code stand where MFE
// has its effective date.
void AssignMFA(const TRef<IMFA>& source, const TRef<IMFA>& dest, bool customWrite, THL7Version) {
  if (HL7SegmentCopyDone(source.get(), dest.get(), customWrite)) return;
  dest->SetRecord_Level_Event_Code(source->GetRecord_Level_Event_Code());
  dest->SetMFN_Control_ID(source->GetMFN_Control_ID());
  dest->SetEvent_Completion_DateTime(source->GetEvent_Completion_DateTime());
  dest->SetError_Return_Code(source->GetError_Return_Code());
  dest->SetPrimary_Key_Value(source->GetPrimary_Key_Value());
}

}  // namespace halyard

// The document header TXA: its copy routine.
#include "hl7/segments/HL7TXAMessageObjects.h"

#include <cstdint>

#include "hl7/model/HL7SegmentCopy.h"
#include "hl7/types/HL7TypesAssign.h"

namespace halyard {

// Copies one document header into another purely through ITXA, so the classes behind the two sides
// do not matter. The guard comes first because the list copies below clear their target before
// reading. After it the fields go across one by one with no test for empty values, so an empty
// source field is handed to the setter like any other. There is no undo: an exception partway
// leaves dest with the earlier fields already replaced.
void CopyTXAFields(const TRef<ITXA>& source, const TRef<ITXA>& dest) {
  if (!source || !dest || HL7SameSegment(source.get(), dest.get())) return;
  dest->SetSet_ID_TXA(source->GetSet_ID_TXA());
  dest->SetDocument_Type(source->GetDocument_Type());
  dest->SetDocument_Content_Presentation(source->GetDocument_Content_Presentation());
  dest->SetActivity_Date_Time(source->GetActivity_Date_Time());
  // List fields have no setter call: the list obtained from dest is itself the target and is
  // filled in place.
  AssignXCNList(source->GetPrimary_Activity_Provider_Code_Name_List(),
                dest->GetPrimary_Activity_Provider_Code_Name_List());
  dest->SetOrigination_Date_Time(source->GetOrigination_Date_Time());
  dest->SetTranscription_Date_Time(source->GetTranscription_Date_Time());
  AssignStringList(source->GetEdit_Date_Time_List(), dest->GetEdit_Date_Time_List());
  dest->SetOriginator_Code_Name(source->GetOriginator_Code_Name());
  AssignXCNList(source->GetAssigned_Document_Authenticator_List(),
                dest->GetAssigned_Document_Authenticator_List());
  dest->SetTranscriptionist_Code_Name(source->GetTranscriptionist_Code_Name());
  dest->SetUnique_Document_Number(source->GetUnique_Document_Number());
  dest->SetParent_Document_Number(source->GetParent_Document_Number());
  // With two repeats in the source and three in dest, indexes 0 and 1 are overwritten and index 2
  // keeps its old number. A source without repeats leaves the field of dest alone.
  for (std::int32_t index = 0, count = source->Placer_Order_Number_count(); index < count; ++index)
    dest->setPlacer_Order_Number(index, source->getPlacer_Order_Number(index));
  dest->SetFiller_Order_Number(source->GetFiller_Order_Number());
  dest->SetUnique_Document_File_Name(source->GetUnique_Document_File_Name());
  dest->SetDocument_Completion_Status(source->GetDocument_Completion_Status());
  dest->SetDocument_Confidentiality_Status(source->GetDocument_Confidentiality_Status());
  dest->SetDocument_Availability_Status(source->GetDocument_Availability_Status());
  dest->SetDocument_Storage_Status(source->GetDocument_Storage_Status());
  dest->SetDocument_Change_Reason(source->GetDocument_Change_Reason());
  // Same rule as the placer order numbers: dest can end up with more time stamps than the source,
  // so start from an empty dest where an exact copy matters.
  for (std::int32_t index = 0, count = source->Authentication_Person_Time_Stamp_count();
       index < count; ++index)
    dest->setAuthentication_Person_Time_Stamp(index,
                                              source->getAuthentication_Person_Time_Stamp(index));
  AssignXCNList(source->GetDistributed_Copies_Code_and_Name_of_Recipients_List(),
                dest->GetDistributed_Copies_Code_and_Name_of_Recipients_List());
}

}  // namespace halyard

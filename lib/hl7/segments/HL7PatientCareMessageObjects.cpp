// The patient-care segments: the copy routines their generated HL7Assign calls.
#include "hl7/segments/HL7PatientCareMessageObjects.h"

#include "hl7/model/HL7SegmentCopy.h"
#include "hl7/types/HL7TypesAssign.h"

namespace halyard {

namespace {

bool NothingToCopy(IInterface* source, IInterface* dest) {
  return !source || !dest || HL7SameSegment(source, dest);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Copy routines

void CopyGOLFields(const TRef<IGOL>& source, const TRef<IGOL>& dest) {
  if (NothingToCopy(source.get(), dest.get())) return;
  dest->SetAction_Code(source->GetAction_Code());
  dest->SetAction_Date_Time(source->GetAction_Date_Time());
  dest->SetGoal_ID(source->GetGoal_ID());
  dest->SetGoal_Instance_ID(source->GetGoal_Instance_ID());
  dest->SetEpisode_of_Care_ID(source->GetEpisode_of_Care_ID());
  dest->SetMaster_Goal_List_Number(source->GetMaster_Goal_List_Number());
  dest->SetDate_Time_Goal_Established(source->GetDate_Time_Goal_Established());
  dest->SetExpected_Goal_Achievement_Date_Time(source->GetExpected_Goal_Achievement_Date_Time());
  dest->SetGoal_Classification(source->GetGoal_Classification());
  dest->SetGoal_Management_Discipline(source->GetGoal_Management_Discipline());
  dest->SetCurrent_Goal_Review_Status(source->GetCurrent_Goal_Review_Status());
  dest->SetCurrent_Goal_Review_Date_Time(source->GetCurrent_Goal_Review_Date_Time());
  dest->SetNext_Goal_Review_Date_Time(source->GetNext_Goal_Review_Date_Time());
  dest->SetPrevious_Goal_Review_Date_Time(source->GetPrevious_Goal_Review_Date_Time());
  dest->SetGoal_Review_Interval(source->GetGoal_Review_Interval());
  dest->SetGoal_Evaluation(source->GetGoal_Evaluation());
  AssignStringList(source->GetGoal_Evaluation_Comment_List(),
                   dest->GetGoal_Evaluation_Comment_List());
  dest->SetGoal_Life_Cycle_Status(source->GetGoal_Life_Cycle_Status());
  dest->SetGoal_Life_Cycle_Status_Date_Time(source->GetGoal_Life_Cycle_Status_Date_Time());
  AssignCEList(source->GetGoal_Target_Type_List(), dest->GetGoal_Target_Type_List());
  AssignXPNList(source->GetGoal_Target_Name_List(), dest->GetGoal_Target_Name_List());
}

void CopyPRBFields(const TRef<IPRB>& source, const TRef<IPRB>& dest) {
  if (NothingToCopy(source.get(), dest.get())) return;
  dest->SetAction_Code(source->GetAction_Code());
  dest->SetAction_Date_Time(source->GetAction_Date_Time());
  dest->SetProblem_ID(source->GetProblem_ID());
  dest->SetProblem_Instance_ID(source->GetProblem_Instance_ID());
  dest->SetEpisode_of_Care_ID(source->GetEpisode_of_Care_ID());
  dest->SetMaster_Problem_List_Number(source->GetMaster_Problem_List_Number());
  dest->SetDate_Time_Problem_Established(source->GetDate_Time_Problem_Established());
  dest->SetAnticipated_Problem_Resolution_Date_Time(
      source->GetAnticipated_Problem_Resolution_Date_Time());
  dest->SetActual_Problem_Resolution_Date_Time(source->GetActual_Problem_Resolution_Date_Time());
  dest->SetProblem_Classification(source->GetProblem_Classification());
  AssignCEList(source->GetProblem_Management_Discipline_List(),
               dest->GetProblem_Management_Discipline_List());
  dest->SetProblem_Persistence(source->GetProblem_Persistence());
  dest->SetProblem_Confirmation_Status(source->GetProblem_Confirmation_Status());
  dest->SetProblem_Life_Cycle_Status(source->GetProblem_Life_Cycle_Status());
  dest->SetProblem_Life_Cycle_Status_Date_Time(source->GetProblem_Life_Cycle_Status_Date_Time());
  dest->SetProblem_Date_of_Onset(source->GetProblem_Date_of_Onset());
  dest->SetProblem_Onset_Text(source->GetProblem_Onset_Text());
  dest->SetProblem_Ranking(source->GetProblem_Ranking());
  dest->SetCertainty_of_Problem(source->GetCertainty_of_Problem());
  dest->SetProbability_of_Problem_0_1(source->GetProbability_of_Problem_0_1());
  dest->SetIndividual_Awareness_of_Problem(source->GetIndividual_Awareness_of_Problem());
  dest->SetProblem_Prognosis(source->GetProblem_Prognosis());
  dest->SetIndividual_Awareness_of_Prognosis(source->GetIndividual_Awareness_of_Prognosis());
  dest->SetFamily_Significant_Other_Awareness_of_Problem_Prognosis(
      source->GetFamily_Significant_Other_Awareness_of_Problem_Prognosis());
  dest->SetSecurity_Sensitivity(source->GetSecurity_Sensitivity());
}

void CopyPTHFields(const TRef<IPTH>& source, const TRef<IPTH>& dest) {
  if (NothingToCopy(source.get(), dest.get())) return;
  dest->SetAction_Code(source->GetAction_Code());
  dest->SetPathway_ID(source->GetPathway_ID());
  dest->SetPathway_Instance_ID(source->GetPathway_Instance_ID());
  dest->SetPathway_Established_Date_Time(source->GetPathway_Established_Date_Time());
  dest->SetPathway_Lifecycle_Status(source->GetPathway_Lifecycle_Status());
  dest->SetChange_Pathway_Lifecycle_Status_Date_Time(
      source->GetChange_Pathway_Lifecycle_Status_Date_Time());
}

void CopyROLFields(const TRef<IROL>& source, const TRef<IROL>& dest) {
  if (NothingToCopy(source.get(), dest.get())) return;
  dest->SetRole_Instance_ID(source->GetRole_Instance_ID());
  dest->SetAction_Code(source->GetAction_Code());
  dest->SetRole(source->GetRole());
  dest->SetRole_Person(source->GetRole_Person());
  dest->SetRole_Begin_Date_Time(source->GetRole_Begin_Date_Time());
  dest->SetRole_End_Date_Time(source->GetRole_End_Date_Time());
  dest->SetRole_Duration(source->GetRole_Duration());
  dest->SetRole_Action_Reason(source->GetRole_Action_Reason());
}

void CopyVARFields(const TRef<IVAR>& source, const TRef<IVAR>& dest) {
  if (NothingToCopy(source.get(), dest.get())) return;
  dest->SetVariance_Instance_ID(source->GetVariance_Instance_ID());
  dest->SetDocumented_Date_Time(source->GetDocumented_Date_Time());
  dest->SetStated_Variance_Date_Time(source->GetStated_Variance_Date_Time());
  dest->SetVariance_Originator(source->GetVariance_Originator());
  dest->SetVariance_Classification(source->GetVariance_Classification());
  AssignStringList(source->GetVariance_Description_List(), dest->GetVariance_Description_List());
}

// ---------------------------------------------------------------------------------------------
// Registration

void RegisterHL7PatientCareMessageObjects() {
  RegisterHL7SegmentClass("THL7VAR", MakeHL7Segment<THL7VAR>);
  RegisterHL7SegmentClass("THL7GOL", MakeHL7Segment<THL7GOL>);
  RegisterHL7SegmentClass("THL7PRB", MakeHL7Segment<THL7PRB>);
  RegisterHL7SegmentClass("THL7PTH", MakeHL7Segment<THL7PTH>);
  RegisterHL7SegmentClass("THL7ROL", MakeHL7Segment<THL7ROL>);
}

}  // namespace halyard

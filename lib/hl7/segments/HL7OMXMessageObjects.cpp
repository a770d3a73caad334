// The observation master-file segments: their copy routines.
#include "hl7/segments/HL7OMXMessageObjects.h"

#include "hl7/model/HL7SegmentCopy.h"
#include "hl7/types/HL7TypesAssign.h"

namespace halyard {

// Copies the observation master-file segments OM1 and OM5 field by field from one interface to
// another. Single values go through a getter and the matching setter, while repeating fields go
// through their list objects, with AssignStringList for plain texts and AssignCEList for coded
// elements. A null source or destination, or two objects over the same segment, ends the copy
// before anything is written. No value is tested for being empty, so what a getter returns is
// passed on as it is. There is no rollback: an exception part-way leaves the fields before it
// already copied.
void CopyOM1Fields(const TRef<IOM1>& source, const TRef<IOM1>& dest) {
  if (!source || !dest || HL7SameSegment(source.get(), dest.get())) return;
  dest->setSequence_Number_Test_Observation_Master_File(
      source->getSequence_Number_Test_Observation_Master_File());
  dest->setProducers_Test_Observation_ID(source->getProducers_Test_Observation_ID());
  // The list calls take the source first and the destination second; swapped, they would write
  // into the segment being read. Both lists must come from the same field, since nothing in the
  // call ties the two names together.
  AssignStringList(source->GetPermitted_Data_Types_List(), dest->GetPermitted_Data_Types_List());
  dest->setSpecimen_Required(source->getSpecimen_Required());
  dest->setProducer_ID(source->getProducer_ID());
  dest->setObservation_Description(source->getObservation_Description());
  AssignCEList(source->GetOther_Test_Observation_IDs_for_the_Observation_List(),
               dest->GetOther_Test_Observation_IDs_for_the_Observation_List());
  AssignStringList(source->GetOther_Names_List(), dest->GetOther_Names_List());
  // The preferred report, short and long names are three fields of their own, apart from the list
  // of other names above. Each getter must be paired with its own setter, as a crossed pair could
  // still compile.
  dest->setPreferred_Report_Name_for_the_Observation(
      source->getPreferred_Report_Name_for_the_Observation());
  dest->setPreferred_Short_Name_or_Mnemonic_for_Observation(
      source->getPreferred_Short_Name_or_Mnemonic_for_Observation());
  dest->setPreferred_Long_Name_for_the_Observation(
      source->getPreferred_Long_Name_for_the_Observation());
  dest->setOrderability(source->getOrderability());
  AssignCEList(source->GetIdentity_of_Instrument_Used_to_Perform_this_Study_List(),
               dest->GetIdentity_of_Instrument_Used_to_Perform_this_Study_List());
  AssignCEList(source->GetCoded_Representation_of_Method_List(),
               dest->GetCoded_Representation_of_Method_List());
  dest->setPortable(source->getPortable());
  AssignCEList(source->GetObservation_Producing_Department_Section_List(),
               dest->GetObservation_Producing_Department_Section_List());
  dest->setTelephone_Number_of_Section(source->getTelephone_Number_of_Section());
  dest->setNature_of_Test_Observation(source->getNature_of_Test_Observation());
  dest->setReport_Subheader(source->getReport_Subheader());
  dest->setReport_Display_Order(source->getReport_Display_Order());
  // This stamp is carried over from the source, not set to the time of the copy.
  dest->setDate_Time_Stamp_for_Any_Change_in_Def_Attri_for_Obs(
      source->getDate_Time_Stamp_for_Any_Change_in_Def_Attri_for_Obs());
  dest->setEffective_Date_Time_of_Change_in_Test_Procedure_that_Make_Results_Non_Comparable(
      source
          ->getEffective_Date_Time_of_Change_in_Test_Procedure_that_Make_Results_Non_Comparable());
  dest->setTypical_Turn_Around_Time(source->getTypical_Turn_Around_Time());
  dest->setProcessing_Time(source->getProcessing_Time());
  // Processing priority repeats and needs the list routine, while the reporting priority after it
  // is a single value with a setter.
  AssignStringList(source->GetProcessing_Priority_List(), dest->GetProcessing_Priority_List());
  dest->setReporting_Priority(source->getReporting_Priority());
  AssignCEList(source->GetOutside_Sites_Where_Observation_may_be_Performed_List(),
               dest->GetOutside_Sites_Where_Observation_may_be_Performed_List());
  dest->setAddress_of_Outside_Sites(source->getAddress_of_Outside_Sites());
  dest->setPhone_Number_of_Outside_Site(source->getPhone_Number_of_Outside_Site());
  dest->setConfidentiality_Code(source->getConfidentiality_Code());
  AssignCEList(source->GetObservations_Required_to_Interpret_the_Obs_List(),
               dest->GetObservations_Required_to_Interpret_the_Obs_List());
  dest->setInterpretation_of_Observations(source->getInterpretation_of_Observations());
  AssignCEList(source->GetContraindications_to_Observations_List(),
               dest->GetContraindications_to_Observations_List());
  AssignCEList(source->GetReflex_Tests_Observations_List(),
               dest->GetReflex_Tests_Observations_List());
  // The rules are plain text, unlike the coded reflex tests just before them, so they take the
  // string routine.
  AssignStringList(source->GetRules_that_Trigger_Reflex_Testing_List(),
                   dest->GetRules_that_Trigger_Reflex_Testing_List());
  dest->setFixed_Canned_Message(source->getFixed_Canned_Message());
  dest->setPatient_Preparation(source->getPatient_Preparation());
  AssignCEList(source->GetProcedure_Medication_List(), dest->GetProcedure_Medication_List());
  dest->setFactors_that_may_Effect_the_Observation(
      source->getFactors_that_may_Effect_the_Observation());
  AssignStringList(source->GetTest_Observation_Performance_Schedule_List(),
                   dest->GetTest_Observation_Performance_Schedule_List());
  dest->setDescription_of_Test_Methods(source->getDescription_of_Test_Methods());
  dest->setKind_of_Quantity_Observed(source->getKind_of_Quantity_Observed());
  dest->setPoint_Versus_Interval(source->getPoint_Versus_Interval());
  dest->setChallenge_Information(source->getChallenge_Information());
  dest->setRelationship_Modifier(source->getRelationship_Modifier());
  AssignCEList(source->GetTarget_Anatomic_Site_of_Test_List(),
               dest->GetTarget_Anatomic_Site_of_Test_List());
  dest->setModality_of_Imaging_Measurement(source->getModality_of_Imaging_Measurement());
}

// Works as CopyOM1Fields does, with the same guard, and copies three fields: the sequence number,
// the list of coded tests in the battery and the ID suffixes. The sequence number is overwritten
// too, so a destination that must keep its own has to set it again after the copy.
void CopyOM5Fields(const TRef<IOM5>& source, const TRef<IOM5>& dest) {
  if (!source || !dest || HL7SameSegment(source.get(), dest.get())) return;
  dest->setSequence_Number_Test_Observation_Master_File(
      source->getSequence_Number_Test_Observation_Master_File());
  AssignCEList(source->GetTest_Observations_Included_w_an_Ordered_Test_Battery_List(),
               dest->GetTest_Observations_Included_w_an_Ordered_Test_Battery_List());
  dest->setObservation_ID_Suffixes(source->getObservation_ID_Suffixes());
}

}  // namespace halyard

// The query definition and filter segments (QRD, QRF, URD, URS) and the display data (DSP).
#include "hl7/HL7QueryMessageObjects.h"

#include "hl7/HL7SegmentCopy.h"
#include "hl7/HL7TypesAssign.h"

namespace halyard {

namespace {

// Copies repeats 0 .. count - 1 of a repeating field through its indexed getter and setter.
template <class I, class Getter, class Setter>
void CopyRepeats(I& source, I& dest, std::int32_t count, Getter get, Setter set) {
  for (std::int32_t index = 0; index < count; ++index) (dest.*set)(index, (source.*get)(index));
}

}  // namespace

void AssignQRD(const TRef<IQRD>& source, const TRef<IQRD>& dest, bool customWrite, THL7Version) {
  if (HL7SegmentCopyDone(source.get(), dest.get(), customWrite)) return;
  dest->SetQuery_Date_Time(source->GetQuery_Date_Time());
  dest->SetQuery_Format_Code(source->GetQuery_Format_Code());
  dest->SetQuery_Priority(source->GetQuery_Priority());
  dest->SetQuery_ID(source->GetQuery_ID());
  dest->SetDeferred_Response_Type(source->GetDeferred_Response_Type());
  dest->SetDeferred_Response_Date_Time(source->GetDeferred_Response_Date_Time());
  dest->SetQuantity_Limited_Request(source->GetQuantity_Limited_Request());
  AssignXCNList(source->GetWho_Subject_Filter_List(), dest->GetWho_Subject_Filter_List());
  AssignCEList(source->GetWhat_Subject_Filter_List(), dest->GetWhat_Subject_Filter_List());
  AssignCEList(source->GetWhat_Department_Data_Code_List(),
               dest->GetWhat_Department_Data_Code_List());
  AssignStringList(source->GetWhat_Data_Code_Value_Qual_List(),
                   dest->GetWhat_Data_Code_Value_Qual_List());
  dest->SetQuery_Results_Level(source->GetQuery_Results_Level());
}

void AssignQRF(const TRef<IQRF>& source, const TRef<IQRF>& dest, bool customWrite, THL7Version) {
  if (HL7SegmentCopyDone(source.get(), dest.get(), customWrite)) return;
  IQRF& from = *source;
  IQRF& to = *dest;
  CopyRepeats(from, to, from.GetWhere_Subject_Filter_Count(), &IQRF::GetWhere_Subject_Filter,
              &IQRF::SetWhere_Subject_Filter);
  to.SetData_Start_Date(from.GetData_Start_Date());
  to.SetData_End_Date(from.GetData_End_Date());
  CopyRepeats(from, to, from.GetWhat_User_Qualifier_Count(), &IQRF::GetWhat_User_Qualifier,
              &IQRF::SetWhat_User_Qualifier);
  CopyRepeats(from, to, from.GetQRY_Subject_Filter_Count(), &IQRF::GetQRY_Subject_Filter,
              &IQRF::SetQRY_Subject_Filter);
  CopyRepeats(from, to, from.GetWhich_Date_Qualifier_Count(), &IQRF::GetWhich_Date_Qualifier,
              &IQRF::SetWhich_Date_Qualifier);
  CopyRepeats(from, to, from.GetWhich_Date_Status_Qualifier_Count(),
              &IQRF::GetWhich_Date_Status_Qualifier, &IQRF::SetWhich_Date_Status_Qualifier);
  CopyRepeats(from, to, from.GetDate_Selection_Qualifier_Count(),
              &IQRF::GetDate_Selection_Qualifier, &IQRF::SetDate_Selection_Qualifier);
  to.SetWhen_Timing_Qualifier(from.GetWhen_Timing_Qualifier());
}

void AssignURD(const TRef<IURD>& source, const TRef<IURD>& dest, bool customWrite, THL7Version) {
  if (HL7SegmentCopyDone(source.get(), dest.get(), customWrite)) return;
  IURD& from = *source;
  IURD& to = *dest;
  to.SetRU_Date(from.GetRU_Date());
  to.SetReport_Priorty(from.GetReport_Priorty());
  to.SetResults_Level(from.GetResults_Level());
  CopyRepeats(from, to, from.GetRU_Who_Subject_Def_Count(), &IURD::GetRU_Who_Subject_Def,
              &IURD::SetRU_Who_Subject_Def);
  CopyRepeats(from, to, from.GetRU_What_Subject_Def_Count(), &IURD::GetRU_What_Subject_Def,
              &IURD::SetRU_What_Subject_Def);
  CopyRepeats(from, to, from.GetWhat_Dept_Code_Count(), &IURD::GetWhat_Dept_Code,
              &IURD::SetWhat_Dept_Code);
  CopyRepeats(from, to, from.GetRU_Display_Locations_Count(), &IURD::GetRU_Display_Locations,
              &IURD::SetRU_Display_Locations);
}

void THL7URS::HL7Assign(const TRef<IInterface>&, bool, THL7Version) {}

void THL7DSP::HL7Assign(const TRef<IInterface>&, bool, THL7Version) {}

}  // namespace halyard

// The scheduling and appointment resource segments: copy routines, HL7Assign and the resource
// view.
#include "hl7/HL7SchedulingMessageObjects.h"

#include <string>

#include "core/Exception.h"
#include "hl7/HL7SegmentCopy.h"
#include "hl7/HL7TypesAssign.h"
#include "hl7/HL7UtilCompare.h"

namespace halyard {

namespace {

// Repeats 0 .. the source's count - 1, one by one; the destination's further repeats stay.
template <class Count, class Copy>
void CopyEachRepeat(Count count, Copy copy) {
  const std::int32_t repeats = count();
  for (std::int32_t index = 0; index < repeats; ++index) copy(index);
}

// The scheduling segments copy for hl7v2_3_1 and never field by field on request, whatever the
// caller passed.
template <class I, class Routine>
void AssignFixed(IInterface* self, const TRef<IInterface>& source, const char* interfaceName,
                 Routine routine) {
  TRef<I> from = Supports<I>(source);
  if (!from) throw Exception(std::string("Source should support ") + interfaceName);
  routine(from, Supports<I>(self), false, THL7Version::hl7v2_3_1);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Copy routines

void AssignSCH(const TRef<ISCH>& source, const TRef<ISCH>& dest, bool customWrite, THL7Version) {
  if (HL7SegmentCopyDone(source.get(), dest.get(), customWrite)) return;
  dest->SetPlacer_Appointment_ID(source->GetPlacer_Appointment_ID());
  dest->SetFiller_Appointment_ID(source->GetFiller_Appointment_ID());
  dest->SetOccurrence_Number(source->GetOccurrence_Number());
  dest->SetPlacer_Group_Number(source->GetPlacer_Group_Number());
  dest->SetSchedule_ID(source->GetSchedule_ID());
  dest->SetEvent_Reason(source->GetEvent_Reason());
  dest->SetAppointment_Reason(source->GetAppointment_Reason());
  dest->SetAppointment_Type(source->GetAppointment_Type());
  dest->SetAppointment_Duration(source->GetAppointment_Duration());
  dest->SetAppointment_Duration_Units(source->GetAppointment_Duration_Units());
  CopyEachRepeat([&] { return source->Appointment_Timing_Quantity_count(); },
                 [&](std::int32_t i) {
                   dest->setAppointment_Timing_Quantity(i, source->getAppointment_Timing_Quantity(i));
                 });
  AssignXCNList(source->GetPlacer_Contact_Person_List(), dest->GetPlacer_Contact_Person_List());
  dest->SetPlacer_Contact_Phone_Number(source->GetPlacer_Contact_Phone_Number());
  dest->SetPlacer_Contact_Address(source->GetPlacer_Contact_Address());
  dest->SetPlacer_Contact_Location(source->GetPlacer_Contact_Location());
  AssignXCNList(source->GetFiller_Contact_Person_List(), dest->GetFiller_Contact_Person_List());
  dest->SetFiller_Contact_Phone_Number(source->GetFiller_Contact_Phone_Number());
  AssignXADList(source->GetFiller_Contact_Address_List(), dest->GetFiller_Contact_Address_List());
  dest->SetFiller_Contact_Location(source->GetFiller_Contact_Location());
  dest->SetEntered_by_Person(source->GetEntered_by_Person());
  AssignXTNList(source->GetEntered_by_Phone_Number_List(), dest->GetEntered_by_Phone_Number_List());
  dest->SetEntered_by_Location(source->GetEntered_by_Location());
  dest->SetParent_Placer_Appointment_ID(source->GetParent_Placer_Appointment_ID());
  dest->SetParent_Filler_Appointment_ID(source->GetParent_Filler_Appointment_ID());
  dest->SetFiller_Status_Code(source->GetFiller_Status_Code());
}

void AssignARQ(const TRef<IARQ>& source, const TRef<IARQ>& dest, bool customWrite, THL7Version) {
  if (HL7SegmentCopyDone(source.get(), dest.get(), customWrite)) return;
  dest->SetPlacer_Appointment_ID(source->GetPlacer_Appointment_ID());
  dest->SetFiller_Appointment_ID(source->GetFiller_Appointment_ID());
  dest->SetOccurrence_Number(source->GetOccurrence_Number());
  dest->SetPlacer_Group_Number(source->GetPlacer_Group_Number());
  dest->SetSchedule_ID(source->GetSchedule_ID());
  dest->SetRequest_Event_Reason(source->GetRequest_Event_Reason());
  dest->SetAppointment_Reason(source->GetAppointment_Reason());
  dest->SetAppointment_Type(source->GetAppointment_Type());
  dest->SetAppointment_Duration(source->GetAppointment_Duration());
  dest->SetAppointment_Duration_Units(source->GetAppointment_Duration_Units());
  CopyEachRepeat([&] { return source->Requested_Start_Date_Time_Range_count(); },
                 [&](std::int32_t i) {
                   dest->setRequested_Start_Date_Time_Range(
                       i, source->getRequested_Start_Date_Time_Range(i));
                 });
  dest->SetPriority_ARQ(source->GetPriority_ARQ());
  dest->SetRepeating_Interval(source->GetRepeating_Interval());
  dest->SetRepeating_Interval_Duration(source->GetRepeating_Interval_Duration());
  AssignXCNList(source->GetPlacer_Contact_Person_List(), dest->GetPlacer_Contact_Person_List());
  AssignXTNList(source->GetPlacer_Contact_Phone_Number_List(),
                dest->GetPlacer_Contact_Phone_Number_List());
  AssignXADList(source->GetPlacer_Contact_Address_List(), dest->GetPlacer_Contact_Address_List());
  dest->SetPlacer_Contact_Location(source->GetPlacer_Contact_Location());
  dest->SetEntered_By_Person(source->GetEntered_By_Person());
  AssignXTNList(source->GetEntered_By_Phone_Number_List(), dest->GetEntered_By_Phone_Number_List());
  dest->SetEntered_By_Location(source->GetEntered_By_Location());
  dest->SetParent_Placer_Appointment_ID(source->GetParent_Placer_Appointment_ID());
  dest->SetParent_Filler_Appointment_ID(source->GetParent_Filler_Appointment_ID());
}

void AssignAPR(const TRef<IAPR>& source, const TRef<IAPR>& dest, bool customWrite, THL7Version) {
  if (HL7SegmentCopyDone(source.get(), dest.get(), customWrite)) return;
  CopyEachRepeat([&] { return source->Time_Selection_Criteria_count(); }, [&](std::int32_t i) {
    dest->setTime_Selection_Criteria(i, source->getTime_Selection_Criteria(i));
  });
  CopyEachRepeat([&] { return source->Resource_Selection_Criteria_count(); }, [&](std::int32_t i) {
    dest->setResource_Selection_Criteria(i, source->getResource_Selection_Criteria(i));
  });
  CopyEachRepeat([&] { return source->Location_Selection_Criteria_count(); }, [&](std::int32_t i) {
    dest->setLocation_Selection_Criteria(i, source->getLocation_Selection_Criteria(i));
  });
  dest->SetSlot_Spacing_Criteria(source->GetSlot_Spacing_Criteria());
  CopyEachRepeat([&] { return source->Filler_Override_Criteria_count(); }, [&](std::int32_t i) {
    dest->setFiller_Override_Criteria(i, source->getFiller_Override_Criteria(i));
  });
}

void AssignRGS(const TRef<IRGS>& source, const TRef<IRGS>& dest, bool customWrite, THL7Version) {
  if (HL7SegmentCopyDone(source.get(), dest.get(), customWrite)) return;
  dest->SetSet_ID_RGS(source->GetSet_ID_RGS());
  dest->SetSegment_Action_Code(source->GetSegment_Action_Code());
  dest->SetResource_Group_ID(source->GetResource_Group_ID());
}

void AssignAIS(const TRef<IAIS>& source, const TRef<IAIS>& dest, bool customWrite, THL7Version) {
  if (HL7SegmentCopyDone(source.get(), dest.get(), customWrite)) return;
  dest->SetSet_ID(source->GetSet_ID());
  dest->SetSegment_Action_Code(source->GetSegment_Action_Code());
  dest->SetUniversal_Service_Identifier(source->GetUniversal_Service_Identifier());
  dest->SetStart_Date_Time(source->GetStart_Date_Time());
  dest->SetStart_Date_Time_Offset(source->GetStart_Date_Time_Offset());
  dest->SetStart_Date_Time_Offset_Units(source->GetStart_Date_Time_Offset_Units());
  dest->SetDuration(source->GetDuration());
  dest->SetDuration_Units(source->GetDuration_Units());
  dest->SetAllow_Substitution_Code(source->GetAllow_Substitution_Code());
  dest->SetFiller_Status_Code(source->GetFiller_Status_Code());
}

void AssignAIG(const TRef<IAIG>& source, const TRef<IAIG>& dest, bool customWrite, THL7Version) {
  if (HL7SegmentCopyDone(source.get(), dest.get(), customWrite)) return;
  dest->SetSet_ID(source->GetSet_ID());
  dest->SetSegment_Action_Code(source->GetSegment_Action_Code());
  dest->SetResource_ID(source->GetResource_ID());
  dest->SetResource_Type(source->GetResource_Type());
  AssignCEList(source->GetResource_Group_List(), dest->GetResource_Group_List());
  dest->SetResource_Quantity(source->GetResource_Quantity());
  dest->SetResource_Quantity_Units(source->GetResource_Quantity_Units());
  dest->SetStart_Date_Time(source->GetStart_Date_Time());
  dest->SetStart_Date_Time_Offset(source->GetStart_Date_Time_Offset());
  dest->SetStart_Date_Time_Offset_Units(source->GetStart_Date_Time_Offset_Units());
  dest->SetDuration(source->GetDuration());
  dest->SetDuration_Units(source->GetDuration_Units());
  dest->SetAllow_Substitution_Code(source->GetAllow_Substitution_Code());
  dest->SetFiller_Status_Code(source->GetFiller_Status_Code());
}

void AssignAIL(const TRef<IAIL>& source, const TRef<IAIL>& dest, bool customWrite, THL7Version) {
  if (HL7SegmentCopyDone(source.get(), dest.get(), customWrite)) return;
  dest->SetSet_ID(source->GetSet_ID());
  dest->SetSegment_Action_Code(source->GetSegment_Action_Code());
  dest->SetLocation_Resource_ID(source->GetLocation_Resource_ID());
  dest->SetLocation_Type(source->GetLocation_Type());
  dest->SetLocation_Group(source->GetLocation_Group());
  dest->SetStart_Date_Time(source->GetStart_Date_Time());
  dest->SetStart_Date_Time_Offset(source->GetStart_Date_Time_Offset());
  dest->SetStart_Date_Time_Offset_Units(source->GetStart_Date_Time_Offset_Units());
  dest->SetDuration(source->GetDuration());
  dest->SetDuration_Units(source->GetDuration_Units());
  dest->SetAllow_Substitution_Code(source->GetAllow_Substitution_Code());
  dest->SetFiller_Status_Code(source->GetFiller_Status_Code());
}

void AssignAIP(const TRef<IAIP>& source, const TRef<IAIP>& dest, bool customWrite, THL7Version) {
  if (HL7SegmentCopyDone(source.get(), dest.get(), customWrite)) return;
  dest->SetSet_ID(source->GetSet_ID());
  dest->SetSegment_Action_code(source->GetSegment_Action_code());
  dest->SetPersonnel_Resource_ID(source->GetPersonnel_Resource_ID());
  dest->SetResource_Role(source->GetResource_Role());
  dest->SetResource_Group(source->GetResource_Group());
  dest->SetStart_Date_Time(source->GetStart_Date_Time());
  dest->SetStart_Date_Time_Offset(source->GetStart_Date_Time_Offset());
  dest->SetStart_Date_Time_Offset_Units(source->GetStart_Date_Time_Offset_Units());
  dest->SetDuration(source->GetDuration());
  dest->SetDuration_Units(source->GetDuration_Units());
  dest->SetAllow_Substitution_Code(source->GetAllow_Substitution_Code());
  dest->SetFiller_Status_Code(source->GetFiller_Status_Code());
}

// ---------------------------------------------------------------------------------------------
// HL7Assign

void THL7SCH::HL7Assign(const TRef<IInterface>& source, bool, THL7Version) {
  AssignFixed<ISCH>(this, source, "ISCH", AssignSCH);
}

void THL7ARQ::HL7Assign(const TRef<IInterface>& source, bool, THL7Version) {
  AssignFixed<IARQ>(this, source, "IARQ", AssignARQ);
}

void THL7APR::HL7Assign(const TRef<IInterface>& source, bool, THL7Version) {
  AssignFixed<IAPR>(this, source, "IAPR", AssignAPR);
}

void THL7RGS::HL7Assign(const TRef<IInterface>& source, bool, THL7Version) {
  AssignFixed<IRGS>(this, source, "IRGS", AssignRGS);
}

void THL7AIS::HL7Assign(const TRef<IInterface>& source, bool, THL7Version) {
  AssignFixed<IAIS>(this, source, "IAIS", AssignAIS);
}

void THL7AIG::HL7Assign(const TRef<IInterface>& source, bool, THL7Version) {
  AssignFixed<IAIG>(this, source, "IAIG", AssignAIG);
}

void THL7AIL::HL7Assign(const TRef<IInterface>& source, bool, THL7Version) {
  AssignFixed<IAIL>(this, source, "IAIL", AssignAIL);
}

void THL7AIP::HL7Assign(const TRef<IInterface>& source, bool, THL7Version) {
  AssignFixed<IAIP>(this, source, "IAIP", AssignAIP);
}

// ---------------------------------------------------------------------------------------------
// Resource view
// In every comparison the other resource's value comes first.

TRef<IAIX> THL7AIS::AIX() { return TRef<IAIX>(this); }

bool THL7AIS::Equals(const TRef<IInterface>& aix) {
  TRef<IAIS> other = Supports<IAIS>(aix);
  if (!other) return false;
  return SameCE(other->GetUniversal_Service_Identifier(), GetUniversal_Service_Identifier(), true);
}

TRef<IAIX> THL7AIG::AIX() { return TRef<IAIX>(this); }

bool THL7AIG::Equals(const TRef<IInterface>& aix) {
  TRef<IAIG> other = Supports<IAIG>(aix);
  if (!other) return false;
  return SameCE(other->getResource_Group(0), getResource_Group(0), false) &&
         SameCE(other->GetResource_ID(), GetResource_ID(), false);
}

TRef<IAIX> THL7AIL::AIX() { return TRef<IAIX>(this); }

bool THL7AIL::Equals(const TRef<IInterface>& aix) {
  TRef<IAIL> other = Supports<IAIL>(aix);
  if (!other) return false;
  return other->GetLocation_Resource_ID()->GetPointOfCare() ==
             GetLocation_Resource_ID()->GetPointOfCare() &&
         SameCE(other->GetLocation_Group(), GetLocation_Group(), false);
}

TRef<IAIX> THL7AIP::AIX() { return TRef<IAIX>(this); }

bool THL7AIP::Equals(const TRef<IInterface>& aix) {
  TRef<IAIP> other = Supports<IAIP>(aix);
  if (!other) return false;
  return other->GetPersonnel_Resource_ID()->GetIDNumber() ==
             GetPersonnel_Resource_ID()->GetIDNumber() &&
         SameCE(other->GetResource_Group(), GetResource_Group(), true);
}

// ---------------------------------------------------------------------------------------------
// Registration

void RegisterHL7SchedulingMessageObjects() {
  RegisterHL7SegmentClass("THL7SCH", MakeHL7Segment<THL7SCH>);
  RegisterHL7SegmentClass("THL7ARQ", MakeHL7Segment<THL7ARQ>);
  RegisterHL7SegmentClass("THL7RGS", MakeHL7Segment<THL7RGS>);
  RegisterHL7SegmentClass("THL7AIG", MakeHL7Segment<THL7AIG>);
  RegisterHL7SegmentClass("THL7AIL", MakeHL7Segment<THL7AIL>);
  RegisterHL7SegmentClass("THL7AIP", MakeHL7Segment<THL7AIP>);
  RegisterHL7SegmentClass("THL7AIS", MakeHL7Segment<THL7AIS>);
  RegisterHL7SegmentClass("THL7APR", MakeHL7Segment<THL7APR>);
}

}  // namespace halyard

// The segment copy routines with rules of their own; the rest are generated from the tables.
#include "hl7/model/HL7TypesSegmentAssign.h"

#include "core/Exception.h"
#include "hl7/model/HL7MessageObjects.h"
#include "hl7/model/HL7SegmentCopy.h"
#include "hl7/model/HL7SegmentViews.h"
#include "hl7/types/HL7TypesAssign.h"
#include "hl7/IDSCGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IZUAGen.h"

namespace halyard {

namespace {

constexpr std::int32_t kMothersIdentifierField = 21;

// Deletes every item of a repeating field's list, the last first.
template <class List>
void DeleteAll(const TRef<List>& list) {
  for (std::int32_t index = list->GetCount() - 1; index >= 0; --index) list->Delete(index);
}

// Empties `list`, then sets each of the source's `count` repeats at its index through `set`.
template <class List, class Set>
void Refill(const TRef<List>& list, std::int32_t count, Set set) {
  DeleteAll(list);
  for (std::int32_t index = 0; index < count; ++index) set(index);
}

// PID-21's list cannot delete; a PID of a message loses its mothers' identifiers in the message
// itself, so that a copy never stops half-way on a destination that has some.
void EmptyMothersIdentifiers(IPID& pid) {
  auto* segment = dynamic_cast<THL7MessageSegment*>(&pid);
  if (!segment) {
    DeleteAll(pid.GetMothers_Identifier_List());
    return;
  }
  for (std::int32_t index = pid.GetMothers_Identifier_Count() - 1; index >= 0; --index)
    segment->DeleteRepeat(kMothersIdentifierField, index + 1);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// PID

void AssignPID(const TRef<IPID>& source, const TRef<IPID>& dest, bool customWrite, THL7Version) {
  if (HL7SegmentCopyDone(source.get(), dest.get(), customWrite)) return;
  IPID& from = *source;
  IPID& to = *dest;
  to.SetSetID(from.GetSetID());
  to.SetExternal_PID(from.GetExternal_PID());
  // The alternate IDs (PID-4) follow the internal ones in PID-3, and PID-4 ends empty.
  DeleteAll(to.GetInternal_ID_List());
  std::int32_t running = 0;
  for (std::int32_t index = 0, count = from.GetInternal_ID_Count(); index < count; ++index)
    to.SetInternal_ID(running++, from.GetInternal_ID(index));
  for (std::int32_t index = 0, count = from.GetAlternate_ID_Count(); index < count; ++index)
    to.SetInternal_ID(running++, from.GetAlternate_ID(index));
  DeleteAll(to.GetAlternate_ID_List());
  to.SetDate_Of_Birth(from.GetDate_Of_Birth());
  to.SetSSN_Number(from.GetSSN_Number());
  Refill(to.GetPatient_Name_List(), from.GetPatient_Name_Count(),
         [&](std::int32_t index) { to.SetPatient_Name(index, from.GetPatient_Name(index)); });
  to.SetMothers_Maiden_Name(from.GetMothers_Maiden_Name());
  to.SetSex(from.GetSex());
  Refill(to.GetPatient_Alias_List(), from.GetPatient_Alias_Count(),
         [&](std::int32_t index) { to.SetPatient_Alias(index, from.GetPatient_Alias(index)); });
  Refill(to.GetRace_List(), from.Race_count(),
         [&](std::int32_t index) { to.SetRace(index, from.GetRace(index)); });
  Refill(to.GetEthnic_Group_List(), from.Ethnic_Group_count(),
         [&](std::int32_t index) { to.setEthnic_Group(index, from.getEthnic_Group(index)); });
  Refill(to.GetPatient_Address_List(), from.GetPatient_Address_Count(),
         [&](std::int32_t index) { to.SetPatient_Address(index, from.GetPatient_Address(index)); });
  to.SetCounty_Code(from.GetCounty_Code());
  Refill(to.GetPhone_Number_Home_List(), from.GetPhone_Number_Home_Count(),
         [&](std::int32_t index) {
           to.SetPhone_Number_Home(index, from.GetPhone_Number_Home(index));
         });
  Refill(to.GetPhone_Number_Business_List(), from.GetPhone_Number_Business_Count(),
         [&](std::int32_t index) {
           to.SetPhone_Number_Business(index, from.GetPhone_Number_Business(index));
         });
  to.SetPrimary_Language(from.GetPrimary_Language());
  to.SetMarital_Status(from.GetMarital_Status());
  to.SetReligion(from.GetReligion());
  to.SetAccount_Number(from.GetAccount_Number());
  to.SetDrivers_License_Number(from.GetDrivers_License_Number());
  EmptyMothersIdentifiers(to);
  for (std::int32_t index = 0, count = from.GetMothers_Identifier_Count(); index < count; ++index)
    to.SetMothers_Identifier(index, from.GetMothers_Identifier(index));
  to.SetBirth_Place(from.GetBirth_Place());
  to.SetMultiple_Birth_Indicator(from.GetMultiple_Birth_Indicator());
  to.SetBirth_Order(from.GetBirth_Order());
  Refill(to.GetCitizenship_List(), from.Citizenship_count(),
         [&](std::int32_t index) { to.setCitizenship(index, from.getCitizenship(index)); });
  to.SetVeterans_Military_Status(from.GetVeterans_Military_Status());
  to.SetNationality(from.GetNationality());
  to.SetPatient_Death_Date(from.GetPatient_Death_Date());
  to.SetPatient_Death_Indicator(from.GetPatient_Death_Indicator());
  to.SetIdentity_Unknown_Indicator(from.GetIdentity_Unknown_Indicator());
  AssignStringList(from.GetIdentity_Reliability_Code_List(),
                   to.GetIdentity_Reliability_Code_List());
  to.SetLast_Update_Date_Time(from.GetLast_Update_Date_Time());
  to.SetLast_Update_Facility(from.GetLast_Update_Facility());
  to.SetSpecies_Code(from.GetSpecies_Code());
  to.SetBreed_Code(from.GetBreed_Code());
  to.SetStrain(from.GetStrain());
  to.SetProduction_Class_Code(from.GetProduction_Class_Code());
}

// ---------------------------------------------------------------------------------------------
// OBX

void AssignOBX(const TRef<IOBX>& source, const TRef<IOBX>& dest, bool customWrite,
               THL7Version hl7Version) {
  if (HL7SegmentCopyDone(source.get(), dest.get(), customWrite)) return;
  AssignOBXFields(*source, *dest, hl7Version);
  TRef<IOBXSuffix> sourceSuffix = Supports<IOBXSuffix>(source);
  TRef<IOBXSuffix> destSuffix = Supports<IOBXSuffix>(dest);
  if (sourceSuffix && destSuffix) AssignOBXSuffixFields(*sourceSuffix, *destSuffix, hl7Version);
  // The editor description travels only when the source names an editor class, so a
  // destination's own description survives a copy from a plain observation.
  TRef<IOBXEditor> from = Supports<IOBXEditor>(source);
  if (!from) throw EInvalidCast("Interface not supported");
  if (from->getEdit_ClassName().empty()) return;
  TRef<IOBXEditor> to = Supports<IOBXEditor>(dest);
  if (!to) throw EInvalidCast("Interface not supported");
  AssignOBXEditorFields(*from, *to, hl7Version);
}

// ---------------------------------------------------------------------------------------------
// ZUA

void AssignZUA(const TRef<IZUA>& source, const TRef<IZUA>& dest, bool, THL7Version hl7Version) {
  // Never by text: the fields a ZUA does not name (field 20, fields past 22) stay.
  if (!dest) return;
  if (source) {
    if (HL7SameSegment(source.get(), dest.get())) return;
    HL7FieldCopyStarts(dest.get());
    AssignZUAFields(*source, *dest, hl7Version);
    return;
  }
  // A null source empties the destination.
  HL7FieldCopyStarts(dest.get());
  IZUA& to = *dest;
  to.SetUserLevelLegacy("");
  AssignXCNList(nullptr, to.GetPractitioners_List());
  to.SetPGP_Public_Key("");
  to.SetSecurity_Token("");
  to.SetServer_ID(nullptr);
  to.SetStart_Timestamp("");
  to.SetEnd_Timestamp("");
  to.SetApplication("");
  to.SetApplication_Style("");
  to.SetGNUPG_Public_Key("");
  to.SetPKI_Keyname("");
  to.SetLocal_Practice_ID(nullptr);
  AssignStringList(nullptr, to.GetEmail_Address_List());
  AssignHDList(nullptr, to.GetExcluded_Practices_List());
  for (std::int32_t index = 0, count = to.Server_Contact_Details_count(); index < count; ++index)
    to.setServer_Contact_Details(index, nullptr);
  to.SetINI_File_Entries("");
  AssignStringList(nullptr, to.GetAuxillary_Config_Filename_List_List());
  AssignStringList(nullptr, to.GetAuxillary_Config_File_Data_List_List());
  AssignHDList(nullptr, to.GetAlternative_HDs_List());
  to.SetUserLevel("");
  AssignStringList(nullptr, to.GetRoles_List());
}

// ---------------------------------------------------------------------------------------------
// DSC

void AssignDSC(const TRef<IDSC>& source, const TRef<IDSC>& dest, bool, THL7Version hl7Version) {
  // Always field by field: a continuation pointer is rewritten, never replaced by another
  // segment's text.
  if (!source || !dest || HL7SameSegment(source.get(), dest.get())) return;
  HL7FieldCopyStarts(dest.get());
  AssignDSCFields(*source, *dest, hl7Version);
}

}  // namespace halyard

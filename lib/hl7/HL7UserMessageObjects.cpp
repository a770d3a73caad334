// The user segments of the system's own (ZUA, ZUS).
#include "hl7/HL7UserMessageObjects.h"

#include "hl7/HL7SegmentCopy.h"
#include "hl7/HL7TypesAssign.h"

namespace halyard {

// Copies ZUA and ZUS segments field by field through their interfaces, single values by getter and
// setter and most lists by a shared list routine that is given both sides' lists. The two routines
// differ in when they stop early. AssignZUA copies the fields of any two distinct segments, while
// AssignZUS first calls HL7SegmentCopyDone, which copies the whole text when both sides are
// segment objects and customWrite is false.
void AssignZUA(const TRef<IZUA>& source, const TRef<IZUA>& dest, bool, THL7Version) {
  // The lists are emptied before they are filled, so a copy onto the same segment would lose them.
  if (!source || !dest || HL7SameSegment(source.get(), dest.get())) return;
  IZUA& from = *source;
  IZUA& to = *dest;
  to.SetUserLevelLegacy(from.GetUserLevelLegacy());
  AssignXCNList(from.GetPractitioners_List(), to.GetPractitioners_List());
  to.SetPGP_Public_Key(from.GetPGP_Public_Key());
  to.SetSecurity_Token(from.GetSecurity_Token());
  to.SetServer_ID(from.GetServer_ID());
  to.SetStart_Timestamp(from.GetStart_Timestamp());
  to.SetEnd_Timestamp(from.GetEnd_Timestamp());
  to.SetApplication(from.GetApplication());
  to.SetApplication_Style(from.GetApplication_Style());
  to.SetGNUPG_Public_Key(from.GetGNUPG_Public_Key());
  to.SetPKI_Keyname(from.GetPKI_Keyname());
  to.SetLocal_Practice_ID(from.GetLocal_Practice_ID());
  AssignStringList(from.GetEmail_Address_List(), to.GetEmail_Address_List());
  AssignHDList(from.GetExcluded_Practices_List(), to.GetExcluded_Practices_List());
  // The contacts go by index, with the source's count read once before the loop. With 2 contacts
  // in the source, indexes 0 and 1 are written, and a third one already in the destination is not
  // touched by this loop.
  const std::int32_t contacts = from.Server_Contact_Details_count();
  for (std::int32_t index = 0; index < contacts; ++index)
    to.setServer_Contact_Details(index, from.getServer_Contact_Details(index));
  to.SetINI_File_Entries(from.GetINI_File_Entries());
  AssignStringList(from.GetAuxillary_Config_Filename_List_List(),
                   to.GetAuxillary_Config_Filename_List_List());
  AssignStringList(from.GetAuxillary_Config_File_Data_List_List(),
                   to.GetAuxillary_Config_File_Data_List_List());
  AssignHDList(from.GetAlternative_HDs_List(), to.GetAlternative_HDs_List());
  to.SetUserLevel(from.GetUserLevel());
  AssignStringList(from.GetRoles_List(), to.GetRoles_List());
}

void AssignZUS(const TRef<IZUS>& source, const TRef<IZUS>& dest, bool customWrite, THL7Version) {
  // False comes back only for two distinct sides that are not null, so this call has to stay ahead
  // of the dereferences below.
  if (HL7SegmentCopyDone(source.get(), dest.get(), customWrite)) return;
  IZUS& from = *source;
  IZUS& to = *dest;
  to.setEncryption_Key_Name(from.getEncryption_Key_Name());
  to.setEncryption_Type(from.getEncryption_Type());
  to.setPublic_Key(from.getPublic_Key());
  to.setStart_Timestamp(from.getStart_Timestamp());
  to.setLast_Edit(from.getLast_Edit());
  to.setVersion_Number(from.getVersion_Number());
  AssignCEList(from.GetApplications_List(), to.GetApplications_List());
  to.setPassword_hash(from.getPassword_hash());
  AssignXCNList(from.GetProviders_List(), to.GetProviders_List());
  to.setRegistered_By(from.getRegistered_By());
  to.setUser_ZDL_ID(from.getUser_ZDL_ID());
  AssignCEList(from.GetKey_Properties_List(), to.GetKey_Properties_List());
  to.setNotes(from.getNotes());
}

}  // namespace halyard

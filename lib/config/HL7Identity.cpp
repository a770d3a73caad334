// The installation's own HL7 identity.
#include "config/HL7Identity.h"

namespace halyard {

namespace {

// Loads and saves the installation's assigning authority and assigning facility as three string
// keys each in the global store. ReadHD and SaveHDtoStorage do the work, while the other methods
// choose the prefix and whether the HD is new or the caller's. Both directions build their key
// names from the same suffixes, for instance "AF" + "_NAMESPACEID", so changing one would cut off
// identities already stored.
constexpr const char* kNameSpaceIDSuffix = "_NAMESPACEID";
constexpr const char* kUniversalIDSuffix = "_UNIVERSALID";
constexpr const char* kUniversalIDTypeSuffix = "_UNIVERSALID_TYPE";

}  // namespace

void THL7Identity::ReadHD(const std::string& prefix, const TRef<IHL7HD>& hd) {
  TConfigBracket bracket(false);
  TRef<IebStorage> storage = ConfigStorage(TConfigStore::csGlobal);
  // The namespace key alone tells whether an identity was saved. Once it exists all three fields
  // are overwritten, and a missing universal ID or type becomes empty.
  if (!storage->ValueExists(kIdentitySection, prefix + kNameSpaceIDSuffix)) return;
  hd->SetNameSpaceID(storage->ReadString(kIdentitySection, prefix + kNameSpaceIDSuffix, ""));
  hd->SetUniversalID(storage->ReadString(kIdentitySection, prefix + kUniversalIDSuffix, ""));
  hd->SetUniversalIDType(
      storage->ReadString(kIdentitySection, prefix + kUniversalIDTypeSuffix, ""));
}

TRef<IHL7HD> THL7Identity::GetMyAssigningAuthority() {
  TRef<IHL7HD> hd = MakeRef<TDefaultHD>();
  ReadHD(kAssigningAuthorityPrefix, hd);
  return hd;
}

TRef<IHL7HD> THL7Identity::GetMyAssigningFacility() {
  TRef<IHL7HD> hd = MakeRef<TDefaultHD>();
  ReadHD(kAssigningFacilityPrefix, hd);
  return hd;
}

void THL7Identity::ReadMyAssigningAuthority(const TRef<IHL7HD>& hd) {
  ReadHD(kAssigningAuthorityPrefix, hd);
}

void THL7Identity::ReadMyAssigningFacility(const TRef<IHL7HD>& hd) {
  ReadHD(kAssigningFacilityPrefix, hd);
}

void THL7Identity::SetMyAssigningAuthority(const TRef<IHL7HD>& value) {
  SaveHDtoStorage(value, kAssigningAuthorityPrefix);
}

void THL7Identity::SetMyAssigningFacility(const TRef<IHL7HD>& value) {
  SaveHDtoStorage(value, kAssigningFacilityPrefix);
}

void THL7Identity::SaveHDtoStorage(const TRef<IHL7HD>& hd, const std::string& hdType) {
  TConfigBracket bracket(true);
  TRef<IebStorage> storage = ConfigStorage(TConfigStore::csGlobal);
  // A null hd is saved as three empty strings, not as deleted keys. The namespace key then exists,
  // so a later ReadHD empties the caller's HD instead of leaving it alone.
  storage->WriteString(kIdentitySection, hdType + kNameSpaceIDSuffix,
                       hd ? hd->GetNameSpaceID() : "");
  storage->WriteString(kIdentitySection, hdType + kUniversalIDSuffix,
                       hd ? hd->GetUniversalID() : "");
  storage->WriteString(kIdentitySection, hdType + kUniversalIDTypeSuffix,
                       hd ? hd->GetUniversalIDType() : "");
  storage->UpdateFile();
}

}  // namespace halyard

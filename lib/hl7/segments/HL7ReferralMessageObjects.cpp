// The referral and provider segments (RF1, PRD).
#include "hl7/segments/HL7ReferralMessageObjects.h"

#include "hl7/types/HL7CXTypes.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "hl7/types/HL7TypesAssign.h"
#include "hl7/types/HL7Validators.h"

namespace halyard {

// ---------------------------------------------------------------------------------------------
// The PRD as an XCN

TRef<IHL7XPN> THL7PRD::Name() { return getProvider_Name(0); }

TRef<IHL7PRD_ID> THL7PRD::ChosenIdentifier() {
  const std::int32_t count = Provider_Identifiers_count();
  for (std::int32_t index = 0; index < count; ++index)
    if (IsProviderIdentifier(GetProvider_Identifiers(index)->GetIDNumber()))
      return GetProvider_Identifiers(index);
  return GetProvider_Identifiers(0);
}

std::string THL7PRD::GetFamilyName() { return Name()->GetFamilyNameEx()->GetSurname(); }
void THL7PRD::SetFamilyName(const std::string& value) {
  Name()->GetFamilyNameEx()->SetSurname(value);
}
std::string THL7PRD::GetGivenName() { return Name()->GetGivenName(); }
void THL7PRD::SetGivenName(const std::string& value) { Name()->SetGivenName(value); }
std::string THL7PRD::GetMiddleName() { return Name()->GetMiddleName(); }
void THL7PRD::SetMiddleName(const std::string& value) { Name()->SetMiddleName(value); }
std::string THL7PRD::GetSuffix() { return Name()->GetSuffix(); }
void THL7PRD::SetSuffix(const std::string& value) { Name()->SetSuffix(value); }
std::string THL7PRD::GetPrefix() { return Name()->GetPrefix(); }
void THL7PRD::SetPrefix(const std::string& value) { Name()->SetPrefix(value); }
std::string THL7PRD::GetDegree() { return Name()->GetDegree(); }
void THL7PRD::SetDegree(const std::string& value) { Name()->SetDegree(value); }
TRef<IHL7FN> THL7PRD::GetFamilyNameEx() { return Name()->GetFamilyNameEx(); }
void THL7PRD::SetFamilyNameEx(const TRef<IHL7FN>& value) {
  AssignFN(value, Name()->GetFamilyNameEx());
}
std::string THL7PRD::GetNameAssemblyOrder() { return Name()->GetNameAssemblyOrder(); }
void THL7PRD::SetNameAssemblyOrder(const std::string& value) {
  Name()->SetNameAssemblyOrder(value);
}
TRef<IHL7CE> THL7PRD::GetNameContext() { return Name()->GetNameContext(); }
void THL7PRD::SetNameContext(const TRef<IHL7CE>& value) {
  AssignCE(value, Name()->GetNameContext(), THL7Version::hl7v_unknown);
}
std::string THL7PRD::GetNameRepresentationCode() { return Name()->GetNameRepresentationCode(); }
void THL7PRD::SetNameRepresentationCode(const std::string& value) {
  Name()->SetNameRepresentationCode(value);
}
std::string THL7PRD::GetNameTypeCode() { return Name()->GetNameTypeCode(); }
void THL7PRD::SetNameTypeCode(const std::string& value) { Name()->SetNameTypeCode(value); }
TRef<IHL7DR> THL7PRD::GetNameValidityRange() { return Name()->GetNameValidityRange(); }
void THL7PRD::SetNameValidityRange(const TRef<IHL7DR>& value) {
  AssignDR(value, Name()->GetNameValidityRange());
}

std::string THL7PRD::GetIDNumber() { return ChosenIdentifier()->GetIDNumber(); }
void THL7PRD::SetIDNumber(const std::string& value) { ChosenIdentifier()->SetIDNumber(value); }

std::string THL7PRD::GetSourceTable() { return {}; }
void THL7PRD::SetSourceTable(const std::string&) {}

TRef<IHL7HD> THL7PRD::GetAssigningAuthority() {
  auto result = MakeRef<TDefaultHD>();
  TRef<IHL7PRD_ID> identifier = ChosenIdentifier();
  result->SetNameSpaceID(identifier->GetOtherQualifyingInfo());
  std::uint8_t kind = 0;
  ClassifyProviderIdentifier(identifier->GetIDNumber(), kind);
  if (kind == 1) {
    result->SetNameSpaceID(kAuthorityAUSHICPR);
    result->SetUniversalID({});
    result->SetUniversalIDType({});
  } else if (kind == 2) {
    AssignHD(HL7RegistrarServices()->MyAssigningAuthority(), result, THL7Version::hl7v_unknown);
  }
  return result;
}

void THL7PRD::SetAssigningAuthority(const TRef<IHL7HD>& value) {
  ChosenIdentifier()->SetTypeOfIDNumber(value ? value->GetNameSpaceID() : std::string());
}

std::string THL7PRD::GetIdentifierCheckDigit() { return {}; }
void THL7PRD::SetIdentifierCheckDigit(const std::string&) {}
std::string THL7PRD::GetCheckDigitSchemeCode() { return {}; }
void THL7PRD::SetCheckDigitSchemeCode(const std::string&) {}

std::string THL7PRD::GetIdentifierTypeCode() {
  return IsProviderIdentifier(GetIDNumber()) ? kProviderIdentifierTypeCode : "";
}
void THL7PRD::SetIdentifierTypeCode(const std::string&) {}

TRef<IHL7HD> THL7PRD::GetAssigningFacility() { return MakeRef<TDefaultHD>(); }
void THL7PRD::SetAssigningFacility(const TRef<IHL7HD>&) {}

}  // namespace halyard

// The read-only view over a patient identification segment.
#include "prescribing/HL7PIDWrapper.h"

#include <functional>

#include "core/SysUtils.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/util/HL7UtilSegments.h"

namespace halyard {

namespace {

// The first non-empty `part` of the name repetitions, in order.
std::string FirstNamePart(const TRef<IPID>& pid,
                          const std::function<std::string(const TRef<IHL7XPN>&)>& part) {
  const TRef<IHL7XPNList> names = pid->GetPatient_Name_List();
  for (std::int32_t index = 0; index < names->GetCount(); ++index) {
    std::string text = part(names->GetItem(index));
    if (!text.empty()) return text;
  }
  return {};
}

std::string GivenAndFamily(const TRef<IHL7XPN>& name) {
  return Trim(name->GetGivenName() + " " + name->GetFamilyName());
}

}  // namespace

TRef<IHL7PIDWrapper> THL7PIDWrapper::New(const TRef<IPID>& APID) {
  return MakeRef<THL7PIDWrapper>(APID);
}

TRef<IHL7XPN> THL7PIDWrapper::LegalName() {
  return FPID->GetPatient_Name_List()->GetSpecificItem(TXPNType::xpnLegal);
}

TRef<IHL7XAD> THL7PIDWrapper::CurrentAddress() {
  return FPID->GetPatient_Address_List()->GetSpecificItem(TXADType::xadCurrent);
}

std::string THL7PIDWrapper::IdentifierNumber(TCXType kind) {
  return FPID->GetInternal_ID_List()->GetSpecificItem(kind)->GetIDNumber();
}

std::string THL7PIDWrapper::GetCity() { return CurrentAddress()->GetCity(); }
std::string THL7PIDWrapper::GetPostCode() { return CurrentAddress()->GetPostCode(); }
std::string THL7PIDWrapper::GetState() { return CurrentAddress()->GetState(); }
std::string THL7PIDWrapper::GetStreetAddress() { return CurrentAddress()->GetStreetAddress(); }

std::string THL7PIDWrapper::GetDeptVeteransAffairsNum() {
  const TRef<IHL7CX> dva = FindPIDDVAIdentifier(FPID);
  return dva ? dva->GetIDNumber() : std::string();
}

std::string THL7PIDWrapper::GetDOB() { return FPID->GetDate_Of_Birth(); }

std::string THL7PIDWrapper::GetHomePhone() {
  return FPID->GetPhone_Number_Home_List()->GetSpecificItem(TXTNType::xtHomePhone)->GetFullNumber();
}

std::string THL7PIDWrapper::GetWorkPhone() {
  return FPID->GetPhone_Number_Business_List()
      ->GetSpecificItem(TXTNType::xtWorkPhone)
      ->GetFullNumber();
}

std::string THL7PIDWrapper::GetLegalName() {
  const TRef<IHL7XPN> name = LegalName();
  return name->GetFamilyName() + ", " + name->GetPrefix() + " " + name->GetGivenName();
}

std::string THL7PIDWrapper::GetHealthCareCardNumber() {
  return IdentifierNumber(TCXType::cxHCCard);
}
std::string THL7PIDWrapper::GetMedicareNo() { return IdentifierNumber(TCXType::cxMedicare); }
std::string THL7PIDWrapper::GetPensionNumber() { return IdentifierNumber(TCXType::cxPension); }
std::string THL7PIDWrapper::GetSafetyNetConcessionNumber() {
  return IdentifierNumber(TCXType::cxSafetyNet);
}

std::string THL7PIDWrapper::GetQD_ID() { return GetHomePatientID(FPID); }

std::string THL7PIDWrapper::GetSex() {
  const std::string code = FPID->GetSex();
  if (code == "M") return kPIDSexMale;
  if (code == "F") return kPIDSexFemale;
  return code;
}

std::string THL7PIDWrapper::FirstName(bool legalNameOnly) {
  std::string result = LegalName()->GetGivenName();
  if (result.empty() && !legalNameOnly)
    result = FirstNamePart(FPID, [](const TRef<IHL7XPN>& name) { return name->GetGivenName(); });
  return result;
}

std::string THL7PIDWrapper::Surname(bool legalNameOnly) {
  std::string result = LegalName()->GetFamilyName();
  if (result.empty() && !legalNameOnly)
    result = FirstNamePart(FPID, [](const TRef<IHL7XPN>& name) { return name->GetFamilyName(); });
  return result;
}

std::string THL7PIDWrapper::FirstNameSurname(bool legalNameOnly) {
  std::string result = GivenAndFamily(LegalName());
  if (result.empty() && !legalNameOnly) result = FirstNamePart(FPID, GivenAndFamily);
  return result;
}

bool THL7PIDWrapper::FirstNameSurname(bool legalNameOnly, std::string& firstName,
                                      std::string& surname) {
  firstName.clear();
  surname.clear();
  auto take = [&](const TRef<IHL7XPN>& name) {
    if (name->GetGivenName().empty() || name->GetFamilyName().empty()) return false;
    firstName = name->GetGivenName();
    surname = name->GetFamilyName();
    return true;
  };
  if (take(LegalName())) return true;
  if (legalNameOnly) return false;
  const TRef<IHL7XPNList> names = FPID->GetPatient_Name_List();
  for (std::int32_t index = 0; index < names->GetCount(); ++index)
    if (take(names->GetItem(index))) return true;
  return false;
}

}  // namespace halyard

// Who a PID names, and whether two identities name one patient.
#include "hl7/util/HL7PatientIdentity.h"

#include <utility>

#include "core/CharClass.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/types/HL7CXTypes.h"

namespace halyard {

namespace {

// The first legal name, else the first that has a family or given name, whatever its type.
TRef<IHL7XPN> IdentityName(const TRef<IHL7XPNList>& names) {
  if (TRef<IHL7XPN> legal = FirstLegalName(names)) return legal;
  if (!names) return nullptr;
  for (std::int32_t index = 0; index < names->GetCount(); ++index) {
    TRef<IHL7XPN> name = names->GetItem(index);
    if (name && (!Trim(name->GetFamilyName()).empty() || !Trim(name->GetGivenName()).empty()))
      return name;
  }
  return nullptr;
}

bool Differ(const std::string& a, const std::string& b) {
  return !a.empty() && !b.empty() && CompareText(a, b) != 0;
}

bool BothEqual(const std::string& a, const std::string& b) {
  return !a.empty() && !b.empty() && CompareText(a, b) == 0;
}

std::string Digits(const std::string& text) {
  std::string digits;
  for (const char c : text)
    if (IsAsciiDigit(c)) digits += c;
  return digits;
}

// A register keeps one number per person: an identifier with an assigning authority.
bool HasAuthority(const TPatientIdentifier& identifier) {
  return !identifier.Authority.empty() || !identifier.UniversalID.empty();
}

constexpr std::size_t kMedicareCardDigits = 10;

}  // namespace

std::string TPatientIdentity::Describe() const {
  if (!Identifiers.empty()) {
    // As PID-3 writes it, so that two numbers under two authorities read apart.
    const TPatientIdentifier& first = Identifiers.front();
    std::string authority = first.Authority;
    if (!first.UniversalID.empty() || !first.UniversalType.empty())
      authority += "&" + first.UniversalID + "&" + first.UniversalType;
    std::string text = first.Number + "^^^" + authority + "^" + first.Type;
    while (!text.empty() && (text.back() == '^' || text.back() == '&')) text.pop_back();
    return text;
  }
  std::string text = Family;
  if (!Given.empty()) text += (text.empty() ? "" : ", ") + Given;
  if (!BirthDate.empty()) text += (text.empty() ? "" : " ") + BirthDate;
  return text.empty() ? "unnamed" : text;
}

TRef<IHL7XPN> FirstLegalName(const TRef<IHL7XPNList>& names) {
  if (!names) return nullptr;
  for (std::int32_t index = 0; index < names->GetCount(); ++index) {
    TRef<IHL7XPN> name = names->GetItem(index);
    if (name && XPNFillsSlot(name, TXPNType::xpnLegal)) return name;
  }
  return nullptr;
}

TPatientIdentity PatientIdentityOfName(const TRef<IHL7XPN>& name, const std::string& birth) {
  TPatientIdentity identity;
  if (name) {
    identity.Family = Trim(name->GetFamilyName());
    identity.Given = Trim(name->GetGivenName());
  }
  identity.BirthDate = Trim(birth).substr(0, 8);
  return identity;
}

void AddPatientIdentifier(TPatientIdentity& identity, const TRef<IHL7CX>& cx) {
  if (!cx) return;
  TPatientIdentifier identifier;
  identifier.Number = Trim(cx->GetIDNumber());
  if (identifier.Number.empty()) return;
  if (TRef<IHL7HD> authority = cx->GetAssigningAuthority()) {
    identifier.Authority = Trim(authority->GetNameSpaceID());
    identifier.UniversalID = Trim(authority->GetUniversalID());
    identifier.UniversalType = Trim(authority->GetUniversalIDType());
  }
  identifier.Type = Trim(cx->GetIdentifierTypeCode());
  identifier.Medicare = IsMedicare(cx);
  identity.Identifiers.push_back(std::move(identifier));
}

TPatientIdentity PatientIdentityOf(const TRef<IPID>& pid) {
  if (!pid) return {};
  TPatientIdentity identity =
      PatientIdentityOfName(IdentityName(pid->GetPatient_Name_List()), pid->GetDate_Of_Birth());
  if (TRef<IHL7CXList> identifiers = pid->GetInternal_ID_List())
    for (std::int32_t index = 0; index < identifiers->GetCount(); ++index)
      AddPatientIdentifier(identity, identifiers->GetItem(index));
  AddPatientIdentifier(identity, pid->GetExternal_PID());
  return identity;
}

bool SameAuthority(const TPatientIdentifier& a, const TPatientIdentifier& b) {
  if (!a.UniversalID.empty() && !b.UniversalID.empty())
    return SameText(a.UniversalID, b.UniversalID) && SameText(a.UniversalType, b.UniversalType);
  return SameText(a.Authority, b.Authority);
}

TPatientMatch MatchPatients(const TPatientIdentity& a, const TPatientIdentity& b) {
  bool identified = false;
  bool sharedCard = false;
  for (const TPatientIdentifier& mine : a.Identifiers) {
    for (const TPatientIdentifier& theirs : b.Identifiers) {
      if (mine.Medicare || theirs.Medicare) {
        if (!mine.Medicare || !theirs.Medicare) continue;
        // The card number is a family's; only the individual reference number after it is the
        // person's. Two cards apart are merely not shared (a card is reissued under a new
        // number).
        const std::string one = Digits(mine.Number);
        const std::string other = Digits(theirs.Number);
        if (one.compare(0, kMedicareCardDigits, other, 0, kMedicareCardDigits) != 0) continue;
        if (one.size() > kMedicareCardDigits && other.size() > kMedicareCardDigits) {
          if (one != other) return TPatientMatch::pmDifferent;
          identified = true;
        } else {
          sharedCard = true;
        }
        continue;
      }
      if (!SameAuthority(mine, theirs) || !SameText(mine.Type, theirs.Type)) continue;
      if (mine.Number == theirs.Number)
        identified = true;
      else if (HasAuthority(mine))
        return TPatientMatch::pmDifferent;
    }
  }
  if (identified) return TPatientMatch::pmIdentified;
  if (!a.Identifiers.empty() && !b.Identifiers.empty() && !sharedCard)
    return TPatientMatch::pmDifferent;
  if (Differ(a.Family, b.Family) || Differ(a.Given, b.Given) || Differ(a.BirthDate, b.BirthDate))
    return TPatientMatch::pmDifferent;
  if (BothEqual(a.Family, b.Family) && BothEqual(a.Given, b.Given) &&
      BothEqual(a.BirthDate, b.BirthDate))
    return TPatientMatch::pmNamed;
  return TPatientMatch::pmUndecided;
}

}  // namespace halyard

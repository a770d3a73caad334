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

// An empty value on either side makes both this and BothEqual false, so a missing name or birth
// date neither separates two patients nor ties them together.
bool Differ(const std::string& a, const std::string& b) {
  return !a.empty() && !b.empty() && CompareText(a, b) != 0;
}

bool BothEqual(const std::string& a, const std::string& b) {
  return !a.empty() && !b.empty() && CompareText(a, b) == 0;
}

// Makes grouping irrelevant when card numbers are compared: "1234 56789 0-1" gives "12345678901".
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

std::string DescribeIdentifier(const TPatientIdentifier& identifier) {
  // As PID-3 writes it, so that two numbers under two authorities read apart.
  std::string authority = identifier.Authority;
  if (!identifier.UniversalID.empty() || !identifier.UniversalType.empty())
    authority += "&" + identifier.UniversalID + "&" + identifier.UniversalType;
  // Empty parts still write their separators, and the loop below takes off only those at the end:
  // a bare number 123 goes from "123^^^^" to "123", while with type MR it stays "123^^^^MR".
  std::string text = identifier.Number + "^^^" + authority + "^" + identifier.Type;
  while (!text.empty() && (text.back() == '^' || text.back() == '&')) text.pop_back();
  return text;
}

std::string TPatientIdentity::Describe() const {
  if (!Identifiers.empty()) return DescribeIdentifier(Identifiers.front());
  std::string text = Family;
  if (!Given.empty()) text += (text.empty() ? "" : ", ") + Given;
  if (!BirthDate.empty()) text += (text.empty() ? "" : " ") + BirthDate;
  return text.empty() ? "unnamed" : text;
}

std::string BirthDayOf(const std::string& dateOfBirth) {
  // "198001021030+1000" is cut at the "+" and then to its first eight characters, "19800102".
  // Without a zone the position stays npos and substr takes the whole text. The date itself must
  // have no hyphens, since the first one would be taken for the zone.
  std::string::size_type zone = dateOfBirth.find('+');
  if (zone == std::string::npos) zone = dateOfBirth.find('-');
  return Trim(dateOfBirth.substr(0, zone)).substr(0, 8);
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
  identity.BirthDate = BirthDayOf(birth);
  return identity;
}

void AddPatientIdentifier(TPatientIdentity& identity, const TRef<IHL7CX>& cx) {
  if (!cx) return;
  TPatientIdentifier identifier;
  identifier.Number = Trim(cx->GetIDNumber());
  // A CX without a number must leave no entry: MatchPatients takes any entry as proof that this
  // side has identifiers.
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
  // An empty identity has nothing to compare, so MatchPatients answers pmUndecided for it, not
  // pmDifferent.
  if (!pid) return {};
  TPatientIdentity identity =
      PatientIdentityOfName(IdentityName(pid->GetPatient_Name_List()), pid->GetDate_Of_Birth());
  if (TRef<IHL7CXList> identifiers = pid->GetInternal_ID_List())
    for (std::int32_t index = 0; index < identifiers->GetCount(); ++index)
      AddPatientIdentifier(identity, identifiers->GetItem(index));
  // PID-2 goes last because Describe shows the first entry. A number that PID-3 already gave is
  // added again, which changes no result in MatchPatients.
  AddPatientIdentifier(identity, pid->GetExternal_PID());
  return identity;
}

bool SameAuthority(const TPatientIdentifier& a, const TPatientIdentifier& b) {
  // With two universal IDs the namespaces are not looked at; with one or none they alone decide.
  // The relation is therefore not transitive: HOSP alone equals both HOSP&1.2.3&ISO and
  // HOSP&1.2.4&ISO, which differ from each other.
  if (!a.UniversalID.empty() && !b.UniversalID.empty())
    return SameText(a.UniversalID, b.UniversalID) && SameText(a.UniversalType, b.UniversalType);
  return SameText(a.Authority, b.Authority);
}

TPatientMatch MatchPatients(const TPatientIdentity& a, const TPatientIdentity& b) {
  // Every pair is examined before a shared identifier counts, because a later pair may still
  // differ within one register, and that outweighs it.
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
        // Only the first ten digits are compared here. Another card is no evidence against the
        // patient at this point, so the pair is skipped.
        if (one.compare(0, kMedicareCardDigits, other, 0, kMedicareCardDigits) != 0) continue;
        if (one.size() > kMedicareCardDigits && other.size() > kMedicareCardDigits) {
          // The same card with different digits after the tenth is two people: 12345678901 and
          // 12345678902. When one side has only 1234567890, the pair merely shares the card.
          if (one != other) return TPatientMatch::pmDifferent;
          identified = true;
        } else {
          sharedCard = true;
        }
        continue;
      }
      // Numbers of different registers say nothing about each other, so 123 at one hospital and
      // 456 at another are passed over here.
      if (!SameAuthority(mine, theirs) || !SameText(mine.Type, theirs.Type)) continue;
      // Equal numbers tie the patients even without an authority, but unequal ones separate them
      // at once only with one. Thus 5 against 7, both without authority, still lets a later shared
      // hospital number identify the patient.
      if (mine.Number == theirs.Number)
        identified = true;
      else if (HasAuthority(mine))
        return TPatientMatch::pmDifferent;
    }
  }
  // Names are not consulted once an identifier is shared, so a changed surname does not split a
  // patient.
  if (identified) return TPatientMatch::pmIdentified;
  // Identifiers on both sides with none in common mean two patients, even under equal names and
  // birth dates. A shared card lifts this, leaving the names to tell the family members apart.
  if (!a.Identifiers.empty() && !b.Identifiers.empty() && !sharedCard)
    return TPatientMatch::pmDifferent;
  if (Differ(a.Family, b.Family) || Differ(a.Given, b.Given) || Differ(a.BirthDate, b.BirthDate))
    return TPatientMatch::pmDifferent;
  // All three values are needed on both sides; with one birth date missing, equal names give only
  // pmUndecided.
  if (BothEqual(a.Family, b.Family) && BothEqual(a.Given, b.Given) &&
      BothEqual(a.BirthDate, b.BirthDate))
    return TPatientMatch::pmNamed;
  return TPatientMatch::pmUndecided;
}

bool SameEditorPatient(const TRef<IPID>& a, const TRef<IPID>& b) {
  if (!a || !b) return false;
  const TRef<IHL7XPN> one = a->GetPatient_Name(0);
  const TRef<IHL7XPN> other = b->GetPatient_Name(0);
  // These values are compared as they stand, untrimmed and with any time of day or zone in the
  // birth date. The equal counts checked last let the loop below read both lists with one index.
  if (one->GetGivenName() != other->GetGivenName() ||
      one->GetFamilyName() != other->GetFamilyName() ||
      a->GetDate_Of_Birth() != b->GetDate_Of_Birth() ||
      a->GetInternal_ID_Count() != b->GetInternal_ID_Count())
    return false;
  for (std::int32_t index = 0; index < a->GetInternal_ID_Count(); ++index)
    if (a->GetInternal_ID(index)->GetIDNumber() != b->GetInternal_ID(index)->GetIDNumber())
      return false;
  // The loop compared bare numbers only; this adds authority, type and PID-2. An undecided match
  // passes, since the texts above already agree.
  return MatchPatients(PatientIdentityOf(a), PatientIdentityOf(b)) != TPatientMatch::pmDifferent;
}

namespace {

// The health record's comparison, its names as exact text or in any letter case.
bool SameRecordPatientNamed(const TRef<IPID>& a, const TRef<IPID>& b, bool anyCase) {
  if (!a || !b) return false;
  const TRef<IHL7XPN> one = a->GetPatient_Name(0);
  const TRef<IHL7XPN> other = b->GetPatient_Name(0);
  // Only the names go through this; the birth date and the PID-2 number stay exact in both modes.
  // MatchPatients ignores letter case in names too, so it does not undo a match made here with
  // anyCase.
  const auto same = [anyCase](const std::string& x, const std::string& y) {
    return anyCase ? SameText(x, y) : x == y;
  };
  if (!same(one->GetFamilyName(), other->GetFamilyName()) ||
      !same(one->GetGivenName(), other->GetGivenName()) ||
      a->GetDate_Of_Birth() != b->GetDate_Of_Birth() ||
      a->GetExternal_PID()->GetIDNumber() != b->GetExternal_PID()->GetIDNumber())
    return false;
  return MatchPatients(PatientIdentityOf(a), PatientIdentityOf(b)) != TPatientMatch::pmDifferent;
}

}  // namespace

bool SameRecordPatient(const TRef<IPID>& a, const TRef<IPID>& b) {
  return SameRecordPatientNamed(a, b, false);
}

bool SamePrescriptionPatient(const TRef<IPID>& a, const TRef<IPID>& b) {
  return SameRecordPatientNamed(a, b, true);
}

}  // namespace halyard

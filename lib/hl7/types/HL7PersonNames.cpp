/*
 * Maps person-name and staff properties onto numbered places in a message field, with rules for
 * values that stand in a different place than expected. THL7XPN and THL7XCN address their parts
 * relative to FStartposition and leave surname and validity dates to child objects. THL7CN has no
 * such children: it hands itself out as designator and family name, and its getters try component
 * 1 before falling back to a later component. Setters write straight through to the message, so a
 * following read sees the new value.
 */
#include "hl7/types/HL7PersonNames.h"

#include "core/StrCase.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7Validators.h"
#include "hl7/THL7DRGen.h"
#include "hl7/THL7FNGen.h"

namespace halyard {

namespace {

constexpr const char* kLocalIdentifier = "L";

// XPN and XCN parts that the hand-written members address.
constexpr std::int32_t kXPNNameTypeCode = 7;
constexpr std::int32_t kXPNNameRepresentationCode = 8;
constexpr std::int32_t kXCNIdentifierCheckDigit = 11;
constexpr std::int32_t kXCNIdentifierTypeCode = 13;

}  // namespace

// ---------------------------------------------------------------------------------------------
// THL7XPN

std::string THL7XPN::GetFamilyName() { return FFamilyNameEx->GetSurname(); }

void THL7XPN::SetFamilyName(const std::string& value) { FFamilyNameEx->SetSurname(value); }

// Part 8 is taken as a misplaced code whenever it holds text, and it overwrites what part 7 held.
// With "L" in part 8, part 7 becomes "L", part 8 becomes empty and "L" is returned; a second call
// then finds part 8 empty and changes nothing.
std::string THL7XPN::FixNameTypeCodeBug() {
  std::string code = GetValueAt(FStartposition, kXPNNameRepresentationCode, 0);
  if (code.empty()) return code;
  SetValueAt(FStartposition, code, kXPNNameTypeCode, 0);
  // The object may have no message, hence the test before the switch.
  if (TRef<IHL7Message> message = HL7Message()) message->SetRewritable(true);
  SetValueAt(FStartposition, std::string(), kXPNNameRepresentationCode, 0);
  return code;
}

// ---------------------------------------------------------------------------------------------
// THL7XCN

std::string THL7XCN::GetFamilyName() { return FFamilyNameEx->GetSurname(); }

void THL7XCN::SetFamilyName(const std::string& value) { FFamilyNameEx->SetSurname(value); }

void THL7XCN::SetIdentifierCheckDigit(const std::string& value) {
  // The text is stored as given: "upin" puts "upin" into part 13, not the upper-case form.
  // Emptying part 11 keeps the same text from also reading as a check digit.
  if (SameText(value, kProviderIdentifierTypeCode)) {
    SetValueAt(FStartposition, value, kXCNIdentifierTypeCode, 0);
    SetValueAt(FStartposition, std::string(), kXCNIdentifierCheckDigit, 0);
  } else {
    SetValueAt(FStartposition, value, kXCNIdentifierCheckDigit, 0);
  }
}

std::string THL7XCN::GetIdentifierTypeCode() {
  std::string code = GetValueAt(FStartposition, kXCNIdentifierTypeCode, 0);
  // A message that carries "UPIN" in part 11 with part 13 empty therefore gives the same type code
  // as one written through SetIdentifierCheckDigit.
  return code.empty() ? GetValueAt(FStartposition, kXCNIdentifierCheckDigit, 0) : code;
}

std::string THL7XCN::GetEffectiveDate() { return FNameValidityRange->GetRangeStartDate(); }

void THL7XCN::SetEffectiveDate(const std::string& value) {
  FNameValidityRange->SetRangeStartDate(value);
}

std::string THL7XCN::GetExpirationDate() { return FNameValidityRange->GetRangeEndDate(); }

void THL7XCN::SetExpirationDate(const std::string& value) {
  FNameValidityRange->SetRangeEndDate(value);
}

// ---------------------------------------------------------------------------------------------
// THL7CN

void THL7CN::SetSegmentIndex(std::int32_t) {}

std::string THL7CN::GetFamilyName() {
  std::string name = GetHL7Value(1, 2);
  return name.empty() ? FixFamilyName() : name;
}

// Writes only the place the getter tries first, so a non-empty name takes precedence over whatever
// component 2 holds.
void THL7CN::SetFamilyName(const std::string& value) { SetHL7Value(value, 1, 2); }

std::string THL7CN::GetNameSpaceID() {
  std::string id = GetHL7Value(1, 9);
  return id.empty() ? FixNamespaceID() : id;
}

void THL7CN::SetNameSpaceID(const std::string& value) { SetHL7Value(value, 1, 9); }

// Worked out from the ID number at each read and not stored, so it follows a change of that number
// at once.
std::string THL7CN::GetIdentifierTypeCode() {
  return IsProviderIdentifier(GetIDNumber()) ? kProviderIdentifierTypeCode : kLocalIdentifier;
}

TRef<IHL7HD> THL7CN::GetAssigningAuthority() { return TRef<IHL7HD>(this); }

void THL7CN::SetAssigningAuthority(const TRef<IHL7HD>& value) {
  if (value) {
    // Only the namespace ID is copied, because a CN has no place for a universal ID or its type.
    // Assigning the CN to itself copies a namespace found in component 9 into sub-component 9 of
    // component 1.
    SetNameSpaceID(value->GetNameSpaceID());
    return;
  }
  // An absent designator means clearing, which switches the message to rewritable first; copying a
  // present one does not touch that switch.
  if (TRef<IHL7Message> message = HL7Message()) message->SetRewritable(true);
  SetNameSpaceID({});
}

TRef<IHL7FN> THL7CN::GetFamilyNameEx() { return TRef<IHL7FN>(this); }

void THL7CN::SetFamilyNameEx(const TRef<IHL7FN>& value) {
  if (value) {
    // Takes the surname alone; the own and partner name parts of the value are dropped, as a CN
    // reads those as empty.
    SetFamilyName(value->GetSurname());
    return;
  }
  if (TRef<IHL7Message> message = HL7Message()) message->SetRewritable(true);
  SetFamilyName({});
}

TRef<IHL7HD> THL7CN::GetAssigningFacility() { return NullHD(); }

TRef<IHL7CE> THL7CN::GetNameContext() { return NullCE(); }

TRef<IHL7DR> THL7CN::GetNameValidityRange() { return NullDR(); }

// This and the three methods below only read: unlike THL7XPN::FixNameTypeCodeBug, they move
// nothing within the message.
std::string THL7CN::FixFamilyName() { return GetHL7Value(2, 1); }

std::string THL7CN::FixNamespaceID() { return GetHL7Value(9, 1); }

std::string THL7CN::FixUniversalID() { return GetHL7Value(9, 2); }

std::string THL7CN::FixUniversalIDType() { return GetHL7Value(9, 3); }

}  // namespace halyard

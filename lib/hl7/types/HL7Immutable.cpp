// Constructors of the read-only snapshots.
#include "hl7/types/HL7Immutable.h"

#include <utility>

#include "hl7/types/HL7Contrns.h"
#include "util/ebCommon.h"

namespace halyard {

// Always throws, so no statement after a call to it runs.
void RaiseImmutableViolation() {
  throw EHL7ImmutableViolationAttempt(kImmutableViolation);
}

// Packs the three texts into a temporary TDefaultHD and delegates, so the fields are filled in one
// place only. The explicit TRef<IHL7HD> selects the copying constructor.
TImmutableHD::TImmutableHD(std::string nameSpaceID, std::string universalID,
                           std::string universalIDType)
    : TImmutableHD(TRef<IHL7HD>(MakeRef<TDefaultHD>(std::move(nameSpaceID), std::move(universalID),
                                                    std::move(universalIDType)))) {}

TImmutableHD::TImmutableHD(const TRef<IHL7HD>& hd) {
  // An absent source is valid input: the fields keep their initial state. TImmutableXCN relies on
  // this when it passes nullptr for a missing component.
  if (!hd) return;
  FNameSpaceID = hd->GetNameSpaceID();
  FUniversalID = hd->GetUniversalID();
  FUniversalIDType = hd->GetUniversalIDType();
}

TImmutableFN::TImmutableFN(const TRef<IHL7FN>& fn) {
  if (!fn) return;
  // The parts are read through the interface, so a THL7CN can be the source too: it answers only
  // GetSurname with text, and the other four parts come out empty.
  FOwnSurname = fn->GetOwnSurname();
  FOwnSurnamePrefix = fn->GetOwnSurnamePrefix();
  FSurname = fn->GetSurname();
  FSurnameFromPartner = fn->GetSurnameFromPartner();
  FSurnamePrefixFromPartner = fn->GetSurnamePrefixFromPartner();
}

// Same route as the HD: a temporary TDefaultCE carries the six texts to the copying constructor
// below.
TImmutableCE::TImmutableCE(std::string identifier, std::string text, std::string nameOfCodingSystem,
                           std::string altIdentifier, std::string altText,
                           std::string altCodingSystem)
    : TImmutableCE(TRef<IHL7CE>(MakeRef<TDefaultCE>(
          std::move(identifier), std::move(text), std::move(nameOfCodingSystem),
          std::move(altIdentifier), std::move(altText), std::move(altCodingSystem)))) {}

TImmutableCE::TImmutableCE(const TRef<IHL7CE>& ce) {
  if (!ce) return;
  FAlternateCodingSystemVersionID = ce->GetAlternateCodingSystemVersionID();
  FAlternateIdentifier = ce->GetAlternateIdentifier();
  FAlternateText = ce->GetAlternateText();
  FCodingSystemVersionID = ce->GetCodingSystemVersionID();
  FIdentifier = ce->GetIdentifier();
  FNameOfAlternateCodingSystem = ce->GetNameOfAlternateCodingSystem();
  FNameOfCodingSystem = ce->GetNameOfCodingSystem();
  FOriginalText = ce->GetOriginalText();
  FText = ce->GetText();
}

TImmutableDR::TImmutableDR(const TRef<IHL7DR>& dr) {
  if (!dr) return;
  FRangeEndDate = dr->GetRangeEndDate();
  FRangeStartDate = dr->GetRangeStartDate();
}

// Delegates with an absent XCN instead of doing nothing, because the composite children must exist
// even in an empty snapshot.
TImmutableXCN::TImmutableXCN() : TImmutableXCN(TRef<IHL7XCN>()) {}

TImmutableXCN::TImmutableXCN(const TRef<IHL7XCN>& xcn) {
  // Only the plain texts depend on a present source; the children below are built in either case.
  if (xcn) {
    FMiddleName = xcn->GetMiddleName();
    FGivenName = xcn->GetGivenName();
    FDegree = xcn->GetDegree();
    FPrefix = xcn->GetPrefix();
    FSuffix = xcn->GetSuffix();
    FCheckDigitSchemeCode = xcn->GetCheckDigitSchemeCode();
    FIdentifierCheckDigit = xcn->GetIdentifierCheckDigit();
    FIdentifierTypeCode = xcn->GetIdentifierTypeCode();
    FIDNumber = xcn->GetIDNumber();
    FNameAssemblyOrder = xcn->GetNameAssemblyOrder();
    FNameTypeCode = xcn->GetNameTypeCode();
    FSourceTable = xcn->GetSourceTable();
    FNameRepresentationCode = xcn->GetNameRepresentationCode();
  }
  // Two kinds of absence end the same way here: a missing xcn and a present xcn with a missing
  // component both hand the child constructor an empty reference, which gives an empty child. Each
  // child copies its values, so later changes to the source do not show in the snapshot.
  FAssigningAuthority = MakeRef<TImmutableHD>(xcn ? xcn->GetAssigningAuthority() : nullptr);
  FAssigningFacility = MakeRef<TImmutableHD>(xcn ? xcn->GetAssigningFacility() : nullptr);
  FFamilyNameEx = MakeRef<TImmutableFN>(xcn ? xcn->GetFamilyNameEx() : nullptr);
  FNameContext = MakeRef<TImmutableCE>(xcn ? xcn->GetNameContext() : nullptr);
  FNameValidityRange = MakeRef<TImmutableDR>(xcn ? xcn->GetNameValidityRange() : nullptr);
}

// Needs no check for an absent child, since both constructors end up creating FFamilyNameEx.
std::string TImmutableXCN::GetFamilyName() {
  return FFamilyNameEx->GetSurname();
}

}  // namespace halyard

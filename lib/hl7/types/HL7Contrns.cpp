// Free-standing values with composite components, and the shared null values.
#include "hl7/types/HL7Contrns.h"

#include <iterator>
#include <utility>

#include "core/Exception.h"
#include "hl7/HL7AssignGen.h"

namespace halyard {

// All four parameters are strings, so arguments in the wrong order still compile; keep to
// identifier, namespace ID, universal ID, universal ID type. They are taken by value and moved,
// which spares temporaries a second copy.
TDefaultEI::TDefaultEI(std::string entityIdentifier, std::string nameSpaceID,
                       std::string universalID, std::string universalIDType) {
  FEntityIdentifier = std::move(entityIdentifier);
  FNameSpaceID = std::move(nameSpaceID);
  FUniversalID = std::move(universalID);
  FUniversalIDType = std::move(universalIDType);
}

// The first three strings are the main code, its text and its coding system; the last three repeat
// that order for the alternate code.
TDefaultCE::TDefaultCE(std::string identifier, std::string text, std::string nameOfCodingSystem,
                       std::string altIdentifier, std::string altText,
                       std::string altCodingSystem) {
  FIdentifier = std::move(identifier);
  FText = std::move(text);
  FNameOfCodingSystem = std::move(nameOfCodingSystem);
  FAlternateIdentifier = std::move(altIdentifier);
  FAlternateText = std::move(altText);
  FNameOfAlternateCodingSystem = std::move(altCodingSystem);
}

// Never returns null: a null source gives an empty CE. The result is a new object, so the caller
// may change it without touching the source.
TRef<IHL7CE> CopiedCE(const TRef<IHL7CE>& ce) {
  TRef<IHL7CE> copy = MakeRef<TDefaultCE>();
  if (ce) AssignCE(ce, copy, THL7Version::hl7v_unknown);
  return copy;
}

// ---------------------------------------------------------------------------------------------
// TDefaultXTN of a kind

namespace {

struct TXTNKindCodes {
  const char* UseCode;
  const char* EquipmentType;
};

// By TXTNType ordinal; xtNone has no pair.
constexpr TXTNKindCodes kXTNKinds[] = {
    {nullptr, nullptr}, {"", ""},          {"PRN", "PH"},       {"PRN", "FX"},
    {"PRN", "CP"},      {"ORN", "PH"},     {"VHN", "PH"},       {"WPN", "PH"},
    {"WPN", "FX"},      {"WPN", "CP"},     {"EMR", "PH"},       {"BPN", "BP"},
    {"NET", "Internet"}, {"NET", "X.400"}};
// The array takes its size from its rows, so a kind added to TXTNType without a pair fails to
// compile here.
static_assert(std::size(kXTNKinds) == static_cast<std::size_t>(kEnumCount<TXTNType>));

const TXTNKindCodes& XTNKindCodes(TXTNType xtnType) {
  const auto index = static_cast<std::size_t>(xtnType);
  // Keeps the null pointers of the xtNone row from reaching the callers, which turn the codes into
  // strings or compare them with strings.
  if (xtnType == TXTNType::xtNone || index >= std::size(kXTNKinds))
    throw Exception("Unhandled XTN Type");
  return kXTNKinds[index];
}

}  // namespace

TRef<TDefaultXTN> TDefaultXTN::CreateSpecific(TXTNType xtnType) {
  // The lookup raises for an unusable kind before anything is created. Ordinal 8, for example,
  // yields "WPN" and "FX", which are then set on the new entry.
  const TXTNKindCodes& codes = XTNKindCodes(xtnType);
  TRef<TDefaultXTN> xtn = MakeRef<TDefaultXTN>();
  xtn->SetTelecommunicationUseCode(codes.UseCode);
  xtn->SetTelecommunicationEquipmentType(codes.EquipmentType);
  return xtn;
}

bool TDefaultXTN::isCompatibleXTN(const TRef<IHL7XTN>& xtn, TXTNType xtnType) {
  // Looked up first so that a bad kind raises whatever the entry holds.
  const TXTNKindCodes& codes = XTNKindCodes(xtnType);
  if (xtnType == TXTNType::xtOther) return true;
  // Both codes must match exactly: "PRN" with "PH" fits one pair in the table, while "PRN" with an
  // empty equipment type fits none and is accepted only as xtOther.
  return xtn->GetTelecommunicationUseCode() == codes.UseCode &&
         xtn->GetTelecommunicationEquipmentType() == codes.EquipmentType;
}

// ---------------------------------------------------------------------------------------------
// TDefaultXAD

TDefaultXAD::TDefaultXAD() {
  // Made here because the street address getter and setter use it without a null check.
  // SetStreetAddressEx copies into this object and does not replace it, which keeps that true.
  FStreetAddressEx = MakeRef<TDefaultSAD>();
}

std::string TDefaultXAD::GetStreetAddress() {
  // The plain street address has no field of its own; it is read from and written to the SAD, so
  // the two views cannot drift apart.
  return FStreetAddressEx->GetStreetAddress();
}

void TDefaultXAD::SetStreetAddress(const std::string& value) {
  FStreetAddressEx->SetStreetAddress(value);
}

void TDefaultXAD::SetStreetAddressEx(const TRef<IHL7SAD>& value) {
  AssignSAD(value, FStreetAddressEx);
}

// ---------------------------------------------------------------------------------------------
// TDefaultXPN

TDefaultXPN::TDefaultXPN() {
  FFamilyNameEx = MakeRef<TDefaultFN>();
  FNameContext = MakeRef<TDefaultCE>();
  FNameValidityRange = MakeRef<TDefaultDR>();
}

std::string TDefaultXPN::GetFamilyName() {
  // Without a family name object the surname reads as empty, and the setter below drops the write.
  return FFamilyNameEx ? FFamilyNameEx->GetSurname() : std::string();
}

void TDefaultXPN::SetFamilyName(const std::string& value) {
  if (FFamilyNameEx) FFamilyNameEx->SetSurname(value);
}

// ---------------------------------------------------------------------------------------------
// TDefaultXCN

TDefaultXCN::TDefaultXCN() {
  // These three exist from the start, as the accessors below rely on them. The assigning authority
  // and facility are created only when first asked for.
  FFamilyNameEx = MakeRef<TDefaultFN>();
  FNameContext = MakeRef<TDefaultCE>();
  FNameValidityRange = MakeRef<TDefaultDR>();
}

std::string TDefaultXCN::GetFamilyName() {
  return FFamilyNameEx->GetSurname();
}

void TDefaultXCN::SetFamilyName(const std::string& value) {
  FFamilyNameEx->SetSurname(value);
}

TRef<IHL7HD> TDefaultXCN::GetAssigningAuthority() {
  // The new HD is kept, so what a caller writes into the returned object stays with this XCN, and
  // the result is never null.
  if (!FAssigningAuthority) FAssigningAuthority = MakeRef<TDefaultHD>();
  return FAssigningAuthority;
}

TRef<IHL7HD> TDefaultXCN::GetAssigningFacility() {
  if (!FAssigningFacility) FAssigningFacility = MakeRef<TDefaultHD>();
  return FAssigningFacility;
}

void TDefaultXCN::SetAssigningAuthority(const TRef<IHL7HD>& value) {
  // Going through the getter makes sure there is an HD to copy into; the passed object itself is
  // not kept.
  AssignHD(value, GetAssigningAuthority(), THL7Version::hl7v_unknown);
}

void TDefaultXCN::SetAssigningFacility(const TRef<IHL7HD>& value) {
  AssignHD(value, GetAssigningFacility(), THL7Version::hl7v_unknown);
}

void TDefaultXCN::SetFamilyNameEx(const TRef<IHL7FN>& value) {
  // Copies into the existing object, so FFamilyNameEx stays valid for GetFamilyName and
  // SetFamilyName.
  AssignFN(value, FFamilyNameEx);
}

void TDefaultXCN::SetNameContext(const TRef<IHL7CE>& value) {
  AssignCE(value, FNameContext, THL7Version::hl7v_unknown);
}

void TDefaultXCN::SetNameValidityRange(const TRef<IHL7DR>& value) {
  AssignDR(value, FNameValidityRange);
}

// ---------------------------------------------------------------------------------------------
// Null values

TRef<IHL7HD> NullHD() {
  // Created on first use and then handed to every caller, with the initialisation guarded by the
  // language against concurrent first calls. Since it is shared, code that needs an HD to fill
  // makes its own TDefaultHD, as KindHD does.
  static const TRef<IHL7HD> instance = MakeRef<THL7NullHD>();
  return instance;
}

TRef<IHL7CE> NullCE() {
  static const TRef<IHL7CE> instance = MakeRef<THL7NullCE>();
  return instance;
}

TRef<IHL7DR> NullDR() {
  static const TRef<IHL7DR> instance = MakeRef<THL7NullDR>();
  return instance;
}

}  // namespace halyard

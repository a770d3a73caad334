// Value-set values over their rows.
#include "hl7client/masterfiles/ebValueSet.h"

#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "hl7/segments/HL7RDTMessageObjects.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7client/masterfiles/ebAlerts.h"
#include "util/ebMD5.h"

namespace halyard {
namespace {

// The HD that three columns from `first` hold, as a free-standing copy.
TRef<IHL7HD> ReadHD(IRDT& row, std::int32_t first) {
  return MakeRef<TDefaultHD>(row.GetField_Value(first), row.GetField_Value(first + 1),
                             row.GetField_Value(first + 2));
}

void WriteHD(IRDT& row, std::int32_t first, const TRef<IHL7HD>& hd) {
  row.SetField_Value(first, hd ? hd->GetNameSpaceID() : std::string());
  row.SetField_Value(first + 1, hd ? hd->GetUniversalID() : std::string());
  row.SetField_Value(first + 2, hd ? hd->GetUniversalIDType() : std::string());
}

}  // namespace

std::string ValueSetContentDigest(const TRef<IRDT>& row) {
  const std::int32_t count = row->GetField_Count();
  std::string content;
  if (count > vcDescription + 1) {
    content = row->GetField_Value(vcDescription);
    for (std::int32_t column = 6; column < count; ++column) content += row->GetField_Value(column);
  }
  return MD5HexOfString(content);
}

TebValueSet::TebValueSet(TRef<IRDT> row) : FRDT(std::move(row)) {}

TRef<TebValueSet> TebValueSet::CreateForRDT(const TRef<IRDT>& row) {
  return MakeRef<TebValueSet>(row ? row : NewFreeStandingRDT());
}

TRef<TebValueSet> TebValueSet::CreateForXCN(const TRef<IHL7XCN>& xcn) {
  TRef<TebValueSet> value = CreateForRDT(nullptr);
  value->SetGivenName(xcn->GetGivenName());
  value->SetIDNumber(xcn->GetIDNumber());
  value->SetFamilyName(xcn->GetFamilyName());
  return value;
}

TRef<TebValueSet> TebValueSet::CreateForCE(const TRef<IHL7CE>& ce) {
  TRef<TebValueSet> value = CreateForRDT(nullptr);
  value->SetIdentifier(ce->GetIdentifier());
  value->SetText(ce->GetText());
  value->SetNameOfCodingSystem(ce->GetNameOfCodingSystem());
  value->SetAlternateIdentifier(ce->GetAlternateIdentifier());
  value->SetAlternateText(ce->GetAlternateText());
  return value;
}

TRef<TebValueSet> TebValueSet::CreateForPL(const TRef<IHL7PL>& pl) {
  TRef<TebValueSet> value = CreateForRDT(nullptr);
  value->SetPointOfCare(pl->GetPointOfCare());
  value->SetFacility(pl->GetFacility());
  return value;
}

void CopyValueRow(const TRef<IebValueSet>& source, const TRef<IebValueSet>& dest) {
  const std::string name = dest->GetValueSetName();
  const std::int32_t key = dest->GetPrimaryKey();
  const std::int32_t updateNumber = dest->GetUpdateNumber();
  const std::string owner = dest->GetID();
  const std::string dataType = dest->GetDataType();
  AssignRDT(source->asRDT(), dest->asRDT(), false, THL7Version::hl7v2_3_1);
  dest->SetPrimaryKey(key);
  dest->SetUpdateNumber(updateNumber);
  dest->SetValueSetName(name);
  dest->SetID(owner);
  dest->SetDataType(dataType);
  if (dest->GetStatus() == vsUnchanged) dest->SetStatus(vsEdited);
}

bool TebValueSet::CopyTo(const TRef<IebValueSet>& dest) {
  if (ValueSetContentDigest(FRDT) == ValueSetContentDigest(dest->asRDT())) return false;
  CopyValueRow(TRef<IebValueSet>(this), dest);
  return true;
}

TRef<IHL7CE> TebValueSet::asCE() { return TRef<IHL7CE>(static_cast<IHL7CE*>(this)); }
TRef<IHL7HD> TebValueSet::asHD() { return TRef<IHL7HD>(static_cast<IHL7HD*>(this)); }
TRef<IHL7PL> TebValueSet::asPL() { return TRef<IHL7PL>(static_cast<IHL7PL*>(this)); }
TRef<IHL7XCN> TebValueSet::asXCN() { return TRef<IHL7XCN>(static_cast<IHL7XCN*>(this)); }

std::string TebValueSet::GetFieldValue(std::int32_t index) { return FRDT->GetField_Value(index); }

void TebValueSet::SetFieldValue(std::int32_t index, const std::string& value) {
  FRDT->SetField_Value(index, value);
}

std::int32_t TebValueSet::GetPrimaryKey() { return StrToInt(FRDT->GetField_Value(vcPrimaryKey)); }

void TebValueSet::SetPrimaryKey(std::int32_t value) {
  FRDT->SetField_Value(vcPrimaryKey, IntToStr(value));
}

std::int32_t TebValueSet::GetUpdateNumber() {
  return StrToIntDef(FRDT->GetField_Value(vcUpdateNumber), 0);
}

void TebValueSet::SetUpdateNumber(std::int32_t value) {
  FRDT->SetField_Value(vcUpdateNumber, IntToStr(value));
}

std::string TebValueSet::GetValueSetName() {
  return UpperCase(FRDT->GetField_Value(vcValueSetName));
}

void TebValueSet::SetValueSetName(const std::string& value) {
  FRDT->SetField_Value(vcValueSetName, UpperCase(value));
}

TRef<IebValueSet> TebValueSet::Clone() {
  TRef<TebValueSet> clone = CreateForRDT(nullptr);
  AssignRDT(FRDT, clone->FRDT, false, THL7Version::hl7v2_3_1);
  clone->fSavedDesc = fSavedDesc;
  return clone;
}

TRef<IHL7FN> TebValueSet::GetFamilyNameEx() {
  TRef<TDefaultFN> name = MakeRef<TDefaultFN>();
  name->SetSurname(FRDT->GetField_Value(vcFamilyName));
  name->SetOwnSurnamePrefix(FRDT->GetField_Value(vcOwnSurnamePrefix));
  name->SetOwnSurname(FRDT->GetField_Value(vcOwnSurnamePrefix + 1));
  name->SetSurnamePrefixFromPartner(FRDT->GetField_Value(vcOwnSurnamePrefix + 2));
  name->SetSurnameFromPartner(FRDT->GetField_Value(vcOwnSurnamePrefix + 3));
  return name;
}

void TebValueSet::SetFamilyNameEx(const TRef<IHL7FN>& value) {
  const std::string surname = value ? value->GetSurname() : std::string();
  FRDT->SetField_Value(vcFamilyName, surname);
  FRDT->SetField_Value(vcFamilyNameAgain, surname);
  FRDT->SetField_Value(vcOwnSurnamePrefix, value ? value->GetOwnSurnamePrefix() : "");
  FRDT->SetField_Value(vcOwnSurnamePrefix + 1, value ? value->GetOwnSurname() : "");
  FRDT->SetField_Value(vcOwnSurnamePrefix + 2, value ? value->GetSurnamePrefixFromPartner() : "");
  FRDT->SetField_Value(vcOwnSurnamePrefix + 3, value ? value->GetSurnameFromPartner() : "");
}

TRef<IHL7CE> TebValueSet::GetNameContext() {
  std::string parts[6];
  for (std::int32_t part = 0; part < 6; ++part)
    parts[part] = FRDT->GetField_Value(vcNameContext + part);
  return MakeRef<TDefaultCE>(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]);
}

void TebValueSet::SetNameContext(const TRef<IHL7CE>& value) {
  const std::string parts[6] = {
      value ? value->GetIdentifier() : "",          value ? value->GetText() : "",
      value ? value->GetNameOfCodingSystem() : "",  value ? value->GetAlternateIdentifier() : "",
      value ? value->GetAlternateText() : "", value ? value->GetNameOfAlternateCodingSystem() : ""};
  for (std::int32_t part = 0; part < 6; ++part)
    FRDT->SetField_Value(vcNameContext + part, parts[part]);
}

TRef<IHL7DR> TebValueSet::GetNameValidityRange() {
  TRef<TDefaultDR> range = MakeRef<TDefaultDR>();
  range->SetRangeStartDate(FRDT->GetField_Value(vcNameValidityStart));
  range->SetRangeEndDate(FRDT->GetField_Value(vcNameValidityStart + 1));
  return range;
}

void TebValueSet::SetNameValidityRange(const TRef<IHL7DR>& value) {
  FRDT->SetField_Value(vcNameValidityStart, value ? value->GetRangeStartDate() : "");
  FRDT->SetField_Value(vcNameValidityStart + 1, value ? value->GetRangeEndDate() : "");
}

#define VALUE_TEXT(Name, Column)                                                  \
  std::string TebValueSet::Get##Name() { return FRDT->GetField_Value(Column); }   \
  void TebValueSet::Set##Name(const std::string& value) { FRDT->SetField_Value(Column, value); }
#define VALUE_HD(Name, Column)                                                        \
  TRef<IHL7HD> TebValueSet::Get##Name() { return ReadHD(*FRDT, Column); }             \
  void TebValueSet::Set##Name(const TRef<IHL7HD>& value) { WriteHD(*FRDT, Column, value); }
#define VALUE_NONE(Name)
#include "hl7client/masterfiles/ebValueSetColumns.def"
#undef VALUE_TEXT
#undef VALUE_HD
#undef VALUE_NONE

}  // namespace halyard

// The prescriber record.
#include "prescribing/UPrescriber.h"

#include "core/StringList.h"
#include "core/SysUtils.h"
#include "json/JSONValues.h"
#include "util/ebString.h"

namespace halyard {

// The fields in the order the record reads, writes and checks them.
#define HALYARD_PRESCRIBER_FIELDS(X)                                \
  X("GivenName", kPrescriberGivenNameLabel, FGivenName)             \
  X("FamilyName", kPrescriberFamilyNameLabel, FFamilyName)          \
  X("Degree", kPrescriberDegreeLabel, FDegree)                      \
  X("PrescriberNumber", kPrescriberNumberLabel, FPrescriberNumber)  \
  X("PhoneNumber", kPrescriberPhoneNumberLabel, FPhoneNumber)       \
  X("Address", kPrescriberAddressLabel, FAddress)                   \
  X("Suburb", kPrescriberSuburbLabel, FSuburb)                      \
  X("State", kPrescriberStateLabel, FState)                         \
  X("Postcode", kPrescriberPostcodeLabel, FPostcode)

// Assign returns at once for null, so the new record simply keeps its empty texts.
TRef<IPrescriber> TPrescriber::FromJSON(const TRef<IJSONObject>& AJSONObject) {
  TRef<TPrescriber> prescriber = MakeRef<TPrescriber>();
  prescriber->Assign(AJSONObject);
  return prescriber;
}

// Expands over the nine rows of the field list. FPracticeName has no row there, so each method
// that needs it must name it separately.
void TPrescriber::Clear() {
#define HALYARD_PRESCRIBER_CLEAR(key, label, field) field.clear();
  HALYARD_PRESCRIBER_FIELDS(HALYARD_PRESCRIBER_CLEAR)
#undef HALYARD_PRESCRIBER_CLEAR
}

// Reads through the interface, so any IPrescriber can be the source, but unlike Assign it needs
// one that is not null. All ten texts are overwritten, the practice name and empty ones included.
void TPrescriber::CopyFrom(const TRef<IPrescriber>& source) {
  SetGivenName(source->GetGivenName());
  SetFamilyName(source->GetFamilyName());
  SetDegree(source->GetDegree());
  SetPrescriberNumber(source->GetPrescriberNumber());
  SetPhoneNumber(source->GetPhoneNumber());
  SetAddress(source->GetAddress());
  SetSuburb(source->GetSuburb());
  SetState(source->GetState());
  SetPostcode(source->GetPostcode());
  SetPracticeName(source->GetPracticeName());
}

// The keys come from the same rows that Assign reads, so a stored record reads back. A key changed
// in the list no longer finds its text in prescriptions already stored.
TRef<IJSONObject> TPrescriber::GetAsJSONObject() {
  TRef<IJSONObject> object = MakeRef<TJSONObject>();
#define HALYARD_PRESCRIBER_WRITE(key, label, field) object->Add(key, field);
  HALYARD_PRESCRIBER_FIELDS(HALYARD_PRESCRIBER_WRITE)
#undef HALYARD_PRESCRIBER_WRITE
  object->Add("PracticeName", FPracticeName);
  return object;
}

// Merges instead of replacing: the current text is the default for a missing member. A record with
// State "NSW" that reads an object holding only "Suburb" keeps "NSW", so a reused record needs
// Clear first, and even then keeps its practice name.
void TPrescriber::Assign(const TRef<IJSONObject>& source) {
  if (!source) return;
#define HALYARD_PRESCRIBER_READ(key, label, field) field = source->GetMemberStringDef(key, field);
  HALYARD_PRESCRIBER_FIELDS(HALYARD_PRESCRIBER_READ)
#undef HALYARD_PRESCRIBER_READ
  FPracticeName = source->GetMemberStringDef("PracticeName", FPracticeName);
}

// The practice name is not checked, so a record without one can still be valid.
bool TPrescriber::IsValid() {
  // Untrimmed: a field of blanks counts as filled here, while ValidationErrors names it.
#define HALYARD_PRESCRIBER_FILLED(key, label, field) \
  if (field.empty()) return false;
  HALYARD_PRESCRIBER_FIELDS(HALYARD_PRESCRIBER_FILLED)
#undef HALYARD_PRESCRIBER_FILLED
  return true;
}

// Gives the labels in field order, joined by commas: a blank given name and an empty postcode give
// "Given Name,Postcode". The text is empty when all nine fields are filled.
std::string TPrescriber::ValidationErrors() {
  TStringList labels;
#define HALYARD_PRESCRIBER_MISSING(key, label, field) \
  if (Trim(field).empty()) labels.Add(label);
  HALYARD_PRESCRIBER_FIELDS(HALYARD_PRESCRIBER_MISSING)
#undef HALYARD_PRESCRIBER_MISSING
  return JoinStrings(&labels, ",");
}

#undef HALYARD_PRESCRIBER_FIELDS

}  // namespace halyard

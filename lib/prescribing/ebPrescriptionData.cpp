/*
 * Holds the data of one prescription, derives what depends on its items, such as the item limit
 * and whether it is controlled, and reports what is missing before printing. Collaborators from
 * other units arrive through SetPrescriptionParts, and a maker for the prescriber must be in place
 * before the first record is built. The item-based questions walk a snapshot from Medications(),
 * so item code runs without the list's lock. TQDPrescription adds item creation by the
 * prescriber's state and Validate, while the list type gathers the items of several prescriptions.
 */
#include "prescribing/ebPrescriptionData.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "core/StringList.h"
#include "core/SysUtils.h"
#include "medication/URxPackList.h"
#include "prescribing/ebMedicationItemStates.h"
#include "util/UDateTimeUtils.h"
#include "util/ebString.h"

namespace halyard {

namespace {

constexpr const char* kNoPrescriberMaker = "No prescriber class is registered for prescriptions";
constexpr const char* kSignReminder =
    "Please remember to sign the prescription after it has printed out.";
constexpr const char* kSignReminderTitle = "Reminder";
constexpr const char* kPrescriberMissing = "The prescription must include the prescriber's %s.";
constexpr const char* kPatientMissing = "The prescription must include the patient's %s.";
constexpr const char* kTooManyItems =
    "You have attempted to print a prescription with %d items on it; only %d %s allowed for "
    "this particular prescription.";


// A function-local static is built on first use, so start-up code in other units can register
// parts whatever the initialisation order.
std::mutex& PartsLock() {
  static std::mutex lock;
  return lock;
}

// Returns the shared object itself, so callers must hold PartsLock while they use the reference.
TPrescriptionParts& Parts() {
  static TPrescriptionParts parts;
  return parts;
}

std::string FormatText(const char* format, const std::string& value) {
  // The first call only measures and the second writes. The extra byte in the second call is for
  // the terminating null, which lands on the string's own terminator. The format must contain
  // exactly one %s.
  const int size = std::snprintf(nullptr, 0, format, value.c_str());
  std::string text(static_cast<std::size_t>(size), '\0');
  std::snprintf(text.data(), text.size() + 1, format, value.c_str());
  return text;
}

// Adds one error naming the labels of the empty fields, when there are any.
void AddMissing(const TRef<IPrescriptionNotice>& notice, const char* format,
                const std::vector<std::pair<std::string, const char*>>& fields) {
  TStringList labels;
  for (const auto& [value, label] : fields)
    if (value.empty()) labels.Add(label);
  // Nothing missing means no notice; several empty fields share a single one, for example with
  // "suburb" and "postcode" joined.
  if (labels.Count() == 0) return;
  notice->AddNotice(TNoticeType::noticeError, FormatText(format, JoinWithAnd(&labels)), "");
}

}  // namespace

// Builds "CTG", the two-digit sequence number and a check letter. Sequence 5 on 14 March 2024
// gives the digits "05140324", the number 5140324, remainder 7 after division by 19, and so
// "CTG05" followed by kCTGCheckLetters[7].
std::string CTGAnnotation(std::int32_t sequenceNumber, TDateTime prescriptionDate) {
  // The range keeps the sequence at two digits. A value of 100 would make nine digits, changing
  // the check number and cutting the printed part to "10".
  if (sequenceNumber < 1 || sequenceNumber > 99) {
    throw EQDPrescriptionSerialisationException(
        "CTG sequence number must be in the range 1 - 99 inclusive.");
  }
  int year = 0;
  int month = 0;
  int day = 0;
  DecodeDate(prescriptionDate, year, month, day);
  char digits[16];
  std::snprintf(digits, sizeof digits, "%02d%02d%02d%02d", sequenceNumber, day, month,
                year % 100);
  // Base 10 must be explicit, since the digits often begin with a zero and automatic detection
  // would read them as octal.
  const long number = std::strtol(digits, nullptr, 10);
  const char letter = kCTGCheckLetters[number % 19];
  return std::string("CTG") + std::string(digits, 2) + letter;
}

// ---------------------------------------------------------------------------------------------
// The token

TRef<IPrescriptionToken> TPrescriptionToken::FromJSON(const TRef<IJSONObject>& AJSONObject) {
  // A null object gives an empty token rather than a null reference, because Assign then returns
  // without touching it.
  TRef<TPrescriptionToken> token = MakeRef<TPrescriptionToken>();
  token->Assign(AJSONObject);
  return token;
}

void TPrescriptionToken::Assign(const TRef<IPrescriptionToken>& ASource) {
  if (!ASource) return;
  SetToken(ASource->GetToken());
  SetMobileNumber(ASource->GetMobileNumber());
  SetEmailAddress(ASource->GetEmailAddress());
}

void TPrescriptionToken::Assign(const TRef<IJSONObject>& ASource) {
  // A null source leaves the token unchanged, but a source that lacks a member empties the
  // matching field.
  if (!ASource) return;
  SetToken(ASource->GetMemberStringDef("Token", {}));
  SetMobileNumber(ASource->GetMemberStringDef("MobileNumber", {}));
  SetEmailAddress(ASource->GetMemberStringDef("EmailAddress", {}));
}

// Both Assign overloads go through this setter, so surrounding blanks are removed whichever way a
// token arrives.
void TPrescriptionToken::SetToken(const std::string& value) { FToken = Trim(value); }

// ---------------------------------------------------------------------------------------------
// The parts a record takes from other units

void SetPrescriptionParts(TPrescriptionParts parts) {
  std::lock_guard<std::mutex> guard(PartsLock());
  Parts() = std::move(parts);
}

// Returns a copy, so the lock is released before a caller runs any of the functions. A maker that
// itself builds a record would come back here and deadlock if the lock were still held.
TPrescriptionParts PrescriptionParts() {
  std::lock_guard<std::mutex> guard(PartsLock());
  return Parts();
}

// ---------------------------------------------------------------------------------------------
// The record

TQDPrescriptionData::TQDPrescriptionData()
    : FMedicationList(MakeRef<TQDMedicationItemList>()),
      FPrescriptionToken(MakeRef<TPrescriptionToken>()) {
  // Later methods use FPrescriber without a null check and rely on this constructor to throw when
  // the maker is absent or returns nothing.
  const TPrescriptionParts parts = PrescriptionParts();
  if (parts.NewPrescriber) FPrescriber = parts.NewPrescriber();
  if (!FPrescriber) throw EQDException(kNoPrescriberMaker);
}

TQDPrescriptionData::~TQDPrescriptionData() {
  if (FMedicationList) {
    // Items can outlive the record through other references, and each holds a plain pointer back
    // to it. The pointers are cleared while the list still exists, because Medications() reads
    // from it.
    for (const TRef<IQDMedicationItem>& item : Medications()) item->SetPrescriptionData(nullptr);
  }
  FMedicationList = nullptr;
}

std::string TQDPrescriptionData::CTGAnnotation(std::int32_t sequenceNumber,
                                               TDateTime prescriptionDate) {
  return halyard::CTGAnnotation(sequenceNumber, prescriptionDate);
}

// Takes strong references under the lock and returns them, so callers can loop without holding it
// and the items stay alive even if the list changes meanwhile. Entries that are not medication
// items are skipped.
std::vector<TRef<IQDMedicationItem>> TQDPrescriptionData::Medications() {
  std::vector<TRef<IQDMedicationItem>> items;
  if (!FMedicationList) return items;
  FMedicationList->Lock();
  try {
    const int count = FMedicationList->GetCount();
    for (int index = 0; index < count; ++index) {
      if (TRef<IQDMedicationItem> item = Supports<IQDMedicationItem>(FMedicationList->Get(index)))
        items.push_back(item);
    }
  } catch (...) {
    // The lock is released by hand on both paths; without this one, an exception from an entry
    // would leave the list locked.
    FMedicationList->Unlock();
    throw;
  }
  FMedicationList->Unlock();
  return items;
}

void TQDPrescriptionData::SetPID(const TRef<IPID>& value) {
  // Stored before the loader runs, so the loader already sees the new value on the record. A null
  // value replaces the old one but starts no load, leaving the patient fields as they are.
  FPID = value;
  const TPrescriptionParts parts = PrescriptionParts();
  if (parts.LoadFromPID && value) parts.LoadFromPID(value, *this);
}

void TQDPrescriptionData::AssignPrescriber(const TRef<ISTF>& APrescriberSTF) {
  const TPrescriptionParts parts = PrescriptionParts();
  if (parts.LoadPrescriber && APrescriberSTF) parts.LoadPrescriber(APrescriberSTF, *this);
}

std::string TQDPrescriptionData::GetPatientName() {
  // Trimming removes the joining space when one name is absent and gives an empty text when both
  // are, which GetIsValid and Validate test for.
  return Trim(FPatientFirstName + " " + FPatientSurname);
}

bool TQDPrescriptionData::GetHaveDVANumber() { return !Trim(FPatientDVANumber).empty(); }

bool TQDPrescriptionData::GetAuthorityRequired() {
  for (const TRef<IQDMedicationItem>& item : Medications()) {
    if (item->GetAuthorityRequired() || item->GetAuthorityStreamlinedRequired() ||
        item->GetIsSection100Drug())
      return true;
  }
  return false;
}

// Judged by the prescriber's state, not the patient's. The item must not be null, which holds for
// those from Medications().
bool TQDPrescriptionData::ControlledInPrescribersState(const TRef<IQDMedicationItem>& item) {
  const TRef<TRxPack> pack = item->GetPack();
  return pack && pack->IsControlledSubstance(FPrescriber->GetState());
}

bool TQDPrescriptionData::GetControlled() {
  for (const TRef<IQDMedicationItem>& item : Medications())
    if (ControlledInPrescribersState(item)) return true;
  return false;
}

bool TQDPrescriptionData::GetDisplayNumbered() {
  // Both conditions must hold for the same item; one that wants numbering but is not controlled
  // does not count.
  for (const TRef<IQDMedicationItem>& item : Medications())
    if (ControlledInPrescribersState(item) && item->GetDisplayNumbered()) return true;
  return false;
}

std::int32_t TQDPrescriptionData::GetMaxNumberOfMedications() {
  if (!FMedicationList) return 0;
  // A single controlled item limits the whole prescription to one. Otherwise the limit is the
  // count capped at three: two items give 2, five give 3 and an empty list gives 0.
  if (GetControlled()) return 1;
  return std::min(FMedicationList->GetCount(), 3);
}

bool TQDPrescriptionData::GetIsValid() {
  // Looks at the people, not the items, and is narrower than Validate for the patient: suburb and
  // postcode are not required here.
  return FPrescriber->IsValid() && !Trim(GetPatientName()).empty() &&
         !Trim(FPatientState).empty() && !Trim(FPatientAddress).empty();
}

int TQDPrescriptionData::PatientAge() {
  // FClock, when set, replaces the system time, which makes the age repeatable.
  const TDateTime now = FClock ? FClock() : Now();
  int years = 0;
  // A birth date after now counts by its distance, as the age of the printed form always has.
  if (!TryAgeInYears(FPatientDOB, now, years)) TryAgeInYears(now, FPatientDOB, years);
  return years;
}

bool TQDPrescriptionData::ShowPatientAge() {
  // Eleven is included, so the age disappears on the twelfth birthday.
  return FPrescriber->GetState() == "NSW" && PatientAge() <= 11;
}

bool TQDPrescriptionData::ShowPatientDOB() {
  const std::string state = FPrescriber->GetState();
  // The state is compared first, so packs are not consulted for prescribers elsewhere.
  return (state == "QLD" || state == "SA") && GetControlled();
}

void TQDPrescriptionData::AddMedication(const TRef<IQDMedicationItem>& medication) {
  if (FMedicationList && medication) FMedicationList->Add(medication);
}

void TQDPrescriptionData::AssignMedication(const TRef<IQDMedicationItem>& medicationItem) {
  // A null item asks for a blank one, made only while the list is empty, so repeated null calls do
  // not pile up items.
  if (medicationItem) {
    AddMedication(medicationItem);
  } else if (FMedicationList && FMedicationList->GetCount() == 0) {
    CreateMedication();
  }
}

// Copies the people, numbers and script details, but not the medication items. The prescriber's
// texts go into this record's own object, so later edits to one record do not reach the other.
void TQDPrescriptionData::CopyPatientAndPrescriberData(const TRef<IQDPrescriptionData>& Source) {
  if (!Source) return;
  FPrescriber->CopyFrom(Source->GetPrescriber());
  SetPrescriberType(Source->GetPrescriberType());
  SetProviderNumber(Source->GetProviderNumber());
  SetPatientMedicareNumber(Source->GetPatientMedicareNumber());
  SetPBENumber(Source->GetPBENumber());
  SetSafetyNet(Source->GetSafetyNet());
  SetConcessional(Source->GetConcessional());
  SetPatientFirstName(Source->GetPatientFirstName());
  SetPatientSurname(Source->GetPatientSurname());
  SetPatientAddress(Source->GetPatientAddress());
  SetPatientSuburb(Source->GetPatientSuburb());
  SetPatientState(Source->GetPatientState());
  SetPatientPostcode(Source->GetPatientPostcode());
  SetPatientDOB(Source->GetPatientDOB());
  SetDate(Source->GetDate());
  SetPBS(Source->GetPBS());
  SetRPBS(Source->GetRPBS());
  SetScriptNumber(Source->GetScriptNumber());
  SetPatientDVANumber(Source->GetPatientDVANumber());
  SetInternalID(Source->GetInternalID());
  // Copies the texts into this record's own token instead of sharing the source's; a null source
  // token leaves it unchanged.
  FPrescriptionToken->Assign(Source->GetPrescriptionToken());
  SetPrescriptionPlacerGroupNumberID(Source->GetPrescriptionPlacerGroupNumberID());
  SetPrescriptionPlacerOrderNumberID(Source->GetPrescriptionPlacerOrderNumberID());
  SetEmergencySupply(Source->GetEmergencySupply());
  SetPrescriptionSelection(Source->GetPrescriptionSelection());
  SetAnnotation(Source->GetAnnotation());
}

std::string TQDPrescriptionData::ApplyActiveIngredientPrescribingTypeToMedName(
    const TRef<IQDMedicationItem>& AMedicationItem) {
  return halyard::ApplyActiveIngredientPrescribingTypeToMedName(FActiveIngredientPrescribingType,
                                                                AMedicationItem);
}

// ---------------------------------------------------------------------------------------------
// The prescription

TRef<IQDMedicationItem> TQDPrescription::CreateMedication() {
  TRef<IQDMedicationItemList> list = GetMedicationList();
  if (!list) return nullptr;
  const std::string state = GetPrescriber()->GetState();
  // Raises for a state without an item class of its own, before the list changes.
  TRef<IQDMedicationItem> item = halyard::CreateMedication(state);
  // A registered maker replaces the item just built, but the earlier call still matters: it
  // rejects an unknown state before the maker runs.
  if (const TPrescriptionParts parts = PrescriptionParts(); parts.NewStateItem) {
    item = parts.NewStateItem(state);
  }
  list->Add(item);
  return item;
}

std::int32_t TQDPrescription::GetMedicationCount() {
  const TRef<IQDMedicationItemList> list = GetMedicationList();
  return list ? list->GetCount() : 0;
}

// Reports through notices in a fixed order: the reminder to sign, missing prescriber fields,
// missing patient fields, too many items, then each allowed item's own checks. A null sink skips
// everything.
void TQDPrescription::Validate(const TRef<IPrescriptionNotice>& APrescriptionNotice) {
  if (!APrescriptionNotice) return;
  APrescriptionNotice->AddNotice(TNoticeType::noticeNotice, kSignReminder, kSignReminderTitle);

  const TRef<IPrescriber> prescriber = GetPrescriber();
  AddMissing(APrescriptionNotice, kPrescriberMissing,
             {{prescriber->GetFamilyName(), "family name"},
              {prescriber->GetGivenName(), "given name"},
              {prescriber->GetDegree(), "degree"},
              {prescriber->GetPrescriberNumber(), "prescriber number"},
              {prescriber->GetPhoneNumber(), "phone number"},
              {prescriber->GetAddress(), "address"},
              {prescriber->GetSuburb(), "suburb"},
              {prescriber->GetState(), "state"},
              {prescriber->GetPostcode(), "postcode"}});
  AddMissing(APrescriptionNotice, kPatientMissing,
             {{GetPatientName(), "name"},
              {GetPatientAddress(), "address"},
              {GetPatientSuburb(), "suburb"},
              {GetPatientState(), "state"},
              {GetPatientPostcode(), "postcode"}});

  // With five uncontrolled items the limit is 3 and the warning says "only 3 items are allowed";
  // with two items of which one is controlled it is 1, and the text changes to "only 1 item is".
  const std::int32_t maximum = GetMaxNumberOfMedications();
  const std::int32_t count = GetMedicationCount();
  if (count > maximum) {
    char text[256];
    std::snprintf(text, sizeof text, kTooManyItems, count, maximum,
                  maximum <= 1 ? "item is" : "items are");
    APrescriptionNotice->AddNotice(TNoticeType::noticeWarning, text, "");
  }
  const TRef<IQDMedicationItemList> list = GetMedicationList();
  // Items beyond the limit are not validated. The count is read again on each turn, so a list that
  // shrinks during an item's checks ends the loop early.
  for (std::int32_t index = 0; list && index < maximum && index < list->GetCount(); ++index) {
    if (const TRef<IQDMedicationItem> item = Supports<IQDMedicationItem>(list->Get(index)))
      item->Validate(APrescriptionNotice);
  }
}

// ---------------------------------------------------------------------------------------------
// The list of prescriptions

TRef<IQDPrescriptionData> TQDPrescriptionDataList::GetPrescription(int index) {
  // An index at or past the end gives null, as does an entry that is not a prescription.
  if (index >= GetCount()) return nullptr;
  return Supports<IQDPrescriptionData>(Get(index));
}

TRef<IQDMedicationItemList> TQDPrescriptionDataList::GetMedications() {
  // The items stay their prescriptions' own: dropping this list must not cut them loose.
  TRef<TQDMedicationItemList> medications = MakeRef<TQDMedicationItemList>(false);
  // Works on a snapshot of the prescriptions, and the result keeps their order, with the items of
  // each in list order. Prescriptions without a list add nothing, so the result may be empty but
  // is not null.
  for (const TRef<IInterface>& entry : Snapshot()) {
    const TRef<IQDPrescriptionData> prescription = Supports<IQDPrescriptionData>(entry);
    if (!prescription) continue;
    const TRef<IQDMedicationItemList> items = prescription->GetMedicationList();
    if (!items) continue;
    const int count = items->GetCount();
    for (int index = 0; index < count; ++index)
      if (const TRef<IInterface> item = items->Get(index)) medications->Add(item);
  }
  return medications;
}

}  // namespace halyard

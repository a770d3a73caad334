// The patient index of a results store.
#include "html/lists/UPatientList.h"

#include <algorithm>
#include <tuple>

#include "core/DateUtils.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/structures/HL7MessageAnalysisORMAccess.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "hl7/structures/HL7MessageAnalysisREFAccess.h"

namespace halyard {

namespace {

std::string ORXListDate(const std::optional<TDateTime>& date) {
  return date ? FormatDateTime("dd.mm.yyyy", *date) : std::string();
}

std::int32_t ORXListKey(const TORXRow& row) {
  return row.IsUnreviewed() ? -row.Key : row.Key;
}

}  // namespace

// ---- TPatientList ---------------------------------------------------------------------------

std::string PatientKeyText(const std::string& familyName, const std::string& givenName,
                           const std::string& dateOfBirth) {
  std::string::size_type zone = dateOfBirth.find('+');
  if (zone == std::string::npos) zone = dateOfBirth.find('-');
  return UpperCase(familyName) + ", " + UpperCase(givenName) + "=" + dateOfBirth.substr(0, zone);
}

TPatientList::TPatientList() : FLocation(MakeRef<TLocation>()) {}

std::int32_t TPatientList::Find(const std::string& keyText) const {
  if (FSorted) {
    auto at = std::lower_bound(FIndex.begin(), FIndex.end(), keyText,
                               [](const TPatientEntry& entry, const std::string& text) {
                                 return CompareText(entry.KeyText, text) < 0;
                               });
    if (at != FIndex.end() && SameText(at->KeyText, keyText))
      return static_cast<std::int32_t>(at - FIndex.begin());
    return -1;
  }
  for (std::size_t at = 0; at < FIndex.size(); ++at)
    if (SameText(FIndex[at].KeyText, keyText)) return static_cast<std::int32_t>(at);
  return -1;
}

std::int32_t TPatientList::PatientFor(const std::string& keyText) {
  if (std::int32_t at = Find(keyText); at >= 0)
    return FIndex[static_cast<std::size_t>(at)].IndexNumber;
  TPatientEntry entry{keyText, FNextIndexNumber++};
  auto at = FSorted ? std::upper_bound(FIndex.begin(), FIndex.end(), entry,
                                       [](const TPatientEntry& a, const TPatientEntry& b) {
                                         return CompareText(a.KeyText, b.KeyText) < 0;
                                       })
                    : FIndex.end();
  FIndex.insert(at, entry);
  FDisplayStale = true;
  if (FUpdateCount == 0) Refresh();
  return entry.IndexNumber;
}

std::string PatientKeyTextOfPID(IPID* pid) {
  std::string family, given, dob;
  if (pid) {
    if (pid->GetPatient_Name_Count() > 0)
      if (TRef<IHL7XPN> name = pid->GetPatient_Name(0)) {
        family = name->GetFamilyName();
        given = name->GetGivenName();
      }
    dob = pid->GetDate_Of_Birth();
  }
  return PatientKeyText(family, given, dob);
}

void TPatientList::SetMHRResponse(const std::string& keyText, bool responded,
                                  bool onlyWhenPresent) {
  const std::string key = UpperCase(keyText);
  auto entry = FMHRResponded.find(key);
  if (onlyWhenPresent ? entry == FMHRResponded.end() : entry != FMHRResponded.end()) return;
  if (FJournalling)
    FMHRJournal.emplace_back(key, entry == FMHRResponded.end()
                                      ? std::optional<bool>()
                                      : std::optional<bool>(entry->second));
  FMHRResponded[key] = responded;
}

std::int32_t TPatientList::AddResult(IMESSAGE_ORX& orx, std::int32_t containerIndex,
                                     std::int32_t messageIndex, std::int32_t pidIndex,
                                     bool unReviewed, bool retrieveOnDemand, bool isMHRResult) {
  TRef<IPID> pid = orx.GetPID();
  const std::string keyText = PatientKeyTextOfPID(pid.get());
  const std::int32_t key = FTable.AddORX(orx, PatientFor(keyText), containerIndex, messageIndex,
                                         pidIndex, unReviewed, retrieveOnDemand);
  if (isMHRResult)
    SetMHRResponse(keyText, true, true);
  else
    SetMHRResponse(keyText, false, false);
  return key;
}

std::int32_t TPatientList::AddORMResult(IMESSAGE_ORM& orm, std::int32_t containerIndex,
                                        std::int32_t messageIndex) {
  TRef<IPID> pid = orm.PID();
  return FTable.AddORM(orm, PatientFor(PatientKeyTextOfPID(pid.get())), containerIndex,
                       messageIndex, 0);
}

std::int32_t TPatientList::AddScannedImageOrder(IMESSAGE_ORM& orm, std::int32_t containerIndex,
                                                std::int32_t messageIndex) {
  const std::int32_t patient = PatientFor(PatientKeyText(kNoPatientFamilyName, "", ""));
  return FTable.AddORM(orm, patient, containerIndex, messageIndex, 0);
}

std::int32_t TPatientList::AddMIMS(IMimsDisplayData& mims, std::int32_t containerIndex,
                                   std::int32_t messageIndex) {
  const std::int32_t patient =
      PatientFor(PatientKeyText(kMIMSFamilyName, kMIMSGivenName, kMIMSDateOfBirth));
  return FTable.AddMIMS(mims, patient, containerIndex, messageIndex);
}

std::int32_t TPatientList::AddREFResult(IMESSAGE_REF& ref, std::int32_t containerIndex,
                                        std::int32_t messageIndex) {
  TRef<IPID> pid = ref.GetPID();
  return FTable.AddREF(ref, PatientFor(PatientKeyTextOfPID(pid.get())), containerIndex,
                       messageIndex);
}

std::int32_t TPatientList::DisplayIndex(const std::string& surname, const std::string& firstName,
                                        const std::string& dob) const {
  return Find(PatientKeyText(surname, firstName, dob));
}

std::int32_t TPatientList::DisplayIndexFromPatientIdx(std::int32_t indexNumber) const {
  for (std::size_t at = 0; at < FIndex.size(); ++at)
    if (FIndex[at].IndexNumber == indexNumber) return static_cast<std::int32_t>(at);
  return -1;
}

TResultLines TPatientList::GetResultList(std::int32_t index) const {
  TResultLines lines;
  if (index < 0 || index >= Count()) return lines;
  std::vector<const TORXRow*> rows = FTable.PatientRows(PatientIdx(index));
  std::stable_sort(rows.begin(), rows.end(), [](const TORXRow* a, const TORXRow* b) {
    return std::tie(a->Date, a->ReportedDate, a->Text, a->LabNo, a->Key) <
           std::tie(b->Date, b->ReportedDate, b->Text, b->LabNo, b->Key);
  });
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    const TORXRow& item = **row;
    const std::string text =
        item.NamespaceID == kMIMSNamespace ? item.Text : ORXListDate(item.Date) + " : " + item.Text;
    lines.push_back({text, ORXListKey(item)});
  }
  return lines;
}

TResultLines TPatientList::GetResultGroups(std::int32_t patientIndex) const {
  TResultLines lines;
  if (patientIndex < 0 || patientIndex >= Count()) return lines;
  std::vector<const TORXRow*> rows = FTable.PatientRows(PatientIdx(patientIndex));
  std::stable_sort(rows.begin(), rows.end(), [](const TORXRow* a, const TORXRow* b) {
    return std::tie(a->Text, a->Date) < std::tie(b->Text, b->Date);
  });
  for (const TORXRow* row : rows)
    if (lines.empty() || lines.back().Text != row->Text) lines.push_back({row->Text, -1});
  return lines;
}

TResultLines TPatientList::GetResultGroupItems(std::int32_t patientIndex,
                                               const std::string& groupName) const {
  TResultLines lines;
  if (patientIndex < 0 || patientIndex >= Count()) return lines;
  std::vector<const TORXRow*> rows = FTable.PatientRows(PatientIdx(patientIndex));
  rows.erase(std::remove_if(rows.begin(), rows.end(),
                            [&](const TORXRow* row) { return row->Text != groupName; }),
             rows.end());
  std::stable_sort(rows.begin(), rows.end(),
                   [](const TORXRow* a, const TORXRow* b) { return a->Date < b->Date; });
  for (auto row = rows.rbegin(); row != rows.rend(); ++row)
    lines.push_back({ORXListDate((*row)->Date), ORXListKey(**row)});
  return lines;
}

TLocation& TPatientList::GetResultLocation(std::int32_t patientIndex, std::int32_t resultIndex) {
  if (patientIndex < 0 || patientIndex >= Count())
    throw EListError("List index out of bounds (" + std::to_string(patientIndex) + ")");
  FTable.GetLocation(PatientIdx(patientIndex), resultIndex, *FLocation);
  return *FLocation;
}

TLocation& TPatientList::GetResultLocationFromKey(std::int32_t key) {
  FTable.GetLocationFromKey(key, *FLocation);
  return *FLocation;
}

std::int32_t TPatientList::FindResultKey(IHL7EI* fillerOrderNo) const {
  return FTable.FindResultKey(fillerOrderNo);
}

bool TPatientList::HasAnyResultsWithHeadersOnly(std::int32_t patientIndex) const {
  if (patientIndex < 0 || patientIndex >= Count()) return false;
  return FTable.HasAnyResultsWithHeadersOnly(PatientIdx(patientIndex));
}

bool TPatientList::HasNewMHRResultsWithHeadersOnly(std::int32_t patientIndex) const {
  if (patientIndex < 0 || patientIndex >= Count()) return false;
  return FTable.HasNewMHRResultsWithHeadersOnly(PatientIdx(patientIndex));
}

bool TPatientList::HasGotMHRResponded(std::int32_t patientIndex) const {
  if (patientIndex < 0 || patientIndex >= Count()) return false;
  auto entry = FMHRResponded.find(UpperCase(KeyText(patientIndex)));
  return entry != FMHRResponded.end() && entry->second;
}

void TPatientList::RemoveAt(std::int32_t displayIndex) {
  FIndex.erase(FIndex.begin() + displayIndex);
  FDisplayStale = true;
  if (FUpdateCount == 0) Refresh();
}

void TPatientList::Delete_Patient(std::int32_t patientDisplayIndex) {
  if (patientDisplayIndex < 0 || patientDisplayIndex >= Count()) return;
  FTable.DeletePatient(PatientIdx(patientDisplayIndex));
  RemoveAt(patientDisplayIndex);
}

void TPatientList::Delete_Result(std::int32_t key) {
  const std::int32_t patient = FTable.Delete_Result(key);
  if (patient < 0 || FTable.Have_Patient(patient)) return;
  if (std::int32_t at = DisplayIndexFromPatientIdx(patient); at >= 0) RemoveAt(at);
}

void TPatientList::SetLastAccessed(IPID& pid, std::int64_t value) {
  std::string family, given;
  if (pid.GetPatient_Name_Count() > 0)
    if (TRef<IHL7XPN> name = pid.GetPatient_Name(0)) {
      family = name->GetFamilyName();
      given = name->GetGivenName();
    }
  const std::string text = family + "^" + given + "^" + pid.GetDate_Of_Birth();
  for (auto& entry : FLastAccessed)
    if (entry.first == text) {
      entry.second = value;
      return;
    }
  FLastAccessed.emplace_back(text, value);
}

void TPatientList::Refresh() {
  FDisplayStale = false;
  FDisplayList.clear();
  FDisplayList.reserve(FIndex.size());
  for (const TPatientEntry& entry : FIndex)
    FDisplayList.push_back(entry.KeyText.substr(0, entry.KeyText.find('=')));
}

void TPatientList::EndUpDate() {
  if (FUpdateCount > 0 && --FUpdateCount == 0 && FDisplayStale) Refresh();
}

void TPatientList::SetSorted(bool value) {
  if (FSorted == value) return;
  FSorted = value;
  if (FSorted)
    std::stable_sort(FIndex.begin(), FIndex.end(),
                     [](const TPatientEntry& a, const TPatientEntry& b) {
                       return CompareText(a.KeyText, b.KeyText) < 0;
                     });
  FDisplayStale = true;
  if (FUpdateCount == 0) Refresh();
}

void TPatientList::BeginChange() {
  FJournalling = true;
  FJournalIndexNumber = FNextIndexNumber;
  FMHRJournal.clear();
  FTable.BeginChange();
}

void TPatientList::CommitChange() {
  FJournalling = false;
  FMHRJournal.clear();
  FTable.CommitChange();
}

void TPatientList::RollbackChange() {
  FJournalling = false;
  FTable.RollbackChange();
  for (auto entry = FMHRJournal.rbegin(); entry != FMHRJournal.rend(); ++entry) {
    if (entry->second)
      FMHRResponded[entry->first] = *entry->second;
    else
      FMHRResponded.erase(entry->first);
  }
  FMHRJournal.clear();
  const std::int32_t firstNew = FJournalIndexNumber;
  FIndex.erase(std::remove_if(FIndex.begin(), FIndex.end(),
                              [firstNew](const TPatientEntry& entry) {
                                return entry.IndexNumber >= firstNew;
                              }),
               FIndex.end());
  FNextIndexNumber = firstNew;
  FDisplayStale = true;
  if (FUpdateCount == 0) Refresh();
}

}  // namespace halyard

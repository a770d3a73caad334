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
#include "hl7/util/HL7PatientIdentity.h"

namespace halyard {

namespace {

// The display form puts the day first, so it can't serve for ordering; the lists sort on the row's
// Date itself. A missing date gives an empty text.
std::string ORXListDate(const std::optional<TDateTime>& date) {
  return date ? FormatDateTime("dd.mm.yyyy", *date) : std::string();
}

// The sign carries the review state: key 12 is listed as 12 once reviewed and as -12 while
// unreviewed.
std::int32_t ORXListKey(const TORXRow& row) {
  return row.IsUnreviewed() ? -row.Key : row.Key;
}

}  // namespace

// ---- TPatientList ---------------------------------------------------------------------------

std::string PatientKeyText(const std::string& familyName, const std::string& givenName,
                           const std::string& dateOfBirth) {
  // Names are upper-cased and the date cut to its day, so "Smith", "Ann" and "19700102" give
  // "SMITH, ANN=19700102". Refresh relies on the "=" to cut out the name for display.
  return UpperCase(familyName) + ", " + UpperCase(givenName) + "=" + BirthDayOf(dateOfBirth);
}

// One location object serves the whole life of the list. Each location lookup refills it, so a
// reference from an earlier call shows the newer result.
TPatientList::TPatientList() : FLocation(MakeRef<TLocation>()) {}

std::int32_t TPatientList::Find(const std::string& keyText) const {
  // The binary search holds only while FIndex is ordered by CompareText, the comparison AddPatient
  // and SetSorted also use. An unsorted index has to be scanned from the start.
  if (FSorted) {
    auto at = std::lower_bound(FIndex.begin(), FIndex.end(), keyText,
                               [](const TPatientEntry& entry, const std::string& text) {
                                 return CompareText(entry.KeyText, text) < 0;
                               });
    // lower_bound stops at the first entry not less than the text, which may be another patient's
    // or the end, so equality is still checked.
    if (at != FIndex.end() && SameText(at->KeyText, keyText))
      return static_cast<std::int32_t>(at - FIndex.begin());
    return -1;
  }
  for (std::size_t at = 0; at < FIndex.size(); ++at)
    if (SameText(FIndex[at].KeyText, keyText)) return static_cast<std::int32_t>(at);
  return -1;
}

// Finds or adds a patient by text alone, with no identifiers. The result is the lasting index
// number, not the position, which shifts as patients come and go.
std::int32_t TPatientList::PatientFor(const std::string& keyText) {
  if (std::int32_t at = Find(keyText); at >= 0)
    return FIndex[static_cast<std::size_t>(at)].IndexNumber;
  return AddPatient(keyText, {});
}

// Decides where a PID belongs without changing the index, so lookups can use it as well as adds.
// Index -1 means no patient fits, and KeyText is then a text still free for a new one.
TPatientList::TPatientPlace TPatientList::PlaceOf(IPID* pid,
                                                  const TPatientIdentity& identity) const {
  const std::string base = PatientKeyTextOfPID(pid);
  const std::string besides = base + " ";
  // The patients of the name and birth day: the base key text and the namesakes' after it,
  // which sort next to it (a blank comes before every character a birth day has).
  const auto ofTheName = [&](const std::string& key) {
    return SameText(key, base) ||
           (key.size() > besides.size() && SameText(key.substr(0, besides.size()), besides));
  };
  // In a sorted index the search starts at the base key text and ends at the first entry of
  // another name. In an unsorted one namesakes may stand anywhere, so the whole index is read.
  std::size_t at = 0;
  if (FSorted)
    at = static_cast<std::size_t>(
        std::lower_bound(FIndex.begin(), FIndex.end(), base,
                         [](const TPatientEntry& entry, const std::string& text) {
                           return CompareText(entry.KeyText, text) < 0;
                         }) -
        FIndex.begin());
  std::int32_t found = -1;
  for (; at < FIndex.size(); ++at) {
    const TPatientEntry& entry = FIndex[at];
    if (!ofTheName(entry.KeyText)) {
      if (FSorted) break;
      continue;
    }
    // Only a definite difference rules a patient out; any other outcome of the match counts as the
    // same person.
    if (MatchPatients(entry.Identity, identity) == TPatientMatch::pmDifferent) continue;
    // The first such patient: the base key's own before a namesake's.
    if (found < 0 || SameText(entry.KeyText, base)) found = static_cast<std::int32_t>(at);
    // Nothing takes precedence over a matching base entry, so the search ends. A matching namesake
    // met earlier was only held in case no such entry followed.
    if (SameText(entry.KeyText, base)) break;
  }
  if (found >= 0) return {found, FIndex[static_cast<std::size_t>(found)].KeyText};
  // A patient of its own: the first key text no patient holds, the base, then the base with one
  // more of the PID's identifiers, then with a count. Each step is one not tried before, so
  // within the index's size plus one a free one comes.
  TPatientPlace place{-1, base};
  std::size_t identifiers = 0;
  // With two identifiers A and B and each text already held, the tries are base, "base A", "base A
  // B", then "base #4". Without identifiers the first count is "base #2". A count follows the bare
  // base, not the identifiers added before it.
  for (std::size_t step = 0; step <= FIndex.size() && Find(place.KeyText) >= 0; ++step) {
    if (identifiers < identity.Identifiers.size())
      place.KeyText += " " + DescribeIdentifier(identity.Identifiers[identifiers++]);
    else
      place.KeyText = base + " #" + std::to_string(step + 2);
  }
  // Only an identifier written like a count could make two steps one: the PID then files with
  // the patient of that key text rather than beside it.
  place.Index = Find(place.KeyText);
  return place;
}

// Files a PID: a new patient takes over its identity, while a known one gains the identifiers it
// did not have yet. Later PIDs are then matched against everything gathered so far.
std::int32_t TPatientList::PatientFor(IPID* pid) {
  TPatientIdentity identity = PatientIdentityOf(TRef<IPID>(pid));
  const TPatientPlace place = PlaceOf(pid, identity);
  if (place.Index < 0) return AddPatient(place.KeyText, std::move(identity));
  TPatientEntry& entry = FIndex[static_cast<std::size_t>(place.Index)];
  // New identifiers are only appended, so the old count is enough for RollbackChange to cut them
  // off again.
  const std::size_t before = entry.Identity.Identifiers.size();
  for (TPatientIdentifier& identifier : identity.Identifiers)
    if (std::find(entry.Identity.Identifiers.begin(), entry.Identity.Identifiers.end(),
                  identifier) == entry.Identity.Identifiers.end())
      entry.Identity.Identifiers.push_back(std::move(identifier));
  if (FJournalling && entry.Identity.Identifiers.size() != before)
    FIdentityJournal.emplace_back(entry.IndexNumber, before);
  return entry.IndexNumber;
}

std::int32_t TPatientList::AddPatient(const std::string& keyText, TPatientIdentity identity) {
  // Index numbers only count up and are not reused after a deletion; only a roll-back sets the
  // counter back. Table rows refer to patients by this number.
  TPatientEntry entry{keyText, FNextIndexNumber++, std::move(identity)};
  // Inserting at the ordered place keeps the index fit for the binary search in Find.
  auto at = FSorted ? std::upper_bound(FIndex.begin(), FIndex.end(), entry,
                                       [](const TPatientEntry& a, const TPatientEntry& b) {
                                         return CompareText(a.KeyText, b.KeyText) < 0;
                                       })
                    : FIndex.end();
  FIndex.insert(at, entry);
  FDisplayStale = true;
  // Inside a batch the display list is only marked stale; EndUpDate rebuilds it once at the end.
  if (FUpdateCount == 0) Refresh();
  return entry.IndexNumber;
}

std::string PatientKeyTextOfPID(IPID* pid) {
  std::string family, given, dob;
  if (pid) {
    // A PID without a name still contributes its date of birth, and one without either part gives
    // the same text as null.
    if (pid->GetPatient_Name_Count() > 0)
      if (TRef<IHL7XPN> name = pid->GetPatient_Name(0)) {
        family = name->GetFamilyName();
        given = name->GetGivenName();
      }
    dob = pid->GetDate_Of_Birth();
  }
  return PatientKeyText(family, given, dob);
}

// With onlyWhenPresent an existing entry is overwritten and a missing one is not created; without
// it a missing entry is created and an existing one is left alone.
void TPatientList::SetMHRResponse(const std::string& keyText, bool responded,
                                  bool onlyWhenPresent) {
  // The map compares keys exactly, whereas the index ignores case, so the key is upper-cased here
  // and in HasGotMHRResponded.
  const std::string key = UpperCase(keyText);
  auto entry = FMHRResponded.find(key);
  if (onlyWhenPresent ? entry == FMHRResponded.end() : entry != FMHRResponded.end()) return;
  // The earlier state is noted before the write, with an empty optional for a key that had no
  // entry.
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
  const std::int32_t patient = PatientFor(pid.get());
  // The text is read back from the index because PatientFor may have chosen a namesake's key text,
  // and adding a patient may have moved positions.
  const std::string keyText = KeyText(DisplayIndexFromPatientIdx(patient));
  const std::int32_t key = FTable.AddORX(orx, patient, containerIndex, messageIndex, pidIndex,
                                         unReviewed, retrieveOnDemand);
  // An ordinary result opens the patient's entry as false, and a later MHR result turns it to
  // true. Further ordinary results don't reset it, and an MHR result for a patient with no entry
  // records nothing.
  if (isMHRResult)
    SetMHRResponse(keyText, true, true);
  else
    SetMHRResponse(keyText, false, false);
  return key;
}

std::int32_t TPatientList::AddORMResult(IMESSAGE_ORM& orm, std::int32_t containerIndex,
                                        std::int32_t messageIndex) {
  TRef<IPID> pid = orm.PID();
  return FTable.AddORM(orm, PatientFor(pid.get()), containerIndex, messageIndex, 0);
}

std::int32_t TPatientList::AddScannedImageOrder(IMESSAGE_ORM& orm, std::int32_t containerIndex,
                                                std::int32_t messageIndex) {
  // The order's PID is not consulted: all these orders share one placeholder patient, which the
  // first of them adds.
  const std::int32_t patient = PatientFor(PatientKeyText(kNoPatientFamilyName, "", ""));
  return FTable.AddORM(orm, patient, containerIndex, messageIndex, 0);
}

std::int32_t TPatientList::AddMIMS(IMimsDisplayData& mims, std::int32_t containerIndex,
                                   std::int32_t messageIndex) {
  // The fixed name and birth date always give the same key text, so this content gathers under a
  // single patient.
  const std::int32_t patient =
      PatientFor(PatientKeyText(kMIMSFamilyName, kMIMSGivenName, kMIMSDateOfBirth));
  return FTable.AddMIMS(mims, patient, containerIndex, messageIndex);
}

std::int32_t TPatientList::AddREFResult(IMESSAGE_REF& ref, std::int32_t containerIndex,
                                        std::int32_t messageIndex) {
  TRef<IPID> pid = ref.GetPID();
  return FTable.AddREF(ref, PatientFor(pid.get()), containerIndex, messageIndex);
}

std::int32_t TPatientList::DisplayIndex(const std::string& surname, const std::string& firstName,
                                        const std::string& dob) const {
  return Find(PatientKeyText(surname, firstName, dob));
}

// Uses the same placing as an add, but neither adds the patient nor merges the PID's identifiers.
std::int32_t TPatientList::DisplayIndexOfPID(IPID* pid) const {
  return PlaceOf(pid, PatientIdentityOf(TRef<IPID>(pid))).Index;
}

std::int32_t TPatientList::DisplayIndexFromPatientIdx(std::int32_t indexNumber) const {
  // The index is ordered by key text or arrival, not guaranteed by number, so the number has to be
  // searched for.
  for (std::size_t at = 0; at < FIndex.size(); ++at)
    if (FIndex[at].IndexNumber == indexNumber) return static_cast<std::int32_t>(at);
  return -1;
}

TResultLines TPatientList::GetResultList(std::int32_t index) const {
  TResultLines lines;
  if (index < 0 || index >= Count()) return lines;
  std::vector<const TORXRow*> rows = FTable.PatientRows(PatientIdx(index));
  // The rows are sorted ascending and read backwards, giving the newest first with undated rows
  // last. Key comes last in the comparison, so rows alike in all else still have a fixed order,
  // the higher key first.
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
  // Sorting by text brings equal texts together, so comparing with the last line is enough to drop
  // repeats: "FBC", "LFT", "FBC" gives two lines. The key -1 marks a group rather than a result.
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
  // The group name must equal the row's text exactly, case included, as GetResultGroups returned
  // it.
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
  // A bad patient index raises an error here, whereas the list methods answer it with an empty
  // list.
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
  // A patient without an entry counts as not having responded.
  auto entry = FMHRResponded.find(UpperCase(KeyText(patientIndex)));
  return entry != FMHRResponded.end() && entry->second;
}

// The caller must pass a valid position, as none is checked here. Positions after it move down by
// one.
void TPatientList::RemoveAt(std::int32_t displayIndex) {
  FIndex.erase(FIndex.begin() + displayIndex);
  FDisplayStale = true;
  if (FUpdateCount == 0) Refresh();
}

void TPatientList::Delete_Patient(std::int32_t patientDisplayIndex) {
  if (patientDisplayIndex < 0 || patientDisplayIndex >= Count()) return;
  // The rows go first, because the patient's index number can only be read while its entry is
  // still in the index.
  FTable.DeletePatient(PatientIdx(patientDisplayIndex));
  RemoveAt(patientDisplayIndex);
}

void TPatientList::Delete_Result(std::int32_t key) {
  // The table returns the index number of the patient who owned the row, negative when there is
  // none. The patient leaves the index along with its last row.
  const std::int32_t patient = FTable.Delete_Result(key);
  if (patient < 0 || FTable.Have_Patient(patient)) return;
  if (std::int32_t at = DisplayIndexFromPatientIdx(patient); at >= 0) RemoveAt(at);
}

void TPatientList::SetLastAccessed(IPID& pid, std::int64_t value) {
  const TPatientPlace place = PlaceOf(&pid, PatientIdentityOf(TRef<IPID>(&pid)));
  // A PID with no patient in the index is still recorded, under the key text a new patient of it
  // would take.
  const std::string text = place.Index >= 0 ? KeyText(place.Index) : place.KeyText;
  for (auto& entry : FLastAccessed)
    if (SameText(entry.first, text)) {
      entry.second = value;
      return;
    }
  FLastAccessed.emplace_back(text, value);
}

// Line n of the display list belongs to entry n of the index, so one display index serves both.
// "SMITH, ANN=19700102" is shown as "SMITH, ANN".
void TPatientList::Refresh() {
  FDisplayStale = false;
  FDisplayList.clear();
  FDisplayList.reserve(FIndex.size());
  for (const TPatientEntry& entry : FIndex)
    FDisplayList.push_back(entry.KeyText.substr(0, entry.KeyText.find('=')));
}

void TPatientList::EndUpDate() {
  // Only the close that brings the count to zero rebuilds, and a close without an open batch does
  // nothing.
  if (FUpdateCount > 0 && --FUpdateCount == 0 && FDisplayStale) Refresh();
}

void TPatientList::SetSorted(bool value) {
  if (FSorted == value) return;
  // Switching sorting off keeps the present order and appends later patients. Switching it on
  // reorders the entries, so display indexes taken before no longer hold, while index numbers do.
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
  // Patients added from here on get this number or a higher one, which is how RollbackChange
  // recognises them. Changes don't nest: a second begin would drop the journals of the first.
  FJournalIndexNumber = FNextIndexNumber;
  FMHRJournal.clear();
  FIdentityJournal.clear();
  FTable.BeginChange();
}

void TPatientList::CommitChange() {
  FJournalling = false;
  FMHRJournal.clear();
  FIdentityJournal.clear();
  FTable.CommitChange();
}

void TPatientList::RollbackChange() {
  FJournalling = false;
  FTable.RollbackChange();
  // Undone newest first, so a key changed twice ends in its oldest state: absent, then false, then
  // true is set back to false and then erased.
  for (auto entry = FMHRJournal.rbegin(); entry != FMHRJournal.rend(); ++entry) {
    if (entry->second)
      FMHRResponded[entry->first] = *entry->second;
    else
      FMHRResponded.erase(entry->first);
  }
  FMHRJournal.clear();
  // The same reverse order brings a patient whose identifiers grew from 2 to 3 to 4 back to 3 and
  // then to 2.
  for (auto entry = FIdentityJournal.rbegin(); entry != FIdentityJournal.rend(); ++entry)
    for (TPatientEntry& patient : FIndex)
      if (patient.IndexNumber == entry->first) patient.Identity.Identifiers.resize(entry->second);
  FIdentityJournal.clear();
  const std::int32_t firstNew = FJournalIndexNumber;
  // Undoes additions only; a patient removed from the index during the change would not come back.
  FIndex.erase(std::remove_if(FIndex.begin(), FIndex.end(),
                              [firstNew](const TPatientEntry& entry) {
                                return entry.IndexNumber >= firstNew;
                              }),
               FIndex.end());
  // The numbers given out during the change are free again, as the patients that held them have
  // just been taken out.
  FNextIndexNumber = firstNew;
  FDisplayStale = true;
  if (FUpdateCount == 0) Refresh();
}

}  // namespace halyard

// The patient index of a results store over its result table: patients by key text, the
// per-patient and per-group lists the inbox shows, the national-record responses and last
// accesses, and the all-or-nothing change of one add.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/ebInterfaceBase.h"
#include "hl7/util/HL7PatientIdentity.h"
#include "html/lists/UORXClientDataset.h"

namespace halyard {

class IPID;

// The key text of a patient by name and birth date: "FAMILY, GIVEN=" and the day of birth,
// YYYYMMDD (BirthDayOf: no time-zone suffix, no time of day).
std::string PatientKeyText(const std::string& familyName, const std::string& givenName,
                           const std::string& dateOfBirth);
// The key text of the PID's first patient name and date of birth; null gives ", =".
std::string PatientKeyTextOfPID(IPID* pid);

class TPatientList {
 public:
  TPatientList();
  TPatientList(const TPatientList&) = delete;
  TPatientList& operator=(const TPatientList&) = delete;

  std::int32_t AddResult(IMESSAGE_ORX& orx, std::int32_t containerIndex, std::int32_t messageIndex,
                         std::int32_t pidIndex, bool unReviewed, bool retrieveOnDemand,
                         bool isMHRResult);
  std::int32_t AddORMResult(IMESSAGE_ORM& orm, std::int32_t containerIndex,
                            std::int32_t messageIndex);
  std::int32_t AddScannedImageOrder(IMESSAGE_ORM& orm, std::int32_t containerIndex,
                                    std::int32_t messageIndex);
  std::int32_t AddMIMS(IMimsDisplayData& mims, std::int32_t containerIndex,
                       std::int32_t messageIndex);
  std::int32_t AddREFResult(IMESSAGE_REF& ref, std::int32_t containerIndex,
                            std::int32_t messageIndex);

  // Indexes named `index` or `patientIndex` are display indexes (positions in the index).
  std::int32_t Count() const { return static_cast<std::int32_t>(FIndex.size()); }
  // The patient of a name and birth date: the first of namesakes (their key text's own).
  std::int32_t DisplayIndex(const std::string& surname, const std::string& firstName,
                            const std::string& dob) const;
  // The patient a PID files under, -1 when none: of the patients of its name and birth day, the
  // first one MatchPatients does not tell apart from it. A namesake it does tell apart (another
  // number, card or hospital) is a patient of its own, whose key text has its identifiers after
  // the day; the display line (the part before "=") is the same.
  std::int32_t DisplayIndexOfPID(IPID* pid) const;
  std::int32_t DisplayIndexFromPatientIdx(std::int32_t indexNumber) const;
  std::int32_t PatientDisplayIndex(const std::string& keyText) const { return Find(keyText); }
  // The index number of the patient at the display index.
  std::int32_t PatientIdx(std::int32_t index) const { return FIndex.at(index).IndexNumber; }
  const std::string& KeyText(std::int32_t index) const { return FIndex.at(index).KeyText; }

  TResultLines GetResultList(std::int32_t index) const;
  TResultLines GetResultGroups(std::int32_t patientIndex) const;
  TResultLines GetResultGroupItems(std::int32_t patientIndex, const std::string& groupName) const;
  std::int32_t GetResultCount() const { return FTable.RecordCount(); }

  // The shared location, refilled.
  TLocation& GetResultLocation(std::int32_t patientIndex, std::int32_t resultIndex);
  TLocation& GetResultLocationFromKey(std::int32_t key);
  TLocation& Location() { return *FLocation; }
  const TRef<TLocation>& LocationRef() const { return FLocation; }

  std::int32_t FindResultKey(IHL7EI* fillerOrderNo) const;
  bool HaveKey(std::int32_t key) const { return FTable.HaveKey(key); }
  void SetResultReviewed(std::int32_t key) { FTable.SetResultReviewed(key); }
  bool ResultUnreviewed(std::int32_t key) const { return FTable.ResultUnreviewed(key); }
  bool HasAnyResultsWithHeadersOnly(std::int32_t patientIndex) const;
  bool HasNewMHRResultsWithHeadersOnly(std::int32_t patientIndex) const;
  bool HasGotMHRResponded(std::int32_t patientIndex) const;

  void Delete_Patient(std::int32_t patientDisplayIndex);
  void Delete_Result(std::int32_t key);

  // The last-access entries: the key text of the patient the PID files under (of namesakes,
  // each its own), with the tick count of the last access.
  void SetLastAccessed(IPID& pid, std::int64_t value);
  std::vector<std::pair<std::string, std::int64_t>>& LastAccessedList() { return FLastAccessed; }

  void Refresh();
  void BeginUpdate() { ++FUpdateCount; }
  // Closing the outermost batch rebuilds the display list when the index changed in it.
  void EndUpDate();
  bool InUpdate() const { return FUpdateCount > 0; }
  bool Sorted() const { return FSorted; }
  void SetSorted(bool value);

  // One name per patient in index order (the key text before "="), as at the last Refresh.
  const std::vector<std::string>& DisplayList() const { return FDisplayList; }

  TORXClientDataset& Table() { return FTable; }
  const TORXClientDataset& Table() const { return FTable; }
  TORXCursor& ByPatientCursor() { return FByPatient; }
  TORXCursor& GroupCursor() { return FGroups; }
  TORXCursor& RawCursor() { return FRaw; }

  // All-or-nothing for one add operation of the store: a roll-back takes out the patients,
  // rows and response entries the operation added and puts back the rows it changed.
  void BeginChange();
  void CommitChange();
  void RollbackChange();

 private:
  struct TPatientEntry {
    std::string KeyText;
    std::int32_t IndexNumber = 0;
    // Who its PIDs name: every identifier they gave, so that a namesake another one tells apart
    // stays apart whichever came first.
    TPatientIdentity Identity;
  };
  // Where a PID files: the display index of its patient (-1 when none) and the key text a new
  // patient of it takes.
  struct TPatientPlace {
    std::int32_t Index = -1;
    std::string KeyText;
  };
  TPatientPlace PlaceOf(IPID* pid, const TPatientIdentity& identity) const;
  // The index number of the patient, added when unknown.
  std::int32_t PatientFor(const std::string& keyText);
  std::int32_t PatientFor(IPID* pid);
  std::int32_t AddPatient(const std::string& keyText, TPatientIdentity identity);
  std::int32_t Find(const std::string& keyText) const;
  void RemoveAt(std::int32_t displayIndex);
  void SetMHRResponse(const std::string& keyText, bool responded, bool onlyWhenPresent);

  TORXClientDataset FTable;
  TORXCursor FByPatient{FTable};
  TORXCursor FGroups{FTable};
  TORXCursor FRaw{FTable};
  TRef<TLocation> FLocation;
  std::vector<TPatientEntry> FIndex;
  std::vector<std::string> FDisplayList;
  std::unordered_map<std::string, bool> FMHRResponded;
  std::vector<std::pair<std::string, std::int64_t>> FLastAccessed;
  std::int32_t FNextIndexNumber = 0;
  std::int32_t FUpdateCount = 0;
  bool FSorted = true;
  bool FDisplayStale = false;
  bool FJournalling = false;
  std::int32_t FJournalIndexNumber = 0;
  std::vector<std::pair<std::string, std::optional<bool>>> FMHRJournal;
  // Patients whose identifiers an open change added to: index number, the count before.
  std::vector<std::pair<std::int32_t, std::size_t>> FIdentityJournal;
};

}  // namespace halyard

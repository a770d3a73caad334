// The result table of a results store: one row per displayable item (an order group of a
// result, an order, a referral, a drug-database display), the process-wide result key, and the
// location of a row's content. The store's lock covers everything here.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/DateUtils.h"
#include "core/ebInterfaceBase.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7client/handlers/ORXManagerBase.h"

namespace halyard {

class IMESSAGE_ORM;
class IMESSAGE_ORX;
class IMESSAGE_REF;
class IMimsDisplayData;

// ---------------------------------------------------------------------------------------------
// Result keys

inline constexpr std::int32_t kFirstResultKey = 10;

// Hands out result keys from 10 upward, each once, to any thread.
class TResultKeyCounter {
 public:
  std::int32_t Next() { return FNext.fetch_add(1); }

 private:
  std::atomic<std::int32_t> FNext{kFirstResultKey};
};

// The one counter every results store of the process numbers its rows with.
std::int32_t NextResultKey();

// A key without its unreviewed sign. The one negative number without a positive counterpart
// stands for no result.
inline std::int32_t AbsoluteResultKey(std::int32_t key) {
  if (key == INT32_MIN) return 0;
  return key < 0 ? -key : key;
}

inline constexpr const char* kResultNotInCache =
    "Result is no longer in local cache, please retrieve the result again. (%d)";
inline constexpr const char* kServerRefreshMessage = "Server Refresh Message";
inline constexpr const char* kMHRNamespace = "My Health Record";
inline constexpr const char* kMIMSNamespace = "MIMS";

// The pseudo-patients: drug-database displays, and the orders of a store without patients.
inline constexpr const char* kMIMSFamilyName = "MIMS";
inline constexpr const char* kMIMSGivenName = "Full Product Information";
inline constexpr const char* kMIMSDateOfBirth = "19000101";
inline constexpr const char* kNoPatientFamilyName = "No Patient";

// ---------------------------------------------------------------------------------------------
// Rows and locations

struct TORXRow {
  std::int32_t Key = 0;
  std::int32_t PatientIndex = 0;
  // An empty "DATE" is no date.
  std::optional<TDateTime> Date;
  std::string LabNo;
  std::string NamespaceID;
  std::string UniversalID;
  std::string IDType;
  std::string PlacerGroupNo;
  std::string PlacerNamespaceID;
  std::string PlacerUniversalID;
  std::string PlacerIDType;
  std::string Identifier;
  std::string Text;
  std::string CodingScheme;
  // -1 and -1 for a header-only row.
  std::int32_t ContainerIndex = -1;
  std::int32_t MessageIndex = -1;
  std::int32_t OBRIndex = 0;
  std::int32_t PIDIndex = 0;
  // "Y" unreviewed; "N" or empty reviewed.
  std::string Unreviewed;
  std::string ReportedDate;

  bool IsUnreviewed() const { return Unreviewed == "Y"; }
  bool IsHeaderOnly() const { return ContainerIndex == -1 || MessageIndex == -1; }
};

// Where one row's content is, and the row's identifier as an entity identifier.
class TLocation : public TebInterfacedObject, public virtual IHL7EI {
 public:
  TLocation() = default;
  TLocation(std::int32_t containerIdx, std::int32_t messageIdx, std::int32_t obrIdx)
      : ContainerIdx(containerIdx), MessageIdx(messageIdx), OBRIdx(obrIdx) {}

  void Clear();
  void Assign(const TORXRow& row);

  std::string GetEntityIdentifier() override { return EntityIdentifier; }
  void SetEntityIdentifier(const std::string& value) override { EntityIdentifier = value; }
  std::string GetNameSpaceID() override { return NameSpaceID; }
  std::string GetUniversalID() override { return UniversalID; }
  std::string GetUniversalIDType() override { return UniversalIDType; }
  void SetNameSpaceID(const std::string& value) override { NameSpaceID = value; }
  void SetUniversalID(const std::string& value) override { UniversalID = value; }
  void SetUniversalIDType(const std::string& value) override { UniversalIDType = value; }

  std::int32_t ContainerIdx = 0;
  std::string EntityIdentifier;
  std::int32_t MessageIdx = 0;
  std::string NameSpaceID;
  std::int32_t OBRIdx = 0;
  std::int32_t PatientIDX = 0;
  std::int32_t PIDIdx = 0;
  std::string UniversalID;
  std::string UniversalIDType;
  bool Unreviewed = false;
  std::int32_t Key = -1;
};

// The list lines of the user interface (TResultLine) are the results store base's.

// ---------------------------------------------------------------------------------------------
// The table

enum class TORXType { oxRaw, oxByPatient };

class TORXClientDataset;

// A view of the table with its own patient filter, rows in the table's default order
// ("PATIENT_INDEX;DATE;TEXT;LABNO").
class TORXCursor {
 public:
  explicit TORXCursor(const TORXClientDataset& table) : FTable(&table) {}
  // Filters on the patient's index number.
  void SetPatientIndex(std::int32_t indexNumber) { FPatient = indexNumber; }
  void ClearFilter() { FPatient.reset(); }
  bool Filtered() const { return FPatient.has_value(); }
  // The filter text of the patient: (PATIENT_INDEX = 'n'); empty without a filter.
  std::string Filter() const;
  std::vector<const TORXRow*> Rows() const;

 private:
  const TORXClientDataset* FTable;
  std::optional<std::int32_t> FPatient;
};

// The rows, with hashed look-ups by identifier and placer group and a list per patient.
class TORXClientDataset {
 public:
  // Each adds or updates the rows of one item and gives the key of the last row handled, -1
  // for none. Values of segments are read from the selected message of the view.
  std::int32_t AddORX(IMESSAGE_ORX& view, std::int32_t patientIndex, std::int32_t containerIndex,
                      std::int32_t messageIndex, std::int32_t pidIndex, bool notReviewed,
                      bool retrieveOnDemand);
  std::int32_t AddORM(IMESSAGE_ORM& view, std::int32_t patientIndex, std::int32_t containerIndex,
                      std::int32_t messageIndex, std::int32_t pidIndex);
  std::int32_t AddMIMS(IMimsDisplayData& mims, std::int32_t patientIndex,
                       std::int32_t containerIndex, std::int32_t messageIndex);
  std::int32_t AddREF(IMESSAGE_REF& view, std::int32_t patientIndex, std::int32_t containerIndex,
                      std::int32_t messageIndex);

  // Deletes every row of the index number; how many.
  std::int32_t DeletePatient(std::int32_t patientIndex);
  // The index number of the deleted row of the absolute key, -1 when there was none.
  std::int32_t Delete_Result(std::int32_t key);
  // The `resultIndex`-th row (from 0) of the patient in the default order; EListError past the
  // patient's last row.
  void GetLocation(std::int32_t patientIndex, std::int32_t resultIndex, TLocation& location) const;
  // EHL7FailedMethod "Result is no longer in local cache, ..." for a key not in the table.
  void GetLocationFromKey(std::int32_t key, TLocation& location) const;
  bool HasAnyResultsWithHeadersOnly(std::int32_t patientIndex) const;
  bool HasNewMHRResultsWithHeadersOnly(std::int32_t patientIndex) const;
  bool HaveKey(std::int32_t key) const { return FRows.count(Absolute(key)) != 0; }
  bool Have_Patient(std::int32_t patientIndex) const;
  // The key of the row with the identifier's four parts, 0 for none; null fails an assertion.
  std::int32_t FindResultKey(IHL7EI* fillerOrderNo) const;
  void SetResultReviewed(std::int32_t key);
  bool ResultUnreviewed(std::int32_t key) const;

  std::int32_t RecordCount() const { return static_cast<std::int32_t>(FRows.size()); }
  // Null for a key not in the table.
  const TORXRow* Row(std::int32_t key) const;
  // Every row by key (the order rows were added in).
  const std::map<std::int32_t, TORXRow>& Rows() const { return FRows; }
  // The patient's rows in the default order.
  std::vector<const TORXRow*> PatientRows(std::int32_t patientIndex) const;
  std::vector<const TORXRow*> AllRows() const;

  // Changes made between BeginChange and RollbackChange are undone: new rows go, updated rows
  // get their old values back. CommitChange keeps them.
  void BeginChange();
  void CommitChange();
  void RollbackChange();

  static std::int32_t Absolute(std::int32_t key) { return AbsoluteResultKey(key); }

 private:
  using TKeySet = std::set<std::int32_t>;
  TORXRow& Insert(TORXRow row);
  void Erase(std::map<std::int32_t, TORXRow>::iterator row);
  // The row about to change, remembered for a roll-back.
  TORXRow& Changing(std::int32_t key);
  std::int32_t FindFirst(const std::unordered_map<std::string, TKeySet>& index,
                         const std::string& key) const;

  std::map<std::int32_t, TORXRow> FRows;
  std::unordered_map<std::string, TKeySet> FByIdentifier;
  std::unordered_map<std::string, TKeySet> FByPlacer;
  std::unordered_map<std::string, TKeySet> FByPlacerDate;
  std::unordered_map<std::int32_t, TKeySet> FByPatient;
  bool FJournalling = false;
  std::vector<std::int32_t> FAddedKeys;
  std::map<std::int32_t, TORXRow> FChangedRows;
};

}  // namespace halyard

// A server table as an in-memory table: opening sends a virtual-table query (VQQ^Q01) with the
// selection criteria and fills the table from the reply's RDF columns and RDT rows; applying
// sends the change log as a master-file update (MFN^Z02), whose MFA replies write server keys,
// creation dates and update numbers back.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "collections/ebClientTable.h"
#include "hl7client/calls/HL7Combo.h"

namespace halyard {

class IRDT;

inline constexpr const char* kOneTablePerMessage =
    "Can only handle one table per messages currently";
inline constexpr const char* kUnexpectedTableReply = "Unexpected table reply from %s: %s";
inline constexpr const char* kChangesPending = "Can not refresh as there are changes pending.";
inline constexpr std::int32_t kChangesPendingCode = 99;
inline constexpr const char* kDatabaseUpdateFailed = "Database Update failed";
inline constexpr const char* kUnknownUpdateStatus = "Unknown UpdateStatus";
inline constexpr const char* kApplyUpdatesFailed =
    "ApplyUpdates failed on record with PK %s because of %s";
inline constexpr const char* kCouldNotPropagate = "Could not propagate changes into CDS";
inline constexpr const char* kAddDataLocation = "THL7ClientDataSet.TBRtoCDS.AddData";

// The key column of a server table ("GUID_KEY" for a table not in the list; exact names).
std::string KeyFieldForTable(const std::string& tableName);

// A field's value as the text the server takes, and the server's text into the current
// record's field (empty text: null).
std::string FieldToHL7Text(const TClientTable& table, std::int32_t field, const TVariant& value);
void HL7TextToField(TClientTable& table, std::int32_t field, const std::string& text);

struct TSelectionCriterion {
  std::string NameOfField;
  std::string RelationalOperator;
  std::string Value;
  std::string AndOr;
};

class THL7ClientDataSet : public TClientTable {
 public:
  THL7ClientDataSet() = default;

  const std::string& TableName() const { return FTableName; }
  // A name that differs ignoring case closes the table, drops its rows, fields and criteria and
  // takes the name; the same name in other case changes nothing.
  void SetTableName(const std::string& value);
  // Appends a criterion and drops the rows, so the next Open queries again.
  void AddSelectionCriteria(const std::string& nameOfField, const std::string& relationalOperator,
                            const std::string& value, const std::string& andOr);
  // Only the criteria: the rows stay.
  void ClearSelectionCriterias() { FCriteria.clear(); }
  const std::vector<TSelectionCriterion>& SelectionCriteria() const { return FCriteria; }

  bool LoadSegmentStringOnDemand() const { return FLoadSegmentStringOnDemand; }
  // Turning it off with changes pending raises EDBClient "Can not refresh as there are changes
  // pending." (code 99); turning it off on an open table fetches the rows again with their blobs.
  void SetLoadSegmentStringOnDemand(bool value);
  // Fills the blob fields of the current record from the server, not as a change.
  void LoadSegmentString();

  // The query message the next fetch sends.
  void BuildVirtualTableQuery(THL7ComboBase& combo) const;
  // The reply of a query into a packet of the table's fields (or, without fields, the RDF's).
  // Raises EHL7ResponseException "Unexpected table reply from %s: %s" for an RDF type that
  // names no field type, rows before the columns and a reply without columns.
  TClientTablePacket ReadTableReply(THL7ComboBase& reply);

 protected:
  void FetchRecords() override;
  void SendUpdates(std::int32_t maxErrors) override;
  void Refetch() override;

 private:
  [[noreturn]] void RaiseUnexpected(const std::string& reason) const;

  std::string FTableName;
  std::vector<TSelectionCriterion> FCriteria;
  bool FLoadSegmentStringOnDemand = false;
};

// The master-file update of a table's change log.
class TMFNDataset : public THL7Combo {
 public:
  using THL7Combo::THL7Combo;

  // Sends the log as one MFN^Z02 (nothing without changes), writes the MFA replies back and
  // merges the log; true. A failure raises and leaves the table and its log as they were.
  bool ApplyUpdates(TClientTable& dataSet, const std::string& tableName, std::int32_t maxErrors);
  // An ERR raises what it describes; an MFA whose MFA-4 is not "S" raises EHL7FailedMethod
  // "Database Update failed : <text>".
  void CheckForErrors() override;

 private:
  // The key text each record was sent under (integers in canonical form) to its record.
  using TSentKeys = std::unordered_map<std::string, std::int32_t>;
  static TSentKeys SentKeys(const TClientTable& dataSet, std::int32_t keyField);
  void BuildUpdateHeader(const std::string& tableName);
  void ApplyReply(TClientTable& dataSet, std::int32_t keyField, const TSentKeys& sentKeys,
                  const TRef<IInterface>& mfa);

  std::string FErrorText;
  std::int32_t FMaxErrors = 0;
};

}  // namespace halyard

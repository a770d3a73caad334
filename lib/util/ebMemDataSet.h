// The small data-set vocabulary that settings loaders fill (insert, set fields as text, post or
// cancel) and an in-memory table of text fields that implements it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "util/UtilExceptions.h"

namespace halyard {

// The part of a data set that code outside the database layer writes records through.
class TebDataSet {
 public:
  virtual ~TebDataSet();

  virtual int FieldCount() const = 0;
  // Starts a new, empty record before the current one (at the start of an empty set); after
  // Post it is the current record. A record still pending is posted first.
  virtual void Insert() = 0;
  // Sets field `index` (0-based) of the pending record.
  virtual void SetFieldAsString(int index, std::string_view value) = 0;
  // Stores the pending record.
  virtual void Post() = 0;
  // Drops the pending record; does nothing when there is none.
  virtual void Cancel() = 0;
};

// Rows of text fields held in memory, with the field names fixed when it is made.
class TebMemDataSet : public TebDataSet {
 public:
  explicit TebMemDataSet(std::vector<std::string> fieldNames);

  int FieldCount() const override { return static_cast<int>(FFieldNames.size()); }
  void Insert() override;
  // Raises EebDataSetError when no record is pending or `index` is outside the fields.
  void SetFieldAsString(int index, std::string_view value) override;
  // Raises EebDataSetError when no record is pending.
  void Post() override;
  void Cancel() override;

  const std::string& FieldName(int index) const;
  // -1 when there is no field of that name (compared without regard to case).
  int FieldIndex(std::string_view name) const;
  int RecordCount() const { return static_cast<int>(FRecords.size()); }
  // 0-based index of the current record, -1 for an empty set.
  int CurrentRecord() const { return FCurrent; }
  bool Inserting() const { return FInserting; }
  // The stored value; raises EebDataSetError outside the records or fields.
  const std::string& Value(int record, int field) const;
  const std::string& Value(int record, std::string_view fieldName) const;

 protected:
  // The pending record, for descendants that check it before posting.
  const std::vector<std::string>& PendingRecord() const { return FPending; }

 private:
  void CheckField(int index) const;

  std::vector<std::string> FFieldNames;
  std::vector<std::vector<std::string>> FRecords;
  std::vector<std::string> FPending;
  bool FInserting = false;
  int FCurrent = -1;
};

}  // namespace halyard

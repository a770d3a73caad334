// An in-memory table in the manner of the class library's client dataset: field definitions,
// rows of variant values with a current record, insert, edit, post and delete, a change log that
// can be switched off with each changed row's status and original values, search by value,
// merging of the log, and the whole content as an exchangeable packet. Opening without data,
// applying changes and refreshing call virtual steps that a subclass binds to a data source.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Variant.h"

namespace halyard {

enum class TFieldType : std::int32_t {
#define HALYARD_FIELD_TYPE(Name, Storage) Name,
#include "collections/ClientTableFieldTypes.def"
#undef HALYARD_FIELD_TYPE
};

enum class TFieldStorage { None, Text, Integer, Float, Boolean, Date, Time, DateTime, Bytes };

// "ftString" for TFieldType::ftString.
const char* FieldTypeName(TFieldType type);
// False for a name that is no field type (compared exactly).
bool TryFieldTypeFromName(std::string_view name, TFieldType& type);
TFieldStorage FieldTypeStorage(TFieldType type);
// A value of a field of `type` as text: "" for null, "True"/"False", dates and numbers in the
// fixed profile, text and bytes as they are.
std::string VariantAsString(const TVariant& value, TFieldType type);

struct TFieldDef {
  std::string Name;
  TFieldType DataType = TFieldType::ftWideString;
  std::int32_t Size = 0;
};

enum class TUpdateStatus { usUnmodified, usModified, usInserted, usDeleted };
enum class TClientTableState { dsInactive, dsBrowse, dsEdit, dsInsert };

// One row of the change log: a modified row's original values beside its current ones, an
// inserted row's values, a deleted row's values when it was deleted.
struct TDeltaRecord {
  TUpdateStatus Status = TUpdateStatus::usUnmodified;
  std::vector<TVariant> Original;
  std::vector<TVariant> Current;
  // Per field: the current value differs from the original (modified rows only).
  std::vector<bool> Changed;
};

// The whole content: field definitions, rows with their status and the deleted rows of the log.
struct TClientTableRow {
  std::vector<TVariant> Values;
  std::vector<TVariant> Original;
  TUpdateStatus Status = TUpdateStatus::usUnmodified;
  std::uint64_t ChangeOrder = 0;
};
struct TClientTablePacket {
  std::vector<TFieldDef> FieldDefs;
  std::vector<TClientTableRow> Rows;
  std::vector<TClientTableRow> Deleted;
  std::uint64_t NextChange = 1;
};

// Null values are TVariant kind varNull. Misuse (no such field, a record operation in the wrong
// state, a value its field cannot take) raises EClientTableError, or the conversion's
// EConvertError.
class TClientTable {
 public:
  TClientTable();
  virtual ~TClientTable();
  TClientTable(const TClientTable&) = delete;
  TClientTable& operator=(const TClientTable&) = delete;

  // ---- Field definitions (changed only while closed)
  const std::vector<TFieldDef>& FieldDefs() const { return FData.FieldDefs; }
  void AddFieldDef(const std::string& name, TFieldType type, std::int32_t size = 0);
  void ClearFieldDefs();
  std::int32_t FieldCount() const { return static_cast<std::int32_t>(FData.FieldDefs.size()); }
  // -1 when there is no field of that name (any case).
  std::int32_t FindField(std::string_view name) const;
  // Raises "Field '<name>' not found".
  std::int32_t FieldIndex(std::string_view name) const;

  // ---- Opening and data
  bool Active() const { return FState != TClientTableState::dsInactive; }
  TClientTableState State() const { return FState; }
  bool HasData() const { return FHasData; }
  // Without data, FetchRecords first.
  void Open();
  // Keeps the rows for the next Open; a pending record is cancelled.
  void Close();
  // An empty table of the field definitions, open.
  void CreateDataSet();
  // Closes and drops the rows and the log: the next Open fetches again.
  void SetDataNull();
  const TClientTablePacket& Data() const { return FData; }
  // Takes the packet as the content, open.
  void SetData(TClientTablePacket packet);
  void ApplyUpdates(std::int32_t maxErrors);
  // Re-reads the content through Refetch; refused while the log holds changes.
  void Refresh();

  // ---- Records
  std::int32_t RecordCount() const { return static_cast<std::int32_t>(FData.Rows.size()); }
  // 0-based; -1 on an empty table.
  std::int32_t RecNo() const { return FRecNo; }
  void SetRecNo(std::int32_t recNo);
  void First();
  void Next();
  bool Eof() const { return FEof; }
  // A new record after the last; Post stores it.
  void Append();
  void Edit();
  void Post();
  void Cancel();
  void Delete();
  // The current record's value (the pending one while editing or inserting).
  const TVariant& Value(std::int32_t field) const;
  void SetValue(std::int32_t field, TVariant value);
  bool IsNull(std::int32_t field) const;
  // The value as text by its field's type ("" for null; "True"/"False"; dates in the fixed
  // profile; bytes as they are).
  std::string AsString(std::int32_t field) const;
  // Empty text gives null for every type but text; others are converted by the field's type.
  void SetAsString(std::int32_t field, std::string_view text);
  const TVariant& RowValue(std::int32_t record, std::int32_t field) const;
  // The first record whose field reads as `text` (AsString), or -1.
  std::int32_t Locate(std::int32_t field, std::string_view text) const;

  // ---- The change log
  bool LogChanges() const { return FLogChanges; }
  void SetLogChanges(bool value) { FLogChanges = value; }
  // Changed, inserted and deleted rows.
  std::int32_t ChangeCount() const;
  // In the order the rows were first changed.
  std::vector<TDeltaRecord> Delta() const;
  void MergeChangeLog();

  // ---- Events around the steps
  std::function<void()> BeforeGetRecords, AfterGetRecords, BeforeApplyUpdates, AfterApplyUpdates;

 protected:
  // Opening without data: fills the table (here: CreateDataSet).
  virtual void FetchRecords();
  // Applying: sends the log (here: merges it).
  virtual void SendUpdates(std::int32_t maxErrors);
  // Refreshing (here: nothing).
  virtual void Refetch();

 private:
  void CheckActive() const;
  void CheckField(std::int32_t field) const;
  TVariant ValueFromText(std::int32_t field, std::string_view text) const;

  TClientTablePacket FData;
  std::vector<TVariant> FBuffer;
  TClientTableState FState = TClientTableState::dsInactive;
  std::int32_t FRecNo = -1;
  bool FEof = true;
  bool FHasData = false;
  bool FLogChanges = true;
};

}  // namespace halyard

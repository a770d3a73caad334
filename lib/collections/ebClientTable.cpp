// The in-memory client table.
#include "collections/ebClientTable.h"

#include <algorithm>
#include <cstring>

#include "collections/CollectionsExceptions.h"
#include "core/DateUtils.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"

namespace halyard {
namespace {

struct TFieldTypeRow {
  const char* Name;
  TFieldStorage Storage;
};

constexpr TFieldTypeRow kFieldTypes[] = {
#define HALYARD_FIELD_TYPE(Name, Storage) {#Name, TFieldStorage::Storage},
#include "collections/ClientTableFieldTypes.def"
#undef HALYARD_FIELD_TYPE
};

TVariant Null() { return TVariant::OfKind(varNull); }

bool SameValue(const TVariant& a, const TVariant& b) {
  if (a.VType != b.VType) return false;
  return a.Int == b.Int && a.Float == b.Float && a.Text == b.Text;
}

}  // namespace

const char* FieldTypeName(TFieldType type) {
  const auto index = static_cast<std::size_t>(type);
  return index < std::size(kFieldTypes) ? kFieldTypes[index].Name : "ftUnknown";
}

bool TryFieldTypeFromName(std::string_view name, TFieldType& type) {
  for (std::size_t index = 0; index < std::size(kFieldTypes); ++index) {
    if (name == kFieldTypes[index].Name) {
      type = static_cast<TFieldType>(index);
      return true;
    }
  }
  return false;
}

TFieldStorage FieldTypeStorage(TFieldType type) {
  const auto index = static_cast<std::size_t>(type);
  return index < std::size(kFieldTypes) ? kFieldTypes[index].Storage : TFieldStorage::None;
}

TClientTable::TClientTable() = default;
TClientTable::~TClientTable() = default;

// ---------------------------------------------------------------------------------------------
// Field definitions

void TClientTable::AddFieldDef(const std::string& name, TFieldType type, std::int32_t size) {
  if (Active()) throw EClientTableError("Cannot change the fields of an open table");
  if (FieldTypeStorage(type) == TFieldStorage::None)
    throw EClientTableError(Format("Field type %s is not supported", {FieldTypeName(type)}));
  if (FindField(name) >= 0) throw EClientTableError(Format("Duplicate field name '%s'", {name}));
  FData.FieldDefs.push_back({name, type, size});
}

void TClientTable::ClearFieldDefs() {
  if (Active()) throw EClientTableError("Cannot change the fields of an open table");
  FData.FieldDefs.clear();
}

std::int32_t TClientTable::FindField(std::string_view name) const {
  for (std::size_t index = 0; index < FData.FieldDefs.size(); ++index)
    if (SameText(FData.FieldDefs[index].Name, name)) return static_cast<std::int32_t>(index);
  return -1;
}

std::int32_t TClientTable::FieldIndex(std::string_view name) const {
  const std::int32_t index = FindField(name);
  if (index < 0) throw EClientTableError(Format("Field '%s' not found", {std::string(name)}));
  return index;
}

// ---------------------------------------------------------------------------------------------
// Opening and data

void TClientTable::Open() {
  if (Active()) return;
  if (!FHasData) {
    FetchRecords();
    if (!FHasData) CreateDataSet();
  }
  FState = TClientTableState::dsBrowse;
  First();
}

void TClientTable::Close() {
  FBuffer.clear();
  FState = TClientTableState::dsInactive;
}

void TClientTable::CreateDataSet() {
  FData.Rows.clear();
  FData.Deleted.clear();
  FHasData = true;
  FState = TClientTableState::dsBrowse;
  First();
}

void TClientTable::SetDataNull() {
  Close();
  FData.Rows.clear();
  FData.Deleted.clear();
  FHasData = false;
  FRecNo = -1;
  FEof = true;
}

void TClientTable::SetData(TClientTablePacket packet) {
  for (const TFieldDef& def : packet.FieldDefs)
    if (FieldTypeStorage(def.DataType) == TFieldStorage::None)
      throw EClientTableError(Format("Field type %s is not supported", {FieldTypeName(def.DataType)}));
  const std::int32_t recNo = FRecNo;
  FData = std::move(packet);
  FBuffer.clear();
  FHasData = true;
  FState = TClientTableState::dsBrowse;
  FRecNo = RecordCount() == 0 ? -1 : std::clamp(recNo, 0, RecordCount() - 1);
  FEof = RecordCount() == 0;
}

void TClientTable::ApplyUpdates(std::int32_t maxErrors) {
  CheckActive();
  if (FState != TClientTableState::dsBrowse) Post();
  SendUpdates(maxErrors);
}

void TClientTable::Refresh() {
  CheckActive();
  if (ChangeCount() > 0) throw EClientTableError("Must apply updates before refreshing data");
  Refetch();
}

void TClientTable::FetchRecords() { CreateDataSet(); }
void TClientTable::SendUpdates(std::int32_t) { MergeChangeLog(); }
void TClientTable::Refetch() {}

// ---------------------------------------------------------------------------------------------
// Records

void TClientTable::CheckActive() const {
  if (!Active()) throw EClientTableError("Cannot perform this operation on a closed dataset");
}

void TClientTable::CheckField(std::int32_t field) const {
  if (field < 0 || field >= FieldCount())
    throw EClientTableError(Format("Field index %d out of range", {field}));
}

void TClientTable::SetRecNo(std::int32_t recNo) {
  CheckActive();
  if (FState != TClientTableState::dsBrowse) Post();
  if (recNo < 0 || recNo >= RecordCount())
    throw EClientTableError(Format("Record %d out of range", {recNo}));
  FRecNo = recNo;
  FEof = false;
}

void TClientTable::First() {
  FRecNo = RecordCount() == 0 ? -1 : 0;
  FEof = RecordCount() == 0;
}

void TClientTable::Next() {
  if (FRecNo + 1 < RecordCount())
    ++FRecNo;
  else
    FEof = true;
}

void TClientTable::Append() {
  CheckActive();
  if (FState != TClientTableState::dsBrowse) Post();
  FBuffer.assign(FData.FieldDefs.size(), Null());
  FState = TClientTableState::dsInsert;
}

void TClientTable::Edit() {
  CheckActive();
  if (FState != TClientTableState::dsBrowse) return;
  if (FRecNo < 0) throw EClientTableError("Cannot edit an empty dataset");
  FBuffer = FData.Rows[static_cast<std::size_t>(FRecNo)].Values;
  FState = TClientTableState::dsEdit;
}

void TClientTable::Post() {
  if (FState == TClientTableState::dsInsert) {
    TClientTableRow row;
    row.Values = std::move(FBuffer);
    if (FLogChanges) {
      row.Status = TUpdateStatus::usInserted;
      row.ChangeOrder = FData.NextChange++;
    }
    FData.Rows.push_back(std::move(row));
    FRecNo = RecordCount() - 1;
    FEof = false;
  } else if (FState == TClientTableState::dsEdit) {
    TClientTableRow& row = FData.Rows[static_cast<std::size_t>(FRecNo)];
    if (FLogChanges && row.Status == TUpdateStatus::usUnmodified) {
      row.Original = row.Values;
      row.Status = TUpdateStatus::usModified;
      row.ChangeOrder = FData.NextChange++;
    }
    row.Values = std::move(FBuffer);
  } else {
    return;
  }
  FBuffer.clear();
  FState = TClientTableState::dsBrowse;
}

void TClientTable::Cancel() {
  if (FState == TClientTableState::dsEdit || FState == TClientTableState::dsInsert) {
    FBuffer.clear();
    FState = TClientTableState::dsBrowse;
  }
}

void TClientTable::Delete() {
  CheckActive();
  if (FState == TClientTableState::dsInsert) {
    Cancel();
    return;
  }
  Cancel();
  if (FRecNo < 0) throw EClientTableError("Cannot delete from an empty dataset");
  auto at = FData.Rows.begin() + FRecNo;
  if (FLogChanges && at->Status != TUpdateStatus::usInserted) {
    TClientTableRow deleted = std::move(*at);
    if (deleted.Status == TUpdateStatus::usModified) deleted.Values = deleted.Original;
    if (deleted.Status == TUpdateStatus::usUnmodified) deleted.ChangeOrder = FData.NextChange++;
    deleted.Status = TUpdateStatus::usDeleted;
    FData.Deleted.push_back(std::move(deleted));
  }
  FData.Rows.erase(at);
  if (FRecNo >= RecordCount()) FRecNo = RecordCount() - 1;
  FEof = RecordCount() == 0;
}

const TVariant& TClientTable::Value(std::int32_t field) const {
  CheckActive();
  CheckField(field);
  if (FState == TClientTableState::dsEdit || FState == TClientTableState::dsInsert)
    return FBuffer[static_cast<std::size_t>(field)];
  if (FRecNo < 0) throw EClientTableError("No current record");
  return FData.Rows[static_cast<std::size_t>(FRecNo)].Values[static_cast<std::size_t>(field)];
}

void TClientTable::SetValue(std::int32_t field, TVariant value) {
  CheckField(field);
  if (FState != TClientTableState::dsEdit && FState != TClientTableState::dsInsert)
    throw EClientTableError("Dataset not in edit or insert mode");
  FBuffer[static_cast<std::size_t>(field)] = std::move(value);
}

bool TClientTable::IsNull(std::int32_t field) const {
  const TVariant& value = Value(field);
  return value.VType == varNull || value.VType == varEmpty;
}

std::string VariantAsString(const TVariant& value, TFieldType type) {
  if (value.VType == varNull || value.VType == varEmpty) return {};
  switch (FieldTypeStorage(type)) {
    case TFieldStorage::Integer:
      return IntToStr(value.Int);
    case TFieldStorage::Float:
      return FloatToStr(value.Float);
    case TFieldStorage::Boolean:
      return value.Int != 0 ? "True" : "False";
    case TFieldStorage::Date:
      return DateToStr(value.Float);
    case TFieldStorage::Time:
      return TimeToStr(value.Float);
    case TFieldStorage::DateTime:
      return DateTimeToStr(value.Float);
    default:
      return value.Text;
  }
}

std::string TClientTable::AsString(std::int32_t field) const {
  return VariantAsString(Value(field), FData.FieldDefs[field].DataType);
}

TVariant TClientTable::ValueFromText(std::int32_t field, std::string_view text) const {
  const TFieldStorage storage = FieldTypeStorage(FData.FieldDefs[field].DataType);
  if (storage == TFieldStorage::Text) return TVariant::OfString(std::string(text));
  if (storage == TFieldStorage::Bytes) {
    TVariant bytes = TVariant::OfKind(varString);
    bytes.Text = std::string(text);
    return bytes;
  }
  if (text.empty()) return Null();
  switch (storage) {
    case TFieldStorage::Integer: {
      TVariant value = TVariant::OfKind(varInt64);
      value.Int = StrToInt64(text);
      return value;
    }
    case TFieldStorage::Float:
      return TVariant::OfDouble(StrToFloat(text));
    case TFieldStorage::Boolean: {
      TVariant value = TVariant::OfKind(varBoolean);
      value.Int = StrToBool(text) ? 1 : 0;
      return value;
    }
    default: {
      TVariant value = TVariant::OfKind(varDate);
      value.Float = StrToDateTime(std::string(text));
      return value;
    }
  }
}

void TClientTable::SetAsString(std::int32_t field, std::string_view text) {
  CheckField(field);
  SetValue(field, ValueFromText(field, text));
}

const TVariant& TClientTable::RowValue(std::int32_t record, std::int32_t field) const {
  CheckField(field);
  if (record < 0 || record >= RecordCount())
    throw EClientTableError(Format("Record %d out of range", {record}));
  return FData.Rows[static_cast<std::size_t>(record)].Values[static_cast<std::size_t>(field)];
}

std::int32_t TClientTable::Locate(std::int32_t field, std::string_view text) const {
  CheckField(field);
  const TFieldType type = FData.FieldDefs[field].DataType;
  for (std::int32_t record = 0; record < RecordCount(); ++record)
    if (VariantAsString(FData.Rows[record].Values[field], type) == text) return record;
  return -1;
}

// ---------------------------------------------------------------------------------------------
// The change log

std::int32_t TClientTable::ChangeCount() const {
  std::int32_t count = static_cast<std::int32_t>(FData.Deleted.size());
  for (const TClientTableRow& row : FData.Rows)
    if (row.Status != TUpdateStatus::usUnmodified) ++count;
  return count;
}

std::vector<TDeltaRecord> TClientTable::Delta() const {
  std::vector<const TClientTableRow*> changed;
  for (const TClientTableRow& row : FData.Rows)
    if (row.Status != TUpdateStatus::usUnmodified) changed.push_back(&row);
  for (const TClientTableRow& row : FData.Deleted) changed.push_back(&row);
  std::sort(changed.begin(), changed.end(),
            [](const TClientTableRow* a, const TClientTableRow* b) {
              return a->ChangeOrder < b->ChangeOrder;
            });
  std::vector<TDeltaRecord> delta;
  for (const TClientTableRow* row : changed) {
    TDeltaRecord record;
    record.Status = row->Status;
    record.Current = row->Values;
    record.Original = row->Status == TUpdateStatus::usModified ? row->Original : row->Values;
    record.Changed.assign(row->Values.size(), false);
    if (row->Status == TUpdateStatus::usModified)
      for (std::size_t field = 0; field < row->Values.size(); ++field)
        record.Changed[field] = !SameValue(row->Original[field], row->Values[field]);
    delta.push_back(std::move(record));
  }
  return delta;
}

void TClientTable::MergeChangeLog() {
  for (TClientTableRow& row : FData.Rows) {
    row.Status = TUpdateStatus::usUnmodified;
    row.Original.clear();
    row.ChangeOrder = 0;
  }
  FData.Deleted.clear();
}

}  // namespace halyard

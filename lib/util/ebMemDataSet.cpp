// The in-memory data set.
#include "util/ebMemDataSet.h"

#include "core/StrCase.h"

namespace halyard {

namespace {

constexpr const char* kNotInserting = "Dataset not in insert mode";
constexpr const char* kFieldIndexError = "Field index out of range";
constexpr const char* kRecordIndexError = "Record index out of range";
constexpr const char* kFieldNotFound = "Field '%s' not found";

}  // namespace

TebDataSet::~TebDataSet() = default;

TebMemDataSet::TebMemDataSet(std::vector<std::string> fieldNames)
    : FFieldNames(std::move(fieldNames)) {}

void TebMemDataSet::Insert() {
  if (FInserting) Post();
  FPending.assign(FFieldNames.size(), std::string());
  FInserting = true;
}

void TebMemDataSet::CheckField(int index) const {
  if (index < 0 || index >= FieldCount()) throw EebDataSetError(kFieldIndexError);
}

void TebMemDataSet::SetFieldAsString(int index, std::string_view value) {
  if (!FInserting) throw EebDataSetError(kNotInserting);
  CheckField(index);
  FPending[static_cast<std::size_t>(index)] = value;
}

void TebMemDataSet::Post() {
  if (!FInserting) throw EebDataSetError(kNotInserting);
  int position = FCurrent < 0 ? 0 : FCurrent;
  FRecords.insert(FRecords.begin() + position, std::move(FPending));
  FPending.clear();
  FInserting = false;
  FCurrent = position;
}

void TebMemDataSet::Cancel() {
  FPending.clear();
  FInserting = false;
}

const std::string& TebMemDataSet::FieldName(int index) const {
  CheckField(index);
  return FFieldNames[static_cast<std::size_t>(index)];
}

int TebMemDataSet::FieldIndex(std::string_view name) const {
  for (int index = 0; index < FieldCount(); ++index)
    if (SameText(FFieldNames[static_cast<std::size_t>(index)], name)) return index;
  return -1;
}

const std::string& TebMemDataSet::Value(int record, int field) const {
  if (record < 0 || record >= RecordCount()) throw EebDataSetError(kRecordIndexError);
  CheckField(field);
  return FRecords[static_cast<std::size_t>(record)][static_cast<std::size_t>(field)];
}

const std::string& TebMemDataSet::Value(int record, std::string_view fieldName) const {
  int field = FieldIndex(fieldName);
  if (field < 0) throw EebDataSetError(std::string_view(kFieldNotFound), {std::string(fieldName)});
  return Value(record, field);
}

}  // namespace halyard

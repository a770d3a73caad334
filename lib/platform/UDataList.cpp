// The list of records of the data model. Cell operations go through the column map; the look-up
// cursor expects the columns in the order they were last used, so filling rows column by column
// finds each column without a search.
#include "platform/UDataList.h"

#include <algorithm>

#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"

namespace halyard {

namespace {

constexpr const char* kNoStringAt = "Failed to retrieve string on index %d for name \"%s\".";
constexpr const char* kNoIntegerAt = "Failed to retrieve integer on index %d for name \"%s\".";
constexpr const char* kNoBooleanAt = "Failed to retrieve boolean on index %d for name \"%s\".";
constexpr const char* kNoExtendedAt = "Failed to retrieve extended on index %d for name \"%s\".";
constexpr const char* kNoDateAt = "Failed to retrieve date on index %d for name \"%s\".";
constexpr const char* kNoDateTimeAt = "Failed to retrieve datetime on index %d for name \"%s\".";
constexpr const char* kNoTimeAt = "Failed to retrieve time on index %d for name \"%s\".";

}  // namespace

TDataList::TDataList() = default;
TDataList::~TDataList() = default;

TRef<IDataList> TDataList::Self() {
  return TRef<IDataList>(static_cast<IDataList*>(this));
}

std::int32_t TDataList::GetCount() {
  return static_cast<std::int32_t>(FList.size());
}

void TDataList::CheckRowIndex(std::int32_t index) const {
  if (index < 0 || index >= static_cast<std::int32_t>(FList.size()))
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

TRef<IData> TDataList::GetItem(std::int32_t index) {
  if (index < 0) CheckRowIndex(index);
  while (index >= GetCount()) New();
  return FList[index];
}

int TDataList::SearchColumn(const std::string& column) const {
  for (std::size_t entry = 0; entry < FIndexList.size(); ++entry)
    if (SameText(FIndexList[entry].Name, column)) return static_cast<int>(entry);
  return -1;
}

int TDataList::FindColumn(const std::string& column) {
  const int mapSize = static_cast<int>(FIndexList.size());
  int found = -1;
  if (FValueIndex < mapSize && SameText(FIndexList[FValueIndex].Name, column))
    found = FValueIndex;
  else
    found = SearchColumn(column);
  if (found < 0) return -1;
  FValueIndex = found + 1;
  if (FValueIndex >= mapSize) FValueIndex = 0;
  return found;
}

std::int32_t TDataList::NextUnusedPosition(const TRef<IData>& row) const {
  std::int32_t next = row->GetCount();
  for (const TColumn& entry : FIndexList) next = std::max(next, entry.Position + 1);
  return next;
}

template <typename T>
bool TDataList::ExistsAs(std::int32_t row, const std::string& column, T& value,
                         bool (*convert)(const std::string&, T&)) {
  const int entry = FindColumn(column);
  if (entry < 0) return false;
  return convert(GetItem(row)->GetItem(FIndexList[entry].Position), value);
}

template <typename T>
T TDataList::GetAs(std::int32_t row, const std::string& column,
                   bool (*convert)(const std::string&, T&), const char* message) {
  T value{};
  if (!ExistsAs(row, column, value, convert)) throw EData(message, {row, column});
  return value;
}

std::string TDataList::GetValue(std::int32_t row, const std::string& column) {
  return GetAs<std::string>(row, column, DataTextAsIs, kNoStringAt);
}
void TDataList::SetValue(std::int32_t row, const std::string& column, const std::string& value) {
  Add(row, column, value);
}
std::int64_t TDataList::GetValueInteger(std::int32_t row, const std::string& column) {
  return GetAs<std::int64_t>(row, column, DataTextToInteger, kNoIntegerAt);
}
void TDataList::SetValueInteger(std::int32_t row, const std::string& column, std::int64_t value) {
  Add(row, column, value);
}
bool TDataList::GetValueBoolean(std::int32_t row, const std::string& column) {
  return GetAs<bool>(row, column, DataTextToBoolean, kNoBooleanAt);
}
void TDataList::SetValueBoolean(std::int32_t row, const std::string& column, bool value) {
  Add(row, column, value);
}
double TDataList::GetValueExtended(std::int32_t row, const std::string& column) {
  return GetAs<double>(row, column, DataTextToExtended, kNoExtendedAt);
}
void TDataList::SetValueExtended(std::int32_t row, const std::string& column, double value) {
  Add(row, column, value);
}
TDateTime TDataList::GetValueDate(std::int32_t row, const std::string& column) {
  return GetAs<TDateTime>(row, column, DataTextToDate, kNoDateAt);
}
void TDataList::SetValueDate(std::int32_t row, const std::string& column, TDateTime value) {
  AddDate(row, column, value);
}
TDateTime TDataList::GetValueDateTime(std::int32_t row, const std::string& column) {
  return GetAs<TDateTime>(row, column, DataTextToDateTime, kNoDateTimeAt);
}
void TDataList::SetValueDateTime(std::int32_t row, const std::string& column, TDateTime value) {
  AddDateTime(row, column, value);
}
TDateTime TDataList::GetValueTime(std::int32_t row, const std::string& column) {
  return GetAs<TDateTime>(row, column, DataTextToTime, kNoTimeAt);
}
void TDataList::SetValueTime(std::int32_t row, const std::string& column, TDateTime value) {
  AddTime(row, column, value);
}

void TDataList::Clear() {
  FList.clear();
  FIndexList.clear();
  FValueIndex = 0;
}

void TDataList::Delete(std::int32_t index) {
  CheckRowIndex(index);
  FList.erase(FList.begin() + index);
}

std::int32_t TDataList::Add(const TRef<IData>& row) {
  HALYARD_ASSERT(row, "Assertion failure");
  FList.push_back(row);
  return GetCount() - 1;
}

TRef<IData> TDataList::New() {
  TRef<IData> row = NewData();
  FList.push_back(row);
  return row;
}

TRef<IData> TDataList::New(const std::string& name) {
  TRef<IData> row = New();
  row->SetName(name);
  return row;
}

TRef<IData> TDataList::New(std::int64_t identifier) {
  TRef<IData> row = New();
  row->SetIdentifier(identifier);
  return row;
}

TRef<IData> TDataList::New(std::string_view nameFormat, const TArgs& nameArgs) {
  return New(Format(nameFormat, nameArgs));
}

bool TDataList::Exists(const std::string& name) {
  return IndexOf(name) >= 0;
}
bool TDataList::Exists(std::int64_t identifier) {
  return IndexOf(identifier) >= 0;
}

bool TDataList::IndexOf(const std::string& name, std::int32_t& index) {
  index = IndexOf(name);
  return index >= 0;
}

std::int32_t TDataList::IndexOf(const std::string& name) {
  for (std::size_t index = 0; index < FList.size(); ++index)
    if (SameText(FList[index]->GetName(), name)) return static_cast<std::int32_t>(index);
  return -1;
}

bool TDataList::IndexOf(std::int64_t identifier, std::int32_t& index) {
  index = IndexOf(identifier);
  return index >= 0;
}

std::int32_t TDataList::IndexOf(std::int64_t identifier) {
  if (identifier < 0) return -1;
  for (std::size_t index = 0; index < FList.size(); ++index)
    if (FList[index]->GetIdentifier() == identifier) return static_cast<std::int32_t>(index);
  return -1;
}

bool TDataList::Find(const std::string& name, TRef<IData>& row) {
  const std::int32_t index = IndexOf(name);
  row = index >= 0 ? FList[index] : TRef<IData>();
  return index >= 0;
}

bool TDataList::Find(std::int64_t identifier, TRef<IData>& row) {
  const std::int32_t index = IndexOf(identifier);
  row = index >= 0 ? FList[index] : TRef<IData>();
  return index >= 0;
}

TRef<IDataListIterator> TDataList::NewIterator() {
  return NewDataListIterator(Self());
}

TRef<IDataList> TDataList::AddIndex(const std::string& column, std::int32_t position) {
  const int entry = SearchColumn(column);
  if (entry >= 0)
    FIndexList[entry].Position = position;
  else
    FIndexList.push_back({column, position});
  return Self();
}

std::int32_t TDataList::AddIndex(const std::string& column) {
  const int entry = FindColumn(column);
  if (entry >= 0) return FIndexList[entry].Position;
  const auto position = static_cast<std::int32_t>(FIndexList.size());
  FIndexList.push_back({column, position});
  return position;
}

TRef<IDataList> TDataList::AddIndex(const std::vector<std::string>& columns) {
  for (const std::string& column : columns) AddIndex(column);
  return Self();
}

TRef<IDataList> TDataList::Add(std::int32_t row, const std::string& column) {
  return Add(row, column, std::string());
}

TRef<IDataList> TDataList::Add(std::int32_t row, const std::string& column,
                               const std::string& value) {
  TRef<IData> record = GetItem(row);
  const int entry = FindColumn(column);
  if (entry >= 0) {
    record->SetItem(FIndexList[entry].Position, value);
  } else {
    // A row shorter than the others must not hand the new column a position that an existing
    // column already uses, or the two columns would read each other's values.
    const std::int32_t position = NextUnusedPosition(record);
    record->SetItem(position, value);
    FIndexList.push_back({column, position});
  }
  return Self();
}

TRef<IDataList> TDataList::Add(std::int32_t row, const std::string& column,
                               std::string_view valueFormat, const TArgs& valueArgs) {
  return Add(row, column, Format(valueFormat, valueArgs));
}

TRef<IDataList> TDataList::Add(std::int32_t row, const std::string& column, std::int64_t value) {
  return Add(row, column, DataIntegerToText(value));
}
TRef<IDataList> TDataList::Add(std::int32_t row, const std::string& column, bool value) {
  return Add(row, column, DataBooleanToText(value));
}
TRef<IDataList> TDataList::Add(std::int32_t row, const std::string& column, double value) {
  return Add(row, column, DataExtendedToText(value));
}
TRef<IDataList> TDataList::AddDate(std::int32_t row, const std::string& column, TDateTime value) {
  return Add(row, column, DataDateToText(value));
}
TRef<IDataList> TDataList::AddDateTime(std::int32_t row, const std::string& column,
                                       TDateTime value) {
  return Add(row, column, DataDateTimeToText(value));
}
TRef<IDataList> TDataList::AddTime(std::int32_t row, const std::string& column, TDateTime value) {
  return Add(row, column, DataTimeToText(value));
}

bool TDataList::Exists(std::int32_t row, const std::string& column, std::string& value) {
  return ExistsAs<std::string>(row, column, value, DataTextAsIs);
}
bool TDataList::Exists(std::int32_t row, const std::string& column, std::int64_t& value) {
  return ExistsAs<std::int64_t>(row, column, value, DataTextToInteger);
}
bool TDataList::Exists(std::int32_t row, const std::string& column, bool& value) {
  return ExistsAs<bool>(row, column, value, DataTextToBoolean);
}
bool TDataList::Exists(std::int32_t row, const std::string& column, double& value) {
  return ExistsAs<double>(row, column, value, DataTextToExtended);
}
bool TDataList::ExistsDate(std::int32_t row, const std::string& column, TDateTime& value) {
  return ExistsAs<TDateTime>(row, column, value, DataTextToDate);
}
bool TDataList::ExistsDateTime(std::int32_t row, const std::string& column, TDateTime& value) {
  return ExistsAs<TDateTime>(row, column, value, DataTextToDateTime);
}
bool TDataList::ExistsTime(std::int32_t row, const std::string& column, TDateTime& value) {
  return ExistsAs<TDateTime>(row, column, value, DataTextToTime);
}

std::string TDataList::Retrieve(std::int32_t row, const std::string& column,
                                const std::string& defaultValue) {
  std::string value;
  return Exists(row, column, value) ? value : defaultValue;
}

std::string TDataList::Retrieve(std::int32_t row, const std::string& column,
                                std::string_view defaultFormat, const TArgs& defaultArgs) {
  return Retrieve(row, column, Format(defaultFormat, defaultArgs));
}

std::int64_t TDataList::Retrieve(std::int32_t row, const std::string& column,
                                 std::int64_t defaultValue) {
  std::int64_t value = 0;
  return Exists(row, column, value) ? value : defaultValue;
}

bool TDataList::Retrieve(std::int32_t row, const std::string& column, bool defaultValue) {
  bool value = false;
  return Exists(row, column, value) ? value : defaultValue;
}

double TDataList::Retrieve(std::int32_t row, const std::string& column, double defaultValue) {
  double value = 0;
  return Exists(row, column, value) ? value : defaultValue;
}

TDateTime TDataList::RetrieveDate(std::int32_t row, const std::string& column,
                                  TDateTime defaultValue) {
  TDateTime value = 0;
  return ExistsDate(row, column, value) ? value : defaultValue;
}

TDateTime TDataList::RetrieveDateTime(std::int32_t row, const std::string& column,
                                      TDateTime defaultValue) {
  TDateTime value = 0;
  return ExistsDateTime(row, column, value) ? value : defaultValue;
}

TDateTime TDataList::RetrieveTime(std::int32_t row, const std::string& column,
                                  TDateTime defaultValue) {
  TDateTime value = 0;
  return ExistsTime(row, column, value) ? value : defaultValue;
}

}  // namespace halyard

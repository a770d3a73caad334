// The record of the data model. Named values are "name=value" lines looked up by the text before
// the first "="; positional values are plain lines in the same list.
#include "platform/UDataImplementation.h"

#include "core/Exception.h"
#include "core/SysUtils.h"

namespace halyard {

namespace {

// Keeps a record's values as lines of text in one string list. Typed writes turn the value into
// text and end in one of the two AddValue methods; typed reads by name end in ExistsAs, which
// finds the line and hands its text to a converter. The read families differ only in how they
// treat a failure: the GetProperty methods raise EData, Exists returns false and Retrieve gives
// the default. Named and positional access share the same lines, so deleting a named value moves
// every later position down by one.
constexpr const char* kNoString = "Failed to retrieve string value with name \"%s\".";
constexpr const char* kNoInteger = "Failed to retrieve integer value with name \"%s\".";
constexpr const char* kNoBoolean = "Failed to retrieve boolean value with name \"%s\".";
constexpr const char* kNoExtended = "Failed to retrieve extended value with name \"%s\".";
constexpr const char* kNoDate = "Failed to retrieve date value with name \"%s\".";
constexpr const char* kNoDateTime = "Failed to retrieve datetime value with name \"%s\".";
constexpr const char* kNoTime = "Failed to retrieve time value with name \"%s\".";

}  // namespace

TData::TData() = default;
TData::~TData() = default;

// Wraps this record in a new reference so that calls can be chained: NewData()->Add("a")->Add("b")
// leaves two lines in a single record.
TRef<IData> TData::Self() {
  return TRef<IData>(static_cast<IData*>(this));
}

std::string TData::GetName() {
  return FName;
}
void TData::SetName(const std::string& value) {
  FName = value;
}
std::int64_t TData::GetIdentifier() {
  return FIdentifier;
}
void TData::SetIdentifier(std::int64_t value) {
  FIdentifier = value;
}
std::int32_t TData::GetCount() {
  return FPropertyList.Count();
}
// Hands out the live list, not a copy. Changes made through it skip the replace-or-delete rules of
// AddValue, and the reference must not outlive the record.
TStringList& TData::GetPropertyList() {
  return FPropertyList;
}

// False has two causes, a missing name or a text that the converter refuses, and `value` keeps its
// content in both. With the line "size=12", DataTextToInteger receives "12" and sets 12, while
// DataTextToBoolean refuses the same text.
template <typename T>
bool TData::ExistsAs(const std::string& name, T& value, bool (*convert)(const std::string&, T&)) {
  const int position = FPropertyList.IndexOfName(name);
  if (position < 0) return false;
  return convert(FPropertyList.ValueFromIndex(position), value);
}

// The strict form of ExistsAs. A missing name and an unconvertible text raise the same message, so
// the caller can't tell them apart; the initial T{} is never returned as a substitute.
template <typename T>
T TData::GetAs(const std::string& name, bool (*convert)(const std::string&, T&),
               const char* message) {
  T value{};
  if (!ExistsAs(name, value, convert)) throw EData(message, {name});
  return value;
}

std::string TData::GetProperty(const std::string& name) {
  return GetAs<std::string>(name, DataTextAsIs, kNoString);
}
void TData::SetProperty(const std::string& name, const std::string& value) {
  Add(name, value);
}
std::int64_t TData::GetPropertyInteger(const std::string& name) {
  return GetAs<std::int64_t>(name, DataTextToInteger, kNoInteger);
}
void TData::SetPropertyInteger(const std::string& name, std::int64_t value) {
  Add(name, value);
}
bool TData::GetPropertyBoolean(const std::string& name) {
  return GetAs<bool>(name, DataTextToBoolean, kNoBoolean);
}
void TData::SetPropertyBoolean(const std::string& name, bool value) {
  Add(name, value);
}
double TData::GetPropertyExtended(const std::string& name) {
  return GetAs<double>(name, DataTextToExtended, kNoExtended);
}
void TData::SetPropertyExtended(const std::string& name, double value) {
  Add(name, value);
}
TDateTime TData::GetPropertyDate(const std::string& name) {
  return GetAs<TDateTime>(name, DataTextToDate, kNoDate);
}
// Dates and times have setters of their own because the value alone doesn't say which of the three
// text forms to store; the matching getter must be used to read it back.
void TData::SetPropertyDate(const std::string& name, TDateTime value) {
  AddDate(name, value);
}
TDateTime TData::GetPropertyDateTime(const std::string& name) {
  return GetAs<TDateTime>(name, DataTextToDateTime, kNoDateTime);
}
void TData::SetPropertyDateTime(const std::string& name, TDateTime value) {
  AddDateTime(name, value);
}
TDateTime TData::GetPropertyTime(const std::string& name) {
  return GetAs<TDateTime>(name, DataTextToTime, kNoTime);
}
void TData::SetPropertyTime(const std::string& name, TDateTime value) {
  AddTime(name, value);
}

std::string TData::GetNames(std::int32_t index) {
  return FPropertyList.Names(index);
}
std::string TData::GetValue(std::int32_t index) {
  return FPropertyList.ValueFromIndex(index);
}

// Grows the list so that `index` is valid: with 2 lines, index 4 adds three empty ones and the
// count becomes 5. GetItem relies on this too, so even a read can change GetCount.
void TData::EnsureLine(std::int32_t index) {
  if (index < 0) FPropertyList.Get(index);  // raises the list-index error
  while (index >= FPropertyList.Count()) FPropertyList.Add("");
}

std::string TData::GetItem(std::int32_t index) {
  EnsureLine(index);
  return FPropertyList.Get(index);
}

// Replaces the whole line, including any name in it: putting "b=2" over "a=1" removes the name
// "a".
void TData::SetItem(std::int32_t index, const std::string& value) {
  EnsureLine(index);
  FPropertyList.Put(index, value);
}

// The list is kept after the first call, so later callers share it and see each other's changes.
TRef<IDataList> TData::GetDataList() {
  if (!FDataList) FDataList = NewDataList();
  return FDataList;
}

// The child list is emptied rather than dropped, so references already given out by GetDataList
// still belong to this record. A list that was never asked for isn't created here.
void TData::Clear() {
  FName.clear();
  FIdentifier = -1;
  FPropertyList.Clear();
  if (FDataList) FDataList->Clear();
}

// Appends without looking at the text. A value such as "a=1" therefore becomes a named value, and
// adding it twice gives two lines with the same name, of which the named AddValue changes only the
// one IndexOfName finds.
std::int32_t TData::AddValue(const std::string& value) {
  return FPropertyList.Add(value);
}

TRef<IData> TData::Add(const std::vector<std::string>& values) {
  for (const std::string& value : values) AddValue(value);
  return Self();
}

TRef<IData> TData::Add(const std::vector<std::int64_t>& values) {
  for (std::int64_t value : values) AddValue(DataIntegerToText(value));
  return Self();
}

TRef<IData> TData::Add(const std::string& value) {
  AddValue(value);
  return Self();
}

TRef<IData> TData::Add(std::string_view format, const TArgs& args) {
  AddValue(Format(format, args));
  return Self();
}

TRef<IData> TData::Add(std::int64_t value) {
  return Add(DataIntegerToText(value));
}
TRef<IData> TData::Add(bool value) {
  return Add(DataBooleanToText(value));
}
TRef<IData> TData::Add(double value) {
  return Add(DataExtendedToText(value));
}
TRef<IData> TData::AddDate(TDateTime value) {
  return Add(DataDateToText(value));
}
TRef<IData> TData::AddDateTime(TDateTime value) {
  return Add(DataDateTimeToText(value));
}
TRef<IData> TData::AddTime(TDateTime value) {
  return Add(DataTimeToText(value));
}

// The name must hold no "=": "a=b" with value "c" gives the line "a=b=c", whose name is "a", so a
// later look-up of "a=b" misses it. The value may hold one, since only the first "=" divides the
// line. An empty value for a missing name is still appended, as "c=".
std::int32_t TData::AddValue(const std::string& name, const std::string& value) {
  const int position = FPropertyList.IndexOfName(name);
  if (position < 0) return FPropertyList.Add(name + "=" + value);
  // Replacing keeps the spelling of the stored name: "Size=1" set through "size" to "2" becomes
  // "Size=2". After a deletion the returned position is where the line stood; with "a=1" and
  // "b=2", clearing "a" returns 0, which now belongs to "b=2".
  if (value.empty())
    FPropertyList.Delete(position);
  else
    FPropertyList.Put(position, FPropertyList.Names(position) + "=" + value);
  return position;
}

TRef<IData> TData::Add(const std::string& name, const std::string& value) {
  AddValue(name, value);
  return Self();
}

TRef<IData> TData::Add(std::string_view nameFormat, const TArgs& nameArgs,
                       const std::string& value) {
  return Add(Format(nameFormat, nameArgs), value);
}

TRef<IData> TData::Add(const std::string& name, std::string_view valueFormat,
                       const TArgs& valueArgs) {
  return Add(name, Format(valueFormat, valueArgs));
}

TRef<IData> TData::Add(std::string_view nameFormat, const TArgs& nameArgs,
                       std::string_view valueFormat, const TArgs& valueArgs) {
  return Add(Format(nameFormat, nameArgs), Format(valueFormat, valueArgs));
}

TRef<IData> TData::Add(const std::string& name, std::int64_t value) {
  return Add(name, DataIntegerToText(value));
}
TRef<IData> TData::Add(const std::string& name, bool value) {
  return Add(name, DataBooleanToText(value));
}
TRef<IData> TData::Add(const std::string& name, double value) {
  return Add(name, DataExtendedToText(value));
}
TRef<IData> TData::AddDate(const std::string& name, TDateTime value) {
  return Add(name, DataDateToText(value));
}
TRef<IData> TData::AddDateTime(const std::string& name, TDateTime value) {
  return Add(name, DataDateTimeToText(value));
}
TRef<IData> TData::AddTime(const std::string& name, TDateTime value) {
  return Add(name, DataTimeToText(value));
}

// Unlike the typed Exists, this writes its output on failure too: `position` becomes -1.
bool TData::IndexOf(const std::string& name, std::int32_t& position) {
  position = FPropertyList.IndexOfName(name);
  return position >= 0;
}

std::int32_t TData::IndexOf(const std::string& name) {
  return FPropertyList.IndexOfName(name);
}
// Looks at the name only. With "size=abc" this is true, though reading "size" as an integer
// through the typed Exists is false.
bool TData::Exists(const std::string& name) {
  return FPropertyList.IndexOfName(name) >= 0;
}

bool TData::Exists(const std::string& name, std::string& value) {
  return ExistsAs<std::string>(name, value, DataTextAsIs);
}
bool TData::Exists(const std::string& name, std::int64_t& value) {
  return ExistsAs<std::int64_t>(name, value, DataTextToInteger);
}
bool TData::Exists(const std::string& name, bool& value) {
  return ExistsAs<bool>(name, value, DataTextToBoolean);
}
bool TData::Exists(const std::string& name, double& value) {
  return ExistsAs<double>(name, value, DataTextToExtended);
}
bool TData::ExistsDate(const std::string& name, TDateTime& value) {
  return ExistsAs<TDateTime>(name, value, DataTextToDate);
}
bool TData::ExistsDateTime(const std::string& name, TDateTime& value) {
  return ExistsAs<TDateTime>(name, value, DataTextToDateTime);
}
bool TData::ExistsTime(const std::string& name, TDateTime& value) {
  return ExistsAs<TDateTime>(name, value, DataTextToTime);
}

// An empty value that is present counts as found: "a=" gives "" and not the default.
std::string TData::Retrieve(const std::string& name, const std::string& defaultValue) {
  std::string value;
  return Exists(name, value) ? value : defaultValue;
}

// The default is formatted before the look-up, so the format and its arguments must be valid even
// when the name is present.
std::string TData::Retrieve(const std::string& name, std::string_view defaultFormat,
                            const TArgs& defaultArgs) {
  return Retrieve(name, Format(defaultFormat, defaultArgs));
}

// The default also stands in for text that doesn't convert, so "size=abc" with default 5 gives 5.
// Use GetPropertyInteger where bad text must be noticed.
std::int64_t TData::Retrieve(const std::string& name, std::int64_t defaultValue) {
  std::int64_t value = 0;
  return Exists(name, value) ? value : defaultValue;
}

bool TData::Retrieve(const std::string& name, bool defaultValue) {
  bool value = false;
  return Exists(name, value) ? value : defaultValue;
}

double TData::Retrieve(const std::string& name, double defaultValue) {
  double value = 0;
  return Exists(name, value) ? value : defaultValue;
}

// The caller chooses the reader by method name, as the three date and time forms share the type
// TDateTime.
TDateTime TData::RetrieveDate(const std::string& name, TDateTime defaultValue) {
  TDateTime value = 0;
  return ExistsDate(name, value) ? value : defaultValue;
}

TDateTime TData::RetrieveDateTime(const std::string& name, TDateTime defaultValue) {
  TDateTime value = 0;
  return ExistsDateTime(name, value) ? value : defaultValue;
}

TDateTime TData::RetrieveTime(const std::string& name, TDateTime defaultValue) {
  TDateTime value = 0;
  return ExistsTime(name, value) ? value : defaultValue;
}

// Asking can grow the record, because GetItem appends missing lines: on an empty record
// IsProperty(2) returns false and leaves three empty lines. The "=" may stand anywhere, so "=x"
// counts as well.
bool TData::IsProperty(std::int32_t index) {
  return GetItem(index).find('=') != std::string::npos;
}

}  // namespace halyard

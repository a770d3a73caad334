// A small in-memory record model whose values are all held as text: one record (IData), an
// ordered list of records with named columns (IDataList) and a forward iterator over such a list.
// Typed values are stored in fixed text forms and parsed back when read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/DateUtils.h"
#include "core/StringList.h"
#include "core/VarRec.h"
#include "core/ebInterface.h"
#include "platform/PlatformExceptions.h"

namespace halyard {

class IDataList;
class IDataListIterator;

// One record: a name, a 64-bit identifier, an ordered list of value lines and a child list made
// on first use. A positional value is a plain line; a named value is a line "name=value" (names
// compared without regard to ASCII case). Operations returning IData return the record itself.
class IData : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{D8F2632D-6D98-4AFD-AAC4-B70C186B7F7F}";

  virtual std::string GetName() = 0;
  virtual void SetName(const std::string& value) = 0;
  virtual std::int64_t GetIdentifier() = 0;
  virtual void SetIdentifier(std::int64_t value) = 0;
  // Number of value lines, positional and named.
  virtual std::int32_t GetCount() = 0;
  // The value lines themselves.
  virtual TStringList& GetPropertyList() = 0;

  // Named values. A getter raises EData when the name is missing or its text does not convert;
  // a setter is Add (name, value) of the same type.
  virtual std::string GetProperty(const std::string& name) = 0;
  virtual void SetProperty(const std::string& name, const std::string& value) = 0;
  virtual std::int64_t GetPropertyInteger(const std::string& name) = 0;
  virtual void SetPropertyInteger(const std::string& name, std::int64_t value) = 0;
  virtual bool GetPropertyBoolean(const std::string& name) = 0;
  virtual void SetPropertyBoolean(const std::string& name, bool value) = 0;
  virtual double GetPropertyExtended(const std::string& name) = 0;
  virtual void SetPropertyExtended(const std::string& name, double value) = 0;
  virtual TDateTime GetPropertyDate(const std::string& name) = 0;
  virtual void SetPropertyDate(const std::string& name, TDateTime value) = 0;
  virtual TDateTime GetPropertyDateTime(const std::string& name) = 0;
  virtual void SetPropertyDateTime(const std::string& name, TDateTime value) = 0;
  virtual TDateTime GetPropertyTime(const std::string& name) = 0;
  virtual void SetPropertyTime(const std::string& name, TDateTime value) = 0;

  // By position. GetNames raises EListError outside the lines, GetValue too past the end (a
  // negative index gives ""); GetItem and SetItem first append empty lines up to `index` (a
  // negative index raises EListError).
  virtual std::string GetNames(std::int32_t index) = 0;
  virtual std::string GetValue(std::int32_t index) = 0;
  virtual std::string GetItem(std::int32_t index) = 0;
  virtual void SetItem(std::int32_t index, const std::string& value) = 0;

  virtual TRef<IDataList> GetDataList() = 0;
  // Name empty, identifier -1, no lines; the child list, when made, is cleared.
  virtual void Clear() = 0;

  // Positional values, appended in order. AddValue returns the new line's position.
  virtual std::int32_t AddValue(const std::string& value) = 0;
  virtual TRef<IData> Add(const std::vector<std::string>& values) = 0;
  virtual TRef<IData> Add(const std::vector<std::int64_t>& values) = 0;
  virtual TRef<IData> Add(const std::string& value) = 0;
  virtual TRef<IData> Add(std::string_view format, const TArgs& args) = 0;
  virtual TRef<IData> Add(std::int64_t value) = 0;
  virtual TRef<IData> Add(bool value) = 0;
  virtual TRef<IData> Add(double value) = 0;
  virtual TRef<IData> AddDate(TDateTime value) = 0;
  virtual TRef<IData> AddDateTime(TDateTime value) = 0;
  virtual TRef<IData> AddTime(TDateTime value) = 0;

  // Named values: a missing name appends "name=value"; a present one has its value replaced, or
  // its line deleted when the new value is empty. AddValue returns the line's position.
  virtual std::int32_t AddValue(const std::string& name, const std::string& value) = 0;
  virtual TRef<IData> Add(const std::string& name, const std::string& value) = 0;
  virtual TRef<IData> Add(std::string_view nameFormat, const TArgs& nameArgs,
                          const std::string& value) = 0;
  virtual TRef<IData> Add(const std::string& name, std::string_view valueFormat,
                          const TArgs& valueArgs) = 0;
  virtual TRef<IData> Add(std::string_view nameFormat, const TArgs& nameArgs,
                          std::string_view valueFormat, const TArgs& valueArgs) = 0;
  virtual TRef<IData> Add(const std::string& name, std::int64_t value) = 0;
  virtual TRef<IData> Add(const std::string& name, bool value) = 0;
  virtual TRef<IData> Add(const std::string& name, double value) = 0;
  virtual TRef<IData> AddDate(const std::string& name, TDateTime value) = 0;
  virtual TRef<IData> AddDateTime(const std::string& name, TDateTime value) = 0;
  virtual TRef<IData> AddTime(const std::string& name, TDateTime value) = 0;

  virtual bool IndexOf(const std::string& name, std::int32_t& position) = 0;
  // The line's position, or -1.
  virtual std::int32_t IndexOf(const std::string& name) = 0;
  virtual bool Exists(const std::string& name) = 0;

  // True when the name is present and its value converts; `value` is set only then.
  virtual bool Exists(const std::string& name, std::string& value) = 0;
  virtual bool Exists(const std::string& name, std::int64_t& value) = 0;
  virtual bool Exists(const std::string& name, bool& value) = 0;
  virtual bool Exists(const std::string& name, double& value) = 0;
  virtual bool ExistsDate(const std::string& name, TDateTime& value) = 0;
  virtual bool ExistsDateTime(const std::string& name, TDateTime& value) = 0;
  virtual bool ExistsTime(const std::string& name, TDateTime& value) = 0;

  // The converted value, or the default when Exists of that type is false.
  virtual std::string Retrieve(const std::string& name, const std::string& defaultValue) = 0;
  virtual std::string Retrieve(const std::string& name, std::string_view defaultFormat,
                               const TArgs& defaultArgs) = 0;
  virtual std::int64_t Retrieve(const std::string& name, std::int64_t defaultValue) = 0;
  virtual bool Retrieve(const std::string& name, bool defaultValue) = 0;
  virtual double Retrieve(const std::string& name, double defaultValue) = 0;
  virtual TDateTime RetrieveDate(const std::string& name, TDateTime defaultValue) = 0;
  virtual TDateTime RetrieveDateTime(const std::string& name, TDateTime defaultValue) = 0;
  virtual TDateTime RetrieveTime(const std::string& name, TDateTime defaultValue) = 0;

  // True when the line at `index` (appended when missing) holds "=".
  virtual bool IsProperty(std::int32_t index) = 0;

  // A literal text or an int would otherwise pick the Boolean or be ambiguous between the
  // numeric overloads.
  TRef<IData> Add(const char* value) { return Add(std::string(value)); }
  TRef<IData> Add(int value) { return Add(static_cast<std::int64_t>(value)); }
  TRef<IData> Add(const std::string& name, const char* value) {
    return Add(name, std::string(value));
  }
  TRef<IData> Add(const std::string& name, int value) {
    return Add(name, static_cast<std::int64_t>(value));
  }
  std::string Retrieve(const std::string& name, const char* defaultValue) {
    return Retrieve(name, std::string(defaultValue));
  }
  std::int64_t Retrieve(const std::string& name, int defaultValue) {
    return Retrieve(name, static_cast<std::int64_t>(defaultValue));
  }
};

// An ordered list of records whose columns are addressed by name. A column maps to one value
// position shared by every row; cell operations fetch (and make) the rows they address.
// Operations returning IDataList return the list itself.
class IDataList : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{363A4C8F-86A6-4338-B8B1-0D99857FD5E6}";

  virtual std::int32_t GetCount() = 0;
  // The row, after appending empty rows up to `index`; a negative index raises EListError.
  virtual TRef<IData> GetItem(std::int32_t index) = 0;

  // Cells. A getter raises EData when the column is unknown or the text does not convert; a
  // setter is Add (row, column, value) of that type.
  virtual std::string GetValue(std::int32_t row, const std::string& column) = 0;
  virtual void SetValue(std::int32_t row, const std::string& column, const std::string& value) = 0;
  virtual std::int64_t GetValueInteger(std::int32_t row, const std::string& column) = 0;
  virtual void SetValueInteger(std::int32_t row, const std::string& column, std::int64_t value) = 0;
  virtual bool GetValueBoolean(std::int32_t row, const std::string& column) = 0;
  virtual void SetValueBoolean(std::int32_t row, const std::string& column, bool value) = 0;
  virtual double GetValueExtended(std::int32_t row, const std::string& column) = 0;
  virtual void SetValueExtended(std::int32_t row, const std::string& column, double value) = 0;
  virtual TDateTime GetValueDate(std::int32_t row, const std::string& column) = 0;
  virtual void SetValueDate(std::int32_t row, const std::string& column, TDateTime value) = 0;
  virtual TDateTime GetValueDateTime(std::int32_t row, const std::string& column) = 0;
  virtual void SetValueDateTime(std::int32_t row, const std::string& column, TDateTime value) = 0;
  virtual TDateTime GetValueTime(std::int32_t row, const std::string& column) = 0;
  virtual void SetValueTime(std::int32_t row, const std::string& column, TDateTime value) = 0;

  // Rows, column map and look-up cursor.
  virtual void Clear() = 0;
  // A missing row raises EListError.
  virtual void Delete(std::int32_t index) = 0;
  // Appends the row and returns its index.
  virtual std::int32_t Add(const TRef<IData>& row) = 0;

  // Append a new empty row and return it.
  virtual TRef<IData> New() = 0;
  virtual TRef<IData> New(const std::string& name) = 0;
  virtual TRef<IData> New(std::int64_t identifier) = 0;

  // Row look-up from the first row: names compared without regard to ASCII case; a negative
  // identifier never matches.
  virtual bool Exists(const std::string& name) = 0;
  virtual bool Exists(std::int64_t identifier) = 0;
  virtual bool IndexOf(const std::string& name, std::int32_t& index) = 0;
  virtual std::int32_t IndexOf(const std::string& name) = 0;
  virtual bool IndexOf(std::int64_t identifier, std::int32_t& index) = 0;
  virtual std::int32_t IndexOf(std::int64_t identifier) = 0;
  // `row` is null when nothing matches.
  virtual bool Find(const std::string& name, TRef<IData>& row) = 0;
  virtual bool Find(std::int64_t identifier, TRef<IData>& row) = 0;

  virtual TRef<IDataListIterator> NewIterator() = 0;

  // Column map: sets the column's position (adding the column when missing).
  virtual TRef<IDataList> AddIndex(const std::string& column, std::int32_t position) = 0;
  // The column's position; a missing column is appended with its place in the map as position.
  virtual std::int32_t AddIndex(const std::string& column) = 0;
  virtual TRef<IDataList> AddIndex(const std::vector<std::string>& columns) = 0;

  // Cell writes; the row is made when missing, a new column gets the next unused position.
  virtual TRef<IDataList> Add(std::int32_t row, const std::string& column) = 0;
  virtual TRef<IDataList> Add(std::int32_t row, const std::string& column,
                              const std::string& value) = 0;
  virtual TRef<IDataList> Add(std::int32_t row, const std::string& column,
                              std::string_view valueFormat, const TArgs& valueArgs) = 0;
  virtual TRef<IDataList> Add(std::int32_t row, const std::string& column, std::int64_t value) = 0;
  virtual TRef<IDataList> Add(std::int32_t row, const std::string& column, bool value) = 0;
  virtual TRef<IDataList> Add(std::int32_t row, const std::string& column, double value) = 0;
  virtual TRef<IDataList> AddDate(std::int32_t row, const std::string& column, TDateTime value) = 0;
  virtual TRef<IDataList> AddDateTime(std::int32_t row, const std::string& column,
                                      TDateTime value) = 0;
  virtual TRef<IDataList> AddTime(std::int32_t row, const std::string& column, TDateTime value) = 0;

  // Cell reads: false for an unknown column (no row is touched) or a text that does not
  // convert; otherwise the row is made when missing and `value` is set.
  virtual bool Exists(std::int32_t row, const std::string& column, std::string& value) = 0;
  virtual bool Exists(std::int32_t row, const std::string& column, std::int64_t& value) = 0;
  virtual bool Exists(std::int32_t row, const std::string& column, bool& value) = 0;
  virtual bool Exists(std::int32_t row, const std::string& column, double& value) = 0;
  virtual bool ExistsDate(std::int32_t row, const std::string& column, TDateTime& value) = 0;
  virtual bool ExistsDateTime(std::int32_t row, const std::string& column, TDateTime& value) = 0;
  virtual bool ExistsTime(std::int32_t row, const std::string& column, TDateTime& value) = 0;

  virtual std::string Retrieve(std::int32_t row, const std::string& column,
                               const std::string& defaultValue) = 0;
  virtual std::string Retrieve(std::int32_t row, const std::string& column,
                               std::string_view defaultFormat, const TArgs& defaultArgs) = 0;
  virtual std::int64_t Retrieve(std::int32_t row, const std::string& column,
                                std::int64_t defaultValue) = 0;
  virtual bool Retrieve(std::int32_t row, const std::string& column, bool defaultValue) = 0;
  virtual double Retrieve(std::int32_t row, const std::string& column, double defaultValue) = 0;
  virtual TDateTime RetrieveDate(std::int32_t row, const std::string& column,
                                 TDateTime defaultValue) = 0;
  virtual TDateTime RetrieveDateTime(std::int32_t row, const std::string& column,
                                     TDateTime defaultValue) = 0;
  virtual TDateTime RetrieveTime(std::int32_t row, const std::string& column,
                                 TDateTime defaultValue) = 0;

  // See IData: keeps literal texts and ints away from the Boolean overloads.
  TRef<IDataList> Add(std::int32_t row, const std::string& column, const char* value) {
    return Add(row, column, std::string(value));
  }
  TRef<IDataList> Add(std::int32_t row, const std::string& column, int value) {
    return Add(row, column, static_cast<std::int64_t>(value));
  }
  std::string Retrieve(std::int32_t row, const std::string& column, const char* defaultValue) {
    return Retrieve(row, column, std::string(defaultValue));
  }
  std::int64_t Retrieve(std::int32_t row, const std::string& column, int defaultValue) {
    return Retrieve(row, column, static_cast<std::int64_t>(defaultValue));
  }
};

// A forward iterator over the rows of a list that the iterator keeps alive.
class IDataListIterator : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{365BF636-3522-4633-8DA9-2C0D3448A791}";

  // -1 before the first step.
  virtual std::int32_t GetCurrentIndex() = 0;
  virtual TRef<IDataListIterator> Reset() = 0;
  virtual bool HasNext() = 0;
  // Moves to the next accepted row; false (and no move) when there is none.
  virtual bool Next() = 0;
  // The current row through the list's GetItem; before the first step that raises EListError.
  virtual TRef<IData> Current() = 0;
  virtual bool Current(TRef<IData>& row) = 0;
};

TRef<IData> NewData();
TRef<IDataList> NewDataList();
// A new iterator over `list`, already reset.
TRef<IDataListIterator> NewDataListIterator(const TRef<IDataList>& list);

// Text forms of typed values, shared by records and lists. They use the fixed locale profile:
// integers in decimal, Booleans "true"/"false", floating point in general form with up to 15
// significant digits, dates as the short date, times as the long time, date-times as the short
// date and the long time (the time left out at exactly midnight). The readers return false for
// text that does not convert and leave `value` unchanged then; Booleans read "true" and "false"
// in any case and nothing else.
std::string DataIntegerToText(std::int64_t value);
std::string DataBooleanToText(bool value);
std::string DataExtendedToText(double value);
std::string DataDateToText(TDateTime value);
std::string DataDateTimeToText(TDateTime value);
std::string DataTimeToText(TDateTime value);
// The text itself: the reader of text values, beside the converting readers below.
bool DataTextAsIs(const std::string& text, std::string& value);
bool DataTextToInteger(const std::string& text, std::int64_t& value);
bool DataTextToBoolean(const std::string& text, bool& value);
bool DataTextToExtended(const std::string& text, double& value);
bool DataTextToDate(const std::string& text, TDateTime& value);
bool DataTextToDateTime(const std::string& text, TDateTime& value);
bool DataTextToTime(const std::string& text, TDateTime& value);

}  // namespace halyard

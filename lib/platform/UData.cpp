// Factories of the data model and the text forms of its typed values.
#include "platform/UData.h"

#include "core/FormatSettings.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "platform/UDataImplementation.h"
#include "platform/UDataList.h"
#include "platform/UDataListIterator.h"

namespace halyard {

namespace {
// Creates the record, list and iterator objects behind the model's interfaces and converts typed
// values to and from their stored text. Each writer is paired with a reader, and where a format
// matters both are given the same FormatSettings(), so that what one writes the other can parse.
// The readers share one shape, text in, value by reference out, success as the result, which lets
// TData pass them around as plain function pointers.
constexpr const char* kTrueText = "true";
constexpr const char* kFalseText = "false";
}  // namespace

TRef<IData> NewData() {
  return MakeRef<TData>();
}

TRef<IDataList> NewDataList() {
  return MakeRef<TDataList>();
}

TRef<IDataListIterator> NewDataListIterator(const TRef<IDataList>& list) {
  TRef<IDataListIterator> iterator = MakeRef<TDataListIterator>(list);
  return iterator->Reset();
}

std::string DataIntegerToText(std::int64_t value) {
  return IntToStr(value);
}
std::string DataBooleanToText(bool value) {
  return value ? kTrueText : kFalseText;
}
// Precision beyond 15 significant digits is lost in the text: 0.1 + 0.2 is stored as "0.3" and
// reads back as 0.3.
std::string DataExtendedToText(double value) {
  return FloatToStr(value, FormatSettings());
}
std::string DataDateToText(TDateTime value) {
  return DateToStr(value, FormatSettings());
}
std::string DataDateTimeToText(TDateTime value) {
  return DateTimeToStr(value, FormatSettings());
}
std::string DataTimeToText(TDateTime value) {
  return TimeToStr(value, FormatSettings());
}

// Never fails, so a look-up of a text value can be false only because its name is missing.
bool DataTextAsIs(const std::string& text, std::string& value) {
  value = text;
  return true;
}

bool DataTextToInteger(const std::string& text, std::int64_t& value) {
  return TryStrToInt64(text, value);
}

// A number is no Boolean here: a value stored as the integer 1 has the text "1" and is refused.
bool DataTextToBoolean(const std::string& text, bool& value) {
  if (SameText(text, kTrueText)) {
    value = true;
    return true;
  }
  if (SameText(text, kFalseText)) {
    value = false;
    return true;
  }
  return false;
}

bool DataTextToExtended(const std::string& text, double& value) {
  return TryStrToFloat(text, value, FormatSettings());
}

bool DataTextToDate(const std::string& text, TDateTime& value) {
  return TryStrToDate(text, value, FormatSettings());
}

bool DataTextToDateTime(const std::string& text, TDateTime& value) {
  return TryStrToDateTime(text, value, FormatSettings());
}

bool DataTextToTime(const std::string& text, TDateTime& value) {
  return TryStrToTime(text, value, FormatSettings());
}

}  // namespace halyard

// Settings-filled data sets, SQL equality clauses and SQLite date-time text.
#include "util/ebDataSetUtils.h"

#include "core/ebFrame.h"

#include <algorithm>
#include <memory>
#include <new>

#include "core/CharClass.h"
#include "core/Exception.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "core/ebStorageIntf.h"
#include "util/ebMemDataSet.h"

namespace halyard {

namespace {

constexpr const char* kLoadDatasetLocation = "LoadDatasetFromINI";
constexpr const char* kSQLiteDateTimeFormat = "yyyy-mm-dd hh:mm:ss";
constexpr const char* kInvalidSQLFieldName = "Invalid field name for an SQL clause: \"%s\"";

void CheckSQLFieldName(std::string_view field) {
  if (!IsValidIdent(field, true))
    throw EArgumentException(Format(kInvalidSQLFieldName, {std::string(field)}));
}

std::string SQLEqualsLiteral(std::string_view field, std::string_view literal) {
  CheckSQLFieldName(field);
  return "(" + std::string(field) + " = " + QuotedStr(literal) + ")";
}

// The number in characters [first, first + length) of the text (1-based), or 0 when the text is
// shorter than `needed`.
int FixedPart(std::string_view text, int first, int length, std::size_t needed) {
  if (text.size() < needed) return 0;
  return StrToInt(Copy(text, first, length));
}

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char ch : text)
    if (!IsAsciiDigit(ch)) return false;
  return true;
}

}  // namespace

void LoadDatasetFromINI(TebDataSet& dataSet, const std::string& section) {
  TRef<IFramework> framework = Framework();
  TStringList lines;
  framework->GlobalStorage()->ReadSectionValues(section, lines);
  TRef<IebLog> log = framework->Log();
  LoadDatasetFromINI(dataSet, lines, log.get());
}

namespace {

// A half-filled record must not be posted by the next Insert; the failure that left it goes on.
void CancelHalfFilled(TebDataSet& dataSet) {
  try {
    dataSet.Cancel();
  } catch (...) {
  }
}

}  // namespace

void LoadDatasetFromINI(TebDataSet& dataSet, const TStringList& lines, IebLog* log) {
  TStringList items;
  for (int lineIndex = lines.Count() - 1; lineIndex >= 0; --lineIndex) {
    try {
      items.SetCommaText(lines.ValueFromIndex(lineIndex));
      dataSet.Insert();
      int fieldCount = std::min(items.Count(), dataSet.FieldCount());
      for (int field = 0; field < fieldCount; ++field)
        dataSet.SetFieldAsString(field, items[field]);
      dataSet.Post();
    } catch (const std::bad_alloc&) {
      CancelHalfFilled(dataSet);
      throw;
    } catch (...) {
      std::shared_ptr<const Exception> error = CurrentException();
      CancelHalfFilled(dataSet);
      if (log && error) log->SendException(*error, kLoadDatasetLocation, false);
    }
  }
}

std::string SQLEqualsIntClause(std::string_view field, std::int64_t value) {
  return SQLEqualsLiteral(field, IntToStr(value));
}

std::string SQLEqualsClause(std::string_view field, std::string_view value) {
  return SQLEqualsLiteral(field, value);
}

std::string DateTimeToSQLiteText(TDateTime value, bool quoted) {
  std::string text = FormatDateTime(kSQLiteDateTimeFormat, value);
  return quoted ? QuotedStr(text) : text;
}

TDateTime SQLiteTextToDateTime(std::string_view text) {
  int year = FixedPart(text, 1, 4, 4);
  int month = FixedPart(text, 6, 2, 7);
  int day = FixedPart(text, 9, 2, 10);
  int hour = FixedPart(text, 12, 2, 13);
  int minute = FixedPart(text, 15, 2, 16);
  int second = 0;
  int milliSecond = 0;
  if (text.size() >= 19) {
    // SQLite writes fractions of a second ("07.123"); they are kept to the millisecond.
    std::string_view secondText = text.substr(17);
    std::size_t dot = secondText.find('.');
    second = StrToInt(secondText.substr(0, dot));
    if (dot != std::string_view::npos) {
      std::string_view fraction = secondText.substr(dot + 1);
      if (!AllDigits(fraction))
        throw EConvertError(Format("'%s' is not a valid integer value", {std::string(fraction)}));
      std::string millis(fraction.substr(0, 3));
      millis.resize(3, '0');
      milliSecond = StrToInt(millis);
    }
  }
  return EncodeDateTime(year, month, day, hour, minute, second, milliSecond);
}

}  // namespace halyard

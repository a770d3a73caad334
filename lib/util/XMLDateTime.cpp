// XML date-time text: writing, the strict reading JSON values use and the looser reading XML
// values use.
#include "util/XMLDateTime.h"

#include <cmath>

#include "core/CharClass.h"
#include "core/DateUtils.h"
#include "core/Exception.h"
#include "core/SysUtils.h"

namespace halyard {

namespace {

constexpr std::string_view kXMLDateTimeError = "XML DateTime conversion error (%s)";

// Reads the parts of an XML date-time one after another; `Fail` raises the one conversion error.
class TXMLDateTimeReader {
 public:
  explicit TXMLDateTimeReader(std::string_view text) : FText(text) {}

  [[noreturn]] void Fail() const {
    throw EConvertError(Format(kXMLDateTimeError, {std::string(FText)}));
  }
  bool AtEnd() const { return FPos >= FText.size(); }
  // Takes `ch` when it comes next.
  bool Take(char ch) {
    if (AtEnd() || FText[FPos] != ch) return false;
    ++FPos;
    return true;
  }
  bool DigitNext() const { return !AtEnd() && IsAsciiDigit(FText[FPos]); }
  // Exactly `count` digits, or the conversion error.
  int Digits(int count) {
    int value = 0;
    for (int i = 0; i < count; ++i) {
      if (!DigitNext()) Fail();
      value = value * 10 + (FText[FPos++] - '0');
    }
    return value;
  }

 private:
  std::string_view FText;
  std::size_t FPos = 0;
};

}  // namespace

std::string DateTimeToXMLText(TDateTime value) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, milliSecond = 0;
  DecodeDateTime(value, year, month, day, hour, minute, second, milliSecond);
  double whole = 0;
  if (std::modf(value, &whole) == 0) return Format("%.4d-%.2d-%.2d", {year, month, day});
  return Format("%.4d-%.2d-%.2dT%.2d:%.2d:%.2d.%.3dZ",
                {year, month, day, hour, minute, second, milliSecond});
}

namespace {

// Reads "yyyy[-mm[-dd]][Thh[:nn[:ss[.f]]][zone]]". The strict form (JSON values) wants exactly
// three fraction digits and a zone after a time; the loose form (XML values) takes any number of
// fraction digits and no zone.
TDateTime ReadXMLDateTime(std::string_view text, bool strict) {
  TXMLDateTimeReader reader(text);
  const int year = reader.Digits(4);
  int month = 1;
  int day = 1;
  if (reader.Take('-')) {
    month = reader.Digits(2);
    if (reader.Take('-')) day = reader.Digits(2);
  }
  TDateTime result = EncodeDate(year, month, day);
  if (reader.Take('T')) {
    const int hour = reader.Digits(2);
    int minute = 0, second = 0, milliSecond = 0;
    if (reader.Take(':')) {
      minute = reader.Digits(2);
      if (reader.Take(':')) {
        second = reader.Digits(2);
        if (reader.Take('.')) {
          if (strict) {
            milliSecond = reader.Digits(3);
          } else {
            if (!reader.DigitNext()) reader.Fail();
            for (int place = 100; reader.DigitNext(); place /= 10)
              milliSecond += reader.Digits(1) * place;
          }
        }
      }
    }
    EncodeTime(hour, minute, second, milliSecond);  // refuses parts outside a day
    // Through the millisecond count: before 1899-12-30 the time of day counts away from zero.
    result = IncMilliSecond(result, ((hour * 60LL + minute) * 60 + second) * 1000 + milliSecond);
    int sign = 0;
    if (reader.Take('+')) {
      sign = 1;
    } else if (reader.Take('-')) {
      sign = -1;
    } else if (!reader.Take('Z') && (strict || !reader.AtEnd())) {
      reader.Fail();
    }
    if (sign != 0) {
      const int zoneHours = reader.Digits(2);
      int zoneMinutes = 0;
      if (reader.Take(':')) zoneMinutes = reader.Digits(2);
      // East of Greenwich is ahead of UTC: "+10:00" is ten hours taken off.
      EncodeTime(zoneHours, zoneMinutes, 0, 0);
      result = IncMinute(result, -sign * (zoneHours * 60LL + zoneMinutes));
    }
  }
  if (!reader.AtEnd()) reader.Fail();
  return result;
}

}  // namespace

TDateTime XMLTextToDateTime(std::string_view text) {
  return ReadXMLDateTime(text, true);
}

std::string DateTimeToXMLDateTime(TDateTime value) {
  return DateTimeToXMLText(value);
}

TDateTime XMLDateTimeToDateTime(std::string_view text) {
  return ReadXMLDateTime(text, false);
}

}  // namespace halyard

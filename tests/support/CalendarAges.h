// Births and the dates an age is taken at, each with the calendar age written from the calendar:
// a year counts up on the birthday at any time of day, a 29 February birthday in a common year
// on 1 March. Every reader of an age runs these rows: the age function, the proband's age, the
// PIT age, the imported pedigree, the birth-date check, the prescription's age and its gate, the
// result banner's age at the observation.
#pragma once

#include <string>
#include <vector>

#include "core/DateUtils.h"

namespace halyard {

struct TCalendarAge {
  const char* Name;
  // HL7 time stamps: a date, with a time of day where the row needs one.
  const char* Birth;
  const char* At;
  // The whole years; -1 for a birth after the date.
  int Years;
};

// A row's time stamp ("yyyymmdd" or "yyyymmddhhmm") as a date-time, read without the code
// under test.
inline TDateTime CalendarAgeStamp(const std::string& text) {
  const auto number = [&](std::size_t at, std::size_t length) {
    return at + length <= text.size() ? std::stoi(text.substr(at, length)) : 0;
  };
  return EncodeDateTime(number(0, 4), number(4, 2), number(6, 2), number(8, 2), number(10, 2), 0,
                        0);
}

// Whether a row's stamp has a time of day.
inline bool CalendarAgeHasTime(const std::string& text) { return text.size() > 8; }

inline const std::vector<TCalendarAge>& CalendarAges() {
  static const std::vector<TCalendarAge> ages = {
      // The birthday at any time of day.
      {"a 12th birthday before the hour of birth", "201206151830", "202406150800", 12},
      {"a 12th birthday at midnight", "201206152359", "202406150000", 12},
      {"the day before a 12th birthday", "201206150000", "202406142359", 11},
      {"a 12th birthday, dates only", "20120615", "20240615", 12},
      {"a 2nd birthday before noon", "202206061300", "202406060900", 2},
      {"a 6th birthday before noon", "201806061300", "202406060900", 6},
      {"a 10th birthday before noon", "201406061300", "202406060900", 10},
      {"a first birthday before the hour of birth", "202301101200", "202401100900", 1},
      {"the day of birth before its hour", "202401101400", "202401100800", 0},
      {"the day of birth", "20240110", "20240110", 0},
      {"a day before the first birthday", "20230110", "20240109", 0},
      {"31 December, on 1 January", "20111231", "20240101", 12},
      {"1 January, on 31 December", "20120101", "20241231", 12},
      // 29 February and the days around it.
      {"29 February, on 28 February of a common year", "20120229", "20230228", 10},
      {"29 February, on 1 March of a common year", "20120229", "20230301", 11},
      {"29 February, on 28 February of a leap year", "20120229", "20240228", 11},
      {"29 February, on 29 February of a leap year", "201202292300", "202402290100", 12},
      {"28 February, on 28 February of a common year", "20120228", "20230228", 11},
      {"28 February, on 29 February", "20120228", "20240229", 12},
      {"1 March, on 29 February", "20120301", "20240229", 11},
      {"29 February, in a century year that is no leap year", "20000229", "21000228", 99},
      {"29 February, 1 March of a century year", "20000229", "21000301", 100},
      {"28 February, across a century year that is a leap year", "19000228", "20000229", 100},
      // The ages the birth-date check and the prescription's gate turn on.
      {"a 100th birthday before the hour of birth", "192403011200", "202403010800", 100},
      {"the day before a 100th birthday", "19240302", "20240301", 99},
      {"a 126th birthday before noon", "189806151300", "202406150900", 126},
      {"the day before a 126th birthday", "18980616", "20240615", 125},
      {"an 11th birthday", "20130601", "20240601", 11},
      {"the day before a 12th birthday, 1 June", "20120602", "20240601", 11},
      {"a birth before the day numbers start", "18500704", "19500703", 99},
      // A birth after the date has no age.
      {"a birth the day after", "20240616", "20240615", -1},
      {"a birth a year after", "20250615", "20240615", -1},
  };
  return ages;
}

}  // namespace halyard

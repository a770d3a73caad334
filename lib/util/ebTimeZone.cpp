// Time-zone offsets from the C library's view of the system zone database (TZ).
#include "util/ebTimeZone.h"

#include <cerrno>
#include <chrono>
#include <ctime>

#include "core/Exception.h"

namespace halyard {

namespace {

std::int64_t FloorDiv(std::int64_t value, std::int64_t divisor) {
  std::int64_t quotient = value / divisor;
  return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

// Seconds east of UTC at a Unix time; 0 when the C library cannot tell.
long OffsetAtUnixTime(std::int64_t unixSeconds) {
  std::time_t instant = static_cast<std::time_t>(unixSeconds);
  std::tm local{};
  if (localtime_r(&instant, &local) == nullptr) return 0;
  return local.tm_gmtoff;
}

}  // namespace

int UTCOffsetAt(TDateTime utcTime) {
  try {
    return static_cast<int>(OffsetAtUnixTime(FloorDiv(DateTimeToUnixMs(utcTime), MSecsPerSec)));
  } catch (const Exception&) {
    return 0;  // a value outside the calendar has no zone information
  }
}

int CurrentTimeZoneBias() {
  std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  return static_cast<int>(-OffsetAtUnixTime(now) / SecsPerMin);
}

TDateTime UTCToLocalTime(TDateTime utcTime) {
  return IncSecond(utcTime, UTCOffsetAt(utcTime));
}

TDateTime LocalTimeToUTC(TDateTime localTime) {
  // The offsets in force a day before and a day after bound those that can hold at this clock
  // time; each that reads back as this clock time is one it has. Of two (the hour a change
  // repeats) the earlier instant is taken, whatever the system library chose on its last call.
  std::int64_t clock = 0;
  try {
    clock = FloorDiv(DateTimeToUnixMs(localTime), MSecsPerSec);
  } catch (const Exception&) {
    return localTime;  // a value outside the calendar has no zone information
  }
  const long before = OffsetAtUnixTime(clock - SecsPerDay);
  const long after = OffsetAtUnixTime(clock + SecsPerDay);
  bool found = false;
  long offset = 0;
  for (const long candidate : {before, after}) {
    if (OffsetAtUnixTime(clock - candidate) != candidate) continue;
    if (!found || candidate > offset) offset = candidate;  // the larger offset is the earlier instant
    found = true;
  }
  if (found) return IncSecond(localTime, -offset);
  // The hour a change skips: the system library's reading.
  int year, month, day, hour, minute, second, milliSecond;
  DecodeDateTime(localTime, year, month, day, hour, minute, second, milliSecond);
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;  // let the zone rules decide whether daylight saving applies
  errno = 0;
  std::time_t instant = std::mktime(&local);
  if (instant == static_cast<std::time_t>(-1) && errno != 0) return localTime;
  return IncSecond(localTime, -local.tm_gmtoff);
}

TDateTime NowUTC() {
  std::int64_t nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
  return UnixMsToDateTime(nowMs);
}

}  // namespace halyard

// Time-zone offsets from the C library's view of the system zone database (TZ).
#include "util/ebTimeZone.h"

#include <chrono>

#include "core/Exception.h"

namespace halyard {

namespace {

std::int64_t FloorDiv(std::int64_t value, std::int64_t divisor) {
  std::int64_t quotient = value / divisor;
  return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

}  // namespace

int UTCOffsetAt(TDateTime utcTime) {
  try {
    return static_cast<int>(
        UTCOffsetAtUnixTime(FloorDiv(DateTimeToUnixMs(utcTime), MSecsPerSec)));
  } catch (const Exception&) {
    return 0;  // a value outside the calendar has no zone information
  }
}

int CurrentTimeZoneBias() {
  std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  return static_cast<int>(-UTCOffsetAtUnixTime(now) / SecsPerMin);
}

TDateTime UTCToLocalTime(TDateTime utcTime) {
  return IncSecond(utcTime, UTCOffsetAt(utcTime));
}

TDateTime LocalTimeToUTC(TDateTime localTime) {
  std::int64_t clock = 0;
  try {
    clock = FloorDiv(DateTimeToUnixMs(localTime), MSecsPerSec);
  } catch (const Exception&) {
    return localTime;  // a value outside the calendar has no zone information
  }
  return IncSecond(localTime, LocalClockToUnixTime(clock) - clock);
}

TDateTime NowUTC() {
  std::int64_t nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
  return UnixMsToDateTime(nowMs);
}

}  // namespace halyard

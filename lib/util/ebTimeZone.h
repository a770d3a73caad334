// The machine's time-zone offset and conversions between local time and UTC, from the system
// time-zone database. Each conversion uses the offset in force at the instant converted, so a
// winter date converts with the winter offset even in summer.
#pragma once

#include "core/DateUtils.h"

namespace halyard {

// The bias in force now, in minutes: UTC minus local time (-600 in Brisbane). 0 when the zone
// information cannot be read.
int CurrentTimeZoneBias();
// The local zone's offset east of UTC in force at a UTC instant, in seconds (+37800 for
// Adelaide in summer). 0 when the zone information cannot be read.
int UTCOffsetAt(TDateTime utcTime);

// Local wall-clock time to UTC with the offset in force at that local time (LocalClockToUnixTime).
// A local time in the hour repeated at a daylight-saving change is the earlier of its two
// instants, on every call; one in the hour skipped is read with the offset in force before the
// change (02:30 on Sydney's spring night is 03:30 summer time, 16:30 UTC).
TDateTime LocalTimeToUTC(TDateTime localTime);
TDateTime UTCToLocalTime(TDateTime utcTime);

// The current time in UTC, to the millisecond.
TDateTime NowUTC();

}  // namespace halyard

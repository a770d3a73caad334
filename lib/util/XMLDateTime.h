// Date-times in the XML form in which they travel inside JSON strings and XML attributes
// ("2021-03-04" or "2021-03-04T09:05:07.250Z").
#pragma once

#include <string>
#include <string_view>

#include "core/DateUtils.h"

namespace halyard {

// "yyyy-mm-dd" for a value without a time of day, else "yyyy-mm-ddThh:nn:ss.zzzZ". The value is
// written as it stands: it is not converted to UTC, only marked "Z".
std::string DateTimeToXMLText(TDateTime value);

// Reads "yyyy[-mm[-dd]][Thh[:nn[:ss[.zzz]]](Z|+hh[:mm]|-hh[:mm])]": exactly four year digits,
// two digits for every other part, exactly three for milliseconds; a missing month or day is 1. A
// time needs a zone, which is taken off so that the result is UTC. Raises EConvertError "XML
// DateTime conversion error (<text>)" for text outside that form, and the date or time encoding
// error for a date or time that does not exist (month 13, 31 April, hour 24, zone hour 24).
TDateTime XMLTextToDateTime(std::string_view text);

// The same text as DateTimeToXMLText, under the name XML values use.
std::string DateTimeToXMLDateTime(TDateTime value);

// Reads "yyyy[-mm[-dd]][Thh[:nn[:ss[.f...]]][Z|+hh[:mm]|-hh[:mm]]]": four year digits, two digits
// for every other part, any number of fraction digits (the first three give the milliseconds); a
// missing month or day is 1, a missing zone is none. The zone is taken off, so that "+10:00"
// subtracts ten hours. Raises EConvertError "XML DateTime conversion error (<text>)" for text
// outside that form, and the date or time encoding error for a date or time that does not exist.
TDateTime XMLDateTimeToDateTime(std::string_view text);

}  // namespace halyard

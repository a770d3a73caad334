// The text-to-value conversions: integers, floats, Booleans, dates, times and ISO 8601 dates,
// each also turned back into text when it was read.
#include <string>

#include "FuzzSupport.h"
#include "core/DateUtils.h"
#include "core/SysUtils.h"

using namespace halyard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  int i = 0;
  std::int64_t i64 = 0;
  double f = 0;
  bool b = false;
  TDateTime dt = 0;
  if (TryStrToInt(text, i)) IntToStr(i);
  if (TryStrToInt64(text, i64)) IntToStr(i64);
  if (TryStrToFloat(text, f)) FloatToStr(f);
  TryStrToBool(text, b);
  fuzz::Guarded([&] { StrToIntDef(text, 0); });
  fuzz::Guarded([&] { StrToFloatDef(text, 0); });
  if (TryStrToDate(text, dt)) DateToStr(dt);
  if (TryStrToTime(text, dt)) TimeToStr(dt);
  if (TryStrToDateTime(text, dt)) DateTimeToStr(dt);
  if (TryISO8601ToDate(text, dt)) DateToISO8601(dt);
  return 0;
}

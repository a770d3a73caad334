// FormatDateTime and FormatFloat with random patterns and values.
#include <string>

#include "FuzzSupport.h"
#include "core/DateUtils.h"
#include "core/SysUtils.h"

using namespace halyard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  double value = input.ConsumeFloatingPoint<double>();
  // Dates from year 1 to 9999, and now and then any double.
  TDateTime when = input.ConsumeBool() ? input.ConsumeFloatingPointInRange(-693593.0, 2958465.0)
                                       : value;
  std::string pattern = fuzz::TakeText(input, 96);
  fuzz::Guarded([&] { FormatDateTime(pattern, when); });
  fuzz::Guarded([&] { FormatFloat(pattern, value); });
  fuzz::Guarded([&] {
    FloatToStrF(value, static_cast<TFloatFormat>(input.ConsumeIntegralInRange<int>(0, 4)),
                input.ConsumeIntegralInRange<int>(-5, 40), input.ConsumeIntegralInRange<int>(-5, 40));
  });
  return 0;
}

// Format with random format texts and argument lists of every kind.
#include <string>

#include "FuzzSupport.h"
#include "core/SysUtils.h"
#include "core/VarRec.h"

using namespace halyard;

namespace {

// Width and precision digit runs longer than this are skipped: a huge width is a known cost of
// the format syntax (it pads to that width), mended separately, and would drown other findings.
constexpr std::size_t kMaxDigitRun = 6;

bool HasLongDigitRun(const std::string& text) {
  std::size_t run = 0;
  for (char c : text) {
    run = (c >= '0' && c <= '9') ? run + 1 : 0;
    if (run > kMaxDigitRun) return true;
  }
  return false;
}

TVarRec TakeArg(FuzzedDataProvider& input) {
  switch (input.ConsumeIntegralInRange<int>(0, 8)) {
    case 0: return TVarRec(input.ConsumeIntegral<int>());
    case 1: return TVarRec(input.ConsumeIntegral<long long>());
    case 2: return TVarRec(input.ConsumeBool());
    case 3: return TVarRec(input.ConsumeIntegral<char>());
    case 4: return TVarRec(input.ConsumeFloatingPoint<double>());
    case 5: return TVarRec(fuzz::TakeText(input, 64));
    case 6: return TVarRec::Currency(input.ConsumeFloatingPoint<double>());
    case 7: return TVarRec(static_cast<const void*>(nullptr));
    default: return TVarRec::Text(TVarType::vtAnsiString, fuzz::TakeText(input, 64));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  std::string fmt = fuzz::TakeText(input, 128);
  if (HasLongDigitRun(fmt)) return 0;
  TArgs args;
  int count = input.ConsumeIntegralInRange<int>(0, 6);
  for (int i = 0; i < count; ++i) {
    TVarRec arg = TakeArg(input);
    // A "*" width or precision takes an integer argument: keep those small too.
    if (arg.IsInteger() && (arg.AsInt64() > 999999 || arg.AsInt64() < -999999)) arg = TVarRec(7);
    args.push_back(arg);
  }
  fuzz::Guarded([&] { Format(fmt, args); });
  return 0;
}

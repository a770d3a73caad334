// Texts of any bytes read as ISO points in time (TS), written back, compared and moved by their
// differences: a refused text raises the program's own exception, a text that reads writes a text
// that reads to the same instant (and writes itself again), the comparisons agree with each other
// in both directions and with the sign of the difference, a point in time moved by the difference
// to another reaches it, and ST's toTimestamp never raises.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "core/DateUtils.h"
#include "core/Exception.h"
#include "iso21090/iso_21090_datatypesImpl.h"
#include "ocl/RegisterOCL.h"
#include "ocl/ebOCLBoolean.h"

using namespace halyard;

namespace {

struct TFixture {
  TFixture() {
    // Local times in a zone whose clocks change, so the arithmetic meets the changes.
    setenv("TZ", "Australia/Sydney", 1);
    tzset();
    RegisterISO21090();
    CreateOCLRegistry();
  }
};

bool IsTrue(const TRef<IOCLBoolean>& value) {
  if (value.get() == TOCLBoolean::BooleanValue(true).get()) return true;
  if (value.get() != TOCLBoolean::BooleanValue(false).get()) __builtin_trap();
  return false;
}

// The point in time of `text`, null when the text is refused; checks the round trip.
TRef<TTS> ReadAndCheck(const std::string& text) {
  TRef<TTS> ts;
  try {
    ts = TTS::CreateValued(text);
  } catch (const Exception&) {
    return nullptr;
  }
  std::string written;
  try {
    written = ts->GetasString();
  } catch (const Exception& e) {
    // Only an instant outside the years 1 to 9999 cannot be written.
    const std::string message = e.what();
    if (message != kTSValueTooLarge && message != kTSValueNegative) __builtin_trap();
    return ts;
  }
  if (!ts->GetasMeasure()) {
    if (!written.empty()) __builtin_trap();
    return ts;
  }
  TRef<TTS> again;
  try {
    again = TTS::CreateValued(written);
  } catch (const Exception&) {
    __builtin_trap();  // a written text must read
  }
  if (ts->Compare(TRef<ITS>(again.get())) != 0) __builtin_trap();
  if (again->Gethl7precision() != ts->Gethl7precision()) __builtin_trap();
  if (again->GetasString() != written) __builtin_trap();
  return ts;
}

void CheckPair(const TRef<TTS>& a, const TRef<TTS>& b) {
  TRef<ITS> ia(a.get()), ib(b.get());
  const int ab = a->Compare(ib);
  const int ba = b->Compare(ia);
  if (ab != -ba || ab < -1 || ab > 1) __builtin_trap();
  if (IsTrue(ia->_LT_(ib)) != (ab < 0) || IsTrue(ia->_LE_(ib)) != (ab <= 0) ||
      IsTrue(ia->_GE_(ib)) != (ab >= 0) || IsTrue(ia->_GT_(ib)) != (ab > 0))
    __builtin_trap();
  if ((ia->equals(ib).get() == TBL::BooleanValue(true).get()) != (ab == 0)) __builtin_trap();
  if (a->isEqual(TRef<IOCLAny>(b.get())) != (ab == 0)) __builtin_trap();
  TRef<ITS> low = ia->min(ib), high = ia->max(ib);
  if (low.get() != (ab > 0 ? ib : ia).get() || high.get() != (ab < 0 ? ib : ia).get())
    __builtin_trap();
  // Durations between them answer a PQ (or "NI") whose sign is their order, and move back
  // without raising: b moved by a - b is a again (the same instant, or for two dates the same
  // date; a clock time the spring change skipped too, as the instant it stands for), unless b is
  // a date alone and a is not a date in b's zone (whole days of elapsed time move b's date by
  // calendar days, to a midnight whose offset may differ).
  TRef<IPQ> span = ia->_MINUS_(ib);
  if (!span) __builtin_trap();
  if (TRef<IGelloMeasure> seconds = span->GetasMeasure()) {
    const double value = seconds->Value();
    if ((value > 0) != (ab > 0) || (value < 0) != (ab < 0)) __builtin_trap();
  }
  TRef<ITS> reached = ib->_PLUS_(span);
  if (!reached) __builtin_trap();
  if (span->GetasMeasure() && reached->GetasMeasure() && (!b->DateOnly() || (a->DateOnly() && a->GetZone() == b->GetZone())) &&
      a->Compare(reached) != 0)
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TFixture fixture;
  const std::string input(reinterpret_cast<const char*>(data), size);
  // Up to three texts, separated by NUL.
  std::vector<std::string> texts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= input.size() && texts.size() < 3; ++i) {
    if (i == input.size() || input[i] == '\0') {
      texts.push_back(input.substr(start, i - start));
      start = i + 1;
    }
  }
  std::vector<TRef<TTS>> read;
  for (const std::string& text : texts) {
    if (TRef<TTS> ts = ReadAndCheck(text)) read.push_back(ts);
    // The string conversion answers "NI" for a refused text instead of raising.
    TRef<IST> st(TST::CreateValued(nullptr, nullptr, OCLNewString(text)).get());
    if (!st->toTimestamp()) __builtin_trap();
  }
  for (std::size_t i = 0; i < read.size(); ++i)
    for (std::size_t j = i; j < read.size(); ++j) CheckPair(read[i], read[j]);
  return 0;
}

// A typed dose read into the order message's amount and units: never a crash; an amount is always
// one HL7 number; the dose as it travels reads back the same (so showing it changes nothing).
#include <string>

#include "FuzzSupport.h"
#include "core/CharClass.h"
#include "prescribing/UPrescriptionDose.h"

using namespace halyard;

namespace {

// An HL7 NM: an optional sign, digits, and at most one "." among them.
bool IsHL7Number(const std::string& text) {
  std::size_t at = text.empty() || (text[0] != '+' && text[0] != '-') ? 0 : 1;
  bool digit = false;
  bool point = false;
  for (; at < text.size(); ++at) {
    if (IsAsciiDigit(text[at])) {
      digit = true;
    } else if (text[at] == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digit;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string typed(reinterpret_cast<const char*>(data), size);
  const TDoseReading reading = ReadDose(typed);
  if (!reading.Valid && !reading.Amount.empty()) __builtin_trap();
  if (!reading.Amount.empty() && !IsHL7Number(reading.Amount)) __builtin_trap();
  if (reading.Valid && reading.Text.rfind(reading.Amount, 0) != 0) __builtin_trap();
  const TDoseReading again = ReadDose(reading.Text);
  if (again.Valid != reading.Valid || again.Amount != reading.Amount ||
      again.Units != reading.Units || again.Text != reading.Text)
    __builtin_trap();
  return 0;
}

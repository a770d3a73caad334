// A typed dose read into the order message's amount and units: never a crash; an amount is always
// one HL7 number, so are both ends of a range; the dose as it travels reads back the same (so
// showing it changes nothing), and an order written from it shows it as typed, stored and read
// again too. The same bytes as an RXO of another system: the dose shown never crashes, has no
// blank at its ends and never leaves out the amount or the upper end of a range.
#include <string>

#include "FuzzSupport.h"
#include "core/CharClass.h"
#include "core/Utf8.h"
#include "hl7/IRXOGen.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/util/UPrescriptionDose.h"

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
  static bool registered = (RegisterHL7(), true);
  (void)registered;
  const std::string typed(reinterpret_cast<const char*>(data), size);
  const TDoseReading reading = ReadDose(typed);
  if (!reading.Valid && !reading.Amount.empty()) __builtin_trap();
  if (reading.Negative && reading.Valid) __builtin_trap();
  if (reading.Valid && !reading.Amount.empty() && reading.Amount[0] == '-') __builtin_trap();
  if (!reading.Amount.empty() && !IsHL7Number(reading.Amount)) __builtin_trap();
  if (reading.Valid && reading.Text.rfind(reading.Amount, 0) != 0) __builtin_trap();
  if (!reading.Amount.empty() && !IsDoseAmount(reading.Amount)) __builtin_trap();
  const TDoseRangeReading range = ReadDoseRange(typed);
  if (range.Valid && (!IsHL7Number(range.Lower) || !IsHL7Number(range.Upper))) __builtin_trap();
  if (!range.Valid && (!range.Lower.empty() || !range.Upper.empty())) __builtin_trap();
  const TDoseReading again = ReadDose(reading.Text);
  if (again.Valid != reading.Valid || again.Amount != reading.Amount ||
      again.Units != reading.Units || again.Text != reading.Text)
    __builtin_trap();

  // A dose is typed as UTF-8; the message's text does not promise to carry broken sequences,
  // and a refused dose of HL7's null ("\"\"") travels as no dose.
  if (Utf8IsValid(typed) && (reading.Valid || reading.Text != "\"\"")) {
    const TRef<IRXO> written = Supports<IRXO>(THL7ComboBase::SegmentFromString("RXO", "RXO|"));
    WriteDoseToRXO(typed, *written);
    if (DoseShownOfRXO(*written) != reading.Text) __builtin_trap();
    const TRef<IRXO> stored = Supports<IRXO>(THL7ComboBase::SegmentFromString(
        "RXO", Supports<IHL7Segment>(written)->GetSegmentString()));
    if (!stored || DoseShownOfRXO(*stored) != reading.Text) __builtin_trap();
  }

  fuzz::Guarded([&] {
    const TRef<IRXO> received =
        Supports<IRXO>(THL7ComboBase::SegmentFromString("RXO", "RXO|" + typed));
    if (!received) return;
    const TDoseOfRXO dose = DoseOfRXO(*received);
    const std::string& shown = dose.Shown;
    if (!shown.empty() && (static_cast<unsigned char>(shown.front()) <= ' ' ||
                           static_cast<unsigned char>(shown.back()) <= ' '))
      __builtin_trap();
    if (shown.find(dose.Amount) == std::string::npos ||
        shown.find(dose.Upper) == std::string::npos)
      __builtin_trap();
  });
  return 0;
}

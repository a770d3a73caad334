// Unit names of any bytes read as spellings of the built-in units: the same units for the same
// name, never a crash; a name read converts both ways by inverse factors and compares the same
// both ways round with the units it is compatible with.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Exception.h"
#include "ocl/units/ebGelloMeasure.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halyard;
  static const char* const kKnown[] = {"mmol/L", "mg/dL", "10^9/L", "L", "s", "g", "%", "IU/L",
                                       "U/L", "mmHg", "Cel", "m"};
  const std::string name(reinterpret_cast<const char*>(data), size);
  // Names read stay registered; a fresh vocabulary now and then keeps them under the cap.
  if (RegisteredUnitsList().size() > kMaxUnknownUnits / 2) ResetUnitsFactory();
  TRef<IGelloMeasureUnits> units = GetUnitsByName(name);
  if (!units || GetUnitsByName(name).get() != units.get() || units->Name() != name) __builtin_trap();
  for (const char* known : kKnown) {
    TRef<IGelloMeasureUnits> other = GetUnitsByName(known);
    if (units->Compatible(other.get()) != other->Compatible(units.get())) __builtin_trap();
    if (!units->Compatible(other.get())) continue;
    try {
      TRef<IGelloMeasure> q = NewGelloMeasure(7, units.get());
      TRef<IGelloMeasure> there = q->Convert(other.get());
      const int ab = q->CompareTo(there.get());
      if (ab != -there->CompareTo(q.get())) __builtin_trap();
      const double back = there->Convert(units.get())->Value();
      if (std::isfinite(back) && std::isfinite(there->Value()) && std::fabs(back / 7 - 1) > 1e-9)
        __builtin_trap();
      q->OperatorPlus(NewGelloMeasure(1, other.get()).get());
    } catch (const Exception&) {
    }
  }
  return 0;
}

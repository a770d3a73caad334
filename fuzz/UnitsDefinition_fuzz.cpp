// Units-definition texts of any bytes loaded into a fresh factory after the built-in units, then
// unit names from the same input looked up and converted: clear errors, never a crash, and a
// failed load leaves the units defined before it usable.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Exception.h"
#include "ocl/units/ebGelloMeasure.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halyard;
  const std::string input(reinterpret_cast<const char*>(data), size);
  // The text up to the first NUL is a definition text; the parts after it are unit names.
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= input.size(); ++i) {
    if (i == input.size() || input[i] == '\0') {
      parts.push_back(input.substr(start, i - start));
      start = i + 1;
    }
  }
  ResetUnitsFactory();
  RegisterUnits(parts[0]);
  try {
    RegisteredUnitsList();
  } catch (const Exception&) {
  }
  TRef<IGelloMeasureUnits> mg = FindUnitsByName("mg");
  TRef<IGelloMeasureUnits> g = FindUnitsByName("g");
  if (!mg || !g) __builtin_trap();
  if (NewGelloMeasure(1500, mg.get())->Convert(g.get())->Value() != 1500 * mg->Scale() / g->Scale())
    __builtin_trap();
  for (std::size_t i = 1; i < parts.size() && i < 16; ++i) {
    TRef<IGelloMeasureUnits> units = GetUnitsByName(parts[i]);
    if (!units || GetUnitsByName(parts[i]).get() != units.get()) __builtin_trap();
    TRef<IGelloMeasureUnits> other = GetUnitsByName(parts[i - 1 < 1 ? 1 : i - 1]);
    try {
      TRef<IGelloMeasure> q = NewGelloMeasure(2, units.get());
      q->Convert(other.get());
      q->OperatorMultiply(NewGelloMeasure(3, other.get()).get())->OperatorSqrt();
    } catch (const Exception&) {
    }
  }
  return 0;
}

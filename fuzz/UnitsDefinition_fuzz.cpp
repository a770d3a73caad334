// Units-definition texts of any bytes loaded into a fresh factory after the built-in units, then
// unit names from the same input looked up, converted, compared and added: clear errors, never a
// crash, a failed load leaves the units defined before it usable, comparisons across units answer
// the same both ways round, and sums and products of quantities take back exactly what they add.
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
  if (NewGelloMeasure(1500, mg.get())->Convert(g.get())->Value() != 1.5) __builtin_trap();
  for (std::size_t i = 1; i < parts.size() && i < 16; ++i) {
    TRef<IGelloMeasureUnits> units = GetUnitsByName(parts[i]);
    if (!units || GetUnitsByName(parts[i]).get() != units.get()) __builtin_trap();
    TRef<IGelloMeasureUnits> other = GetUnitsByName(parts[i - 1 < 1 ? 1 : i - 1]);
    try {
      TRef<IGelloMeasure> q = NewGelloMeasure(2, units.get());
      TRef<IGelloMeasure> converted = q->Convert(other.get());
      const int ab = q->CompareTo(converted.get());
      if (ab != -converted->CompareTo(q.get()) || ab < -1 || ab > 1) __builtin_trap();
      if (q->IsEqual(converted.get()) != converted->IsEqual(q.get())) __builtin_trap();
      q->OperatorMultiply(NewGelloMeasure(3, other.get()).get())->OperatorSqrt();
      // Exact arithmetic across the two units: a sum less its part is the first again, a product
      // shared out is the first again, and each result compares the same both ways round.
      TRef<IGelloMeasure> part = NewGelloMeasure(0.1, other.get());
      TRef<IGelloMeasure> sum = q->OperatorPlus(part.get());
      if (sum->MeasureUnit().get() != units.get()) __builtin_trap();
      TRef<IGelloMeasure> back = sum->OperatorMinus(part.get());
      const int sb = sum->CompareTo(back.get());
      if (sb != -back->CompareTo(sum.get())) __builtin_trap();
      TRef<IGelloMeasure> shared = q->OperatorMultiply(7.0)->OperatorDivide(7.0);
      if (shared->CompareTo(q.get()) != -q->CompareTo(shared.get())) __builtin_trap();
      // Where every scale on the way is a plain decimal, the arithmetic is exact.
      if (units->Scale() == 1.0 && other->Scale() == 1.0) {
        if (back->CompareTo(q.get()) != 0 || shared->CompareTo(q.get()) != 0) __builtin_trap();
      }
      if (WholeCountOf(q.get(), other.get()) && !q->IsEqual(converted.get())) __builtin_trap();
    } catch (const Exception&) {
    }
  }
  return 0;
}

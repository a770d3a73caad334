// The scale of units held exactly where it can be: a fraction times a power of ten, beside its
// nearest double. Metric prefixes, the decimal factors of the definitions (25.4 mm, 3600 s, a
// molecular weight of 22.98976928) and their products, quotients and powers stay exact, so a
// quantity converts by the exact ratio of two scales instead of through two rounded doubles
// (1 g is 1000 mg, not 1000.0000000000001 mg). A scale that cannot be held so (a square root
// that is not exact, a factor of more than 15 significant digits, an overflow) is inexact: it
// has only its double, and comparisons through it allow a few units in the last place.
#pragma once

#include <cstdint>

namespace halyard {

class TUnitScale {
 public:
  // Scale 1, exact.
  TUnitScale() = default;
  // The double as the decimal it was written as (its shortest form, when that has at most 15
  // significant digits); otherwise an inexact scale of that double.
  static TUnitScale FromDouble(double value);

  double Value() const { return FValue; }
  bool Exact() const { return FExact; }

  TUnitScale operator*(const TUnitScale& rhs) const;
  TUnitScale operator/(const TUnitScale& rhs) const;
  // The scale raised to n (n may be negative); n = 0 is exactly 1.
  TUnitScale Power(std::int32_t n) const;
  TUnitScale Sqrt() const;
  // Exactly the same number when both are exact, else the same double.
  bool operator==(const TUnitScale& rhs) const;

 private:
  TUnitScale(std::int64_t num, std::int64_t den, std::int32_t exp);
  static TUnitScale Inexact(double value);

  // Value = FNum / FDen * 10^FExp, reduced: FDen > 0 and prime to 10 and to FNum, FNum not a
  // multiple of 10 (so every number has one form).
  double FValue = 1.0;
  bool FExact = true;
  std::int64_t FNum = 1;
  std::int64_t FDen = 1;
  std::int32_t FExp = 0;

  friend int CompareScaled(double, const TUnitScale&, double, const TUnitScale&);
  friend double ConvertScaled(double, const TUnitScale&, const TUnitScale&);
};

// How many units in the last place two quantities through an inexact scale may differ and still
// be equal.
inline constexpr int kInexactScaleUlps = 4;

// -1, 0 or 1 of the quantity a (in units of scale `aScale`) against b. Exact when both scales
// are: each value is taken as the shortest decimal that reads back as it (what was typed), so
// 100 ug and 0.1 mg are equal. Through an inexact scale, the two quantities at scale 1 compare
// equal within kInexactScaleUlps. Symmetric: CompareScaled(b, ..., a, ...) is the negation.
int CompareScaled(double a, const TUnitScale& aScale, double b, const TUnitScale& bScale);
// `value` in units of scale `from`, in units of scale `to`: the decimal value times the exact
// ratio of the scales, rounded once, where both scales are exact; value * from / to otherwise.
double ConvertScaled(double value, const TUnitScale& from, const TUnitScale& to);
// a + b (or a - b with `subtract`), each taken as the shortest decimal that reads back as it,
// added exactly and rounded once: 0.1 + 0.2 is 0.3, as written on paper. Where the two decimals
// are too far apart to add exactly the doubles are added.
double AddDecimals(double a, double b, bool subtract);

}  // namespace halyard

// Numbers of the units engine held exactly where they can be: a fraction times a power of ten,
// beside its nearest double. A unit's scale (metric prefixes, the decimal factors of the
// definitions: 25.4 mm, 3600 s, a molecular weight of 22.98976928) and a quantity's value (the
// decimal it was typed as, or what exact arithmetic made of it: 0.1 g * 3 is 3/10 g, 1 h + 20 min
// is 4/3 h) stay exact through products, quotients, sums and powers, so a quantity converts,
// adds and compares by exact ratios instead of through rounded doubles (1 g is 1000 mg, not
// 1000.0000000000001 mg). A number that cannot be held so (a square root that is not exact, a
// scale of more than 15 significant digits, parts past 64 bits) is inexact: it has only its
// double, and comparisons through it allow a few units in the last place.
#pragma once

#include <cstdint>
#include <optional>

namespace halyard {

class TExactNumber {
 public:
  // 1, exact.
  TExactNumber() = default;
  // A scale: the double as the decimal it was written as (its shortest form, when that has at
  // most 15 significant digits); otherwise an inexact number of that double.
  static TExactNumber FromDouble(double value);
  // A value: the shortest decimal that reads back as the double (what was typed), whatever its
  // figures; inexact for NaN and the infinities only.
  static TExactNumber OfValue(double value);
  static TExactNumber Inexact(double value);

  // The nearest double.
  double Value() const { return FValue; }
  bool Exact() const { return FExact; }
  // The whole number it is, exactly; none when it is inexact, has a fraction or passes 64 bits.
  std::optional<std::int64_t> Whole() const;

  // Exact where both are and the result fits; else inexact, rounded once where the exact result
  // could be worked out, else the doubles' result.
  TExactNumber operator*(const TExactNumber& rhs) const;
  TExactNumber operator/(const TExactNumber& rhs) const;
  TExactNumber operator+(const TExactNumber& rhs) const;
  TExactNumber operator-(const TExactNumber& rhs) const;
  // Raised to n (n may be negative); n = 0 is exactly 1.
  TExactNumber Power(std::int32_t n) const;
  TExactNumber Sqrt() const;
  // Exactly the same number when both are exact, else the same double.
  bool operator==(const TExactNumber& rhs) const;

 private:
  TExactNumber(std::int64_t num, std::int64_t den, std::int32_t exp, double value);

  // Value = FNum / FDen * 10^FExp, reduced: FDen > 0 and prime to 10 and to FNum, FNum not a
  // multiple of 10 (so every number has one form).
  double FValue = 1.0;
  bool FExact = true;
  std::int64_t FNum = 1;
  std::int64_t FDen = 1;
  std::int32_t FExp = 0;

  friend struct TExactParts;
  friend int CompareScaled(const TExactNumber&, const TExactNumber&, const TExactNumber&,
                           const TExactNumber&);
};

// How many units in the last place two quantities through an inexact number may differ and still
// be equal.
inline constexpr int kInexactScaleUlps = 4;

// -1, 0 or 1 of the quantity a (in units of scale `aScale`) against b at one scale. Exact when
// all four are: 100 ug and 0.1 mg are equal, 4/3 h and 80 min too. Through an inexact number, the
// two quantities at scale 1 compare equal within kInexactScaleUlps. Symmetric:
// CompareScaled(b, ..., a, ...) is the negation.
int CompareScaled(const TExactNumber& a, const TExactNumber& aScale, const TExactNumber& b,
                  const TExactNumber& bScale);

}  // namespace halyard

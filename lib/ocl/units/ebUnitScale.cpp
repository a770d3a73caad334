// Exact unit scales, exact conversions and comparisons of quantities.
#include "ocl/units/ebUnitScale.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace halyard {

namespace {

using TWide = __int128;
using TUWide = unsigned __int128;

// The most significant figures a factor may have and still be taken as the decimal written: a
// double holds every decimal of 15 figures, so such a factor reads back as written.
constexpr int kMaxExactFigures = 15;
// Powers of ten held exactly; beyond them a scale is inexact.
constexpr std::int64_t kMaxExactExponent = 1000;
// Figures of a quotient worked out before it is rounded once to a double.
constexpr int kQuotientFigures = 40;

// A finite double as the shortest decimal that reads back as it: Digits * 10^Exp, with at most
// 17 figures.
struct TDecimal {
  std::int64_t Digits = 0;
  std::int64_t Exp = 0;
  int Figures = 0;
};

TDecimal DecimalOf(double value) {
  TDecimal result;
  if (value == 0) return result;
  char buffer[64];
  const auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  if (ec != std::errc()) return result;
  const char* at = buffer;
  const bool negative = *at == '-';
  if (negative) ++at;
  std::int64_t digits = 0;
  int figures = 0;
  for (; at < end && *at != 'e'; ++at) {
    if (*at == '.') continue;
    digits = digits * 10 + (*at - '0');
    ++figures;
  }
  int exponent = 0;
  if (at < end) {
    ++at;
    if (at < end && *at == '+') ++at;
    std::from_chars(at, end, exponent);
  }
  result.Digits = negative ? -digits : digits;
  result.Exp = exponent - (figures - 1);
  result.Figures = figures;
  return result;
}

TUWide Magnitude(TWide value) {
  return value < 0 ? TUWide(0) - static_cast<TUWide>(value) : static_cast<TUWide>(value);
}

TUWide Gcd(TUWide a, TUWide b) {
  while (b != 0) {
    const TUWide rest = a % b;
    a = b;
    b = rest;
  }
  return a;
}

std::string DigitsOf(TUWide value) {
  if (value == 0) return "0";
  std::string text;
  for (; value != 0; value /= 10) text.insert(text.begin(), static_cast<char>('0' + value % 10));
  return text;
}

// The double nearest to num / den * 10^exp (den > 0), rounded once; false when that lies outside
// the doubles' range or below their normal numbers (the caller computes it another way).
bool QuotientToDouble(bool negative, TUWide num, TUWide den, std::int64_t exp, double& result) {
  if (num == 0) {
    result = negative ? -0.0 : 0.0;
    return true;
  }
  if (exp > kMaxExactExponent * 2 || exp < -kMaxExactExponent * 2) return false;
  std::string text = negative ? "-" : "";
  const TUWide whole = num / den;
  TUWide rest = num % den;
  text += DigitsOf(whole);
  int figures = whole == 0 ? 0 : static_cast<int>(text.size()) - (negative ? 1 : 0);
  if (rest != 0) {
    text += '.';
    // Divisors are reduced 64-bit denominators, so rest * 10 cannot overflow.
    for (int step = 0; rest != 0 && figures < kQuotientFigures && step < 2 * kQuotientFigures;
         ++step) {
      rest *= 10;
      const auto digit = static_cast<int>(rest / den);
      rest %= den;
      text += static_cast<char>('0' + digit);
      if (figures > 0 || digit != 0) ++figures;
    }
    // A rest that is not zero keeps the rounding off a tie that is not one.
    if (rest != 0) text += '1';
  }
  text += 'e' + std::to_string(exp);
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  if (value != 0 && !std::isnormal(value)) return false;
  result = value;
  return true;
}

// Reduces num / den * 10^exp to its one form; false when that does not fit in 64-bit parts.
bool Reduce(TWide num, TWide den, std::int64_t exp, std::int64_t& outNum, std::int64_t& outDen,
            std::int64_t& outExp) {
  if (den == 0) return false;
  if (den < 0) {
    num = -num;
    den = -den;
  }
  if (num == 0) {
    outNum = 0;
    outDen = 1;
    outExp = 0;
    return true;
  }
  const auto common = static_cast<TWide>(Gcd(Magnitude(num), Magnitude(den)));
  num /= common;
  den /= common;
  constexpr TWide kLimit = TWide(1) << 100;
  // The factors 2 and 5 of the denominator move into the power of ten.
  for (; den % 2 == 0; --exp) {
    if (num > kLimit || num < -kLimit) return false;
    den /= 2;
    num *= 5;
  }
  for (; den % 5 == 0; --exp) {
    if (num > kLimit || num < -kLimit) return false;
    den /= 5;
    num *= 2;
  }
  for (; num % 10 == 0; ++exp) num /= 10;
  constexpr TWide kMax = std::numeric_limits<std::int64_t>::max();
  if (num > kMax || num < -kMax || den > kMax) return false;
  if (exp > kMaxExactExponent || exp < -kMaxExactExponent) return false;
  outNum = static_cast<std::int64_t>(num);
  outDen = static_cast<std::int64_t>(den);
  outExp = exp;
  return true;
}

// -1, 0 or 1 of x * 10^shift against y (shift >= 0).
int CompareShifted(TUWide x, std::int64_t shift, TUWide y) {
  constexpr TUWide kMax = ~TUWide(0);
  for (std::int64_t i = 0; i < shift; ++i) {
    if (x > kMax / 10) return 1;  // past every y
    x *= 10;
  }
  return x < y ? -1 : x > y ? 1 : 0;
}

// -1, 0 or 1 of l * 10^el against r * 10^er.
int CompareDecimals(TWide l, std::int64_t el, TWide r, std::int64_t er) {
  const int sl = l < 0 ? -1 : l > 0 ? 1 : 0;
  const int sr = r < 0 ? -1 : r > 0 ? 1 : 0;
  if (sl != sr) return sl < sr ? -1 : 1;
  if (sl == 0) return 0;
  const int c = el >= er ? CompareShifted(Magnitude(l), el - er, Magnitude(r))
                         : -CompareShifted(Magnitude(r), er - el, Magnitude(l));
  return sl > 0 ? c : -c;
}

// -1, 0 or 1 of two quantities at scale 1 that came through an inexact scale: equal within a few
// units in the last place of the larger.
int CompareApproximately(double a, double b) {
  if (!std::isfinite(a) || !std::isfinite(b)) return a < b ? -1 : a > b ? 1 : 0;
  const double tolerance = kInexactScaleUlps * std::numeric_limits<double>::epsilon() *
                           std::fmax(std::fabs(a), std::fabs(b));
  if (std::fabs(a - b) <= tolerance) return 0;
  return a < b ? -1 : 1;
}

}  // namespace

TUnitScale::TUnitScale(std::int64_t num, std::int64_t den, std::int32_t exp)
    : FNum(num), FDen(den), FExp(exp) {
  if (!QuotientToDouble(num < 0, Magnitude(num), static_cast<TUWide>(den), exp, FValue))
    FValue = static_cast<double>(num) / static_cast<double>(den) * std::pow(10.0, exp);
}

TUnitScale TUnitScale::Inexact(double value) {
  TUnitScale result;
  result.FExact = false;
  result.FValue = value;
  result.FNum = 0;
  result.FDen = 1;
  result.FExp = 0;
  return result;
}

namespace {

// The exact scale of num / den * 10^exp, else the inexact one of `fallback`.
template <class TMake, class TInexact>
auto MakeScale(TWide num, TWide den, std::int64_t exp, TMake make, TInexact inexact) {
  std::int64_t n = 0, d = 1, e = 0;
  if (Reduce(num, den, exp, n, d, e)) return make(n, d, static_cast<std::int32_t>(e));
  return inexact();
}

}  // namespace

TUnitScale TUnitScale::FromDouble(double value) {
  if (!std::isfinite(value)) return Inexact(value);
  const TDecimal decimal = DecimalOf(value);
  if (decimal.Figures > kMaxExactFigures) return Inexact(value);
  return MakeScale(
      decimal.Digits, 1, decimal.Exp,
      [](std::int64_t n, std::int64_t d, std::int32_t e) { return TUnitScale(n, d, e); },
      [value] { return Inexact(value); });
}

TUnitScale TUnitScale::operator*(const TUnitScale& rhs) const {
  const double product = FValue * rhs.FValue;
  if (!FExact || !rhs.FExact) return Inexact(product);
  return MakeScale(
      TWide(FNum) * rhs.FNum, TWide(FDen) * rhs.FDen, std::int64_t(FExp) + rhs.FExp,
      [](std::int64_t n, std::int64_t d, std::int32_t e) { return TUnitScale(n, d, e); },
      [product] { return Inexact(product); });
}

TUnitScale TUnitScale::operator/(const TUnitScale& rhs) const {
  const double quotient = FValue / rhs.FValue;
  if (!FExact || !rhs.FExact || rhs.FNum == 0) return Inexact(quotient);
  return MakeScale(
      TWide(FNum) * rhs.FDen, TWide(FDen) * rhs.FNum, std::int64_t(FExp) - rhs.FExp,
      [](std::int64_t n, std::int64_t d, std::int32_t e) { return TUnitScale(n, d, e); },
      [quotient] { return Inexact(quotient); });
}

TUnitScale TUnitScale::Power(std::int32_t n) const {
  TUnitScale result;
  if (n == 0) return result;
  const TUnitScale factor = n > 0 ? *this : TUnitScale() / *this;
  result = factor;
  for (std::int32_t i = 1; i < (n > 0 ? n : -n); ++i) result = result * factor;
  return result;
}

TUnitScale TUnitScale::Sqrt() const {
  const double root = std::sqrt(FValue);
  if (!FExact || FNum < 0) return Inexact(root);
  // An odd power of ten lends one ten to the numerator.
  TWide num = FNum;
  std::int64_t exp = FExp;
  if (exp % 2 != 0) {
    num *= 10;
    exp -= 1;
  }
  auto exactRoot = [](TWide value, TWide& out) {
    auto guess = static_cast<TWide>(std::llround(std::sqrt(static_cast<double>(value))));
    for (TWide candidate = guess > 1 ? guess - 1 : 0; candidate <= guess + 1; ++candidate)
      if (candidate * candidate == value) {
        out = candidate;
        return true;
      }
    return false;
  };
  TWide numRoot = 0, denRoot = 0;
  if (!exactRoot(num, numRoot) || !exactRoot(FDen, denRoot)) return Inexact(root);
  return MakeScale(
      numRoot, denRoot, exp / 2,
      [](std::int64_t n, std::int64_t d, std::int32_t e) { return TUnitScale(n, d, e); },
      [root] { return Inexact(root); });
}

bool TUnitScale::operator==(const TUnitScale& rhs) const {
  if (FExact && rhs.FExact) return FNum == rhs.FNum && FDen == rhs.FDen && FExp == rhs.FExp;
  return FValue == rhs.FValue;
}

int CompareScaled(double a, const TUnitScale& aScale, double b, const TUnitScale& bScale) {
  if (aScale.FExact && bScale.FExact && std::isfinite(a) && std::isfinite(b)) {
    const TDecimal da = DecimalOf(a), db = DecimalOf(b);
    TWide left = 0, right = 0;
    if (!__builtin_mul_overflow(TWide(da.Digits) * aScale.FNum, TWide(bScale.FDen), &left) &&
        !__builtin_mul_overflow(TWide(db.Digits) * bScale.FNum, TWide(aScale.FDen), &right))
      return CompareDecimals(left, da.Exp + aScale.FExp, right, db.Exp + bScale.FExp);
  }
  return CompareApproximately(a * aScale.FValue, b * bScale.FValue);
}

double ConvertScaled(double value, const TUnitScale& from, const TUnitScale& to) {
  if (from.FExact && to.FExact && std::isfinite(value) && to.FNum != 0) {
    const TUnitScale ratio = from / to;
    if (ratio.FExact) {
      const TDecimal decimal = DecimalOf(value);
      const TWide num = TWide(decimal.Digits) * ratio.FNum;
      double result = 0;
      if (QuotientToDouble(num < 0, Magnitude(num), static_cast<TUWide>(ratio.FDen),
                           decimal.Exp + ratio.FExp, result))
        return result;
    }
  }
  return value * from.FValue / to.FValue;
}

double AddDecimals(double a, double b, bool subtract) {
  const double binary = subtract ? a - b : a + b;
  if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(binary)) return binary;
  const TDecimal da = DecimalOf(a), db = DecimalOf(b);
  if (da.Digits == 0 || db.Digits == 0) return binary;
  // Both at the finer of the two exponents; 10^38 bounds what 128 bits hold.
  const std::int64_t exp = std::min(da.Exp, db.Exp);
  TWide left = da.Digits, right = subtract ? -TWide(db.Digits) : TWide(db.Digits);
  for (std::int64_t i = exp; i < da.Exp; ++i)
    if (__builtin_mul_overflow(left, TWide(10), &left)) return binary;
  for (std::int64_t i = exp; i < db.Exp; ++i)
    if (__builtin_mul_overflow(right, TWide(10), &right)) return binary;
  TWide sum = 0;
  if (__builtin_add_overflow(left, right, &sum)) return binary;
  if (sum == 0) return 0.0;
  double result = 0;
  if (!QuotientToDouble(sum < 0, Magnitude(sum), 1, exp, result)) return binary;
  return result;
}

}  // namespace halyard

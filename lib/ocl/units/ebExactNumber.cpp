// Exact numbers of the units engine and the exact comparison of quantities.
#include "ocl/units/ebExactNumber.h"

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

// The most significant figures a scale may have and still be taken as the decimal written: a
// double holds every decimal of 15 figures, so such a factor reads back as written.
constexpr int kMaxScaleFigures = 15;
// Powers of ten held exactly; beyond them a number is inexact.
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
// the doubles' range or below their normal numbers, or when den is too wide to divide by here.
bool QuotientToDouble(bool negative, TUWide num, TUWide den, std::int64_t exp, double& result) {
  if (num == 0) {
    result = negative ? -0.0 : 0.0;
    return true;
  }
  // rest * 10 below must not overflow: rest < den.
  if (den == 0 || den > ~TUWide(0) / 10) return false;
  if (exp > kMaxExactExponent * 2 || exp < -kMaxExactExponent * 2) return false;
  std::string text = negative ? "-" : "";
  const TUWide whole = num / den;
  TUWide rest = num % den;
  text += DigitsOf(whole);
  int figures = whole == 0 ? 0 : static_cast<int>(text.size()) - (negative ? 1 : 0);
  if (rest != 0) {
    text += '.';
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

// The reduced parts of a number, worked on in 128 bits.
struct TWideParts {
  TWide Num = 0;
  TWide Den = 1;
  std::int64_t Exp = 0;
};

// num / den * 10^exp in its one form: the common factor out, the factors 2 and 5 of the
// denominator moved into the power of ten, no trailing zeros; false when the parts grow past what
// 128 bits hold while doing so.
bool ReduceWide(TWide num, TWide den, std::int64_t exp, TWideParts& out) {
  if (den == 0) return false;
  if (den < 0) {
    if (num == std::numeric_limits<TWide>::min() || den == std::numeric_limits<TWide>::min())
      return false;
    num = -num;
    den = -den;
  }
  if (num == 0) {
    out = TWideParts{};
    return true;
  }
  const auto common = static_cast<TWide>(Gcd(Magnitude(num), Magnitude(den)));
  num /= common;
  den /= common;
  constexpr TWide kLimit = TWide(1) << 120;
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
  out = TWideParts{num, den, exp};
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

// -1, 0 or 1 of two quantities at scale 1 that came through an inexact number: equal within a
// few units in the last place of the larger.
int CompareApproximately(double a, double b) {
  if (!std::isfinite(a) || !std::isfinite(b)) return a < b ? -1 : a > b ? 1 : 0;
  const double tolerance = kInexactScaleUlps * std::numeric_limits<double>::epsilon() *
                           std::fmax(std::fabs(a), std::fabs(b));
  if (std::fabs(a - b) <= tolerance) return 0;
  return a < b ? -1 : 1;
}

// value * 10^shift (shift >= 0); false past 128 bits.
bool Shift(TWide& value, std::int64_t shift) {
  if (value == 0) return true;
  for (std::int64_t i = 0; i < shift; ++i)
    if (__builtin_mul_overflow(value, TWide(10), &value)) return false;
  return true;
}

}  // namespace

// Builds numbers from 128-bit parts: exact where the reduced parts fit in 64 bits, else the
// inexact number nearest to them.
struct TExactParts {
  static TExactNumber Make(TWide num, TWide den, std::int64_t exp, double fallback) {
    TWideParts parts;
    if (!ReduceWide(num, den, exp, parts)) return TExactNumber::Inexact(fallback);
    constexpr TWide kMax = std::numeric_limits<std::int64_t>::max();
    const bool fits = parts.Num <= kMax && parts.Num >= -kMax && parts.Den <= kMax &&
                      parts.Exp <= kMaxExactExponent && parts.Exp >= -kMaxExactExponent;
    double value = 0;
    const bool rounded =
        QuotientToDouble(parts.Num < 0, Magnitude(parts.Num), static_cast<TUWide>(parts.Den),
                         parts.Exp, value);
    if (!fits) return TExactNumber::Inexact(rounded ? value : fallback);
    if (!rounded) {
      value = static_cast<double>(parts.Num) / static_cast<double>(parts.Den) *
              std::pow(10.0, static_cast<double>(parts.Exp));
    }
    return TExactNumber(static_cast<std::int64_t>(parts.Num), static_cast<std::int64_t>(parts.Den),
                        static_cast<std::int32_t>(parts.Exp), value);
  }
};

TExactNumber::TExactNumber(std::int64_t num, std::int64_t den, std::int32_t exp, double value)
    : FValue(value), FNum(num), FDen(den), FExp(exp) {}

TExactNumber TExactNumber::Inexact(double value) {
  TExactNumber result;
  result.FExact = false;
  result.FValue = value;
  result.FNum = 0;
  result.FDen = 1;
  result.FExp = 0;
  return result;
}

TExactNumber TExactNumber::FromDouble(double value) {
  if (!std::isfinite(value)) return Inexact(value);
  const TDecimal decimal = DecimalOf(value);
  if (decimal.Figures > kMaxScaleFigures) return Inexact(value);
  TExactNumber result = TExactParts::Make(decimal.Digits, 1, decimal.Exp, value);
  // The scale's double is the one given, which is the nearest to its decimal.
  result.FValue = value;
  return result;
}

TExactNumber TExactNumber::OfValue(double value) {
  if (!std::isfinite(value)) return Inexact(value);
  if (value == 0) return TExactNumber(0, 1, 0, value);
  const TDecimal decimal = DecimalOf(value);
  std::int64_t digits = decimal.Digits;
  std::int64_t exp = decimal.Exp;
  for (; digits % 10 == 0; ++exp) digits /= 10;
  return TExactNumber(digits, 1, static_cast<std::int32_t>(exp), value);
}

std::optional<std::int64_t> TExactNumber::Whole() const {
  if (!FExact || FDen != 1 || FExp < 0) return std::nullopt;
  TWide value = FNum;
  if (!Shift(value, FExp)) return std::nullopt;
  constexpr TWide kMax = std::numeric_limits<std::int64_t>::max();
  if (value > kMax || value < -kMax) return std::nullopt;
  return static_cast<std::int64_t>(value);
}

TExactNumber TExactNumber::operator*(const TExactNumber& rhs) const {
  const double product = FValue * rhs.FValue;
  if (!FExact || !rhs.FExact) return Inexact(product);
  return TExactParts::Make(TWide(FNum) * rhs.FNum, TWide(FDen) * rhs.FDen,
                           std::int64_t(FExp) + rhs.FExp, product);
}

TExactNumber TExactNumber::operator/(const TExactNumber& rhs) const {
  const double quotient = FValue / rhs.FValue;
  if (!FExact || !rhs.FExact || rhs.FNum == 0) return Inexact(quotient);
  return TExactParts::Make(TWide(FNum) * rhs.FDen, TWide(FDen) * rhs.FNum,
                           std::int64_t(FExp) - rhs.FExp, quotient);
}

TExactNumber TExactNumber::operator+(const TExactNumber& rhs) const {
  const double sum = FValue + rhs.FValue;
  if (!FExact || !rhs.FExact || !std::isfinite(sum)) return Inexact(sum);
  // Both over the product of the denominators, at the finer of the two exponents.
  const std::int64_t exp = std::min<std::int64_t>(FExp, rhs.FExp);
  TWide left = TWide(FNum) * rhs.FDen, right = TWide(rhs.FNum) * FDen, total = 0;
  if (!Shift(left, FExp - exp) || !Shift(right, rhs.FExp - exp) ||
      __builtin_add_overflow(left, right, &total))
    return Inexact(sum);
  return TExactParts::Make(total, TWide(FDen) * rhs.FDen, exp, sum);
}

TExactNumber TExactNumber::operator-(const TExactNumber& rhs) const {
  TExactNumber negated = rhs;
  negated.FNum = -rhs.FNum;
  negated.FValue = -rhs.FValue;
  return *this + negated;
}

TExactNumber TExactNumber::Power(std::int32_t n) const {
  TExactNumber result;
  if (n == 0) return result;
  const TExactNumber factor = n > 0 ? *this : TExactNumber() / *this;
  result = factor;
  for (std::int32_t i = 1; i < (n > 0 ? n : -n); ++i) result = result * factor;
  return result;
}

TExactNumber TExactNumber::Sqrt() const {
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
  return TExactParts::Make(numRoot, denRoot, exp / 2, root);
}

bool TExactNumber::operator==(const TExactNumber& rhs) const {
  if (FExact && rhs.FExact) return FNum == rhs.FNum && FDen == rhs.FDen && FExp == rhs.FExp;
  return FValue == rhs.FValue;
}

int CompareScaled(const TExactNumber& a, const TExactNumber& aScale, const TExactNumber& b,
                  const TExactNumber& bScale) {
  if (a.FExact && aScale.FExact && b.FExact && bScale.FExact) {
    // a.num * aScale.num / (a.den * aScale.den) against the same of b, over both denominators.
    TWide left = 0, right = 0;
    if (!__builtin_mul_overflow(TWide(a.FNum) * aScale.FNum, TWide(b.FDen) * bScale.FDen, &left) &&
        !__builtin_mul_overflow(TWide(b.FNum) * bScale.FNum, TWide(a.FDen) * aScale.FDen, &right))
      return CompareDecimals(left, std::int64_t(a.FExp) + aScale.FExp, right,
                             std::int64_t(b.FExp) + bScale.FExp);
  }
  return CompareApproximately(a.FValue * aScale.FValue, b.FValue * bScale.FValue);
}

}  // namespace halyard

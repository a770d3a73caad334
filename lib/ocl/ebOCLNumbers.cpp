// Reals and Integers.
#include "ocl/ebOCLNumbers.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/SysUtils.h"
#include "ocl/OCLExceptions.h"
#include "ocl/ebOCLBoolean.h"
#include "ocl/ebOCLImpl.h"
#include "ocl/ebOCLString.h"

namespace halyard {

namespace {

// The %s takes the operator, as in "Real.+ with null AOperator". The next format takes class and
// method, as in "Real.logN with null value".
constexpr const char* kRealNull = "Real.%s with null AOperator";
constexpr const char* kNumberNullValue = "%s.%s with null value";
constexpr const char* kRoundRange = "roundDecimal: number of decimal places out of range (%d)";
constexpr const char* kEmptyReal = "empty value for Real/String not permitted";
constexpr const char* kOutOfRange = "TOCLInteger.Create using value out of range. (%s)";
constexpr const char* kFractional = "TOCLInteger.Create using fractional value. (%s)";
constexpr const char* kBadInteger = "bad integer";
// A double holds this bound exactly, whereas the largest 64-bit integer would round up to it.
// Range tests therefore use it as an exclusive upper limit.
constexpr double kTwoTo63 = 9223372036854775808.0;

void NeedReal(const void* operand, const char* op) {
  if (!operand) throw EOCLNullException(kRealNull, {op});
}

// An operand of arithmetic or of an ordering: an undefined one (an overflow earlier in the rule)
// makes the result undefined with its reason, never a number read out of it.
void NeedDefinedReal(IOCLReal* operand, const char* op) {
  // The null check must come first, because the next line calls through the pointer.
  NeedReal(operand, op);
  if (operand->unDefined()) throw EOCLException(operand->GetExceptionMessage());
}

void NeedValue(const void* operand, const char* className, const char* op) {
  if (!operand) throw EOCLNullException(kNumberNullValue, {className, op});
}

// The checks that stand in for the invalid-operation and overflow traps: a NaN out of operands
// that were numbers, an infinity out of finite operands.
double Checked(double result, std::initializer_list<double> operands) {
  bool anyNaN = false, allFinite = true;
  for (double operand : operands) {
    anyNaN = anyNaN || std::isnan(operand);
    allFinite = allFinite && std::isfinite(operand);
  }
  if (std::isnan(result) && !anyNaN) throw EOCLException(kOCLInvalidOperation);
  if (std::isinf(result) && allFinite) throw EOCLLimitException(kOCLOverflow);
  return result;
}

// Zero divisors are sorted out before dividing: 0/0 and NaN/0 are invalid operations, any other
// x/0 is a zero divide. Checked then catches the rest, such as infinity/infinity or 1e300/1e-300.
double Divide(double x, double y) {
  if (y == 0) {
    if (x == 0 || std::isnan(x)) throw EOCLException(kOCLInvalidOperation);
    throw EOCLException(kOCLZeroDivide);
  }
  return Checked(x / y, {x, y});
}

// Ordering comparisons trap on NaN.
void CheckOrdered(double x, double y) {
  if (std::isnan(x) || std::isnan(y)) throw EOCLException(kOCLInvalidOperation);
}

// Zero is caught first because std::log would return minus infinity, which Checked would report as
// an overflow. A negative x gives NaN and raises invalid operation in Checked.
double Ln(double x) {
  if (x == 0) throw EOCLException(kOCLZeroDivide);
  return Checked(std::log(x), {x});
}

// Truncation toward zero into 64 bits; false for NaN, infinities and |x| >= 2^63.
bool Truncate(double x, std::int64_t& value) {
  // Written as a negated range test so that NaN, which fails both comparisons, is refused as well.
  // The lower bound is inclusive because -2^63 fits in 64 bits. The test must precede the cast,
  // which is undefined for values out of range.
  if (!(x >= -kTwoTo63 && x < kTwoTo63)) return false;
  value = static_cast<std::int64_t>(std::trunc(x));
  return true;
}

std::int64_t TruncateOrRaise(double x) {
  std::int64_t value = 0;
  if (!Truncate(x, value)) throw EOCLException(kOCLInvalidOperation);
  return value;
}

std::int64_t RoundEven(double x) {
  double r = std::nearbyint(x);
  std::int64_t value = 0;
  if (!Truncate(r, value)) throw EOCLException(kOCLInvalidOperation);
  return value;
}


// Integer results computed in double pass through here, so overflow raises instead of wrapping.
TRef<IOCLInteger> IntegerFromDouble(double value) {
  return TRef<IOCLInteger>(TOCLInteger::FromDouble(value).get());
}


// The 17 significant digits of `value` (non-zero, finite) and the exponent of the first one.
void Digits17(double value, std::string& digits, int& exponent) {
  // Precision 16 means one digit before the point and 16 after it. For 123.45 the exponent is 2,
  // and the digits start with 12345.
  char buffer[64];
  auto written = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                               std::chars_format::scientific, 16);
  std::string text(buffer, written.ptr);
  std::size_t e = text.find('e');
  // Skips the point at index 1, joining the leading digit to the 16 that follow.
  digits = text.substr(0, 1) + text.substr(2, e - 2);
  exponent = std::atoi(text.c_str() + e + 1);
}

std::string TrimFraction(std::string text) {
  // Without a point the zeros are significant, so "100" stays whole. With one, "2.500" becomes
  // "2.5" and "3.000" becomes "3".
  if (text.find('.') == std::string::npos) return text;
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

// The fewest significant digits of `value` (non-zero, finite) that read back as it, and the
// exponent of the first one.
void ShortestDigits(double value, std::string& digits, int& exponent) {
  char buffer[64];
  auto written = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                               std::chars_format::scientific);
  std::string text(buffer, written.ptr);
  std::size_t e = text.find('e');
  // A single digit is written without a point, as in "5e+00", where e is 1. Without the test, e -
  // 2 would wrap around and characters of the exponent would end up among the digits.
  digits = text.substr(0, 1) + (e > 2 ? text.substr(2, e - 2) : std::string());
  exponent = std::atoi(text.c_str() + e + 1);
}

// Plain notation while the decimal exponent lies in -4..16, else the shortest exponent form.
std::string GeneralForm(double value, bool shortest = false) {
  // Zero has no leading significant digit, so it must return before the digit helpers; negative
  // zero also gives "0".
  if (value == 0) return "0";
  std::string digits;
  int exponent = 0;
  if (shortest)
    ShortestDigits(value, digits, exponent);
  else
    Digits17(value, digits, exponent);
  std::string sign = value < 0 ? "-" : "";
  if (exponent >= -4 && exponent <= 16) {
    std::string text;
    if (exponent < 0) {
      // For 0.00125 the exponent is -3, so two zeros go between "0." and the digits 125.
      text = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else {
      // The point goes after exponent + 1 digits: digits 12345 with exponent 2 give "123.45".
      // Shortest digits can be fewer than that, so 1200 arrives as "12" with exponent 3 and is
      // padded to "1200" first.
      std::size_t point = static_cast<std::size_t>(exponent) + 1;
      if (digits.size() < point) digits.append(point - digits.size(), '0');
      text = digits.substr(0, point) + "." + digits.substr(point);
    }
    return sign + TrimFraction(text);
  }
  // The exponent form: the shortest digits that read back.
  char buffer[64];
  auto written = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                               std::chars_format::scientific);
  // The exponent is rebuilt without a plus sign or leading zeros, so 1e+20 comes out as "1E20".
  std::string text(buffer, written.ptr);
  std::size_t e = text.find('e');
  std::string mantissa = TrimFraction(text.substr(0, e));
  int power = std::atoi(text.c_str() + e + 1);
  return sign + mantissa + "E" + std::to_string(power);
}

}  // namespace

TRef<IOCLReal> OCLNewReal(double value, int decimals) {
  return TRef<IOCLReal>(MakeRef<TOCLReal>(value, decimals).get());
}

TRef<IOCLInteger> OCLNewInteger(std::int64_t value) {
  return TRef<IOCLInteger>(MakeRef<TOCLInteger>(value).get());
}

// Negative decimals ask for the general form, which works from 17 digits: 0.1 gives
// "0.10000000000000001", while OCLShortestRealToString gives "0.1". Zero or more asks for that
// many fixed places, capped at 17, except that magnitudes from 1e18 up also use the general form.
std::string OCLRealToString(double value, int decimals) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  if (decimals < 0) return GeneralForm(value);
  if (value != 0 && std::fabs(value) >= 1e18) return GeneralForm(value);
  char buffer[400];
  auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                               decimals > 17 ? 17 : decimals);
  std::string text(buffer, written.ptr);
  // Small negatives can round to zero: -0.001 at two places prints "-0.00" and loses its sign
  // here. The digit search keeps the sign of "-0.05".
  if (text == "-0" || text.rfind("-0.", 0) == 0) {
    if (text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  }
  return text;
}

std::string OCLShortestRealToString(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  return GeneralForm(value, true);
}

// On a conversion error value keeps what it held. Other exceptions are passed to the caller.
bool OCLTryStringToReal(std::string_view text, double& value) {
  try {
    value = StringToReal(text);
    return true;
  } catch (const EConvertError&) {
    return false;
  }
}

// ----------------------------------------------------------------------------------------------
// Real

const TOCLFactory& TOCLReal::Factory() { return OCLFactoryOf<TOCLReal>("TOCLReal", &IOCLRealDesc); }

// A new Real holds NaN until it is given a number.
TOCLReal::TOCLReal() : FasExtended(std::numeric_limits<double>::quiet_NaN()) {}
TOCLReal::TOCLReal(double value, int decimals) : FasExtended(value), Fdecimals(decimals) {}
TOCLReal::TOCLReal(const std::string& value) : TOCLReal() {
  SetasString(value);
  // SetasString marks the value as modified, so the flag is cleared again for a value that has
  // only just been made.
  FModified.store(false);
}

TRef<IRTTIClass> TOCLReal::DoGetInstanceType() {
  TOCLClassRegistry* registry = OCLRegistryOrNull();
  return registry ? registry->SystemClasses.Real : nullptr;
}

TRef<IOCLReal> TOCLReal::abs() { return OCLNewReal(std::fabs(FasExtended)); }

// Truncation goes toward zero, so only positive fractions need the step up: 2.3 truncates to 2 and
// becomes 3, -2.3 stays at -2. The step cannot overflow, because doubles with a fraction are far
// smaller than 2^63.
TRef<IOCLInteger> TOCLReal::ceiling() {
  std::int64_t t = TruncateOrRaise(FasExtended);
  if (FasExtended > static_cast<double>(t)) ++t;
  return OCLNewInteger(t);
}

TRef<IOCLReal> TOCLReal::exp() { return OCLNewReal(Checked(std::exp(FasExtended), {FasExtended})); }

// The mirror of ceiling: -2.3 truncates to -2 and steps down to -3, while 2.3 stays at 2.
TRef<IOCLInteger> TOCLReal::floor() {
  std::int64_t t = TruncateOrRaise(FasExtended);
  if (FasExtended < static_cast<double>(t)) --t;
  return OCLNewInteger(t);
}

TRef<IOCLReal> TOCLReal::inverted() { return OCLNewReal(Divide(1.0, FasExtended)); }
TRef<IOCLReal> TOCLReal::ln() { return OCLNewReal(Ln(FasExtended)); }
TRef<IOCLReal> TOCLReal::log10() { return OCLNewReal(Ln(FasExtended) * 0.4342944819032518); }

// The quotient of two natural logarithms. Base 1 has logarithm zero, so Divide raises.
TRef<IOCLReal> TOCLReal::logN(const TRef<IOCLReal>& base) {
  NeedValue(base.get(), "Real", "logN");
  return OCLNewReal(Divide(Ln(FasExtended), Ln(base->GetasExtended())));
}

TRef<IOCLReal> TOCLReal::max(const TRef<IOCLReal>& rhs) {
  NeedDefinedReal(rhs.get(), "max");
  double y = rhs->GetasExtended();
  CheckOrdered(FasExtended, y);
  return OCLNewReal(FasExtended >= y ? FasExtended : y);
}

TRef<IOCLReal> TOCLReal::min(const TRef<IOCLReal>& rhs) {
  NeedDefinedReal(rhs.get(), "min");
  double y = rhs->GetasExtended();
  CheckOrdered(FasExtended, y);
  return OCLNewReal(FasExtended <= y ? FasExtended : y);
}

// The cases run in order. An exponent of zero gives 1 for any base, even zero; a zero base with a
// positive exponent gives 0; whole exponents are multiplied out, which permits negative bases; the
// rest goes through exp(y * ln x).
TRef<IOCLReal> TOCLReal::power(const TRef<IOCLReal>& rhs) {
  NeedDefinedReal(rhs.get(), "power");
  double x = FasExtended, y = rhs->GetasExtended();
  if (y == 0) return OCLNewReal(1.0);
  if (x == 0 && y > 0) return OCLNewReal(0.0);
  // The limit keeps the loop below to 31 rounds at most. Larger whole exponents take the logarithm
  // path.
  if (y == std::trunc(y) && std::fabs(y) <= 2147483647.0) {
    // Repeated squaring gives the product of |y| factors.
    double result = 1, base = x;
    auto n = static_cast<std::uint64_t>(std::fabs(y));
    // Each set bit of n multiplies in the current square. For 3 to the 5th, n is binary 101:
    // result becomes 3, base goes to 9 and then 81, and 3 * 81 gives 243.
    while (n) {
      if (n & 1) result *= base;
      n >>= 1;
      if (n) base *= base;
    }
    result = Checked(result, {x});
    // A negative exponent inverts the product; zero to a negative power reaches Divide with a zero
    // divisor and raises.
    return OCLNewReal(y < 0 ? Divide(1.0, result) : result);
  }
  // A negative base with a fractional exponent has no real result.
  if (x < 0) throw EOCLException(kOCLInvalidOperation);
  return OCLNewReal(Checked(std::exp(y * Ln(x)), {x, y}));
}

TRef<IOCLInteger> TOCLReal::round() { return OCLNewInteger(RoundEven(FasExtended)); }

// Halves go away from zero, unlike round: 1.25 to one place scales to 12.5, truncates 13.0 to 13
// and yields 1.3, and -1.25 yields -1.3. The result keeps n as its decimals, so 1.5 rounded to two
// places prints as "1.50".
TRef<IOCLReal> TOCLReal::roundTo(const TRef<IOCLInteger>& numPlaces) {
  NeedValue(numPlaces.get(), "Real", "roundTo");
  std::int64_t n = numPlaces->GetasInt64();
  if (n < 0 || n > 18) throw EOCLException(kRoundRange, {static_cast<int>(n)});
  double factor = std::pow(10.0, static_cast<double>(n));
  double x = FasExtended;
  double scaled = Checked(x * factor, {x});
  double rounded = x >= 0 ? std::trunc(scaled + 0.5) : std::trunc(scaled - 0.5);
  return OCLNewReal(rounded / factor, static_cast<int>(n));
}

// The stored text is dropped because GetasString prefers it and would otherwise go on showing the
// old number.
void TOCLReal::SetasExtended(double value) {
  FasExtended = value;
  FText = TOCLText();
}

TRef<IOCLReal> TOCLReal::sqrt() {
  if (FasExtended < 0) throw EOCLException(kOCLInvalidOperation);
  return OCLNewReal(std::sqrt(FasExtended));
}

TRef<IOCLString> TOCLReal::toChar() { return OCLNewString(OCLRealToString(FasExtended, Fdecimals)); }

TRef<IOCLString> TOCLReal::toCharFormat(const TRef<IOCLInteger>& decimalPlaces) {
  NeedValue(decimalPlaces.get(), "Real", "toCharFormat");
  std::int64_t n = decimalPlaces->GetasInt64();
  // The cap is applied at 64 bits, before narrowing to int. Negative counts become -1, the general
  // form.
  return OCLNewString(OCLRealToString(FasExtended, n < 0 ? -1 : static_cast<int>(n > 17 ? 17 : n)));
}

TRef<IOCLReal> TOCLReal::_ADD_(const TRef<IOCLReal>& rhs) {
  NeedDefinedReal(rhs.get(), "+");
  double y = rhs->GetasExtended();
  return OCLNewReal(Checked(FasExtended + y, {FasExtended, y}));
}

TRef<IOCLReal> TOCLReal::_DIVIDE_(const TRef<IOCLReal>& rhs) {
  NeedDefinedReal(rhs.get(), "/");
  return OCLNewReal(Divide(FasExtended, rhs->GetasExtended()));
}

// Equality does not order its operands, so NaN raises nothing here: it equals no number, not even
// another NaN.
TRef<IOCLBoolean> TOCLReal::_EQ_(const TRef<IOCLReal>& rhs) {
  NeedReal(rhs.get(), "=");
  return TOCLBoolean::BooleanValue(FasExtended == rhs->GetasExtended());
}

TRef<IOCLBoolean> TOCLReal::_NE_(const TRef<IOCLReal>& rhs) {
  // Written as the negation of equality so that it is the exact opposite of "=", and true when
  // either side is NaN.
  NeedReal(rhs.get(), "<>");
  return TOCLBoolean::BooleanValue(!(FasExtended == rhs->GetasExtended()));
}

// Generates the four ordering operators. Each refuses a null or undefined operand and a NaN on
// either side before comparing, so a false result always means the ordering does not hold.
#define HALYARD_OCL_COMPARE(Method, Op, Text)                              \
  TRef<IOCLBoolean> TOCLReal::Method(const TRef<IOCLReal>& rhs) {          \
    NeedDefinedReal(rhs.get(), Text);                                      \
    double y = rhs->GetasExtended();                                       \
    CheckOrdered(FasExtended, y);                                          \
    return TOCLBoolean::BooleanValue(FasExtended Op y);                    \
  }
HALYARD_OCL_COMPARE(_GE_, >=, ">=")
HALYARD_OCL_COMPARE(_GT_, >, ">")
HALYARD_OCL_COMPARE(_LE_, <=, "<=")
HALYARD_OCL_COMPARE(_LT_, <, "<")
#undef HALYARD_OCL_COMPARE

TRef<IOCLReal> TOCLReal::_MULTIPLY_(const TRef<IOCLReal>& rhs) {
  NeedDefinedReal(rhs.get(), "*");
  double y = rhs->GetasExtended();
  return OCLNewReal(Checked(FasExtended * y, {FasExtended, y}));
}

TRef<IOCLReal> TOCLReal::_NEGATE_() { return OCLNewReal(-FasExtended); }

TRef<IOCLReal> TOCLReal::_SUBTRACT_(const TRef<IOCLReal>& rhs) {
  NeedDefinedReal(rhs.get(), "-");
  double y = rhs->GetasExtended();
  return OCLNewReal(Checked(FasExtended - y, {FasExtended, y}));
}

// Undefined is tested first. Text given to SetasString is returned as it was written, so "1.50"
// keeps its last zero; otherwise the number is formatted with its own decimals.
std::string TOCLReal::GetasString() {
  if (unDefined()) return "null:Real";
  if (!FText.empty()) return FText.Str();
  return OCLRealToString(FasExtended, Fdecimals);
}

std::string TOCLReal::GetasLiteral() {
  if (unDefined()) return "null";
  return GetasString();
}

void TOCLReal::SetasString(const std::string& value) {
  if (value.empty()) throw EOCLException(kEmptyReal);
  // Parsed into a local first: if StringToReal raises, the number, text and modified flag are all
  // unchanged.
  double parsed = StringToReal(value);
  FasExtended = parsed;
  FText = TOCLText(value);
  FModified.store(true);
}

// When the base class finds no match the numbers decide, so Reals written "1.5" and "1.50" are
// equal.
bool TOCLReal::isEqual(const TRef<IOCLAny>& other) {
  if (TOCLAny::isEqual(other)) return true;
  auto* real = InterfaceCast<IOCLReal>(other.get());
  return real && real->GetasExtended() == FasExtended;
}

// A null sorts as not less, but a value that is not a Real raises, as does NaN on either side.
bool TOCLReal::_LessThan(const TRef<IOCLAny>& other) {
  if (!other) return false;
  auto* real = InterfaceCast<IOCLReal>(other.get());
  if (!real) throw EOCLException(kOCLIncompatibleSort);
  double y = real->GetasExtended();
  CheckOrdered(FasExtended, y);
  return FasExtended < y;
}

// ----------------------------------------------------------------------------------------------
// Integer

const TOCLFactory& TOCLInteger::Factory() {
  return OCLFactoryOf<TOCLInteger>("TOCLInteger", &IOCLIntegerDesc);
}

// The value is held as a double, exact for magnitudes up to 2^53. Beyond that the nearest double
// is taken: 9007199254740993 is held as 9007199254740992.
TOCLInteger::TOCLInteger(std::int64_t value) : TOCLReal(static_cast<double>(value), -1) {}

// Truncates and compares back: 5.0 gives 5 and true, while 5.5 also leaves 5 in integer but
// returns false. When the value is out of range integer is not written.
bool OCLExactInteger(double value, std::int64_t& integer) {
  return Truncate(value, integer) && static_cast<double>(integer) == value;
}

TRef<TOCLInteger> TOCLInteger::FromDouble(double value) {
  std::int64_t integer = 0;
  if (OCLExactInteger(value, integer)) return MakeRef<TOCLInteger>(integer);
  // The second Truncate only chooses the error: NaN, infinities and values beyond 64 bits are out
  // of range, and whatever still truncates, such as 5.5, was fractional.
  if (!Truncate(value, integer)) throw EOCLLimitException(kOutOfRange, {RealToString(value)});
  throw EOCLException(kFractional, {RealToString(value)});
}

TRef<IRTTIClass> TOCLInteger::DoGetInstanceType() {
  TOCLClassRegistry* registry = OCLRegistryOrNull();
  return registry ? registry->SystemClasses.Integer : nullptr;
}

// The magnitude of -2^63 does not fit in 64 bits, so that one value raises the out-of-range error.
// IntegerNegate behaves the same way.
TRef<IOCLInteger> TOCLInteger::IntegerAbs() { return IntegerFromDouble(std::fabs(Value())); }
std::int64_t TOCLInteger::GetasInt64() { return RoundEven(Value()); }

TRef<IOCLInteger> TOCLInteger::max(const TRef<IOCLInteger>& rhs) {
  NeedValue(rhs.get(), "Integer", "max");
  double y = static_cast<double>(rhs->GetasInt64());
  CheckOrdered(Value(), y);
  return IntegerFromDouble(Value() >= y ? Value() : y);
}

TRef<IOCLInteger> TOCLInteger::min(const TRef<IOCLInteger>& rhs) {
  NeedValue(rhs.get(), "Integer", "min");
  double y = static_cast<double>(rhs->GetasInt64());
  CheckOrdered(Value(), y);
  return IntegerFromDouble(Value() <= y ? Value() : y);
}

void TOCLInteger::SetasInt64(std::int64_t value) { SetasExtended(static_cast<double>(value)); }

TRef<IOCLInteger> TOCLInteger::_ADD_(const TRef<IOCLInteger>& rhs) {
  NeedValue(rhs.get(), "Integer", "+");
  // The sum is formed in double and checked on the way back: 2^62 + 2^62 gives 2^63 and raises out
  // of range.
  return IntegerFromDouble(Value() + rhs->GetasExtended());
}

TRef<IOCLInteger> TOCLInteger::_SUBTRACT_(const TRef<IOCLInteger>& rhs) {
  NeedValue(rhs.get(), "Integer", "-");
  return IntegerFromDouble(Value() - rhs->GetasExtended());
}

TRef<IOCLInteger> TOCLInteger::_MULTIPLY_(const TRef<IOCLInteger>& rhs) {
  NeedValue(rhs.get(), "Integer", "*");
  return IntegerFromDouble(Value() * rhs->GetasExtended());
}

// The quotient is cut toward zero, so -7 div 2 is -3.
TRef<IOCLInteger> TOCLInteger::_DIV_(const TRef<IOCLInteger>& rhs) {
  NeedValue(rhs.get(), "Integer", "div");
  std::int64_t x = GetasInt64(), y = rhs->GetasInt64();
  if (y == 0) throw EOCLException(kOCLIntegerDivideByZero);
  // This quotient would be 2^63, one more than the type can hold, and the C++ division itself
  // would be undefined.
  if (x == std::numeric_limits<std::int64_t>::min() && y == -1) {
    throw EOCLLimitException(kOutOfRange, {RealToString(kTwoTo63)});
  }
  return OCLNewInteger(x / y);
}

TRef<IOCLInteger> TOCLInteger::_MOD_(const TRef<IOCLInteger>& rhs) {
  NeedValue(rhs.get(), "Integer", "mod");
  std::int64_t x = GetasInt64(), y = rhs->GetasInt64();
  if (y == 0) throw EOCLException(kOCLIntegerDivideByZero);
  // Every integer leaves remainder 0 here, and returning early avoids the undefined smallest value
  // % -1. Otherwise the remainder takes the sign of the dividend: -7 mod 2 is -1.
  if (y == -1) return OCLNewInteger(0);
  return OCLNewInteger(x % y);
}

TRef<IOCLInteger> TOCLInteger::IntegerNegate() { return IntegerFromDouble(-Value()); }

// Unlike the Real setter, bad text is not thrown from here but passed to AddException, and no new
// number or text is set. The value is marked modified on both paths.
void TOCLInteger::SetasString(const std::string& value) {
  std::int64_t parsed = 0;
  if (TryStrToInt64(value, parsed)) {
    SetValueOnly(static_cast<double>(parsed));
    SetText(value);
  } else {
    AddException(kBadInteger);
  }
  MarkModified();
}

}  // namespace halyard

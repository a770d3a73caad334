// Reals and Integers. Arithmetic is IEEE double with explicit checks in place of floating-point
// traps: invalid operations, division by zero and overflow raise EOCLException. Text forms are
// locale-free.
#pragma once

#include <atomic>

#include "ocl/IOCLIntegerGen.h"
#include "ocl/IOCLRealGen.h"
#include "ocl/OCLText.h"
#include "ocl/ebOCLAny.h"

namespace halyard {

// The messages of the checks that stand in for floating-point traps.
inline constexpr const char* kOCLInvalidOperation = "Invalid floating point operation";
inline constexpr const char* kOCLZeroDivide = "Floating point division by zero";
inline constexpr const char* kOCLOverflow = "Floating point overflow";
inline constexpr const char* kOCLIntegerDivideByZero = "Division by zero";

// The general form (decimals < 0): 17 significant digits in plain notation while the decimal
// exponent lies in -3..17, else the shortest exponent form that reads back ("1E-5", "1.5E20");
// the fixed form with that many decimals (at most 17). "NAN", "INF", "-INF".
std::string OCLRealToString(double value, int decimals);
// The general form's notation with the fewest significant digits that read back as the value:
// 0.3 for the double nearest to 0.3, where the general form writes 0.29999999999999999.
std::string OCLShortestRealToString(double value);
// "NAN", "INF", "-INF" exactly, else a decimal number with "." (sign, digits, fraction,
// exponent). False for anything else.
bool OCLTryStringToReal(std::string_view text, double& value);
// The Integer a Real result stands for, as an Integer's arithmetic keeps it: true with it in
// `integer` when `value` lies within an Integer's range and has no fraction.
bool OCLExactInteger(double value, std::int64_t& integer);

class TOCLReal : public TOCLAny, public virtual IOCLReal {
 public:
  static const TOCLFactory& Factory();
  TOCLReal();
  TOCLReal(double value, int decimals);
  // As SetasString, without the modified flag.
  explicit TOCLReal(const std::string& value);

  double Value() const { return FasExtended; }
  int Decimals() const { return Fdecimals; }

  TRef<IOCLReal> abs() override;
  TRef<IOCLInteger> ceiling() override;
  TRef<IOCLReal> exp() override;
  TRef<IOCLInteger> floor() override;
  double GetasExtended() override { return FasExtended; }
  TRef<IOCLReal> inverted() override;
  TRef<IOCLReal> ln() override;
  TRef<IOCLReal> log10() override;
  TRef<IOCLReal> logN(const TRef<IOCLReal>& base) override;
  TRef<IOCLReal> max(const TRef<IOCLReal>& rhs) override;
  TRef<IOCLReal> min(const TRef<IOCLReal>& rhs) override;
  TRef<IOCLReal> power(const TRef<IOCLReal>& rhs) override;
  TRef<IOCLInteger> round() override;
  TRef<IOCLReal> roundTo(const TRef<IOCLInteger>& numPlaces) override;
  void SetasExtended(double value) override;
  TRef<IOCLReal> sqrt() override;
  TRef<IOCLString> toChar() override;
  TRef<IOCLString> toCharFormat(const TRef<IOCLInteger>& decimalPlaces) override;
  TRef<IOCLReal> _ADD_(const TRef<IOCLReal>& rhs) override;
  TRef<IOCLReal> _DIVIDE_(const TRef<IOCLReal>& rhs) override;
  TRef<IOCLBoolean> _EQ_(const TRef<IOCLReal>& rhs) override;
  TRef<IOCLBoolean> _GE_(const TRef<IOCLReal>& rhs) override;
  TRef<IOCLBoolean> _GT_(const TRef<IOCLReal>& rhs) override;
  TRef<IOCLBoolean> _LE_(const TRef<IOCLReal>& rhs) override;
  TRef<IOCLBoolean> _LT_(const TRef<IOCLReal>& rhs) override;
  TRef<IOCLReal> _MULTIPLY_(const TRef<IOCLReal>& rhs) override;
  TRef<IOCLReal> _NEGATE_() override;
  TRef<IOCLBoolean> _NE_(const TRef<IOCLReal>& rhs) override;
  TRef<IOCLReal> _SUBTRACT_(const TRef<IOCLReal>& rhs) override;
  using TOCLAny::_EQ_;
  using TOCLAny::_NE_;

  std::string GetasString() override;
  std::string GetasLiteral() override;
  void SetasString(const std::string& value) override;
  bool isEqual(const TRef<IOCLAny>& other) override;
  bool _LessThan(const TRef<IOCLAny>& other) override;
  bool WasModified() override { return FModified.exchange(false); }

 protected:
  TRef<IRTTIClass> DoGetInstanceType() override;
  void SetText(const std::string& text) { FText = TOCLText(text); }
  void SetValueOnly(double value) { FasExtended = value; }
  void MarkModified() { FModified.store(true); }

 private:
  double FasExtended;
  // The text the number was given as, when it was (its own digits then stand for it).
  TOCLText FText;
  int Fdecimals = -1;
  std::atomic<bool> FModified{false};
};

class TOCLInteger : public TOCLReal, public virtual IOCLInteger {
 public:
  static const TOCLFactory& Factory();
  TOCLInteger() = default;
  explicit TOCLInteger(std::int64_t value);
  // Raises "TOCLInteger.Create using value out of range. (%s)" for NaN, infinities and magnitudes
  // of 2^63 and more, "... using fractional value. (%s)" for a fraction.
  static TRef<TOCLInteger> FromDouble(double value);

  TRef<IOCLInteger> IntegerAbs() override;
  std::int64_t GetasInt64() override;
  TRef<IOCLInteger> max(const TRef<IOCLInteger>& rhs) override;
  TRef<IOCLInteger> min(const TRef<IOCLInteger>& rhs) override;
  void SetasInt64(std::int64_t value) override;
  TRef<IOCLInteger> _ADD_(const TRef<IOCLInteger>& rhs) override;
  TRef<IOCLInteger> _DIV_(const TRef<IOCLInteger>& rhs) override;
  TRef<IOCLInteger> _MOD_(const TRef<IOCLInteger>& rhs) override;
  TRef<IOCLInteger> _MULTIPLY_(const TRef<IOCLInteger>& rhs) override;
  TRef<IOCLInteger> IntegerNegate() override;
  TRef<IOCLInteger> _SUBTRACT_(const TRef<IOCLInteger>& rhs) override;
  using TOCLReal::_ADD_;
  using TOCLReal::_MULTIPLY_;
  using TOCLReal::_SUBTRACT_;
  using TOCLReal::max;
  using TOCLReal::min;

  // Text as the platform's 64-bit integer conversion; bad text makes the value undefined with
  // "bad integer".
  void SetasString(const std::string& value) override;

 protected:
  TRef<IRTTIClass> DoGetInstanceType() override;
};

}  // namespace halyard

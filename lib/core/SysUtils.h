// The class library's formatting and conversion routines: Format, FormatFloat, number <-> text
// conversions, small text helpers and rounding, with the classic library's rules and messages.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "core/FormatSettings.h"
#include "core/VarRec.h"

namespace halyard {

// ---------------------------------------------------------------------------------------------
// Format

// Formats `args` by the directives "%[index:][-][width][.precision]type" of `fmt` (types d u e f
// g n m p s x, any case; "*" takes a width or precision from the arguments; "%%" is a "%").
// Raises EConvertError "Format '<fmt>' invalid or incompatible with argument" or "No argument for
// format '<fmt>'". Widths and %s precisions count code points; a width or precision above
// kMaxFormatWidth is refused as an invalid format rather than padded out.
inline constexpr long kMaxFormatWidth = 1000000;
std::string Format(std::string_view fmt, const TArgs& args);
std::string Format(std::string_view fmt, const TArgs& args, const TFormatSettings& settings);

// ---------------------------------------------------------------------------------------------
// Floating point to text

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// General format with 15 significant digits ("0.3", "1E20", "NAN", "INF", "-INF").
std::string FloatToStr(double value);
std::string FloatToStr(double value, const TFormatSettings& settings);

// `precision` is the number of significant digits; `digits` is the minimum number of exponent
// digits (ffGeneral, ffExponent) or the number of decimals (ffFixed, ffNumber, ffCurrency).
std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits);
std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                        const TFormatSettings& settings);

// Formats by a picture such as "#,##0.00", "0.###", "0.00E+00" or "#,##0;(#,##0);Zero"
// (sections for positive, negative and zero values; '..' and ".." quote literal text). Halves
// round away from zero on the value's 15-digit decimal representation. An empty pattern gives
// FloatToStr.
std::string FormatFloat(std::string_view pattern, double value);
std::string FormatFloat(std::string_view pattern, double value, const TFormatSettings& settings);

// A currency amount (four decimals kept) in general format: "1234.5".
std::string CurrToStr(double value);
std::string CurrToStr(double value, const TFormatSettings& settings);

// ---------------------------------------------------------------------------------------------
// Integers <-> text

std::string IntToStr(std::int64_t value);

// Upper-case hexadecimal with at least `digits` digits; negative values give their two's
// complement in the width of their type (32 or 64 bits).
std::string IntToHex(int value, int digits);
std::string IntToHex(unsigned value, int digits);
std::string IntToHex(long value, int digits);
std::string IntToHex(unsigned long value, int digits);
std::string IntToHex(long long value, int digits);
std::string IntToHex(unsigned long long value, int digits);

// Text to integer: optional leading blanks, an optional sign, an optional hexadecimal prefix
// ("$", "0x", "x"), at least one digit and nothing after it. Decimal values outside the type's
// range fail; hexadecimal values may use all bits of the type ("$FFFFFFFF" is -1).
// StrToInt and StrToInt64 raise EConvertError "'<s>' is not a valid integer value".
int StrToInt(std::string_view text);
std::int64_t StrToInt64(std::string_view text);
int StrToIntDef(std::string_view text, int defaultValue);
std::int64_t StrToInt64Def(std::string_view text, std::int64_t defaultValue);
// On failure `value` is left as it was.
bool TryStrToInt(std::string_view text, int& value);
bool TryStrToInt64(std::string_view text, std::int64_t& value);

// ---------------------------------------------------------------------------------------------
// Floating point <-> text

// Text to double with the settings' decimal separator: optional blanks around, optional sign,
// digits with an optional fraction, optional exponent. No thousands separators. Overflow fails;
// underflow gives 0. StrToFloat raises EConvertError "'<s>' is not a valid floating point value".
double StrToFloat(std::string_view text);
double StrToFloat(std::string_view text, const TFormatSettings& settings);
double StrToFloatDef(std::string_view text, double defaultValue);
double StrToFloatDef(std::string_view text, double defaultValue, const TFormatSettings& settings);
// On failure `value` is left as it was.
bool TryStrToFloat(std::string_view text, double& value);
bool TryStrToFloat(std::string_view text, double& value, const TFormatSettings& settings);

// ---------------------------------------------------------------------------------------------
// Booleans <-> text

// "-1"/"0", or "True"/"False" when `useBoolStrs` is set.
std::string BoolToStr(bool value, bool useBoolStrs = false);
// "True"/"False" in any case, or a number (0 is false, anything else true). StrToBool raises
// EConvertError "'<s>' is not a valid boolean value".
bool StrToBool(std::string_view text);
bool TryStrToBool(std::string_view text, bool& value);

// ---------------------------------------------------------------------------------------------
// Text helpers

// Remove the bytes up to and including ' ' (blanks and control characters) from the ends.
std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);

// 'text' with every ' doubled.
std::string QuotedStr(std::string_view text);
// `quote` + text with every `quote` doubled + `quote`.
std::string AnsiQuotedStr(std::string_view text, char quote);
// Reverses AnsiQuotedStr. Text that does not start and end with `quote` comes back unchanged;
// text after the closing quote is dropped.
std::string AnsiDequotedStr(std::string_view text, char quote);

enum TReplaceFlag : unsigned { rfReplaceAll = 1u << 0, rfIgnoreCase = 1u << 1 };
// A set of TReplaceFlag values: rfReplaceAll | rfIgnoreCase, or 0.
using TReplaceFlags = unsigned;

// Replaces the first (or, with rfReplaceAll, every) occurrence of `oldPattern`; rfIgnoreCase
// folds ASCII letters only. An empty `oldPattern` leaves the text as it is.
std::string StringReplace(std::string_view text, std::string_view oldPattern,
                          std::string_view newPattern, TReplaceFlags flags);

// 1-based byte position of `sub` in `text` at or after `offset`; 0 when not found, when `sub` is
// empty or when `offset` is outside 1..length.
std::int64_t Pos(std::string_view sub, std::string_view text, std::int64_t offset = 1);

// `count` bytes from the 1-based `index`; an index below 1 counts as 1, an index past the end or
// a count below 1 gives "".
std::string Copy(std::string_view text, std::int64_t index,
                 std::int64_t count = std::numeric_limits<std::int64_t>::max());

std::string StringOfChar(char ch, std::int64_t count);

// A letter or "_" followed by letters, digits and "_" (ASCII); with `allowDots`, such names
// joined by single dots.
bool IsValidIdent(std::string_view ident, bool allowDots = false);

// ---------------------------------------------------------------------------------------------
// Rounding

// Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2). Not-a-number,
// infinities and values outside the 64-bit range raise EArgumentException "Invalid floating
// point operation", as do the same values given to Trunc.
std::int64_t Round(double value);
// Toward zero.
std::int64_t Trunc(double value);
// Integer part and fractional part, both with the value's sign.
double Int(double value);
double Frac(double value);

// `value` rounded to a multiple of 10^digits (-2: hundredths), halves away from zero, judged on
// the value's 15-digit decimal representation (so 2.675 gives 2.68).
double SimpleRoundTo(double value, int digits = -2);

}  // namespace halyard

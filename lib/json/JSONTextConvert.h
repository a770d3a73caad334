// Scalar text conversions of the JSON module: number text with a fixed "." separator, the
// normal form numbers keep, and unescaping of string bodies from lexeme text and from raw bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace halyard {

// General format with 15 significant digits, "." separator, never grouped: "100", "0.1", "1E-5",
// "9.00719925474099E15"; "NAN", "INF" and "-INF" for the values that have no number text.
std::string JSONFloatToStr(double value);
// The same with 17 significant digits, enough to read the same double back.
std::string JSONFloatToStrExact(double value);
// Decimal text with "." as separator, blanks around allowed. Raises EConvertError "'<text>' is
// not a valid floating point value".
double JSONStrToFloat(std::string_view text);
// The normal form of a number's text: leading zeros and exponent leading zeros dropped, a
// missing integer part or mantissa supplied ("-.5" gives "-0.5", "e3" gives "1e3"); anything
// after the number is ignored and text with no digits gives "0".
std::string NormalizeJSONNumber(std::string_view text);
// True when `text` is a number as JSON writes it ("-0", "1.5e+3"; not "+1", "1." or ".5").
bool IsJSONNumberText(std::string_view text);

// The value of a string token's text (UTF-8, the opening quote optional): escapes are replaced
// up to the first unescaped quote. "\u" takes the next four characters, counting only the digits
// 0-9 and a-f; a surrogate pair of escapes gives its one character, a lone surrogate U+FFFD.
std::string JSONUnescape(std::string_view tokenText);
// The same value appended to `out`.
void JSONUnescapeAppend(std::string_view tokenText, std::string& out);
// The value of a string body held as bytes (leading quote optional), up to a quote or a zero
// byte. Well-formed UTF-8 decodes as such; a lone byte 128-191 reads as the Latin-1 character;
// 192, 193, 245-255 and a lead byte cut short give U+FFFD.
std::string JSONUTF8ToString(const char* bytes, std::size_t count);

}  // namespace halyard

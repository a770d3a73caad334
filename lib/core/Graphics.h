// Graphics values of the class library: colours with their names, points and rectangles.
#pragma once

#include <cstdint>
#include <string>

namespace halyard {

// A colour: $00BBGGRR, or a system colour with the top byte $FF and its index in the low byte.
using TColor = std::int32_t;
inline constexpr TColor clWhite = 0x00FFFFFF;
inline constexpr TColor clWindow = static_cast<TColor>(0xFF000005);

// The class library's name of a colour ("clRed", "clWindow") or "$" and eight hexadecimal digits.
std::string ColorToString(TColor color);
// The RGB value of a colour; a system colour is resolved through the fixed default palette.
TColor ColorToRGB(TColor color);

struct TPoint {
  int X = 0;
  int Y = 0;
};

struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
};

}  // namespace halyard

// Graphics values of the class library: the names of colours and the default system palette.
#include "core/Graphics.h"

#include <array>

#include "core/SysUtils.h"

namespace halyard {
namespace {

// Turns colour values into names or hex text, and system colours into concrete ones. A
// non-negative value is a literal colour or a special marker; a negative one carries a system
// colour number in its low byte. ColorToString searches the name table, while ColorToRGB looks the
// number up in the fixed palette, so both work on constant data and share no changing state.
struct TColorName {
  TColor Value;
  const char* Name;
};

// Literal colours hold red in the low byte, so clRed is 0x0000FF and clBlue 0xFF0000. The
// 0xFF0000xx values need the cast because they do not fit a signed 32-bit number and would be
// refused as narrowing in braces.
constexpr TColorName kColorNames[] = {
    {0x000000, "clBlack"},
    {0x000080, "clMaroon"},
    {0x008000, "clGreen"},
    {0x008080, "clOlive"},
    {0x800000, "clNavy"},
    {0x800080, "clPurple"},
    {0x808000, "clTeal"},
    {0x808080, "clGray"},
    {0xC0C0C0, "clSilver"},
    {0x0000FF, "clRed"},
    {0x00FF00, "clLime"},
    {0x00FFFF, "clYellow"},
    {0xFF0000, "clBlue"},
    {0xFF00FF, "clFuchsia"},
    {0xFFFF00, "clAqua"},
    {0xFFFFFF, "clWhite"},
    {0xC0DCC0, "clMoneyGreen"},
    {0xF0CAA6, "clSkyBlue"},
    {0xF0FBFF, "clCream"},
    {0xA4A0A0, "clMedGray"},
    {static_cast<TColor>(0xFF00000A), "clActiveBorder"},
    {static_cast<TColor>(0xFF000002), "clActiveCaption"},
    {static_cast<TColor>(0xFF00000C), "clAppWorkSpace"},
    {static_cast<TColor>(0xFF000001), "clBackground"},
    {static_cast<TColor>(0xFF00000F), "clBtnFace"},
    {static_cast<TColor>(0xFF000014), "clBtnHighlight"},
    {static_cast<TColor>(0xFF000010), "clBtnShadow"},
    {static_cast<TColor>(0xFF000012), "clBtnText"},
    {static_cast<TColor>(0xFF000009), "clCaptionText"},
    {0x20000000, "clDefault"},
    {static_cast<TColor>(0xFF00001B), "clGradientActiveCaption"},
    {static_cast<TColor>(0xFF00001C), "clGradientInactiveCaption"},
    {static_cast<TColor>(0xFF000011), "clGrayText"},
    {static_cast<TColor>(0xFF00000D), "clHighlight"},
    {static_cast<TColor>(0xFF00000E), "clHighlightText"},
    {static_cast<TColor>(0xFF00001A), "clHotLight"},
    {static_cast<TColor>(0xFF00000B), "clInactiveBorder"},
    {static_cast<TColor>(0xFF000003), "clInactiveCaption"},
    {static_cast<TColor>(0xFF000013), "clInactiveCaptionText"},
    {static_cast<TColor>(0xFF000018), "clInfoBk"},
    {static_cast<TColor>(0xFF000017), "clInfoText"},
    {static_cast<TColor>(0xFF000004), "clMenu"},
    {static_cast<TColor>(0xFF00001E), "clMenuBar"},
    {static_cast<TColor>(0xFF00001D), "clMenuHighlight"},
    {static_cast<TColor>(0xFF000007), "clMenuText"},
    {0x1FFFFFFF, "clNone"},
    {static_cast<TColor>(0xFF000000), "clScrollBar"},
    {static_cast<TColor>(0xFF000015), "cl3DDkShadow"},
    {static_cast<TColor>(0xFF000016), "cl3DLight"},
    {static_cast<TColor>(0xFF000005), "clWindow"},
    {static_cast<TColor>(0xFF000006), "clWindowFrame"},
    {static_cast<TColor>(0xFF000008), "clWindowText"},
};

// The default system palette (as RGB values $RRGGBB), indexed by system colour number. There is
// no desktop palette to ask, so the window background is white, as on a default desktop.
constexpr std::array<std::uint32_t, 31> kSystemPaletteRGB = {
    0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
    0x000000, 0x000000, 0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x0078D7, 0xFFFFFF, 0xF0F0F0,
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
    0xFFFFE1, 0x000000, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x0078D7, 0xF0F0F0,
};
}  // namespace

std::string ColorToString(TColor color) {
  for (const TColorName& entry : kColorNames)
    if (entry.Value == color) return entry.Name;
  // A value without a name is written as its unsigned 32-bit pattern, so a negative colour shows
  // its high bits instead of a minus sign.
  return "$" + IntToHex(static_cast<std::uint32_t>(color), 8);
}

TColor ColorToRGB(TColor color) {
  // clNone (0x1FFFFFFF) and clDefault (0x20000000) are positive too, so they come back unchanged
  // and a caller must handle them itself.
  if (color >= 0) return color;
  // For clHighlight, 0xFF00000D, the index is 13; the palette gives 0x0078D7 and swapping red and
  // blue returns 0xD77800.
  const std::size_t index = static_cast<std::uint32_t>(color) & 0xFF;
  // The low byte can reach 255 but the palette ends at 30 (clMenuBar), so the bound check keeps
  // the read inside the array and higher numbers give black.
  const std::uint32_t rgb = index < kSystemPaletteRGB.size() ? kSystemPaletteRGB[index] : 0;
  // $RRGGBB to the colour's $00BBGGRR layout.
  return static_cast<TColor>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
}

}  // namespace halyard

// The fonts a captured page is measured with: the page's face names found through fontconfig and
// measured with FreeType, so that no display is needed. One measuring context serves one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace halyard {

// A face as measured: its file and the family fontconfig gave for the name asked.
struct TFontFaceChoice {
  std::string File;
  int Index = 0;
  std::string Family;
};

// The face fontconfig gives for a page's face name: Arial, Times New Roman and Courier New are
// the Liberation faces of the same metrics; any other face takes the best match, logged once per
// face name. Raises "CreateFontIndirectW %s" when no face is found at all.
TFontFaceChoice ChooseFontFace(const std::string& faceName, bool bold, bool italic);

// The text metrics the page's records need, in device units.
struct TFontTextMetrics {
  int Height = 0;
  int Ascent = 0;
  int Descent = 0;
  // Bit 2 (TMPF_TRUETYPE) set for outline faces.
  std::uint8_t PitchAndFamily = 0;
};
inline constexpr std::uint8_t kTmpfTrueType = 0x04;

class TMeasuringFace;

// The stand-in of a device context that text is measured on: it holds the font library and the
// faces opened so far.
class TMeasuringDC {
 public:
  TMeasuringDC();
  ~TMeasuringDC();
  TMeasuringDC(const TMeasuringDC&) = delete;
  TMeasuringDC& operator=(const TMeasuringDC&) = delete;

  // The face for a font record's name, weight and italic flag, opened once per context.
  TMeasuringFace& Face(const std::string& faceName, int weight, bool italic);

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

// One opened face, measured at a pixel height derived from a font record's lfHeight.
class TMeasuringFace {
 public:
  virtual ~TMeasuringFace() = default;
  // The glyph index of a character, 0xFFFF when the face has none.
  virtual std::uint16_t GlyphIndex(char16_t character) = 0;
  // The extent of text[0..i] for every i, as the extended text-extent call gives it.
  virtual std::vector<int> CumulativeExtents(int lfHeight, const std::u16string& text) = 0;
  virtual int TextWidth(int lfHeight, const std::u16string& text) = 0;
  virtual TFontTextMetrics Metrics(int lfHeight) = 0;
  virtual bool IsTrueType() = 0;
  virtual const std::string& Family() const = 0;
};

}  // namespace halyard

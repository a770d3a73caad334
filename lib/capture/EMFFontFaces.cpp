// Fonts through fontconfig and FreeType.
#include "capture/EMFFontFaces.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <set>
#include <tuple>

#include "core/CharClass.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/ebLogIntf.h"

namespace halyard {

namespace {

// The faces printed pages name most, and the metric-compatible faces measured in their place.
struct TFaceSubstitute {
  const char* Name;
  const char* Substitute;
};
constexpr TFaceSubstitute kFaceSubstitutes[] = {
    {"arial", "Liberation Sans"},
    {"times new roman", "Liberation Serif"},
    {"courier new", "Liberation Mono"},
};
// A record without a face name (the stock device font) is measured in this face.
constexpr const char* kDefaultFace = "Liberation Sans";
// Face choices remembered by name, and faces kept open by each measuring context.
constexpr std::size_t kMostRememberedFaces = 1024;
// The pixel height of a font whose record leaves the height to the device.
constexpr int kDefaultEmPixels = 16;
// No page prints letters larger than this; a record asking for more is measured at this size.
constexpr double kLargestEmPixels = 65536;

int SaturatedInt(double value) {
  if (value >= 2147483647.0) return 2147483647;
  if (value <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(std::lround(value));
}

std::string LowerAscii(const std::string& text) {
  std::string lower = text;
  for (char& c : lower) c = AsciiToLower(c);
  return lower;
}

std::mutex& FaceChoiceLock() {
  static std::mutex lock;
  return lock;
}

FcConfig* FontConfig() {
  static FcConfig* config = FcInitLoadConfigAndFonts();
  return config;
}

}  // namespace

TFontFaceChoice ChooseFontFace(const std::string& faceName, bool bold, bool italic) {
  using TKey = std::tuple<std::string, bool, bool>;
  static std::map<TKey, TFontFaceChoice> chosen;
  static std::set<std::string> logged;
  const std::string lower = LowerAscii(faceName);
  std::lock_guard<std::mutex> guard(FaceChoiceLock());
  const TKey key{lower, bold, italic};
  if (auto found = chosen.find(key); found != chosen.end()) return found->second;
  // A page may name any number of faces; the memory of the choices stays bounded.
  if (chosen.size() >= kMostRememberedFaces) chosen.clear();
  if (logged.size() >= kMostRememberedFaces) logged.clear();

  std::string family = faceName.empty() ? kDefaultFace : faceName;
  bool substituted = faceName.empty();
  for (const TFaceSubstitute& substitute : kFaceSubstitutes)
    if (lower == substitute.Name) {
      family = substitute.Substitute;
      substituted = true;
    }
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(FontConfig(), pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(FontConfig(), pattern, &result);
  FcPatternDestroy(pattern);
  TFontFaceChoice choice;
  FcChar8* file = nullptr;
  FcChar8* matchedFamily = nullptr;
  if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
    choice.File = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(match, FC_INDEX, 0, &choice.Index);
    if (FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch)
      choice.Family = reinterpret_cast<const char*>(matchedFamily);
  }
  if (match) FcPatternDestroy(match);
  if (choice.File.empty()) throw EQDException("CreateFontIndirectW %s", {faceName});
  if (!substituted && LowerAscii(choice.Family) != lower && logged.insert(lower).second)
    if (TRef<IebLog> log = FrameworkLog())
      log->SendString(4, "Print capture: font \"" + faceName + "\" is measured as",
                      choice.Family);
  chosen.emplace(key, choice);
  return choice;
}

namespace {

class TFreeTypeFace : public TMeasuringFace {
 public:
  TFreeTypeFace(FT_Library library, const TFontFaceChoice& choice) : FFamily(choice.Family) {
    if (FT_New_Face(library, choice.File.c_str(), choice.Index, &FFace) != 0)
      throw EQDException("CreateFontIndirectW %s", {choice.Family});
    FUnitsPerEm = FFace->units_per_EM > 0 ? FFace->units_per_EM : 2048;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(FFace, FT_SFNT_OS2));
    // Windows measures cells with the OS/2 table's Windows ascent and descent.
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
      FAscentUnits = os2->usWinAscent;
      FDescentUnits = os2->usWinDescent;
    } else {
      FAscentUnits = FFace->ascender;
      FDescentUnits = -FFace->descender;
    }
    if (FAscentUnits + FDescentUnits <= 0) FAscentUnits = FUnitsPerEm;
  }
  ~TFreeTypeFace() override { FT_Done_Face(FFace); }

  std::uint16_t GlyphIndex(char16_t character) override {
    const FT_UInt index = FT_Get_Char_Index(FFace, character);
    return index == 0 || index > 0xFFFE ? 0xFFFF : static_cast<std::uint16_t>(index);
  }

  std::vector<int> CumulativeExtents(int lfHeight, const std::u16string& text) override {
    const double scale = EmPixels(lfHeight) / FUnitsPerEm;
    std::vector<int> extents;
    extents.reserve(text.size());
    std::int64_t units = 0;
    for (char16_t character : text) {
      units += AdvanceUnits(character);
      extents.push_back(SaturatedInt(static_cast<double>(units) * scale));
    }
    return extents;
  }

  int TextWidth(int lfHeight, const std::u16string& text) override {
    if (text.empty()) return 0;
    return CumulativeExtents(lfHeight, text).back();
  }

  TFontTextMetrics Metrics(int lfHeight) override {
    const double scale = EmPixels(lfHeight) / FUnitsPerEm;
    TFontTextMetrics metrics;
    metrics.Ascent = SaturatedInt(FAscentUnits * scale);
    metrics.Descent = SaturatedInt(FDescentUnits * scale);
    metrics.Height = metrics.Ascent + metrics.Descent;
    metrics.PitchAndFamily = IsTrueType() ? kTmpfTrueType : 0;
    return metrics;
  }

  bool IsTrueType() override { return FT_IS_SFNT(FFace) && FT_IS_SCALABLE(FFace); }
  const std::string& Family() const override { return FFamily; }

 private:
  // A negative lfHeight is the em height; a positive one the cell height.
  double EmPixels(int lfHeight) const {
    if (lfHeight == 0) return kDefaultEmPixels;
    const double em = lfHeight < 0 ? -static_cast<double>(lfHeight)
                                   : static_cast<double>(lfHeight) * FUnitsPerEm /
                                         (FAscentUnits + FDescentUnits);
    return std::min(em, kLargestEmPixels);
  }

  std::int64_t AdvanceUnits(char16_t character) {
    if (auto found = FAdvances.find(character); found != FAdvances.end()) return found->second;
    FT_Fixed advance = 0;
    const FT_UInt glyph = FT_Get_Char_Index(FFace, character);
    if (FT_Get_Advance(FFace, glyph, FT_LOAD_NO_SCALE, &advance) != 0) advance = 0;
    FAdvances.emplace(character, advance);
    return advance;
  }

  FT_Face FFace = nullptr;
  std::string FFamily;
  double FUnitsPerEm = 2048;
  double FAscentUnits = 0;
  double FDescentUnits = 0;
  std::map<char16_t, std::int64_t> FAdvances;
};

}  // namespace

struct TMeasuringDC::TImpl {
  FT_Library Library = nullptr;
  // Many names come to the same face: faces are kept by file, names by their choice.
  std::map<std::pair<std::string, int>, std::unique_ptr<TFreeTypeFace>> Faces;
  std::map<std::tuple<std::string, bool, bool>, TFreeTypeFace*> Names;
};

TMeasuringDC::TMeasuringDC() : FImpl(std::make_unique<TImpl>()) {
  if (FT_Init_FreeType(&FImpl->Library) != 0) throw Exception("Cannot start the font library");
}

TMeasuringDC::~TMeasuringDC() {
  FImpl->Faces.clear();
  FT_Done_FreeType(FImpl->Library);
}

TMeasuringFace& TMeasuringDC::Face(const std::string& faceName, int weight, bool italic) {
  const bool bold = weight >= 600;
  const std::tuple<std::string, bool, bool> key{LowerAscii(faceName), bold, italic};
  if (auto found = FImpl->Names.find(key); found != FImpl->Names.end()) return *found->second;
  const TFontFaceChoice choice = ChooseFontFace(faceName, bold, italic);
  auto& slot = FImpl->Faces[{choice.File, choice.Index}];
  if (!slot) {
    try {
      slot = std::make_unique<TFreeTypeFace>(FImpl->Library, choice);
    } catch (...) {
      FImpl->Faces.erase({choice.File, choice.Index});
      throw;
    }
  }
  if (FImpl->Names.size() >= kMostRememberedFaces) FImpl->Names.clear();
  FImpl->Names.emplace(key, slot.get());
  return *slot;
}

}  // namespace halyard

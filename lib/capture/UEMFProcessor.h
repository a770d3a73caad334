// The text of a captured page: one pass over the page's records reports every piece of text that
// touches a rectangle of interest, with where it stands, its font height and the width of a space.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "capture/UEMFProcessorBase.h"
#include "core/Graphics.h"

namespace halyard {

class TMetafile;

inline constexpr std::uint32_t EMR_SETTEXTALIGN = 22;
inline constexpr std::uint32_t EMR_EXTTEXTOUTA = 83;
inline constexpr std::uint32_t EMR_EXTTEXTOUTW = 84;
inline constexpr std::uint32_t EMR_POLYTEXTOUTA = 96;
inline constexpr std::uint32_t EMR_POLYTEXTOUTW = 97;
inline constexpr std::uint32_t EMR_SMALLTEXTOUT = 108;

inline constexpr std::uint32_t ETO_GLYPH_INDEX = 0x10;
inline constexpr std::uint32_t ETO_NO_RECT = 0x100;
inline constexpr std::uint32_t ETO_SMALL_CHARS = 0x200;
inline constexpr std::uint32_t ETO_PDY = 0x2000;

class TEMFProcessor;

using TLogMessageEvent = std::function<void(TEMFProcessor& sender, const std::string& message)>;
// Texts are UTF-8.
using TStringIdentifiedEvent =
    std::function<void(TEMFProcessor& sender, const std::string& fullTextString,
                       const TRect& fullTextRect, const std::string& interestTextString,
                       const TRect& interestTextRect, int fontHeight, int spaceWidth)>;

class TEMFProcessor : public TEMFProcessorBase {
 public:
  // One pass over `metaFile` with `rect` as the rectangle of interest. Raises "Unable to get
  // enhance metafile header" when the page has no sound header; a record that fails ends the pass
  // quietly (logged), keeping what was reported before it.
  void Process(const TMetafile& metaFile, TMeasuringDC& dc, const TRect& rect);

  bool DebugLogging = false;
  TLogMessageEvent OnLogEvent;
  TStringIdentifiedEvent OnStringFound;

  std::uint32_t Records() const { return FRecords; }
  // The last failure that ended a pass early, empty when the pass went to the end.
  const std::string& LastFailure() const { return FLastFailure; }

 private:
  void DispatchRecord(const std::uint8_t* record, std::uint32_t size);
  void ProcessExtTextOutW(const std::uint8_t* record, std::uint32_t size);
  void ProcessExtTextOutA(const std::uint8_t* record, std::uint32_t size);
  void ProcessSmallTextOut(const std::uint8_t* record, std::uint32_t size);
  // The text with spaces added after each character whose advance is well beyond its natural one.
  std::u16string CorrectForGaps(const std::u16string& text,
                                const std::vector<std::int32_t>& actual);
  void Log(const std::string& message);
  void Report(const std::u16string& fullText, const TRect& fullRect,
              const std::u16string& interestText, const TRect& interestRect, int spaceWidth);

  std::uint32_t FTextAlign = 0;
  TMeasuringDC* FDC = nullptr;
  std::uint32_t FEMRFTEXTOUTA = 0;
  std::uint32_t FEMRFTEXTOUTW = 0;
  std::uint32_t FEMR_POLYTEXTOUTA = 0;
  std::uint32_t FEMR_POLYTEXTOUTW = 0;
  TRect FInterestRect;
  std::uint32_t FRecords = 0;
  std::string FLastFailure;
};

// Whether `rect` holds the point: left <= x < right and top <= y < bottom.
bool RectContains(const TRect& rect, int x, int y);

}  // namespace halyard

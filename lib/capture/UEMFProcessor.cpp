// One pass over a captured page's records, reporting the text that touches the rectangle.
#include "capture/UEMFProcessor.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>

#include "capture/CapturedTextInterest.h"
#include "capture/EMFFontFaces.h"
#include "capture/EMFMetafile.h"
#include "core/Encoding.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"

namespace halyard {

namespace {

constexpr const char* kLineBreak = "\r\n";
// Past this many spaces for one gap a record's advance is no gap on any real page; the text
// would only take memory.
constexpr std::int32_t kMostSpacesPerGap = 4096;
constexpr std::uint32_t kTextAlignBaseline = 24;
constexpr std::uint32_t kTextAlignBottom = 8;

const char* TrueFalse(bool value) {
  return value ? "True" : "False";
}

TRect RecordRect(const std::uint8_t* record, std::uint32_t size, std::uint32_t offset) {
  return TRect{RecordI32(record, size, offset), RecordI32(record, size, offset + 4),
               RecordI32(record, size, offset + 8), RecordI32(record, size, offset + 12)};
}

// Raises unless `count` items of `itemSize` bytes from `offset` lie inside the record.
void CheckInRecord(std::uint32_t size, std::uint64_t offset, std::uint64_t count,
                   std::uint64_t itemSize) {
  if (offset > size || count * itemSize > size - offset) throw Exception("Record too short");
}

std::u16string Utf16At(const std::uint8_t* record, std::uint32_t offset, std::uint32_t count) {
  std::u16string text(count, u'\0');
  for (std::uint32_t i = 0; i < count; ++i)
    text[i] = static_cast<char16_t>(record[offset + 2 * i] | record[offset + 2 * i + 1] << 8);
  return text;
}

// Coordinates worked out from a record's values stay within the range records can state.
int ClampedCoordinate(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

std::vector<std::uint16_t> UnitsOf(const std::u16string& text) {
  return std::vector<std::uint16_t>(text.begin(), text.end());
}

std::string Utf8Of(const std::u16string& text) {
  return Utf16ToUtf8(text);
}

}  // namespace

bool RectContains(const TRect& rect, int x, int y) {
  return rect.Left <= x && x < rect.Right && rect.Top <= y && y < rect.Bottom;
}

void TEMFProcessor::Log(const std::string& message) {
  if (DebugLogging && OnLogEvent) OnLogEvent(*this, message);
}

void TEMFProcessor::Report(const std::u16string& fullText, const TRect& fullRect,
                           const std::u16string& interestText, const TRect& interestRect,
                           int spaceWidth) {
  if (OnStringFound)
    OnStringFound(*this, Utf8Of(fullText), fullRect, Utf8Of(interestText), interestRect,
                  CurrentFontHeight(), spaceWidth);
}

void TEMFProcessor::Process(const TMetafile& metaFile, TMeasuringDC& dc, const TRect& rect) {
  FDC = &dc;
  FInterestRect = rect;
  FRecords = 0;
  FEMRFTEXTOUTA = FEMRFTEXTOUTW = FEMR_POLYTEXTOUTA = FEMR_POLYTEXTOUTW = 0;
  FLastFailure.clear();
  ResetSelectedObjects();
  const std::string& bytes = metaFile.Bytes();
  TEnhMetaHeader header;
  if (!ReadEnhMetaHeader(bytes, header)) throw Exception("Unable to get enhance metafile header");
  Log(Format("Header = %d", {static_cast<std::int64_t>(header.DescriptionLength)}) + kLineBreak);

  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  // The page is what its header says it is, never more than the bytes there are.
  const std::size_t end = std::min<std::size_t>(bytes.size(), header.Bytes);
  std::size_t position = 0;
  bool complete = false;
  while (position + 8 <= end) {
    std::uint32_t type = 0;
    std::uint32_t size = 0;
    std::memcpy(&type, data + position, 4);
    std::memcpy(&size, data + position + 4, 4);
    if (size < 8 || size % 4 != 0 || size > end - position) {
      FLastFailure =
          "Damaged record size " + std::to_string(size) + " at " + std::to_string(position);
      break;
    }
    try {
      DispatchRecord(data + position, size);
    } catch (const Exception& e) {
      FLastFailure = e.Message();
      break;
    } catch (const std::exception& e) {
      PassOnOutOfMemory(e);
      // A page handler of another kind raising ends the pass the same way.
      FLastFailure = e.what();
      break;
    }
    position += size;
    if (type == kEmrEof) {
      complete = true;
      break;
    }
  }
  if (!complete && FLastFailure.empty()) FLastFailure = "The page ends without its last record";
  if (!complete) {
    if (TRef<IebLog> log = FrameworkLog())
      log->SendString(4, "Print capture: page pass ended at record " + std::to_string(FRecords),
                      FLastFailure);
    Log(Format("EMF Enumeration Failure. %d records", {FRecords}) + kLineBreak);
    return;
  }
  Log(Format("EMF Enumeration Success. %d records, EMRFTEXTOUTA = %d, FEMRFTEXTOUTW = %d, "
             "FEMR_POLYTEXTOUTA = %d, FEMR_POLYTEXTOUTW = %d",
             {FRecords, FEMRFTEXTOUTA, FEMRFTEXTOUTW, FEMR_POLYTEXTOUTA, FEMR_POLYTEXTOUTW}) +
      kLineBreak);
}

void TEMFProcessor::DispatchRecord(const std::uint8_t* record, std::uint32_t size) {
  ++FRecords;
  std::uint32_t type = 0;
  std::memcpy(&type, record, 4);
  switch (type) {
    case EMR_EXTTEXTOUTA:
      ++FEMRFTEXTOUTA;
      break;
    case EMR_EXTTEXTOUTW:
      ++FEMRFTEXTOUTW;
      break;
    case EMR_POLYTEXTOUTA:
      ++FEMR_POLYTEXTOUTA;
      break;
    case EMR_POLYTEXTOUTW:
      ++FEMR_POLYTEXTOUTW;
      break;
    default:
      break;
  }
  switch (type) {
    case EMR_SETTEXTALIGN:
      FTextAlign = RecordU32(record, size, 8);
      break;
    case EMR_SELECTOBJECT:
      ProcessSelectObject(record, size);
      break;
    case EMR_CREATEPEN:
      ProcessCreatePen(record, size);
      break;
    case EMR_CREATEBRUSHINDIRECT:
      ProcessCreateBrushIndirect(record, size);
      break;
    case EMR_DELETEOBJECT:
      ProcessDeleteObject(record, size);
      break;
    case EMR_GDICOMMENT:
      ProcessGDIComment(record, size);
      break;
    case EMR_EXTCREATEFONTINDIRECTW:
      ProcessExtCreateFontIndirectW(record, size);
      break;
    case EMR_EXTTEXTOUTA:
      ProcessExtTextOutA(record, size);
      break;
    case EMR_EXTTEXTOUTW:
      ProcessExtTextOutW(record, size);
      break;
    case EMR_SMALLTEXTOUT:
      ProcessSmallTextOut(record, size);
      break;
    default:
      break;
  }
}

std::u16string TEMFProcessor::CorrectForGaps(const std::u16string& text,
                                             const std::vector<std::int32_t>& actual) {
  HALYARD_ASSERT(
      text.size() == actual.size(),
      Format("Length(text %d) = Length(ActualCharSpacing %d)", {text.size(), actual.size()})
          .c_str());
  const std::vector<int> extents = SelectedFont().CumulativeExtents(*FDC, text);
  std::vector<std::int64_t> expected(text.size(), 0);
  for (std::size_t i = 0; i + 1 < text.size(); ++i)
    expected[i] = static_cast<std::int64_t>(extents[i]) - (i == 0 ? 0 : extents[i - 1]);
  HALYARD_ASSERT(
      text.size() == expected.size(),
      Format("Length(text %d) = Length(ExpectedCharSpacing %d)", {text.size(), expected.size()})
          .c_str());
  std::u16string corrected;
  corrected.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    corrected += text[i];
    if (expected[i] > 0 && actual[i] > static_cast<std::int64_t>(1.5 * expected[i]))
      corrected.append(static_cast<std::size_t>(
                           std::min<std::int64_t>(actual[i] / expected[i], kMostSpacesPerGap)),
                       u' ');
  }
  return corrected;
}

void TEMFProcessor::ProcessExtTextOutW(const std::uint8_t* record, std::uint32_t size) {
  Log(std::to_string(FRecords) + ": ");
  const int spaceWidth = SelectedFont().SpaceWidth(*FDC);
  const TRect bounds = RecordRect(record, size, 8);
  const std::int32_t x = RecordI32(record, size, 36);
  const std::int32_t y = RecordI32(record, size, 40);
  const std::uint32_t count = RecordU32(record, size, 44);
  const std::uint32_t stringOffset = RecordU32(record, size, 48);
  const std::uint32_t options = RecordU32(record, size, 52);
  const std::uint32_t advanceOffset = RecordU32(record, size, 72);
  CheckInRecord(size, stringOffset, count, 2);
  const bool glyphs = (options & ETO_GLYPH_INDEX) != 0;
  std::u16string text = Utf16At(record, stringOffset, count);
  if (glyphs) {
    const std::vector<std::uint16_t> indices = UnitsOf(text);
    text = SelectedFont().DecodeGlyphIndicies(indices.data(), indices.size(), *FDC);
  }
  if (advanceOffset == 0) {
    if (!RectContains(FInterestRect, bounds.Left, bounds.Top)) return;
    Report(text, bounds, text, bounds, spaceWidth);
    Log(Format("EMREXTTEXTOUTW x=%d,y=%d, nChars=%d, ETO_GLYPH_INDEX=%s, Typeface=%s, TextP=%s :: "
               "%s",
               {x, y, count, TrueFalse(glyphs), CurrentFontTypeface(), "", Utf8Of(text)}) +
        kLineBreak);
    return;
  }
  const bool pdy = (options & ETO_PDY) != 0;
  CheckInRecord(size, advanceOffset, count, pdy ? 8 : 4);
  std::vector<std::int32_t> advances(count);
  std::vector<std::int64_t> xs(count + 1);
  std::vector<std::int64_t> ys(count + 1);
  xs[0] = bounds.Left;
  ys[0] = bounds.Top;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t at = advanceOffset + i * (pdy ? 8 : 4);
    advances[i] = RecordI32(record, size, at);
    xs[i + 1] = xs[i] + advances[i];
    ys[i + 1] = pdy ? ys[i] + RecordI32(record, size, at + 4) : bounds.Top;
  }
  const std::u16string fullText = CorrectForGaps(text, advances);

  const auto inside = [&](std::size_t i) {
    return xs[i] >= FInterestRect.Left && xs[i] < FInterestRect.Right &&
           ys[i] >= FInterestRect.Top && ys[i] < FInterestRect.Bottom;
  };
  const TCapturedInterest<std::u16string> interest = CapturedInterestOf(text, xs, inside);
  const std::u16string& interestText = interest.Text;
  if (interestText.empty()) return;
  const std::vector<std::int32_t> interestAdvances(
      advances.begin() + interest.Start,
      advances.begin() + interest.Start + static_cast<std::int64_t>(interestText.size()));
  const std::u16string corrected = CorrectForGaps(interestText, interestAdvances);
  const TRect interestRect{ClampedCoordinate(interest.Left), bounds.Top,
                           ClampedCoordinate(interest.Right), bounds.Bottom};
  Report(fullText, bounds, corrected, interestRect, spaceWidth);
  Log(Format("EMREXTTEXTOUTW x=%d,y=%d, nChars=%d, ETO_GLYPH_INDEX=%s, Typeface=%s, FontHeight=%d, "
             "TextP=%s :: %s",
             {x, y, count, TrueFalse(glyphs), CurrentFontTypeface(), CurrentFontHeight(), "",
              Utf8Of(corrected)}) +
      kLineBreak);
}

void TEMFProcessor::ProcessExtTextOutA(const std::uint8_t* record, std::uint32_t size) {
  const TRect bounds = RecordRect(record, size, 8);
  if (!RectContains(FInterestRect, bounds.Left, bounds.Top)) return;
  Log(std::to_string(FRecords) + ": ");
  const int spaceWidth = SelectedFont().SpaceWidth(*FDC);
  const std::int32_t x = RecordI32(record, size, 36);
  const std::int32_t y = RecordI32(record, size, 40);
  const std::uint32_t count = RecordU32(record, size, 44);
  const std::uint32_t stringOffset = RecordU32(record, size, 48);
  CheckInRecord(size, stringOffset, count, 1);
  const std::string ansi(reinterpret_cast<const char*>(record) + stringOffset, count);
  const std::u16string text = Utf8ToUtf16(DecodeText(ansi, teWindows1252));
  Report(text, bounds, text, bounds, spaceWidth);
  Log(Format("EMREXTTEXTOUTA x=%d,y=%d, nChars=%d: ", {x, y, count}) + Utf8Of(text) + kLineBreak);
}

void TEMFProcessor::ProcessSmallTextOut(const std::uint8_t* record, std::uint32_t size) {
  const std::int32_t x = RecordI32(record, size, 8);
  const std::int32_t y = RecordI32(record, size, 12);
  if (!RectContains(FInterestRect, x, y)) return;
  Log(std::to_string(FRecords) + ": ");
  const std::uint32_t count = RecordU32(record, size, 16);
  const std::uint32_t options = RecordU32(record, size, 20);
  const bool noRect = (options & ETO_NO_RECT) != 0;
  TRect rect = noRect ? TRect{x, y, x, y} : RecordRect(record, size, 36);
  const int spaceWidth = SelectedFont().SpaceWidth(*FDC);
  const std::uint32_t textOffset = noRect ? 36 : 52;
  const bool glyphs = (options & ETO_GLYPH_INDEX) != 0;
  std::u16string text;
  if (options & ETO_SMALL_CHARS) {
    CheckInRecord(size, textOffset, count, 1);
    std::vector<std::uint16_t> values(record + textOffset, record + textOffset + count);
    if (glyphs)
      text = SelectedFont().DecodeGlyphIndicies(values.data(), values.size(), *FDC);
    else
      text.assign(values.begin(), values.end());
  } else {
    CheckInRecord(size, textOffset, count, 2);
    text = Utf16At(record, textOffset, count);
  }
  if (noRect) {
    int width = 0;
    int height = 0;
    SelectedFont().GetTextDimensions(*FDC, text, width, height);
    std::int64_t shift = 0;
    if ((FTextAlign & kTextAlignBaseline) == kTextAlignBaseline)
      shift = -static_cast<std::int64_t>(height) + SelectedFont().TextMetrics(*FDC).Descent;
    else if ((FTextAlign & kTextAlignBaseline) == kTextAlignBottom)
      shift = -static_cast<std::int64_t>(height);
    rect.Right = ClampedCoordinate(static_cast<std::int64_t>(rect.Left) + width);
    rect.Bottom = ClampedCoordinate(static_cast<std::int64_t>(rect.Top) + height + shift);
    rect.Top = ClampedCoordinate(rect.Top + shift);
  }
  Report(text, rect, text, rect, spaceWidth);
  Log(Format("SmallTextOut - fuOptions = %d, nChars=%d, X=%d, Y=%d, ETO_GLYPH_INDEX=%s, "
             "Typeface=%s: %s",
             {options, count, x, y, TrueFalse(glyphs), CurrentFontTypeface(), Utf8Of(text)}) +
      kLineBreak);
}

}  // namespace halyard

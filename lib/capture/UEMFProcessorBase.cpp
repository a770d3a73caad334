// The page's object table and fonts.
#include "capture/UEMFProcessorBase.h"

#include <cstring>

#include "capture/EMFFontFaces.h"
#include "core/Encoding.h"
#include "core/Exception.h"

namespace halyard {

namespace {

constexpr char16_t kWhiteSquare = u'\u25A1';

}  // namespace

std::uint32_t RecordU32(const std::uint8_t* record, std::uint32_t size, std::uint32_t offset) {
  if (static_cast<std::uint64_t>(offset) + 4 > size) throw Exception("Record too short");
  std::uint32_t value = 0;
  std::memcpy(&value, record + offset, 4);
  return value;
}

std::int32_t RecordI32(const std::uint8_t* record, std::uint32_t size, std::uint32_t offset) {
  return static_cast<std::int32_t>(RecordU32(record, size, offset));
}

// ---------------------------------------------------------------------------------------------
// Fonts

TFontObject::TFontObject(const TLogFontW& logFont) : TEMFObject(otTFont), FLogFont(logFont) {}

TFontObject::TFontObject() : TEMFObject(otTFont) {}

TMeasuringFace& TFontObject::Face(TMeasuringDC& dc) {
  return dc.Face(FLogFont.lfFaceName, FLogFont.lfWeight, FLogFont.lfItalic != 0);
}

void TFontObject::MapASCII(TMeasuringDC& dc) {
  TMeasuringFace& face = Face(dc);
  FIndexToCharMap.clear();
  // The first character wins where several share an index; all missing ones share 0xFFFF.
  for (char16_t character = 0x20; character <= 0x7F; ++character)
    FIndexToCharMap.emplace(face.GlyphIndex(character), character);
  FMapped = true;
}

std::u16string TFontObject::DecodeGlyphIndicies(const std::uint16_t* glyphIndicies,
                                                std::size_t count, TMeasuringDC& dc) {
  if (!FMapped) MapASCII(dc);
  std::u16string text;
  text.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto found = FIndexToCharMap.find(glyphIndicies[i]);
    if (found == FIndexToCharMap.end())
      text += kWhiteSquare;
    else
      text += found->second == u'\uFFFF' ? u'\uFFFD' : found->second;
  }
  return text;
}

void TFontObject::GetTextDimensions(TMeasuringDC& dc, const std::u16string& text, int& width,
                                    int& height) {
  try {
    TMeasuringFace& face = Face(dc);
    width = face.TextWidth(FLogFont.lfHeight, text);
    height = face.Metrics(FLogFont.lfHeight).Height;
  } catch (const Exception&) {
    throw Exception("Failed to get text dimensions.");
  }
}

TFontObject::TTextMetric TFontObject::TextMetrics(TMeasuringDC& dc) {
  try {
    const TFontTextMetrics metrics = Face(dc).Metrics(FLogFont.lfHeight);
    return TTextMetric{metrics.Height, metrics.Ascent, metrics.Descent, metrics.PitchAndFamily};
  } catch (const Exception&) {
    throw Exception("Failed to get text dimensions.");
  }
}

int TFontObject::SpaceWidth(TMeasuringDC& dc) {
  TMeasuringFace* face = nullptr;
  try {
    face = &Face(dc);
  } catch (const Exception&) {
    throw Exception("Unable to TextMetrics");
  }
  // For outline faces the width is A + B + C of the space, which is its advance.
  return face->TextWidth(FLogFont.lfHeight, u" ");
}

std::vector<int> TFontObject::CumulativeExtents(TMeasuringDC& dc, const std::u16string& text) {
  return Face(dc).CumulativeExtents(FLogFont.lfHeight, text);
}

// ---------------------------------------------------------------------------------------------
// Object table

void TEMFOBjectTable::SetObject(std::uint32_t index, std::unique_ptr<TEMFObject> object) {
  // A handle index beyond 16 bits is no handle of a real page; growing the table to it would only
  // take memory.
  if (index > kMaxObjectIndex)
    throw EQDException("Object table index %d is out of range", {static_cast<std::int64_t>(index)});
  if (EMFObjects.size() < static_cast<std::size_t>(index) + 1) EMFObjects.resize(index + 1);
  if (EMFObjects[index])
    throw EQDException("Object table index %d is assigned", {static_cast<std::int64_t>(index)});
  EMFObjects[index] = std::move(object);
}

void TEMFOBjectTable::DeleteObject(std::uint32_t index) {
  if (index >= EMFObjects.size()) return;
  EMFObjects[index].reset();
}

TEMFObject* TEMFOBjectTable::SelectObject(std::uint32_t index) const {
  return index < EMFObjects.size() ? EMFObjects[index].get() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Processor state

TEMFProcessorBase::TEMFProcessorBase() {
  ResetSelectedObjects();
}

TEMFProcessorBase::~TEMFProcessorBase() = default;

TFontObject& TEMFProcessorBase::SelectedFont() {
  return FSelectedFontObject ? *FSelectedFontObject : FStockDeviceFont;
}

TEMFObject* TEMFProcessorBase::SelectedObject() const {
  if (FSelectedObjectIndex & kStockObjectBit) return nullptr;
  return FEMFObjectTable.SelectObject(FSelectedObjectIndex);
}

std::int32_t TEMFProcessorBase::CurrentFontHeight() {
  return SelectedFont().Height();
}

std::string TEMFProcessorBase::CurrentFontTypeface() {
  return SelectedFont().TypeFaceName();
}

void TEMFProcessorBase::ResetSelectedObjects() {
  FSelectedObject = nullptr;
  FSelectedObjectIndex = 0;
  FSelectedFontObject = nullptr;
}

void TEMFProcessorBase::ProcessCreatePen(const std::uint8_t* record, std::uint32_t size) {
  const std::uint32_t index = RecordU32(record, size, 8);
  const std::uint32_t style = RecordU32(record, size, 12);
  const std::int32_t width = RecordI32(record, size, 16);
  const std::uint32_t color = RecordU32(record, size, 24);
  FEMFObjectTable.SetObject(index, std::make_unique<TPenObject>(style, width, color));
}

void TEMFProcessorBase::ProcessCreateBrushIndirect(const std::uint8_t* record,
                                                   std::uint32_t size) {
  const std::uint32_t index = RecordU32(record, size, 8);
  auto brush = std::make_unique<TBrushObject>(RecordU32(record, size, 12),
                                              RecordU32(record, size, 16),
                                              RecordU32(record, size, 20));
  FEMFObjectTable.SetObject(index, std::move(brush));
}

void TEMFProcessorBase::ProcessDeleteObject(const std::uint8_t* record, std::uint32_t size) {
  const std::uint32_t index = RecordU32(record, size, 8);
  if (index == 0) throw Exception("ProcessDeleteObject 0 not allowed");
  if (index & kStockObjectBit) throw Exception("Stock object cannot be deleted");
  // The selection must not outlive the object it points at.
  TEMFObject* doomed = FEMFObjectTable.SelectObject(index);
  if (doomed && doomed == FSelectedFontObject) FSelectedFontObject = nullptr;
  if (doomed && doomed == FSelectedObject) FSelectedObject = nullptr;
  FEMFObjectTable.DeleteObject(index);
}

void TEMFProcessorBase::ProcessSelectObject(const std::uint8_t* record, std::uint32_t size) {
  const std::uint32_t index = RecordU32(record, size, 8);
  if (index == 0) throw Exception("object index cannot be zero");
  FSelectedObjectIndex = index;
  FSelectedObject = (index & kStockObjectBit) ? nullptr : FEMFObjectTable.SelectObject(index);
  if (FSelectedObject && FSelectedObject->tag == otTFont)
    FSelectedFontObject = static_cast<TFontObject*>(FSelectedObject);
}

void TEMFProcessorBase::ProcessExtCreateFontIndirectW(const std::uint8_t* record,
                                                      std::uint32_t size) {
  const std::uint32_t index = RecordU32(record, size, 8);
  constexpr std::uint32_t kLogFont = 12;
  if (size < kLogFont + kLogFontWSize) throw Exception("Record too short");
  TLogFontW logFont;
  logFont.lfHeight = RecordI32(record, size, kLogFont);
  logFont.lfWidth = RecordI32(record, size, kLogFont + 4);
  logFont.lfWeight = RecordI32(record, size, kLogFont + 16);
  logFont.lfItalic = record[kLogFont + 20];
  logFont.lfCharSet = record[kLogFont + 23];
  logFont.lfPitchAndFamily = record[kLogFont + 27];
  std::u16string face;
  for (std::uint32_t unit = 0; unit < 32; ++unit) {
    const std::uint32_t at = kLogFont + 28 + 2 * unit;
    const char16_t character = static_cast<char16_t>(record[at] | record[at + 1] << 8);
    if (character == 0) break;
    face += character;
  }
  logFont.lfFaceName = Utf16ToUtf8(face);
  FEMFObjectTable.SetObject(index, std::make_unique<TFontObject>(logFont));
}

void TEMFProcessorBase::ProcessGDIComment(const std::uint8_t* record, std::uint32_t size) {
  const std::uint32_t dataSize = RecordU32(record, size, 8);
  if (dataSize > 3 && size >= 16 && RecordU32(record, size, 12) == 0)
    ProcessCommentEMFSpool(record, size);
}

void TEMFProcessorBase::ProcessCommentEMFSpool(const std::uint8_t* record, std::uint32_t size) {
  const std::uint32_t dataSize = RecordU32(record, size, 8);
  // A record too short to carry the spool identifier holds at most 7 data bytes.
  if (size < 20) throw Exception("cbData too small");
  if (RecordU32(record, size, 16) != kEMFSpoolRecordIdentifier)
    throw Exception("Unexpected EMFSpoolRecordIdentifier");
  if (dataSize <= 7) throw Exception("cbData too small");
}

}  // namespace halyard

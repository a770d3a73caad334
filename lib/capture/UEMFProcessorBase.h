// The graphics state a captured page's text records depend on: the object table indexed by the
// records' handle indices, the fonts made from font records and measured with real faces, and the
// selected object and font.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace halyard {

class TMeasuringDC;
class TMeasuringFace;

enum TObjectType { otTFont, otTBrush, otTPen };

// EMF record types the state follows.
inline constexpr std::uint32_t EMR_SELECTOBJECT = 37;
inline constexpr std::uint32_t EMR_CREATEPEN = 38;
inline constexpr std::uint32_t EMR_CREATEBRUSHINDIRECT = 39;
inline constexpr std::uint32_t EMR_DELETEOBJECT = 40;
inline constexpr std::uint32_t EMR_GDICOMMENT = 70;
inline constexpr std::uint32_t EMR_EXTCREATEFONTINDIRECTW = 82;
// The identifier of a spool comment ("FNOT").
inline constexpr std::uint32_t kEMFSpoolRecordIdentifier = 0x544F4E46;
// Handle indices with this bit name stock objects.
inline constexpr std::uint32_t kStockObjectBit = 0x80000000;
// Object handle indices are 16-bit in a metafile's header; an index beyond is no real handle.
inline constexpr std::uint32_t kMaxObjectIndex = 0xFFFF;

// The font fields of a font record the program uses.
struct TLogFontW {
  std::int32_t lfHeight = 0;
  std::int32_t lfWidth = 0;
  std::int32_t lfWeight = 0;
  std::uint8_t lfItalic = 0;
  std::uint8_t lfCharSet = 0;
  std::uint8_t lfPitchAndFamily = 0;
  std::string lfFaceName;  // UTF-8, up to the first NUL of the 32 units
};
// LOGFONTW's size: five 32-bit fields, eight bytes, 32 UTF-16 units of face name.
inline constexpr std::uint32_t kLogFontWSize = 92;

class TEMFObject {
 public:
  explicit TEMFObject(TObjectType aTag) : tag(aTag) {}
  virtual ~TEMFObject() = default;
  TObjectType tag;
};

class TFontObject : public TEMFObject {
 public:
  explicit TFontObject(const TLogFontW& logFont);
  // The stock device font: no height, no face name, measured in the default face.
  TFontObject();

  std::int32_t Height() const { return FLogFont.lfHeight; }
  const std::string& TypeFaceName() const { return FLogFont.lfFaceName; }

  // Exactly `count` characters: mapped glyphs give their character, others U+25A1.
  std::u16string DecodeGlyphIndicies(const std::uint16_t* glyphIndicies, std::size_t count,
                                     TMeasuringDC& dc);
  // Width and height of the text; "Failed to get text dimensions." when it cannot be measured.
  void GetTextDimensions(TMeasuringDC& dc, const std::u16string& text, int& width, int& height);
  struct TTextMetric {
    int Height = 0;
    int Ascent = 0;
    int Descent = 0;
    std::uint8_t PitchAndFamily = 0;
  };
  TTextMetric TextMetrics(TMeasuringDC& dc);
  void MapASCII(TMeasuringDC& dc);
  int SpaceWidth(TMeasuringDC& dc);
  // The extent of text[0..i] for each i.
  std::vector<int> CumulativeExtents(TMeasuringDC& dc, const std::u16string& text);
  const std::map<std::uint16_t, char16_t>& IndexToCharMap() const { return FIndexToCharMap; }

 private:
  TMeasuringFace& Face(TMeasuringDC& dc);

  TLogFontW FLogFont;
  bool FMapped = false;
  std::map<std::uint16_t, char16_t> FIndexToCharMap;
};

class TBrushObject : public TEMFObject {
 public:
  TBrushObject(std::uint32_t style, std::uint32_t color, std::uint32_t hatch)
      : TEMFObject(otTBrush), Style(style), Color(color), Hatch(hatch) {}
  std::uint32_t Style, Color, Hatch;
};

class TPenObject : public TEMFObject {
 public:
  TPenObject(std::uint32_t style, std::int32_t width, std::uint32_t color)
      : TEMFObject(otTPen), Style(style), Width(width), Color(color) {}
  std::uint32_t Style;
  std::int32_t Width;
  std::uint32_t Color;
};

class TEMFOBjectTable {
 public:
  // Raises EQDException "Object table index %d is assigned" for an occupied slot.
  void SetObject(std::uint32_t index, std::unique_ptr<TEMFObject> object);
  void DeleteObject(std::uint32_t index);
  TEMFObject* SelectObject(std::uint32_t index) const;
  std::size_t Count() const { return EMFObjects.size(); }

  std::vector<std::unique_ptr<TEMFObject>> EMFObjects;
};

class TEMFProcessorBase {
 public:
  TEMFProcessorBase();
  virtual ~TEMFProcessorBase();
  TEMFProcessorBase(const TEMFProcessorBase&) = delete;
  TEMFProcessorBase& operator=(const TEMFProcessorBase&) = delete;

  TFontObject& SelectedFont();
  TEMFObject* SelectedObject() const;
  std::uint32_t SelectedObjectIndex() const { return FSelectedObjectIndex; }
  std::int32_t CurrentFontHeight();
  std::string CurrentFontTypeface();
  TEMFOBjectTable& EMFObjectTable() { return FEMFObjectTable; }

  // Each handler gets the whole record (type and size first); records shorter than their fields
  // raise "Record too short".
  void ProcessCreatePen(const std::uint8_t* record, std::uint32_t size);
  void ProcessCreateBrushIndirect(const std::uint8_t* record, std::uint32_t size);
  void ProcessDeleteObject(const std::uint8_t* record, std::uint32_t size);
  void ProcessSelectObject(const std::uint8_t* record, std::uint32_t size);
  void ProcessExtCreateFontIndirectW(const std::uint8_t* record, std::uint32_t size);
  void ProcessGDIComment(const std::uint8_t* record, std::uint32_t size);
  void ProcessCommentEMFSpool(const std::uint8_t* record, std::uint32_t size);
  void ResetSelectedObjects();

 private:
  TEMFOBjectTable FEMFObjectTable;
  TFontObject* FSelectedFontObject = nullptr;
  TEMFObject* FSelectedObject = nullptr;
  std::uint32_t FSelectedObjectIndex = 0;
  TFontObject FStockDeviceFont;
};

// Little-endian fields of a record, checked against its size.
std::uint32_t RecordU32(const std::uint8_t* record, std::uint32_t size, std::uint32_t offset);
std::int32_t RecordI32(const std::uint8_t* record, std::uint32_t size, std::uint32_t offset);

}  // namespace halyard

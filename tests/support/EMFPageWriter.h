// Captured pages for tests: enhanced metafiles written record by record (fonts, selections, text
// records with and without advances, glyph indices, comments), and spool streams of such pages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace halyard {

// A rectangle as records carry it.
struct TEMFTestRect {
  std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

class TEMFPageWriter {
 public:
  // A page of `width` x `height` device units.
  explicit TEMFPageWriter(std::int32_t width = 2480, std::int32_t height = 3508);

  void CreateFont(std::uint32_t index, std::int32_t height, const std::u16string& face,
                  std::int32_t weight = 400, bool italic = false);
  void CreatePen(std::uint32_t index);
  void CreateBrush(std::uint32_t index);
  void SelectObject(std::uint32_t index);
  void DeleteObject(std::uint32_t index);
  void SetTextAlign(std::uint32_t mode);
  // EMR_EXTTEXTOUTW; `advances` empty writes no advance array; with ETO_PDY in `options`
  // `verticals` gives the vertical advance of each character.
  void ExtTextOutW(const TEMFTestRect& bounds, std::int32_t x, std::int32_t y,
                   const std::u16string& text, std::uint32_t options = 0,
                   const std::vector<std::int32_t>& advances = {},
                   const std::vector<std::int32_t>& verticals = {});
  // The same with the 16-bit values given (glyph indices).
  void ExtTextOutWValues(const TEMFTestRect& bounds, std::int32_t x, std::int32_t y,
                         const std::vector<std::uint16_t>& values, std::uint32_t options,
                         const std::vector<std::int32_t>& advances = {});
  void ExtTextOutA(const TEMFTestRect& bounds, std::int32_t x, std::int32_t y,
                   const std::string& ansi);
  // EMR_SMALLTEXTOUT: `values` are bytes with ETO_SMALL_CHARS, UTF-16 units otherwise; the
  // bounds are written unless ETO_NO_RECT is set.
  void SmallTextOut(std::int32_t x, std::int32_t y, std::uint32_t options,
                    const std::vector<std::uint16_t>& values, const TEMFTestRect& bounds = {});
  void PolyTextOutW();
  void GdiComment(const std::string& data);
  // Any record: its type, then its bytes after the size field.
  void Raw(std::uint32_t type, const std::string& body);

  // The page: header, the records, EMR_EOF.
  std::string Finish() const;
  std::uint32_t RecordCount() const { return FRecords + 2; }

 private:
  std::int32_t FWidth;
  std::int32_t FHeight;
  std::string FBody;
  std::uint32_t FRecords = 0;
};

// A spool stream of `pages`: the header, then per page a page content record (type 12) and a
// page offset record (`offsetType`, 13 or 14) pointing back to it.
std::string EMFSpoolOfPages(const std::vector<std::string>& pages, std::uint32_t offsetType = 14);

// Little-endian pieces for hand-made records.
std::string EMFTestU32(std::uint32_t value);
std::string EMFTestU16(std::uint16_t value);

}  // namespace halyard

// The test page writer.
#include "support/EMFPageWriter.h"

namespace halyard {

namespace {

// Writes enhanced metafile pages as byte strings, for tests that need exact control over each
// record. The drawing methods build a record's body from little-endian pieces and pass it to Raw,
// which adds type and size, appends it to FBody and counts it. Finish puts a header before the
// collected records and an end record after them, and EMFSpoolOfPages strings finished pages
// together into a spool stream. Nothing checks handles or order: records come out as they were
// called for.
std::string Rect(const TEMFTestRect& rect) {
  return EMFTestU32(static_cast<std::uint32_t>(rect.Left)) +
         EMFTestU32(static_cast<std::uint32_t>(rect.Top)) +
         EMFTestU32(static_cast<std::uint32_t>(rect.Right)) +
         EMFTestU32(static_cast<std::uint32_t>(rect.Bottom));
}

// Adds at most three zero bytes; an empty or already aligned string is unchanged.
std::string PadTo4(std::string bytes) {
  while (bytes.size() % 4 != 0) bytes += '\0';
  return bytes;
}

std::string I32(std::int32_t value) {
  return EMFTestU32(static_cast<std::uint32_t>(value));
}

}  // namespace

// Shifts out the low byte first on any host: 0x464D4520 becomes 20 45 4D 46, the " EMF" signature
// in the header.
std::string EMFTestU32(std::uint32_t value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(value >> (8 * i));
  return bytes;
}

std::string EMFTestU16(std::uint16_t value) {
  // The braces matter: in parentheses the two chars would be taken as a count and a fill
  // character.
  return std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

TEMFPageWriter::TEMFPageWriter(std::int32_t width, std::int32_t height)
    : FWidth(width), FHeight(height) {}

void TEMFPageWriter::Raw(std::uint32_t type, const std::string& body) {
  // The size field counts the 8 bytes of type and size plus the padded body: 5 bytes of body are
  // padded to 8 and give a size of 16. Without the padding the next record would start off a
  // 4-byte boundary.
  const std::string padded = PadTo4(body);
  FBody += EMFTestU32(type) + EMFTestU32(static_cast<std::uint32_t>(8 + padded.size())) + padded;
  ++FRecords;
}

void TEMFPageWriter::CreateFont(std::uint32_t index, std::int32_t height,
                                const std::u16string& face, std::int32_t weight, bool italic) {
  std::string logFont = I32(height) + I32(0) + I32(0) + I32(0) + I32(weight);
  logFont += std::string{static_cast<char>(italic ? 1 : 0), 0, 0, 0, 0, 0, 0, 0};
  // The face field is always 32 UTF-16 units, filled up with zeros; a longer name is cut, and one
  // of 32 units or more has no terminator.
  for (std::size_t i = 0; i < 32; ++i)
    logFont += EMFTestU16(i < face.size() ? static_cast<std::uint16_t>(face[i]) : 0);
  Raw(82, EMFTestU32(index) + logFont);
}

void TEMFPageWriter::CreatePen(std::uint32_t index) {
  Raw(38, EMFTestU32(index) + EMFTestU32(0) + I32(1) + I32(0) + EMFTestU32(0));
}

void TEMFPageWriter::CreateBrush(std::uint32_t index) {
  Raw(39, EMFTestU32(index) + EMFTestU32(0) + EMFTestU32(0x00FFFFFF) + EMFTestU32(0));
}

void TEMFPageWriter::SelectObject(std::uint32_t index) {
  Raw(37, EMFTestU32(index));
}

void TEMFPageWriter::DeleteObject(std::uint32_t index) {
  Raw(40, EMFTestU32(index));
}

void TEMFPageWriter::SetTextAlign(std::uint32_t mode) {
  Raw(22, EMFTestU32(mode));
}

void TEMFPageWriter::ExtTextOutW(const TEMFTestRect& bounds, std::int32_t x, std::int32_t y,
                                 const std::u16string& text, std::uint32_t options,
                                 const std::vector<std::int32_t>& advances,
                                 const std::vector<std::int32_t>& verticals) {
  std::vector<std::uint16_t> values(text.begin(), text.end());
  std::vector<std::int32_t> pairs;
  // With verticals the array holds x, y pairs: advances {10, 12} and verticals {3} give 10, 3, 12,
  // 0. Surplus verticals are dropped. The option bit is not set here, so the caller must pass
  // ETO_PDY for the pairs to be read as such.
  if (!verticals.empty()) {
    for (std::size_t i = 0; i < advances.size(); ++i) {
      pairs.push_back(advances[i]);
      pairs.push_back(i < verticals.size() ? verticals[i] : 0);
    }
  }
  ExtTextOutWValues(bounds, x, y, values, options, verticals.empty() ? advances : pairs);
}

void TEMFPageWriter::ExtTextOutWValues(const TEMFTestRect& bounds, std::int32_t x, std::int32_t y,
                                       const std::vector<std::uint16_t>& values,
                                       std::uint32_t options,
                                       const std::vector<std::int32_t>& advances) {
  // Fixed part: bounds, graphics mode, scales, then the text record up to its advance offset.
  constexpr std::uint32_t kFixed = 76;
  std::string text;
  for (std::uint16_t value : values) text += EMFTestU16(value);
  text = PadTo4(text);
  // Offsets count from the record's start, so the 76 includes the 8 bytes Raw adds: 8 + 16 bounds
  // + 12 mode and scales + 40 text record.
  const std::uint32_t stringOffset = kFixed;
  // The text is padded first so that the advances start aligned: 3 values take 6 bytes, padded to
  // 8, which puts the advances at 76 + 8 = 84. An offset of 0 says there are none.
  const std::uint32_t advanceOffset =
      advances.empty() ? 0 : stringOffset + static_cast<std::uint32_t>(text.size());
  std::string body = Rect(bounds) + EMFTestU32(1) + EMFTestU32(0) + EMFTestU32(0);
  body += I32(x) + I32(y) + EMFTestU32(static_cast<std::uint32_t>(values.size())) +
          EMFTestU32(stringOffset) + EMFTestU32(options) + Rect(bounds) + EMFTestU32(advanceOffset);
  body += text;
  for (std::int32_t advance : advances) body += I32(advance);
  Raw(84, body);
}

void TEMFPageWriter::ExtTextOutA(const TEMFTestRect& bounds, std::int32_t x, std::int32_t y,
                                 const std::string& ansi) {
  std::string body = Rect(bounds) + EMFTestU32(1) + EMFTestU32(0) + EMFTestU32(0);
  // The count is in bytes and leaves out the padding Raw adds; the final 0 is the advance offset,
  // as this record has no advances.
  body += I32(x) + I32(y) + EMFTestU32(static_cast<std::uint32_t>(ansi.size())) + EMFTestU32(76) +
          EMFTestU32(0) + Rect(bounds) + EMFTestU32(0);
  body += ansi;
  Raw(83, body);
}

void TEMFPageWriter::SmallTextOut(std::int32_t x, std::int32_t y, std::uint32_t options,
                                  const std::vector<std::uint16_t>& values,
                                  const TEMFTestRect& bounds) {
  std::string body = I32(x) + I32(y) + EMFTestU32(static_cast<std::uint32_t>(values.size())) +
                     EMFTestU32(options) + EMFTestU32(1) + EMFTestU32(0) + EMFTestU32(0);
  // With 0x100 set the text follows the scales directly, so a reader must test the same bit to
  // find where it starts.
  if ((options & 0x100) == 0) body += Rect(bounds);
  for (std::uint16_t value : values) {
    // One byte a value: the high byte is dropped, so 0x0141 is written as 0x41.
    if (options & 0x200)
      body += static_cast<char>(value);
    else
      body += EMFTestU16(value);
  }
  Raw(108, body);
}

void TEMFPageWriter::PolyTextOutW() {
  // A record with a string count of 0, so no text entries follow.
  Raw(97, Rect({}) + EMFTestU32(1) + EMFTestU32(0) + EMFTestU32(0) + EMFTestU32(0));
}

void TEMFPageWriter::GdiComment(const std::string& data) {
  // The length is that of the data alone: 5 bytes give a length of 5 in a record of 20 (8 + 4 + 5,
  // padded).
  Raw(70, EMFTestU32(static_cast<std::uint32_t>(data.size())) + data);
}

std::string TEMFPageWriter::Finish() const {
  constexpr std::uint32_t kHeaderSize = 108;
  const std::string eof =
      EMFTestU32(14) + EMFTestU32(20) + EMFTestU32(0) + EMFTestU32(16) + EMFTestU32(20);
  // The header carries the size of the whole page, so it is built last. With no records the total
  // is 108 + 0 + 20 = 128 bytes.
  const auto total = static_cast<std::uint32_t>(kHeaderSize + FBody.size() + eof.size());
  std::string header = EMFTestU32(1) + EMFTestU32(kHeaderSize);
  header += Rect({0, 0, FWidth, FHeight});
  header += Rect({0, 0, FWidth * 10, FHeight * 10});
  // The 2 added are the header and the end record, which do not pass through Raw; RecordCount adds
  // the same.
  header +=
      EMFTestU32(0x464D4520) + EMFTestU32(0x10000) + EMFTestU32(total) + EMFTestU32(FRecords + 2);
  header += EMFTestU16(1) + EMFTestU16(0) + EMFTestU32(0) + EMFTestU32(0) + EMFTestU32(0);
  header += I32(FWidth) + I32(FHeight) + I32(210) + I32(297);
  header += EMFTestU32(0) + EMFTestU32(0) + EMFTestU32(0) + I32(210000) + I32(297000);
  return header + FBody + eof;
}

std::string EMFSpoolOfPages(const std::vector<std::string>& pages, std::uint32_t offsetType) {
  std::string spool = EMFTestU32(0x00010000) + EMFTestU32(16) + EMFTestU32(0) + EMFTestU32(0);
  for (const std::string& page : pages) {
    const std::size_t contentStart = spool.size();
    spool += EMFTestU32(12) + EMFTestU32(static_cast<std::uint32_t>(page.size())) + page;
    // The distance from the offset record back to the start of its page's content record, that
    // record's 8-byte head included: a 128-byte page gives 136. It is written as two halves, low
    // first.
    const std::uint64_t offset = spool.size() - contentStart;
    spool += EMFTestU32(offsetType) + EMFTestU32(8) +
             EMFTestU32(static_cast<std::uint32_t>(offset)) +
             EMFTestU32(static_cast<std::uint32_t>(offset >> 32));
  }
  return spool;
}

}  // namespace halyard

// The order stamp's records, the metafile merge and the stamp over a PDF page.
#include "capture/OrderStamp.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "capture/CapturePDFPages.h"
#include "core/Exception.h"

namespace halyard {
namespace {

constexpr std::uint32_t kEmrSetBkMode = 18;
constexpr std::uint32_t kEmrSetTextAlign = 22;
constexpr std::uint32_t kEmrSetTextColor = 24;
constexpr std::uint32_t kEmrSelectObject = 37;
constexpr std::uint32_t kEmrDeleteObject = 40;
constexpr std::uint32_t kEmrStretchDIBits = 81;
constexpr std::uint32_t kEmrExtCreateFontIndirectW = 82;
constexpr std::uint32_t kEmrExtTextOutW = 84;
constexpr std::uint32_t kStockObject = 0x80000000;
constexpr std::uint32_t kTransparent = 1;
constexpr std::uint32_t kTextAlignLeftTop = 0;
constexpr std::uint32_t kTextAlignCentreTop = 6;
constexpr std::uint32_t kEtoClipped = 4;
constexpr std::uint32_t kSrcCopy = 0x00CC0020;
// Offsets in the header record.
constexpr std::size_t kHeaderBytesOffset = 48;
constexpr std::size_t kHeaderRecordsOffset = 52;
constexpr std::size_t kHeaderHandlesOffset = 56;
// The stamp uses one font at a time, at index 1 (index 0 is the metafile's own).
constexpr std::uint32_t kStampFontIndex = 1;
constexpr std::uint16_t kStampHandles = 2;
// A header counts handles in 16 bits.
constexpr std::uint32_t kEMFMaxHandles = 0xFFFF;
// A PDF page is stamped as a 600 dpi printer would print the metafile stamp.
constexpr double kPDFStampDeviceDPI = 600.0;
constexpr double kHundredthMMPerInch = 2540.0;

void PutU32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}
void PutI32(std::string& out, std::int32_t value) { PutU32(out, static_cast<std::uint32_t>(value)); }
void PutU16(std::string& out, std::uint16_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8));
}
void PutRect(std::string& out, const TRect& rect) {
  PutI32(out, rect.Left);
  PutI32(out, rect.Top);
  PutI32(out, rect.Right);
  PutI32(out, rect.Bottom);
}
void SetU32At(std::string& bytes, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}
std::uint16_t U16At(const std::string& bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[offset]) |
                                    (static_cast<unsigned char>(bytes[offset + 1]) << 8));
}

// The extent from `from` to `to`, in 32 bits whatever the rectangle.
std::int32_t Span(std::int32_t from, std::int32_t to) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(static_cast<std::int64_t>(to) - from, INT32_MIN, INT32_MAX));
}

// The height of a font of `points` on the 96 dpi reference, as a logical font gives it.
int StampFontHeight(int points) { return -((points * 96 + 36) / 72); }

std::u16string Utf16Of(const std::string& text) {
  return QString::fromStdString(text).toStdU16String();
}

// Collects records and counts them.
class TStampRecords {
 public:
  void Record(std::uint32_t type, const std::string& body) {
    PutU32(FBytes, type);
    PutU32(FBytes, static_cast<std::uint32_t>(body.size() + 8));
    FBytes += body;
    ++FCount;
  }
  void Value(std::uint32_t type, std::uint32_t value) {
    std::string body;
    PutU32(body, value);
    Record(type, body);
  }

  void StretchBitmap(const TBarcodeBitmap& bitmap, const TRect& rect) {
    // A 1-bit bottom-up DIB: palette entry 0 black, 1 white.
    const int width = bitmap.Width();
    const int height = bitmap.Height();
    const std::size_t stride = static_cast<std::size_t>((width + 31) / 32) * 4;
    std::string bits(stride * static_cast<std::size_t>(height), '\0');
    for (int y = 0; y < height; ++y) {
      char* row = bits.data() + stride * static_cast<std::size_t>(height - 1 - y);
      for (int x = 0; x < width; ++x)
        if (!bitmap.IsBlack(x, y)) row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
    }
    std::string info;
    PutU32(info, 40);
    PutI32(info, width);
    PutI32(info, height);
    PutU16(info, 1);
    PutU16(info, 1);
    PutU32(info, 0);  // BI_RGB
    PutU32(info, static_cast<std::uint32_t>(bits.size()));
    PutI32(info, 0);
    PutI32(info, 0);
    PutU32(info, 2);
    PutU32(info, 2);
    PutU32(info, 0x000000);
    PutU32(info, 0xFFFFFF);
    constexpr std::uint32_t kFixed = 80;
    std::string body;
    PutRect(body, rect);
    PutI32(body, rect.Left);
    PutI32(body, rect.Top);
    PutI32(body, 0);
    PutI32(body, 0);
    PutI32(body, width);
    PutI32(body, height);
    PutU32(body, kFixed);
    PutU32(body, static_cast<std::uint32_t>(info.size()));
    PutU32(body, kFixed + static_cast<std::uint32_t>(info.size()));
    PutU32(body, static_cast<std::uint32_t>(bits.size()));
    PutU32(body, 0);  // DIB_RGB_COLORS
    PutU32(body, kSrcCopy);
    PutI32(body, Span(rect.Left, rect.Right));
    PutI32(body, Span(rect.Top, rect.Bottom));
    Record(kEmrStretchDIBits, body + info + bits);
  }

  void Text(const std::string& text, const TRect& rect, int points, bool centred) {
    std::string font;
    PutU32(font, kStampFontIndex);
    PutI32(font, StampFontHeight(points));
    for (int i = 0; i < 3; ++i) PutI32(font, 0);
    PutI32(font, 400);
    font += std::string(8, '\0');
    std::u16string face = Utf16Of(kOrderStampFontFace);
    face.resize(32, u'\0');
    for (char16_t unit : face) PutU16(font, unit);
    Record(kEmrExtCreateFontIndirectW, font);
    Value(kEmrSelectObject, kStampFontIndex);
    Value(kEmrSetTextAlign, centred ? kTextAlignCentreTop : kTextAlignLeftTop);

    const std::u16string units = Utf16Of(text);
    constexpr std::uint32_t kStringOffset = 76;
    std::string body;
    PutRect(body, rect);
    PutU32(body, 1);  // GM_COMPATIBLE
    const float scale = 0.0f;
    std::uint32_t scaleBits = 0;
    std::memcpy(&scaleBits, &scale, sizeof scaleBits);
    PutU32(body, scaleBits);
    PutU32(body, scaleBits);
    PutI32(body, centred ? static_cast<std::int32_t>(
                               (static_cast<std::int64_t>(rect.Left) + rect.Right) / 2)
                         : rect.Left);
    PutI32(body, rect.Top);
    PutU32(body, static_cast<std::uint32_t>(units.size()));
    PutU32(body, kStringOffset);
    PutU32(body, kEtoClipped);
    PutRect(body, rect);
    PutU32(body, 0);  // no advances: the player measures the font
    for (char16_t unit : units) PutU16(body, unit);
    while (body.size() % 4 != 0) body.push_back('\0');
    Record(kEmrExtTextOutW, body);
    Value(kEmrSelectObject, kStockObject | 13);  // SYSTEM_FONT
    Value(kEmrDeleteObject, kStampFontIndex);
  }

  const std::string& Bytes() const { return FBytes; }
  std::uint32_t Count() const { return FCount; }

 private:
  std::string FBytes;
  std::uint32_t FCount = 0;
};

// The records of a metafile: every record's offset, its size checked against the bytes.
struct TEMFRecordSpan {
  std::size_t Offset;
  std::uint32_t Type;
  std::uint32_t Size;
};

std::vector<TEMFRecordSpan> RecordsOf(const std::string& bytes) {
  TEnhMetaHeader header;
  if (!ReadEnhMetaHeader(bytes, header)) throw Exception("Invalid metafile");
  std::vector<TEMFRecordSpan> records;
  std::size_t offset = 0;
  const std::size_t end = std::min<std::size_t>(bytes.size(), header.Bytes);
  while (offset + 8 <= end) {
    const std::uint32_t type = LittleEndianU32At(bytes, offset);
    const std::uint32_t size = LittleEndianU32At(bytes, offset + 4);
    if (size < 8 || size % 4 != 0 || size > end - offset) throw Exception("Invalid metafile");
    records.push_back({offset, type, size});
    offset += size;
    if (type == kEmrEof) break;
  }
  return records;
}

// Where a record of the second metafile names an object-table index (after type and size).
bool ObjectIndexOffset(std::uint32_t type, std::size_t& offset, bool& mayBeStock) {
  mayBeStock = false;
  switch (type) {
    case 37:  // SELECTOBJECT
    case 48:  // SELECTPALETTE
      mayBeStock = true;
      offset = 8;
      return true;
    case 38: case 39: case 40:             // CREATEPEN, CREATEBRUSHINDIRECT, DELETEOBJECT
    case 49: case 50: case 51:             // CREATEPALETTE, SETPALETTEENTRIES, RESIZEPALETTE
    case 82: case 93: case 94: case 95:    // fonts, mono and DIB brushes, EXTCREATEPEN
    case 99: case 100: case 101: case 122:  // colour spaces
      offset = 8;
      return true;
    case 71: case 72:  // FILLRGN, FRAMERGN: the brush after the bounds and the region size
      offset = 28;
      return true;
    default:
      return false;
  }
}

QImage ImageOf(const TBarcodeBitmap& bitmap) {
  QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_Grayscale8);
  for (int y = 0; y < bitmap.Height(); ++y)
    std::memcpy(image.scanLine(y),
                bitmap.Pixels().data() + static_cast<std::size_t>(y) * bitmap.Width(),
                static_cast<std::size_t>(bitmap.Width()));
  return image;
}

QRectF QRectOf(const TRect& rect) {
  return QRectF(QPointF(rect.Left, rect.Top), QPointF(rect.Right, rect.Bottom));
}

void PaintStampText(QPainter& painter, const TOrderStampItem& item, int points, bool centred) {
  if (item.Text.empty()) return;
  QFont font(QStringLiteral("Liberation Sans"));
  const double devicePixels = -StampFontHeight(points);
  font.setPixelSize(static_cast<int>(devicePixels * kHundredthMMPerInch / kPDFStampDeviceDPI));
  painter.save();
  painter.setFont(font);
  painter.setClipRect(QRectOf(item.Rect));
  painter.drawText(QRectOf(item.Rect),
                   (centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop | Qt::TextSingleLine,
                   QString::fromStdString(item.Text));
  painter.restore();
}

}  // namespace

TBarcodeBitmap DrawQRCodeBitmap(const std::string& text) {
  return QRCodeModuleBitmap(text, kOrderStampQRQuietZone);
}

TMetafile DrawOrderStamp(const TOrderStamp& stamp, const TMetafile& page) {
  TEnhMetaHeader pageHeader;
  if (!ReadEnhMetaHeader(page.Bytes(), pageHeader)) throw Exception("Invalid metafile");
  TStampRecords records;
  if (!stamp.Empty()) {
    records.Value(kEmrSetBkMode, kTransparent);
    records.Value(kEmrSetTextColor, 0);
  }
  if (!stamp.QRCode.Text.empty())
    records.StretchBitmap(DrawQRCodeBitmap(stamp.QRCode.Text), stamp.QRCode.Rect);
  if (!stamp.Code.Text.empty())
    records.Text(stamp.Code.Text, stamp.Code.Rect, kOrderStampCodeFontSize, false);
  if (!stamp.Barcode.Text.empty()) {
    TBarcodeBitmap bars(kOrderStampBarcodeWidth, kOrderStampBarcodeHeight);
    DrawCode128OnBitmap(stamp.Barcode.Text, bars, false);
    records.StretchBitmap(bars, stamp.Barcode.Rect);
  }
  if (!stamp.Group.Text.empty())
    records.Text(stamp.Group.Text, stamp.Group.Rect, kOrderStampGroupFontSize, true);

  // The header takes the page's bounds, frame and device from the page's own header record.
  const std::string& source = page.Bytes();
  std::string header = source.substr(0, kEnhMetaHeaderMinSize);
  SetU32At(header, 4, kEnhMetaHeaderMinSize);
  SetU32At(header, 60, 0);  // no description
  SetU32At(header, 64, 0);
  SetU32At(header, 68, 0);  // no palette
  header[kHeaderHandlesOffset] = static_cast<char>(kStampHandles);
  header[kHeaderHandlesOffset + 1] = 0;
  std::string eof;
  PutU32(eof, kEmrEof);
  PutU32(eof, 20);
  PutU32(eof, 0);
  PutU32(eof, 16);
  PutU32(eof, 20);
  std::string bytes = header + records.Bytes() + eof;
  SetU32At(bytes, kHeaderBytesOffset, static_cast<std::uint32_t>(bytes.size()));
  SetU32At(bytes, kHeaderRecordsOffset, records.Count() + 2);
  return TMetafile(std::move(bytes));
}

void TEMFMerger::Merge(const TMetafile& first, const TMetafile& second, TMetafile& output) {
  TEMFMerger merger;
  merger.MergeMetafiles(first, second, output);
}

void TEMFMerger::MergeMetafiles(const TMetafile& first, const TMetafile& second,
                                TMetafile& output) {
  FEOF.clear();
  FMs.clear();
  const std::string& one = first.Bytes();
  // The first metafile's table: as its header counts it, or as far as its records use it when
  // they go beyond.
  std::uint32_t firstHandles = U16At(one, kHeaderHandlesOffset);
  for (const TEMFRecordSpan& record : RecordsOf(one)) {
    if (record.Type == kEmrEof)
      FEOF = one.substr(record.Offset, record.Size);
    else
      FMs.append(one, record.Offset, record.Size);
    std::size_t at = 0;
    bool mayBeStock = false;
    if (ObjectIndexOffset(record.Type, at, mayBeStock) && at + 4 <= record.Size) {
      const std::uint32_t index = LittleEndianU32At(one, record.Offset + at);
      if ((index & kStockObject) == 0 && index < kEMFMaxHandles)
        firstHandles = std::max(firstHandles, index + 1);
    }
  }
  if (second.Empty()) throw Exception(kEMFMergeAssertion);
  const std::string& two = second.Bytes();
  const std::vector<TEMFRecordSpan> records = RecordsOf(two);
  const std::uint32_t secondHandles = U16At(two, kHeaderHandlesOffset);
  if (firstHandles + secondHandles > kEMFMaxHandles)
    throw Exception(kEMFMergeTooManyHandles);
  for (const TEMFRecordSpan& record : records) {
    if (record.Type == kEmrHeader || record.Type == kEmrEof) continue;
    std::string bytes = two.substr(record.Offset, record.Size);
    std::size_t at = 0;
    bool mayBeStock = false;
    if (ObjectIndexOffset(record.Type, at, mayBeStock) && at + 4 <= bytes.size()) {
      const std::uint32_t index = LittleEndianU32At(bytes, at);
      if (!(mayBeStock && (index & kStockObject) != 0)) SetU32At(bytes, at, index + firstHandles);
    }
    FMs += bytes;
    SetU32At(FMs, kHeaderBytesOffset, LittleEndianU32At(FMs, kHeaderBytesOffset) + record.Size);
    SetU32At(FMs, kHeaderRecordsOffset, LittleEndianU32At(FMs, kHeaderRecordsOffset) + 1);
  }
  const std::uint32_t handles = firstHandles + secondHandles;
  FMs[kHeaderHandlesOffset] = static_cast<char>(handles & 0xFF);
  FMs[kHeaderHandlesOffset + 1] = static_cast<char>(handles >> 8);
  FMs += FEOF;
  output.SetBytes(std::move(FMs));
  FMs.clear();
}

std::string DrawOrderStampPDF(const TOrderStamp& stamp, double widthPt, double heightPt) {
  QByteArray bytes;
  {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QSizeF(widthPt, heightPt), QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(static_cast<int>(kHundredthMMPerInch));
    writer.setCreator(QStringLiteral("Quandrel Halyard"));
    QPainter painter(&writer);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setPen(Qt::black);
    if (!stamp.QRCode.Text.empty())
      painter.drawImage(QRectOf(stamp.QRCode.Rect), ImageOf(DrawQRCodeBitmap(stamp.QRCode.Text)));
    PaintStampText(painter, stamp.Code, kOrderStampCodeFontSize, false);
    if (!stamp.Barcode.Text.empty()) {
      TBarcodeBitmap bars(kOrderStampBarcodeWidth, kOrderStampBarcodeHeight);
      DrawCode128OnBitmap(stamp.Barcode.Text, bars, false);
      painter.drawImage(QRectOf(stamp.Barcode.Rect), ImageOf(bars));
    }
    PaintStampText(painter, stamp.Group, kOrderStampGroupFontSize, true);
    painter.end();
  }
  return bytes.toStdString();
}

std::string StampPDFPage(const std::string& page, const TOrderStamp& stamp) {
  try {
    const TCapturePDFBox box = CaptureFirstPDFPageBox(page);
    const std::string overlay =
        DrawOrderStampPDF(stamp, box.Right - box.Left, box.Top - box.Bottom);
    return CaptureOverlayFirstPDFPage(page, overlay);
  } catch (const std::runtime_error& e) {
    throw Exception(std::string("Cannot stamp the PDF page: ") + e.what());
  }
}

}  // namespace halyard

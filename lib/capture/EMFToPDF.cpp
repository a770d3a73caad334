// A metafile page played onto a PDF page: a small player of the records printed order forms are
// made of. The page's frame gives the PDF page's size; logical units are mapped to it through the
// header's device size in pixels and millimetres and the window and viewport the records set.
#include <QBuffer>
#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "capture/QdPrnHalyardServer.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/ebLogIntf.h"

namespace halyard {
namespace {

// Turns one metafile page into a PDF or a raster image. Both entry points read the page frame from
// the header, set up a painter whose units are 1/100 mm, and hand it to PlayMetafileRecords, which
// walks the records and feeds them to a TEMFPDFPlayer. The player keeps the drawing state and
// object table between records, so they must arrive in stream order. A malformed header raises an
// exception, while a malformed record stops the walk and leaves what is already drawn.
constexpr double kEMFToPDFUnitsPerInch = 2540.0;  // painter units: 1/100 mm
// Marks an object index as a built-in object, not an entry of the player's table: 0x80000005 is
// stock object 5, the empty brush.
constexpr std::uint32_t kStockBit = 0x80000000;
// A page side beyond 10 m (in 1/100 mm) is no page.
constexpr double kEMFToPDFMaxPageSide = 1000000.0;
// Fonts are drawn at most this many painter units high.
constexpr double kEMFToPDFMaxFontPixels = 65536.0;
// A picture side beyond this is not drawn.
constexpr std::int32_t kEMFToPDFMaxPictureSide = 16384;

// Bounded reads of one record.
class TEMFRecordReader {
 public:
  // Keeps a pointer into `bytes` and copies nothing, so the string must outlive the reader. The
  // constructor does not check offset and size against the string; PlayMetafileRecords does that
  // before it makes a reader.
  TEMFRecordReader(const std::string& bytes, std::size_t offset, std::uint32_t size)
      : FData(reinterpret_cast<const unsigned char*>(bytes.data()) + offset), FSize(size) {}
  std::uint32_t U32(std::size_t at) const {
    Need(at, 4);
    return static_cast<std::uint32_t>(FData[at]) | (static_cast<std::uint32_t>(FData[at + 1]) << 8) |
           (static_cast<std::uint32_t>(FData[at + 2]) << 16) |
           (static_cast<std::uint32_t>(FData[at + 3]) << 24);
  }
  std::int32_t I32(std::size_t at) const { return static_cast<std::int32_t>(U32(at)); }
  std::int16_t I16(std::size_t at) const {
    Need(at, 2);
    return static_cast<std::int16_t>(FData[at] | (FData[at + 1] << 8));
  }
  std::uint16_t U16(std::size_t at) const { return static_cast<std::uint16_t>(I16(at)); }
  const unsigned char* Bytes(std::size_t at, std::size_t count) const {
    Need(at, count);
    return FData + at;
  }
  std::uint32_t Size() const { return FSize; }

 private:
  void Need(std::size_t at, std::size_t count) const {
    // Comparing `at` first keeps the subtraction from wrapping, and subtracting avoids an
    // overflowing at + count. In a 20-byte record, 4 bytes at 16 pass; at 17 only 3 are left and
    // the read raises.
    if (at > FSize || count > FSize - at) throw Exception("Record too short");
  }
  const unsigned char* FData;
  std::uint32_t FSize;
};

// The installed family a page's face name is drawn in: the face itself when installed, the
// Liberation face that stands for Arial, Times New Roman and Courier New, else Liberation Sans.
// Only installed families are asked for, so that the names a page carries do not each grow the
// font matcher's caches.
QString InstalledFamily(const QString& face) {
  // Filled on the first call and kept for the life of the process, so a font installed later is
  // not found until a restart.
  static const QStringList installed = QFontDatabase::families();
  if (!face.isEmpty() && installed.contains(face, Qt::CaseInsensitive)) return face;
  const QString lower = face.toLower();
  if (lower == QLatin1String("times new roman")) return QStringLiteral("Liberation Serif");
  if (lower == QLatin1String("courier new")) return QStringLiteral("Liberation Mono");
  return QStringLiteral("Liberation Sans");
}

// Red sits in the lowest byte, then green, then blue: 0x000000FF is pure red. The top byte is
// ignored.
QColor ColorOf(std::uint32_t colorRef) {
  return QColor(static_cast<int>(colorRef & 0xFF), static_cast<int>((colorRef >> 8) & 0xFF),
                static_cast<int>((colorRef >> 16) & 0xFF));
}

// An entry of the object table. Tag tells which of the three values counts; the others keep their
// defaults. FontHeight stays in logical units because it is scaled only when text is drawn.
struct TPlayerObject {
  enum Kind { Pen, Brush, Font } Tag = Pen;
  QPen PenValue;
  QBrush BrushValue;
  QFont FontValue;
  std::int32_t FontHeight = 0;
};

// What a save record copies and a restore record brings back as a whole. The object table is kept
// outside it, so objects created after a save survive the restore. Extents of 1 by 1 make the
// window-to-viewport mapping neutral until records set them.
struct TPlayerState {
  QPen Pen{Qt::black};
  QBrush Brush{Qt::white};
  QFont Font;
  std::int32_t FontHeight = 0;
  QColor TextColor{Qt::black};
  std::uint32_t TextAlign = 0;
  QPointF Position;
  QPointF WindowOrg, ViewportOrg;
  QSizeF WindowExt{1, 1}, ViewportExt{1, 1};
};

class TEMFPDFPlayer {
 public:
  TEMFPDFPlayer(QPainter& painter, double unitsPerLogical)
      : FPainter(painter), FScale(unitsPerLogical) {
    FState.Font = QFont(QStringLiteral("Liberation Sans"));
  }

  // Field offsets count from the start of the record, so 8 is the first field after type and size.
  // A record too short for its fields raises out of here and ends the walk. Types without a case
  // are counted, not treated as errors.
  void Play(std::uint32_t type, const TEMFRecordReader& r) {
    switch (type) {
      case 1: case 14: case 70: return;  // header, end, comments
      case 3: Poly(r, true, false); return;     // POLYGON
      case 4: Poly(r, false, false); return;    // POLYLINE
      case 86: Poly(r, true, true); return;     // POLYGON16
      case 87: Poly(r, false, true); return;    // POLYLINE16
      case 9: FState.WindowExt = QSizeF(r.I32(8), r.I32(12)); return;
      case 10: FState.WindowOrg = QPointF(r.I32(8), r.I32(12)); return;
      case 11: FState.ViewportExt = QSizeF(r.I32(8), r.I32(12)); return;
      case 12: FState.ViewportOrg = QPointF(r.I32(8), r.I32(12)); return;
      case 17: return;  // the map mode: the extents the records set are used as they come
      case 18: return;  // background mode: text is drawn without a background either way
      case 22: FState.TextAlign = r.U32(8); return;
      case 24: FState.TextColor = ColorOf(r.U32(8)); return;
      case 27: FState.Position = QPointF(r.I32(8), r.I32(12)); return;
      case 33: FSaved.push_back(FState); return;
      // A restore without a matching save is ignored, since back() on an empty vector is
      // undefined.
      case 34:
        if (!FSaved.empty()) {
          FState = FSaved.back();
          FSaved.pop_back();
        }
        return;
      case 37: Select(r.U32(8)); return;
      case 38: CreatePen(r); return;
      case 39: CreateBrush(r); return;
      // Deleting an object that is still selected is harmless to the drawing, because Select
      // copied its value into the state. Erasing an unknown index does nothing.
      case 40: FObjects.erase(r.U32(8)); return;
      case 43: Rectangle(r); return;
      case 54: LineTo(r); return;
      case 81: StretchDIBits(r); return;
      case 82: CreateFont(r); return;
      case 84: ExtTextOutW(r); return;
      default: ++FSkipped; return;
    }
  }

  int Skipped() const { return FSkipped; }

 private:
  // Logical point to painter units: subtract the window origin, scale, add the viewport origin,
  // then convert device pixels to 1/100 mm. With a window extent of 1000, a viewport extent of
  // 500, a viewport origin of 10 and FScale 10, x = 200 becomes (200 * 0.5 + 10) * 10 = 1100. A
  // zero window extent would divide by zero, so the scale is then 1.
  QPointF Map(double x, double y) const {
    const double sx = FState.WindowExt.width() != 0
                          ? FState.ViewportExt.width() / FState.WindowExt.width() : 1.0;
    const double sy = FState.WindowExt.height() != 0
                          ? FState.ViewportExt.height() / FState.WindowExt.height() : 1.0;
    return QPointF(((x - FState.WindowOrg.x()) * sx + FState.ViewportOrg.x()) * FScale,
                   ((y - FState.WindowOrg.y()) * sy + FState.ViewportOrg.y()) * FScale);
  }
  double MapLength(double length) const {
    const double sy = FState.WindowExt.height() != 0
                          ? FState.ViewportExt.height() / FState.WindowExt.height() : 1.0;
    // Origins play no part in a length, and the sign is dropped because font heights may be
    // negative and extents may flip the axis: -40 at scale 0.5 and FScale 10 gives 200.
    return std::fabs(length * sy * FScale);
  }
  QRectF MapRect(std::int32_t l, std::int32_t t, std::int32_t rgt, std::int32_t b) const {
    // Extents of opposite sign swap the mapped corners, which would give the rectangle a negative
    // size; normalising puts them back in order.
    return QRectF(Map(l, t), Map(rgt, b)).normalized();
  }

  void Select(std::uint32_t index) {
    if (index & kStockBit) {
      switch (index & ~kStockBit) {
        case 0: FState.Brush = QBrush(Qt::white); break;
        case 1: FState.Brush = QBrush(Qt::lightGray); break;
        case 2: FState.Brush = QBrush(Qt::gray); break;
        case 3: FState.Brush = QBrush(Qt::darkGray); break;
        case 4: FState.Brush = QBrush(Qt::black); break;
        case 5: FState.Brush = QBrush(Qt::NoBrush); break;
        case 6: FState.Pen = QPen(Qt::white); break;
        case 7: FState.Pen = QPen(Qt::black); break;
        case 8: FState.Pen = QPen(Qt::NoPen); break;
        default: break;  // stock fonts keep the font in use
      }
      return;
    }
    auto found = FObjects.find(index);
    // An index that was not created or is already deleted leaves the current pen, brush and font
    // as they are.
    if (found == FObjects.end()) return;
    const TPlayerObject& object = found->second;
    if (object.Tag == TPlayerObject::Pen) FState.Pen = object.PenValue;
    if (object.Tag == TPlayerObject::Brush) FState.Brush = object.BrushValue;
    if (object.Tag == TPlayerObject::Font) {
      FState.Font = object.FontValue;
      FState.FontHeight = object.FontHeight;
    }
  }

  void CreatePen(const TEMFRecordReader& r) {
    TPlayerObject object;
    object.Tag = TPlayerObject::Pen;
    const std::uint32_t style = r.U32(12);
    // At least one painter unit wide, so a pen of width 0 still gives a line that scales with the
    // page; Qt treats a zero width as a cosmetic one-pixel line.
    const double width = std::max(1.0, MapLength(r.I32(16)));
    // The low four bits hold the line style. Style 5 draws nothing; the other styles all become
    // solid lines in the pen's colour.
    object.PenValue = (style & 0xF) == 5 ? QPen(Qt::NoPen) : QPen(ColorOf(r.U32(24)), width);
    FObjects[r.U32(8)] = object;
  }

  void CreateBrush(const TEMFRecordReader& r) {
    TPlayerObject object;
    object.Tag = TPlayerObject::Brush;
    // Style 1 is the hollow brush. Every other style is filled solid with the record's colour.
    object.BrushValue = r.U32(12) == 1 ? QBrush(Qt::NoBrush) : QBrush(ColorOf(r.U32(16)));
    FObjects[r.U32(8)] = object;
  }

  void CreateFont(const TEMFRecordReader& r) {
    TPlayerObject object;
    object.Tag = TPlayerObject::Font;
    // The font description starts at byte 12, after the object index. Its height is stored
    // unscaled, as the extents in force when text is drawn may differ from those now.
    object.FontHeight = r.I32(12);
    std::u16string face;
    // The face name ends at the first zero unit or after 32 units, so a field filled to the brim
    // without a terminator is still read correctly.
    for (std::size_t i = 0; i < 32; ++i) {
      const char16_t unit = r.U16(12 + 28 + 2 * i);
      if (unit == 0) break;
      face.push_back(unit);
    }
    QFont font(InstalledFamily(QString::fromStdU16String(face)));
    const std::int32_t weight = r.I32(12 + 16);
    // A weight of 0 or one outside Qt's range of 1 to 1000 leaves the font at its normal weight.
    if (weight > 0 && weight <= 1000) font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(r.Bytes(12 + 20, 1)[0] != 0);
    object.FontValue = font;
    FObjects[r.U32(8)] = object;
  }

  void Poly(const TEMFRecordReader& r, bool closed, bool shortPoints) {
    const std::uint32_t count = r.U32(24);
    const std::size_t pointSize = shortPoints ? 4 : 8;
    // Checks the whole point array before any point is stored, so a huge count raises here instead
    // of growing the polygon. Three 16-bit points need 12 bytes from 28, thus a record of at least
    // 40. The count is widened before the multiplication.
    r.Bytes(28, static_cast<std::size_t>(count) * pointSize);
    QPolygonF polygon;
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::size_t at = 28 + i * pointSize;
      polygon << (shortPoints ? Map(r.I16(at), r.I16(at + 2)) : Map(r.I32(at), r.I32(at + 4)));
    }
    FPainter.setPen(FState.Pen);
    if (closed) {
      FPainter.setBrush(FState.Brush);
      FPainter.drawPolygon(polygon);
    } else {
      FPainter.drawPolyline(polygon);
    }
  }

  void Rectangle(const TEMFRecordReader& r) {
    FPainter.setPen(FState.Pen);
    FPainter.setBrush(FState.Brush);
    FPainter.drawRect(MapRect(r.I32(8), r.I32(12), r.I32(16), r.I32(20)));
  }

  void LineTo(const TEMFRecordReader& r) {
    const QPointF to(r.I32(8), r.I32(12));
    FPainter.setPen(FState.Pen);
    FPainter.drawLine(Map(FState.Position.x(), FState.Position.y()), Map(to.x(), to.y()));
    // Kept in logical units, so the next line starts from here under whatever mapping is then in
    // force.
    FState.Position = to;
  }

  void ExtTextOutW(const TEMFRecordReader& r) {
    const std::int32_t x = r.I32(36);
    const std::int32_t y = r.I32(40);
    const std::uint32_t count = r.U32(44);
    const std::uint32_t offString = r.U32(48);
    const std::uint32_t offDx = r.U32(72);
    // The string's offset counts from the record's start. Checking it before `text` is allocated
    // keeps the allocation within twice the record's size or less.
    const unsigned char* units = r.Bytes(offString, static_cast<std::size_t>(count) * 2);
    std::u16string text(count, u'\0');
    for (std::uint32_t i = 0; i < count; ++i)
      text[i] = static_cast<char16_t>(units[2 * i] | (units[2 * i + 1] << 8));
    // A copy, so the pixel size set for this text does not end up in the state, whose height stays
    // logical.
    QFont font = FState.Font;
    // A font is drawn at most as high as the text extraction measures one.
    font.setPixelSize(static_cast<int>(std::clamp(MapLength(FState.FontHeight), 1.0,
                                                  kEMFToPDFMaxFontPixels)));
    FPainter.setFont(font);
    FPainter.setPen(FState.TextColor);
    const QFontMetricsF metrics(font, FPainter.device());
    const QString string = QString::fromStdU16String(text);
    const double width = metrics.horizontalAdvance(string);
    QPointF at = Map(x, y);
    // Two bits choose the horizontal reference; with neither set the text starts at x. A text 300
    // wide at 1000 starts at 850 when centred and at 700 when right-aligned.
    const std::uint32_t horizontal = FState.TextAlign & 6;
    if (horizontal == 6) at.rx() -= width / 2;           // TA_CENTER
    else if (horizontal == 2) at.rx() -= width;          // TA_RIGHT
    // Qt places text by its baseline, so top alignment moves down by the ascent and bottom
    // alignment up by the descent. With both bits set the point is already the baseline and stays.
    const std::uint32_t vertical = FState.TextAlign & 24;
    if (vertical == 0) at.ry() += metrics.ascent();      // TA_TOP
    else if (vertical == 8) at.ry() -= metrics.descent();  // TA_BOTTOM
    // With an advance array each unit is placed on its own, which keeps the recorded spacing even
    // if a substitute font has other widths. Advances of 10 and 12 at a scale of 10 put the third
    // unit 220 to the right. The array is checked whole, so a short one raises before any unit is
    // drawn.
    if (offDx != 0 && count > 0) {
      r.Bytes(offDx, static_cast<std::size_t>(count) * 4);
      double advance = 0;
      for (std::uint32_t i = 0; i < count; ++i) {
        FPainter.drawText(QPointF(at.x() + advance, at.y()), QString(QChar(text[i])));
        advance += MapLength(r.I32(offDx + 4 * i));
      }
    } else {
      FPainter.drawText(at, string);
    }
  }

  void StretchDIBits(const TEMFRecordReader& r) {
    const std::int32_t xDest = r.I32(24), yDest = r.I32(28);
    const std::uint32_t offBmi = r.U32(48), cbBmi = r.U32(52), offBits = r.U32(56);
    const std::int32_t cxDest = r.I32(72), cyDest = r.I32(76);
    // Without room for a 40-byte bitmap header there is no picture to draw; the record is passed
    // over and not counted as skipped.
    if (cbBmi < 40) return;
    const std::int32_t width = r.I32(offBmi + 4);
    const std::int32_t rawHeight = r.I32(offBmi + 8);
    const std::uint16_t bits = r.U16(offBmi + 14);
    const std::uint32_t compression = r.U32(offBmi + 16);
    const std::int32_t height = rawHeight < 0 ? -rawHeight : rawHeight;
    // Only uncompressed pictures of these depths are decoded. The side limits also bound the image
    // allocated below; whatever fails is counted and the walk goes on.
    if (compression != 0 || width < 1 || height < 1 || width > kEMFToPDFMaxPictureSide ||
        height > kEMFToPDFMaxPictureSide || (bits != 1 && bits != 8 && bits != 24 && bits != 32)) {
      ++FSkipped;
      return;
    }
    const std::uint32_t headerSize = r.U32(offBmi);
    // A count of 0 stands for a full palette: 256 entries at 8 bits, 2 at 1 bit. Deeper pictures
    // have none, so the palette read below covers zero bytes.
    std::uint32_t colours = bits <= 8 ? r.U32(offBmi + 32) : 0;
    // A palette holds at most the entries the bit depth can index.
    if (bits <= 8 && (colours == 0 || colours > (1u << bits))) colours = 1u << bits;
    // Rows are padded to whole 4-byte units: 10 pixels at 24 bits are 240 bits, (240 + 31) / 32 =
    // 8 units, or 32 bytes.
    const std::size_t stride = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
    const unsigned char* palette = r.Bytes(offBmi + headerSize, colours * 4);
    const unsigned char* data = r.Bytes(offBits, stride * static_cast<std::size_t>(height));
    QImage image(width, height, QImage::Format_RGB32);
    for (std::int32_t y = 0; y < height; ++y) {
      // A positive height means the rows are stored bottom up: at height 100, image row 0 comes
      // from stored row 99. A negative height means top down.
      const unsigned char* row = data + stride * static_cast<std::size_t>(
                                                    rawHeight < 0 ? y : height - 1 - y);
      auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (std::int32_t x = 0; x < width; ++x) {
        std::uint32_t index = 0;
        if (bits == 1) index = (row[x / 8] >> (7 - x % 8)) & 1;
        if (bits == 8) index = row[x];
        if (bits <= 8) {
          // The palette may have fewer entries than the pixels can name, so the index is held to
          // the last one: with 16 entries, index 200 takes entry 15. Entries are stored blue,
          // green, red, hence the reversed order.
          const unsigned char* c = palette + 4 * std::min(index, colours - 1);
          out[x] = qRgb(c[2], c[1], c[0]);
        } else {
          // Pixels are 3 or 4 bytes apart; the fourth byte of a 32-bit pixel is not used, so the
          // picture is drawn opaque.
          const unsigned char* c = row + static_cast<std::size_t>(x) * (bits / 8);
          out[x] = qRgb(c[2], c[1], c[0]);
        }
      }
    }
    FPainter.drawImage(MapRect(xDest, yDest, xDest + cxDest, yDest + cyDest), image);
  }

  QPainter& FPainter;
  double FScale;
  TPlayerState FState;
  std::vector<TPlayerState> FSaved;
  std::map<std::uint32_t, TPlayerObject> FObjects;
  int FSkipped = 0;
};

// The page's frame (1/100 mm) and the logical units per 1/100 mm; raises "Invalid metafile"
// when the header is not one or the frame is no page.
struct TMetafilePage {
  double Left = 0, Top = 0, Width = 0, Height = 0;
  // Factor from a device pixel to 1/100 mm: 210 mm across 2100 pixels gives 10. It stays 1 when
  // the header's width in pixels or millimetres is not positive.
  double UnitsPerLogical = 1.0;
};

TMetafilePage ReadMetafilePage(const std::string& bytes, TEnhMetaHeader& header) {
  if (!ReadEnhMetaHeader(bytes, header)) throw Exception("Invalid metafile");
  // The frame (1/100 mm) and the device size in pixels and millimetres.
  TEMFRecordReader head(bytes, 0, header.HeaderSize);
  const std::int32_t frameLeft = head.I32(24), frameTop = head.I32(28);
  const std::int32_t frameRight = head.I32(32), frameBottom = head.I32(36);
  const std::int32_t deviceWidth = head.I32(72);
  const std::int32_t millimetresWidth = head.I32(80);
  TMetafilePage page;
  page.Left = frameLeft;
  page.Top = frameTop;
  if (deviceWidth > 0 && millimetresWidth > 0)
    page.UnitsPerLogical = 100.0 * millimetresWidth / deviceWidth;
  // Widened to double before subtracting, since two 32-bit edges far apart would overflow.
  page.Width = static_cast<double>(frameRight) - frameLeft;
  page.Height = static_cast<double>(frameBottom) - frameTop;
  // An empty or inverted frame falls back to the drawing's bounds. These are inclusive, hence the
  // + 1: 0 to 2099 is 2100 pixels, at factor 10 a width of 21000, or 210 mm.
  if (page.Width <= 0 || page.Height <= 0) {
    page.Width =
        (static_cast<double>(header.BoundsRight) - header.BoundsLeft + 1) * page.UnitsPerLogical;
    page.Height =
        (static_cast<double>(header.BoundsBottom) - header.BoundsTop + 1) * page.UnitsPerLogical;
  }
  if (!(page.Width > 0 && page.Height > 0 && page.Width <= kEMFToPDFMaxPageSide &&
        page.Height <= kEMFToPDFMaxPageSide))
    throw Exception("Invalid metafile");
  return page;
}

// Plays the records onto a painter already mapped to the frame; the records not drawn are
// counted in one log line under `caller`.
void PlayMetafileRecords(const std::string& bytes, const TEnhMetaHeader& header,
                         const TMetafilePage& page, QPainter& painter, const char* caller) {
  // Moves the frame's top left corner to the painter's origin. The shift is in 1/100 mm, so the
  // caller's scaling must already be set.
  painter.translate(-page.Left, -page.Top);
  TEMFPDFPlayer player(painter, page.UnitsPerLogical);
  std::size_t offset = 0;
  // The shorter of the real length and the length the header states, so neither a cut-off file nor
  // trailing bytes are read as records.
  const std::size_t end = std::min<std::size_t>(bytes.size(), header.Bytes);
  try {
    while (offset + 8 <= end) {
      const std::uint32_t type = LittleEndianU32At(bytes, offset);
      const std::uint32_t size = LittleEndianU32At(bytes, offset + 4);
      // A size below 8 could not hold the record's own head, and a size of 0 would keep the loop
      // on the same record for good. Either bad size ends the walk without an exception.
      if (size < 8 || size > end - offset) break;
      player.Play(type, TEMFRecordReader(bytes, offset, size));
      offset += size;
      if (type == kEmrEof) break;
    }
  } catch (const Exception& e) {
    // A broken record ends the drawing; what was drawn before it stays.
    if (TRef<IebLog> log = FrameworkLog()) log->SendException(e, caller, false);
  }
  if (player.Skipped() > 0)
    if (TRef<IebLog> log = FrameworkLog())
      log->SendString(llInfo, std::string(caller) + ": records not drawn",
                      std::to_string(player.Skipped()));
}

}  // namespace

std::string MetafileToPDF(const TMetafile& page, const std::string& title,
                          const std::string& creator) {
  const std::string& bytes = page.Bytes();
  TEnhMetaHeader header;
  const TMetafilePage frame = ReadMetafilePage(bytes, header);
  QByteArray pdf;
  {
    // The inner scope destroys painter, writer and buffer, in that order, before `pdf` is read.
    // Each one writes through the next, so the order of declaration matters.
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // Size, margins and resolution have to be set before the painter opens the first page. A frame
    // of 21000 by 29700 gives a page of 210 by 297 mm.
    writer.setPageSize(QPageSize(QSizeF(frame.Width / 100.0, frame.Height / 100.0),
                                 QPageSize::Millimeter));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // At 2540 dots per inch a device unit is 1/100 mm, so the player's coordinates need no further
    // scaling.
    writer.setResolution(static_cast<int>(kEMFToPDFUnitsPerInch));
    writer.setTitle(QString::fromStdString(title));
    writer.setCreator(QString::fromStdString(creator));
    QPainter painter(&writer);
    PlayMetafileRecords(bytes, header, frame, painter, "MetafileToPDF");
    painter.end();
  }
  return pdf.toStdString();
}

QImage MetafileToImage(const TMetafile& page, int width) {
  const std::string& bytes = page.Bytes();
  TEnhMetaHeader header;
  const TMetafilePage frame = ReadMetafilePage(bytes, header);
  if (width <= 0 || width > kEMFToPDFMaxPictureSide) throw Exception("Invalid metafile");
  // The height follows the frame's proportions, rounded down: width 1000 on a 21000 by 29700 frame
  // gives 1414. A very flat frame can round to 0 and is refused below.
  const double height = std::floor(width * (frame.Height / frame.Width));
  if (!(height >= 1 && height <= kEMFToPDFMaxPictureSide)) throw Exception("Invalid metafile");
  QImage image(width, static_cast<int>(height), QImage::Format_RGB32);
  // A new QImage holds undefined pixels, and the records paint only what they cover.
  image.fill(Qt::white);
  QPainter painter(&image);
  // Uses the rounded height, so the frame fills the image exactly in both directions.
  painter.scale(width / frame.Width, height / frame.Height);
  PlayMetafileRecords(bytes, header, frame, painter, "MetafileToImage");
  painter.end();
  return image;
}

}  // namespace halyard

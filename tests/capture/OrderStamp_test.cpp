// The order stamp: its records, the merge into a metafile page (counts, sizes, the object table
// of both), reading the merged page's text back, and the stamp over a PDF page read back with
// poppler's tools.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "capture/CaptureQtApplication.h"
#include "capture/EMFPageText.h"
#include "capture/OrderStamp.h"
#include "core/Exception.h"
#include "images/PDFReadBack.h"
#include "support/EMFPageWriter.h"
#include "support/ScopedFolder.h"

namespace halyard {
namespace {

using testing::ToolOutput;
using testing::WriteBytesTo;

// One record cut out of a metafile. Bytes is the whole record with its 8-byte head (type, then
// size), so an offset into Bytes counts from the start of the record and its first own field is at
// 8.
struct TOrderStampRecord {
  std::uint32_t Type;
  std::string Bytes;
};

std::vector<TOrderStampRecord> OrderStampRecords(const std::string& metafile) {
  std::vector<TOrderStampRecord> records;
  std::size_t at = 0;
  // The walk needs 8 bytes for the type and size, so a shorter tail ends it. The size stored in
  // the record covers the head too, which is why adding it to the position lands on the next
  // record.
  while (at + 8 <= metafile.size()) {
    const std::uint32_t size = LittleEndianU32At(metafile, at + 4);
    records.push_back({LittleEndianU32At(metafile, at), metafile.substr(at, size)});
    at += size;
  }
  return records;
}

// Reads the 16-bit handle count at offset 56 of the metafile header, low byte first. The casts to
// unsigned char keep a byte of 0x80 or more from being sign-extended into the high byte.
std::uint16_t OrderStampHandles(const std::string& metafile) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(metafile[56]) |
                                    (static_cast<unsigned char>(metafile[57]) << 8));
}

void OrderStampSetHandles(std::string& metafile, std::uint16_t handles) {
  metafile[56] = static_cast<char>(handles & 0xFF);
  metafile[57] = static_cast<char>(handles >> 8);
}

// A page with a font at index 1 and a pen at 2, three texts; its header counts three handles.
std::string OrderStampPage() {
  // The indexes matter: a stamp numbers its own objects from 1 as well, so without renumbering in
  // the merge its font would replace the font this page selected.
  TEMFPageWriter page;
  page.CreateFont(1, -40, u"Arial");
  page.CreatePen(2);
  page.SelectObject(1);
  page.SelectObject(2);
  page.ExtTextOutW({100, 100, 900, 150}, 100, 100, u"Pathology Request");
  page.ExtTextOutW({100, 300, 900, 350}, 100, 300, u"SMITH John");
  page.ExtTextOutW({100, 500, 900, 550}, 100, 500, u"FBC");
  std::string bytes = page.Finish();
  // Three handles for two objects, since index 0 of a metafile's object table is reserved. The
  // count can be patched only once Finish has given the bytes.
  OrderStampSetHandles(bytes, 3);
  return bytes;
}

// All four fields filled, with rectangles that lie one below the other. The QR code and the code
// share one text, the bar code and the group another, so a text reader shows which of them are
// drawn as text.
TOrderStamp OrderStampFull() {
  TOrderStamp stamp;
  stamp.QRCode = {"KEY-0123456789", {1500, 100, 1900, 500}};
  stamp.Code = {"KEY-0123456789", {1500, 520, 2400, 620}};
  stamp.Barcode = {"12345", {1500, 700, 2160, 840}};
  stamp.Group = {"12345", {1500, 860, 2400, 960}};
  return stamp;
}

// The rectangle is far larger than the test pages, so no text falls outside it, and pieces are
// kept in the order they are reported. The failure is read after Process has run; pass null when
// it is of no interest.
std::vector<std::string> OrderStampPageTexts(const TMetafile& page, std::string* failure) {
  TEMFPageText text(page);
  std::vector<std::string> pieces;
  text.Process({0, 0, 100000, 100000},
               [&](const TCapturedTextPiece& piece) { pieces.push_back(piece.FullText); });
  if (failure) *failure = text.LastFailure();
  return pieces;
}

TEST(OrderStamp, EmptyStampLeavesThePageDrawingAsItWas) {
  const TMetafile page(OrderStampPage());
  const TMetafile stamp = DrawOrderStamp(TOrderStamp{}, page);
  // An empty stamp is still a complete metafile: a header and an end record with nothing between
  // them.
  ASSERT_EQ(OrderStampRecords(stamp.Bytes()).size(), 2u);
  TMetafile merged;
  TEMFMerger::Merge(page, stamp, merged);
  const auto before = OrderStampRecords(page.Bytes());
  const auto after = OrderStampRecords(merged.Bytes());
  ASSERT_EQ(after.size(), before.size());
  // Starts at 1 because the header is the one record a merge may rewrite; its byte count is
  // checked separately below.
  for (std::size_t i = 1; i < before.size(); ++i) EXPECT_EQ(after[i].Bytes, before[i].Bytes) << i;
  EXPECT_EQ(merged.Bytes().size(), page.Bytes().size());
  // Offset 48 of the header holds the metafile's size in bytes, which has to agree with the real
  // length.
  EXPECT_EQ(LittleEndianU32At(merged.Bytes(), 48), page.Bytes().size());
}

// Only the records between the stamp's header and its end record are taken over, placed before the
// page's end record. Here 120 records and 10 records give 120 + 10 - 2 = 128.
TEST(OrderStamp, MergeAppendsTheMiddleRecordsAndCountsThem) {
  TEMFPageWriter pageWriter;
  for (int i = 0; i < 118; ++i) pageWriter.SetTextAlign(0);
  TEMFPageWriter stampWriter;
  // Alignment 24 differs from the page's 0 and the comments are numbered, so a record from the
  // wrong metafile or in the wrong order would not compare equal.
  for (int i = 0; i < 4; ++i) stampWriter.SetTextAlign(24);
  for (int i = 0; i < 4; ++i) stampWriter.GdiComment("stamp" + std::to_string(i));
  const TMetafile page(pageWriter.Finish());
  const TMetafile stamp(stampWriter.Finish());
  ASSERT_EQ(pageWriter.RecordCount(), 120u);
  ASSERT_EQ(stampWriter.RecordCount(), 10u);
  std::uint32_t middleBytes = 0;
  const auto stampRecords = OrderStampRecords(stamp.Bytes());
  // Leaves out the first and last records, the stamp's header and end, whose bytes do not reach
  // the merged page.
  for (std::size_t i = 1; i + 1 < stampRecords.size(); ++i)
    middleBytes += static_cast<std::uint32_t>(stampRecords[i].Bytes.size());

  TMetafile merged;
  TEMFMerger::Merge(page, stamp, merged);
  const auto records = OrderStampRecords(merged.Bytes());
  ASSERT_EQ(records.size(), 128u);
  // Offset 52 is the header's record count; it is compared with the number of records actually
  // found, as the size at 48 is with the actual bytes.
  EXPECT_EQ(LittleEndianU32At(merged.Bytes(), 52), 128u);
  EXPECT_EQ(LittleEndianU32At(merged.Bytes(), 48), page.Bytes().size() + middleBytes);
  EXPECT_EQ(merged.Bytes().size(), page.Bytes().size() + middleBytes);
  EXPECT_EQ(records.front().Type, kEmrHeader);
  EXPECT_EQ(records.back().Type, kEmrEof);
  // The page fills records 0 to 118, so stamp record 1 lands at 119 and stamp record 8 at 126,
  // with the end record at 127.
  for (std::size_t i = 1; i <= 8; ++i)
    EXPECT_EQ(records[118 + i].Bytes, stampRecords[i].Bytes) << i;

  // The output may be the first metafile: it ends up with both drawings.
  TMetafile same(page.Bytes());
  TEMFMerger::Merge(same, stamp, same);
  EXPECT_EQ(same.Bytes(), merged.Bytes());

  // A metafile with no bytes is refused, unlike an empty stamp, which still has its header and end
  // record.
  EXPECT_THROW(TEMFMerger::Merge(page, TMetafile(), merged), Exception);
}

TEST(OrderStamp, StampObjectsMovePastThePageTableSoBothTextsReadBack) {
  const TMetafile page(OrderStampPage());
  const TMetafile stamp = DrawOrderStamp(OrderStampFull(), page);
  // Starts as a copy of the page and is both input and output of the merge, while the page itself
  // stays unchanged.
  TMetafile merged(page.Bytes());
  TEMFMerger::Merge(merged, stamp, merged);
  // The stamp's whole table is placed after the page's three handles, so the merged count is the
  // sum of both.
  EXPECT_EQ(OrderStampHandles(merged.Bytes()), 3 + OrderStampHandles(stamp.Bytes()));
  // The stamp's font record names index 1 + 3; the page's font 1 is never overwritten.
  for (const TOrderStampRecord& record : OrderStampRecords(merged.Bytes())) {
    // Type 82 is the record that creates a font; its object index is the first field after the
    // head, at offset 8.
    if (record.Type != 82) continue;
    const std::uint32_t index = LittleEndianU32At(record.Bytes, 8);
    EXPECT_TRUE(index == 1 || index == 4) << index;
  }
  std::string failure;
  const std::vector<std::string> texts = OrderStampPageTexts(merged, &failure);
  EXPECT_EQ(failure, "");
  // The page's texts come first, then the stamp's. Each stamp text appears once although two
  // fields carry it, because the QR code and the bar code are drawn as shapes and give no text.
  const std::vector<std::string> expected = {"Pathology Request", "SMITH John", "FBC",
                                             "KEY-0123456789", "12345"};
  EXPECT_EQ(texts, expected);
}

TEST(OrderStamp, TextsAreClippedToTheirRectanglesAndPlacedAsTheFieldsSay) {
  TOrderStamp stamp;
  // Two hundred characters in a rectangle 200 units wide: the text cannot fit, so it has to be the
  // clipping that keeps it inside.
  stamp.Code = {std::string(200, 'K'), {1000, 100, 1200, 200}};
  stamp.Group = {"G-1", {1000, 300, 1400, 400}};
  const TMetafile drawing = DrawOrderStamp(stamp, TMetafile(OrderStampPage()));
  std::vector<TOrderStampRecord> texts;
  std::vector<std::uint32_t> aligns;
  for (const TOrderStampRecord& record : OrderStampRecords(drawing.Bytes())) {
    // Type 84 is a text record and type 22 sets the text alignment. They are gathered separately,
    // so the first alignment belongs to the code and the second to the group.
    if (record.Type == 84) texts.push_back(record);
    if (record.Type == 22) aligns.push_back(LittleEndianU32At(record.Bytes, 8));
  }
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(aligns, (std::vector<std::uint32_t>{0, 6}));  // top left; centred
  struct Case {
    std::size_t record;
    TRect rect;
    std::int32_t x;
  };
  // The code starts at its left edge, 1000. The group is centred, so its reference point is the
  // middle of the rectangle: (1000 + 1400) / 2 = 1200.
  const Case cases[] = {{0, stamp.Code.Rect, 1000}, {1, stamp.Group.Rect, 1200}};
  for (const Case& c : cases) {
    const std::string& r = texts[c.record].Bytes;
    // In a text record the reference point is at 36 and 40, the options at 52 and the clipping
    // rectangle at 56 to 71, in the order left, top, right, bottom.
    EXPECT_EQ(static_cast<std::int32_t>(LittleEndianU32At(r, 36)), c.x);
    EXPECT_EQ(static_cast<std::int32_t>(LittleEndianU32At(r, 40)), c.rect.Top);
    EXPECT_EQ(LittleEndianU32At(r, 52) & 4, 4u);  // ETO_CLIPPED
    EXPECT_EQ(static_cast<std::int32_t>(LittleEndianU32At(r, 56)), c.rect.Left);
    EXPECT_EQ(static_cast<std::int32_t>(LittleEndianU32At(r, 68)), c.rect.Bottom);
  }
}

TEST(OrderStamp, QRBitmapHasTheQuietZoneAndDarkModules) {
  const TBarcodeBitmap bitmap = DrawQRCodeBitmap("KEY-0123456789");
  // Version 1 (21 modules) holds this text at level L; four white modules each side.
  EXPECT_EQ(bitmap.Width(), 21 + 8);
  EXPECT_EQ(bitmap.Height(), 21 + 8);
  // Row 3 and column 3 are the last of the four white ones, so a quiet zone one module too narrow
  // would show dark here. The symbol itself begins at 4.
  for (int i = 0; i < bitmap.Width(); ++i) {
    EXPECT_FALSE(bitmap.IsBlack(i, 3));
    EXPECT_FALSE(bitmap.IsBlack(3, i));
  }
  // The finder pattern's corner.
  EXPECT_TRUE(bitmap.IsBlack(4, 4));
  EXPECT_THROW(DrawQRCodeBitmap(""), Exception);
}

TEST(OrderStamp, PDFPageCarriesTheStampOverItsOwnText) {
  CaptureEnsureQtApplication();
  ScopedFolder folder("order-stamp");
  const std::string page = testing::HandMadePDF("Order form", 1);
  // Rectangles of a PDF page's fields are in 1/100 mm.
  TOrderStamp stamp;
  stamp.QRCode = {"KEY-0123456789", {14000, 1000, 18000, 5000}};
  stamp.Code = {"KEY-0123456789", {11000, 5200, 20000, 5800}};
  stamp.Barcode = {"12345", {11000, 6000, 17600, 7400}};
  stamp.Group = {"12345", {11000, 7600, 20000, 8200}};
  const std::string stamped = StampPDFPage(page, stamp);
  const std::string path = folder.File("stamped.pdf");
  WriteBytesTo(path, stamped);

  // The page's own text must still be readable after stamping, not just the stamp.
  EXPECT_NE(ToolOutput("pdftotext '" + path + "' -").find("Order form 1"), std::string::npos);
  // Each text inside its rectangle (1/100 mm from the top left; pdftotext crops in points).
  for (const TOrderStampItem* item : {&stamp.Code, &stamp.Group}) {
    SCOPED_TRACE(item->Text);
    // An inch is 2540 hundredths of a millimetre or 72 points. The division drops the fraction:
    // 11000 gives 311, not 311.8.
    auto points = [](int hundredths) { return std::to_string(hundredths * 72 / 2540); };
    // The extra 40 is about one point and makes up for that rounding. For the code, 9040 gives a
    // width of 256, so the crop ends at 311 + 256 = 567, just past the true right edge of 566.9;
    // without it the crop would stop at 566.
    const std::string crop = " -x " + points(item->Rect.Left) + " -y " + points(item->Rect.Top) +
                             " -W " + points(item->Rect.Right - item->Rect.Left + 40) + " -H " +
                             points(item->Rect.Bottom - item->Rect.Top + 40);
    // At 72 dots per inch one pixel is one point, so the crop values can be passed as points.
    const std::string text = ToolOutput("pdftotext -r 72" + crop + " '" + path + "' -");
    EXPECT_NE(text.find(item->Text), std::string::npos) << text;
  }
  // The symbols are decoded only where zbarimg is installed; elsewhere this part is passed over
  // and the text checks above still count.
  if (std::system("command -v zbarimg >/dev/null 2>&1") == 0) {
    // With -singlefile, pdftoppm adds .png to the given name and no page number, hence page.png
    // below.
    ToolOutput("pdftoppm -r 300 -png -singlefile '" + path + "' '" + folder.File("page") + "'");
    const std::string decoded = ToolOutput("zbarimg -q '" + folder.File("page.png") + "'");
    EXPECT_NE(decoded.find("QR-Code:KEY-0123456789"), std::string::npos) << decoded;
    EXPECT_NE(decoded.find("CODE-128:12345"), std::string::npos) << decoded;
  }
  EXPECT_THROW(StampPDFPage("not a pdf", stamp), Exception);
}

}  // namespace
}  // namespace halyard

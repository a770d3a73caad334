// Letters with headers and footers: the blocks and their page ranges read, written and read
// again to the same blocks, a second round in the same bytes, the ranges RTF has no word for,
// which page takes which block, and a page painted with its header and footer.
#include "rtf_ui/RTFPagedDocument.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTextBlock>
#include <QUrl>
#include <QPainter>
#include <string>
#include <vector>

#include "RTFDocumentDump.h"
#include "rtf_ui/RTFToTextDocument.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

// A letter whose first page has its own header, later pages odd and even ones, and one footer.
constexpr const char* kPagedTestLetter =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\titlepg"
    "{\\headerf \\pard\\qc {\\b Quandrel Medical Centre}\\par 1 Main Street}"
    "{\\headerr \\pard\\qr Odd page}"
    "{\\headerl \\pard Even page}"
    "{\\footer \\pard\\qc Confidential}"
    "\\pard Dear Doctor,\\par Body text.\\par}";

struct TPagedBlockDump {
  TRTFPageBlockKind Kind;
  TRTFPageRange Range;
  std::string Dump;
  bool operator==(const TPagedBlockDump&) const = default;
};

std::vector<TPagedBlockDump> DumpPaged(const TRTFPagedDocument& paged) {
  std::vector<TPagedBlockDump> blocks;
  for (const TRTFPageBlock& block : paged.Blocks())
    blocks.push_back({block.Kind, block.Range, DumpRTFDocument(*block.Document)});
  return blocks;
}

class RTFPagedTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureApplication(); }
};

TEST_F(RTFPagedTest, ReadsWritesAndReadsTheSameBlocks) {
  TRTFPagedDocument paged;
  RTFToPagedDocument(kPagedTestLetter, paged);
  EXPECT_TRUE(paged.TitlePage);
  ASSERT_EQ(paged.Blocks().size(), 4u);
  EXPECT_EQ(paged.Blocks()[0].Range, TRTFPageRange::OnlyOnFirstPage);
  EXPECT_EQ(paged.Blocks()[0].Document->toPlainText(), "Quandrel Medical Centre\n1 Main Street");
  EXPECT_EQ(paged.Blocks()[1].Range, TRTFPageRange::OnOddPages);
  EXPECT_EQ(paged.Blocks()[2].Range, TRTFPageRange::OnEvenPages);
  // Under \titlepg, a footer for all pages without a first-page footer skips the first page.
  EXPECT_EQ(paged.Blocks()[3].Kind, TRTFPageBlockKind::Footer);
  EXPECT_EQ(paged.Blocks()[3].Range, TRTFPageRange::NotOnFirstPage);
  EXPECT_EQ(paged.Body().toPlainText(), "Dear Doctor,\nBody text.\n");

  const std::string written = PagedDocumentToRTF(paged);
  TRTFPagedDocument again;
  RTFToPagedDocument(written, again);
  EXPECT_EQ(DumpPaged(again), DumpPaged(paged)) << written;
  EXPECT_EQ(DumpRTFDocument(again.Body()), DumpRTFDocument(paged.Body()));
  EXPECT_EQ(PagedDocumentToRTF(again), written);
}

TEST_F(RTFPagedTest, RangesWithoutAnRTFWordTravelInTheirOwnGroup) {
  TRTFPagedDocument paged;
  paged.Body().setPlainText("Body");
  paged.Block(TRTFPageBlockKind::Footer, TRTFPageRange::OnlyOnLastPage).setPlainText("Last");
  paged.Block(TRTFPageBlockKind::Header, TRTFPageRange::NotOnLastPage).setPlainText("Not last");
  paged.Block(TRTFPageBlockKind::Header, TRTFPageRange::OnAllPages).setPlainText("All");
  const std::string written = PagedDocumentToRTF(paged);
  EXPECT_NE(written.find("{\\*\\hlypagefooter4"), std::string::npos) << written;
  TRTFPagedDocument again;
  RTFToPagedDocument(written, again);
  EXPECT_FALSE(again.TitlePage);
  EXPECT_EQ(DumpPaged(again), DumpPaged(paged));
  // A reader without pages shows the body alone.
  QTextDocument plain;
  RTFToTextDocument(written, plain);
  EXPECT_EQ(plain.toPlainText(), "Body");
}

TEST_F(RTFPagedTest, DamagedBlocksKeepWhatWasRead) {
  TRTFPagedDocument paged;
  RTFToPagedDocument("{\\rtf1{\\header Cut {\\header nested} short", paged);
  ASSERT_EQ(paged.Blocks().size(), 1u);
  EXPECT_EQ(paged.Blocks()[0].Document->toPlainText().trimmed(), "Cut  short");
  TRTFPagedDocument badRange;
  RTFToPagedDocument("{\\rtf1{\\*\\hlypageheader99 X}Body}", badRange);
  EXPECT_TRUE(badRange.Blocks().empty());
  EXPECT_EQ(badRange.Body().toPlainText(), "Body");
}

// The pictures of a block: how many there are, and the blip word of each (the picture's kind
// as written).
std::vector<std::string> PagedBlockPictures(const QTextDocument& document) {
  std::vector<std::string> pictures;
  for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it)
      if (it.fragment().charFormat().isImageFormat()) {
        const QTextImageFormat format = it.fragment().charFormat().toImageFormat();
        const QImage image =
            document.resource(QTextDocument::ImageResource, QUrl(format.name())).value<QImage>();
        pictures.push_back(image.isNull() ? "no image" : std::to_string(image.width()));
      }
  return pictures;
}

TEST_F(RTFPagedTest, PicturesOfBlocksSurviveWritingAndReadingAgain) {
  const QByteArray png = RTFTestPNG(3, 2);
  const struct {
    const char* Name;
    std::string RTF;
    std::vector<std::string> Pictures;  // the footer's, as read each time
    std::string Written;                 // what the writing keeps of a picture not shown
  } cases[] = {
      // The fuzzer's input: PNG data that does not decode gives an empty box of the default
      // size, and is written back as it came.
      {"PNG data that does not decode", "{\\rtf1{\\footer{\\pict\\pngblip 00}}}", {"100"},
       "{\\pict\\pngblip\\picwgoal1500\\pichgoal1500\r\n00}"},
      {"a picture", "{\\rtf1{\\footer{\\pict\\pngblip " + png.toHex().toStdString() + "}}}",
       {"3"}, "\\pngblip\\picw3\\pich2"},
      {"a metafile", "{\\rtf1{\\header{\\pict\\wmetafile8\\picw20\\pich10 0102}}}", {"20"},
       "{\\pict\\wmetafile8\\picw20\\pich10\\picwgoal300\\pichgoal150\r\n0102}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TRTFPagedDocument paged;
    RTFToPagedDocument(c.RTF, paged);
    ASSERT_EQ(paged.Blocks().size(), 1u);
    EXPECT_EQ(PagedBlockPictures(*paged.Blocks()[0].Document), c.Pictures);
    const std::string written = PagedDocumentToRTF(paged);
    EXPECT_NE(written.find(c.Written), std::string::npos) << written;
    TRTFPagedDocument again;
    RTFToPagedDocument(written, again);
    ASSERT_EQ(again.Blocks().size(), 1u);
    EXPECT_EQ(PagedBlockPictures(*again.Blocks()[0].Document), c.Pictures) << written;
    EXPECT_EQ(PagedDocumentToRTF(again), written);
  }
}

TEST(RTFPageRanges, PagesTakeTheirBlocks) {
  struct TCase {
    TRTFPageRange Range;
    const char* Pages;  // of four, 'x' where the range takes the page
  };
  const TCase cases[] = {
      {TRTFPageRange::OnAllPages, "xxxx"},     {TRTFPageRange::OnOddPages, "x.x."},
      {TRTFPageRange::OnEvenPages, ".x.x"},    {TRTFPageRange::OnlyOnFirstPage, "x..."},
      {TRTFPageRange::OnlyOnLastPage, "...x"}, {TRTFPageRange::NotOnFirstAndLastPages, ".xx."},
      {TRTFPageRange::NotOnLastPage, "xxx."},  {TRTFPageRange::NotOnFirstPage, ".xxx"},
  };
  for (const TCase& c : cases) {
    std::string pages;
    for (int page = 0; page < 4; ++page) pages += RTFPageRangeTakes(c.Range, page, 4) ? 'x' : '.';
    EXPECT_EQ(pages, c.Pages) << static_cast<int>(c.Range);
  }
}

TEST_F(RTFPagedTest, PaintsHeaderBodyAndFooter) {
  TRTFPagedDocument paged;
  RTFToPagedDocument(kPagedTestLetter, paged);
  QImage image(300, 400, QImage::Format_RGB32);
  image.fill(Qt::blue);
  QPainter painter(&image);
  PaintRTFPage(paged, painter, QRectF(10, 10, 280, 380), 794, 1123, 0, 1);
  painter.end();
  // The page is white with ink on it; outside the box the background stays.
  EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::blue));
  EXPECT_EQ(image.pixelColor(150, 300), QColor(Qt::white));
  int ink = 0;
  for (int y = 10; y < 390; ++y)
    for (int x = 10; x < 290; ++x)
      if (qGray(image.pixel(x, y)) < 128) ++ink;
  EXPECT_GT(ink, 20);
}

}  // namespace
}  // namespace halyard

// Marked-up text drawn into an image: bold runs, colours by number and by name, wrapping at the
// right edge, lines past the bottom left undrawn, tags left open or unknown; enabling a widget
// tree; the grip that resizes its parent only on a diagonal drag.
#include "controls_ui/ebMarkupText.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPainter>

#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

struct TMarkupDrawing {
  QImage Image{200, 60, QImage::Format_RGB32};
  int X = 0;
};

TMarkupDrawing MarkupDraw(const std::string& text, QRect rect = QRect(0, 0, 200, 60)) {
  TMarkupDrawing drawing;
  drawing.Image.fill(Qt::white);
  QPainter painter(&drawing.Image);
  painter.setPen(Qt::black);
  drawing.X = DrawMarkupText(rect, painter, QFont(QStringLiteral("DejaVu Sans"), 12), text);
  return drawing;
}

// Pixels in the columns [left, right) that are not white, and those that are pure-ish red.
int MarkupInk(const QImage& image, int left, int right, bool redOnly = false) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = left; x < std::min(right, image.width()); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c == Qt::white) continue;
      if (!redOnly || (c.red() > 200 && c.green() < 80 && c.blue() < 80)) ++count;
    }
  return count;
}

class MarkupTextTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureApplication(); }
};

}  // namespace

TEST_F(MarkupTextTest, TagsChangeTheRunsAfterThem) {
  const QFont plain(QStringLiteral("DejaVu Sans"), 12);
  const int wide = QFontMetrics(plain).horizontalAdvance(QStringLiteral("WWW"));
  // Bold ink is heavier than the same letters plain after the closing tag.
  const TMarkupDrawing bold = MarkupDraw("<b>WWW</b>WWW");
  const int split = bold.X - wide;
  EXPECT_GT(MarkupInk(bold.Image, 0, split), MarkupInk(bold.Image, split, bold.X) * 11 / 10);
  // Red by number and by name; the closing tag puts black back.
  for (const char* red : {"#FF0000", "clRed", "255"}) {
    const TMarkupDrawing drawing =
        MarkupDraw(std::string("<FONT-COLOR=") + red + ">WW</FONT-COLOR>WW");
    const int half = drawing.X / 2;
    EXPECT_GT(MarkupInk(drawing.Image, 0, half, true), 20) << red;
    EXPECT_EQ(MarkupInk(drawing.Image, half + 2, drawing.X, true), 0) << red;
  }
  // A colour that does not parse keeps the colour.
  const TMarkupDrawing bad = MarkupDraw("<FONT-COLOR=#FF00>WW");
  EXPECT_EQ(MarkupInk(bad.Image, 0, bad.X, true), 0);
  // Unknown tags change nothing; an open "<" swallows the rest.
  EXPECT_EQ(MarkupDraw("<Q>ab<FONT-SIZE=>c").X, MarkupDraw("abc").X);
  EXPECT_EQ(MarkupDraw("ab<b c").X, MarkupDraw("ab").X);
  EXPECT_EQ(MarkupDraw("<BR>").X, 0);
}

TEST_F(MarkupTextTest, TextWrapsAtTheRightEdgeAndStopsDrawingAtTheBottom) {
  const QFont plain(QStringLiteral("DejaVu Sans"), 12);
  const int w = QFontMetrics(plain).horizontalAdvance(QStringLiteral("W"));
  // Three letters fit in a row of three and a half: the fourth starts the next line.
  const TMarkupDrawing wrapped = MarkupDraw("WWWW", QRect(0, 0, w * 7 / 2, 60));
  EXPECT_EQ(wrapped.X, w);
  const int line = QFontMetrics(plain).height();
  EXPECT_GT(MarkupInk(wrapped.Image.copy(0, line + 1, w * 4, line), 0, w * 4), 0);
  // A rectangle too low for one line draws nothing, yet the position moves on.
  const TMarkupDrawing cut = MarkupDraw("WW", QRect(0, 0, 200, line - 2));
  EXPECT_EQ(MarkupInk(cut.Image, 0, 200), 0);
  EXPECT_EQ(cut.X, 2 * w);
}

TEST_F(MarkupTextTest, ControlTreesAndTheSizeGrip) {
  QWidget form;
  auto* box = new QCheckBox(&form);
  auto* inner = new QWidget(box);
  SetControlTreeEnabled(&form, false);
  EXPECT_FALSE(box->isEnabled());
  EXPECT_FALSE(inner->isEnabled());
  SetControlTreeEnabled(&form, true);
  EXPECT_TRUE(inner->isEnabled());
  SetControlTreeEnabled(nullptr, true);

  form.resize(200, 100);
  auto* grip = new TebSizeGrip(&form);
  grip->PlaceInCorner();
  EXPECT_EQ(grip->geometry(), QRect(187, 87, 13, 13));
  const QPoint start = form.mapToGlobal(QPoint(190, 90));
  grip->StartDrag(start);
  grip->DragTo(start + QPoint(30, 0));
  EXPECT_EQ(form.size(), QSize(200, 100));
  grip->DragTo(start + QPoint(30, 20));
  EXPECT_EQ(form.size(), QSize(230, 120));
  EXPECT_EQ(grip->geometry(), QRect(217, 107, 13, 13));
}

}  // namespace halyard

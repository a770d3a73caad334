// The shaped image: which pixels are cut out, the runs per row, the batches of rectangles, and
// how the window is shaped around the picture and its other controls.
#include <gtest/gtest.h>

#include <QApplication>

#include <QMouseEvent>

#include <QTest>

#include <QPainter>
#include <QPushButton>
#include <QWidget>

#include "shell_ui/ShapedImageForm.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

QImage Filled(int width, int height, const QColor& color) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(color);
  return image;
}

TEST(ShapedImageForm, PixelIsTransparentWithinTheToleranceOfEveryChannel) {
  struct Case {
    QColor pixel;
    int tolerance;
    bool transparent;
  };
  const QColor key(200, 100, 50);
  const Case cases[] = {
      {QColor(210, 90, 60), 10, true},   {QColor(211, 100, 50), 10, false},
      {QColor(200, 100, 39), 10, false}, {QColor(190, 110, 40), 10, true},
      {QColor(200, 100, 50), 0, true},   {QColor(201, 100, 50), 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pixel.name().toStdString() + " tolerance " + std::to_string(c.tolerance));
    EXPECT_EQ(IsTransparentPixel(c.pixel.rgb(), key, c.tolerance), c.transparent);
  }
  // The range is clamped to the channel's bounds, so a tolerance past 255 cuts everything.
  EXPECT_TRUE(IsTransparentPixel(QColor(0, 255, 0).rgb(), QColor(255, 0, 255), 300));
}

TEST(ShapedImageForm, RegionHasOneRectanglePerRunOfSolidPixels) {
  // Row 0: solid, red, solid solid; row 1: red red red red; row 2: solid solid solid solid.
  QImage image = Filled(4, 3, Qt::red);
  image.setPixelColor(0, 0, Qt::blue);
  image.setPixelColor(2, 0, Qt::blue);
  image.setPixelColor(3, 0, Qt::blue);
  for (int x = 0; x < 4; ++x) image.setPixelColor(x, 2, Qt::green);
  const QRegion region = RegionFromBitmap(image, Qt::red, 0);
  QRegion expected;
  expected += QRect(0, 0, 1, 1);
  expected += QRect(2, 0, 2, 1);
  expected += QRect(0, 2, 4, 1);
  EXPECT_EQ(region, expected);
  EXPECT_TRUE(RegionFromBitmap(Filled(5, 5, Qt::red), Qt::red, 0).isEmpty());
  EXPECT_TRUE(RegionFromBitmap(QImage(), Qt::red, 0).isEmpty());
}

TEST(ShapedImageForm, RegionKeepsEveryRunPastTheBatchSize) {
  // A checkerboard of 100 by 50 has 2500 single-pixel runs: more than one batch.
  QImage image = Filled(100, 50, Qt::red);
  for (int y = 0; y < 50; ++y)
    for (int x = (y % 2); x < 100; x += 2) image.setPixelColor(x, y, Qt::black);
  const QRegion region = RegionFromBitmap(image, Qt::red, 0);
  int pixels = 0;
  for (const QRect& rect : region) pixels += rect.width() * rect.height();
  EXPECT_EQ(pixels, 2500);
  EXPECT_TRUE(region.contains(QPoint(99, 49)));
  EXPECT_FALSE(region.contains(QPoint(98, 49)));
}

class ShapedFormTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureApplication(); }
};

TEST_F(ShapedFormTest, ShapesTheWindowAndMovesItsControlsToTheOrigin) {
  QWidget form;
  form.resize(200, 200);
  auto* button = new QPushButton(QStringLiteral("Close"), &form);
  button->setGeometry(40, 48, 30, 20);
  auto* image = new TShapedImageForm(&form);
  image->move(8, 8);
  image->SetSolidControls(false);
  QImage picture = Filled(20, 10, Qt::red);
  picture.setPixelColor(5, 5, Qt::blue);
  image->SetPicture(picture);
  EXPECT_EQ(image->pos(), QPoint(0, 0));
  EXPECT_EQ(button->pos(), QPoint(32, 40));
  EXPECT_EQ(image->Shape(), QRegion(5, 5, 1, 1));
  EXPECT_EQ(form.size(), QSize(20, 10));
  EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);

  image->SetSolidControls(true);
  image->Render();
  EXPECT_TRUE(image->Shape().contains(QPoint(33, 41)));
}

// A window manager's move started at the press swallows the second click: a double-click
// reaches the form, and only the pointer's moving past the drag distance moves the window.
TEST_F(ShapedFormTest, APressIsNoMoveUntilThePointerMoves) {
  QWidget form;
  form.setGeometry(100, 100, 20, 10);
  auto* image = new TShapedImageForm(&form);
  image->SetPicture(Filled(20, 10, Qt::blue));
  form.show();
  int doubleClicks = 0;
  QObject::connect(image, &TShapedImageForm::doubleClicked, [&] { ++doubleClicks; });
  const QPoint start = form.pos();
  QTest::mousePress(image, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseRelease(image, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseDClick(image, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(doubleClicks, 1);
  EXPECT_EQ(form.pos(), start) << "clicks alone do not move the window";

  QTest::mousePress(image, Qt::LeftButton, {}, QPoint(5, 5));
  QMouseEvent small(QEvent::MouseMove, QPointF(6, 5), image->mapToGlobal(QPointF(6, 5)),
                    Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(image, &small);
  EXPECT_EQ(form.pos(), start) << "a tremble of the hand is no move";
  const QPointF far(5 + 3 * QApplication::startDragDistance(), 5);
  QMouseEvent away(QEvent::MouseMove, far, image->mapToGlobal(far), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(image, &away);
  QTest::mouseRelease(image, Qt::LeftButton, {}, far.toPoint());
  EXPECT_NE(form.pos(), start) << "offscreen has no system move: the form follows by hand";
}

TEST_F(ShapedFormTest, OtherPicturesAndAnAllTransparentBitmap) {
  QWidget form;
  auto* image = new TShapedImageForm(&form);
  image->SetSolidControls(false);
  image->SetPicture(Filled(16, 12, Qt::red), TPictureKind::pkOther);
  EXPECT_EQ(image->Shape(), QRegion(0, 0, 16, 12));
  image->SetPicture(Filled(16, 12, Qt::red));
  EXPECT_TRUE(image->Shape().isEmpty());
  // The window shows nothing rather than all of itself.
  EXPECT_FALSE(form.mask().isEmpty());
  EXPECT_FALSE(form.mask().intersects(QRect(0, 0, 16, 12)));
}

TEST_F(ShapedFormTest, AutoRenderTakesTheKeyColourFromTheCornerAsked) {
  struct Case {
    TAutoRender from;
    QColor expected;
  };
  QImage picture = Filled(9, 7, Qt::white);
  picture.setPixelColor(0, 0, Qt::red);
  picture.setPixelColor(8, 0, Qt::green);
  picture.setPixelColor(0, 6, Qt::blue);
  picture.setPixelColor(8, 6, Qt::yellow);
  picture.setPixelColor(4, 3, Qt::cyan);
  const Case cases[] = {
      {TAutoRender::arTopLeft, Qt::red},       {TAutoRender::arTopRight, Qt::green},
      {TAutoRender::arBottomLeft, Qt::blue},   {TAutoRender::arBottomRight, Qt::yellow},
      {TAutoRender::arCenter, Qt::cyan},       {TAutoRender::arColor, Qt::magenta}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.from));
    QWidget form;
    auto* image = new TShapedImageForm(&form);
    image->SetTransparentColor(Qt::magenta);
    image->SetAutoRender(c.from);
    image->SetPicture(picture);
    EXPECT_EQ(image->TransparentColor(), c.expected);
  }
}

TEST_F(ShapedFormTest, WithoutAWindowAroundItNothingIsShaped) {
  TShapedImageForm image;
  image.SetPicture(Filled(4, 4, Qt::blue));
  EXPECT_TRUE(image.Shape().isEmpty());
  EXPECT_FALSE(image.windowFlags() & Qt::FramelessWindowHint);
}

}  // namespace
}  // namespace halyard

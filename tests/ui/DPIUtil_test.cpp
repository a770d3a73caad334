// 96-DPI design sizes scaled with rounding half to even, image lists re-made with margins, and the
// screen resolution of a control's window.
#include "ui/DPIUtil.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>
#include <QWidget>

#include "core/Exception.h"
#include "support/TestHelpers.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

// Checks the arithmetic on a local TDPIUtil, then the static helpers for image lists and for
// finding a window's resolution. Only the tests that touch widgets or the palette make the
// application first.
TEST(DPIUtil, ScalesDesignSizesRoundingHalfToEven) {
  TDPIUtil dpi;
  EXPECT_EQ(dpi.DPI(), 96);
  EXPECT_EQ(dpi.ScaleInt(75), 75);
  dpi.SetDPI(144);
  EXPECT_DOUBLE_EQ(dpi.Scale(), 1.5);
  const struct {
    int design;
    // At 144 DPI the factor is 1.5, and halves go to the even neighbour: 75 gives 112.5 and so
    // 112, 25 gives 37.5 and so 38, -3 gives -4.5 and so -4.
    int scaled;
  } cases[] = {{75, 112}, {25, 38}, {5, 8}, {15, 22}, {4, 6}, {0, 0}, {-3, -4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.design);
    EXPECT_EQ(dpi.ScaleInt(c.design), c.scaled);
  }
  // Each edge is scaled by itself, so the width becomes 112 - 2 = 110, although 74 * 1.5 is 111.
  TRect rect{1, 3, 75, 25};
  dpi.ScaleRect(rect);
  EXPECT_EQ(rect.Left, 2);
  EXPECT_EQ(rect.Top, 4);
  EXPECT_EQ(rect.Right, 112);
  EXPECT_EQ(rect.Bottom, 38);
  dpi.SetScale(1.25);
  EXPECT_EQ(dpi.DPI(), 120);
  dpi.SetScale(1.0052);  // 96.4992 rounds to 96
  EXPECT_EQ(dpi.DPI(), 96);
  // The shared instance is untouched by the changes made to the local one.
  EXPECT_EQ(DPIUtil().DPI(), 96);
  EXPECT_EQ(&DPIUtil(), &DPIUtil());
}

TEST(DPIUtil, ImageListsGainAMarginInsteadOfBeingResampled) {
  EnsureApplication();
  TPngImageList source;
  QImage red(16, 16, QImage::Format_ARGB32);
  red.fill(Qt::red);
  source.Images = {red, red};
  // Equal numbers mean no scaling, and the answer is null instead of a copy.
  EXPECT_EQ(TDPIUtil::ScaleImageList(2, 2, source), nullptr);
  const auto scaled = TDPIUtil::ScaleImageList(2, 1, source);
  ASSERT_NE(scaled, nullptr);
  EXPECT_EQ(scaled->Width, 32);
  EXPECT_EQ(scaled->Height, 32);
  ASSERT_EQ(scaled->Images.size(), 2u);
  const QImage& cell = scaled->Images[0];
  EXPECT_EQ(cell.size(), QSize(32, 32));
  const QColor face = QApplication::palette().color(QPalette::Button);
  EXPECT_EQ(cell.pixelColor(0, 0), face);
  // A 16-pixel image centred in 32 leaves a margin of 8, so red covers 8 to 23 and the button
  // colour shows at 7 and 24.
  EXPECT_EQ(cell.pixelColor(7, 16), face);
  EXPECT_EQ(cell.pixelColor(8, 8), QColor(Qt::red));
  EXPECT_EQ(cell.pixelColor(23, 23), QColor(Qt::red));
  EXPECT_EQ(cell.pixelColor(24, 24), face);
}

TEST(DPIUtil, TheResolutionComesFromTheWindowOfTheControl) {
  EnsureApplication();
  QWidget form;
  QWidget* inner = new QWidget(new QWidget(&form));
  int ppi = 0;
  EXPECT_TRUE(TDPIUtil::FindParentFormPixelsPerInch(ppi, inner, 0));
  EXPECT_EQ(ppi, static_cast<int>(form.screen()->logicalDotsPerInch() + 0.5));
  // Reset so that the 96 below is seen to be written even when the answer is false.
  ppi = 0;
  EXPECT_FALSE(TDPIUtil::FindParentFormPixelsPerInch(ppi, nullptr, 0));
  EXPECT_EQ(ppi, 96);
  ExpectRaises<Exception>([&] { TDPIUtil::FindParentFormPixelsPerInch(ppi, inner, 99); },
                          "FindParentFormPixelsPerInch max depth exceeded");
}

}  // namespace
}  // namespace halyard

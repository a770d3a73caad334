/*
 * Scales design sizes to screen pixels and looks up the DPI or pixel ratio that applies to a
 * widget. SetDPI and SetScale each write both the DPI and the factor; ScaleInt multiplies by the
 * factor, and the rectangle and form methods go through it. The static functions use none of that
 * state and work from their arguments.
 */
#include "ui/DPIUtil.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QWidget>
#include <cmath>

#include "core/Exception.h"
#include "core/SysUtils.h"

namespace halyard {

void TDPIUtil::SetDPI(int value) {
  FDPI = value;
  FScale = static_cast<double>(value) / kDesignDPI;
}

void TDPIUtil::SetScale(double value) {
  FScale = value;
  // The factor stays exact while the DPI is rounded: 1.33 gives 127.68, stored as 128. ScaleFrame
  // starts from the DPI, so it can differ slightly from ScaleInt.
  FDPI = static_cast<int>(Round(value * kDesignDPI));
}

int TDPIUtil::ScaleInt(int number) const {
  return static_cast<int>(Round(number * FScale));
}

void TDPIUtil::ScaleRect(TRect& rect) const {
  // Each edge is rounded by itself, so the width may not equal ScaleInt of the old width: at 1.25,
  // edges 2 and 12 become 2 and 15, 13 wide, while ScaleInt(10) is 12.
  rect.Left = ScaleInt(rect.Left);
  rect.Top = ScaleInt(rect.Top);
  rect.Right = ScaleInt(rect.Right);
  rect.Bottom = ScaleInt(rect.Bottom);
}

void TDPIUtil::ScaleFormsBounds(QWidget& form) const {
  // Works from the current size, so a second call scales again.
  form.resize(ScaleInt(form.width()), ScaleInt(form.height()));
}

void TDPIUtil::ScaleFrame(QWidget& frame) const {
  const double factor = static_cast<double>(DPIUtil().DPI()) / kDesignDPI;
  frame.resize(static_cast<int>(Round(frame.width() * factor)),
               static_cast<int>(Round(frame.height() * factor)));
}

bool TDPIUtil::FindParentFormPixelsPerInch(int& pixelsPerInch, const QWidget* parentControl,
                                           int depth) {
  for (;; ++depth) {
    if (depth >= kMaxParentDepth) throw Exception("FindParentFormPixelsPerInch max depth exceeded");
    if (!parentControl) {
      pixelsPerInch = kDesignDPI;
      return false;
    }
    if (parentControl->isWindow()) {
      const QScreen* screen = parentControl->screen();
      pixelsPerInch = screen ? static_cast<int>(Round(screen->logicalDotsPerInch())) : kDesignDPI;
      return true;
    }
    parentControl = parentControl->parentWidget();
  }
}

std::unique_ptr<TPngImageList> TDPIUtil::ScaleImageList(double m, double d,
                                                        const TPngImageList& imageList) {
  if (m == d) return nullptr;
  const double factor = m / d;
  auto scaled = std::make_unique<TPngImageList>();
  scaled->Width = static_cast<int>(Round(factor * imageList.Width));
  scaled->Height = static_cast<int>(Round(factor * imageList.Height));
  const QColor buttonFace = QApplication::instance()
                                ? QApplication::palette().color(QPalette::Button)
                                : QColor(240, 240, 240);
  for (const QImage& picture : imageList.Images) {
    QImage cell(static_cast<int>(Round(factor * picture.width())),
                static_cast<int>(Round(factor * picture.height())), QImage::Format_ARGB32);
    cell.fill(buttonFace);
    // A 16-pixel list at 120/96 gets 20-pixel cells and an offset of 2. At 72/96 the cell is 12
    // and the offset -2, so the picture's edges are cut off.
    const int left = static_cast<int>(Round((cell.width() - imageList.Width) / 2.0));
    const int top = static_cast<int>(Round((cell.height() - imageList.Height) / 2.0));
    QPainter painter(&cell);
    painter.drawImage(left, top, picture);
    // Painting has to end before the image is moved into the list.
    painter.end();
    scaled->Images.push_back(std::move(cell));
  }
  return scaled;
}

double TDPIUtil::ScaleFactor(const QWidget* widget) {
  return widget ? widget->devicePixelRatioF() : 1.0;
}

int TDPIUtil::Scaled(int pixels, const QWidget* widget) {
  // lround takes halves away from zero, unlike Round: 3 pixels at ratio 1.5 give 5, not 4.
  return static_cast<int>(std::lround(pixels * ScaleFactor(widget)));
}

TDPIUtil& DPIUtil() {
  static TDPIUtil shared;
  return shared;
}

}  // namespace halyard

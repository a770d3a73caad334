// The shaped image control: the region from the picture's pixels and the window's shaping.
#include "shell_ui/ShapedImageForm.h"

#include <QApplication>

#include <QMouseEvent>
#include <QPixmap>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace halyard {
namespace {

// Rectangles are joined into the region in batches of this many.
constexpr std::size_t kShapeRectBatch = 2000;

bool ChannelWithin(int value, int channel, int tolerance) {
  const int low = std::clamp(channel - tolerance, 0, 255);
  const int high = std::clamp(channel + tolerance, 0, 255);
  return value >= low && value <= high;
}

}  // namespace

bool IsTransparentPixel(QRgb pixel, const QColor& color, int tolerance) {
  return ChannelWithin(qRed(pixel), color.red(), tolerance) &&
         ChannelWithin(qGreen(pixel), color.green(), tolerance) &&
         ChannelWithin(qBlue(pixel), color.blue(), tolerance);
}

QRegion RegionFromBitmap(const QImage& image, const QColor& color, int tolerance) {
  QRegion result;
  if (image.isNull()) return result;
  const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
  std::vector<QRect> rects;
  rects.reserve(kShapeRectBatch);
  auto flush = [&] {
    if (rects.empty()) return;
    QRegion batch;
    batch.setRects(rects.data(), static_cast<int>(rects.size()));
    result = result.united(batch);
    rects.clear();
  };
  for (int y = 0; y < pixels.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
    int x = 0;
    while (x < pixels.width()) {
      if (IsTransparentPixel(row[x], color, tolerance)) {
        ++x;
        continue;
      }
      const int runStart = x;
      while (x < pixels.width() && !IsTransparentPixel(row[x], color, tolerance)) ++x;
      rects.emplace_back(runStart, y, x - runStart, 1);
      if (rects.size() == kShapeRectBatch) flush();
    }
  }
  flush();
  return result;
}

TShapedImageForm::TShapedImageForm(QWidget* parent) : QLabel(parent) {}

void TShapedImageForm::SetPicture(const QImage& picture, TPictureKind kind) {
  FPicture = picture;
  FPictureKind = kind;
  setPixmap(QPixmap::fromImage(picture));
  PictureChanged();
}

void TShapedImageForm::PictureChanged() {
  if (!FPicture.isNull()) resize(FPicture.size());
  const int right = FPicture.width() - 1;
  const int bottom = FPicture.height() - 1;
  switch (FAutoRender) {
    case TAutoRender::arNone:
      return;
    case TAutoRender::arColor:
      Render();
      return;
    case TAutoRender::arTopLeft:
      Render(0, 0);
      return;
    case TAutoRender::arTopRight:
      Render(right, 0);
      return;
    case TAutoRender::arBottomLeft:
      Render(0, bottom);
      return;
    case TAutoRender::arBottomRight:
      Render(right, bottom);
      return;
    case TAutoRender::arCenter:
      Render(FPicture.width() / 2, FPicture.height() / 2);
      return;
  }
}

QWidget* TShapedImageForm::ParentForm() const {
  QWidget* form = window();
  return form == this ? nullptr : form;
}

void TShapedImageForm::Render(const QColor& color) {
  FTransparentColor = color;
  Render();
}

void TShapedImageForm::Render(int x, int y) {
  if (FPictureKind == TPictureKind::pkBitmap && FPicture.valid(x, y))
    FTransparentColor = QColor::fromRgb(FPicture.pixel(x, y));
  Render();
}

void TShapedImageForm::Render() {
  QWidget* form = ParentForm();
  if (!form) return;
  if (!(form->windowFlags() & Qt::FramelessWindowHint)) {
    const bool wasVisible = form->isVisible();
    form->setWindowFlag(Qt::FramelessWindowHint, true);
    if (wasVisible) form->show();
  }
  const QPoint offset = mapTo(form, QPoint(0, 0));
  if (!offset.isNull()) {
    for (QWidget* control : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      control->move(control->pos() - offset);
  }
  const QPoint origin = mapTo(form, QPoint(0, 0));
  QRegion region = FPictureKind == TPictureKind::pkBitmap
                       ? RegionFromBitmap(FPicture, FTransparentColor, FTolerance)
                       : QRegion(QRect(QPoint(0, 0), size()));
  region.translate(origin);
  if (FSolidControls) {
    for (QWidget* control : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (control != this && control != parentWidget() && !control->isWindow())
        region = region.united(control->geometry());
  }
  FShape = region;
  form->clearMask();
  // An empty mask would show the whole window: a region off the window shows none of it.
  form->setMask(region.isEmpty() ? QRegion(-1, -1, 1, 1) : region);
  form->resize(size());
}

void TShapedImageForm::mousePressEvent(QMouseEvent* event) {
  emit mousePressed(event->button());
  QWidget* form = ParentForm();
  if (event->button() == Qt::LeftButton && FMoveForm && form) {
    FMoveArmed = true;
    FPressPoint = event->globalPosition().toPoint();
    return;
  }
  QLabel::mousePressEvent(event);
}

void TShapedImageForm::mouseMoveEvent(QMouseEvent* event) {
  QWidget* form = ParentForm();
  const QPoint point = event->globalPosition().toPoint();
  if (FMoveArmed && form &&
      (point - FPressPoint).manhattanLength() >= QApplication::startDragDistance()) {
    FMoveArmed = false;
    QWindow* handle = form->windowHandle();
    if (handle && handle->startSystemMove()) return;
    FDragging = true;
    FDragOffset = FPressPoint - form->frameGeometry().topLeft();
  }
  if (FDragging && form) {
    form->move(point - FDragOffset);
    return;
  }
  QLabel::mouseMoveEvent(event);
}

void TShapedImageForm::mouseReleaseEvent(QMouseEvent* event) {
  FMoveArmed = false;
  FDragging = false;
  QLabel::mouseReleaseEvent(event);
}

void TShapedImageForm::mouseDoubleClickEvent(QMouseEvent* event) {
  emit doubleClicked();
  QLabel::mouseDoubleClickEvent(event);
}

}  // namespace halyard

// An image control that gives the window it sits on the shape of its picture: pixels of the
// transparent colour (within a tolerance per channel) are cut out of the window, the window loses
// its frame and can be dragged by the picture.
#pragma once

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QRegion>

namespace halyard {

// When and from where the shape is made as the picture changes.
enum class TAutoRender { arNone, arColor, arTopLeft, arTopRight, arBottomLeft, arBottomRight,
                         arCenter };

// A bitmap is shaped by its pixels; any other picture (an icon, a drawing) by its rectangle.
enum class TPictureKind { pkBitmap, pkOther };

// Whether each of red, green and blue lies within colour ± tolerance (clamped to 0..255).
bool IsTransparentPixel(QRgb pixel, const QColor& color, int tolerance);

// The region of the image's pixels that are not transparent: one rectangle per run of such pixels
// in each row, top to bottom, joined in batches of at most 2000 rectangles. Empty for a null
// image or one entirely of the transparent colour.
QRegion RegionFromBitmap(const QImage& image, const QColor& color, int tolerance);

class TShapedImageForm : public QLabel {
  Q_OBJECT
 public:
  explicit TShapedImageForm(QWidget* parent = nullptr);

  QColor TransparentColor() const { return FTransparentColor; }
  void SetTransparentColor(const QColor& color) { FTransparentColor = color; }
  int Tolerance() const { return FTolerance; }
  void SetTolerance(int tolerance) { FTolerance = tolerance; }
  bool MoveForm() const { return FMoveForm; }
  void SetMoveForm(bool moveForm) { FMoveForm = moveForm; }
  bool SolidControls() const { return FSolidControls; }
  void SetSolidControls(bool solidControls) { FSolidControls = solidControls; }
  TAutoRender AutoRender() const { return FAutoRender; }
  void SetAutoRender(TAutoRender autoRender) { FAutoRender = autoRender; }

  // Shows the picture at its own size and, unless AutoRender is arNone, makes the shape.
  void SetPicture(const QImage& picture, TPictureKind kind = TPictureKind::pkBitmap);
  const QImage& Picture() const { return FPicture; }

  // Makes the shape now; nothing happens without a window around the control.
  void Render();
  void Render(const QColor& color);
  // With the colour of the picture's pixel at (x, y) when the picture is a bitmap.
  void Render(int x, int y);

  // The window region made by the last Render (in the window's coordinates).
  const QRegion& Shape() const { return FShape; }

 signals:
  void doubleClicked();
  void mousePressed(Qt::MouseButton button);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void PictureChanged();
  // The window that holds the control; null when the control is a window itself.
  QWidget* ParentForm() const;

  QColor FTransparentColor = Qt::red;
  int FTolerance = 0;
  bool FMoveForm = true;
  bool FSolidControls = true;
  TAutoRender FAutoRender = TAutoRender::arColor;
  TPictureKind FPictureKind = TPictureKind::pkBitmap;
  QImage FPicture;
  QRegion FShape;
  // A press arms the move and the pointer's moving past the drag distance starts it: a move
  // started at the press (the window manager's) would swallow the second click of a
  // double-click.
  bool FMoveArmed = false;
  QPoint FPressPoint;
  // The press point in global coordinates while the window is dragged by hand.
  QPoint FDragOffset;
  bool FDragging = false;
};

}  // namespace halyard

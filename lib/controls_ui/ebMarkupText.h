// Small shared pieces: text with a small tag markup drawn into a rectangle, enabling a widget
// with its descendants, and the corner grip that resizes its parent.
#pragma once

#include <QPoint>
#include <QWidget>
#include <string>

class QPainter;

namespace halyard {

// Draws `text` character by character from the rectangle's top left, wrapping at its right
// edge; "<B>", "<I>", "<U>" (and "</…>") switch styles, "<BR>" starts a line, "<FONT-SIZE=n>",
// "<FONT-FAMILY=name>", "<FONT-COLOR=c>" and "<COLOUR=c>" set a value that the closing tag puts
// back (one level). Colours: "cl" names, "#RRGGBB" or a decimal number. A "<" without ">"
// swallows the rest; unknown tags change nothing. Lines that would pass the bottom are not drawn.
// Returns the horizontal position after the last character.
int DrawMarkupText(const QRect& rect, QPainter& painter, const QFont& font,
                   const std::string& text);

// Enables or disables the widget and every descendant widget; null does nothing.
void SetControlTreeEnabled(QWidget* control, bool enabled);

// A 13 by 13 grip in its parent's bottom-right corner; dragging it diagonally resizes the parent.
class TebSizeGrip : public QWidget {
  Q_OBJECT
 public:
  explicit TebSizeGrip(QWidget* parent = nullptr);
  // Moves to the parent's bottom-right corner.
  void PlaceInCorner();
  // One drag step to the global position `cursor` (what a mouse move with the button held does).
  void DragTo(QPoint cursor);
  void StartDrag(QPoint cursor) { FCapturePoint = cursor; }

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  QPoint FCapturePoint;
};

}  // namespace halyard

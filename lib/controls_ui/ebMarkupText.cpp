#include "controls_ui/ebMarkupText.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QStyleOption>
#include <algorithm>
#include <optional>

#include "core/CharClass.h"
#include "core/SysUtils.h"

namespace halyard {
namespace {

struct TMarkupColourName {
  const char* Name;
  std::optional<QPalette::ColorRole> Role;
  QRgb Value;
};

// The class library's colour names: fixed colours as they are, system colours as the palette's
// roles, so marked-up text follows the desktop's theme.
const TMarkupColourName kMarkupColourNames[] = {
    {"CLBLACK", {}, 0x000000}, {"CLMAROON", {}, 0x800000}, {"CLGREEN", {}, 0x008000},
    {"CLOLIVE", {}, 0x808000}, {"CLNAVY", {}, 0x000080}, {"CLPURPLE", {}, 0x800080},
    {"CLTEAL", {}, 0x008080}, {"CLGRAY", {}, 0x808080}, {"CLSILVER", {}, 0xC0C0C0},
    {"CLRED", {}, 0xFF0000}, {"CLLIME", {}, 0x00FF00}, {"CLYELLOW", {}, 0xFFFF00},
    {"CLBLUE", {}, 0x0000FF}, {"CLFUCHSIA", {}, 0xFF00FF}, {"CLAQUA", {}, 0x00FFFF},
    {"CLWHITE", {}, 0xFFFFFF}, {"CLMONEYGREEN", {}, 0xC0DCC0}, {"CLSKYBLUE", {}, 0xA6CAF0},
    {"CLCREAM", {}, 0xFFFBF0}, {"CLMEDGRAY", {}, 0xA0A0A4},
    {"CLWINDOW", QPalette::Base, 0}, {"CLWINDOWTEXT", QPalette::Text, 0},
    {"CLBTNFACE", QPalette::Button, 0}, {"CLBTNTEXT", QPalette::ButtonText, 0},
    {"CLHIGHLIGHT", QPalette::Highlight, 0}, {"CLHIGHLIGHTTEXT", QPalette::HighlightedText, 0},
    {"CLINFOBK", QPalette::ToolTipBase, 0}, {"CLINFOTEXT", QPalette::ToolTipText, 0},
    {"CLGRAYTEXT", QPalette::PlaceholderText, 0}, {"CLBTNSHADOW", QPalette::Mid, 0},
    {"CLBTNHIGHLIGHT", QPalette::Light, 0}, {"CL3DDKSHADOW", QPalette::Shadow, 0},
    {"CL3DLIGHT", QPalette::Midlight, 0}, {"CLMENU", QPalette::Window, 0},
    {"CLMENUTEXT", QPalette::WindowText, 0}, {"CLHOTLIGHT", QPalette::Link, 0},
};

// The colour a markup value names; nothing when it names none.
std::optional<QColor> MarkupColour(const std::string& value) {
  if (value.size() > 1 && value[0] == 'C' && value[1] == 'L') {
    for (const TMarkupColourName& entry : kMarkupColourNames) {
      if (value != entry.Name) continue;
      if (entry.Role) return QApplication::palette().color(*entry.Role);
      return QColor::fromRgb(entry.Value);
    }
    return std::nullopt;
  }
  if (value.empty() || value[0] != '#') {
    // The stored form is $00BBGGRR.
    const long long number = StrToInt64Def(value, 0);
    return QColor(static_cast<int>(number & 0xFF), static_cast<int>((number >> 8) & 0xFF),
                  static_cast<int>((number >> 16) & 0xFF));
  }
  if (value.size() != 7) return std::nullopt;
  for (std::size_t i = 1; i < 7; ++i)
    if (!IsHexDigit(value[i])) return std::nullopt;
  return QColor::fromRgb(static_cast<QRgb>(std::stoul(value.substr(1), nullptr, 16)));
}

}  // namespace

int DrawMarkupText(const QRect& rect, QPainter& painter, const QFont& font,
                   const std::string& text) {
  QFont current = font;
  QColor colour = painter.pen().color();
  QColor brush = painter.brush().color();
  int restoreSize = current.pointSize();
  QString restoreFamily = current.family();
  QColor restoreColour = colour;
  QColor restoreBrush = brush;
  painter.setFont(current);
  int x = rect.left();
  int y = rect.top() + 1;
  const int lineHeight = QFontMetrics(current).height();
  // A character is drawn only while its line ends inside the rectangle.
  const int bottom = rect.top() + rect.height();
  const int right = rect.left() + rect.width();

  std::size_t position = 0;
  while (position < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[position]);
    if (c == '<') {
      const std::size_t close = text.find('>', position + 1);
      const std::size_t end = close == std::string::npos ? text.size() : close;
      std::string tag = text.substr(position + 1, end - position - 1);
      for (char& t : tag) t = AsciiToUpper(t);
      position = end == text.size() ? end : end + 1;
      if (tag == "B" || tag == "/B") current.setBold(tag == "B");
      else if (tag == "I" || tag == "/I") current.setItalic(tag == "I");
      else if (tag == "U" || tag == "/U") current.setUnderline(tag == "U");
      else if (tag == "BR") {
        x = rect.left();
        y += lineHeight;
      } else if (tag == "/FONT-SIZE") current.setPointSize(restoreSize > 0 ? restoreSize : 1);
      else if (tag == "/FONT-FAMILY") current.setFamily(restoreFamily);
      else if (tag == "/FONT-COLOR") colour = restoreColour;
      else if (tag == "/COLOUR") brush = restoreBrush;
      else if (const std::size_t equals = tag.find('='); equals != std::string::npos) {
        const std::string name = tag.substr(0, equals);
        const std::string value = tag.substr(equals + 1);
        if (value.empty()) continue;
        if (name == "FONT-SIZE") {
          restoreSize = current.pointSize();
          // Sizes past what a cell can show are kept to a drawable range.
          const int size = StrToIntDef(value, current.pointSize());
          current.setPointSize(std::clamp(size, 1, 400));
        } else if (name == "FONT-FAMILY") {
          restoreFamily = current.family();
          current.setFamily(QString::fromStdString(value));
        } else if (name == "FONT-COLOR") {
          restoreColour = colour;
          if (std::optional<QColor> parsed = MarkupColour(value)) colour = *parsed;
        } else if (name == "COLOUR") {
          restoreBrush = brush;
          if (std::optional<QColor> parsed = MarkupColour(value)) brush = *parsed;
        }
      }
      painter.setFont(current);
      continue;
    }
    // One character: a UTF-8 sequence is measured and drawn whole.
    std::size_t length = 1;
    if (c >= 0xC0)
      while (position + length < text.size() &&
             (static_cast<unsigned char>(text[position + length]) & 0xC0) == 0x80)
        ++length;
    const std::string piece = text.substr(position, length);
    position += length;
    if (c < 32) continue;
    const QString glyph = QString::fromUtf8(piece);
    const int width = QFontMetrics(current).horizontalAdvance(glyph);
    if (x + width > right) {
      x = rect.left();
      y += lineHeight;
    }
    if (y + lineHeight < bottom) {
      painter.setPen(colour);
      painter.setBrush(Qt::NoBrush);
      painter.drawText(QPoint(x, y + QFontMetrics(current).ascent()), glyph);
    }
    x += width;
  }
  return x;
}

void SetControlTreeEnabled(QWidget* control, bool enabled) {
  if (!control) return;
  control->setEnabled(enabled);
  for (QObject* child : control->children())
    if (auto* widget = qobject_cast<QWidget*>(child)) SetControlTreeEnabled(widget, enabled);
}

// ----------------------------------------------------------------------------
// TebSizeGrip

TebSizeGrip::TebSizeGrip(QWidget* parent) : QWidget(parent) {
  setFixedSize(13, 13);
  setCursor(Qt::SizeFDiagCursor);
  if (parent) parent->installEventFilter(this);
  PlaceInCorner();
}

void TebSizeGrip::PlaceInCorner() {
  if (QWidget* parent = parentWidget())
    move(parent->width() - width(), parent->height() - height());
}

void TebSizeGrip::DragTo(QPoint cursor) {
  QWidget* parent = parentWidget();
  if (!parent) return;
  const QPoint origin = parent->mapToGlobal(QPoint(0, 0));
  cursor.setX(std::max(cursor.x(), origin.x()));
  cursor.setY(std::max(cursor.y(), origin.y()));
  const int dx = cursor.x() - FCapturePoint.x();
  const int dy = cursor.y() - FCapturePoint.y();
  // A purely horizontal or vertical drag resizes nothing.
  if (dx == 0 || dy == 0) return;
  parent->resize(parent->width() + dx, parent->height() + dy);
  FCapturePoint = cursor;
  PlaceInCorner();
}

bool TebSizeGrip::event(QEvent* event) {
  if (event->type() == QEvent::ParentChange) {
    if (parentWidget()) parentWidget()->installEventFilter(this);
    PlaceInCorner();
  }
  return QWidget::event(event);
}

bool TebSizeGrip::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) PlaceInCorner();
  return QWidget::eventFilter(watched, event);
}

void TebSizeGrip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QStyleOptionSizeGrip option;
  option.initFrom(this);
  option.corner = Qt::BottomRightCorner;
  style()->drawControl(QStyle::CE_SizeGrip, &option, &painter, this);
}

void TebSizeGrip::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) StartDrag(event->globalPosition().toPoint());
}

void TebSizeGrip::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) DragTo(event->globalPosition().toPoint());
}

}  // namespace halyard

/*
 * Provides the HL7 editors' small buttons and the three-answer combo. A plain left press on the
 * menu button runs DoDropDown, which lets the handler prepare the menu, works out a place on the
 * screen and blocks until the menu closes. The closing time is then kept in FDropTime, so that the
 * press that closed the menu does not reopen it.
 */
#include "controls_ui/HL7MenuButton.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>

#include "controls_ui/DImages.h"

namespace halyard {
namespace {

constexpr int kSpeedButtonSize = 28;
constexpr int kMenuButtonWidth = 17;
constexpr int kMenuButtonGlyph = 26;
constexpr int kMenuWidthExtra = 56;
constexpr int kTriBooleanWidth = 105;

// An index outside the list gives an empty icon instead of reading past its end.
QIcon SharedGlyph(const TPngImageList& list, int index) {
  if (index < 0 || index >= static_cast<int>(list.Images.size())) return QIcon();
  return QIcon(QPixmap::fromImage(list.Images[static_cast<std::size_t>(index)]));
}

int DefaultWorkAreaRight(QWidget& button, QPoint corner) {
  if (QScreen* screen = QGuiApplication::screenAt(corner))
    return screen->availableGeometry().right() + 1;
  // No screen holds the corner: the width of the work area nearest the button's window.
  QScreen* nearest = button.window() ? button.window()->screen() : QGuiApplication::primaryScreen();
  return nearest ? nearest->availableGeometry().width() : corner.x();
}

std::uint64_t DefaultTicks() {
  static QElapsedTimer timer = [] {
    QElapsedTimer started;
    started.start();
    return started;
  }();
  // Never 0, which means "no drop time".
  return static_cast<std::uint64_t>(timer.elapsed()) + 1;
}

}  // namespace

THL7SpeedButton::THL7SpeedButton(QWidget* parent) : QToolButton(parent) {
  setAutoRaise(true);
  setFixedSize(kSpeedButtonSize, kSpeedButtonSize);
  setToolButtonStyle(Qt::ToolButtonIconOnly);
}

QPoint MenuDropPoint(QPoint corner, int buttonWidth, int menuWidth, int rightLimit) {
  // With corner 1900, button 17, menu 200 and limit 1920, the menu would end at 2100. It moves to
  // 1717 and ends at 1917, the button's right edge.
  if (corner.x() + menuWidth > rightLimit) corner.setX(corner.x() + buttonWidth - menuWidth);
  return corner;
}

THL7MenuButton::THL7MenuButton(QWidget* parent) : THL7SpeedButton(parent) {
  setFixedWidth(kMenuButtonWidth);
  setIcon(SharedGlyph(ImagesDM().ListboxImages(), kMenuButtonGlyph));
}

int THL7MenuButton::MenuWidth() const {
  if (!FDropDownMenu) return 0;
  const QFontMetrics metrics(QApplication::font("QMenu"));
  int widest = 0;
  for (QAction* action : FDropDownMenu->actions())
    widest = std::max(widest, metrics.horizontalAdvance(action->text()));
  return widest + kMenuWidthExtra;
}

void THL7MenuButton::DoDropDown() {
  if (!FDropDownMenu) return;
  QMenu& menu = *FDropDownMenu;
  if (FOnDropDown) FOnDropDown(&menu);
  if (!FDropDownMenu) return;  // the handler may have freed it
  const QPoint corner = mapToGlobal(QPoint(0, height()));
  const int limit = FWorkAreaRight ? FWorkAreaRight(corner) : DefaultWorkAreaRight(*this, corner);
  const QPoint at = MenuDropPoint(corner, width(), MenuWidth(), limit);
  // The menu runs its own event loop, in which the button may be deleted; no member may be touched
  // afterwards until `self` is checked.
  QPointer<THL7MenuButton> self(this);
  if (FMenuPopup)
    FMenuPopup(menu, at);
  else
    menu.exec(at);
  if (!self) return;
  // In a button group, using the menu also selects this button, as a normal click would.
  if (isCheckable() && !isChecked() && group()) click();
}

void THL7MenuButton::mousePressEvent(QMouseEvent* event) {
  if (!FDropDownMenu || event->button() != Qt::LeftButton ||
      event->buttons() != Qt::LeftButton || event->modifiers() != Qt::NoModifier) {
    THL7SpeedButton::mousePressEvent(event);
    return;
  }
  const auto now = [this] { return FTickClock ? FTickClock() : DefaultTicks(); };
  // Times count from the menu's closing: closed at 5000, a press at 5040 is swallowed and resets
  // the time, so a press at 5060 opens the menu.
  if (FDropTime != 0 && now() < FDropTime + kReopenGuardMs) {
    // The press that closed the menu: it does not open it again.
    FDropTime = 0;
  } else {
    // The base handler is not called on this path, so the pressed look is set and cleared by hand.
    setDown(true);
    QPointer<THL7MenuButton> self(this);
    DoDropDown();
    if (!self) return;
    setDown(false);
    FDropTime = now();
  }
  event->accept();
}

THL7TriBooleanComboBox::THL7TriBooleanComboBox(QWidget* parent) : QComboBox(parent) {
  setFixedWidth(kTriBooleanWidth);
  const TPngImageList& glyphs = ImagesDM().GLIFSmallN();
  addItem(SharedGlyph(glyphs, 1), QStringLiteral("True"));
  addItem(SharedGlyph(glyphs, 0), QStringLiteral("False"));
  addItem(SharedGlyph(glyphs, 8), QStringLiteral("Unknown"));
  // Adding to an empty combo selects "True"; this puts it back to no answer.
  setCurrentIndex(-1);
}

}  // namespace halyard

// The tool buttons beside the HL7 editors' fields, the narrow button that drops a menu under
// itself, and the true/false/unknown drop-down.
#pragma once

#include <QComboBox>
#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <cstdint>
#include <functional>


namespace halyard {

// The square flat tool button (28 by 28) of the HL7 editors.
class THL7SpeedButton : public QToolButton {
  Q_OBJECT
 public:
  explicit THL7SpeedButton(QWidget* parent = nullptr);
};

// Where the menu pops up: under the button's bottom-left corner, moved left to end at the
// button's right edge when it would run past `rightLimit`.
QPoint MenuDropPoint(QPoint corner, int buttonWidth, int menuWidth, int rightLimit);

class THL7MenuButton : public THL7SpeedButton {
  Q_OBJECT
 public:
  // The right edge of the work area of the screen holding a point.
  using TWorkAreaRight = std::function<int(QPoint corner)>;
  // Shows the menu at a global point and returns when it has closed.
  using TMenuPopup = std::function<void(QMenu& menu, QPoint at)>;
  // Milliseconds from any fixed start.
  using TTickClock = std::function<std::uint64_t()>;
  static constexpr std::uint64_t kReopenGuardMs = 100;

  explicit THL7MenuButton(QWidget* parent = nullptr);
  QMenu* DropDownMenu() const { return FDropDownMenu; }
  // Not owned; a menu that is destroyed is forgotten.
  void SetDropDownMenu(QMenu* menu) { FDropDownMenu = menu; }
  // Fired just before the menu drops, with the menu as the sender.
  void SetOnDropDown(std::function<void(QObject* sender)> event) { FOnDropDown = std::move(event); }
  // Drops the menu (nothing without one) and returns when it has closed.
  void DoDropDown();
  // The width the menu is placed with: its widest top-level caption plus 56 pixels.
  int MenuWidth() const;

  // For tests and special hosts: where work areas, the popup and the clock come from.
  void SetWorkAreaRight(TWorkAreaRight value) { FWorkAreaRight = std::move(value); }
  void SetMenuPopup(TMenuPopup value) { FMenuPopup = std::move(value); }
  void SetTickClock(TTickClock value) { FTickClock = std::move(value); }

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QPointer<QMenu> FDropDownMenu;
  std::function<void(QObject*)> FOnDropDown;
  std::uint64_t FDropTime = 0;
  TWorkAreaRight FWorkAreaRight;
  TMenuPopup FMenuPopup;
  TTickClock FTickClock;
};

// Index 0 "True", 1 "False", 2 "Unknown"; -1 is no answer. The archetype editor reads the index.
class THL7TriBooleanComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit THL7TriBooleanComboBox(QWidget* parent = nullptr);
};

}  // namespace halyard

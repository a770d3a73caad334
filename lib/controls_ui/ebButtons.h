// The bottom button panel of the dialogs: up to four buttons (Cancel, OK, Add, Delete) laid out
// from the right, shrunk when the panel is narrow, an optional divider above them, and F6 for OK.
#pragma once

#include <QWidget>
#include <array>
#include <functional>

class QAction;
class QFrame;
class QShortcut;

namespace halyard {

class TDPIUtil;
class TebButton;

// The sizes the panel gives its buttons.
struct TebButtonSizes {
  int Width = 0;
  int Height = 0;
  int Space = 0;
  int BevelLeft = 0;
  bool InsufficientWidth = false;
  bool Fitted = true;  // false when no size fitted and the previous sizes stay
};

// The button sizes for `shown` buttons on a panel `panelWidth` wide: a fixed width when
// `fixedWidth` > 0, else 75 × 25 with gaps of 8 when they fit, else shrunk one pixel a step (at
// most 99 steps) down to 15 wide with gaps of 4. `minimumWidth` is the width below which the
// captions no longer fit ("Cancel" plus 8). All design sizes pass through `dpi`.
TebButtonSizes ComputeebButtonSizes(int panelWidth, int shown, int fixedWidth, int bevelLeft,
                                    int minimumWidth, const TDPIUtil& dpi);

class TebButtons : public QWidget {
  Q_OBJECT
 public:
  enum TButtonIndex { biCancel = 1, biOK = 2, biAdd = 3, biDelete = 4 };
  using TClickEvent = std::function<void(TebButtons* sender)>;

  explicit TebButtons(QWidget* parent = nullptr);
  ~TebButtons() override;

  // An index outside 1 .. 4 raises EListError, here and in the calls below that take one.
  bool ButtonShown(int index) const;
  // Shows or hides the button of an index (1 Cancel, 2 OK, 3 Add, 4 Delete) and lays out again.
  void SetButtonShown(int index, bool value);
  void SetCancelButton(bool value) { SetButtonShown(biCancel, value); }
  void SetOKButton(bool value) { SetButtonShown(biOK, value); }
  void SetAddButton(bool value) { SetButtonShown(biAdd, value); }
  void SetDeleteButton(bool value) { SetButtonShown(biDelete, value); }

  // Click events; the sender is the panel.
  void SetOnButtonClick(int index, TClickEvent event);
  void SetOnCancelButtonClick(TClickEvent event) { SetOnButtonClick(biCancel, std::move(event)); }
  void SetOnOKButtonClick(TClickEvent event) { SetOnButtonClick(biOK, std::move(event)); }
  void SetOnAddButtonClick(TClickEvent event) { SetOnButtonClick(biAdd, std::move(event)); }
  void SetOnDeleteButtonClick(TClickEvent event) { SetOnButtonClick(biDelete, std::move(event)); }
  // A button given an action triggers the action; the panel's event for it is not called.
  void SetButtonAction(int index, QAction* action);

  int ButtonWidth() const { return FBtnWidth; }
  // A positive width (before scaling) fixes the buttons' width; 0 sizes them automatically.
  void SetButtonWidth(int value);
  bool Divider() const { return FShowBevel; }
  void SetDivider(bool value);
  int DividerLeft() const { return FBevelLeft; }
  void SetDividerLeft(int value);
  int DividerTop() const { return FBevelTop; }
  void SetDividerTop(int value);
  bool DefaultButton() const { return FDefaultButton; }
  // OK becomes the dialog's default button.
  void SetDefaultButton(bool value);
  bool InsufficientWidth() const { return FInsufficientWidth; }

  TebButton* btnCancel() const { return FButtons[0]; }
  TebButton* btnOKButton() const { return FButtons[1]; }
  TebButton* btnAdd() const { return FButtons[2]; }
  TebButton* btnDelete() const { return FButtons[3]; }
  QString OK_Caption() const;
  void SetOK_Caption(const QString& value);
  QString AddButtonCaption() const;
  void SetAddButtonCaption(const QString& value);

  int ButtonsWidth() const { return FBWidth; }
  int ButtonsHeight() const { return FBHeight; }
  int ButtonsSpace() const { return FBSpace; }
  QFrame* Bevel() const { return FBevel; }

  // Dialogs hand their key presses here: F6 clicks OK while it is shown and enabled. True when
  // it did; every other key is left to the caller's own handling.
  bool KeyDown(int key);

  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Dispatch(int index);
  static std::size_t Slot(int index);
  void ComputeSizes();
  void LayoutButtons();
  void PlaceBevel();

  std::array<TebButton*, 4> FButtons{};
  std::array<bool, 4> FEnabled{};
  std::array<TClickEvent, 4> FEventArray;
  std::array<QAction*, 4> FActions{};
  QFrame* FBevel = nullptr;
  QShortcut* FF6 = nullptr;
  bool FShowBevel = false;
  int FBevelTop = 0;
  int FBevelLeft = 0;
  int MyBevelLeft = 0;
  int FNumButtons = 0;
  int FBWidth = 0;
  int FBHeight = 0;
  int FBSpace = 0;
  bool FInsufficientWidth = false;
  bool FDefaultButton = false;
  int FBtnWidth = 0;
};

}  // namespace halyard

/*
 * Sizes and places the buttons of a dialog's bottom panel and routes their clicks.
 * ComputeebButtonSizes works from its arguments alone; ComputeSizes feeds it the panel's state and
 * stores the result, which LayoutButtons and PlaceBevel then read, so ComputeSizes has to run
 * before them. A resize, or showing or hiding a button, computes and lays out again. Mouse clicks
 * and F6 both end in Dispatch, which prefers a button's action to the panel's event.
 */
#include "controls_ui/ebButtons.h"

#include <QAction>
#include <QFontMetrics>
#include <QFrame>
#include <QKeySequence>
#include <QResizeEvent>
#include <QShortcut>

#include "controls_ui/ebframeButton.h"
#include "core/Exception.h"
#include "ui/DPIUtil.h"

namespace halyard {
namespace {

constexpr int kDefaultWidth = 75;
constexpr int kDefaultHeight = 25;
constexpr int kDefaultSpace = 8;
constexpr int kMinimumWidth = 15;
constexpr int kMinimumSpace = 4;
constexpr int kShrinkSteps = 99;
constexpr int kPanelHeight = 41;
// Entry i belongs to button index i + 1 of TButtonIndex, so the order here has to follow the enum.
const char* const kCaptions[] = {"&Cancel", "&OK", "&Add", "&Delete"};

// A gap goes before, between and after the buttons, hence shown + 1 gaps: two buttons of 75 with
// gaps of 8 need 150 + 24 = 174.
bool ButtonsFit(int panelWidth, int shown, int width, int space) {
  return panelWidth >= width * shown + space * (shown + 1);
}

}  // namespace

TebButtonSizes ComputeebButtonSizes(int panelWidth, int shown, int fixedWidth, int bevelLeft,
                                    int minimumWidth, const TDPIUtil& dpi) {
  TebButtonSizes sizes;
  sizes.BevelLeft = bevelLeft;
  // A fixed width is taken without testing whether the buttons fit the panel; just the comparison
  // with minimumWidth below can then report it as insufficient.
  if (fixedWidth > 0) {
    sizes.Width = dpi.ScaleInt(fixedWidth);
    sizes.Height = dpi.ScaleInt(kDefaultHeight);
    sizes.Space = 2 * dpi.ScaleInt(kMinimumSpace);
  } else {
    const int available = dpi.ScaleInt(panelWidth);
    const int width = dpi.ScaleInt(kDefaultWidth);
    if (ButtonsFit(available, shown, width, 2 * dpi.ScaleInt(kMinimumSpace))) {
      sizes.Width = width;
      sizes.Height = dpi.ScaleInt(kDefaultHeight);
      sizes.Space = dpi.ScaleInt(kDefaultSpace);
    } else {
      int stepWidth = width;
      int stepSpace = dpi.ScaleInt(kDefaultSpace);
      sizes.Fitted = false;
      // Each step shrinks first and tests afterwards. Unscaled, four buttons on a panel of 300
      // need 340 at full size; the gap reaches its floor of 4 at step four (width 71, needing
      // 304), and step five fits exactly with 4 * 70 + 5 * 4 = 300.
      for (int step = 0; step < kShrinkSteps; ++step) {
        if (sizes.BevelLeft > 3) --sizes.BevelLeft;
        if (stepWidth > dpi.ScaleInt(kMinimumWidth)) --stepWidth;
        if (stepSpace > dpi.ScaleInt(kMinimumSpace)) --stepSpace;
        if (ButtonsFit(available, shown, stepWidth, stepSpace)) {
          sizes.Width = stepWidth;
          sizes.Height = dpi.ScaleInt(kDefaultHeight);
          sizes.Space = stepSpace;
          sizes.Fitted = true;
          break;
        }
      }
    }
  }
  // Shrunken buttons can fit the panel and still cut off their captions, so a fitted width is held
  // against minimumWidth as well.
  sizes.InsufficientWidth = !sizes.Fitted || sizes.Width < minimumWidth;
  return sizes;
}

TebButtons::TebButtons(QWidget* parent) : QWidget(parent) {
  FBevelTop = DPIUtil().ScaleInt(5);
  FBevelLeft = DPIUtil().ScaleInt(20);
  MyBevelLeft = FBevelLeft;
  for (int i = 0; i < 4; ++i) {
    FButtons[i] = new TebButton(this);
    FButtons[i]->setText(QString::fromUtf8(kCaptions[i]));
    FButtons[i]->setProperty("Tag", i + 1);
    // Inside a QDialog a push button is auto-default unless told otherwise and could then take the
    // Enter key.
    FButtons[i]->setAutoDefault(false);
    FButtons[i]->hide();
    connect(FButtons[i], &QPushButton::clicked, this, [this, i] { Dispatch(i + 1); });
  }
  FF6 = new QShortcut(QKeySequence(Qt::Key_F6), this);
  // Window scope lets F6 work wherever the focus is in the window, not just inside the panel.
  FF6->setContext(Qt::WindowShortcut);
  connect(FF6, &QShortcut::activated, this, [this] { KeyDown(Qt::Key_F6); });
  resize(width(), kPanelHeight);
}

TebButtons::~TebButtons() = default;

QSize TebButtons::sizeHint() const {
  const int shown = std::max(FNumButtons, 1);
  return {
      DPIUtil().ScaleInt(kDefaultWidth) * shown + DPIUtil().ScaleInt(kDefaultSpace) * (shown + 1),
      DPIUtil().ScaleInt(kPanelHeight)};
}

// Turns the 1-based button index into an array position and does the range check for the public
// calls. Dispatch goes without it because the constructor passes it just 1 to 4.
std::size_t TebButtons::Slot(int index) {
  if (index < biCancel || index > biDelete)
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return static_cast<std::size_t>(index - 1);
}

bool TebButtons::ButtonShown(int index) const {
  return FEnabled[Slot(index)];
}

void TebButtons::SetOnButtonClick(int index, TClickEvent event) {
  FEventArray[Slot(index)] = std::move(event);
}

void TebButtons::SetButtonShown(int index, bool value) {
  // An unchanged state has to stop here, or FNumButtons would drift from the number of buttons
  // really shown and the sizes would be computed for the wrong count.
  if (FEnabled[Slot(index)] == value) return;
  FEnabled[index - 1] = value;
  TebButton* button = FButtons[index - 1];
  if (value) {
    ++FNumButtons;
    button->show();
  } else {
    --FNumButtons;
    button->hide();
  }
  ComputeSizes();
  LayoutButtons();
  updateGeometry();
  update();
}

void TebButtons::SetButtonAction(int index, QAction* action) {
  // The panel keeps a bare pointer and does not own the action, so the action has to live until it
  // is replaced here; null gives the clicks back to the panel's event.
  FActions[Slot(index)] = action;
}

void TebButtons::Dispatch(int index) {
  if (QAction* action = FActions[index - 1]) {
    action->trigger();
    return;
  }
  if (const TClickEvent& event = FEventArray[index - 1]) event(this);
}

void TebButtons::ComputeSizes() {
  const int minimum = QFontMetrics(font()).horizontalAdvance(QStringLiteral("Cancel")) + 8;
  const TebButtonSizes sizes =
      ComputeebButtonSizes(width(), FNumButtons, FBtnWidth, FBevelLeft, minimum, DPIUtil());
  // The shrunken inset goes to MyBevelLeft while FBevelLeft keeps the wanted one, so a panel that
  // widens again gets its full inset back.
  MyBevelLeft = sizes.BevelLeft;
  FInsufficientWidth = sizes.InsufficientWidth;
  // Width, Height and Space are still 0 in this case, and storing them would collapse the buttons.
  if (!sizes.Fitted) return;
  FBWidth = sizes.Width;
  FBHeight = sizes.Height;
  FBSpace = sizes.Space;
}

void TebButtons::LayoutButtons() {
  int k = 0;
  for (int i = 0; i < 4; ++i) {
    if (!FEnabled[i]) continue;
    // Counting just the shown buttons closes the hole a hidden one would leave. On a panel 300
    // wide with buttons of 75 and gaps of 8, the first shown lands at 300 - 83 = 217 and the
    // second at 134.
    ++k;
    const int left = width() - k * (FBSpace + FBWidth);
    const int top = FShowBevel ? FBevelTop + (height() - FBevelTop - FBHeight) / 2 + 3
                               : (height() - FBHeight) / 2;
    FButtons[i]->setGeometry(left, top, FBWidth, FBHeight);
  }
}

void TebButtons::PlaceBevel() {
  if (FBevel) FBevel->setGeometry(MyBevelLeft, FBevelTop, width() - 2 * MyBevelLeft, 2);
}

void TebButtons::SetButtonWidth(int value) {
  FBtnWidth = value;
  if (value > 0) {
    ComputeSizes();
    LayoutButtons();
    PlaceBevel();
    update();
  }
}

void TebButtons::SetDivider(bool value) {
  if (FShowBevel == value) return;
  FShowBevel = value;
  if (value) {
    FBevel = new QFrame(this);
    FBevel->setFrameShape(QFrame::HLine);
    FBevel->setFrameShadow(QFrame::Sunken);
    FBevel->setGeometry(FBevelLeft, FBevelTop, width() - 2 * FBevelLeft, 2);
    FBevel->show();
  } else {
    delete FBevel;
    FBevel = nullptr;
  }
  // The top of the buttons depends on FShowBevel: at height 41, button height 25 and divider top 5
  // it is 13 with the divider and 8 without.
  LayoutButtons();
  update();
}

void TebButtons::SetDividerLeft(int value) {
  FBevelLeft = value;
  MyBevelLeft = value;
  PlaceBevel();
  LayoutButtons();
  update();
}

void TebButtons::SetDividerTop(int value) {
  FBevelTop = value;
  PlaceBevel();
  LayoutButtons();
  update();
}

void TebButtons::SetDefaultButton(bool value) {
  FDefaultButton = value;
  btnOKButton()->setDefault(value);
}

QString TebButtons::OK_Caption() const {
  return btnOKButton()->text();
}
void TebButtons::SetOK_Caption(const QString& value) {
  btnOKButton()->setText(value);
}
QString TebButtons::AddButtonCaption() const {
  return btnAdd()->text();
}
void TebButtons::SetAddButtonCaption(const QString& value) {
  btnAdd()->setText(value);
}

bool TebButtons::KeyDown(int key) {
  if (key != Qt::Key_F6 || !ButtonShown(biOK) || !btnOKButton()->isEnabled()) return false;
  // click() emits clicked, so F6 takes the same way through Dispatch as the mouse.
  btnOKButton()->click();
  return true;
}

void TebButtons::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ComputeSizes();
  LayoutButtons();
  PlaceBevel();
  update();
}

}  // namespace halyard

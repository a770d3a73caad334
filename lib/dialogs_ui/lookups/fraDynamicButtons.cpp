/*
 * Keeps a fixed row of push buttons and relabels, shows or hides them each time a set-up method
 * runs. A set-up first clears the default and cancel roles, then fills the buttons from the left
 * and hides the rest, so no widget is created after the constructor. The modal result and the
 * cancel role travel with a button as dynamic Qt properties. A click records the button and emits
 * its result; nothing here closes the dialog.
 */
#include "dialogs_ui/lookups/fraDynamicButtons.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "core/Exception.h"
#include "core/ebException.h"

namespace halyard {

namespace {

// A button carries its result and cancel role under these names. Writer and reader must agree on
// them, because Qt answers an unknown property with an invalid value that reads as 0 or false.
constexpr const char* kModalResultProperty = "modalResult";
constexpr const char* kCancelProperty = "cancelButton";
constexpr int kButtonWidth = 85;
constexpr int kButtonHeight = 25;

// The ampersand in a caption marks the letter that serves as its keyboard shortcut.
struct TKindRow {
  const char* Caption;
  int Result;
};

// By TMsgDlgBtn.
constexpr TKindRow kKinds[] = {
    {"&Yes", mrYes},
    {"&No", mrNo},
    {"OK", mrOk},
    {"Cancel", mrCancel},
    {"&Abort", mrAbort},
    {"&Retry", mrRetry},
    {"&Ignore", mrIgnore},
    {"&All", mrAll},
    {"N&o to All", mrNoToAll},
    {"Yes to &All", mrYesToAll},
    {"&Help", mrNone},
    {"&Close", mrClose},
};

// The order in which the kinds of a set take the buttons from the left.
constexpr TMsgDlgBtn kSetOrder[] = {
    TMsgDlgBtn::mbAbort,    TMsgDlgBtn::mbRetry,  TMsgDlgBtn::mbIgnore,  TMsgDlgBtn::mbAll,
    TMsgDlgBtn::mbYesToAll, TMsgDlgBtn::mbYes,    TMsgDlgBtn::mbNoToAll, TMsgDlgBtn::mbNo,
    TMsgDlgBtn::mbOK,       TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbClose,   TMsgDlgBtn::mbHelp,
};

// Indexed by id less one: id 1 is at 0 and id 7 at 6. The order differs from kKinds, so an id and
// a TMsgDlgBtn value are not interchangeable.
constexpr const char* kIdCaptions[] = {"OK",      "Cancel", "&Abort", "&Retry",
                                       "&Ignore", "&Yes",   "&No"};

}  // namespace

// The enum value is the row number, so kKinds must keep the enum's order and a new kind needs a
// row at the same place. For example, mbCancel is 3 and reads the fourth row.
const char* ButtonKindCaption(TMsgDlgBtn kind) {
  return kKinds[static_cast<int>(kind)].Caption;
}
int ButtonKindResult(TMsgDlgBtn kind) {
  return kKinds[static_cast<int>(kind)].Result;
}

std::string FindButtonCaption(int id) {
  if (id < 1 || id > 7) throw EQDException(kButtonIdNotFound, {std::to_string(id)});
  return kIdCaptions[id - 1];
}

TFraDynamicButtons::TFraDynamicButtons(QWidget* parent) : QWidget(parent) {
  setObjectName("FraDynamicButtons");
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 4, 0, 4);
  row->addStretch(1);
  for (int index = 0; index < kDynamicButtonCount; ++index) {
    auto* button = new QPushButton(this);
    button->setObjectName(QStringLiteral("Button%1").arg(index));
    button->setMinimumSize(kButtonWidth - 6, kButtonHeight);
    // With auto-default on, a button that gets the focus would take Enter from the one a set-up
    // made the default.
    button->setAutoDefault(false);
    row->addWidget(button);
    // The captured pointer stays good for the row's lifetime: the button is a child of this widget
    // and later set-ups reuse it.
    connect(button, &QPushButton::clicked, this, [this, button] { ButtonClick(button); });
    FButtons[static_cast<std::size_t>(index)] = button;
  }
  for (QPushButton* button : FButtons) HALYARD_ASSERT(button != nullptr, "Dynamic button missing");
  // Called directly because SetVisibleButtons would return at once, the set being equal to the
  // stored one.
  SetupButtonsBySet(FVisibleButtons, TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbOK);
}

void TFraDynamicButtons::SetVisibleButtons(const TMsgDlgButtons& buttons) {
  if (buttons == FVisibleButtons) return;
  FVisibleButtons = buttons;
  SetupButtonsBySet(buttons, TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbOK);
}

QPushButton* TFraDynamicButtons::Buttons(int index) const {
  if (index < 0 || index >= kDynamicButtonCount) throw ERangeError("Range check error");
  return FButtons[static_cast<std::size_t>(index)];
}

int TFraDynamicButtons::ModalResult(const QPushButton* button) {
  return button->property(kModalResultProperty).toInt();
}

bool TFraDynamicButtons::IsCancelButton(const QPushButton* button) {
  return button->property(kCancelProperty).toBool();
}

void TFraDynamicButtons::SetModalResult(QPushButton* button, int result) {
  button->setProperty(kModalResultProperty, result);
}

void TFraDynamicButtons::MakeCancel(QPushButton* button) {
  button->setProperty(kCancelProperty, true);
}

void TFraDynamicButtons::ClearRoles() {
  // A role left from an earlier set-up would let Enter or Escape press a button that no longer
  // means OK or Cancel.
  for (QPushButton* button : FButtons) {
    button->setDefault(false);
    button->setProperty(kCancelProperty, false);
  }
}

// The button is stored before the signal goes out, so a slot that asks ClickedButton() already
// gets this one.
void TFraDynamicButtons::ButtonClick(QPushButton* button) {
  FClickedButton = button;
  emit ButtonClicked(ModalResult(button));
}

void TFraDynamicButtons::ShowKind(QPushButton* button, TMsgDlgBtn kind) {
  button->setVisible(true);
  button->setText(ButtonKindCaption(kind));
  SetModalResult(button, ButtonKindResult(kind));
}

// Walks kSetOrder, not the set, so places do not follow the enum's order. {mbYes, mbNo, mbCancel}
// puts Yes, No and Cancel on buttons 0, 1 and 2 and hides 3 and 4. A default or cancel kind that
// is not in the set has no effect.
void TFraDynamicButtons::SetupButtonsBySet(const TMsgDlgButtons& buttons, TMsgDlgBtn cancelButton,
                                           TMsgDlgBtn defaultButton) {
  ClearRoles();
  std::size_t next = 0;
  for (TMsgDlgBtn kind : kSetOrder) {
    if (!buttons.contains(kind)) continue;
    if (next >= FButtons.size()) throw EQDException(kTooManyButtons);
    QPushButton* button = FButtons[next++];
    ShowKind(button, kind);
    if (kind == defaultButton) button->setDefault(true);
    // mbCancel gets the role whatever cancelButton names, so with mbNo as cancelButton both No and
    // Cancel can carry it.
    if (kind == TMsgDlgBtn::mbCancel || kind == cancelButton) MakeCancel(button);
  }
  for (; next < FButtons.size(); ++next) FButtons[next]->setVisible(false);
}

// Takes the kinds in the caller's order, duplicates included. Kinds past the fifth are dropped
// without an error, unlike in SetupButtonsBySet.
void TFraDynamicButtons::SetupButtonsByButton(const std::vector<TMsgDlgBtn>& buttons,
                                              TMsgDlgBtn defaultButton) {
  ClearRoles();
  for (std::size_t index = 0; index < FButtons.size(); ++index) {
    QPushButton* button = FButtons[index];
    if (index >= buttons.size()) {
      button->setVisible(false);
      continue;
    }
    const TMsgDlgBtn kind = buttons[index];
    ShowKind(button, kind);
    if (kind == defaultButton) button->setDefault(true);
    if (kind == TMsgDlgBtn::mbCancel) MakeCancel(button);
  }
}

// Entries go to buttons by position, and those past the fifth are ignored. An id is both the key
// to its caption and the modal result: id 6 shows "&Yes" and returns 6, which is mrYes. A
// defaultIndex that matches no shown button, such as -1, leaves the row without a default.
void TFraDynamicButtons::SetupButtonsByIndex(const std::vector<TButtonEntry>& buttons,
                                             int defaultIndex) {
  ClearRoles();
  for (std::size_t index = 0; index < FButtons.size(); ++index) {
    QPushButton* button = FButtons[index];
    if (index >= buttons.size()) {
      button->setVisible(false);
      continue;
    }
    const TButtonEntry& entry = buttons[index];
    button->setVisible(true);
    switch (entry.VType) {
      case TButtonEntry::vtInteger:
        button->setText(QString::fromStdString(FindButtonCaption(entry.Id)));
        SetModalResult(button, entry.Id);
        if (entry.Id == mrCancel) MakeCancel(button);
        break;
      case TButtonEntry::vtChar:
      case TButtonEntry::vtString:
      case TButtonEntry::vtUnicodeString:
        button->setText(QString::fromStdString(entry.Text));
        break;
      default:
        throw EQDException(kUnsupportedButtonEntry, {std::to_string(entry.VType)});
    }
    if (static_cast<int>(index) == defaultIndex) button->setDefault(true);
  }
}

// Results follow position, so three captions give 0, 1 and 2. No button gets the cancel role, and
// captions past the fifth are not shown.
void TFraDynamicButtons::SetupCustomButtons(const std::vector<std::string>& captions,
                                            int defaultButton) {
  ClearRoles();
  for (QPushButton* button : FButtons) button->setVisible(false);
  for (std::size_t index = 0; index < captions.size() && index < FButtons.size(); ++index) {
    QPushButton* button = FButtons[index];
    button->setVisible(true);
    button->setText(QString::fromStdString(captions[index]));
    // The first button's result is 0, so it does not close a modal form by itself.
    SetModalResult(button, static_cast<int>(index));
    if (static_cast<int>(index) == defaultButton) button->setDefault(true);
  }
}

}  // namespace halyard

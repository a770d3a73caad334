// The radio group of the archetype editor's choice panels.
#include "archetype_ui/values/ArchetypeRadioGroup.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

namespace halyard {

TArchetypeRadioGroup::TArchetypeRadioGroup(QWidget* parent)
    : QWidget(parent), FLayout(new QGridLayout(this)), FButtons(new QButtonGroup(this)) {
  FLayout->setContentsMargins(2, 1, 2, 1);
  FLayout->setSpacing(1);
  FButtons->setExclusive(true);
  // idClicked comes from clicks, by mouse, by key or through click(), and not from setChecked, so
  // SetItemIndex stays silent. Clicking the button already chosen reports again.
  connect(FButtons, &QButtonGroup::idClicked, this, [this](int) {
    if (OnClick) OnClick();
  });
}

void TArchetypeRadioGroup::SetItems(const std::vector<std::string>& captions, int columns) {
  // buttons() returns its own list, so deleting the buttons inside the loop doesn't disturb it.
  for (QAbstractButton* button : FButtons->buttons()) {
    FButtons->removeButton(button);
    delete button;
  }
  // At least one column, since the grid position divides by this number.
  FColumns = columns < 1 ? 1 : columns;
  for (std::size_t index = 0; index < captions.size(); ++index) {
    auto* button = new QRadioButton(QString::fromStdString(captions[index]), this);
    button->setObjectName(QStringLiteral("item%1").arg(index));
    if (FHotTrack) button->setAttribute(Qt::WA_Hover);
    // The button's id is its index in captions; ItemIndex, SetItemIndex and Caption rely on that.
    FButtons->addButton(button, static_cast<int>(index));
    // Filled row by row: with 2 columns, index 4 goes to row 2, column 0.
    FLayout->addWidget(button, static_cast<int>(index) / FColumns,
                       static_cast<int>(index) % FColumns);
  }
  SetItemColours(FFrameColour, FHighlightColour, FHotTrack);
}

int TArchetypeRadioGroup::Count() const { return static_cast<int>(FButtons->buttons().size()); }

std::string TArchetypeRadioGroup::Caption(int index) const {
  QAbstractButton* button = FButtons->button(index);
  return button ? button->text().toStdString() : std::string();
}

int TArchetypeRadioGroup::ItemIndex() const { return FButtons->checkedId(); }

void TArchetypeRadioGroup::SetItemIndex(int index) {
  if (QAbstractButton* button = FButtons->button(index)) {
    button->setChecked(true);
    return;
  }
  // An exclusive group refuses to uncheck its last button.
  if (QAbstractButton* checked = FButtons->checkedButton()) {
    // Exclusivity is lifted just for this uncheck and restored at once, so at most one button
    // stays chosen.
    FButtons->setExclusive(false);
    checked->setChecked(false);
    FButtons->setExclusive(true);
  }
}

void TArchetypeRadioGroup::ClickItem(int index) {
  // click() raises idClicked and so OnClick; an index without a button does nothing.
  if (QAbstractButton* button = FButtons->button(index)) button->click();
}

void TArchetypeRadioGroup::SetItemColours(QColor frame, QColor highlight, bool hotTrack) {
  FFrameColour = frame;
  FHighlightColour = highlight;
  FHotTrack = hotTrack;
  // Colours never set are invalid. They are stored, but the style sheet stays as it was, so a new
  // group keeps its native look.
  if (!frame.isValid() || !highlight.isValid()) return;
  QString sheet = QStringLiteral(
                      "QRadioButton::indicator { border: 1px solid %1; border-radius: 6px; "
                      "width: 10px; height: 10px; }"
                      "QRadioButton::indicator:checked { background: %2; }")
                      .arg(frame.name(), highlight.name());
  if (hotTrack) sheet += QStringLiteral("QRadioButton:hover { color: %1; }").arg(highlight.name());
  setStyleSheet(sheet);
}

}  // namespace halyard

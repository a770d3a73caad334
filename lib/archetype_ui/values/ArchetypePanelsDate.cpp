// The date, yes/no and number panels of the archetype editor.
#include "archetype_ui/values/ArchetypePanelsDate.h"

#include <QCheckBox>
#include <QLineEdit>

#include "archetype/ArchetypeGroups.h"
#include "archetype_ui/values/ArchetypeValuePanelSupport.h"
#include "controls_ui/HL7DateEdit.h"
#include "controls_ui/HL7EditControls.h"
#include "controls_ui/HL7MenuButton.h"
#include "hl7/IOBXGen.h"
#include "ocl/OCLIntf.h"

namespace halyard {

namespace {

// Shared by the yes/no combo and the check box; the panel around either still gets
// kValuePanelHeight.
constexpr int kBooleanControlHeight = 21;
// The check box's colours (the frame, the tick, and the box under the mouse).
constexpr QRgb kCheckFrameColour = 0x1C5280;
constexpr QRgb kCheckHighlightColour = 0x21A121;
constexpr QRgb kCheckHotTrackColour = 0xFFC73C;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Dates

TDateArchetypePanel::TDateArchetypePanel(const TArchetypePanelArgs& args)
    : TValueModelPanel(args), FDateControl(new THL7DateEdit(ControlPanel())) {
  SetValuePanelHeights(*this, kValuePanelHeight);
  PlaceValueEditor(*this, *FDateControl, kValueEditorLeft, 0, kValueEditorWidth,
                   kValuePanelHeight);
  FDateControl->setFrame(true);
  FDateControl->setObjectName(QString::fromStdString("eddate" + UniqueControlName()));
  // Qt sends textEdited for the user's own edits and not for setText. The control is taken into
  // the model before the delayed change starts, so whatever reacts to the change finds the new
  // value in FValue.
  connect(FDateControl, &QLineEdit::textEdited, this, [this] {
    TakeControl();
    DelayedChange(FDateControl);
  });
}

// Both the raw text and the HL7 value go to the model, so text that the control can't read as a
// date still reaches it.
void TDateArchetypePanel::ReadControl(TDateValueModel& model) const {
  model.SetEntered(FDateControl->text().toStdString(), FDateControl->HL7DateTime());
}

// The control is filled first and then read back, so the model ends up with the control's own text
// for the value. Taking the control any earlier would read the text it held before.
void TDateArchetypePanel::ShowValue() {
  FDateControl->SetHL7DateTime(FValue.Value());
  TakeControl();
  FValue.ControlShows();
}

// The masks come from the model, so the base call that takes in the element has to run before they
// are passed to the control.
void TDateArchetypePanel::ReadDataElement(TDataElement* elementMetadata) {
  TValueModelPanel::ReadDataElement(elementMetadata);
  FDateControl->SetHL7MaximumMask(FValue.MaximumMask());
  FDateControl->SetHL7MinimumMask(FValue.MinimumMask());
}

// A panel that is not visible gives up its stop in the tab order: NoFocus shuts out both Tab and
// click, StrongFocus brings both back.
void TDateArchetypePanel::VisibilityChanged() {
  TValueModelPanel::VisibilityChanged();
  FDateControl->setFocusPolicy(Visible() ? Qt::StrongFocus : Qt::NoFocus);
}

// ---------------------------------------------------------------------------------------------
// Three-choice yes/no

TBooleanArchetypePanel::TBooleanArchetypePanel(const TArchetypePanelArgs& args)
    : TValueModelPanel(args), FAnswer(new THL7TriBooleanComboBox(ControlPanel())) {
  SetValuePanelHeights(*this, kValuePanelHeight);
  PlaceValueEditor(*this, *FAnswer, kValueEditorLeft, 0, kValueEditorWidth, kBooleanControlHeight);
  // Index -1 selects no entry, so an unanswered question looks different from an answer of no.
  FAnswer->setCurrentIndex(-1);
  // The activated signal comes from the user's choice and not from setCurrentIndex, so ShowValue
  // can move the combo without announcing a change.
  connect(FAnswer, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
    FValue.SetItemIndex(index);
    ValueChanged(FAnswer);
  });
}

void TBooleanArchetypePanel::ShowValue() { FAnswer->setCurrentIndex(FValue.ItemIndex()); }

// ---------------------------------------------------------------------------------------------
// Check box

TBooleanCheckBoxArchetypePanel::TBooleanCheckBoxArchetypePanel(const TArchetypePanelArgs& args)
    : TValueModelPanel(args), FAnswer(new QCheckBox(ControlPanel())) {
  SetValuePanelHeights(*this, kValuePanelHeight);
  PlaceValueEditor(*this, *FAnswer, kValueEditorLeft, 0, kValueEditorWidth, kBooleanControlHeight);
  // Without this attribute Qt need not repaint the box as the mouse enters or leaves it, and the
  // hover rule of the style sheet could show late.
  FAnswer->setAttribute(Qt::WA_Hover);
  // QColor built from a QRgb ignores the alpha byte, so the constants need only six digits; name()
  // turns 0x1C5280 into "#1c5280" for the style sheet.
  FAnswer->setStyleSheet(
      QStringLiteral("QCheckBox::indicator { border: 1px solid %1; width: 11px; height: 11px; }"
                     "QCheckBox::indicator:checked { background: %2; }"
                     "QCheckBox::indicator:hover { border-color: %3; }")
          .arg(QColor(kCheckFrameColour).name(), QColor(kCheckHighlightColour).name(),
               QColor(kCheckHotTrackColour).name()));
  // As with the combo, clicked is sent for the user's click and not for the setChecked in
  // ShowValue.
  connect(FAnswer, &QCheckBox::clicked, this, [this](bool checked) {
    FValue.SetChecked(checked);
    ValueChanged(FAnswer);
  });
}

void TBooleanCheckBoxArchetypePanel::ShowValue() { FAnswer->setChecked(FValue.Checked()); }

// ---------------------------------------------------------------------------------------------
// Integers

TINTArchetypePanel::TINTArchetypePanel(const TArchetypePanelArgs& args)
    : TValueModelPanel(args), FEditBox(new THL7SpinEdit(ControlPanel())) {
  SetValuePanelHeights(*this, kValuePanelHeight);
  PlaceValueEditor(*this, *FEditBox, kValueEditorLeft, 0, kValueEditorWidth, kValuePanelHeight);
  FEditBox->setObjectName(QString::fromStdString("edINT" + UniqueControlName()));
  // The spin edit's own line edit carries the text, blank included.
  QLineEdit* text = FEditBox->findChild<QLineEdit*>();
  // A spin box starts out with a number in its edit. Clearing it keeps an unanswered element apart
  // from one answered with 0.
  text->clear();
  // The text goes to the model as typed and is not held to the limits yet: with a minimum of 10,
  // the "1" on the way to "15" has to be allowed.
  connect(text, &QLineEdit::textEdited, this, [this](const QString& text) {
    FValue.SetText(text.toStdString());
    DelayedChange(FEditBox);
  });
  // Leaving the edit keeps the number the user typed in the element's limits.
  connect(FEditBox, &QAbstractSpinBox::editingFinished, this, [this] {
    // Qt also sends editingFinished when nothing was corrected, so the text before and after is
    // compared. With a maximum of 10, "15" becomes "10", which is shown and announced; "7" stays
    // "7" and ends here.
    const std::string typed = FValue.Text();
    FValue.KeepInLimits();
    if (FValue.Text() == typed) return;
    ShowValue();
    DelayedChange(FEditBox);
  });
}

// Writes to the inner line edit and not through the spin box's number, because a number could not
// show a blank.
void TINTArchetypePanel::ShowValue() {
  FEditBox->findChild<QLineEdit*>()->setText(QString::fromStdString(FValue.Text()));
}

// ---------------------------------------------------------------------------------------------
// Reals

TRealArchetypePanel::TRealArchetypePanel(const TArchetypePanelArgs& args)
    : TValueModelPanel(args), FEditBox(new QLineEdit(ControlPanel())) {
  SetValuePanelHeights(*this, kValuePanelHeight);
  PlaceValueEditor(*this, *FEditBox, kValueEditorLeft, 0, kValueEditorWidth, kValuePanelHeight);
  FEditBox->setObjectName(QString::fromStdString("edREAL" + UniqueControlName()));
  FEditBox->setAlignment(Qt::AlignRight);
  connect(FEditBox, &QLineEdit::textEdited, this, [this](const QString& text) {
    FValue.SetText(text.toStdString());
    DelayedChange(FEditBox);
  });
  // Leaving the edit shows the number by the display format.
  connect(FEditBox, &QLineEdit::editingFinished, this, [this] {
    // A blank edit has no number to format and stays blank.
    if (!FValue.HaveData()) return;
    // Setting the value to itself is what renews the text: "2.5" typed for an element with two
    // decimals comes back as "2.50". Only the look changes, so no change is announced.
    FValue.SetValue(FValue.Value());
    ShowValue();
  });
}

void TRealArchetypePanel::ShowValue() { FEditBox->setText(QString::fromStdString(FValue.Text())); }

}  // namespace halyard

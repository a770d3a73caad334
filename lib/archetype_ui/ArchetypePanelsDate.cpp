// The date, yes/no and number panels of the archetype editor.
#include "archetype_ui/ArchetypePanelsDate.h"

#include <QCheckBox>
#include <QLineEdit>

#include "archetype/ArchetypeGroups.h"
#include "archetype_ui/ArchetypeValuePanelSupport.h"
#include "controls_ui/HL7DateEdit.h"
#include "controls_ui/HL7EditControls.h"
#include "controls_ui/HL7MenuButton.h"
#include "hl7/IOBXGen.h"
#include "ocl/OCLIntf.h"

namespace halyard {

namespace {

// Shared by the three-choice box and the check box; the other editors here take the full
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
    : TDataElementPanel(args), FDateControl(new THL7DateEdit(ControlPanel())) {
  SetValuePanelHeights(*this, kValuePanelHeight);
  PlaceValueEditor(*this, *FDateControl, kValueEditorLeft, 0, kValueEditorWidth,
                   kValuePanelHeight);
  FDateControl->setFrame(true);
  FDateControl->setObjectName(QString::fromStdString("eddate" + UniqueControlName()));
  // Qt emits textEdited for the user's typing and not for setText. The value is taken before
  // DelayedChange is called, so whoever reacts to the change finds FValue up to date.
  connect(FDateControl, &QLineEdit::textEdited, this, [this] {
    TakeControl();
    DelayedChange(FDateControl);
  });
}

// Passes the raw text and the date the control makes of it in one call, so that the two held by
// FValue describe the same content.
void TDateArchetypePanel::TakeControl() {
  FValue.SetEntered(FDateControl->text().toStdString(), FDateControl->HL7DateTime());
}

void TDateArchetypePanel::ShowValue() {
  FDateControl->SetHL7DateTime(FValue.Value());
  // Reads the control back after setting it, so FValue holds the text as the control now shows it.
  TakeControl();
}

void TDateArchetypePanel::ReadDataElement(TDataElement* elementMetadata) {
  TDataElementPanel::ReadDataElement(elementMetadata);
  // The masks below come from FValue, so the data type must be read before the control is given
  // them.
  FValue.ReadDataType(elementMetadata->DomainDataType());
  FDateControl->SetHL7MaximumMask(FValue.MaximumMask());
  FDateControl->SetHL7MinimumMask(FValue.MinimumMask());
}

void TDateArchetypePanel::BuildOwnResult(const TRef<IQDBuildResult>& engine,
                                         const std::string& level) {
  // The control is read again before the question is asked, so the answer rests on what it shows
  // now and not on the last textEdited signal. HaveData and GetOCLValue do the same.
  TakeControl();
  ElementWriteStep(engine, level, FValue.HaveData());
}

bool TDateArchetypePanel::HaveData() {
  TakeControl();
  return FValue.HaveData();
}

TRef<IOCLAny> TDateArchetypePanel::GetOCLValue() {
  TakeControl();
  return FValue.GetOCLValue();
}

void TDateArchetypePanel::SetCalculatedValue(const TRef<IOCLAny>& value) {
  // When FValue reports false, the control is left untouched and keeps what the user sees.
  if (FValue.SetCalculatedValue(value)) ShowValue();
}

void TDateArchetypePanel::VisibilityChanged() {
  TDataElementPanel::VisibilityChanged();
  // NoFocus takes the editor of a hidden panel out of the tab order; StrongFocus gives back focus
  // by both tab and click.
  FDateControl->setFocusPolicy(Visible() ? Qt::StrongFocus : Qt::NoFocus);
}

void TDateArchetypePanel::SetFromOBX(const TRef<IOBX>& obx) {
  if (FValue.SetFromOBX(obx)) ShowValue();
}

// The panels in this file write an OBX in the same three steps: result status, identifier, then
// the value, which FValue writes in its own form.
void TDateArchetypePanel::WriteOBX(const TRef<IOBX>& obx) {
  SetResultStatus(obx);
  WriteValueIdentifier(*this, obx);
  FValue.WriteOBX(obx);
}

// ---------------------------------------------------------------------------------------------
// Three-choice yes/no

TBooleanArchetypePanel::TBooleanArchetypePanel(const TArchetypePanelArgs& args)
    : TDataElementPanel(args), FAnswer(new THL7TriBooleanComboBox(ControlPanel())) {
  SetValuePanelHeights(*this, kValuePanelHeight);
  PlaceValueEditor(*this, *FAnswer, kValueEditorLeft, 0, kValueEditorWidth, kBooleanControlHeight);
  // Index -1 selects nothing, so the panel starts unanswered instead of showing one of the
  // choices.
  FAnswer->setCurrentIndex(-1);
  // Qt emits activated for a choice by the user, even of the item already shown, but not for
  // setCurrentIndex, so ShowValue does not report a change. A choice is complete at once and goes
  // to ValueChanged, while typed text goes through DelayedChange.
  connect(FAnswer, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
    FValue.SetItemIndex(index);
    ValueChanged(FAnswer);
  });
}

// The index passes unchanged between the combo box and FValue in both directions, so the order of
// the box's items must match the indexes FValue uses.
void TBooleanArchetypePanel::ShowValue() { FAnswer->setCurrentIndex(FValue.ItemIndex()); }

void TBooleanArchetypePanel::BuildOwnResult(const TRef<IQDBuildResult>& engine,
                                            const std::string& level) {
  ElementWriteStep(engine, level, FValue.HaveData());
}

bool TBooleanArchetypePanel::HaveData() { return FValue.HaveData(); }

TRef<IOCLAny> TBooleanArchetypePanel::GetOCLValue() { return FValue.GetOCLValue(); }

void TBooleanArchetypePanel::SetCalculatedValue(const TRef<IOCLAny>& value) {
  // The result is not tested here, unlike in the date and number panels: the box is redrawn from
  // FValue in either case.
  FValue.SetCalculatedValue(value);
  ShowValue();
}

void TBooleanArchetypePanel::SetFromOBX(const TRef<IOBX>& obx) {
  if (FValue.SetFromOBX(obx)) ShowValue();
}

void TBooleanArchetypePanel::WriteOBX(const TRef<IOBX>& obx) {
  SetResultStatus(obx);
  WriteValueIdentifier(*this, obx);
  FValue.WriteOBX(obx);
}

// ---------------------------------------------------------------------------------------------
// Check box

TBooleanCheckBoxArchetypePanel::TBooleanCheckBoxArchetypePanel(const TArchetypePanelArgs& args)
    : TDataElementPanel(args), FAnswer(new QCheckBox(ControlPanel())) {
  // The check box was created with the control panel as its parent, so Qt deletes it together with
  // that panel and this class needs no delete.
  SetValuePanelHeights(*this, kValuePanelHeight);
  PlaceValueEditor(*this, *FAnswer, kValueEditorLeft, 0, kValueEditorWidth, kBooleanControlHeight);
  // Makes Qt repaint the box when the mouse enters or leaves it, which the hover rule of the style
  // sheet depends on.
  FAnswer->setAttribute(Qt::WA_Hover);
  // QColor ignores the alpha part of a QRgb, so the constants can be plain 0xRRGGBB values; name()
  // turns 0x21A121 into "#21a121" for the style sheet.
  FAnswer->setStyleSheet(
      QStringLiteral("QCheckBox::indicator { border: 1px solid %1; width: 11px; height: 11px; }"
                     "QCheckBox::indicator:checked { background: %2; }"
                     "QCheckBox::indicator:hover { border-color: %3; }")
          .arg(QColor(kCheckFrameColour).name(), QColor(kCheckHighlightColour).name(),
               QColor(kCheckHotTrackColour).name()));
  // Qt emits clicked for a user's click and not for setChecked, so ShowValue can set the box
  // without reporting a change.
  connect(FAnswer, &QCheckBox::clicked, this, [this](bool checked) {
    FValue.SetChecked(checked);
    ValueChanged(FAnswer);
  });
}

// The box has two states, so it cannot show "not answered" as the three-choice panel does with
// index -1.
void TBooleanCheckBoxArchetypePanel::ShowValue() { FAnswer->setChecked(FValue.Checked()); }

void TBooleanCheckBoxArchetypePanel::ReadDataElement(TDataElement* elementMetadata) {
  TDataElementPanel::ReadDataElement(elementMetadata);
  FValue.ReadDataType(elementMetadata->DomainDataType());
}

void TBooleanCheckBoxArchetypePanel::BuildOwnResult(const TRef<IQDBuildResult>& engine,
                                                    const std::string& level) {
  // The flag is a constant true where the three-choice panel passes HaveData(), so the step is
  // requested in the same way for a ticked and a clear box.
  ElementWriteStep(engine, level, true);
}

bool TBooleanCheckBoxArchetypePanel::HaveData() { return FValue.HaveData(); }

TRef<IOCLAny> TBooleanCheckBoxArchetypePanel::GetOCLValue() { return FValue.GetOCLValue(); }

void TBooleanCheckBoxArchetypePanel::SetCalculatedValue(const TRef<IOCLAny>& value) {
  FValue.SetCalculatedValue(value);
  // Redrawn whether or not the value was accepted, so the tick agrees with FValue afterwards.
  ShowValue();
}

void TBooleanCheckBoxArchetypePanel::SetFromOBX(const TRef<IOBX>& obx) {
  if (FValue.SetFromOBX(obx)) ShowValue();
}

void TBooleanCheckBoxArchetypePanel::WriteOBX(const TRef<IOBX>& obx) {
  SetResultStatus(obx);
  WriteValueIdentifier(*this, obx);
  FValue.WriteOBX(obx);
}

// ---------------------------------------------------------------------------------------------
// Integers

TINTArchetypePanel::TINTArchetypePanel(const TArchetypePanelArgs& args)
    : TDataElementPanel(args), FEditBox(new THL7SpinEdit(ControlPanel())) {
  SetValuePanelHeights(*this, kValuePanelHeight);
  PlaceValueEditor(*this, *FEditBox, kValueEditorLeft, 0, kValueEditorWidth, kValuePanelHeight);
  FEditBox->setObjectName(QString::fromStdString("edINT" + UniqueControlName()));
  // The spin edit's own line edit carries the text, blank included.
  QLineEdit* text = FEditBox->findChild<QLineEdit*>();
  // The text is cleared so that the panel starts blank instead of with a number nobody entered.
  // The spin edit must have a QLineEdit child: findChild gives null without one, and the pointer
  // is used untested here and in ShowValue.
  text->clear();
  // The lambda's parameter hides the outer `text` pointer. The text is stored as typed, a blank or
  // half-typed number included, and what it means as a number is left to FValue.
  connect(text, &QLineEdit::textEdited, this, [this](const QString& text) {
    FValue.SetText(text.toStdString());
    DelayedChange(FEditBox);
  });
}

void TINTArchetypePanel::ShowValue() {
  // Goes to the line edit and not through the spin edit's number, because a number could not
  // express a blank value.
  FEditBox->findChild<QLineEdit*>()->setText(QString::fromStdString(FValue.Text()));
}

void TINTArchetypePanel::ReadDataElement(TDataElement* elementMetadata) {
  TDataElementPanel::ReadDataElement(elementMetadata);
  FValue.ReadDataType(elementMetadata->DomainDataType());
}

void TINTArchetypePanel::BuildOwnResult(const TRef<IQDBuildResult>& engine,
                                        const std::string& level) {
  // The flag is WriteTest() in both number panels, not HaveData() as in the date and three-choice
  // panels.
  ElementWriteStep(engine, level, FValue.WriteTest());
}

bool TINTArchetypePanel::HaveData() { return FValue.HaveData(); }

TRef<IOCLAny> TINTArchetypePanel::GetOCLValue() { return FValue.GetOCLValue(); }

void TINTArchetypePanel::SetCalculatedValue(const TRef<IOCLAny>& value) {
  // The text is replaced when FValue reports true; otherwise what the user typed stays.
  if (FValue.SetCalculatedValue(value)) ShowValue();
}

void TINTArchetypePanel::SetFromOBX(const TRef<IOBX>& obx) {
  if (FValue.SetFromOBX(obx)) ShowValue();
}

void TINTArchetypePanel::WriteOBX(const TRef<IOBX>& obx) {
  SetResultStatus(obx);
  WriteValueIdentifier(*this, obx);
  FValue.WriteOBX(obx);
}

// ---------------------------------------------------------------------------------------------
// Reals

TRealArchetypePanel::TRealArchetypePanel(const TArchetypePanelArgs& args)
    : TDataElementPanel(args), FEditBox(new QLineEdit(ControlPanel())) {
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
    // Qt emits editingFinished on Return and on loss of focus, also when nothing was typed.
    // Without data the text is left as it stands, so a blank edit does not turn into a number.
    if (!FValue.HaveData()) return;
    // Not a no-op: FValue may still hold the text as typed, and setting its own number again makes
    // it form the text anew, which ShowValue then displays. setText emits no textEdited, so this
    // reports no further change.
    FValue.SetValue(FValue.Value());
    ShowValue();
  });
}

void TRealArchetypePanel::ShowValue() { FEditBox->setText(QString::fromStdString(FValue.Text())); }

void TRealArchetypePanel::ReadDataElement(TDataElement* elementMetadata) {
  TDataElementPanel::ReadDataElement(elementMetadata);
  // The base class has read its part of the element first; this adds the data type that FValue
  // needs.
  FValue.ReadDataType(elementMetadata->DomainDataType());
}

void TRealArchetypePanel::BuildOwnResult(const TRef<IQDBuildResult>& engine,
                                         const std::string& level) {
  ElementWriteStep(engine, level, FValue.WriteTest());
}

bool TRealArchetypePanel::HaveData() { return FValue.HaveData(); }

TRef<IOCLAny> TRealArchetypePanel::GetOCLValue() { return FValue.GetOCLValue(); }

void TRealArchetypePanel::SetCalculatedValue(const TRef<IOCLAny>& value) {
  if (FValue.SetCalculatedValue(value)) ShowValue();
}

void TRealArchetypePanel::SetFromOBX(const TRef<IOBX>& obx) {
  // The edit is refreshed when the value was taken from the OBX; on false it keeps its text.
  if (FValue.SetFromOBX(obx)) ShowValue();
}

void TRealArchetypePanel::WriteOBX(const TRef<IOBX>& obx) {
  SetResultStatus(obx);
  WriteValueIdentifier(*this, obx);
  FValue.WriteOBX(obx);
}

}  // namespace halyard

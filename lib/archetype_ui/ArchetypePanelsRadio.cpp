// The radio-button panels of the archetype editor.
#include "archetype_ui/ArchetypePanelsRadio.h"

#include <QColor>
#include <QLineEdit>

#include "archetype_ui/ArchetypeRadioGroup.h"
#include "archetype_ui/ArchetypeValuePanelSupport.h"
#include "controls_ui/HL7DateEdit.h"
#include "hl7/IOBXGen.h"
#include "ocl/OCLIntf.h"
#include "ui/DPIUtil.h"

namespace halyard {

namespace {

// Unscaled, like the heights in the model's layout: ReadDataElement compares the two as they are
// and scales for the screen only when it resizes.
constexpr int kRadioPanelHeight = 41;
constexpr int kRadioDateGap = 10;
// The button frame and the chosen button's colours.
const QColor kRadioFrameColour(28, 81, 128);
const QColor kRadioHighlightColour(33, 161, 33);

}  // namespace

// Builds the group at the width the model's layout gives before a data element has been read;
// ReadDataElement later sets the real captions, columns and size.
TRadioChoiceArchetypePanel::TRadioChoiceArchetypePanel(const TArchetypePanelArgs& args,
                                                       TRadioChoiceKind kind)
    : TDataElementPanel(args), FChoice(kind), FRadioGroup(new TArchetypeRadioGroup(ControlPanel())) {
  SetValuePanelHeights(*this, kRadioPanelHeight);
  const int groupWidth = FChoice.Layout().GroupWidth;
  PlaceValueEditor(*this, *FRadioGroup, kValueEditorLeft, 0, groupWidth, kRadioPanelHeight);
  FRadioGroup->SetItemColours(kRadioFrameColour, kRadioHighlightColour, true);
  FRadioGroup->setObjectName(QString::fromStdString("radiogroup_" + UniqueControlName()));
  // The model takes the new index before ValueChanged runs, so whatever that sets off already
  // reads the new answer through HaveData or GetOCLValue.
  FRadioGroup->OnClick = [this] {
    FChoice.SetItemIndex(FRadioGroup->ItemIndex());
    ValueChanged(FRadioGroup);
  };
  // An ordinal choice has no date. FDateControl stays null from here on, which is why TakeDate,
  // ShowChoice and SetFromOBX test it before use.
  if (kind == TRadioChoiceKind::rcOrdinal) return;
  FDateControl = new THL7DateEdit(ControlPanel());
  PlaceValueEditor(*this, *FDateControl, kValueEditorLeft + groupWidth + kRadioDateGap, 0,
                   kValueEditorWidth, kValuePanelHeight);
  FDateControl->setFrame(true);
  FDateControl->setObjectName(QString::fromStdString("eddate" + UniqueControlName()));
  // The two masks bound the precision: a year alone, such as 2024, is the least and a date with
  // its hour, such as 2024031514, the most.
  FDateControl->SetHL7MaximumMask("YYYYMMDDHH");
  FDateControl->SetHL7MinimumMask("YYYY");
  // Qt emits textEdited for the user's typing but not for setText, so text set by code does not
  // come back through here as a change.
  connect(FDateControl, &QLineEdit::textEdited, this, [this] {
    TakeDate();
    ValueChanged(FDateControl);
  });
}

void TRadioChoiceArchetypePanel::TakeDate() {
  if (FDateControl) FChoice.SetDateValue(FDateControl->HL7DateTime());
}

// Carries the model to the widgets, the opposite way to TakeDate. The model decides whether the
// date is shown, so call this after each change made to the model from outside the controls.
void TRadioChoiceArchetypePanel::ShowChoice() {
  FRadioGroup->SetItemIndex(FChoice.ItemIndex());
  if (FDateControl) FDateControl->setVisible(FChoice.DateShown());
}

// The model must read the element before its layout is used, since captions, columns and sizes are
// taken from it afterwards.
void TRadioChoiceArchetypePanel::ReadDataElement(TDataElement* elementMetadata) {
  TDataElementPanel::ReadDataElement(elementMetadata);
  FChoice.ReadDataElement(elementMetadata);
  const TRadioLayout& layout = FChoice.Layout();
  const TDPIUtil& dpi = DPIUtil();
  FRadioGroup->SetItems(FChoice.Captions(), layout.Columns);
  FRadioGroup->resize(dpi.ScaleInt(layout.GroupWidth), dpi.ScaleInt(layout.GroupHeight));
  QWidget* controlPanel = ControlPanel();
  controlPanel->resize(controlPanel->width(), dpi.ScaleInt(layout.ControlPanelHeight));
  // A layout that keeps the constructor's height of 41 needs no new outer size; another height has
  // to be passed on to the panel around it.
  if (layout.ControlPanelHeight != kRadioPanelHeight) UpdateSizeFromChild();
  ShowChoice();
}

void TRadioChoiceArchetypePanel::BuildOwnResult(const TRef<IQDBuildResult>& engine,
                                                const std::string& level) {
  // Takes the date once more, as the typing handler does not see text that reached the control by
  // other means. WriteTest and WriteDate then work on what the control holds now.
  TakeDate();
  // No OBX comes back when the element is not to be written, and then the date is not written
  // either.
  if (TRef<IOBX> obx = ElementWriteStep(engine, level, FChoice.WriteTest()))
    FChoice.WriteDate(obx);
}

bool TRadioChoiceArchetypePanel::HaveData() { return FChoice.HaveData(); }

bool TRadioChoiceArchetypePanel::ShowsAssumedValue() { return FChoice.ShowsAssumedValue(); }

TRef<IOCLAny> TRadioChoiceArchetypePanel::GetOCLValue() { return FChoice.GetOCLValue(); }

void TRadioChoiceArchetypePanel::SetCalculatedValue(const TRef<IOCLAny>& value) {
  FChoice.SetCalculatedValue(value);
  ShowChoice();
}

void TRadioChoiceArchetypePanel::VisibilityChanged() {
  TDataElementPanel::VisibilityChanged();
  // A hidden group is taken out of the tab order and a visible one put back; the ordinal group
  // keeps the focus policy it has.
  if (FChoice.Kind() != TRadioChoiceKind::rcOrdinal)
    FRadioGroup->setFocusPolicy(Visible() ? Qt::TabFocus : Qt::NoFocus);
}

void TRadioChoiceArchetypePanel::SetFromOBX(const TRef<IOBX>& obx) {
  FChoice.SetFromOBX(obx);
  ShowChoice();
  // A received date that the control cannot show is dropped from the model as well, so that the
  // model does not hold a date the user cannot see. The chosen answer stays.
  if (FDateControl && !FChoice.DateValue().empty() &&
      !ShowDateOrLog(*FDateControl, FChoice.DateValue(), DateLogContext()))
    FChoice.SetDateValue("");
}

void TRadioChoiceArchetypePanel::WriteOBX(const TRef<IOBX>& obx) {
  SetResultStatus(obx);
  WriteValueIdentifier(*this, obx);
  FChoice.WriteOBX(obx);
}

}  // namespace halyard

// The radio-button panels of the archetype editor.
#include "archetype_ui/values/ArchetypePanelsRadio.h"

#include <QColor>
#include <QLineEdit>

#include "archetype_ui/values/ArchetypeRadioGroup.h"
#include "archetype_ui/values/ArchetypeValuePanelSupport.h"
#include "controls_ui/HL7DateEdit.h"
#include "hl7/IOBXGen.h"
#include "ocl/OCLIntf.h"
#include "ui/DPIUtil.h"

namespace halyard {

namespace {

constexpr int kRadioPanelHeight = 41;
constexpr int kRadioDateGap = 10;
// The button frame and the chosen button's colours.
const QColor kRadioFrameColour(28, 81, 128);
const QColor kRadioHighlightColour(33, 161, 33);

}  // namespace

TRadioChoiceArchetypePanel::TRadioChoiceArchetypePanel(const TArchetypePanelArgs& args,
                                                       TRadioChoiceKind kind)
    : TValueModelPanel(args, kind), FRadioGroup(new TArchetypeRadioGroup(ControlPanel())) {
  SetValuePanelHeights(*this, kRadioPanelHeight);
  const int groupWidth = FValue.Layout().GroupWidth;
  PlaceValueEditor(*this, *FRadioGroup, kValueEditorLeft, 0, groupWidth, kRadioPanelHeight);
  FRadioGroup->SetItemColours(kRadioFrameColour, kRadioHighlightColour, true);
  FRadioGroup->setObjectName(QString::fromStdString("radiogroup_" + UniqueControlName()));
  FRadioGroup->OnClick = [this] {
    // The model takes the index before the change is announced; in the other order listeners would
    // still read the previous answer.
    FValue.SetItemIndex(FRadioGroup->ItemIndex());
    ValueChanged(FRadioGroup);
  };
  // An ordinal panel ends here with FDateControl still null, which is why the methods below test
  // it before use.
  if (kind == TRadioChoiceKind::rcOrdinal) return;
  FDateControl = AddObservationDateEdit(*this, kValueEditorLeft + groupWidth + kRadioDateGap, [this] {
    TakeControl();
    ValueChanged(FDateControl);
  });
}

// Only the date is read here, since a clicked button has already reached the model through
// OnClick.
void TRadioChoiceArchetypePanel::ReadControl(TRadioChoiceModel& model) const {
  if (FDateControl) model.SetDateValue(FDateControl->HL7DateTime());
}

void TRadioChoiceArchetypePanel::ShowValue() {
  const std::vector<std::string> captions = FValue.Captions();
  // A changed number of answers triggers the layout; other refreshes go straight to the selection
  // below.
  if (FRadioGroup->Count() != static_cast<int>(captions.size())) {
    const TRadioLayout& layout = FValue.Layout();
    const TDPIUtil& dpi = DPIUtil();
    FRadioGroup->SetItems(captions, layout.Columns);
    FRadioGroup->resize(dpi.ScaleInt(layout.GroupWidth), dpi.ScaleInt(layout.GroupHeight));
    QWidget* controlPanel = ControlPanel();
    controlPanel->resize(controlPanel->width(), dpi.ScaleInt(layout.ControlPanelHeight));
    // The constructor already set a height of 41, so a layout of 41 needs no refit, while one of,
    // say, 60 does.
    if (layout.ControlPanelHeight != kRadioPanelHeight) UpdateSizeFromChild();
  }
  // Comes after any rebuild, because an index has meaning only for the buttons now in the group.
  FRadioGroup->SetItemIndex(FValue.ItemIndex());
  if (FDateControl) FDateControl->setVisible(FValue.DateShown());
}

void TRadioChoiceArchetypePanel::BuildOwnResult(const TRef<IQDBuildResult>& engine,
                                                const std::string& level) {
  // The date is written from the model passed in, not from FValue, so it follows whichever model
  // BuildModelOBX uses.
  BuildModelOBX(engine, level, [](const TRef<IOBX>& obx, const TRadioChoiceModel& model) {
    model.WriteDate(obx);
  });
}

bool TRadioChoiceArchetypePanel::ShowsAssumedValue() {
  return AsShown().ShowsAssumedValue();
}

void TRadioChoiceArchetypePanel::VisibilityChanged() {
  TValueModelPanel::VisibilityChanged();
  // Buttons of the other kinds leave the tab order while the panel is hidden; an ordinal group
  // keeps the policy it was created with.
  if (FValue.Kind() != TRadioChoiceKind::rcOrdinal)
    FRadioGroup->setFocusPolicy(Visible() ? Qt::TabFocus : Qt::NoFocus);
}

void TRadioChoiceArchetypePanel::SetFromOBX(const TRef<IOBX>& obx) {
  TValueModelPanel::SetFromOBX(obx);
  // The model may hold a received date that the control cannot show. It is then emptied in the
  // model too, or a date the user never saw could be written out later.
  if (FDateControl && !FValue.DateValue().empty() &&
      !ShowDateOrLog(*FDateControl, FValue.DateValue(), DateLogContext()))
    FValue.SetDateValue("");
}

}  // namespace halyard

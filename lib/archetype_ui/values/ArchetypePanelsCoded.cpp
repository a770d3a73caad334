// The coded panels of the archetype editor.
#include "archetype_ui/values/ArchetypePanelsCoded.h"

#include <QLineEdit>
#include <optional>

#include "archetype/ArchetypeGroups.h"
#include "archetype/ConstraintsMedia.h"
#include "archetype_ui/editor/HL7FromArchetype.h"
#include "archetype_ui/values/ArchetypeValueHelpers.h"
#include "archetype_ui/values/ArchetypeValuePanelSupport.h"
#include "archetype_ui/values/ebHL7Series.h"
#include "controls_ui/HL7CodedComboBoxes.h"
#include "controls_ui/HL7DateEdit.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBXGen.h"
#include "iso21090/IsoTypesGen.h"
#include "iso21090/isoMoney.h"
#include "iso21090/iso_21090_datatypesImpl.h"
#include "ocl/OCLIntf.h"
#include "terminology_ui/SnomedControl.h"
#include "terminology_ui/SnomedLookupCombo.h"
#include "ui/DPIUtil.h"
#include "vmr/VmrHL7ToISO.h"
#include "vmr/VmrISOToHL7.h"

namespace halyard {

namespace {

constexpr int kCodeComboWidth = 250;
constexpr int kCodedTextHeight = 28;
constexpr int kCodedTextLookupLeft = 50;
constexpr int kCodedTextLookupWidth = 300;
constexpr int kCodedTextComboWidth = 260;
constexpr int kCodedTextGap = 10;
constexpr int kSnomedDateGap = 10;
constexpr int kSeriesWidth = 400;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Coded ordinal

TCodedOrdinalArchetypePanel::TCodedOrdinalArchetypePanel(const TArchetypePanelArgs& args)
    : TValueModelPanel(args), FCEList(new THL7CEComboBox(ControlPanel())) {
  SetValuePanelHeights(*this, kValuePanelHeight);
  PlaceValueEditor(*this, *FCEList, kValueEditorLeft, 0, kCodeComboWidth, kValuePanelHeight);
  FCEList->setObjectName(QString::fromStdString("ceList" + UniqueControlName()));
  connect(FCEList, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
    FValue.SetItemIndex(index);
    ValueChanged(FCEList);
  });
}

void TCodedOrdinalArchetypePanel::ShowValue() {
  if (FCEList->count() != FValue.Count()) FCEList->SetCEItems(FValue.Items());
  FCEList->setCurrentIndex(FValue.ItemIndex());
}

// ---------------------------------------------------------------------------------------------
// Coded ordinal by day

TCodedOrdinalByDayArchetypePanel::TCodedOrdinalByDayArchetypePanel(const TArchetypePanelArgs& args)
    : TDataElementPanel(args), FEdit(new THL7Series(ControlPanel())) {
  SetValuePanelHeights(*this, kValuePanelHeight);
  PlaceValueEditor(*this, *FEdit, kValueEditorLeft, 0, kSeriesWidth, kValuePanelHeight);
  FEdit->BeginUpdate();
  FEdit->SetMax(10);
  FEdit->SetMin(0);
  FEdit->SetFieldCount(7);
  FEdit->EndUpdate();
  FEdit->SetOnChange([this](THL7Series*) { DelayedChange(FEdit); });
}

void TCodedOrdinalByDayArchetypePanel::ReadDataElement(TDataElement* elementMetadata) {
  TDataElementPanel::ReadDataElement(elementMetadata);
  FORD = dynamic_cast<TOrdinalDayData*>(elementMetadata->DomainDataType());
  if (!FORD) return;
  FEdit->BeginUpdate();
  FEdit->SetMax(FORD->Max());
  FEdit->SetMin(FORD->Min());
  FEdit->SetFieldCount(FORD->DayCount());
  FEdit->EndUpdate();
}

void TCodedOrdinalByDayArchetypePanel::BuildOwnResult(const TRef<IQDBuildResult>& engine,
                                                      const std::string& level) {
  ElementWriteStep(engine, level, HaveData());
}

bool TCodedOrdinalByDayArchetypePanel::HaveData() { return FEdit->Total() != -1; }

TRef<IOCLAny> TCodedOrdinalByDayArchetypePanel::GetOCLValue() {
  if (FEdit->asString().empty()) return NullOrdinalOCLValue();
  return TRef<IOCLAny>(HL7_CE_To_ISO_CO(FEdit->asCE()).get());
}

void TCodedOrdinalByDayArchetypePanel::SetCalculatedValue(const TRef<IOCLAny>& value) {
  if (TRef<ICO> ordinal = Supports<ICO>(value)) FEdit->SetasString(ISO_CO_To_HL7_CE(ordinal)->GetText());
}

void TCodedOrdinalByDayArchetypePanel::SetFromOBX(const TRef<IOBX>& obx) {
  if (obx->GetValue_Type() == "CE") {
    if (TRef<IHL7CE> received = FirstOBXValueCE(obx)) FEdit->SetasString(received->GetText());
  }
}

void TCodedOrdinalByDayArchetypePanel::WriteOBX(const TRef<IOBX>& obx) {
  SetResultStatus(obx);
  WriteValueIdentifier(*this, obx);
  AssignCE(FEdit->asCE(), WriteOBXCE(obx), THL7Version::hl7v_unknown);
}

// ---------------------------------------------------------------------------------------------
// Simple SNOMED CT concept

TSimpleSnomedArchetypePanel::TSimpleSnomedArchetypePanel(const TArchetypePanelArgs& args)
    : TValueModelPanel(args),
      FSnomedLookup(new TebSnomedSelectionCombo(ControlPanel())) {
  SetValuePanelHeights(*this, kValuePanelHeight);
  PlaceValueEditor(*this, *FSnomedLookup, kValueEditorLeft, 0, kCodeComboWidth, kValuePanelHeight);
  FSnomedLookup->setObjectName(QString::fromStdString("lb" + UniqueControlName()));
  FSnomedLookup->OnNewConcept = [this](QObject*) {
    TakeControl();
    ValueChanged(FSnomedLookup);
  };
  FDateControl = AddObservationDateEdit(*this, kValueEditorLeft + kCodeComboWidth + kSnomedDateGap,
                                        [this] {
                                          TakeControl();
                                          ValueChanged(FDateControl);
                                        });
}

void TSimpleSnomedArchetypePanel::ReadControl(TSimpleSnomedModel& model) const {
  model.SetConcept(FSnomedLookup->SelectedConcept());
  model.SetDateValue(FDateControl->HL7DateTime());
}

void TSimpleSnomedArchetypePanel::ShowValue() {
  FSnomedLookup->SetProcedureCode(FValue.ProceduresOnly());
  if (FValue.HasConcept()) FSnomedLookup->SetNewCE(FValue.Concept());
  FDateControl->setVisible(FValue.DateShown());
}

void TSimpleSnomedArchetypePanel::BuildOwnResult(const TRef<IQDBuildResult>& engine,
                                                 const std::string& level) {
  BuildModelOBX(engine, level, [](const TRef<IOBX>& obx, const TSimpleSnomedModel& model) {
    model.WriteDate(obx);
  });
}

bool TSimpleSnomedArchetypePanel::ShowsAssumedValue() {
  return AsShown().ShowsAssumedValue();
}

void TSimpleSnomedArchetypePanel::SetFromOBX(const TRef<IOBX>& obx) {
  TValueModelPanel::SetFromOBX(obx);
  if (!FValue.DateValue().empty() &&
      !ShowDateOrLog(*FDateControl, FValue.DateValue(), "TSimpleSnomedArchetypePanel.SetFromOBX"))
    FValue.SetDateValue("");
}

// ---------------------------------------------------------------------------------------------
// Coded text group

TCodedTextArchetypePanel::TCodedTextArchetypePanel(const TArchetypePanelArgs& args)
    : TDataGroupBasePanel(args),
      FCEList(new THL7CEComboBox(ControlPanel())),
      FNameCode(new TSnomedLookupCombo(ControlPanel())) {
  SetValuePanelHeights(*this, kCodedTextHeight);
  PlaceValueEditor(*this, *FNameCode, kCodedTextLookupLeft, 0, kCodedTextLookupWidth,
                   kValuePanelHeight);
  FNameCode->setObjectName(QString::fromStdString("lb" + UniqueControlName()));
  FNameCode->SetSearchMode(TsncSearchMode::smSearch);
  FNameCode->SetTopLevelConcept(TsmTopLevelConcept::tlClinicalFinding);
  PlaceValueEditor(*this, *FCEList, kValueEditorLeft, 0, kCodedTextComboWidth, kValuePanelHeight);
  FCEList->setObjectName(QString::fromStdString("ceList" + UniqueControlName()));
}

void TCodedTextArchetypePanel::ReadControls(TCodedTextModel& coded) const {
  coded.SetCodeIndex(FCEList->currentIndex());
  coded.SetConcept(FNameCode->SelectedConcept());
}

TCodedTextModel TCodedTextArchetypePanel::AsShown() const {
  TCodedTextModel shown = FCoded;
  ReadControls(shown);
  return shown;
}

void TCodedTextArchetypePanel::ReadDataGroup(TDataGroup* groupMetadata) {
  TDataGroupBasePanel::ReadDataGroup(groupMetadata);
  const TDPIUtil& dpi = DPIUtil();
  const int left = dpi.ScaleInt(2 * Level() + kCodedTextLookupLeft);
  FNameCode->setGeometry(left, FNameCode->y(),
                         std::max(0, FCEList->x() - dpi.ScaleInt(kCodedTextGap) - left),
                         FNameCode->height());
  if (groupMetadata->Count() > 0) {
    if (auto* element = dynamic_cast<TDataElement*>(groupMetadata->DataItem(0)))
      ReadDataElement(element);
  }
}

void TCodedTextArchetypePanel::ReadDataElement(TDataElement* elementMetadata) {
  FCoded.ReadDataElement(elementMetadata);
  FCEList->SetCEItems(FCoded.Codes());
  FCEList->setCurrentIndex(-1);
}

bool TCodedTextArchetypePanel::HaveData() {
  return AsShown().HaveData();
}

void TCodedTextArchetypePanel::FillOBX(const TRef<IOBX>& obx, const TCodedTextModel& coded) {
  WriteValueIdentifier(*this, obx);
  coded.WriteOBX(obx);
}

void TCodedTextArchetypePanel::BuildOwnResult(const TRef<IQDBuildResult>& engine,
                                              const std::string& level) {
  // Save's build takes the controls in; a reading writes a copy read from them.
  std::optional<TCodedTextModel> shown;
  if (BuildReadsAsShown(engine)) {
    shown.emplace(AsShown());
  } else {
    ReadControls(FCoded);
  }
  const TCodedTextModel& coded = shown ? *shown : FCoded;
  WriteValueOBX(*this, engine, level, coded.HaveData(),
                [this, &coded](const TRef<IOBX>& obx) { FillOBX(obx, coded); });
}

}  // namespace halyard

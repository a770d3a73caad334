/*
 * Edits one data element as rich text and carries it between the editor, its OBX and the rules.
 * The user's edits mark the HL7 data as changed and start a delayed change, while the editor's
 * height requests resize the strip around it. SetFromOBX brings text in, WriteOBX sends it out,
 * and GetOCLValue and SetCalculatedValue serve the rules. The editor model's UserEdited flag ties
 * these together: receiving an OBX resets it, and an undefined rule result empties the editor only
 * while it is unset.
 */
#include "archetype_ui/values/ArchetypePanelsFreeText.h"

#include <QResizeEvent>

#include "archetype/ArchetypeConstraint.h"
#include "archetype/ArchetypeGroups.h"
#include "archetype_ui/editor/ArchetypeUIController.h"
#include "archetype_ui/editor/HL7FromArchetype.h"
#include "archetype_ui/values/ArchetypeValueHelpers.h"
#include "archetype_ui/values/ArchetypeValueSteps.h"
#include "ocl/OCLIntf.h"
#include "ocl/ebOCLString.h"

namespace halyard {

namespace {

constexpr int kFreeTextPanelHeight = 24;
constexpr int kFreeTextEditorTop = 2;
constexpr int kFreeTextEditorHeight = 21;
constexpr int kFreeTextRightMargin = 4;
constexpr int kFreeTextStripExtra = 15;

}  // namespace

TFreeTextArchetypePanel::TFreeTextArchetypePanel(const TArchetypePanelArgs& args)
    : TDataElementPanel(args), FEditBox(new TFreeTextEditor(ControlPanel(), UniqueControlName())) {
  SetValuePanelHeights(*this, kFreeTextPanelHeight);
  // The height is set before PlaceEditor, which keeps whatever height the editor has.
  FEditBox->resize(FEditBox->width(), ValuePanelScaled(kFreeTextEditorHeight));
  PlaceEditor();
  FEditBox->show();
  FitValuePanel(*this);
  FEditBox->OnUserChange = [this] {
    SetHL7DataChanged(true);
    DelayedChange(FEditBox);
  };
  FEditBox->OnHeightRequest = [this](int height) { HeightRequested(height); };
  FBoxedEditorMediator = new TBoxedEditorMediator(FEditBox);
}

TFreeTextArchetypePanel::~TFreeTextArchetypePanel() = default;

void TFreeTextArchetypePanel::PlaceEditor() {
  // The editor fills the strip up to the right margin but never gets narrower than the standard
  // editor width.
  const int left = ValuePanelScaled(kValueEditorLeft);
  const int width = std::max(ControlPanel()->width() - left - ValuePanelScaled(kFreeTextRightMargin),
                             ValuePanelScaled(kValueEditorWidth));
  FEditBox->setGeometry(left, ValuePanelScaled(kFreeTextEditorTop), width, FEditBox->height());
}

void TFreeTextArchetypePanel::resizeEvent(QResizeEvent* event) {
  TDataElementPanel::resizeEvent(event);
  PlaceEditor();
}

void TFreeTextArchetypePanel::HeightRequested(int height) {
  // A request below the one-line height is dropped, not rounded up, so the editor keeps its
  // present height. Returning before BeginUpdate keeps the update calls paired.
  if (height < ValuePanelScaled(kFreeTextEditorHeight)) return;
  Controller()->BeginUpdate();
  FEditBox->resize(FEditBox->width(), height);
  SetValueStripHeights(*this, height + ValuePanelScaled(kFreeTextStripExtra) + 2,
                  height + ValuePanelScaled(kFreeTextStripExtra));
  UpdateSizeFromChild();
  Controller()->EndUpdate();
}

bool TFreeTextArchetypePanel::HaveData() { return !FEditBox->toPlainText().trimmed().isEmpty(); }

TRef<IOCLAny> TFreeTextArchetypePanel::GetOCLValue() {
  if (!HaveData()) {
    auto empty = MakeRef<TOCLString>();
    empty->SetException("null string");
    return TRef<IOCLAny>(empty.get());
  }
  return TRef<IOCLAny>(TOCLString::CreateValued(FEditBox->HL7FreeText()).get());
}

void TFreeTextArchetypePanel::BuildOwnResult(const TRef<IQDBuildResult>& engine, const std::string& level) {
  // This test does not trim, unlike HaveData: an editor holding only spaces has text to write but
  // is empty to the rules.
  ElementWriteStep(engine, level, !FEditBox->toPlainText().isEmpty());
}

void TFreeTextArchetypePanel::WriteOBX(const TRef<IOBX>& obx) {
  WriteValueIdentifier(*this, obx);
  obx->SetAbnormal_Flags(0, "");
  obx->SetObserv_Results_Status(ResultStatus());
  // Trailing line ends go before the type is chosen, so they have no say in it.
  const std::string text = StripTrailingLineEnds(FEditBox->HL7FreeText());
  TDataElement* element = DataElement();
  const THL7Datatypes types =
      element && element->DomainDataType() ? element->DomainDataType()->HL7Datatypes() : THL7Datatypes{};
  WriteOBXText(obx, FreeTextValueType(types, text), text);
}

void TFreeTextArchetypePanel::SetFromOBX(const TRef<IOBX>& obx) {
  const std::string type = obx->GetValue_Type();
  if (type == "FT" || type == "ST") {
    TDataElement* element = DataElement();
    FEditBox->ReceiveText(FirstOBXValueText(obx), element && element->OnInitialize().Valid());
  }
  // Reset last, and for other value types too, so received text does not count as the user's own.
  FEditBox->Model().UserEdited = false;
}

void TFreeTextArchetypePanel::SetCalculatedValue(const TRef<IOCLAny>& value) {
  if (!value || value->unDefined()) {
    if (!FEditBox->Model().UserEdited) FEditBox->ClearByPanel();
    return;
  }
  // A defined result reaches the editor even after the user has edited; one that is not a string
  // is ignored.
  if (TRef<IOCLString> text = Supports<IOCLString>(value)) FEditBox->RuleText(text->GetasString());
}

}  // namespace halyard

/*
 * Connects a quantity editor, or a plain duration label, to one archetype element and to the OBX
 * that carries its value. The quantity panel keeps no value of its own: reading, clearing,
 * calculating and writing go to the model inside the editor, and ShowModel must follow a change
 * made from outside so that the controls catch up. User input travels the other way, through the
 * editor's callbacks into ValueChanged. An element rule can supply the reference range. The
 * duration panel shows text worked out from its constraint and writes that same text out.
 */
#include "archetype_ui/values/ArchetypePanelsQuantity.h"

#include "archetype/ArchetypeConstraint.h"
#include "archetype/ArchetypeGroups.h"
#include "archetype/ConstraintsNumeric.h"
#include "archetype_ui/editor/HL7FromArchetype.h"
#include "archetype_ui/values/ArchetypeValueHelpers.h"
#include "archetype_ui/values/ArchetypeValueSteps.h"
#include "controls_ui/HL7EditControls.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/UserMessages.h"
#include "core/ebCommon.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebStatusIntf.h"
#include "hl7/util/HL7UtilDisplay.h"
#include "ocl/OCLIntf.h"
#include "ui/ClientErrHnd.h"
#include "vmr/GelloDebug.h"

namespace halyard {

namespace {

void PostOriginalValue(TArchetypePanel& panel, const std::string& originalValue) {
  try {
    if (TRef<IStatusManager> status = Framework()->StatusManager()) {
      const std::string name = CEToDisplayText(panel.DataIdentifier(), false, false);
      status->SetStatusText(name + " original value = " + originalValue, kOriginalValueStatusCode);
    }
  } catch (...) {
    PassOnOutOfMemory();
    // The status line is a courtesy; the panel goes on without it.
  }
}

}  // namespace

TPQArchetypePanel::TPQArchetypePanel(const TArchetypePanelArgs& args)
    : TDataElementPanel(args), FEditor(new TQuantityEditor(ControlPanel(), UniqueControlName())) {
  SetValuePanelHeights(*this, kValuePanelHeight);
  FEditor->move(ValuePanelScaled(kValueEditorLeft), 0);
  FEditor->show();
  FitValuePanel(*this);
  // Typing goes through DelayedChange, while a unit pick is a finished choice and is reported at
  // once.
  FEditor->OnTyped = [this] { DelayedChange(FEditor); };
  FEditor->OnUnitChanged = [this] { ValueChanged(FEditor); };
  FEditor->OnShowOriginal = [this](const std::string& original) { PostOriginalValue(*this, original); };
  // More decimals than the archetype keeps are refused where they are typed: the form would
  // show the number rounded and keep and send it as typed.
  FEditor->OnLeft = [this] {
    // An empty refusal means the decimals are accepted. Otherwise the panel is marked before the
    // message box opens, so the state is already set while the user reads it.
    const std::string refusal = Quantity().DecimalsRefusal(IdentifierCaption());
    if (refusal.empty()) return;
    UpdateEditState(TValidationState::vsValidation);
    ShowMessageBox(TMsgDlgType::mtInformation, refusal);
  };
}

void TPQArchetypePanel::ReadDataElement(TDataElement* elementMetadata) {
  TDataElementPanel::ReadDataElement(elementMetadata);
  auto* quantity = dynamic_cast<TQuantityData*>(elementMetadata->DomainDataType());
  // The cast gives null for an element of another domain type, and that null is passed on. The
  // last argument tells the model whether the element has a rule that works out its range.
  Quantity().ReadQuantity(quantity, elementMetadata, elementMetadata->OnCalcReferenceRange().Valid());
  FEditor->ShowModel();
}

bool TPQArchetypePanel::HaveData() { return Quantity().HaveData(); }

void TPQArchetypePanel::ValueChanged(QObject* sender) {
  // While DataChanging is set the change is not counted as the user's, but the base is told in
  // both cases.
  if (!DataChanging()) Quantity().UserChanged();
  TDataElementPanel::ValueChanged(sender);
}

void TPQArchetypePanel::Clear() {
  Quantity().Clear();
  FEditor->ShowModel();
}

TRef<IOCLAny> TPQArchetypePanel::GetOCLValue() { return Quantity().GetOCLValue(); }

void TPQArchetypePanel::SetCalculatedValue(const TRef<IOCLAny>& value) {
  // Set before the value is handed over, so that the model knows whether an element stands behind
  // the panel when it takes the value.
  Quantity().HasElement = DataElement() != nullptr;
  Quantity().SetCalculatedValue(value);
  FEditor->ShowModel();
}

void TPQArchetypePanel::SetFromOBX(const TRef<IOBX>& obx) {
  Quantity().SetFromOBX(obx);
  FEditor->ShowModel();
}

void TPQArchetypePanel::WriteOBX(const TRef<IOBX>& obx) {
  WriteValueIdentifier(*this, obx);
  obx->SetObserv_Results_Status(ResultStatus());
  Quantity().WriteOBX(obx);
}

void TPQArchetypePanel::BuildOwnResult(const TRef<IQDBuildResult>& engine, const std::string& level) {
  // The model decides through WillWrite whether there is something to write. The step may yield no
  // OBX, hence the test before the alternate text is set.
  TRef<IOBX> obx = ElementWriteStep(engine, level, Quantity().WillWrite());
  TDataElement* element = DataElement();
  if (obx && engine->GetUseFullPath() && element && !element->ArchetypeID().empty())
    obx->GetObservation_Identifier()->SetAlternateText(element->Term());
}

void TPQArchetypePanel::Validate(TebErrorHandler* errors) {
  TDataElementPanel::Validate(errors);
  // A hidden panel adds no message of its own, though the base check has already run. An empty
  // message from the model means the quantity is acceptable.
  if (!Visible() || !errors) return;
  const std::string message = Quantity().ValidationError(IdentifierCaption());
  if (message.empty()) return;
  errors->Add(message, etValidation);
  UpdateEditState(TValidationState::vsValidation);
}

// Returns at once without an element or a valid rule, so callers need not check first. Only a
// string answer changes the range; an answer of another type leaves the old one on show. The debug
// entry is opened outside the try because both handlers add to it.
void TPQArchetypePanel::RunReferenceRangeRule() {
  TDataElement* element = DataElement();
  if (!element || !element->OnCalcReferenceRange().Valid()) return;
  TConstraint& rule = element->OnCalcReferenceRange();
  const std::intptr_t logID = OpenDebugEntry(
      HL7_v2_VMR_V1::GelloEventSuffix(HL7_v2_VMR_V1::TGelloEventType::gtReferenceRange), rule.SourceText());
  try {
    TRef<IOCLAny> value = RunElementRule(*this, rule, logID);
    if (TRef<IOCLString> text = Supports<IOCLString>(value)) {
      Quantity().ReferenceRange = text->GetasString();
      FEditor->ShowModel();
    }
  } catch (const Exception& e) {
    // The edit keeps its range.
    AddToDebugEntry(logID, e.ClassName() + ":" + e.what());
  } catch (const std::exception& e) {
    // std::bad_alloc is a std::exception too, so it is sorted out first and is not logged as a
    // failure of the rule.
    PassOnOutOfMemory(e);
    AddToDebugEntry(logID, std::string("Exception:") + e.what());
  }
}

void TPQArchetypePanel::Recalculate(bool trace) {
  // Tracing affects the log alone: the rule below runs whether or not trace is set. At log level 2
  // nothing is sent, at level 3 the message is.
  if (trace && DataElement())
    if (TRef<IebLog> log = FrameworkLog())
      if (log->LogLevel() > 2)
        log->SendString(3, "About to execute any Reference Range Code for PQ panel " + DataElement()->LocalCode(), "");
  RunReferenceRangeRule();
}

void TPQArchetypePanel::InitialiseValue() {
  // Runs ahead of the base call, so the range is in place before the base initialises the value.
  if (!DataChanging() && Visible() && !Initialised()) RunReferenceRangeRule();
  TDataElementPanel::InitialiseValue();
}

void TPQArchetypePanel::VisibilityChanged() {
  TDataElementPanel::VisibilityChanged();
  FEditor->EditBox()->setFocusPolicy(Visible() ? Qt::StrongFocus : Qt::NoFocus);
  // InitialiseValue skips the rule for a hidden panel, so it has to run when the panel is shown.
  if (Visible()) RunReferenceRangeRule();
}

// ---------------------------------------------------------------------------------------------

TDurationArchetypePanel::TDurationArchetypePanel(const TArchetypePanelArgs& args)
    : TDataElementPanel(args), FDisplayLabel(NewTextLabel(ControlPanel())) {
  SetValueStripHeights(*this, ValuePanelScaled(21), ValuePanelScaled(kValuePanelHeight));
  FDisplayLabel->move(ValuePanelScaled(kValueEditorLeft), ValuePanelScaled(5));
  FDisplayLabel->setStyleSheet(QStringLiteral("color: blue"));
  FDisplayLabel->show();
  FitValuePanel(*this);
}

void TDurationArchetypePanel::ReadDataElement(TDataElement* elementMetadata) {
  TDataElementPanel::ReadDataElement(elementMetadata);
  bool clearCaption = false;
  // The helper reports through clearCaption whether the caption should go. It starts as false, so
  // the caption stays unless the helper asks otherwise.
  const std::string text = DurationOffsetText(elementMetadata->DomainDataType(), clearCaption);
  if (clearCaption) IdentifierLabel()->setText(QString());
  FDisplayLabel->setText(QString::fromStdString(text));
  // The label was placed with move and keeps its old size when the text changes; without this a
  // longer text would be cut off.
  FDisplayLabel->adjustSize();
}

void TDurationArchetypePanel::BuildOwnResult(const TRef<IQDBuildResult>& engine,
                                             const std::string& level) {
  // The write flag is fixed at true: the text comes from the constraint, so there is no user
  // answer whose absence could hold the step back.
  ElementWriteStep(engine, level, true);
}

void TDurationArchetypePanel::WriteOBX(const TRef<IOBX>& obx) {
  WriteValueIdentifier(*this, obx);
  // The label is the only store of the text, so what is written is exactly what is shown.
  WriteOBXText(obx, "ST", FDisplayLabel->text().toStdString());
}

}  // namespace halyard

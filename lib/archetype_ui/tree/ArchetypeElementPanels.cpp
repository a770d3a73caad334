/*
 * Carries one data element's panel from binding to output. ReadDataElement sets the caption from
 * the element's term, and received OBX nodes and observations computed by the onInitialize rule
 * then reach the controls through the virtual SetFromOBX. Derived panels write back through
 * ElementWriteStep, which adds the OBX and has it filled by WriteOBX or a given function.
 * DataChanging() is the guard shared by these paths: while it holds, DelayedChange reports at once
 * and InitialiseValue does not run. FInitialised and the single timer are the state kept between
 * calls.
 */
#include "archetype_ui/tree/ArchetypeElementPanels.h"

#include <QLabel>
#include <QPalette>
#include <QTimer>

#include "archetype/ArchetypeConstraint.h"
#include "archetype/ArchetypeGroups.h"
#include "archetype/ArchetypedMessageReader.h"
#include "archetype_ui/editor/HL7FromArchetype.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/SysUtils.h"
#include "core/ebErrorKinds.h"
#include "core/ebLogIntf.h"
#include "editing/HL7EditingModelBase.h"
#include "editing/SinglePatientIntf.h"
#include "hl7/IOBXGen.h"
#include "ocl/OCLIntf.h"
#include "ui/ClientErrHnd.h"
#include "ui/DPIUtil.h"
#include "util/ebString.h"
#include "vmr/GelloDebug.h"
#include "vmr/ebGelloHL7Intf.h"

namespace halyard {

namespace {

constexpr const char* kEnglishTerms = "en";
constexpr const char* kSnomedTerminology = "SNOMED-CT";
constexpr const char* kNotADataElement = "The panel's data item is not a data element";
constexpr int kCaptionLeft = 50;
constexpr int kCaptionTop = 5;
constexpr int kCaptionFontSize = 8;

// Trace lines of the element panels go out only above log level 2.
bool ElementPanelTracing() {
  // Without a log there is no tracing, so callers can skip building trace text altogether.
  TRef<IebLog> log = FrameworkLog();
  return log && log->LogLevel() > 2;
}

// Sends at level 3, the lowest level that ElementPanelTracing lets through; without a log it does
// nothing.
void ElementPanelTrace(const std::string& text, const std::string& value) {
  if (TRef<IebLog> log = FrameworkLog()) log->SendString(3, text, value);
}

// Gives the framework's own exceptions their class name; standard exceptions come out as plain
// "Exception".
std::string ElementExceptionClass(const std::exception& e) {
  if (const auto* own = dynamic_cast<const Exception*>(&e)) return own->ClassName();
  return "Exception";
}

// Text for trace lines. A Display that raises gives empty text here, because the caller traces
// before it applies the value and an escaping exception would abandon a usable result.
std::string OCLText(const TRef<IOCLAny>& value) {
  try {
    return value ? value->Display() : std::string();
  } catch (const std::exception&) {
    PassOnOutOfMemory();
    return std::string();
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Element panel

TDataElementPanel::TDataElementPanel(const TArchetypePanelArgs& args) : TArchetypePanel(args) {}

TDataElementPanel::~TDataElementPanel() {
  // The timer goes first, so that no tick reaches a panel half destroyed.
  delete FTimer;
  FTimer = nullptr;
}

TDataElement* TDataElementPanel::DataElement() const {
  TDataItem* item = DataItem();
  if (!item) return nullptr;
  // The cast raises on a wrong kind of item instead of answering null, so callers can take null to
  // mean that no item is bound.
  auto* element = dynamic_cast<TDataElement*>(item);
  if (!element) throw EInvalidCast(kNotADataElement);
  return element;
}

QLabel* TDataElementPanel::IdentifierLabel() {
  // The label is made on demand, which lets IdentifierCaption ask for the text without creating a
  // control.
  if (!FIdentifierLabel) {
    FIdentifierLabel = NewTextLabel(ControlPanel());
    QFont font = FIdentifierLabel->font();
    font.setBold(false);
    font.setItalic(false);
    font.setPointSize(kCaptionFontSize);
    FIdentifierLabel->setFont(font);
    FIdentifierLabel->move(DPIUtil().ScaleInt(kCaptionLeft), DPIUtil().ScaleInt(kCaptionTop));
    FIdentifierLabel->show();
  }
  // The indent is worked out again at each call, so it follows a changed Level(): level 3 gives 2
  // × 3 + 50 = 56 before DPI scaling. The vertical position stays as it was.
  FIdentifierLabel->move(DPIUtil().ScaleInt(2 * Level() + kCaptionLeft), FIdentifierLabel->y());
  return FIdentifierLabel;
}

std::string TDataElementPanel::IdentifierCaption() const {
  return FIdentifierLabel ? FIdentifierLabel->text().toStdString() : std::string();
}

void TDataElementPanel::SetFromOBX(const TRef<IOBX>&) {}

void TDataElementPanel::WriteOBX(const TRef<IOBX>&) {}

// ---- Delayed change

void TDataElementPanel::DelayedChange(QObject* sender) {
  // Changes made while the program fills the panel skip the timer and keep the original sender; a
  // delayed report names the panel itself as sender.
  if (DataChanging()) {
    ValueChanged(sender);
    return;
  }
  // Each further keystroke restarts the pause, so a burst gives one report. With the default first
  // pause, keys at 0, 200 and 400 ms lead to a single report at about 900 ms.
  if (FTimer) {
    FTimer->stop();
  } else {
    FTimer = new QTimer(this);
    FTimer->setSingleShot(true);
    // The pause is a promise to the user: no early tick.
    FTimer->setTimerType(Qt::PreciseTimer);
    FTimer->setInterval(FFirstDelayMs);
    QObject::connect(FTimer, &QTimer::timeout, this, [this] { DelayedChangeTick(); });
  }
  FTimer->start();
}

void TDataElementPanel::DelayedChangeTick() {
  FTimer->stop();
  // From the first tick on the longer pause applies. It is set before ValueChanged, so typing that
  // restarts the timer during the notification already uses it.
  FTimer->setInterval(FLaterDelayMs);
  ValueChanged(this);
}

void TDataElementPanel::SetDelayedChangeIntervals(int firstMs, int laterMs) {
  FFirstDelayMs = firstMs;
  FLaterDelayMs = laterMs;
  // Before the timer exists the fields are enough, since DelayedChange creates it with
  // FFirstDelayMs.
  if (FTimer) FTimer->setInterval(FLaterDelayMs);
}

bool TDataElementPanel::DelayedChangePending() const { return FTimer && FTimer->isActive(); }

// ---- Result

void TDataElementPanel::BuildResult(const TRef<IQDBuildResult>& engine, const std::string& level) {
  const bool useATCodes = engine->GetUseATCodes();
  // The identifier stays as it is when all three hold: language "en", terminology "SNOMED-CT" and
  // at-codes in use. English SNOMED-CT without at-codes therefore still goes through the pathology
  // expansion below.
  const bool keepIdentifier = engine->GetPreferredLanguage() == kEnglishTerms &&
                              engine->GetPreferredTerminology() == kSnomedTerminology && useATCodes;
  if (!keepIdentifier) {
    if (TDataItem* item = DataItem()) {
      if (useATCodes) {
        item->ExpandTermBinding(DataIdentifier(), engine->GetPreferredTerminology());
      } else {
        item->ExpandTermBindingPathology(DataIdentifier(), engine->GetPreferredTerminology());
      }
    }
  }
  // The base build comes last so that it works with the identifier as expanded above.
  TArchetypePanel::BuildResult(engine, level);
}

TRef<IOBX> TDataElementPanel::ElementWriteStep(const TRef<IQDBuildResult>& engine, const std::string& level,
                                               bool writeTest, bool markPath) {
  return ElementWriteStep(
      engine, level, writeTest, [this](const TRef<IOBX>& obx) { WriteOBX(obx); }, markPath);
}

TRef<IOBX> TDataElementPanel::ElementWriteStep(const TRef<IQDBuildResult>& engine,
                                               const std::string& level, bool writeTest,
                                               const std::function<void(const TRef<IOBX>&)>& fill,
                                               bool markPath) {
  // The test comes before AddOBX, because a segment once added would stay in the builder's model
  // even if left empty. Callers must expect null.
  if (!writeTest && !WriteHL7EvenIfEmpty()) return nullptr;
  TRef<IOBX> obx = engine->GetModel()->AddOBX();
  obx->SetObservation_SubID(level);
  // The fill runs before the path is marked, so the path and archetype replace whatever alternate
  // code the fill put into OBX-3.
  fill(obx);
  TDataItem* item = DataItem();
  if (markPath && engine->GetUseFullPath() && item && !item->ArchetypeID().empty()) {
    TRef<IHL7CE> identifier = obx->GetObservation_Identifier();
    identifier->SetAlternateIdentifier(MyPath());
    identifier->SetNameOfAlternateCodingSystem(engine->GetUseArchetypeHash() ? item->ArchetypeHash()
                                                                            : item->ArchetypeID());
  }
  return obx;
}

std::string TDataElementPanel::ResultStatus() const {
  // Both conditions are needed: a value typed into a panel that received nothing is "F", and so is
  // received data left untouched.
  return HaveExistingData() && HL7DataChanged() ? kResultStatusChanged : kResultStatusFinal;
}

void TDataElementPanel::SetResultStatus(const TRef<IOBX>& obx) const {
  obx->SetObserv_Results_Status(ResultStatus());
}

// ---- onInitialize

void TDataElementPanel::InitialiseValue() {
  if (DataChanging()) return;
  // A hidden panel leaves FInitialised alone, so VisibilityChanged can run the rule once the panel
  // is shown.
  if (!Visible()) return;
  TDataElement* element = DataElement();
  TConstraint* rule = element && element->OnInitialize().Valid() ? &element->OnInitialize() : nullptr;
  if (!rule || FInitialised) {
    // An element without a valid rule counts as initialised at once; there is nothing to wait for.
    FInitialised = true;
    return;
  }
  const bool tracing = ElementPanelTracing();
  if (tracing) ElementPanelTrace(Format(kOnInitTrace, {PanelClassName()}), rule->SourceText());
  // The same entry goes to Execute and takes the error text below, which keeps a failed run and
  // its cause together.
  const std::intptr_t logID =
      OpenDebugEntry(HL7_v2_VMR_V1::GelloEventSuffix(HL7_v2_VMR_V1::TGelloEventType::gtInitialize),
                     rule->SourceText());
  try {
    TRef<IOCLAny> value = rule->Execute(TRef<IOCLAny>(GetObservation().get()), Supports<IOCLAny>(Model()),
                                        nullptr, logID);
    // A null or undefined value leaves FInitialised false, so the rule runs again at the next
    // call, for instance when its inputs have since been filled.
    if (!value || value->unDefined()) return;
    // The observation is tested for first, because it arrives as an IOCLAny too and would
    // otherwise be handed on as a plain value.
    if (TRef<IObservation> observation = Supports<IObservation>(value)) {
      if (tracing) ElementPanelTrace(kCreatedObservationTrace, OCLText(value));
      SetCalculatedObservation(observation);
    } else {
      if (tracing) ElementPanelTrace(kCreatedOCLAnyTrace, OCLText(value));
      SetCalculatedValue(value);
    }
    // Set after the value has been applied: an exception while applying it also leaves the rule to
    // be tried again.
    FInitialised = true;
  } catch (const std::exception& e) {
    PassOnOutOfMemory(e);
    // The rule is tried again at the next call.
    if (tracing) ElementPanelTrace(kOnInitExceptionTrace, rule->SourceText() + "\r\n" + e.what());
    AddToDebugEntry(logID, ElementExceptionClass(e) + ":" + e.what());
  }
}

void TDataElementPanel::VisibilityChanged() {
  TArchetypePanel::VisibilityChanged();
  if (Visible()) InitialiseValue();
}

void TDataElementPanel::SetCalculatedObservation(const TRef<IObservation>& observation) {
  TRef<HL7_v2_VMR_V1::IHL7Observation> view = Supports<HL7_v2_VMR_V1::IHL7Observation>(observation);
  // An observation without an HL7 view, or a view without an OBX, leaves the controls unchanged.
  if (!view) return;
  if (TRef<IOBX> obx = view->GetOBX()) SetFromOBX(obx);
}

// ---- Binding and reading

void TDataElementPanel::ReadDataElement(TDataElement* elementMetadata) {
  TArchetypePanel::ReadDataElement(elementMetadata);
  QLabel* label = IdentifierLabel();
  label->setText(QString::fromStdString(CapitaliseFirst(elementMetadata->TermDisplayString(), true)));
  label->adjustSize();
}

void TDataElementPanel::ReadArchetypeNode(TArchetypeNode* node) {
  TArchetypePanel::ReadArchetypeNode(node);
  if (!node || node->GetSegmentName() != "OBX") return;
  // The panel is being filled by the program: its editors' change signals report nothing.
  const bool wasChanging = DataChanging();
  // The flag covers SetFromOBX and goes back to its former value on both ways out, not simply to
  // false. A caller that had already set it keeps its own protection, and an exception cannot
  // leave the panel marked as changing.
  SetDataChanging(true);
  try {
    SetFromOBX(node->asOBX());
  } catch (...) {
    SetDataChanging(wasChanging);
    throw;
  }
  SetDataChanging(wasChanging);
}

// ---- Validation

void TDataElementPanel::UpdateEditState(TValidationState newState) {
  TArchetypePanel::UpdateEditState(newState);
  QLabel* label = IdentifierLabel();
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, newState == TValidationState::vsValidation ? Qt::red : Qt::black);
  label->setPalette(palette);
}

void TDataElementPanel::Validate(TebErrorHandler* errors) {
  TArchetypePanel::Validate(errors);
  TDataElement* element = DataElement();
  // An element is mandatory when its lowest occurrence is 1 or more. Hidden panels are exempt, as
  // the user could not fill them in.
  if (!Visible() || !element || element->OccurrencesLow() <= 0 || !errors) return;
  // An assumed value satisfies the check even when the user entered nothing.
  if (HaveData() || !element->AssumedValue().empty()) return;
  std::string caption = IdentifierCaption();
  // Without a caption the message falls back on the panel class and local code, so the error can
  // still be traced to its element.
  if (caption.empty()) caption = PanelClassName() + " : " + element->LocalCode();
  errors->Add(caption + kElementMustHaveValue, etValidation);
  UpdateEditState(TValidationState::vsValidation);
}

// ---------------------------------------------------------------------------------------------
// RTO panel

TRTOArchetypePanel::TRTOArchetypePanel(const TArchetypePanelArgs& args) : TDataElementPanel(args) {}

}  // namespace halyard

// The segment panels: thin strips over their models, laid out at the editor's 96-dpi positions.
#include "archetype_ui/segments/ArchetypeSegmentPanels.h"

#include <QLabel>
#include <QPushButton>

#include "archetype_ui/editor/HL7FromArchetype.h"
#include "dialogs_ui/lookups/HL7PatientLookup.h"
#include "dialogs_ui/providers/FraPRDSegment.h"
#include "dialogs_ui/records/FPIDEdit.h"
#include "hl7/IPIDGen.h"
#include "hl7/IPV1Gen.h"
#include "ui/DPIUtil.h"

namespace halyard {

namespace {

// Sizes and positions in 96-dpi units; pass them through SegmentScaled before giving them to a
// widget.
constexpr int kSegmentStripHeight = 28;
constexpr int kSegmentCaptionLeft = 50;
constexpr int kSegmentButtonLeft = 375;
constexpr int kSegmentButtonGap = 20;

int SegmentScaled(int value) { return DPIUtil().ScaleInt(value); }

// A bold caption on the control strip, named "lb" + a unique control name.
QLabel* SegmentCaption(QWidget* strip, const std::string& text) {
  QLabel* label = NewTextLabel(strip, QString::fromStdString(text));
  label->setObjectName(QString::fromStdString("lb" + UniqueControlName()));
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  label->move(SegmentScaled(kSegmentCaptionLeft), 0);
  // The caption fills the room up to the first button, less a gap of 5: 375 - 50 - 5 = 320 before
  // scaling. The visit panel has no buttons but gets the same width.
  label->resize(SegmentScaled(kSegmentButtonLeft - kSegmentCaptionLeft - 5),
                SegmentScaled(kSegmentStripHeight));
  // Qt keeps a child hidden when it is created under a parent that is already visible, so it is
  // shown explicitly.
  label->show();
  return label;
}

// The control strip `height` high and the panel fitted to it.
void SetSegmentStripHeight(TArchetypePanel& panel, int height) {
  // `height` is taken as already scaled. The strip is resized first because the panel then takes
  // its size from it.
  QWidget* strip = panel.ControlPanel();
  strip->resize(strip->width(), height);
  panel.UpdateSizeFromChild();
}

TRef<IPID> RunPartialPatientLookup() {
  THL7PatientLookup lookup;
  // A cancelled look-up gives null, which the model's Lookup reports as false; the result is
  // fetched only after Execute has succeeded.
  if (!lookup.Execute(std::string(), kPatientLookupMode)) return nullptr;
  return lookup.PIDResult();
}

// Modal over the application: no owner window.
bool RunPatientDetails(const TRef<IPID>& pid) {
  return TFrmPIDEdit::EditPID(nullptr, pid, false, true);
}

}  // namespace

THL7SegmentPanel::THL7SegmentPanel(const TArchetypePanelArgs& args) : TArchetypePanel(args) {}

// ---------------------------------------------------------------------------------------------
// PID

TPIDPanel::TPIDPanel(const TArchetypePanelArgs& args)
    : THL7SegmentPanel(args), FLookupRun(RunPartialPatientLookup), FEditRun(RunPatientDetails) {
  QWidget* strip = ControlPanel();
  // The label starts with the panel's caption, not with "Select patient": the model's text first
  // appears after a read, a chosen patient or a click on Edit.
  FPatientName = SegmentCaption(strip, kPIDPanelCaption);
  FLookupButton = new QPushButton(QString::fromUtf8(kLookupCaption), strip);
  // The width comes from the button's own size hint, which follows font and style, so only the
  // position and height are scaled here.
  FLookupButton->setGeometry(SegmentScaled(kSegmentButtonLeft), 0,
                             FLookupButton->sizeHint().width(),
                             SegmentScaled(kSegmentStripHeight));
  FEditButton = new QPushButton(QString::fromUtf8(kEditCaption), strip);
  // Placed after the look-up button's real width, so that button's geometry must be set first. At
  // 96 dpi, with a look-up button 75 wide, this one starts at 375 + 20 + 75 = 470.
  FEditButton->setGeometry(
      SegmentScaled(kSegmentButtonLeft + kSegmentButtonGap) + FLookupButton->width(), 0,
      FEditButton->sizeHint().width(), SegmentScaled(kSegmentStripHeight));
  FLookupButton->show();
  FEditButton->show();
  // The click handlers go through methods that read FLookupRun and FEditRun at click time, so a
  // function set after construction is the one used. Passing `this` as context ends the
  // connections with the panel.
  QObject::connect(FLookupButton, &QPushButton::clicked, this, [this] { LookupClick(); });
  QObject::connect(FEditButton, &QPushButton::clicked, this, [this] { EditClick(); });
  SetSegmentStripHeight(*this, SegmentScaled(kSegmentStripHeight));
}

void TPIDPanel::ShowName() {
  FPatientName->setText(QString::fromStdString(FModel.PatientNameText()));
}

void TPIDPanel::LookupClick() {
  // A cancelled look-up leaves the label as it was, including the initial caption.
  if (FModel.Lookup(FLookupRun)) ShowName();
}

void TPIDPanel::EditClick() {
  // The result is not needed, as the label is refreshed either way. Cancelling on a panel that
  // still shows "Patient details" therefore changes it to "Select patient" when the held name is
  // empty.
  FModel.Edit(FEditRun);
  ShowName();
}

void TPIDPanel::ReadHL7Segment(const std::string& segmentName, const TRef<IInterface>& data) {
  // The model must read first, since ShowName takes its text from the model's PID.
  FModel.ReadHL7Segment(segmentName, data);
  ShowName();
}

void TPIDPanel::BuildResult(const TRef<IQDBuildResult>& engine, const std::string& level) {
  FModel.BuildResult(*engine, level, PanelClassName());
}

void TPIDPanel::ProcessBroadcast(TBroadcastType id, const std::string& stringData,
                                 const TBroadcastData& data, const std::string& level) {
  TArchetypePanel::ProcessBroadcast(id, stringData, data, level);
  // Both the kind and the text must match; a collapse broadcast with another text gets the base
  // action alone. Only the height changes, so the held patient stays.
  if (id == TBroadcastType::btCollapse && stringData == kCollapsePID) SetPanelHeight(0);
}

// ---------------------------------------------------------------------------------------------
// PV1

TPV1Panel::TPV1Panel(const TArchetypePanelArgs& args) : THL7SegmentPanel(args) {
  // Members are built before the constructor body runs, so the model can already give its caption,
  // the one for no visit read.
  FPatientName = SegmentCaption(ControlPanel(), FModel.Caption());
  SetSegmentStripHeight(*this, SegmentScaled(kSegmentStripHeight));
}

void TPV1Panel::ReadHL7Segment(const std::string& segmentName, const TRef<IInterface>& data) {
  FModel.ReadHL7Segment(segmentName, data);
  // The caption depends on whether the model now holds a visit, so it is fetched again after the
  // read.
  FPatientName->setText(QString::fromStdString(FModel.Caption()));
}

void TPV1Panel::BuildResult(const TRef<IQDBuildResult>& engine, const std::string& level) {
  FModel.BuildResult(*engine, level, PanelClassName());
}

// ---------------------------------------------------------------------------------------------
// PRD

TPRDHost::TPRDHost(const TArchetypePanelArgs& args) : THL7SegmentPanel(args) {
  SetSegmentStripHeight(*this, SegmentScaled(kSegmentStripHeight));
}

TPRDPanel::TPRDPanel(const TArchetypePanelArgs& args) : THL7SegmentPanel(args) {
  QWidget* strip = ControlPanel();
  FEditor = new TebPRDSegmentPanel(strip);
  FEditor->resize(strip->width(), SegmentScaled(kSegmentStripHeight));
  FEditor->Initialise();
  FEditor->show();
  // The editor's height is taken after Initialise, so any size set there counts, and the strip
  // never gets lower than the standard one. At 96 dpi an editor 120 high gives 120, one 20 high
  // gives 28.
  SetSegmentStripHeight(*this, std::max(FEditor->height(), SegmentScaled(kSegmentStripHeight)));
}

void TPRDPanel::ReadHL7Segment(const std::string& segmentName, const TRef<IInterface>& data) {
  FModel.ReadHL7Segment(segmentName, data);
  // The editor gets the model's copy, not the received segment, so the model has to read first.
  FEditor->Frame()->SetPRD(FModel.PRD());
}

// Writes the provider in one of two ways: a reading build leaves the held PRD alone, another build
// first takes the editor's values into it. Unlike the patient and visit panels it adds no notes
// line, so the level is unused.
void TPRDPanel::BuildOwnResult(const TRef<IQDBuildResult>& engine, const std::string&) {
  TfrPRDSegment* frame = FEditor->Frame();
  // A provider blanked in the editor leaves the segment as received. A reading writes the PRD
  // the editor shows into a copy: the staff cache is not asked and the frame keeps its PRD.
  const bool edited = FModel.PRD() && frame->PRDisValid();
  if (BuildReadsAsShown(engine)) {
    // Null here means no usable edits, and the held PRD is then written as received; with no PRD
    // read, nothing is written.
    FModel.BuildOwnResultWith(*engine, edited ? frame->PRDAsShown() : nullptr);
    return;
  }
  // The edits must reach the held copy before it is written. They stay there, so a later build
  // starts from them even if the editor is blanked in between.
  if (edited) FModel.TakeEdits(frame->PRD());
  FModel.BuildOwnResult(*engine);
}

}  // namespace halyard

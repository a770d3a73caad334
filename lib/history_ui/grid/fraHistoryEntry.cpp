/*
 * Provides the editable history entry: a frame with a concept, notes and expand buttons, and a
 * grid row that makes this frame only when something needs it. The row compares three forms of an
 * entry: FReadEntry as given, FFilledEntry as the controls gave it back right after filling, and
 * the frame's present content. A difference between the last two is an edit; whatever shows none
 * is handed back as read, even if the controls cannot show it exactly. Until the frame exists, an
 * entry waits in FPendingEntry and is answered for from FReadEntry.
 */
#include "history_ui/grid/fraHistoryEntry.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "controls_ui/HL7EditControls.h"
#include "history/model/ebPastHistory.h"
#include "history_ui/family/HistoryStatus.h"
#include "history_ui/grid/HistoryRowWidgets.h"
#include "history_ui/grid/TypedTermGuard.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/util/HL7UtilCompare.h"
#include "terminology_ui/SnomedControl.h"
#include "ui/PlainText.h"
#include "ui/ValueChangedEvent.h"

namespace halyard {

bool HistoryEntryConceptValid(const TRef<IHL7CE>& selectedConcept) {
  return selectedConcept && !selectedConcept->GetIdentifier().empty() &&
         !selectedConcept->GetText().empty();
}

namespace {

bool SameHistoryCE(const TRef<IHL7CE>& a, const TRef<IHL7CE>& b) {
  // Two missing concepts are the same; a missing one differs from any that is present.
  if (!a || !b) return !a && !b;
  return SameCE(a, b, true);
}

TRef<IHL7CE> CopiedOrNone(const TRef<IHL7CE>& ce) { return ce ? CopiedCE(ce) : nullptr; }

}  // namespace

// Merges field by field, and needs all three entries non-null. If the notes were read as "a  b"
// and the control gave back "a b", then "a b" now returns the original "a  b", while "a c" now is
// an edit and returns "a c".
TRef<ISnomedContextObject> KeptHistoryEntry(const TRef<ISnomedContextObject>& read,
                                            const TRef<ISnomedContextObject>& filled,
                                            const TRef<ISnomedContextObject>& now,
                                            bool datesSetContext) {
  const auto kept = [](const std::string& readValue, const std::string& filledValue,
                       const std::string& nowValue) {
    return nowValue == filledValue ? readValue : nowValue;
  };
  const std::string start =
      kept(read->GetFocusConceptTS(), filled->GetFocusConceptTS(), now->GetFocusConceptTS());
  const std::string end = kept(read->GetFocusConceptEndTS(), filled->GetFocusConceptEndTS(),
                               now->GetFocusConceptEndTS());
  const bool datesEdited = now->GetFocusConceptTS() != filled->GetFocusConceptTS() ||
                           now->GetFocusConceptEndTS() != filled->GetFocusConceptEndTS();
  const TRef<IHL7CE> focus = SameHistoryCE(now->GetFocusConcept(), filled->GetFocusConcept())
                                 ? read->GetFocusConcept()
                                 : now->GetFocusConcept();
  // The temporal context follows the frame only if the row's dates determine it and one of them
  // was edited; a change to the notes alone keeps the context that was read.
  const TRef<IHL7CE> context = datesSetContext && datesEdited ? now->GetTemporalContext()
                                                              : read->GetTemporalContext();
  TRef<ISnomedContextObject> entry = MakeRef<TCENSnomedContextObject>();
  // The concepts are copied so that the new entry shares none with the entry read or with the
  // controls; a missing concept stays null.
  entry->ReadFromValues(CopiedOrNone(focus), start, end, false, nullptr, nullptr,
                        CopiedOrNone(context),
                        kept(read->GetNotes(), filled->GetNotes(), now->GetNotes()));
  return entry;
}

TRef<ISnomedContextObject> CopiedHistoryEntry(const TRef<ISnomedContextObject>& entry) {
  // With one entry in all three places nothing counts as edited, so each value comes out as read,
  // in a new object.
  return KeptHistoryEntry(entry, entry, entry, false);
}

// An empty result means that there is no problem; the callers test for exactly that.
std::string HistoryEntryConceptProblem(const TRef<IHL7CE>& selectedConcept,
                                       const std::string& unchosenText) {
  if (HistoryEntryConceptValid(selectedConcept)) return std::string();
  if (unchosenText.empty()) return "no term was chosen";
  return "no term was chosen for \"" + unchosenText + "\"";
}

// --- the frame -------------------------------------------------------------------------------

TfrHistoryEntry::TfrHistoryEntry(QWidget* parent, const char* formName, int collapsedHeight,
                                 int expandedHeight)
    : QFrame(parent),
      edSMCode(new TSnomedControl(this)),
      lbNoTerm(NewPlainLabel(this)),
      lbNotes(NewPlainLabel(QString::fromUtf8(kHistoryEntryNotesCaption), this)),
      edNotes(new THL7RichText(this)),
      Panel1(new QWidget(this)),
      imgCollapsed(new QToolButton(Panel1)),
      imgExpanded(new QToolButton(Panel1)),
      FCollapsedHeight(collapsedHeight),
      FExpandedHeight(expandedHeight) {
  setObjectName(QString::fromUtf8(formName));
  PaintWhite(this);
  resize(600, collapsedHeight);
  // Lets a click on the bare frame bring the focus here, from where FocusMoved passes it on to the
  // concept.
  setFocusPolicy(Qt::ClickFocus);
  edSMCode->SetMIMSDrug(false);
  edSMCode->SetMIMSAllergy(false);
  edSMCode->SetTopLevelConcept(TsmTopLevelConcept::tlClinicalFinding);
  FTypedTerm = new TTypedTermGuard(edSMCode, lbNoTerm);
  edNotes->setLineWrapMode(QTextEdit::WidgetWidth);
  edNotes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  edNotes->setFrameShape(QFrame::Box);
  SetUpExpandButtons(imgCollapsed, imgExpanded);
  imgExpanded->hide();

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(4, 3, 2, 3);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(4);
  FTopRow = new QHBoxLayout;
  FTopRow->addWidget(edSMCode, 1);
  FTopRow->addWidget(lbNoTerm);
  grid->addLayout(FTopRow, 0, 0);
  auto* notes = new QHBoxLayout;
  notes->addWidget(lbNotes, 0, Qt::AlignTop);
  notes->addWidget(edNotes, 1);
  grid->addLayout(notes, 1, 0);
  grid->setRowStretch(1, 1);
  auto* strip = new QVBoxLayout(Panel1);
  strip->setContentsMargins(0, 0, 0, 0);
  strip->addWidget(imgCollapsed);
  strip->addWidget(imgExpanded);
  strip->addStretch(1);
  grid->addWidget(Panel1, 0, 1, 2, 1, Qt::AlignRight | Qt::AlignTop);

  connect(imgCollapsed, &QToolButton::clicked, this, [this] { imgCollapsedClick(); });
  connect(imgExpanded, &QToolButton::clicked, this, [this] { imgExpandedClick(); });
  // The signal comes from the application object, which outlives the frame, so the connection is
  // kept for the destructor to cut.
  FFocusConnection = connect(qApp, &QApplication::focusChanged, this,
                             [this](QWidget* from, QWidget* to) { FocusMoved(from, to); });
  ResizeDisplay(true);
}

// Destroying child widgets can move the focus. Qt would cut the connection only in the QObject
// destructor, after this class's members are gone, and FocusMoved would run on a half-destroyed
// frame.
TfrHistoryEntry::~TfrHistoryEntry() { disconnect(FFocusConnection); }

void TfrHistoryEntry::SetExpanded(bool value) {
  FExpanded = value;
  ResizeDisplay(!value);
}

void TfrHistoryEntry::ResizeDisplay(bool collapsed) {
  imgCollapsed->setVisible(collapsed);
  imgExpanded->setVisible(!collapsed);
  edNotes->setVisible(!collapsed);
  lbNotes->setVisible(!collapsed);
  setFixedHeight(collapsed ? FCollapsedHeight : FExpandedHeight);
  // Called last, so that a listener which reads the frame's height finds the new one. Nothing is
  // attached yet when the constructor gets here.
  if (OnHeightChanged) OnHeightChanged();
}

std::string TfrHistoryEntry::Problem() { return ProblemWith(edSMCode->SelectedConcept()); }

std::string TfrHistoryEntry::ProblemAsShown() { return ProblemWith(edSMCode->ConceptAsShown()); }

std::string TfrHistoryEntry::UnchosenConceptText() const { return FTypedTerm->UnchosenText(); }

bool TfrHistoryEntry::EntryLabelsShown() const {
  // isHidden is true only for a label hidden explicitly, so labels in a window not yet on the
  // screen count as shown. An entry without labels answers false.
  for (const QLabel* label : FEntryLabels)
    if (label->isHidden()) return false;
  return !FEntryLabels.empty();
}

void TfrHistoryEntry::imgCollapsedClick() {
  ResizeDisplay(false);
  edNotes->setFocus(Qt::OtherFocusReason);
}

void TfrHistoryEntry::imgExpandedClick() {
  ResizeDisplay(true);
  edSMCode->SetFocus();
}

void TfrHistoryEntry::FrameClick() {
  RaiseHistoryStatusEvent(kHistoryEntryClickStatusEvent, std::string(), FTag);
}

void TfrHistoryEntry::AddEntryLabel(QLabel* label) {
  // Shown whether the entry has the focus or not: a filled entry still says what its dates are.
  FEntryLabels.push_back(label);
}

void TfrHistoryEntry::mousePressEvent(QMouseEvent* event) {
  QFrame::mousePressEvent(event);
  FrameClick();
}

void TfrHistoryEntry::FocusMoved(QWidget* from, QWidget* to) {
  const auto inside = [this](const QWidget* widget) {
    return widget && (widget == this || isAncestorOf(widget));
  };
  // Reacts when the focus enters from outside; moves between the entry's own controls raise
  // nothing. A null `from`, as when the window becomes active, counts as outside.
  if (inside(to) && !inside(from)) {
    // Given to the entry as a whole, the focus goes on to the concept; a click into another of
    // its controls leaves it there.
    if (to == this || to == parentWidget()) edSMCode->SetFocus();
    RaiseHistoryStatusEvent(kHistoryEntryClickStatusEvent, std::string(), FTag);
  }
}

// --- the row ---------------------------------------------------------------------------------

TebHistoryEntryPanel::TebHistoryEntryPanel(QWidget* parent) : TebFramePanel(parent) {}

void TebHistoryEntryPanel::Initialise() {
  // A row without its frame takes the collapsed height, the state in which the frame is later
  // made, so the grid can lay it out beforehand.
  if (!FEntryFrame) resize(width(), CollapsedRowHeight());
}

TfrHistoryEntry* TebHistoryEntryPanel::EntryFrame() const {
  // Making the frame changes nothing the row's users can see but the time it is made.
  return FEntryFrame ? FEntryFrame : const_cast<TebHistoryEntryPanel*>(this)->MakeFrameNow();
}

void TebHistoryEntryPanel::PlaceInTabOrder(QWidget* frame) {
  // A widget made late comes last in the window's tab order; the frame and its controls go right
  // after the row, where a frame made with the row stands. Qt moves a widget together with its
  // controls when its focus goes to one of them, so the frame lends its focus for the move.
  QWidget* before = frame->focusProxy();
  frame->setFocusProxy(frame->findChild<TSnomedControl*>());
  QWidget::setTabOrder(this, frame);
  frame->setFocusProxy(before);
}

TfrHistoryEntry* TebHistoryEntryPanel::MakeFrameNow() {
  TfrHistoryEntry* frame = MakeEntryFrame();
  // Set before the steps below, because FrameEntry reads through this member and EntryFrame would
  // otherwise make a second frame.
  FEntryFrame = frame;
  if (FTopLevelConcept) frame->edSMCode->SetTopLevelConcept(*FTopLevelConcept);
  frame->SetTag(Tag());
  frame->SetExpanded(false);
  // The frame takes its colour from the row, so that the grid's current row shows.
  frame->setAutoFillBackground(false);
  HostFrame(frame);
  // Attached after the frame has been collapsed and hosted, so FollowFrame does not run for that
  // first sizing.
  frame->OnHeightChanged = [this] { FollowFrame(); };
  PlaceInTabOrder(frame);
  // The answer kept so far was worked out without a frame.
  FKeptValue.reset();
  if (const TRef<ISnomedContextObject> entry = std::move(FPendingEntry)) {
    FillEntryFrame(entry);
    // Read back straight after filling, this is the baseline for finding edits; taken any later it
    // could already contain one.
    FFilledEntry = FrameEntry();
  }
  return frame;
}

void TebHistoryEntryPanel::ReadExistingdata(const TRef<ISnomedContextObject>& contextObject) {
  // A null entry is ignored and the row keeps the one it had.
  if (!contextObject) return;
  // The row holds on to the caller's entry itself; HeldEntry gives out copies, so changes to its
  // results do not reach it.
  FReadEntry = contextObject;
  FKeptValue.reset();
  if (FEntryFrame) {
    FillEntryFrame(contextObject);
    FFilledEntry = FrameEntry();
  } else {
    FPendingEntry = contextObject;
  }
  // A light row's entry is in no control that would tell of it.
  NotifyValueChanged(*this);
}

void TebHistoryEntryPanel::SetTopLevelConcept(TsmTopLevelConcept value) {
  // Remembered even if there is a frame, since MakeFrameNow applies it to one made later.
  FTopLevelConcept = value;
  if (FEntryFrame) FEntryFrame->edSMCode->SetTopLevelConcept(value);
}

void TebHistoryEntryPanel::focusInEvent(QFocusEvent* event) {
  // Reached by the keyboard, the row holds the focus; the next key goes on into its frame.
  EntryFrame();
  TebFramePanel::focusInEvent(event);
}

// Needs the frame to exist; callers test FEntryFrame or make the frame first.
TRef<ISnomedContextObject> TebHistoryEntryPanel::FrameEntry(TReading reading) const {
  TSnomedControl* code = FEntryFrame->edSMCode;
  return const_cast<TebHistoryEntryPanel*>(this)->EntryFromFrame(
      reading == TReading::AsShown ? code->ConceptAsShown() : code->SelectedConcept());
}

// With no entry read, the answer is the frame's content, or null if there is no frame either. With
// an entry read but no filled frame, it is a copy of that entry; otherwise it is the merge of
// KeptHistoryEntry.
TRef<ISnomedContextObject> TebHistoryEntryPanel::HeldEntry(TReading reading) const {
  if (!FReadEntry) return FEntryFrame ? FrameEntry(reading) : nullptr;
  if (!FEntryFrame || !FFilledEntry) return CopiedHistoryEntry(FReadEntry);
  return KeptHistoryEntry(FReadEntry, FFilledEntry, FrameEntry(reading),
                          DatesSetTemporalContext());
}

bool TebHistoryEntryPanel::FrameEdited(TReading reading) const {
  if (!FEntryFrame) return false;
  // Without a baseline there is nothing to compare, so the frame's content counts as edited and is
  // what gets judged.
  if (!FReadEntry || !FFilledEntry) return true;
  const TRef<ISnomedContextObject> now = FrameEntry(reading);
  // The temporal context is not compared, so a difference there alone does not count as an edit.
  return now->GetFocusConceptTS() != FFilledEntry->GetFocusConceptTS() ||
         now->GetFocusConceptEndTS() != FFilledEntry->GetFocusConceptEndTS() ||
         now->GetNotes() != FFilledEntry->GetNotes() ||
         !SameHistoryCE(now->GetFocusConcept(), FFilledEntry->GetFocusConcept());
}

TRef<ISnomedContextObject> TebHistoryEntryPanel::RetrieveEditedData() {
  // HeldEntry is null when the row has neither an entry nor a frame; the frame is then made and
  // its blank content returned.
  if (TRef<ISnomedContextObject> entry = HeldEntry()) return entry;
  EntryFrame();
  return FrameEntry();
}

bool TebHistoryEntryPanel::isValid() { return Problem().empty(); }

std::string TebHistoryEntryPanel::Problem() {
  // An entry read and left as it was is judged as read; an edited one by what its frame holds.
  if (FReadEntry && !FrameEdited()) return EntryProblem(FReadEntry);
  // Makes the frame if there is none, which ProblemAsShown avoids so that asking a row for its
  // state leaves it light.
  TfrHistoryEntry* frame = EntryFrame();
  return frame ? frame->Problem() : std::string();
}

std::string TebHistoryEntryPanel::ProblemAsShown() const {
  if (FReadEntry && !FrameEdited(TReading::AsShown)) return EntryProblem(FReadEntry);
  // A row given no entry whose frame is not made holds no concept yet.
  if (!FEntryFrame) return HistoryEntryConceptProblem(nullptr, std::string());
  return FEntryFrame->ProblemAsShown();
}

TebHistoryEntryPanel::TValue TebHistoryEntryPanel::ValueAsShown(const TEntryWriter& write) const {
  TValue value;
  value.Problem = ProblemAsShown();
  // A row with neither entry nor frame has a problem, so `write` is not called with the null that
  // HeldEntry gives for it.
  if (value.Problem.empty()) value.Written = write(HeldEntry(TReading::AsShown));
  return value;
}

// Works the value out again when `touches` differs from the count it was kept under: calls with 7,
// 7 and 8 compute twice. The caller must change the count with each edit, and use the same
// `write`, which is not compared. The reference holds until the value is next recomputed or
// dropped by ReadExistingdata or MakeFrameNow.
const TebHistoryEntryPanel::TValue& TebHistoryEntryPanel::KeptValueAsShown(
    std::uint64_t touches, const TEntryWriter& write) const {
  if (!FKeptValue || FKeptValue->Touches != touches)
    FKeptValue = TKeptValue{touches, ValueAsShown(write)};
  return FKeptValue->Value;
}

void TebHistoryEntryPanel::ManualFocus() {
  TfrHistoryEntry* frame = EntryFrame();
  if (!frame) return;
  frame->edSMCode->SetFocus();
  // The concept control is a widget, not a class-library object: the event carries none.
  RaiseHistoryStatusEvent(kHistoryEntryFocusStatusEvent, kPastHistoryPanelClass, 0);
}

void TebHistoryEntryPanel::CompleteValueOBX(const TRef<IOBX>& obx) {
  if (!obx) return;
  // In an OBX segment the value type says how the observation value is to be read, so it is set
  // before the first value is taken as a CE.
  obx->SetValue_Type("CE");
  AssignCE(DiagnosisCode(), Supports<IHL7CE>(obx->GetObservation_Value(0)),
           THL7Version::hl7v_unknown);
}

TRef<IHL7CE> TebHistoryEntryPanel::DiagnosisCode() {
  // An entry the row already holds answers without making a frame; only a row with neither has to
  // make one.
  if (const TRef<ISnomedContextObject> entry = HeldEntry()) return entry->GetFocusConcept();
  TfrHistoryEntry* frame = EntryFrame();
  return frame ? frame->edSMCode->SelectedConcept() : nullptr;
}

// Each branch overwrites `notesFreeText`, so a caller's old text never survives, and the result
// says whether any notes were found.
bool TebHistoryEntryPanel::HaveNotes(std::string& notesFreeText) {
  if (const TRef<ISnomedContextObject> entry = HeldEntry())
    notesFreeText = entry->GetNotes();
  else if (TfrHistoryEntry* frame = EntryFrame())
    notesFreeText = frame->edNotes->HL7FreeText();
  else
    notesFreeText.clear();
  return !notesFreeText.empty();
}

bool TebHistoryEntryPanel::Expanded() const {
  // A frame is made collapsed.
  return FEntryFrame && FEntryFrame->Expanded();
}

void TebHistoryEntryPanel::SetExpanded(bool value) {
  // A frame starts collapsed, so collapsing a row without one has nothing to do and does not make
  // it; expanding does.
  if (!value && !FEntryFrame) return;
  if (TfrHistoryEntry* frame = EntryFrame()) frame->SetExpanded(value);
}

}  // namespace halyard

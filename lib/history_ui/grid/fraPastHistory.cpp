/*
 * Adds a date to the shared history entry: the frame gets a date field beside the concept, and the
 * row carries concept, date and notes between an entry and the frame's controls. FillEntryFrame
 * and EntryFromFrame must cover the same fields, because the base row finds the person's edits by
 * comparing what the frame gives back with what it gave once filled. ProblemWith judges the
 * controls and EntryProblem an entry, in the same order.
 */
#include "history_ui/grid/fraPastHistory.h"

#include <QHBoxLayout>
#include <QLabel>

#include "controls_ui/HL7DateEdit.h"
#include "controls_ui/HL7EditControls.h"
#include "history/model/ebPastHistory.h"
#include "hl7/IOBXGen.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DateTime.h"
#include "terminology_ui/SnomedControl.h"
#include "ui/PlainText.h"

namespace halyard {

namespace {

constexpr const char* kPastHistoryDateCaption = "Date:";

}  // namespace

TfrPastHistory::TfrPastHistory(QWidget* parent)
    : TfrHistoryEntry(parent, "frPastHistory", kCollapsedHeight, kExpandedHeight),
      lbdate(NewPlainLabel(QString::fromUtf8(kPastHistoryDateCaption), this)),
      edDate(new THL7DateEdit(this)) {
  // A year alone is enough, and a full day is the finest date the field takes.
  edDate->SetHL7MinimumMask("YYYY");
  edDate->SetHL7MaximumMask("YYYYMMDD");
  edDate->setMaximumWidth(110);
  AddEntryLabel(lbdate);
  TopRow()->addWidget(lbdate);
  TopRow()->addWidget(edDate);
}

// The typed text is tested as well as the date, because an empty field is allowed while text that
// yields no date is a problem.
std::string TfrPastHistory::ProblemWith(const TRef<IHL7CE>& focus) {
  std::string problem = HistoryEntryConceptProblem(focus, UnchosenConceptText());
  if (!problem.empty()) return problem;
  const std::string typed = edDate->text().trimmed().toStdString();
  const std::string date = edDate->HL7DateTime();
  if (!typed.empty() && (date.empty() || !IsParsableHL7TS(date)))
    return "the date \"" + typed + "\" is not a date";
  return std::string();
}

TebPastHistoryPanel::TebPastHistoryPanel(QWidget* parent) : TebHistoryEntryPanel(parent) {}

// Frame() casts to TfrPastHistory without a check, so this must return that type.
TfrHistoryEntry* TebPastHistoryPanel::MakeEntryFrame() { return new TfrPastHistory(this); }

// Going through the held entry keeps an unedited date as it was read, with its time. Without an
// entry, Frame() makes the frame if needed.
std::string TebPastHistoryPanel::Date() const {
  if (const TRef<ISnomedContextObject> entry = HeldEntry()) return entry->GetFocusConceptTS();
  return Frame()->edDate->HL7DateTime();
}

void TebPastHistoryPanel::CompleteValueOBX(const TRef<IOBX>& obx) {
  if (!obx) return;
  TebHistoryEntryPanel::CompleteValueOBX(obx);
  obx->SetDate_Of_Observation(Date());
}

void TebPastHistoryPanel::FillEntryFrame(const TRef<ISnomedContextObject>& contextObject) {
  TfrPastHistory* frame = Frame();
  frame->edDate->SetHL7DateTime(contextObject->GetFocusConceptTS());
  frame->edSMCode->SetSelectedConcept(contextObject->GetFocusConcept());
  frame->edNotes->SetHL7FreeText(contextObject->GetNotes());
}

// `focus` comes from the caller, not from edSMCode, so one method serves both readings of the
// concept.
TRef<ISnomedContextObject> TebPastHistoryPanel::EntryFromFrame(const TRef<IHL7CE>& focus) {
  TRef<ISnomedContextObject> entry = MakeRef<TCENSnomedContextObject>();
  TfrPastHistory* frame = Frame();
  entry->ReadFromValues(focus, frame->edDate->HL7DateTime(), false,
                        nullptr, nullptr, nullptr, frame->edNotes->HL7FreeText());
  return entry;
}

std::string TebPastHistoryPanel::EntryProblem(const TRef<ISnomedContextObject>& entry) const {
  // An entry holds no typed text, so a missing concept reads simply "no term was chosen".
  std::string problem = HistoryEntryConceptProblem(entry->GetFocusConcept(), std::string());
  if (!problem.empty()) return problem;
  const std::string date = entry->GetFocusConceptTS();
  if (!date.empty() && !IsParsableHL7TS(date)) return "the date \"" + date + "\" is not a date";
  return std::string();
}

void RegisterPastHistoryPanel() {
  TebControlGrid::RegisterControlPanelClass(
      kPastHistoryPanelClass, [](QWidget* owner) { return new TebPastHistoryPanel(owner); });
}

}  // namespace halyard

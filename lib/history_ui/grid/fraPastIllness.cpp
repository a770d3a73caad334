/*
 * Edits one past illness and derives its temporal context from which dates are filled in. Typing
 * in either date edit reaches OnDateChange, which selects a context in a hidden combo box;
 * EntryFromFrame later reads that box together with the dates and notes. The row's getters prefer
 * a held entry and fall back to the frame's controls. Frame and row run the same checks, one on
 * what was typed and the other on a stored entry, and share IllnessDatesProblem for the order of
 * the dates.
 */
#include "history_ui/grid/fraPastIllness.h"

#include <QHBoxLayout>
#include <QLabel>

#include <string_view>

#include "controls_ui/HL7CodedComboBoxes.h"
#include "controls_ui/HL7DateEdit.h"
#include "controls_ui/HL7EditControls.h"
#include "core/SysUtils.h"
#include "history/model/ebPastHistory.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/types/HL7Validators.h"
#include "hl7/util/HL7UtilCompare.h"
#include "terminology_ui/SnomedControl.h"
#include "ui/PlainText.h"
#include "util/UDateTimeUtils.h"
#include "util/ebConst.h"

namespace halyard {

namespace {

constexpr const char* kIllnessStartDateCaption = "Start Date";
constexpr const char* kIllnessEndDateCaption = "End Date";
constexpr const char* kIllnessTemporalContextCaption = "Temporal Context";

// Both the lookup by code and the list given to the combo box are built from this table, so a
// context added here becomes available to both.
constexpr struct {
  const char* Code;
  const char* Text;
} kIllnessTemporalChoices[] = {
    {kPastUnspecifiedCode, "Past - unspecified"},
    {kPastSpecifiedCode, "Past - specified"},
    {kCurrentSpecifiedCode, "Current - specified"},
    {kCurrentUnspecifiedCode, "Current - unspecified"},
    {kAllTimesPastCode, "All times past"},
    {kRecentCode, "Recent"},
};

// Builds a new CE on each call and gives null for a code outside the table. The string_view makes
// the comparison one of text instead of pointers.
TRef<IHL7CE> IllnessTemporalChoice(const char* code) {
  for (const auto& choice : kIllnessTemporalChoices)
    if (std::string_view(choice.Code) == code)
      return MakeRef<TDefaultCE>(choice.Code, choice.Text, std::string(kCodingSystemSCT), "", "",
                                 "");
  return nullptr;
}

// The masks accept anything from a year alone to a full day, so "2015" is enough for an illness
// whose exact date is not known.
THL7DateEdit* IllnessDateEdit(QWidget* parent) {
  auto* edit = new THL7DateEdit(parent);
  edit->SetHL7MinimumMask("YYYY");
  edit->SetHL7MaximumMask("YYYYMMDD");
  edit->setMaximumWidth(110);
  return edit;
}

// Looks at the HL7 value, while IllnessDateTyped looks at the visible text. Text that gives no HL7
// value therefore counts as typed but not as given.
bool IllnessDateGiven(const THL7DateEdit* edit) { return !Trim(edit->HL7DateTime()).empty(); }

bool IllnessDateTyped(const THL7DateEdit* edit) { return !edit->text().trimmed().isEmpty(); }

// Typed, but not a date: named with what was typed, which stays in the edit.
std::string UnreadableIllnessDate(const THL7DateEdit* edit, const char* which) {
  const std::string ts = edit->HL7DateTime();
  // An empty edit is no problem, since dates are optional. Typed text is reported when its HL7
  // value is empty or fails validation.
  if (!IllnessDateTyped(edit) || (!ts.empty() && IsValidHL7TS(ts))) return std::string();
  return std::string("the ") + which + " \"" + edit->text().trimmed().toStdString() +
         "\" is not a date";
}

}  // namespace

std::vector<TRef<IHL7CE>> IllnessTemporalChoices() {
  std::vector<TRef<IHL7CE>> choices;
  for (const auto& choice : kIllnessTemporalChoices)
    choices.push_back(IllnessTemporalChoice(choice.Code));
  return choices;
}

std::string IllnessDatesProblem(const std::string& start, const std::string& end,
                                bool startTyped, bool endTyped) {
  // With both dates, only their order counts: start 20200310 with end 20200301 is refused, while
  // equal dates pass. The future check applies to a start without an end, and an end alone raises
  // nothing. Callers rule out unreadable dates first, so the conversions here get valid text.
  if (startTyped && endTyped) {
    if (HL7TSToDateTime(end, 0) < HL7TSToDateTime(start, 0))
      return "the end date is before the start date";
  } else if (startTyped && IsInFuture(HL7TSToDateTime(start, 0))) {
    return "the start date is in the future";
  }
  return std::string();
}

TfrPastIllness::TfrPastIllness(QWidget* parent)
    : TfrHistoryEntry(parent, "frPastIllness", kCollapsedHeight, kExpandedHeight),
      lbdate(NewPlainLabel(QString::fromUtf8(kIllnessStartDateCaption), this)),
      edStartDate(IllnessDateEdit(this)),
      lblEndDate(NewPlainLabel(QString::fromUtf8(kIllnessEndDateCaption), this)),
      edEndDate(IllnessDateEdit(this)),
      lblTemporalContext(NewPlainLabel(QString::fromUtf8(kIllnessTemporalContextCaption), this)),
      cbxTemporalContext(new THL7CEComboBox(this)) {
  AddEntryLabel(lbdate);
  AddEntryLabel(lblEndDate);
  TopRow()->addWidget(lbdate);
  TopRow()->addWidget(edStartDate);
  TopRow()->addWidget(lblEndDate);
  TopRow()->addWidget(edEndDate);
  // Never chosen by the user: the dates set it.
  lblTemporalContext->hide();
  cbxTemporalContext->hide();
  cbxTemporalContext->SetAllowTextValue(false);
  cbxTemporalContext->SetSorted(true);
  cbxTemporalContext->SetUseAlternateName(true);
  cbxTemporalContext->SetFirstisDefault(false);
  cbxTemporalContext->SetCESource(THL7CEComboBoxSource::cecbxNone);

  // Kept as members so that OnDateChange can select a context without building a new CE at each
  // keystroke.
  puCE = IllnessTemporalChoice(kPastUnspecifiedCode);
  psCE = IllnessTemporalChoice(kPastSpecifiedCode);
  csCE = IllnessTemporalChoice(kCurrentSpecifiedCode);
  atpCE = IllnessTemporalChoice(kAllTimesPastCode);
  for (const TRef<IHL7CE>& choice : IllnessTemporalChoices()) cbxTemporalContext->AddCE(choice);
  // Matches what OnDateChange selects when both dates are empty, so a new frame is consistent
  // before the first edit.
  cbxTemporalContext->SetCE(atpCE);

  connect(edStartDate, &QLineEdit::textChanged, this, [this] { OnDateChange(); });
  connect(edEndDate, &QLineEdit::textChanged, this, [this] { OnDateChange(); });
}

void TfrPastIllness::OnDateChange() {
  const bool start = IllnessDateGiven(edStartDate);
  const bool end = IllnessDateGiven(edEndDate);
  // Both dates give past specified, a start alone current specified, an end alone past
  // unspecified, and neither all times past. "Recent" and "Current - unspecified" are never
  // selected here; they come in with a loaded entry.
  cbxTemporalContext->SetCE(start ? (end ? psCE : csCE) : (end ? puCE : atpCE));
}

// Reports the first problem found. The order matters: both dates must have proved readable before
// their order is compared.
std::string TfrPastIllness::ProblemWith(const TRef<IHL7CE>& focus) {
  std::string problem = HistoryEntryConceptProblem(focus, UnchosenConceptText());
  if (problem.empty()) problem = UnreadableIllnessDate(edStartDate, "start date");
  if (problem.empty()) problem = UnreadableIllnessDate(edEndDate, "end date");
  if (!problem.empty()) return problem;
  return IllnessDatesProblem(edStartDate->HL7DateTime(), edEndDate->HL7DateTime(),
                             IllnessDateTyped(edStartDate), IllnessDateTyped(edEndDate));
}

TebPastIllnessPanel::TebPastIllnessPanel(QWidget* parent) : TebHistoryEntryPanel(parent) {}

TfrHistoryEntry* TebPastIllnessPanel::MakeEntryFrame() { return new TfrPastIllness(this); }

std::string TebPastIllnessPanel::StartDate() const {
  // A held entry answers with its stored value, and the frame is read only without one. EndDate
  // and TemporalContext follow the same rule.
  if (const TRef<ISnomedContextObject> entry = HeldEntry()) return entry->GetFocusConceptTS();
  return Frame()->edStartDate->HL7DateTime();
}

std::string TebPastIllnessPanel::EndDate() const {
  if (const TRef<ISnomedContextObject> entry = HeldEntry()) return entry->GetFocusConceptEndTS();
  return Frame()->edEndDate->HL7DateTime();
}

TRef<IHL7CE> TebPastIllnessPanel::TemporalContext() const {
  if (const TRef<ISnomedContextObject> entry = HeldEntry()) return entry->GetTemporalContext();
  return Frame()->cbxTemporalContext->CE();
}

bool TebPastIllnessPanel::IsActiveProblem() const {
  const TRef<IHL7CE> context = TemporalContext();
  // A missing context counts as not active.
  return context && (CEHasSNOMEDCode(context, kCurrentSpecifiedCode) ||
                     CEHasSNOMEDCode(context, kCurrentUnspecifiedCode));
}

void TebPastIllnessPanel::FillEntryFrame(const TRef<ISnomedContextObject>& contextObject) {
  TfrPastIllness* frame = Frame();
  frame->edStartDate->SetHL7DateTime(contextObject->GetFocusConceptTS());
  frame->edEndDate->SetHL7DateTime(contextObject->GetFocusConceptEndTS());
  frame->edSMCode->SetSelectedConcept(contextObject->GetFocusConcept());
  frame->edNotes->SetHL7FreeText(contextObject->GetNotes());
  // Setting the dates can fire OnDateChange. An entry stored as "Recent" with only a start would
  // by then show current specified, and this line restores "Recent".
  frame->cbxTemporalContext->SetCE(contextObject->GetTemporalContext());
}

TRef<ISnomedContextObject> TebPastIllnessPanel::EntryFromFrame(const TRef<IHL7CE>& focus) {
  TRef<ISnomedContextObject> entry = MakeRef<TCENSnomedContextObject>();
  TfrPastIllness* frame = Frame();
  entry->ReadFromValues(focus, frame->edStartDate->HL7DateTime(),
                        frame->edEndDate->HL7DateTime(), false, nullptr, nullptr,
                        frame->cbxTemporalContext->CE(), frame->edNotes->HL7FreeText());
  return entry;
}

// Works on the stored entry without touching the frame. Here a date counts as typed when its
// stored text is not empty.
std::string TebPastIllnessPanel::EntryProblem(const TRef<ISnomedContextObject>& entry) const {
  std::string problem = HistoryEntryConceptProblem(entry->GetFocusConcept(), std::string());
  if (!problem.empty()) return problem;
  const std::string start = entry->GetFocusConceptTS();
  const std::string end = entry->GetFocusConceptEndTS();
  for (const auto& [date, which] : {std::pair{start, "start date"}, std::pair{end, "end date"}})
    if (!date.empty() && !IsValidHL7TS(date))
      return std::string("the ") + which + " \"" + date + "\" is not a date";
  return IllnessDatesProblem(start, end, !start.empty(), !end.empty());
}

void RegisterPastIllnessPanel() {
  TebControlGrid::RegisterControlPanelClass(
      kPastIllnessPanelClass, [](QWidget* owner) { return new TebPastIllnessPanel(owner); });
}

}  // namespace halyard

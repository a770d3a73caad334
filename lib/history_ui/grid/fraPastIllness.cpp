#include "history_ui/grid/fraPastIllness.h"

#include <QHBoxLayout>
#include <QLabel>

#include "controls_ui/HL7CodedComboBoxes.h"
#include "controls_ui/HL7DateEdit.h"
#include "controls_ui/HL7EditControls.h"
#include "core/SysUtils.h"
#include "history/model/ebPastHistory.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DateTime.h"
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

TRef<IHL7CE> IllnessTemporalChoice(const char* code, const char* text) {
  return MakeRef<TDefaultCE>(code, text, std::string(kCodingSystemSCT), "", "", "");
}

THL7DateEdit* IllnessDateEdit(QWidget* parent) {
  auto* edit = new THL7DateEdit(parent);
  edit->SetHL7MinimumMask("YYYY");
  edit->SetHL7MaximumMask("YYYYMMDD");
  edit->setMaximumWidth(110);
  return edit;
}

bool IllnessDateGiven(const THL7DateEdit* edit) { return !Trim(edit->HL7DateTime()).empty(); }

bool IllnessDateTyped(const THL7DateEdit* edit) { return !edit->text().trimmed().isEmpty(); }

// Typed, but not a date: named with what was typed, which stays in the edit.
std::string UnreadableIllnessDate(const THL7DateEdit* edit, const char* which) {
  const std::string ts = edit->HL7DateTime();
  if (!IllnessDateTyped(edit) || (!ts.empty() && IsValidHL7TS(ts))) return std::string();
  return std::string("the ") + which + " \"" + edit->text().trimmed().toStdString() +
         "\" is not a date";
}

}  // namespace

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

  puCE = IllnessTemporalChoice(kPastUnspecifiedCode, "Past - unspecified");
  psCE = IllnessTemporalChoice(kPastSpecifiedCode, "Past - specified");
  csCE = IllnessTemporalChoice(kCurrentSpecifiedCode, "Current - specified");
  atpCE = IllnessTemporalChoice(kAllTimesPastCode, "All times past");
  for (const TRef<IHL7CE>& choice :
       {puCE, psCE, csCE, IllnessTemporalChoice(kCurrentUnspecifiedCode, "Current - unspecified"), atpCE,
        IllnessTemporalChoice(kRecentCode, "Recent")})
    cbxTemporalContext->AddCE(choice);
  cbxTemporalContext->SetCE(atpCE);

  connect(edStartDate, &QLineEdit::textChanged, this, [this] { OnDateChange(); });
  connect(edEndDate, &QLineEdit::textChanged, this, [this] { OnDateChange(); });
}

void TfrPastIllness::OnDateChange() {
  const bool start = IllnessDateGiven(edStartDate);
  const bool end = IllnessDateGiven(edEndDate);
  cbxTemporalContext->SetCE(start ? (end ? psCE : csCE) : (end ? puCE : atpCE));
}

std::string TfrPastIllness::Problem() {
  std::string problem = HistoryEntryConceptProblem(edSMCode->SelectedConcept(), UnchosenConceptText());
  if (problem.empty()) problem = UnreadableIllnessDate(edStartDate, "start date");
  if (problem.empty()) problem = UnreadableIllnessDate(edEndDate, "end date");
  if (!problem.empty()) return problem;
  const std::string start = edStartDate->HL7DateTime();
  const std::string end = edEndDate->HL7DateTime();
  if (IllnessDateTyped(edStartDate) && IllnessDateTyped(edEndDate)) {
    if (HL7TSToDateTime(end, 0) < HL7TSToDateTime(start, 0))
      return "the end date is before the start date";
  } else if (IllnessDateTyped(edStartDate) && IsInFuture(HL7TSToDateTime(start, 0))) {
    return "the start date is in the future";
  }
  return std::string();
}

TebPastIllnessPanel::TebPastIllnessPanel(QWidget* parent) : TebHistoryEntryPanel(parent) {}

TfrHistoryEntry* TebPastIllnessPanel::MakeEntryFrame() { return new TfrPastIllness(this); }

std::string TebPastIllnessPanel::StartDate() const { return Frame()->edStartDate->HL7DateTime(); }

std::string TebPastIllnessPanel::EndDate() const { return Frame()->edEndDate->HL7DateTime(); }

TRef<IHL7CE> TebPastIllnessPanel::TemporalContext() const {
  return Frame()->cbxTemporalContext->CE();
}

bool TebPastIllnessPanel::IsActiveProblem() const {
  const TRef<IHL7CE> context = TemporalContext();
  return context && (CEHasSNOMEDCode(context, kCurrentSpecifiedCode) ||
                     CEHasSNOMEDCode(context, kCurrentUnspecifiedCode));
}

void TebPastIllnessPanel::FillEntryFrame(const TRef<ISnomedContextObject>& contextObject) {
  TfrPastIllness* frame = Frame();
  frame->edStartDate->SetHL7DateTime(contextObject->GetFocusConceptTS());
  frame->edEndDate->SetHL7DateTime(contextObject->GetFocusConceptEndTS());
  frame->edSMCode->SetSelectedConcept(contextObject->GetFocusConcept());
  frame->edNotes->SetHL7FreeText(contextObject->GetNotes());
  frame->cbxTemporalContext->SetCE(contextObject->GetTemporalContext());
}

TRef<ISnomedContextObject> TebPastIllnessPanel::RetrieveEditedData() {
  TRef<ISnomedContextObject> entry = MakeRef<TCENSnomedContextObject>();
  TfrPastIllness* frame = Frame();
  entry->ReadFromValues(frame->edSMCode->SelectedConcept(), StartDate(), EndDate(), false,
                        nullptr, nullptr, TemporalContext(), frame->edNotes->HL7FreeText());
  return entry;
}

void RegisterPastIllnessPanel() {
  TebControlGrid::RegisterControlPanelClass(
      kPastIllnessPanelClass, [](QWidget* owner) { return new TebPastIllnessPanel(owner); });
}

}  // namespace halyard

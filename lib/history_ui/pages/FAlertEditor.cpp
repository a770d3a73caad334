/*
 * Builds the modal dialog for one alert and turns its controls back into a new alert. The fixed
 * choice tables fill three combo boxes, whose chosen coded elements are copied out rather than
 * shared. A change to a combo box or to the date runs UpdateActions, which asks
 * AlertCanBeConfirmed whether OK may be pressed, and pressing OK asks once more. EditAlert is the
 * entry point: it fills the dialog, hands it to the replaceable runner or to exec, and reads the
 * result if that was confirmed.
 */
#include "history_ui/pages/FAlertEditor.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "controls_ui/HL7CodedComboBoxes.h"
#include "core/SysUtils.h"
#include "history/model/AlertsImpl.h"
#include "history_ui/grid/HistoryGridSupport.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/types/HL7Contrns.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

// The constructor picks the starting entry by comparing Text with a literal, "Administrative" for
// this table, so a text changed here must be changed there too or the loop selects nothing.
const std::array<TAlertChoice, 8> kAlertTypeChoices = {{
    {"307824009", "Administrative"},
    {"281694009", "Clinical"},
    {"129697009", "Psychosocial"},
    {"102487004", "Environmental"},
    {"78648007", "Infection risk"},
    {"405145004", "Safety and Security"},
    {"363871006", "Special Mental Health"},
    {"315638005", "Special needs and/or preferences"},
}};

const std::array<TAlertChoice, 5> kAlertDescriptionChoices = {{
    {"40739000", "Has difficulty swallowing"},
    {"224331001", "Known to police"},
    {"224347004", "Has enduring power of attorney"},
    {"424948003", "Difficult access to subject of care's home"},
    {"310301000", "Has advanced health directive"},
}};

const std::array<TAlertChoice, 7> kAlertReporterChoices = {{
    {"223366009", "Health worker"},
    {"116154003", "Subject of care"},
    {"229774002", "Carer"},
    {"307982007", "Social services provider"},
    {"14406004", "Police"},
    {"303071001", "Family member"},
    {"113163005", "Friend"},
}};

namespace {

// A function-local static is built at its first use, so a runner can be set even while other
// static objects are being initialised.
TAlertEditorRunner& AlertEditorRunnerSlot() {
  static TAlertEditorRunner runner;
  return runner;
}

constexpr const char* kAlertChoiceCodingSystem = "SCT";

TRef<IHL7CE> AlertChoiceCE(const TAlertChoice& choice) {
  return MakeRef<TDefaultCE>(choice.Code, choice.Text, kAlertChoiceCodingSystem, "", "", "");
}

// Adds the choices, then selects the one whose text equals `selected`. The selection goes through
// SetCE and not a table index, because the box is sorted and its positions need not follow the
// table.
template <std::size_t N>
THL7CEComboBox* NewAlertChoiceCombo(QWidget* parent, const std::array<TAlertChoice, N>& choices,
                                    const char* selected) {
  auto* combo = new THL7CEComboBox(parent);
  combo->SetAllowTextValue(false);
  combo->SetSorted(true);
  combo->SetFirstisDefault(false);
  combo->SetUseAlternateName(true);
  for (const TAlertChoice& choice : choices) combo->AddCE(AlertChoiceCE(choice));
  for (const TAlertChoice& choice : choices)
    if (std::string(choice.Text) == selected) combo->SetCE(AlertChoiceCE(choice));
  return combo;
}

// The chosen entry's text, empty when none is chosen.
std::string ChosenAlertText(THL7CEComboBox* combo) {
  // An index below 0 means no entry is chosen; the empty text returned for it makes
  // AlertCanBeConfirmed refuse.
  if (combo->currentIndex() < 0) return {};
  return combo->CE()->GetText();
}

// Copies the chosen element into a fresh one, so the alert does not share the combo box's object.
// With nothing chosen the fresh element is returned empty, not null.
TRef<IHL7CE> ChosenAlertCE(THL7CEComboBox* combo) {
  TRef<IHL7CE> copy = MakeRef<TDefaultCE>();
  if (combo->currentIndex() >= 0) AssignCE(combo->CE(), copy, THL7Version::hl7v_unknown);
  return copy;
}

}  // namespace

bool AlertCanBeConfirmed(const std::string& alertType, const std::string& description,
                         const std::string& reportedBy, TDateTime recordedDate, TDateTime now) {
  if (Trim(alertType).empty() || Trim(description).empty() || Trim(reportedBy).empty())
    return false;
  // Cutting the recorded date but not `now` lets today through: with now at 45000.4, a date of
  // 45000.9 becomes 45000 and passes, while 45001 fails.
  return std::floor(recordedDate) < now;
}

void SetAlertEditorRunner(TAlertEditorRunner runner) {
  AlertEditorRunnerSlot() = std::move(runner);
}

TAlertEditor::TAlertEditor(QWidget* owner) : QDialog(owner) {
  setWindowTitle(QString::fromUtf8(kAlertEditorCaption));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(NewHistoryDialogHeading(this, "Edit Alerts", "Edit the alert details.",
                                            lblTitle, lblSubTitle));

  auto* form = new QFormLayout();
  dtpRecordedDate = new QDateTimeEdit(this);
  dtpRecordedDate->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  dtpRecordedDate->setCalendarPopup(true);
  dtpRecordedDate->setDateTime(HistoryQDateTime(Now()));
  cbxAlertType = NewAlertChoiceCombo(this, kAlertTypeChoices, "Administrative");
  cbxAlertDescription =
      NewAlertChoiceCombo(this, kAlertDescriptionChoices, "Has difficulty swallowing");
  cbxReportedBy = NewAlertChoiceCombo(this, kAlertReporterChoices, "Health worker");
  chkActive = new QCheckBox(QStringLiteral("Active"), this);
  form->addRow(QStringLiteral("Alert Type"), cbxAlertType);
  form->addRow(QStringLiteral("Description"), cbxAlertDescription);
  form->addRow(QStringLiteral("Recorded Date"), dtpRecordedDate);
  form->addRow(QStringLiteral("Reported By"), cbxReportedBy);
  form->addRow(QString(), chkActive);
  layout->addLayout(form);

  auto* buttons = new QDialogButtonBox(this);
  FOkButton = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  // The rule is run again on the press because it depends on the clock as well as on the controls,
  // and the button is refreshed by changes in the controls alone.
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    UpdateActions();
    if (OkEnabled()) accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  for (THL7CEComboBox* combo : {cbxAlertType, cbxAlertDescription, cbxReportedBy})
    connect(combo, &QComboBox::currentIndexChanged, this, [this] { UpdateActions(); });
  connect(dtpRecordedDate, &QDateTimeEdit::dateTimeChanged, this, [this] { UpdateActions(); });
  // The connections were made after the boxes got their first values, so the starting state of OK
  // is worked out here.
  UpdateActions();
}

TAlertEditor::~TAlertEditor() = default;

void TAlertEditor::SetTitle(const std::string& value) {
  lblTitle->setText(QString::fromStdString(value));
}

std::string TAlertEditor::Title() const {
  return lblTitle->text().toStdString();
}

TRef<IAlert> TAlertEditor::Alert() {
  TRef<IAlert> alert = MakeRef<TAlert>();
  alert->SetActive(chkActive->isChecked());
  alert->SetRecordedDate(std::floor(HistoryDateTime(dtpRecordedDate->dateTime())));
  // AssignCE writes into the coded elements that the new alert's getters return, so no setter is
  // needed for them.
  AssignCE(ChosenAlertCE(cbxAlertType), alert->GetAlertType(), THL7Version::hl7v_unknown);
  AssignCE(ChosenAlertCE(cbxAlertDescription), alert->GetSpecificAlert(),
           THL7Version::hl7v_unknown);
  AssignCE(ChosenAlertCE(cbxReportedBy), alert->GetReportedBy(), THL7Version::hl7v_unknown);
  return alert;
}

// A null value leaves the constructor's defaults in place, so the dialog can also start without an
// alert.
void TAlertEditor::SetAlert(const TRef<IAlert>& value) {
  if (!value) return;
  chkActive->setChecked(value->GetActive());
  dtpRecordedDate->setDateTime(HistoryQDateTime(value->GetRecordedDate()));
  cbxReportedBy->SetCE(value->GetReportedBy());
  cbxAlertDescription->SetCE(value->GetSpecificAlert());
  cbxAlertType->SetCE(value->GetAlertType());
  cbxAlertType->setFocus();
  UpdateActions();
}

bool TAlertEditor::OkEnabled() {
  return AlertCanBeConfirmed(ChosenAlertText(cbxAlertType), ChosenAlertText(cbxAlertDescription),
                             ChosenAlertText(cbxReportedBy),
                             HistoryDateTime(dtpRecordedDate->dateTime()), Now());
}

void TAlertEditor::UpdateActions() {
  FOkButton->setEnabled(OkEnabled());
}

// `alert` and `newValue` must be different references: newValue is cleared before alert is read,
// so passing one variable for both would lose the alert.
bool TAlertEditor::EditAlert(const TRef<IAlert>& alert, TRef<IAlert>& newValue, bool isNew,
                             QWidget* owner) {
  newValue = nullptr;
  TAlertEditor dialog(owner);
  dialog.SetAlert(alert);
  dialog.SetTitle(isNew ? kAddAlertTitle : kEditAlertTitle);
  const TAlertEditorRunner& runner = AlertEditorRunnerSlot();
  BelongToWindow(dialog, ShownOwnerWindow(owner));
  const bool confirmed = runner ? runner(dialog) : dialog.exec() == QDialog::Accepted;
  if (!confirmed) return false;
  newValue = dialog.Alert();
  return true;
}

}  // namespace halyard

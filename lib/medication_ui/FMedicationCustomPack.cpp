// The custom-pack dialog and its presenter.
#include "medication_ui/FMedicationCustomPack.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls_ui/HL7LookupComboBox.h"
#include "medication/URxPack.h"
#include "medication/URxPackList.h"
#include "ui/PlainText.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

namespace {
bool IsFixedCustomForm(const std::string& text) {
  return text == kCustomFormTablets || text == kCustomFormCapsules || text == kCustomFormOther;
}
}  // namespace

bool TMedicationCustomPackPresenter::OKEnabled() const {
  return !Medication.empty() && !Dose.empty() && !Units.empty() && !FormText.empty();
}

std::string TMedicationCustomPackPresenter::FormPBSCodeLabel() const {
  if (FormText.empty()) return {};
  return IsFixedCustomForm(FormText) ? std::string(kCustomDrugPBSCode) : FormCode;
}

bool TMedicationCustomPackPresenter::OtherFormsVisible() const {
  return FormText == kCustomFormOther;
}

void TMedicationCustomPackPresenter::LoadFrom(TRxPack& pack) {
  Medication = pack.DescriptionWithoutStrengthForm();
  Dose = pack.GetActiveAmount();
  Units = pack.GetActiveUnits();
}

void TMedicationCustomPackPresenter::WriteTo(TRxPack& pack) const {
  pack.SetDescription(Medication);
  pack.SetActiveAmount(Dose);
  pack.SetActiveUnits(Units);
  std::string description = pack.GetDescription();
  const std::string strength = pack.Strength();
  if (!strength.empty()) description += " " + strength;
  pack.SetForm(FormText == kCustomFormOther ? OtherForms : FormText);
  if (!pack.GetForm().empty()) description += " " + pack.GetForm();
  pack.SetDescription(description);
  pack.SetFormPBSCode(FormCode);
}

// ---- The dialog

TfrmMedicationCustomPack::TfrmMedicationCustomPack(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QString::fromUtf8(kCustomPackCaption));
  auto* layout = new QVBoxLayout(this);
  auto* fields = new QFormLayout();
  edtMedication = new QLineEdit(this);
  fields->addRow(tr("Medication (e.g. Ivermectin)"), edtMedication);
  layout->addLayout(fields);
  auto* strength = new QGroupBox(tr("Strength"), this);
  auto* strengthLayout = new QFormLayout(strength);
  edtStrength_ActiveAmount = new QLineEdit(strength);
  edtStrength_ActiveUnits = new QLineEdit(strength);
  auto* strengthRow = new QHBoxLayout();
  auto* amountForm = new QFormLayout();
  amountForm->addRow(tr("Dose (e.g. 12)"), edtStrength_ActiveAmount);
  auto* unitsForm = new QFormLayout();
  unitsForm->addRow(tr("Units (e.g. mg)"), edtStrength_ActiveUnits);
  strengthRow->addLayout(amountForm);
  strengthRow->addLayout(unitsForm);
  strengthLayout->addRow(strengthRow);
  layout->addWidget(strength);
  auto* formFields = new QFormLayout();
  edtForm = new THL7LookupComboBox(this);
  edtForm->SetAllowBlankItem(true);
  edtForm->SetAllowDuplicates(true);
  edtForm->SetDisplayHL7Code(false);
  edtForm->SetHL7Table(kDoseFormTable);
  formFields->addRow(tr("Form (e.g. Tablets)"), edtForm);
  edtOtherForms = new QLineEdit(this);
  edtOtherForms->setVisible(false);
  formFields->addRow(QString(), edtOtherForms);
  lblFormPBSCode = NewPlainLabel(this);
  formFields->addRow(tr("Form PBSCode"), lblFormPBSCode);
  layout->addLayout(formFields);
  FButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(FButtons);
  connect(FButtons, &QDialogButtonBox::accepted, this, &TfrmMedicationCustomPack::actOKExecute);
  connect(FButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  for (QLineEdit* edit :
       {edtMedication, edtStrength_ActiveAmount, edtStrength_ActiveUnits, edtOtherForms})
    connect(edit, &QLineEdit::textChanged, this, &TfrmMedicationCustomPack::actOKUpdate);
  connect(edtForm, &QComboBox::currentTextChanged, this, [this] {
    edtFormChange();
    actOKUpdate();
  });
  FormCreate();
  resize(388, 255);
  actOKUpdate();
}

TfrmMedicationCustomPack::~TfrmMedicationCustomPack() = default;

void TfrmMedicationCustomPack::FormCreate() {
  for (const char* entry : {kCustomFormTablets, kCustomFormCapsules, kCustomFormOther})
    edtForm->addItem(QString::fromUtf8(entry));
  edtForm->setCurrentIndex(-1);
}

bool TfrmMedicationCustomPack::Show(const std::string& medicationName, TRef<TRxPack>& outPack) {
  const TRef<TRxPack> pack = MakeRef<TRxPack>();
  pack->SetDescription(medicationName);
  return Show(pack, outPack);
}

bool TfrmMedicationCustomPack::Show(const TRef<TRxPack>& inPack, TRef<TRxPack>& outPack) {
  TfrmMedicationCustomPack dialog;
  // Over the window that asks (the writer, the record), also over a main window kept on top.
  BelongToWindow(dialog, DialogOwnerWindow());
  dialog.SetInPack(inPack);
  outPack = nullptr;
  if (dialog.exec() != QDialog::Accepted) return false;
  outPack = dialog.OutPack();
  return true;
}

void TfrmMedicationCustomPack::SetInPack(const TRef<TRxPack>& value) {
  FInPack = value;
  if (!value) return;
  FPresenter.LoadFrom(*value);
  edtMedication->setText(QString::fromStdString(FPresenter.Medication));
  edtStrength_ActiveAmount->setText(QString::fromStdString(FPresenter.Dose));
  edtStrength_ActiveUnits->setText(QString::fromStdString(FPresenter.Units));
  edtForm->setCurrentIndex(edtForm->findText(QString::fromStdString(value->GetForm())));
}

void TfrmMedicationCustomPack::ReadControls() {
  FPresenter.Medication = edtMedication->text().toStdString();
  FPresenter.Dose = edtStrength_ActiveAmount->text().toStdString();
  FPresenter.Units = edtStrength_ActiveUnits->text().toStdString();
  FPresenter.FormText = edtForm->currentText().toStdString();
  FPresenter.FormCode = FPresenter.FormText.empty() ? std::string() : edtForm->HL7Code();
  FPresenter.OtherForms = edtOtherForms->text().toStdString();
}

void TfrmMedicationCustomPack::edtFormChange() {
  ReadControls();
  edtOtherForms->setVisible(FPresenter.OtherFormsVisible());
  lblFormPBSCode->setText(QString::fromStdString(FPresenter.FormPBSCodeLabel()));
}

void TfrmMedicationCustomPack::actOKUpdate() {
  ReadControls();
  FButtons->button(QDialogButtonBox::Ok)->setEnabled(FPresenter.OKEnabled());
}

void TfrmMedicationCustomPack::actOKExecute() {
  ReadControls();
  if (!FPresenter.OKEnabled() || !FInPack) return;
  FPresenter.WriteTo(*FInPack);
  FOutPack = FInPack;
  accept();
}

}  // namespace halyard

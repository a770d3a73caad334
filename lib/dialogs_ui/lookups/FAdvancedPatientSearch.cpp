#include "dialogs_ui/lookups/FAdvancedPatientSearch.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "controls_ui/ebButtons.h"
#include "core/FailureKit.h"
#include "core/SysUtils.h"
#include "core/UserMessages.h"
#include "core/ebFrame.h"
#include "core/ebStorageIntf.h"
#include "dialogs_ui/DialogsUserStorage.h"
#include "ui/PlainText.h"

namespace halyard {

namespace {

// The number in an edit, or -1 when it holds none.
int DateEditNumber(const QLineEdit& edit) {
  bool ok = false;
  const int value = edit.text().toInt(&ok);
  return ok ? value : -1;
}

}  // namespace

TfrmAdvancedPatientSearch::TfrmAdvancedPatientSearch(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QString::fromLatin1(kAdvancedSearchCaption));
  setObjectName(QStringLiteral("frmAdvancedPatientSearch"));
  auto* layout = new QVBoxLayout(this);
  auto* fields = new QFormLayout;
  auto edit = [this, fields](const char* name, const char* caption) {
    auto* line = new QLineEdit(this);
    line->setObjectName(QString::fromLatin1(name));
    fields->addRow(AsPlainText(QString::fromLatin1(caption)), line);
    return line;
  };
  edPatientID = edit("edPatientID", "Patient &ID");
  edSurname = edit("edSurname", "&Surname");
  edFirstname = edit("edFirstname", "&First name");
  edMiddlename = edit("edMiddlename", "M&iddle name");
  cbxMatch = new QComboBox(this);
  cbxMatch->setObjectName(QStringLiteral("cbxMatch"));
  cbxMatch->addItems(
      {QStringLiteral("Exact"), QStringLiteral("Sounds Like"), QStringLiteral("Partial")});
  cbxMatch->setEditable(true);
  cbxMatch->setCurrentIndex(-1);
  cbxMatch->setEditText(QStringLiteral("Partial"));
  fields->addRow(QStringLiteral("&Match"), cbxMatch);
  layout->addLayout(fields);

  auto* row = new QHBoxLayout;
  auto* sex = new QGroupBox(QStringLiteral("Sex"), this);
  auto* sexLayout = new QVBoxLayout(sex);
  rbUnspecified = new QRadioButton(QStringLiteral("Unspecified"), sex);
  rbMale = new QRadioButton(QStringLiteral("Male"), sex);
  rbFemale = new QRadioButton(QStringLiteral("Female"), sex);
  rbUnspecified->setChecked(true);
  for (QRadioButton* button : {rbUnspecified, rbMale, rbFemale}) sexLayout->addWidget(button);
  row->addWidget(sex);
  auto* birth = new QGroupBox(QStringLiteral("Date of birth"), this);
  auto* birthLayout = new QFormLayout(birth);
  // Only digits are taken; Backspace and Delete still edit.
  auto* digits =
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
  auto dateEdit = [birth, birthLayout, digits](const char* name, const char* caption, int length) {
    auto* line = new QLineEdit(birth);
    line->setObjectName(QString::fromLatin1(name));
    line->setValidator(digits);
    line->setMaxLength(length);
    birthLayout->addRow(AsPlainText(QString::fromLatin1(caption)), line);
    return line;
  };
  edtDay = dateEdit("edtDay", "&Day", 2);
  edtMonth = dateEdit("edtMonth", "M&onth", 2);
  edtYear = dateEdit("edtYear", "&Year", 4);
  row->addWidget(birth);
  layout->addLayout(row);

  ebButtons = new TebButtons(this);
  ebButtons->SetOKButton(true);
  ebButtons->SetCancelButton(true);
  ebButtons->SetAddButton(false);
  ebButtons->SetDeleteButton(false);
  ebButtons->SetOnOKButtonClick([this](TebButtons*) { OKClick(); });
  ebButtons->SetOnCancelButtonClick([this](TebButtons*) { reject(); });
  layout->addWidget(ebButtons);

  if (TRef<IebStorage> user = DialogsUserStorage()) {
    const int saved = user->ReadInteger(kAdvancedSearchSection, kAdvancedSearchMatchKey, -1);
    if (saved >= 0 && saved < cbxMatch->count()) cbxMatch->setCurrentIndex(saved);
  }
  // The form sees the keys first: Enter is OK, Escape is Cancel.
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

TfrmAdvancedPatientSearch::~TfrmAdvancedPatientSearch() {
  // The saved kind is a convenience; nothing else is lost without it.
  RunWithoutRaising("TfrmAdvancedPatientSearch.FormDestroy", [&] {
    if (TRef<IebStorage> user = DialogsUserStorage())
      user->WriteInteger(kAdvancedSearchSection, kAdvancedSearchMatchKey, cbxMatch->currentIndex());
  });
}

std::string TfrmAdvancedPatientSearch::Sex() const {
  if (rbMale->isChecked()) return "M";
  if (rbFemale->isChecked()) return "F";
  return "";
}

void TfrmAdvancedPatientSearch::BuildDate() {
  for (QLineEdit* edit : {edtDay, edtMonth})
    if (edit->text().size() == 1) edit->setText(QStringLiteral("0") + edit->text());
  FHL7Date = (edtYear->text() + edtMonth->text() + edtDay->text()).toStdString();
}

bool TfrmAdvancedPatientSearch::ValidateDate() {
  const bool noDay = edtDay->text().isEmpty();
  const bool noMonth = edtMonth->text().isEmpty();
  const bool noYear = edtYear->text().isEmpty();
  if (noDay && noMonth && noYear) return true;
  const char* problem = nullptr;
  const int day = DateEditNumber(*edtDay);
  const int month = DateEditNumber(*edtMonth);
  const int year = DateEditNumber(*edtYear);
  if (!noDay && (day < 1 || day > 31))
    problem = kEnteredDayInvalid;
  else if (!noMonth && (month < 1 || month > 12))
    problem = kEnteredMonthInvalid;
  else if (!noYear && (year < 1800 || year > 3000))
    problem = kEnteredYearInvalid;
  else if ((!noDay || !noMonth) && noYear)
    problem = kYearMustBeEntered;
  else if (!noDay && noMonth)
    problem = kMonthMustBeEntered;
  if (!problem) return true;
  ShowMessageBox(TMsgDlgType::mtError, problem);
  return false;
}

void TfrmAdvancedPatientSearch::OKClick() {
  if (!ValidateDate()) return;
  BuildDate();
  accept();
}

bool TfrmAdvancedPatientSearch::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      OKClick();
      return true;
    }
    if (key->key() == Qt::Key_Escape) {
      reject();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace halyard

/*
 * Runs five modal prompts that collect extra details for an order: urgent, cervical smear,
 * pregnancy, caution and specimen. Each Prompt function hands a dialog type, a fill step and a
 * store step to RunOrderPrompt, which writes back to the caller's data only when the dialog closes
 * with OK. The urgent, specimen and caution dialogs first pass their input through check functions
 * that use no widgets, and an error handler decides whether the dialog may close. Cancelling the
 * first four clears the flag that asked for the details, while the specimen prompt just reports
 * the cancel.
 */
#include "dialogs_ui/orders/FOrderPrompts.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <memory>

#include "controls_ui/HL7DateEdit.h"
#include "controls_ui/HL7EditControls.h"
#include "controls_ui/HL7LookupComboBox.h"
#include "controls_ui/ebButtons.h"
#include "dialogs_ui/datatypes/DataTypeEditSupport.h"
#include "hl7/types/HL7DateTime.h"
#include "ui/ClientErrHnd.h"
#include "ui/placement/WindowOwner.h"
#include "util/ebString.h"

namespace halyard {

namespace {

// These two numbers choose the HL7 tables that fill the specimen dialog's combo boxes, so the
// codes returned in TSpecimenPrompt come from them.
constexpr int kSpecimenSourceTable = 70;
constexpr int kBodySiteTable = 163;
constexpr int kTransportMaxLength = 200;
constexpr int kGestationalAgeMaxWeeks = 50;

// A phone or fax number may be written in blank-separated groups.
bool OrderPromptNumberIsNumeric(const std::string& number) {
  // Works on a copy, so the number is stored with the blanks the user typed. Only the space
  // character is dropped: "0123 456 789" is tested as "0123456789", while a tab or a hyphen still
  // reaches IsNumericText.
  std::string compact = number;
  compact.erase(std::remove(compact.begin(), compact.end(), ' '), compact.end());
  return IsNumericText(compact, true);
}

// The size test must come first, because this form of std::equal reads as many characters from b
// as a has. The casts matter too: tolower is undefined for the negative values a plain char can
// hold.
bool CaseInsensitiveEqual(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// Day zero of TDateTime. Every conversion between TDateTime and Qt dates below counts from it, so
// day 2 is 1 January 1900.
const QDate kOrderPromptEpoch(1899, 12, 30);

// Uses the whole-day part only: 45000.75 gives day 45000, which is 15 March 2023. Rounding down
// instead of truncating keeps values before the epoch on the right day, so -0.25 falls on 29
// December 1899.
QDate OrderPromptQDate(TDateTime value) {
  return kOrderPromptEpoch.addDays(static_cast<qint64>(std::floor(value)));
}

// Turns the fraction of a day into milliseconds: 0.75 becomes 64800000, shown as 18:00. A fraction
// just below 1 can round up to the full 86400000; the remainder turns that into 00:00, and the
// date is not moved on.
QTime OrderPromptQTime(TDateTime value) {
  const double fraction = value - std::floor(value);
  return QTime(0, 0).addMSecs(static_cast<int>(std::lround(fraction * 86400000.0)) % 86400000);
}

// Reverse of OrderPromptQDate for whole days. The result has no fraction, so a time of day can
// simply be added to it.
TDateTime OrderPromptDate(const QDate& date) {
  return static_cast<TDateTime>(kOrderPromptEpoch.daysTo(date));
}

// The divisor is a floating-point literal on purpose: an integer division would give 0 for every
// time of day. 06:00 is 21600000 ms and yields 0.25.
TDateTime OrderPromptTimeOfDay(const QTime& time) {
  return QTime(0, 0).msecsTo(time) / 86400000.0;
}

TebButtons* OrderPromptButtons(QDialog* dialog, std::function<void()> okClick) {
  TebButtons* buttons = NewOKCancelPanel(dialog, std::move(okClick));
  buttons->SetDefaultButton(false);
  return buttons;
}

// Shared by the urgent, specimen and caution dialogs, which are the ones that check their input
// before closing.
TRzErrorHandler* OrderPromptErrorHandler(QDialog* dialog, const QString& caption) {
  auto* handler = new TRzErrorHandler(dialog);
  handler->SetCaption(caption);
  handler->SetOKCaption("OK");
  handler->SetCancelCaption("Cancel");
  handler->SetProceedCaption("Proceed");
  return handler;
}

// Lists the errors in the handler and closes the dialog with OK when it lets the work go on.
void OrderPromptFinish(QDialog* dialog, TRzErrorHandler* handler,
                       const std::vector<std::string>& errors) {
  // The handler lives on between clicks on OK, so the errors of an earlier attempt have to go
  // first; otherwise corrected input would still be listed as wrong.
  handler->Clear();
  for (const std::string& error : errors) handler->Add(error, etValidation);
  // The handler has the last word, not the length of the list. When it refuses, the dialog stays
  // open with the input as typed, and the user can correct it and press OK again.
  if (handler->CanProceed()) dialog->accept();
}

// Appends one button per item, in item order; OrderPromptChoose relies on a button having the same
// index as its text. The vector must therefore arrive empty and the item list must not be. The
// buttons are children of their own group box, so Qt keeps each group exclusive without affecting
// the other.
QGroupBox* OrderPromptRadioGroup(QWidget* parent, const QString& caption,
                                 const std::vector<std::string>& items,
                                 std::vector<QRadioButton*>& buttons) {
  auto* group = new QGroupBox(caption, parent);
  auto* layout = new QVBoxLayout(group);
  for (const std::string& item : items) {
    auto* button = new QRadioButton(QString::fromStdString(item), group);
    layout->addWidget(button);
    buttons.push_back(button);
  }
  // Starts with the first item chosen, so the group has an answer even when the user touches
  // nothing or no stored text matches.
  buttons.front()->setChecked(true);
  return group;
}

// The caption itself is the stored value, so what is returned is the spelling from the item list.
// Empty text means that no button is checked.
std::string OrderPromptChosen(const std::vector<QRadioButton*>& buttons) {
  for (QRadioButton* button : buttons)
    if (button->isChecked()) return button->text().toStdString();
  return {};
}

// Text that matches no item leaves the present choice alone. In a newly built dialog that is the
// first item, so an empty stored site shows as "none".
void OrderPromptChoose(const std::vector<QRadioButton*>& buttons,
                       const std::vector<std::string>& items, const std::string& text) {
  const int index = CytologyItemIndex(items, text);
  if (index >= 0) buttons[static_cast<size_t>(index)]->setChecked(true);
}

// The order matters: the widgets are filled and the window tied to its owner before exec shows it,
// and store reads the widgets while the dialog still exists. On cancel store is not called, so the
// caller's values stay as they were. The dialog is destroyed on return either way.
template <typename TDialog, typename TFill, typename TStore>
bool RunOrderPrompt(QWidget* owner, TFill fill, TStore store) {
  auto dialog = std::make_unique<TDialog>(owner);
  fill(*dialog);
  BelongToWindow(*dialog, ShownOwnerWindow(owner));
  if (dialog->exec() != QDialog::Accepted) return false;
  store(*dialog);
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Checks and value exchange

TUrgentPrompt UrgentPromptFrom(const TOrderPromptValues& values) {
  TUrgentPrompt prompt;
  prompt.Phone = values.UrgentPhone;
  prompt.PhoneNumber = values.UrgentPhoneNumber;
  prompt.Fax = values.UrgentFax;
  prompt.FaxNumber = values.UrgentFaxNumber;
  prompt.ByTime = values.UrgentByTime;
  // Splits one moment into the two parts the date and time editors need: 45000.75 becomes ByDate
  // 45000 and ByTimeOfDay 0.75. The date has to be set first, as the next line subtracts it.
  prompt.ByDate = std::floor(values.UrgentByTimeTime);
  prompt.ByTimeOfDay = values.UrgentByTimeTime - prompt.ByDate;
  return prompt;
}

// Reverse of UrgentPromptFrom: 45000 plus 0.75 is stored as 45000.75 again. The Urgent flag is not
// touched here; PromptUrgent settles it afterwards.
void ApplyUrgentPrompt(const TUrgentPrompt& prompt, TOrderPromptValues& values) {
  values.UrgentPhone = prompt.Phone;
  values.UrgentPhoneNumber = prompt.PhoneNumber;
  values.UrgentFax = prompt.Fax;
  values.UrgentFaxNumber = prompt.FaxNumber;
  values.UrgentByTime = prompt.ByTime;
  values.UrgentByTimeTime = prompt.ByDate + prompt.ByTimeOfDay;
}

// Checks only the rows that are ticked, so a malformed number beside an unticked box does not
// block OK. The current time is passed in, which keeps the result dependent on the arguments
// alone.
std::vector<std::string> UrgentPromptErrors(const TUrgentPrompt& prompt, TDateTime now) {
  std::vector<std::string> errors;
  if (prompt.Phone) {
    if (prompt.PhoneNumber.empty()) errors.emplace_back(kUrgentNoPhoneNumber);
    if (!OrderPromptNumberIsNumeric(prompt.PhoneNumber))
      errors.emplace_back(kUrgentPhoneNotNumeric);
  }
  if (prompt.Fax) {
    if (!OrderPromptNumberIsNumeric(prompt.FaxNumber)) errors.emplace_back(kUrgentFaxNotNumeric);
    if (prompt.FaxNumber.empty()) errors.emplace_back(kUrgentNoFaxNumber);
  }
  // The deadline must lie strictly after now. With now at 45000.75, a deadline of 45000 plus 0.75
  // is refused and one of 45000 plus 0.80 passes.
  if (prompt.ByTime && now >= prompt.ByDate + prompt.ByTimeOfDay)
    errors.emplace_back(kUrgentInThePast);
  return errors;
}

// Source and container count are required; body site and transport are not checked. The tests are
// independent, so one date can add both date messages.
std::vector<std::string> SpecimenPromptErrors(const TSpecimenPrompt& prompt,
                                              const std::string& todayHL7) {
  std::vector<std::string> errors;
  if (prompt.SourceCode.empty()) errors.emplace_back(kSpecimenNoSource);
  if (prompt.Containers < 1) errors.emplace_back(kSpecimenNoContainers);
  // Plain text comparison gives date order because both sides are written as year, month, day with
  // fixed width: "20240310" is after "20240309". Today itself passes, and an empty date sorts
  // before everything, so it is not reported as future.
  if (prompt.DateTaken > todayHL7) errors.emplace_back(kSpecimenDateInFuture);
  // An empty date is allowed here; only a date that was given has to be valid.
  if (!prompt.DateTaken.empty() && !IsValidHL7TS(prompt.DateTaken))
    errors.emplace_back(kSpecimenDateInvalid);
  return errors;
}

// Details typed while Other is unticked are no error; they are required only once it is ticked.
std::vector<std::string> CautionPromptErrors(bool other, const std::string& otherDetails) {
  if (other && otherDetails.empty()) return {kCautionNoOtherDetails};
  return {};
}

// The position of each text is its button's index, and the text is what StoreValues saves.
// Changing a spelling means values saved with the old one no longer match and fall back to the
// first button.
const std::vector<std::string>& CytologySiteItems() {
  static const std::vector<std::string> items{"none", "cervix", "vaginal vault", "endometrium",
                                              "other"};
  return items;
}

const std::vector<std::string>& CytologyAppearanceItems() {
  static const std::vector<std::string> items{"no comment", "benign", "suspicious"};
  return items;
}

// Returns the index of the first match regardless of case, so "Benign" gives 1 in the appearance
// list, or -1 when nothing matches. Callers must test for -1 before using it as an index.
int CytologyItemIndex(const std::vector<std::string>& items, const std::string& text) {
  for (size_t i = 0; i < items.size(); ++i)
    if (CaseInsensitiveEqual(items[i], text)) return static_cast<int>(i);
  return -1;
}

// ---------------------------------------------------------------------------------------------
// Urgent

TfrmUrgentdialog::TfrmUrgentdialog(QWidget* parent) : QDialog(parent) {
  setObjectName("frmUrgentdialog");
  setWindowTitle("urgent pathology request information");
  // Qt's tab order follows the order in which widgets are created, so each box is made just before
  // the field that belongs to it.
  cbPhone = new QCheckBox("&Phone", this);
  ebPhoneNo = new QLineEdit(this);
  cbFax = new QCheckBox("&Fax", this);
  ebFaxNo = new QLineEdit(this);
  cbUrgentByTime = new QCheckBox("By &Time:", this);
  dtUrgentByDate = new QDateEdit(this);
  dtUrgentByDate->setCalendarPopup(true);
  dtUrgentByDate->setDisplayFormat("dd/MM/yyyy");
  dtUrgentByTime = new QTimeEdit(this);
  dtUrgentByTime->setDisplayFormat("HH:mm");
  ErrorHandler = OrderPromptErrorHandler(this, "Validation");
  ebButtons1 = OrderPromptButtons(this, [this] { ebButtons1OKButtonClick(); });
  auto* grid = new QGridLayout;
  grid->addWidget(cbPhone, 0, 0);
  // The number fields span two columns because the deadline row needs a date and a time editor
  // side by side.
  grid->addWidget(ebPhoneNo, 0, 1, 1, 2);
  grid->addWidget(cbFax, 1, 0);
  grid->addWidget(ebFaxNo, 1, 1, 1, 2);
  grid->addWidget(cbUrgentByTime, 2, 0);
  grid->addWidget(dtUrgentByDate, 2, 1);
  grid->addWidget(dtUrgentByTime, 2, 2);
  grid->setColumnStretch(1, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addStretch();
  layout->addWidget(ebButtons1);
}

// A stored moment of 0 shows as 30/12/1899 00:00. If By Time is then ticked without choosing a new
// date, OK reports a deadline in the past.
void TfrmUrgentdialog::SetPrompt(const TUrgentPrompt& prompt) {
  cbPhone->setChecked(prompt.Phone);
  ebPhoneNo->setText(QString::fromStdString(prompt.PhoneNumber));
  cbFax->setChecked(prompt.Fax);
  ebFaxNo->setText(QString::fromStdString(prompt.FaxNumber));
  cbUrgentByTime->setChecked(prompt.ByTime);
  dtUrgentByDate->setDate(OrderPromptQDate(prompt.ByDate));
  dtUrgentByTime->setTime(OrderPromptQTime(prompt.ByTimeOfDay));
}

// Reads the fields whether or not their boxes are ticked, so a number survives being switched off
// and is there the next time the prompt opens.
TUrgentPrompt TfrmUrgentdialog::Prompt() const {
  TUrgentPrompt prompt;
  prompt.Phone = cbPhone->isChecked();
  prompt.PhoneNumber = ebPhoneNo->text().toStdString();
  prompt.Fax = cbFax->isChecked();
  prompt.FaxNumber = ebFaxNo->text().toStdString();
  prompt.ByTime = cbUrgentByTime->isChecked();
  prompt.ByDate = OrderPromptDate(dtUrgentByDate->date());
  prompt.ByTimeOfDay = OrderPromptTimeOfDay(dtUrgentByTime->time());
  return prompt;
}

// The clock is read at the click, not when the dialog opened, so a deadline that passes while the
// dialog is open is caught.
void TfrmUrgentdialog::ebButtons1OKButtonClick() {
  OrderPromptFinish(this, ErrorHandler, UrgentPromptErrors(Prompt(), Now()));
}

// The button panel gets the key first; what it does not handle goes on to QDialog, which keeps
// standard keys such as Escape working. The other dialogs here do the same. Keys that the focused
// field uses itself do not arrive here.
void TfrmUrgentdialog::keyPressEvent(QKeyEvent* event) {
  if (!ebButtons1->KeyDown(event->key())) QDialog::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Cervical smear

TfrmCervicalSmearDialog::TfrmCervicalSmearDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("frmCervicalSmearDialog");
  setWindowTitle("Cervical smear information");
  // Both calls fill a member vector with the group's buttons; the getters and setters below work
  // through these vectors. No error handler is created, since each group starts with a choice made
  // and the check boxes are optional.
  QGroupBox* site = OrderPromptRadioGroup(this, "cervical cytology site", CytologySiteItems(),
                                          rbcervicalCytologySite);
  QGroupBox* appearance = OrderPromptRadioGroup(this, "appearance", CytologyAppearanceItems(),
                                                rbcervicalCytologyAppearance);
  cbiucd = new QCheckBox("iucd", this);
  cbabnormalbleeding = new QCheckBox("abnormal bleeding", this);
  cbpostnatal = new QCheckBox("post natal", this);
  cbpostmenopausal = new QCheckBox("post menopausal", this);
  ebButtons1 = OrderPromptButtons(this, [this] { ebButtons1OKButtonClick(); });
  auto* boxes = new QVBoxLayout;
  for (QCheckBox* box : {cbiucd, cbabnormalbleeding, cbpostnatal, cbpostmenopausal})
    boxes->addWidget(box);
  boxes->addStretch();
  auto* columns = new QHBoxLayout;
  columns->addWidget(site);
  // Aligned to the top because this group has three buttons against five for the site, and would
  // otherwise be stretched to the same height.
  columns->addWidget(appearance, 0, Qt::AlignTop);
  columns->addLayout(boxes);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(columns);
  layout->addWidget(ebButtons1);
}

std::string TfrmCervicalSmearDialog::CytologySite() const {
  return OrderPromptChosen(rbcervicalCytologySite);
}

void TfrmCervicalSmearDialog::SetCytologySite(const std::string& value) {
  OrderPromptChoose(rbcervicalCytologySite, CytologySiteItems(), value);
}

std::string TfrmCervicalSmearDialog::CytologyAppearance() const {
  return OrderPromptChosen(rbcervicalCytologyAppearance);
}

void TfrmCervicalSmearDialog::SetCytologyAppearance(const std::string& value) {
  OrderPromptChoose(rbcervicalCytologyAppearance, CytologyAppearanceItems(), value);
}

// Expects a newly built dialog: a text that is not in its list leaves the button as it was, which
// is the first item only if nothing else was chosen before.
void TfrmCervicalSmearDialog::SetValues(const TOrderPromptValues& values) {
  SetCytologySite(values.CervicalSmearCytologySite);
  SetCytologyAppearance(values.CervicalSmearCytologyAppearance);
  cbiucd->setChecked(values.CervicalSmeariucd);
  cbabnormalbleeding->setChecked(values.CervicalSmearAbnormalBleeding);
  cbpostnatal->setChecked(values.CervicalSmearPostNatal);
  cbpostmenopausal->setChecked(values.CervicalSmearPostMonopausal);
}

// Saves the list's own spelling, so a stored "Cervix" comes back as "cervix" after OK, and an
// empty site comes back as "none".
void TfrmCervicalSmearDialog::StoreValues(TOrderPromptValues& values) const {
  values.CervicalSmearCytologySite = CytologySite();
  values.CervicalSmearCytologyAppearance = CytologyAppearance();
  values.CervicalSmeariucd = cbiucd->isChecked();
  values.CervicalSmearAbnormalBleeding = cbabnormalbleeding->isChecked();
  values.CervicalSmearPostNatal = cbpostnatal->isChecked();
  values.CervicalSmearPostMonopausal = cbpostmenopausal->isChecked();
}

void TfrmCervicalSmearDialog::keyPressEvent(QKeyEvent* event) {
  if (!ebButtons1->KeyDown(event->key())) QDialog::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Pregnancy

TfrmPregnantDialog::TfrmPregnantDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("frmPregnantDialog");
  setWindowTitle("Pregnancy information");
  deLNMP = new THL7RzDateEdit(this);
  edGestAge = new QSpinBox(this);
  // Zero is kept in the range as the "not given" value; SetValues and StoreValues pass it through
  // as 0 weeks.
  edGestAge->setRange(0, kGestationalAgeMaxWeeks);
  // The lowest value shows as a blank: no gestational age given.
  edGestAge->setSpecialValueText(" ");
  ebButtons1 = OrderPromptButtons(this, [this] { ebButtons1OKButtonClick(); });
  auto* form = new QFormLayout;
  form->addRow("LNMP", deLNMP);
  form->addRow("Gestational age (weeks)", edGestAge);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(ebButtons1);
}

void TfrmPregnantDialog::SetValues(const TOrderPromptValues& values) {
  deLNMP->SetHL7Text(values.Pregnantlnmp);
  // The spin box limits what it is given: a stored 60 shows as 50, and 50 is what OK would save.
  edGestAge->setValue(values.PregnantGestationalAgeWeeks);
}

void TfrmPregnantDialog::StoreValues(TOrderPromptValues& values) const {
  values.Pregnantlnmp = deLNMP->HL7Text();
  values.PregnantGestationalAgeWeeks = edGestAge->value();
}

void TfrmPregnantDialog::keyPressEvent(QKeyEvent* event) {
  if (!ebButtons1->KeyDown(event->key())) QDialog::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Specimen

TfrmSpecimenTakenDialog::TfrmSpecimenTakenDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("frmSpecimenTakenDialog");
  setWindowTitle("Specimen information");
  cbxSpecimenSource = new THL7LookupComboBox(this);
  cbxSpecimenSource->setObjectName("cbxSpecimenSource");
  cbxSpecimenSource->SetAllowBlankItem(true);
  cbxSpecimenSource->SetHL7Table(kSpecimenSourceTable);
  cbxBodySite = new THL7LookupComboBox(this);
  cbxBodySite->setObjectName("cbxBodySite");
  // The body site may stay blank, as nothing checks it on OK, whereas an empty source code is
  // refused by SpecimenPromptErrors.
  cbxBodySite->SetAllowBlankItem(true);
  cbxBodySite->SetHL7Table(kBodySiteTable);
  // Wide enough for the tables' descriptions.
  cbxSpecimenSource->setMinimumWidth(240);
  cbxBodySite->setMinimumWidth(240);
  edTransport = new QLineEdit(this);
  // The limit applies to text set by the program as well, so a longer stored transport text is cut
  // to 200 characters when SetPrompt shows it.
  edTransport->setMaxLength(kTransportMaxLength);
  seContainers = new QSpinBox(this);
  // The range starts at 0, so SpecimenPromptErrors has to refuse a count below one. The initial 1
  // passes, but SetPrompt replaces it with the caller's number.
  seContainers->setRange(0, 999);
  seContainers->setValue(1);
  dtpSpecimenDate = new THL7DateEdit(this);
  // Both masks name a full day, the same form as the date of today used in the future check. A
  // longer stamp such as "202403091200" would compare as later than "20240309" and be refused on
  // the day itself.
  dtpSpecimenDate->SetHL7MaximumMask("YYYYMMDD");
  dtpSpecimenDate->SetHL7MinimumMask("YYYYMMDD");
  ebButtons1 = OrderPromptButtons(this, [this] { ebButtons1OKButtonClick(); });
  ErrorHandler = OrderPromptErrorHandler(this, "Validation");
  auto* form = new QFormLayout;
  form->addRow("Specimen source", cbxSpecimenSource);
  form->addRow("Body site", cbxBodySite);
  form->addRow("Specimen transport", edTransport);
  form->addRow("Number of containers", seContainers);
  form->addRow("Date Specimen Taken:", dtpSpecimenDate);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(ebButtons1);
}

void TfrmSpecimenTakenDialog::SetPrompt(const TSpecimenPrompt& prompt) {
  cbxSpecimenSource->SetHL7Code(prompt.SourceCode);
  cbxBodySite->SetHL7Code(prompt.BodySiteCode);
  edTransport->setText(QString::fromStdString(prompt.Transport));
  seContainers->setValue(prompt.Containers);
  dtpSpecimenDate->SetHL7DateTime(prompt.DateTaken);
}

TSpecimenPrompt TfrmSpecimenTakenDialog::Prompt() const {
  TSpecimenPrompt prompt;
  prompt.SourceText = cbxSpecimenSource->currentText().toStdString();
  // An index below zero means no table entry is selected; the code is then left empty instead of
  // being asked from the combo box. The text is still taken as shown, so text and code can differ
  // in being filled.
  prompt.SourceCode = cbxSpecimenSource->currentIndex() < 0 ? std::string()
                                                             : cbxSpecimenSource->HL7Code();
  prompt.BodySiteText = cbxBodySite->currentText().toStdString();
  prompt.BodySiteCode = cbxBodySite->currentIndex() < 0 ? std::string() : cbxBodySite->HL7Code();
  prompt.Transport = edTransport->text().toStdString();
  prompt.Containers = seContainers->value();
  prompt.DateTaken = dtpSpecimenDate->HL7DateTime();
  return prompt;
}

void TfrmSpecimenTakenDialog::ebButtons1OKButtonClick() {
  // One reading serves all the checks for this click. After a successful close, PromptSpecimen
  // reads the widgets again to hand the result to its caller.
  const TSpecimenPrompt prompt = Prompt();
  std::vector<std::string> errors =
      SpecimenPromptErrors(prompt, FormatDateTime("yyyymmdd", Date()));
  // Typed text the date edit cannot read gives no HL7 date at all; say so rather than drop it.
  if (prompt.DateTaken.empty() && !dtpSpecimenDate->text().trimmed().isEmpty())
    errors.emplace_back(kSpecimenDateInvalid);
  OrderPromptFinish(this, ErrorHandler, errors);
}

void TfrmSpecimenTakenDialog::keyPressEvent(QKeyEvent* event) {
  if (!ebButtons1->KeyDown(event->key())) QDialog::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Caution

TfrmCautionDialog::TfrmCautionDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("frmCautionDialog");
  setWindowTitle("caution details");
  cbHEPB = new QCheckBox("Hepatitis &B", this);
  cbHEPC = new QCheckBox("Hepatitis &C", this);
  cbHIV = new QCheckBox("&HIV Positive", this);
  cbOther = new QCheckBox("&Other", this);
  ebOther = new QLineEdit(this);
  ErrorHandler = OrderPromptErrorHandler(this, "Validation");
  ebButtons1 = OrderPromptButtons(this, [this] { ebButtons1OKButtonClick(); });
  auto* other = new QHBoxLayout;
  other->addWidget(cbOther);
  other->addWidget(ebOther, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(cbHEPB);
  layout->addWidget(cbHEPC);
  layout->addWidget(cbHIV);
  layout->addLayout(other);
  layout->addWidget(ebButtons1);
}

void TfrmCautionDialog::SetValues(const TOrderPromptValues& values) {
  cbHEPB->setChecked(values.CautionHepB);
  cbHEPC->setChecked(values.CautionHepC);
  cbHIV->setChecked(values.CautionHIV);
  cbOther->setChecked(values.CautionOther);
  ebOther->setText(QString::fromStdString(values.CautionOtherDetails));
}

// The details are saved even when Other is unticked, so readers of the values should look at
// CautionOther before using them.
void TfrmCautionDialog::StoreValues(TOrderPromptValues& values) const {
  values.CautionHepB = cbHEPB->isChecked();
  values.CautionHepC = cbHEPC->isChecked();
  values.CautionHIV = cbHIV->isChecked();
  values.CautionOther = cbOther->isChecked();
  values.CautionOtherDetails = ebOther->text().toStdString();
}

// Passes the two fields it needs straight to the check; the hepatitis and HIV boxes have no rule
// of their own, and OK with nothing ticked adds no error.
void TfrmCautionDialog::ebButtons1OKButtonClick() {
  OrderPromptFinish(this, ErrorHandler,
                    CautionPromptErrors(cbOther->isChecked(), ebOther->text().toStdString()));
}

void TfrmCautionDialog::keyPressEvent(QKeyEvent* event) {
  if (!ebButtons1->KeyDown(event->key())) QDialog::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Running the prompts

bool PromptUrgent(QWidget* owner, TOrderPromptValues& values) {
  const bool ok = RunOrderPrompt<TfrmUrgentdialog>(
      owner, [&](TfrmUrgentdialog& d) { d.SetPrompt(UrgentPromptFrom(values)); },
      [&](TfrmUrgentdialog& d) { ApplyUrgentPrompt(d.Prompt(), values); });
  // Runs after the store step, so it sees the new ticks. An urgent order needs a phone or fax
  // report: with only By Time ticked, the function returns true but Urgent is cleared. Callers
  // therefore have to look at the flag as well as the result.
  if (!ok || (!values.UrgentPhone && !values.UrgentFax)) values.Urgent = false;
  return ok;
}

bool PromptCervicalSmear(QWidget* owner, TOrderPromptValues& values) {
  const bool ok = RunOrderPrompt<TfrmCervicalSmearDialog>(
      owner, [&](TfrmCervicalSmearDialog& d) { d.SetValues(values); },
      [&](TfrmCervicalSmearDialog& d) { d.StoreValues(values); });
  // Cancelling clears the flag even if the details were filled in earlier; those earlier details
  // themselves remain in the values.
  if (!ok) values.CervicalSmearChecked = false;
  return ok;
}

bool PromptPregnant(QWidget* owner, TOrderPromptValues& values) {
  const bool ok = RunOrderPrompt<TfrmPregnantDialog>(
      owner, [&](TfrmPregnantDialog& d) { d.SetValues(values); },
      [&](TfrmPregnantDialog& d) { d.StoreValues(values); });
  // As with the smear, only the flag is dropped on cancel; the stored LNMP and weeks are left as
  // they were.
  if (!ok) values.PregnantChecked = false;
  return ok;
}

bool PromptCaution(QWidget* owner, TOrderPromptValues& values) {
  const bool ok = RunOrderPrompt<TfrmCautionDialog>(
      owner, [&](TfrmCautionDialog& d) { d.SetValues(values); },
      [&](TfrmCautionDialog& d) { d.StoreValues(values); });
  if (!ok) values.CautionChecked = false;
  return ok;
}

// There is no flag to clear, so the result alone tells the caller whether the details were
// confirmed. On OK the whole prompt is replaced, texts and codes together; on cancel it keeps its
// old content.
bool PromptSpecimen(QWidget* owner, TSpecimenPrompt& prompt) {
  return RunOrderPrompt<TfrmSpecimenTakenDialog>(
      owner, [&](TfrmSpecimenTakenDialog& d) { d.SetPrompt(prompt); },
      [&](TfrmSpecimenTakenDialog& d) { prompt = d.Prompt(); });
}

}  // namespace halyard

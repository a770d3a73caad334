/*
 * Edits one vital-signs measurement in a modal dialog with a page for each kind. A static Edit
 * function writes the value into its page, runs the dialog and reads a new object back from the
 * boxes. Pressing OK goes through CheckEntries, which chooses its checks by the FVitalsType taken
 * from the value, and the dialog is accepted once there are no messages. The coloured borders are
 * separate: they follow changes in the boxes and do not block OK. FPages holds the boxes by page
 * number, and FNow supplies the time for defaults and checks.
 */
#include "history_ui/pages/FVitalsEditor.h"

#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <cmath>

#include "controls_ui/HL7CodedComboBoxes.h"
#include "core/StrCase.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "history/model/VitalsHistoryImpl.h"
#include "history_ui/grid/HistoryGridSupport.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/types/HL7Contrns.h"
#include "ui/ClientErrHnd.h"
#include "ui/PlainText.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

namespace {

constexpr const char* kVitalsUnitsCodingSystem = "ISO+";
// Dynamic property that MarkControl sets and ShowsInvalid reads, so the state can be asked without
// parsing the style sheet.
constexpr const char* kVitalsInvalidProperty = "halyardInvalid";
// Nine characters keep a whole number within 32 bits: 999999999 fits, while ten digits could reach
// 9999999999, which IntegerOf would turn into 0.
constexpr int kVitalsShortFieldLength = 9;
constexpr int kVitalsBaselineFieldLength = 5;
constexpr double kMsPerDay = 86400000.0;

// Holds the replacement for exec; an empty function means that exec is used.
TVitalsEditorRunner& VitalsEditorRunnerSlot() {
  static TVitalsEditorRunner runner;
  return runner;
}

TRef<IHL7CE> VitalsUnit(const char* identifier) {
  return MakeRef<TDefaultCE>(identifier, "", kVitalsUnitsCodingSystem, "", "", "");
}

THL7CEComboBox* NewVitalsCombo(QWidget* parent, std::initializer_list<TRef<IHL7CE>> items,
                               const TRef<IHL7CE>& selected) {
  auto* combo = new THL7CEComboBox(parent);
  combo->SetAllowTextValue(false);
  combo->SetSorted(true);
  combo->SetFirstisDefault(false);
  combo->SetUseAlternateName(true);
  for (const TRef<IHL7CE>& item : items) combo->AddCE(item);
  combo->SetCE(selected);
  return combo;
}

THL7CEComboBox* NewUnitsCombo(QWidget* parent, std::initializer_list<const char*> units) {
  auto* combo = new THL7CEComboBox(parent);
  combo->SetAllowTextValue(false);
  combo->SetSorted(true);
  combo->SetFirstisDefault(false);
  combo->SetUseAlternateName(true);
  for (const char* unit : units) combo->AddCE(VitalsUnit(unit));
  // The first unit listed is the one selected at the start, so the list order matters although the
  // box is sorted: cm for height, kg for weight, DegC for temperature. An empty list must not be
  // passed, as begin() is dereferenced.
  combo->SetCE(VitalsUnit(*units.begin()));
  return combo;
}

QDateTimeEdit* NewVitalsDate(QWidget* parent) {
  auto* edit = new QDateTimeEdit(parent);
  edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  edit->setCalendarPopup(true);
  return edit;
}

QTimeEdit* NewVitalsTime(QWidget* parent) {
  auto* edit = new QTimeEdit(parent);
  edit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
  return edit;
}

std::string TextOf(const QLineEdit* edit) {
  return edit->text().toStdString();
}

bool IsBlank(const QLineEdit* edit) {
  return Trim(TextOf(edit)).empty();
}

// Blank or unreadable text gives 0. That includes 72.5, which is not a whole number, so
// CheckEntries works on the text rather than on this value.
std::int32_t IntegerOf(const QLineEdit* edit) {
  return StrToIntDef(Trim(TextOf(edit)), 0);
}

double FloatOf(const QLineEdit* edit) {
  return StrToFloatDef(Trim(TextOf(edit)), 0);
}

// Tells a typed 0 from text that cannot be read, which FloatOf both returns as 0.
bool ReadsAsFloat(const std::string& text) {
  double value = 0;
  return TryStrToFloat(Trim(text), value);
}

std::string UnitsIdentifier(THL7CEComboBox* combo) {
  return combo->CE()->GetIdentifier();
}

// Copies the chosen element's content into `dest`, which belongs to the measurement being built;
// it also serves for the patient position.
void CopyUnits(THL7CEComboBox* combo, const TRef<IHL7CE>& dest) {
  AssignCE(combo->CE(), dest, THL7Version::hl7v_unknown);
}

// The time of day as a part of a day, comparable with the fraction of a TDateTime: 12:00:00 is
// 43200000 ms, which gives 0.5.
double TimeFraction(const QTimeEdit* edit) {
  return edit->time().msecsSinceStartOfDay() / kMsPerDay;
}

// The date and the time of day go through the time stamp: before 30 December 1899 a date-time
// counts its time of day away from zero, so a fraction added to the day would read as the next
// day's mirrored hour.
TDateTime WithTimeOf(TDateTime date, const QTimeEdit* edit) {
  TTimeStamp stamp = DateTimeToTimeStamp(date);
  stamp.Time = edit->time().msecsSinceStartOfDay();
  return TimeStampToDateTime(stamp);
}

void SetTimeFraction(QTimeEdit* edit, TDateTime value) {
  // The day in `value` is ignored: 45000.25 gives 21600000 ms and shows as 06:00:00.
  edit->setTime(QTime::fromMSecsSinceStartOfDay(DateTimeToTimeStamp(value).Time));
}

std::vector<std::string> LinesOf(const TStringList& list) {
  std::vector<std::string> lines;
  for (int index = 0; index < list.Count(); ++index) lines.push_back(list[index]);
  return lines;
}

}  // namespace

// The comparison ignores case. The names must match the identifiers BuildPages gives the units
// boxes, or the Calculate button stays disabled. A mixed pair such as cm with lbs is neither
// metric nor imperial.
bool HasMetricUnits(const std::string& heightUnits, const std::string& weightUnits) {
  return (SameText(heightUnits, "cm") || SameText(heightUnits, "m")) &&
         SameText(weightUnits, "kg");
}

bool HasImperialUnits(const std::string& heightUnits, const std::string& weightUnits) {
  return SameText(heightUnits, "inches") && SameText(weightUnits, "lbs");
}

// Works on the raw texts so that unreadable input is refused instead of counting as 0. Height must
// be above 0 because its square is the divisor; the weight need only be readable.
bool CanCalculateBMI(const std::string& height, const std::string& weight,
                     const std::string& heightUnits, const std::string& weightUnits) {
  double heightValue = 0;
  double weightValue = 0;
  if (!TryStrToFloat(Trim(height), heightValue) || !TryStrToFloat(Trim(weight), weightValue))
    return false;
  return heightValue > 0 &&
         (HasMetricUnits(heightUnits, weightUnits) || HasImperialUnits(heightUnits, weightUnits));
}

// Metric example: 175 cm becomes 1.75 m, and 70 kg / 3.0625 gives about 22.86. Imperial example:
// 154 lbs * 703 / (69 * 69) gives about 22.74. Units that are not a metric pair fall through to
// the imperial formula, so CanCalculateBMI has to be asked first.
double CalculateBMI(double height, double weight, const std::string& heightUnits,
                    const std::string& weightUnits) {
  if (height <= 0) return 0;
  if (HasMetricUnits(heightUnits, weightUnits)) {
    if (SameText(heightUnits, "cm")) height /= 100;
    return weight / (height * height);
  }
  return weight * 703 / (height * height);
}

void SetVitalsEditorRunner(TVitalsEditorRunner runner) {
  VitalsEditorRunnerSlot() = std::move(runner);
}

// ---------------------------------------------------------------------------------------------
// Building the dialog

TVitalsEditor::TVitalsEditor(QWidget* owner)
    : QDialog(owner), FNow([] { return Now(); }), FErrorHandler(new TRzErrorHandler(this)) {
  setWindowTitle(QString::fromUtf8(kVitalsEditorCaption));
  FErrorHandler->SetCaption(QString::fromUtf8(kVitalsValidationCaption));
  FErrorHandler->SetOKCaption(QStringLiteral("OK"));
  FErrorHandler->SetCancelCaption(QStringLiteral("Cancel"));
  FErrorHandler->SetProceedCaption(QStringLiteral("Proceed"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(NewHistoryDialogHeading(this, "Edit Vital Signs", "Edit the vitals details.",
                                            lblTitle, lblSubTitle));

  pgeVitals = new QStackedWidget(this);
  layout->addWidget(pgeVitals, 1);
  // The pages must exist before the loop below, which writes into their boxes and expects a Date
  // in each entry of FPages.
  BuildPages();

  auto* buttons = new QDialogButtonBox(this);
  FOkButton = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { ConfirmEntries(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  // One reading of the clock serves all pages, so their dates and times agree. Time is null on a
  // page that has a date box alone.
  const TDateTime now = FNow();
  for (TValuePage& page : FPages) {
    page.Date->setDateTime(HistoryQDateTime(now));
    if (page.Time) SetTimeFraction(page.Time, now);
  }
  setMinimumWidth(300);
}

TVitalsEditor::~TVitalsEditor() = default;

void TVitalsEditor::BuildPages() {
  // addWidget gives the page the next free index and ShowPage uses a TPage value as that index, so
  // pages must be created in the order of the TPage values.
  const auto newPage = [this](const char* caption) {
    auto* page = new QWidget(pgeVitals);
    page->setObjectName(QString::fromUtf8(caption));
    pgeVitals->addWidget(page);
    return page;
  };
  // `edit` is a reference to the member pointer, which is filled here; `units` may be null, as for
  // BMI, and the row then holds the edit alone.
  const auto valueRow = [](QWidget* page, QLineEdit*& edit, THL7CEComboBox* units) {
    auto* row = new QHBoxLayout();
    edit = new QLineEdit(page);
    row->addWidget(edit, 1);
    if (units) row->addWidget(units);
    return row;
  };

  // Blood pressure.
  QWidget* bp = newPage("Blood Pressure");
  auto* bpForm = new QFormLayout(bp);
  cbxSystolicUnits = NewUnitsCombo(bp, {"mmHg"});
  cbxDiastolicUnits = NewUnitsCombo(bp, {"mmHg"});
  const TRef<IHL7CE> sitting = MakeRef<TDefaultCE>("33586001", "Sitting", "SCT", "", "", "");
  cbxPosition = NewVitalsCombo(
      bp,
      {sitting, MakeRef<TDefaultCE>("102538003", "Lying Down", "SCT", "", "", ""),
       MakeRef<TDefaultCE>("10904000", "Standing", "SCT", "", "", "")},
      sitting);
  bpForm->addRow(QStringLiteral("Systolic"), valueRow(bp, edtSystolic, cbxSystolicUnits));
  bpForm->addRow(QStringLiteral("Diastolic"), valueRow(bp, edtDiastolic, cbxDiastolicUnits));
  bpForm->addRow(QStringLiteral("Position"), cbxPosition);
  // Value can be copied once valueRow has created edtSystolic; earlier it would take a pointer not
  // yet set. The page entry carries the systolic boxes alone, so code that needs the diastolic
  // ones names them directly.
  TValuePage& bpPage = FPages[pgBloodPressure];
  bpPage.Value = edtSystolic;
  bpPage.Units = cbxSystolicUnits;
  bpPage.Date = NewVitalsDate(bp);
  bpPage.Time = NewVitalsTime(bp);
  bpForm->addRow(QStringLiteral("Date"), bpPage.Date);
  bpForm->addRow(QStringLiteral("Time"), bpPage.Time);

  // The single-value pages.
  struct TSingle {
    TPage Page;
    const char* Caption;
    // The list refers to an array that lives as long as `singles`; a TSingle copied out of this
    // method could be left pointing at nothing.
    std::initializer_list<const char*> Units;
    // False leaves the page's Time null, which PageDateTime, SetPageDateTime and CheckEntries test
    // for before using it.
    bool HasTime;
  };
  const TSingle singles[] = {
      {pgPulseRate, "Pulse Rate", {"bpm"}, true},
      {pgTemperature, "Temperature", {"DegC", "DegF"}, false},
      {pgOxygenSaturation, "Oxygen Saturation", {"%"}, true},
      {pgRespiratoryRate, "Respiratory Rate", {"/min"}, true},
  };
  for (const TSingle& single : singles) {
    // Page order: pulse rate, temperature, oxygen saturation, respiratory rate.
    QWidget* page = newPage(single.Caption);
    auto* form = new QFormLayout(page);
    TValuePage& fields = FPages[single.Page];
    fields.Units = NewUnitsCombo(page, single.Units);
    form->addRow(AsPlainText(QString::fromUtf8(single.Caption)),
                 valueRow(page, fields.Value, fields.Units));
    fields.Date = NewVitalsDate(page);
    form->addRow(QStringLiteral("Date"), fields.Date);
    if (single.HasTime) {
      fields.Time = NewVitalsTime(page);
      form->addRow(QStringLiteral("Time"), fields.Time);
    }
  }

  // Height and weight.
  QWidget* hw = newPage("Height/Weight");
  auto* hwForm = new QFormLayout(hw);
  cbxHeightUnits = NewUnitsCombo(hw, {"cm", "inches", "m"});
  cbxWeightUnits = NewUnitsCombo(hw, {"kg", "lbs"});
  hwForm->addRow(QStringLiteral("Height"), valueRow(hw, edtHeight, cbxHeightUnits));
  hwForm->addRow(QStringLiteral("Weight"), valueRow(hw, edtWeight, cbxWeightUnits));
  auto* bmiRow = valueRow(hw, edtBMI, nullptr);
  FCalculateButton = new QPushButton(QStringLiteral("Calculate"), hw);
  bmiRow->addWidget(FCalculateButton);
  hwForm->addRow(QStringLiteral("BMI"), bmiRow);
  TValuePage& hwPage = FPages[pgHeightWeight];
  hwPage.Value = edtHeight;
  hwPage.Units = cbxHeightUnits;
  hwPage.Date = NewVitalsDate(hw);
  hwForm->addRow(QStringLiteral("Date"), hwPage.Date);

  // Colours and the BMI button follow every change.
  for (QLineEdit* edit : {edtSystolic, edtDiastolic})
    connect(edit, &QLineEdit::textChanged, this, [this] { CheckBPFields(); });
  for (QLineEdit* edit : {edtHeight, edtWeight, edtBMI})
    connect(edit, &QLineEdit::textChanged, this, [this] {
      CheckBaseLineFields();
      FCalculateButton->setEnabled(CalculateEnabled());
    });
  for (THL7CEComboBox* combo : {cbxHeightUnits, cbxWeightUnits})
    connect(combo, &QComboBox::currentIndexChanged, this,
            [this] { FCalculateButton->setEnabled(CalculateEnabled()); });
  for (TPage page : {pgPulseRate, pgTemperature, pgOxygenSaturation, pgRespiratoryRate}) {
    QLineEdit* edit = FPages[page].Value;
    connect(edit, &QLineEdit::textChanged, this, [this, edit] { HighlightControlValidity(edit); });
  }
  THL7CEComboBox* temperatureUnits = FPages[pgTemperature].Units;
  connect(temperatureUnits, &QComboBox::currentIndexChanged, this,
          [this, temperatureUnits] { HighlightControlValidity(temperatureUnits); });
  for (TValuePage& page : FPages) {
    QDateTimeEdit* date = page.Date;
    connect(date, &QDateTimeEdit::dateTimeChanged, this,
            [this, date] { HighlightControlValidity(date); });
    if (QTimeEdit* time = page.Time)
      connect(time, &QTimeEdit::timeChanged, this, [this, time] { HighlightControlValidity(time); });
  }
  connect(FCalculateButton, &QPushButton::clicked, this, [this] { CalculateBMIFromFields(); });
  // Height and weight start empty and have sent no change signal yet, so the first state is set by
  // hand.
  FCalculateButton->setEnabled(false);
}

// ---------------------------------------------------------------------------------------------
// Pages, dates and colours

QLineEdit* TVitalsEditor::ValueEdit(TPage page) const {
  return FPages[page].Value;
}
THL7CEComboBox* TVitalsEditor::UnitsCombo(TPage page) const {
  return FPages[page].Units;
}
QDateTimeEdit* TVitalsEditor::DateEdit(TPage page) const {
  return FPages[page].Date;
}
// Null for the temperature and height/weight pages.
QTimeEdit* TVitalsEditor::TimeEdit(TPage page) const {
  return FPages[page].Time;
}

int TVitalsEditor::ActivePage() const {
  return pgeVitals->currentIndex();
}

void TVitalsEditor::ShowPage(TPage page) {
  pgeVitals->setCurrentIndex(page);
}

// Without a time box the date box's value is returned as it stands, with whatever time of day it
// holds behind the date-only display.
TDateTime TVitalsEditor::PageDateTime(TPage page) const {
  const TValuePage& fields = FPages[page];
  const TDateTime date = HistoryDateTime(fields.Date->dateTime());
  if (!fields.Time) return date;
  return WithTimeOf(date, fields.Time);
}

void TVitalsEditor::SetPageDateTime(TPage page, TDateTime value) {
  const TValuePage& fields = FPages[page];
  if (fields.Time) {
    // DateOf strips the time of day, so on such a page the time box is the one place that holds
    // it.
    fields.Date->setDateTime(HistoryQDateTime(DateOf(value)));
    SetTimeFraction(fields.Time, value);
  } else {
    fields.Date->setDateTime(HistoryQDateTime(value));
  }
}

void TVitalsEditor::SetTitle(const std::string& value) {
  lblTitle->setText(QString::fromStdString(value));
}

std::string TVitalsEditor::Title() const {
  return lblTitle->text().toStdString();
}

void TVitalsEditor::SetSubtitle(const std::string& value) {
  lblSubTitle->setText(QString::fromStdString(value));
}

// Sets the flag and the border together so they cannot disagree. Marking valid clears the whole
// style sheet, so a control marked here must not carry one of its own.
void TVitalsEditor::MarkControl(QWidget* control, bool valid) {
  control->setProperty(kVitalsInvalidProperty, !valid);
  control->setStyleSheet(valid ? QString()
                               : QStringLiteral("border: 1px solid rgb(%1, %2, %3);")
                                     .arg(kVitalsInvalidRed)
                                     .arg(kVitalsInvalidGreen)
                                     .arg(kVitalsInvalidBlue));
}

// A null control or one that was never marked counts as valid, since a missing property converts
// to false.
bool TVitalsEditor::ShowsInvalid(const QWidget* control) {
  return control && control->property(kVitalsInvalidProperty).toBool();
}

void TVitalsEditor::HighlightControlValidity(QWidget* control) {
  const TDateTime now = FNow();
  // QTimeEdit derives from QDateTimeEdit, so it has to be tested first; the other way round a time
  // box would be judged as a date.
  if (auto* time = qobject_cast<QTimeEdit*>(control)) {
    MarkControl(time, TimeFraction(time) <= now - std::floor(now));
  } else if (auto* date = qobject_cast<QDateTimeEdit*>(control)) {
    // Both sides are cut to whole days, so a later hour today is still valid: 45000.9 against
    // 45000.4 compares 45000 with 45000.
    MarkControl(date, std::floor(HistoryDateTime(date->dateTime())) <= std::floor(now));
  } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    MarkControl(edit, !IsBlank(edit));
  } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
    MarkControl(combo, !Trim(combo->currentText().toStdString()).empty());
  }
}

// One reading is enough: systolic 120 with a blank diastolic leaves both boxes unmarked, and both
// are marked when both are blank.
void TVitalsEditor::CheckBPFields() {
  const bool valid = !(IsBlank(edtSystolic) && IsBlank(edtDiastolic));
  MarkControl(edtSystolic, valid);
  MarkControl(edtDiastolic, valid);
}

// As with blood pressure, one filled box of the three clears the mark from all.
void TVitalsEditor::CheckBaseLineFields() {
  const bool valid = !(IsBlank(edtHeight) && IsBlank(edtWeight) && IsBlank(edtBMI));
  for (QLineEdit* edit : {edtHeight, edtWeight, edtBMI}) MarkControl(edit, valid);
}

// ---------------------------------------------------------------------------------------------
// Writing and reading the measurements

void TVitalsEditor::SetBloodPressure(const TRef<IBloodPressure>& value) {
  ShowPage(pgBloodPressure);
  // With no value to edit, the boxes are emptied and the date is set to now; the units and the
  // position keep their selections.
  if (!value) {
    edtSystolic->clear();
    edtDiastolic->clear();
    SetPageDateTime(pgBloodPressure, FNow());
    return;
  }
  // CheckEntries chooses its checks by this, so it must match the page shown.
  FVitalsType = value->GetVitalsType();
  // A reading below 1 is shown as blank, and BloodPressure reads a blank back as 0, so a reading
  // of 0 survives the round trip.
  edtSystolic->setText(value->GetSystolic() < 1 ? QString() : QString::number(value->GetSystolic()));
  edtDiastolic->setText(value->GetDiastolic() < 1 ? QString()
                                                  : QString::number(value->GetDiastolic()));
  cbxSystolicUnits->SetCE(value->GetSystolicUnits());
  cbxDiastolicUnits->SetCE(value->GetDiastolicUnits());
  cbxPosition->SetCE(value->GetPatientPosition());
  SetPageDateTime(pgBloodPressure, value->GetMeasurementDate());
  edtSystolic->setFocus();
}

TRef<IBloodPressure> TVitalsEditor::BloodPressure() {
  TRef<IBloodPressure> result = MakeRef<TBloodPressure>();
  result->SetSystolic(IntegerOf(edtSystolic));
  CopyUnits(cbxSystolicUnits, result->GetSystolicUnits());
  result->SetDiastolic(IntegerOf(edtDiastolic));
  CopyUnits(cbxDiastolicUnits, result->GetDiastolicUnits());
  CopyUnits(cbxPosition, result->GetPatientPosition());
  result->SetMeasurementDate(PageDateTime(pgBloodPressure));
  return result;
}

// Shared by the four single-value kinds. AsString supplies the text, so the same code serves whole
// and decimal measurements.
void TVitalsEditor::WriteValuePage(TPage page, const TRef<IBaseSingleMetric>& value) {
  ShowPage(page);
  const TValuePage& fields = FPages[page];
  if (!value) {
    fields.Value->clear();
    SetPageDateTime(page, FNow());
    return;
  }
  FVitalsType = value->GetVitalsType();
  fields.Value->setText(QString::fromStdString(value->AsString()));
  fields.Units->SetCE(value->GetUnits());
  SetPageDateTime(page, value->GetMeasurementDate());
  fields.Value->setFocus();
}

// Fills the units and the date; the caller sets the measurement, because pulse and respiratory
// rate are read as whole numbers, temperature and oxygen saturation as decimals.
void TVitalsEditor::ReadValuePage(TPage page, const TRef<IBaseSingleMetric>& result) const {
  CopyUnits(FPages[page].Units, result->GetUnits());
  result->SetMeasurementDate(PageDateTime(page));
}

void TVitalsEditor::SetPulseRate(const TRef<IPulseRate>& value) {
  WriteValuePage(pgPulseRate, value);
}

TRef<IPulseRate> TVitalsEditor::PulseRate() {
  TRef<IPulseRate> result = MakeRef<TPulseRate>();
  result->SetMeasurement(IntegerOf(FPages[pgPulseRate].Value));
  ReadValuePage(pgPulseRate, result);
  return result;
}

void TVitalsEditor::SetTemperature(const TRef<ITemperature>& value) {
  WriteValuePage(pgTemperature, value);
}

TRef<ITemperature> TVitalsEditor::Temperature() {
  TRef<ITemperature> result = MakeRef<TTemperature>();
  result->SetMeasurement(FloatOf(FPages[pgTemperature].Value));
  ReadValuePage(pgTemperature, result);
  return result;
}

void TVitalsEditor::SetOxygenSaturation(const TRef<IOxygenSaturation>& value) {
  WriteValuePage(pgOxygenSaturation, value);
}

TRef<IOxygenSaturation> TVitalsEditor::OxygenSaturation() {
  TRef<IOxygenSaturation> result = MakeRef<TOxygenSaturation>();
  result->SetMeasurement(FloatOf(FPages[pgOxygenSaturation].Value));
  ReadValuePage(pgOxygenSaturation, result);
  return result;
}

void TVitalsEditor::SetRespiratoryRate(const TRef<IRespiratoryRate>& value) {
  WriteValuePage(pgRespiratoryRate, value);
}

TRef<IRespiratoryRate> TVitalsEditor::RespiratoryRate() {
  TRef<IRespiratoryRate> result = MakeRef<TRespiratoryRate>();
  result->SetMeasurement(IntegerOf(FPages[pgRespiratoryRate].Value));
  ReadValuePage(pgRespiratoryRate, result);
  return result;
}

// The value must supply its BMI, height and weight objects, which are used directly. BMI is shown
// as stored, not worked out from the other two.
void TVitalsEditor::SetBaselineVitals(const TRef<IBaselineVitals>& value) {
  ShowPage(pgHeightWeight);
  if (!value) {
    edtHeight->clear();
    edtWeight->clear();
    edtBMI->clear();
    SetPageDateTime(pgHeightWeight, FNow());
    return;
  }
  FVitalsType = value->GetVitalsType();
  SetPageDateTime(pgHeightWeight, value->GetMeasurementDate());
  edtBMI->setText(QString::fromStdString(value->GetBMI()->AsString()));
  const TRef<IHeight> height = value->GetHeight();
  edtHeight->setText(QString::fromStdString(height->AsString()));
  cbxHeightUnits->SetCE(height->GetUnits());
  const TRef<IWeight> weight = value->GetWeight();
  edtWeight->setText(QString::fromStdString(weight->AsString()));
  cbxWeightUnits->SetCE(weight->GetUnits());
  edtHeight->setFocus();
}

// The one page date is written to the set and to its three parts, so they stay equal. BMI comes
// from its box and is not recalculated; a blank box gives 0.
TRef<IBaselineVitals> TVitalsEditor::BaselineVitals() {
  TRef<IBaselineVitals> result = MakeRef<TBaselineVitals>();
  const TDateTime date = PageDateTime(pgHeightWeight);
  result->SetMeasurementDate(date);
  result->GetBMI()->SetBodyMassIndex(FloatOf(edtBMI));
  result->GetBMI()->SetMeasurementDate(date);
  result->GetHeight()->SetMeasurementDate(date);
  result->GetHeight()->SetMeasurement(FloatOf(edtHeight));
  CopyUnits(cbxHeightUnits, result->GetHeight()->GetUnits());
  result->GetWeight()->SetMeasurementDate(date);
  result->GetWeight()->SetMeasurement(FloatOf(edtWeight));
  CopyUnits(cbxWeightUnits, result->GetWeight()->GetUnits());
  return result;
}

// ---------------------------------------------------------------------------------------------
// Checks and commands

void TVitalsEditor::DateCheck(TPage page, std::vector<std::string>& messages) {
  // Whole days are compared, so today passes at any hour and tomorrow is the first date refused.
  if (std::floor(HistoryDateTime(FPages[page].Date->dateTime())) > std::floor(FNow()))
    messages.emplace_back(kFutureDateMessage);
}

// Requires a page with a time box. With now at 45000.5 (noon), 13:00 (about 0.54) on day 45000 is
// refused, while 13:00 on day 44999 passes. A future date with an earlier time gets the date
// message alone.
void TVitalsEditor::TimeCheck(TPage page, std::vector<std::string>& messages) {
  const TValuePage& fields = FPages[page];
  const TDateTime now = FNow();
  const double today = std::floor(now);
  if (std::floor(HistoryDateTime(fields.Date->dateTime())) >= today &&
      TimeFraction(fields.Time) > now - today)
    messages.emplace_back(kFutureTimeMessage);
}

std::vector<std::string> TVitalsEditor::CheckEntries() {
  std::vector<std::string> messages;
  TStringList modelMessages;
  // Checks a single-value page: date, then time where there is one, then the raw text and units
  // through the type's own check, whose messages arrive in the list. One case runs per call, so
  // the model messages are copied once.
  const auto single = [&](TPage page, auto isValid) {
    DateCheck(page, messages);
    if (FPages[page].Time) TimeCheck(page, messages);
    isValid(TextOf(FPages[page].Value), FPages[page].Units->CE(), modelMessages);
    for (const std::string& line : LinesOf(modelMessages)) messages.push_back(line);
  };
  switch (FVitalsType) {
    case vtBloodPressure:
      DateCheck(pgBloodPressure, messages);
      TimeCheck(pgBloodPressure, messages);
      if (IsBlank(edtSystolic) && IsBlank(edtDiastolic))
        messages.emplace_back(kBloodPressureBlankMessage);
      // The texts are passed, not the parsed numbers, so the check can tell a blank from a 0.
      TBloodPressure::IsValidSystolic(TextOf(edtSystolic), cbxSystolicUnits->CE(), modelMessages);
      TBloodPressure::IsValidDiastolic(TextOf(edtDiastolic), cbxDiastolicUnits->CE(),
                                       modelMessages);
      for (const std::string& line : LinesOf(modelMessages)) messages.push_back(line);
      break;
    case vtPulseRate:
      single(pgPulseRate, [](const std::string& text, const TRef<IHL7CE>& units,
                             TStringList& errors) { TPulseRate::IsValid(text, units, errors); });
      break;
    case vtOxygenSaturation:
      single(pgOxygenSaturation,
             [](const std::string& text, const TRef<IHL7CE>& units, TStringList& errors) {
               TOxygenSaturation::IsValid(text, units, errors);
             });
      break;
    case vtTemperature:
      single(pgTemperature,
             [](const std::string& text, const TRef<IHL7CE>& units, TStringList& errors) {
               TTemperature::IsValid(text, units, errors);
             });
      break;
    case vtRespiratoryRate:
      single(pgRespiratoryRate,
             [](const std::string& text, const TRef<IHL7CE>& units, TStringList& errors) {
               TRespiratoryRate::IsValid(text, units, errors);
             });
      break;
    case vtBaseLine:
      DateCheck(pgHeightWeight, messages);
      // The chain stops at the first problem, so height abc with weight xyz reports the height
      // alone. A blank box passes while one of the three is filled.
      if (IsBlank(edtHeight) && IsBlank(edtWeight) && IsBlank(edtBMI))
        messages.emplace_back(kBaselineEmptyMessage);
      else if (!IsBlank(edtHeight) && !ReadsAsFloat(TextOf(edtHeight)))
        messages.emplace_back(kHeightInvalidMessage);
      else if (!IsBlank(edtWeight) && !ReadsAsFloat(TextOf(edtWeight)))
        messages.emplace_back(kWeightInvalidMessage);
      else if (!IsBlank(edtBMI) && !ReadsAsFloat(TextOf(edtBMI)))
        messages.emplace_back(kBMIInvalidMessage);
      break;
    // Any other type adds no messages, and ConfirmEntries then accepts.
    default:
      break;
  }
  return messages;
}

void TVitalsEditor::ConfirmEntries() {
  const std::vector<std::string> messages = CheckEntries();
  if (messages.empty()) {
    accept();
    return;
  }
  // Without this, messages from an earlier press of OK would be shown again.
  FErrorHandler->Clear();
  for (const std::string& message : messages) FErrorHandler->Add(message, TErrorType::etWarning);
  FErrorHandler->DisplayErrorList();
}

bool TVitalsEditor::CalculateEnabled() {
  return CanCalculateBMI(TextOf(edtHeight), TextOf(edtWeight), UnitsIdentifier(cbxHeightUnits),
                         UnitsIdentifier(cbxWeightUnits));
}

void TVitalsEditor::CalculateBMIFromFields() {
  const double height = FloatOf(edtHeight);
  if (height <= 0) return;
  const double bmi = CalculateBMI(height, FloatOf(edtWeight), UnitsIdentifier(cbxHeightUnits),
                                  UnitsIdentifier(cbxWeightUnits));
  // Two decimals: 22.857 is written as 22.86. The change signal of the box then refreshes the
  // marks.
  edtBMI->setText(QString::fromStdString(Format("%.2f", {bmi})));
}

// ---------------------------------------------------------------------------------------------
// The class functions

namespace {

// Runs the dialog for a kind with one value box. `write` shows the page and fills it, `read`
// builds the new object, and `kind` completes the title, as in Add Pulse Rate. `value` and
// `newValue` must be different references, since newValue is cleared before value is written. A
// `length` of 0 means that no limit is set here.
template <typename TValue, typename TWrite, typename TRead>
bool RunVitalsEditor(const TRef<TValue>& value, TRef<TValue>& newValue, bool isNew,
                     const char* kind, TWrite write, TRead read, TVitalsEditor::TPage page,
                     int length) {
  newValue = nullptr;
  TVitalsEditor dialog;
  (dialog.*write)(value);
  dialog.SetTitle(std::string(isNew ? "Add " : "Edit ") + kind);
  if (length > 0) dialog.ValueEdit(page)->setMaxLength(length);
  const TVitalsEditorRunner& runner = VitalsEditorRunnerSlot();
  // The dialog is made without a parent, so its owner window is set here, before it is shown.
  BelongToWindow(dialog, DialogOwnerWindow());
  const bool confirmed = runner ? runner(dialog) : dialog.exec() == QDialog::Accepted;
  if (!confirmed) return false;
  newValue = (dialog.*read)();
  return true;
}

}  // namespace

// RunVitalsEditor limits one box; here systolic and diastolic both take the limit, so the same
// steps are written out in the same order.
bool TVitalsEditor::EditBloodPressure(const TRef<IBloodPressure>& bloodPressure,
                                      TRef<IBloodPressure>& newValue, bool isNew) {
  newValue = nullptr;
  TVitalsEditor dialog;
  dialog.SetBloodPressure(bloodPressure);
  dialog.SetTitle(isNew ? "Add Blood Pressure" : "Edit Blood Pressure");
  dialog.edtSystolic->setMaxLength(kVitalsShortFieldLength);
  dialog.edtDiastolic->setMaxLength(kVitalsShortFieldLength);
  const TVitalsEditorRunner& runner = VitalsEditorRunnerSlot();
  BelongToWindow(dialog, DialogOwnerWindow());
  if (!(runner ? runner(dialog) : dialog.exec() == QDialog::Accepted)) return false;
  newValue = dialog.BloodPressure();
  return true;
}

bool TVitalsEditor::EditPulseRate(const TRef<IPulseRate>& pulseRate, TRef<IPulseRate>& newValue,
                                  bool isNew) {
  return RunVitalsEditor(pulseRate, newValue, isNew, "Pulse Rate", &TVitalsEditor::SetPulseRate,
                         &TVitalsEditor::PulseRate, pgPulseRate, kVitalsShortFieldLength);
}

// Passes 0 for the length: the value is read as a decimal through FloatOf, so the limit that
// protects whole numbers does not apply.
bool TVitalsEditor::EditTemperature(const TRef<ITemperature>& temperature,
                                    TRef<ITemperature>& newValue, bool isNew) {
  return RunVitalsEditor(temperature, newValue, isNew, "Temperature",
                         &TVitalsEditor::SetTemperature, &TVitalsEditor::Temperature, pgTemperature, 0);
}

bool TVitalsEditor::EditOxygenSaturation(const TRef<IOxygenSaturation>& oxygenSaturation,
                                         TRef<IOxygenSaturation>& newValue, bool isNew) {
  return RunVitalsEditor(oxygenSaturation, newValue, isNew, "Oxygen Saturation",
                         &TVitalsEditor::SetOxygenSaturation, &TVitalsEditor::OxygenSaturation,
                         pgOxygenSaturation, 0);
}

bool TVitalsEditor::EditRespiratoryRate(const TRef<IRespiratoryRate>& respiratoryRate,
                                        TRef<IRespiratoryRate>& newValue, bool isNew) {
  return RunVitalsEditor(respiratoryRate, newValue, isNew, "Respiratory Rate",
                         &TVitalsEditor::SetRespiratoryRate, &TVitalsEditor::RespiratoryRate,
                         pgRespiratoryRate, kVitalsShortFieldLength);
}

// Same steps as EditBloodPressure, with limits on height and weight. Five characters leave room
// for 172.5; the BMI box, which Calculate also writes, gets no limit here.
bool TVitalsEditor::EditBaselineVitals(const TRef<IBaselineVitals>& baselineVitals,
                                       TRef<IBaselineVitals>& newValue, bool isNew) {
  newValue = nullptr;
  TVitalsEditor dialog;
  dialog.SetBaselineVitals(baselineVitals);
  dialog.SetTitle(isNew ? "Add Height/Weight" : "Edit Height/Weight");
  dialog.edtHeight->setMaxLength(kVitalsBaselineFieldLength);
  dialog.edtWeight->setMaxLength(kVitalsBaselineFieldLength);
  const TVitalsEditorRunner& runner = VitalsEditorRunnerSlot();
  BelongToWindow(dialog, DialogOwnerWindow());
  if (!(runner ? runner(dialog) : dialog.exec() == QDialog::Accepted)) return false;
  newValue = dialog.BaselineVitals();
  return true;
}

}  // namespace halyard

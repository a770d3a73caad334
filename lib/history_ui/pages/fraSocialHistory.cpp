/*
 * Shows a social history in one scrolling form (smoking, alcohol, exercise, drug misuse, free
 * text) and reads it back, with obstetric counts for a female patient. SetSocialHistory passes
 * each part through its Show method into the controls; SocialHistory passes the controls through
 * the Read methods into the held object. The Update methods derive from the chosen status which
 * fields are open and overwrite the ones that do not apply, so they must run after the controls
 * are filled. The two methods ending in Value fill a new object and leave the held one as it was.
 * Radio items carry only text, so the coded lists kept beside them turn the choice back into a
 * code.
 */
#include "history_ui/pages/fraSocialHistory.h"

#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QVBoxLayout>

#include "controls_ui/HL7CodedComboBoxes.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/UserMessages.h"
#include "history/model/ObstetricsImpl.h"
#include "history/model/SocialHistoryImpl.h"
#include "history_ui/pages/SocialHistoryControls.h"
#include "hl7/IPIDGen.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DTDecoder.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/util/HL7UtilCompare.h"
#include "ui/PlainText.h"
#include "util/UDateTimeUtils.h"

namespace halyard {

namespace {

// Holds plain literals so that the tables below can be constexpr; MakeCode builds the
// reference-counted coded element from an entry at run time.
struct TSocialCode {
  const char* Identifier;
  const char* Text;
  const char* CodingSystem;
};

constexpr const char* kSCT = "SCT";
constexpr const char* kISOPlus = "ISO+";

// The order matters: entry 0 is the initial choice and the one SelectStatus falls back to. The
// texts matter too, since the status tests compare them in upper case: "Ex-smoker" has to become
// exactly the value of kExSmoker.
constexpr TSocialCode kSmokingStatuses[] = {
    {"160614008", "Not Known", kSCT},     {"8392000", "Non-smoker", kSCT},
    {"43381005", "Passive Smoker", kSCT}, {"77176002", "Smoker", kSCT},
    {"8517006", "Ex-smoker", kSCT},
};
// "Current Drinker" is compared with no constant. It counts as drinking because it is none of the
// three statuses IsCurrentDrinker rules out, so a new entry here would count as drinking as well.
constexpr TSocialCode kDrinkingStatuses[] = {
    {"160580001", "Not Known", kSCT},
    {"105542008", "Non-drinker", kSCT},
    {"219006", "Current Drinker", kSCT},
    {"82581004", "Ex-drinker", kSCT},
};
// In the unit tables the unit itself is the identifier and the text stays empty, so a lookup by
// text cannot find a unit.
constexpr TSocialCode kSmokingConsumptionUnits[] = {{"cig/d", "", kISOPlus}};
constexpr TSocialCode kLifetimeIntakeUnits[] = {{"pack years", "", kISOPlus}};
// Entry 0 is selected at the start. The text "Gets no exercise" must stay equal to
// kGetsNoExercise, or UpdateExerciseControls would no longer lock the time field for it.
constexpr TSocialCode kCurrentExercise[] = {
    {"160635005", "Exercise grading unknown", kSCT},
    {"228445002", "Gets no exercise", kSCT},
    {"160633003", "Enjoys heavy exercise", kSCT},
    {"160645007", "Enjoys intermediate exercise", kSCT},
    {"160631001", "Enjoys light exercise", kSCT},
    {"160632008", "Enjoys moderate exercise", kSCT},
    {"102533007", "Excessive exercise", kSCT},
    {"228446001", "Gets little exercise", kSCT},
};
constexpr TSocialCode kExerciseTypes[] = {{"229072005", "Aerobic", kSCT},
                                          {"at0140", "Resistance", kISOPlus}};
constexpr TSocialCode kTimeExercisingUnits[] = {{"hrs/week", "", kISOPlus}};
constexpr TSocialCode kAverageIntakeUnits[] = {{"gm/d", "", kISOPlus},
                                               {"std drinks/d", "", kISOPlus}};
constexpr TSocialCode kMaximumDrinksUnits[] = {{"std drinks/d", "", kISOPlus}};
constexpr TSocialCode kYearsConsumedUnits[] = {{"yr", "", kISOPlus}};
// FillCombos picks an entry of this table by position and UpdateAlcoholControls picks one by the
// text "False", so both the order and that text are relied on.
constexpr TSocialCode kAlcoholAbuse[] = {
    {"31874001", "True", kSCT}, {"64100000", "False", kSCT}, {"64957009", "Uncertain", kSCT}};

// These five are compared with == against UpperCase of the radio text, so they have to be written
// in capitals. The constants after them go through SameText, where case does not matter.
constexpr const char* kNotKnown = "NOT KNOWN";
constexpr const char* kNonDrinker = "NON-DRINKER";
constexpr const char* kExDrinker = "EX-DRINKER";
constexpr const char* kNonSmoker = "NON-SMOKER";
constexpr const char* kExSmoker = "EX-SMOKER";
constexpr const char* kGetsNoExercise = "Gets no exercise";
constexpr const char* kAbuseFalse = "False";
constexpr const char* kFemale = "F";
// A drug misuse row whose drug was never chosen.
constexpr const char* kUnchosenDrugCode = "0";
// Upper limits of the two spin boxes. QSpinBox clamps what it is given, so a loaded value of 45
// days is shown, and later read back, as 30.
constexpr int kMaximumDaysConsumed = 30;
constexpr int kMaximumDrinksPerDay = 100;
constexpr const char* kPickerFormat = "dd/MM/yyyy";

// Builds a new object on each call, so the combos and the status lists never share an element.
TRef<IHL7CE> MakeCode(const TSocialCode& code) {
  return MakeRef<TDefaultCE>(code.Identifier, code.Text, code.CodingSystem, "", "", "");
}

// N is deduced from the table, so an entry added there appears without a change here. `selected`
// is an index into the table and is not checked: it must be below N.
template <std::size_t N>
void FillCodeCombo(THL7CEComboBox* combo, const TSocialCode (&codes)[N], int selected) {
  for (const TSocialCode& code : codes) combo->AddCE(MakeCode(code));
  combo->SetCE(MakeCode(codes[selected]));
}

// Fills the group and returns a list in the same order, so that list entry i is the code behind
// radio item i. Item 0 is selected at the end, once the items exist.
template <std::size_t N>
TRef<IHL7CEList> FillStatusGroup(THistoryRadioGroup* group, const TSocialCode (&codes)[N]) {
  group->ClearItems();
  TRef<IHL7CEList> list = MakeRef<TCEDecoder>();
  for (const TSocialCode& code : codes) {
    list->Add(MakeCode(code));
    group->AddItem(code.Text);
  }
  group->SetItemIndex(0);
  return list;
}

// The one place for the settings shared by the coded combos of this form; the callers differ only
// in the codes they fill in later.
THL7CEComboBox* MakeCodeCombo(QWidget* parent) {
  auto* combo = new THL7CEComboBox(parent);
  combo->SetAllowTextValue(false);
  combo->SetSorted(true);
  combo->SetFirstisDefault(false);
  combo->SetUseAlternateName(true);
  return combo;
}

// Does nothing on an empty combo. Setting the index from code does not emit QComboBox::activated,
// so a caller that changes the exercise combo this way has to run UpdateExerciseControls itself.
void SelectFirst(THL7CEComboBox* combo) {
  if (combo->count() > 0) combo->setCurrentIndex(0);
}

// The radio item whose text is the status's, the first when none is.
void SelectStatus(THistoryRadioGroup* group, const TRef<IHL7CE>& status) {
  // The match is on the text, ignoring case, not on the identifier. "ex-smoker" selects item 4 of
  // the smoking group; a wording the group does not have leaves index 0, "Not Known", as does a
  // null status.
  int index = 0;
  if (status)
    for (int i = 0; i < group->Count(); ++i)
      if (SameText(group->Item(i), status->GetText())) {
        index = i;
        break;
      }
  group->SetItemIndex(index);
}

QDateTimeEdit* MakePicker(QWidget* parent) {
  auto* picker = new QDateTimeEdit(parent);
  picker->setCalendarPopup(true);
  picker->setDisplayFormat(QString::fromUtf8(kPickerFormat));
  return picker;
}

QLabel* Caption(const char* text, QWidget* parent) {
  return NewPlainLabel(QString::fromUtf8(text), parent);
}

// A caption, its field and, where the value has one, its unit, on one row of a group's grid.
void AddFieldRow(QGridLayout* grid, int row, QWidget* caption, QWidget* field,
                 QWidget* units = nullptr) {
  grid->addWidget(caption, row, 0);
  grid->addWidget(field, row, 1);
  if (units) grid->addWidget(units, row, 2);
}

std::string EditText(const QLineEdit* edit) {
  return edit->text().toStdString();
}

void SetEditText(QLineEdit* edit, const std::string& text) {
  edit->setText(QString::fromStdString(text));
}

// A blank or non-numeric field gives the unknown marker rather than 0, so "not recorded" and
// "none" stay apart: " 2 " reads as 2, "0" as 0 and "" as kObstetricCountUnknown.
int CountOf(const QLineEdit* edit) {
  int value = 0;
  return TryStrToInt(Trim(EditText(edit)), value) ? value : kObstetricCountUnknown;
}

// A negative count leaves the field as it is, so the caller must clear the field first for it to
// show blank. Zero is a real count and is shown.
void ShowCount(QLineEdit* edit, std::int32_t count) {
  if (count >= 0) edit->setText(QString::number(count));
}

}  // namespace

// Returns the first entry whose text matches, ignoring case, and null for a null list or no match.
// Callers therefore have to accept a null code.
TRef<IHL7CE> FindCEByText(const TRef<IHL7CEList>& list, const std::string& text) {
  if (!list) return nullptr;
  for (std::int32_t i = 0; i < list->GetCount(); ++i)
    if (const TRef<IHL7CE> item = list->GetItem(i); item && SameText(item->GetText(), text))
      return item;
  return nullptr;
}

// Matches either the identifier or the text, so "False" and "64100000" find the same entry. With
// no match the current selection stays.
void SelectCEByCodeOrText(THL7CEComboBox* combo, const std::string& text) {
  const TRef<IHL7CEList>& items = combo->CEItems();
  if (!items) return;
  for (std::int32_t i = 0; i < items->GetCount(); ++i) {
    const TRef<IHL7CE> item = items->GetItem(i);
    if (item && (SameText(item->GetIdentifier(), text) || SameText(item->GetText(), text))) {
      // The position in CEItems is used as the combo's row, so the two must be in the same order.
      combo->setCurrentIndex(i);
      return;
    }
  }
}

// --- creation --------------------------------------------------------------------------------

TfrSocialHistory::TfrSocialHistory(QWidget* parent)
    : QWidget(parent),
      RzSplitter1(new QSplitter(Qt::Vertical, this)),
      ScrollBox1(new QScrollArea(this)) {
  setObjectName(QStringLiteral("frSocialHistory"));
  // The group boxes are built without a parent; adding them to this widget's layout hands them
  // over to it, and with that to the form.
  auto* content = new QWidget(ScrollBox1);
  auto* stack = new QVBoxLayout(content);
  stack->setContentsMargins(4, 4, 4, 4);
  stack->addWidget(BuildSmoking());
  stack->addWidget(BuildAlcohol());
  stack->addWidget(BuildExercise());
  stack->addWidget(BuildDrugMisuse());
  stack->addStretch(1);
  ScrollBox1->setWidget(content);
  ScrollBox1->setWidgetResizable(true);

  auto* lower = new QWidget(this);
  auto* lowerLayout = new QVBoxLayout(lower);
  lowerLayout->setContentsMargins(4, 0, 4, 4);
  auto* situation = new QGroupBox(QStringLiteral(" Social Situation "), lower);
  edSocialHistory = new QPlainTextEdit(situation);
  edSocialHistory->setObjectName(QStringLiteral("edSocialHistory"));
  (new QVBoxLayout(situation))->addWidget(edSocialHistory);
  lowerLayout->addWidget(situation);
  RzSplitter1->addWidget(ScrollBox1);
  RzSplitter1->addWidget(lower);
  RzSplitter1->setStretchFactor(0, 4);
  RzSplitter1->setStretchFactor(1, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(RzSplitter1);

  // The two date pickers start at the current time, so they hold a date that is not in the future
  // before anything is loaded.
  SetPickerDateTime(dtpSmokingCeased, Now());
  SetPickerDateTime(dtpAlcoholEndDate, Now());
  // Both fills must come before the Update calls below: those read the text of the selected radio
  // item and of the exercise combo, and select an entry in the abuse combo.
  FillCodeLists();
  FillCombos();
  // The enabling rules hold from the start, as after a load: under "Not Known" the amounts are
  // not written, so a new record offers none of them to be typed.
  UpdateAlcoholControls();
  UpdateSmokingControls();
  UpdateExerciseControls();

  // The handlers are attached only now, when every control they touch exists and is filled.
  radSmokerType->OnClick = [this] { radSmokerTypeClick(); };
  radAlcoholIntakeType->OnClick = [this] { radAlcoholIntakeTypeClick(); };
  // activated is emitted for a choice made by the user, not for a selection set by code. That is
  // why the constructor and ShowExerciseHistory call UpdateExerciseControls directly.
  connect(cbxCurrentExercise, &QComboBox::activated, this, [this] { cbxCurrentExerciseChange(); });
  // editingFinished comes when the user leaves the field or presses Enter, so a date that is in
  // the future only while it is half typed brings up no message.
  connect(dtpSmokingCeased, &QDateTimeEdit::editingFinished, this,
          [this] { dtpSmokingCeasedCloseUp(); });
  connect(dtpAlcoholEndDate, &QDateTimeEdit::editingFinished, this,
          [this] { dtpAlcoholEndDateCloseUp(); });
}

TfrSocialHistory::~TfrSocialHistory() {
  // The child controls still exist here, because QWidget deletes its children after this body has
  // run; the group can therefore still be used.
  radSmokerType->ClearItems();
  FTobaccoUse = nullptr;
  FAlcoholIntakeType = nullptr;
  FSocialHistory = nullptr;
  FPID = nullptr;
}

// Creates the controls and their layout only. The radio items and unit codes come later from
// FillCodeLists and FillCombos, so nothing here may depend on a selection.
QGroupBox* TfrSocialHistory::BuildSmoking() {
  auto* group = new QGroupBox(QStringLiteral(" Smoking History "));
  radSmokerType = new THistoryRadioGroup(5, group);
  QLabel* started = Caption("Date Started", group);
  dtpSmokingStarted = MakePicker(group);
  started->hide();
  dtpSmokingStarted->hide();
  dtpSmokingCeased = MakePicker(group);
  edtSmokingConsumption = new QLineEdit(group);
  cbxSmokingConsumptionUnits = MakeCodeCombo(group);
  edtSmokingLifetimeIntake = new QLineEdit(group);
  cbxSmokingLifetimeIntakeUnits = MakeCodeCombo(group);
  auto* grid = new QGridLayout(group);
  grid->addWidget(radSmokerType, 0, 0, 1, 3);
  AddFieldRow(grid, 1, started, dtpSmokingStarted);
  AddFieldRow(grid, 2, Caption("Date Ceased", group), dtpSmokingCeased);
  AddFieldRow(grid, 3, Caption("Tobacco Smoking Consumption", group), edtSmokingConsumption,
              cbxSmokingConsumptionUnits);
  AddFieldRow(grid, 4, Caption("Lifetime Intake", group), edtSmokingLifetimeIntake,
              cbxSmokingLifetimeIntakeUnits);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(2, 1);
  return group;
}

QGroupBox* TfrSocialHistory::BuildAlcohol() {
  auto* group = new QGroupBox(QStringLiteral(" Alcohol Intake  "));
  radAlcoholIntakeType = new THistoryRadioGroup(5, group);
  QLabel* started = Caption("Date Started", group);
  dtpAlcoholStartDate = MakePicker(group);
  started->hide();
  dtpAlcoholStartDate->hide();
  dtpAlcoholEndDate = MakePicker(group);
  auto* thirtyDays = new QGroupBox(QStringLiteral(" 30 day quantity and frequency "), group);
  spnDaysAlcoholConsumed = new QSpinBox(thirtyDays);
  spnDaysAlcoholConsumed->setRange(0, kMaximumDaysConsumed);
  spnStandardDrinksPerDay = new QSpinBox(thirtyDays);
  spnStandardDrinksPerDay->setRange(0, kMaximumDrinksPerDay);
  auto* thirtyGrid = new QGridLayout(thirtyDays);
  thirtyGrid->addWidget(Caption("Number of Days Alcohol Consumed", thirtyDays), 0, 0);
  thirtyGrid->addWidget(spnDaysAlcoholConsumed, 0, 1);
  auto* perDay = Caption("Standard drinks per day on a drinking day in last 30 days", thirtyDays);
  // Without wrapping, this long caption would set the minimum width of the whole group.
  perDay->setWordWrap(true);
  thirtyGrid->addWidget(perDay, 1, 0);
  thirtyGrid->addWidget(spnStandardDrinksPerDay, 1, 1);
  thirtyGrid->setColumnStretch(0, 1);
  edtAverageDailyAlcoholIntake = new QLineEdit(group);
  cbxAverageDailyAlcoholIntakeUnits = MakeCodeCombo(group);
  edtMaxDailyStandardDrinks = new QLineEdit(group);
  cbxMaxDailyStandardDrinksUnits = MakeCodeCombo(group);
  edtYearsAlcoholConsumed = new QLineEdit(group);
  cbxYearsAlcoholConsumedUnits = MakeCodeCombo(group);
  cbxAlcoholAbuse = MakeCodeCombo(group);
  auto* grid = new QGridLayout(group);
  grid->addWidget(radAlcoholIntakeType, 0, 0, 1, 3);
  AddFieldRow(grid, 1, started, dtpAlcoholStartDate);
  AddFieldRow(grid, 2, Caption("Last Drank", group), dtpAlcoholEndDate);
  grid->addWidget(thirtyDays, 3, 0, 1, 3);
  AddFieldRow(grid, 4, Caption("Average Daily Alcohol Intake", group), edtAverageDailyAlcoholIntake,
              cbxAverageDailyAlcoholIntakeUnits);
  AddFieldRow(grid, 5, Caption("Maximum Daily Standard Drinks", group), edtMaxDailyStandardDrinks,
              cbxMaxDailyStandardDrinksUnits);
  AddFieldRow(grid, 6, Caption("Years Alcohol Consumed", group), edtYearsAlcoholConsumed,
              cbxYearsAlcoholConsumedUnits);
  AddFieldRow(grid, 7, Caption("Alcohol Abuse or Dependence (eg DSM IV)", group), cbxAlcoholAbuse);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(2, 1);
  return group;
}

QGroupBox* TfrSocialHistory::BuildExercise() {
  auto* group = new QGroupBox(QStringLiteral(" Exercise History "));
  cbxExerciseType = MakeCodeCombo(group);
  edtTimeSpentExercising = new QLineEdit(group);
  cbxTimeSpentExercisingUnits = MakeCodeCombo(group);
  cbxCurrentExercise = MakeCodeCombo(group);
  auto* grid = new QGridLayout(group);
  AddFieldRow(grid, 0, Caption("Exercise Type", group), cbxExerciseType);
  AddFieldRow(grid, 1, Caption("Time Spent Exercising", group), edtTimeSpentExercising,
              cbxTimeSpentExercisingUnits);
  AddFieldRow(grid, 2, Caption("Currently Exercising", group), cbxCurrentExercise);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(2, 1);
  return group;
}

// Stacks two groups in one panel. The pregnancy group sits in a widget of its own, so that SetPID
// can show or hide it with its captions in one call.
QWidget* TfrSocialHistory::BuildDrugMisuse() {
  auto* panel = new QWidget;
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* group = new QGroupBox(QStringLiteral(" Drug Misuse Details  "), panel);
  grdDrugMisuse = new TDrugMisuseGrid(group);
  grdDrugMisuse->setMinimumHeight(140);
  (new QVBoxLayout(group))->addWidget(grdDrugMisuse);
  layout->addWidget(group);

  pnlPregnancy = new QWidget(panel);
  pnlPregnancy->setObjectName(QStringLiteral("pnlPregnancy"));
  auto* pregnancy = new QGroupBox(QStringLiteral(" Pregnancy History "), pnlPregnancy);
  edGravida = new QLineEdit(pregnancy);
  edParity = new QLineEdit(pregnancy);
  edMiscarriages = new QLineEdit(pregnancy);
  edTerminations = new QLineEdit(pregnancy);
  auto* grid = new QGridLayout(pregnancy);
  grid->addWidget(Caption("Gravida", pregnancy), 0, 0);
  grid->addWidget(edGravida, 0, 1);
  grid->addWidget(Caption("Parity", pregnancy), 0, 2);
  grid->addWidget(edParity, 0, 3);
  grid->addWidget(Caption("Miscarriages", pregnancy), 1, 0);
  grid->addWidget(edMiscarriages, 1, 1);
  grid->addWidget(Caption("Terminations", pregnancy), 1, 2);
  grid->addWidget(edTerminations, 1, 3);
  auto* pregnancyLayout = new QVBoxLayout(pnlPregnancy);
  pregnancyLayout->setContentsMargins(0, 0, 0, 0);
  pregnancyLayout->addWidget(pregnancy);
  layout->addWidget(pnlPregnancy);
  // Hidden until SetPID brings a female patient, the same state IsFemale gives while there is no
  // patient.
  pnlPregnancy->hide();
  return panel;
}

// The returned lists are kept as members because the Read methods need them to turn the selected
// radio text back into its code.
void TfrSocialHistory::FillCodeLists() {
  FAlcoholIntakeType = FillStatusGroup(radAlcoholIntakeType, kDrinkingStatuses);
  FTobaccoUse = FillStatusGroup(radSmokerType, kSmokingStatuses);
}

void TfrSocialHistory::FillCombos() {
  FillCodeCombo(cbxSmokingConsumptionUnits, kSmokingConsumptionUnits, 0);
  FillCodeCombo(cbxSmokingLifetimeIntakeUnits, kLifetimeIntakeUnits, 0);
  FillCodeCombo(cbxCurrentExercise, kCurrentExercise, 0);
  FillCodeCombo(cbxExerciseType, kExerciseTypes, 0);
  FillCodeCombo(cbxTimeSpentExercisingUnits, kTimeExercisingUnits, 0);
  FillCodeCombo(cbxAverageDailyAlcoholIntakeUnits, kAverageIntakeUnits, 0);
  FillCodeCombo(cbxMaxDailyStandardDrinksUnits, kMaximumDrinksUnits, 0);
  FillCodeCombo(cbxYearsAlcoholConsumedUnits, kYearsConsumedUnits, 0);
  // Entry 2 is "Uncertain". It lasts only while the status is one that drinks:
  // UpdateAlcoholControls selects "False" under the others, including the initial "Not Known".
  FillCodeCombo(cbxAlcoholAbuse, kAlcoholAbuse, 2);
}

// --- dates -----------------------------------------------------------------------------------

TDateTime TfrSocialHistory::PickerDateTime(const QDateTimeEdit* picker) {
  // Reads the picker down to the millisecond, not just the day it displays. The result stays 0 if
  // the parts cannot be encoded as a date.
  const QDateTime shown = picker->dateTime();
  const QDate date = shown.date();
  const QTime time = shown.time();
  TDateTime value = 0;
  TryEncodeDateTime(date.year(), date.month(), date.day(), time.hour(), time.minute(),
                    time.second(), time.msec(), value);
  return value;
}

// The counterpart of PickerDateTime. The Show methods test for kHL7NullDate before they call it,
// since a picker has no way to show a missing date.
void TfrSocialHistory::SetPickerDateTime(QDateTimeEdit* picker, TDateTime value) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, milliSecond = 0;
  DecodeDateTime(value, year, month, day, hour, minute, second, milliSecond);
  picker->setDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute, second, milliSecond)));
}

// Returns at once for a date that is not in the future. Otherwise the user is told and the picker
// goes back to the current time, so the rejected date is not left there to be read.
void TfrSocialHistory::CheckNotInFuture(QDateTimeEdit* picker, const char* message) {
  if (!IsInFuture(PickerDateTime(picker))) return;
  ShowMessageBox(TMsgDlgType::mtInformation, message);
  SetPickerDateTime(picker, Now());
}

void TfrSocialHistory::dtpSmokingCeasedCloseUp() {
  CheckNotInFuture(dtpSmokingCeased, kSmokingDateInFuture);
}

void TfrSocialHistory::dtpAlcoholEndDateCloseUp() {
  CheckNotInFuture(dtpAlcoholEndDate, kLastDrankDateInFuture);
}

// --- loading ---------------------------------------------------------------------------------

void TfrSocialHistory::SetSocialHistory(const TRef<ISocialHistory>& value) {
  // Keeps a reference, not a copy: a later SocialHistory call writes the controls into this same
  // object. After a null the form is emptied and SocialHistory creates a new object when it is
  // asked.
  FSocialHistory = value;
  if (!value) {
    ShowAlcoholIntake(nullptr);
    ShowExerciseHistory(nullptr);
    ShowSmokingHistory(nullptr);
    ShowDrugMisuse(nullptr);
    edSocialHistory->clear();
    return;
  }
  ShowAlcoholIntake(value->GetAlcoholIntake());
  ShowExerciseHistory(value->GetExerciseHistory());
  ShowSmokingHistory(value->GetSmokingHistory());
  ShowDrugMisuse(value->GetDrugMisuselist());
  edSocialHistory->setPlainText(QString::fromStdString(value->GetSocialSituation()));
}

// The amounts are filled first and UpdateAlcoholControls runs last, so the status has the final
// word. A record with status "Non-drinker" and an average intake of "20" is shown with "0", and
// "0" is what a later read returns; under "Current Drinker" the "20" stays.
void TfrSocialHistory::ShowAlcoholIntake(const TRef<IAlcoholIntake>& alcohol) {
  if (alcohol) {
    SelectStatus(radAlcoholIntakeType, alcohol->GetAlcoholIntakeType());
    if (alcohol->GetLastDrank() != kHL7NullDate)
      SetPickerDateTime(dtpAlcoholEndDate, alcohol->GetLastDrank());
    SetEditText(edtAverageDailyAlcoholIntake, alcohol->GetAvgDailyAlcoholIntake());
    SetEditText(edtMaxDailyStandardDrinks, alcohol->GetMaximumDailyStandardDrinks());
    SetEditText(edtYearsAlcoholConsumed, alcohol->GetYearsAlcoholConsumed());
    spnDaysAlcoholConsumed->setValue(alcohol->GetNumDaysAlcoholConsumed());
    spnStandardDrinksPerDay->setValue(alcohol->GetStandardDrinksPerDay());
    cbxYearsAlcoholConsumedUnits->SetCE(alcohol->GetYearsAlcoholConsumedUnits());
    cbxAverageDailyAlcoholIntakeUnits->SetCE(alcohol->GetAvgDailyAlcoholIntakeUnits());
    cbxMaxDailyStandardDrinksUnits->SetCE(alcohol->GetMaximumDailyStandardDrinksUnits());
    cbxAlcoholAbuse->SetCE(alcohol->GetAlcoholAbuseOrDependence());
  } else {
    radAlcoholIntakeType->SetItemIndex(0);
    edtAverageDailyAlcoholIntake->clear();
    edtMaxDailyStandardDrinks->clear();
    edtYearsAlcoholConsumed->clear();
    spnDaysAlcoholConsumed->setValue(0);
    spnStandardDrinksPerDay->setValue(0);
    for (THL7CEComboBox* combo : {cbxYearsAlcoholConsumedUnits, cbxAverageDailyAlcoholIntakeUnits,
                                  cbxMaxDailyStandardDrinksUnits, cbxAlcoholAbuse})
      SelectFirst(combo);
  }
  UpdateAlcoholControls();
}

// UpdateExerciseControls must follow the combo's selection: when the loaded level is "Gets no
// exercise" it replaces the loaded time with "0" and locks the field.
void TfrSocialHistory::ShowExerciseHistory(const TRef<IExerciseHistory>& exercise) {
  if (exercise) {
    SetEditText(edtTimeSpentExercising, exercise->GetTimeSpentExercising());
    cbxTimeSpentExercisingUnits->SetCE(exercise->GetTimeSpentExercisingUnits());
    cbxExerciseType->SetCE(exercise->GetExerciseType());
    cbxCurrentExercise->SetCE(exercise->GetCurrentExercise());
  } else {
    edtTimeSpentExercising->clear();
    for (THL7CEComboBox* combo : {cbxTimeSpentExercisingUnits, cbxExerciseType, cbxCurrentExercise})
      SelectFirst(combo);
  }
  UpdateExerciseControls();
}

// As with alcohol, the enabling step comes last, so a loaded "Non-smoker" or "Not Known" shows
// both amounts as 0 whatever the record holds.
void TfrSocialHistory::ShowSmokingHistory(const TRef<ISmokingHistory>& smoking) {
  if (smoking) {
    SelectStatus(radSmokerType, smoking->GetSmokerType());
    if (smoking->GetDateCeased() != kHL7NullDate)
      SetPickerDateTime(dtpSmokingCeased, smoking->GetDateCeased());
    SetEditText(edtSmokingConsumption, smoking->GetTobaccoSmokingConsumption());
    cbxSmokingConsumptionUnits->SetCE(smoking->GetTobaccoSmokingConsumptionUnits());
    SelectFirst(cbxSmokingConsumptionUnits);
    SetEditText(edtSmokingLifetimeIntake, smoking->GetLifeTimeIntake());
    cbxSmokingLifetimeIntakeUnits->SetCE(smoking->GetLifeTimeIntakeUnits());
    SelectFirst(cbxSmokingLifetimeIntakeUnits);
  } else {
    radSmokerType->SetItemIndex(0);
    edtSmokingConsumption->clear();
    edtSmokingLifetimeIntake->clear();
    SelectFirst(cbxSmokingConsumptionUnits);
    SelectFirst(cbxSmokingLifetimeIntakeUnits);
  }
  UpdateSmokingControls();
}

// Passes only the identifiers to the grid; ReadDrugMisuse builds the descriptions again from them.
// Null entries are skipped, and a null list passes on no codes at all.
void TfrSocialHistory::ShowDrugMisuse(const TRef<IHL7CEList>& drugs) {
  std::vector<std::string> codes;
  if (drugs)
    for (std::int32_t i = 0; i < drugs->GetCount(); ++i)
      if (const TRef<IHL7CE> drug = drugs->GetItem(i)) codes.push_back(drug->GetIdentifier());
  grdDrugMisuse->SetCodes(codes);
}

// --- status and enabling ---------------------------------------------------------------------

bool TfrSocialHistory::IsCurrentDrinker() const {
  const std::string status = UpperCase(radAlcoholIntakeType->Text());
  return status != kNonDrinker && status != kNotKnown && status != kExDrinker;
}

bool TfrSocialHistory::IsExDrinker() const {
  return UpperCase(radAlcoholIntakeType->Text()) == kExDrinker;
}

bool TfrSocialHistory::IsCurrentSmoker() const {
  // With nothing selected there is no status to compare, and an empty text would pass the
  // exclusion below and count as a smoker.
  if (radSmokerType->Count() == 0 || radSmokerType->ItemIndex() < 0) return false;
  const std::string status = UpperCase(radSmokerType->Text());
  return status != kNonSmoker && status != kNotKnown && status != kExSmoker;
}

bool TfrSocialHistory::IsExSmoker() const {
  if (radSmokerType->Count() == 0 || radSmokerType->ItemIndex() < 0) return false;
  return UpperCase(radSmokerType->Text()) == kExSmoker;
}

// Applies the drinking status to the whole group. A current drinker can edit everything but the
// last-drank date; an ex-drinker gets that date and the amounts, but the 30 day values go to 0. A
// non-drinker has all amounts at 0 and abuse at "False", with only the units still open; under
// "Not Known" the units are closed too.
void TfrSocialHistory::UpdateAlcoholControls() {
  const bool current = IsCurrentDrinker();
  const bool former = IsExDrinker();
  dtpAlcoholEndDate->setEnabled(former);
  if (!current) {
    spnDaysAlcoholConsumed->setValue(0);
    spnStandardDrinksPerDay->setValue(0);
  }
  spnDaysAlcoholConsumed->setEnabled(current);
  spnStandardDrinksPerDay->setEnabled(current);
  const bool drinks = current || former;
  for (QLineEdit* edit :
       {edtAverageDailyAlcoholIntake, edtMaxDailyStandardDrinks, edtYearsAlcoholConsumed}) {
    // This overwrites the text instead of hiding it: switching from "Current Drinker" to
    // "Non-drinker" and back leaves "0", not the amount typed before.
    if (!drinks) edit->setText(QStringLiteral("0"));
    edit->setEnabled(drinks);
  }
  if (!drinks) SelectCEByCodeOrText(cbxAlcoholAbuse, kAbuseFalse);
  cbxAlcoholAbuse->setEnabled(drinks);
  // A drinking status not known writes no part of the intake, its units neither.
  const bool known = UpperCase(radAlcoholIntakeType->Text()) != kNotKnown;
  for (THL7CEComboBox* units : {cbxAverageDailyAlcoholIntakeUnits, cbxMaxDailyStandardDrinksUnits,
                                cbxYearsAlcoholConsumedUnits})
    units->setEnabled(known);
}

// Both current and former smokers have amounts to enter, but only a former one has a date of
// ceasing. Under the other statuses the amounts are replaced by "0", which is then what is read
// back.
void TfrSocialHistory::UpdateSmokingControls() {
  const bool smokes = IsCurrentSmoker() || IsExSmoker();
  dtpSmokingCeased->setEnabled(smokes && IsExSmoker());
  for (QLineEdit* edit : {edtSmokingConsumption, edtSmokingLifetimeIntake}) {
    if (!smokes) edit->setText(QStringLiteral("0"));
    edit->setEnabled(smokes);
  }
}

// Only this one level locks the time; "Exercise grading unknown" leaves it open. Choosing another
// level afterwards unlocks the field but keeps the "0" in it.
void TfrSocialHistory::UpdateExerciseControls() {
  if (SameText(cbxCurrentExercise->currentText().toStdString(), kGetsNoExercise)) {
    edtTimeSpentExercising->setText(QStringLiteral("0"));
    edtTimeSpentExercising->setEnabled(false);
  } else {
    edtTimeSpentExercising->setEnabled(true);
  }
}

void TfrSocialHistory::radSmokerTypeClick() {
  UpdateSmokingControls();
}

void TfrSocialHistory::radAlcoholIntakeTypeClick() {
  UpdateAlcoholControls();
}

void TfrSocialHistory::cbxCurrentExerciseChange() {
  UpdateExerciseControls();
}

// --- writing ---------------------------------------------------------------------------------

TRef<ISocialHistory> TfrSocialHistory::SocialHistory() {
  if (!FSocialHistory) FSocialHistory = MakeRef<TSocialHistory>();
  // A row still being edited has to be posted before Codes is read on the next line, or its new
  // value would be left out.
  if (grdDrugMisuse->Editing()) grdDrugMisuse->Post();
  ReadSocialHistory(*FSocialHistory, grdDrugMisuse->Model()->Codes());
  return FSocialHistory;
}

TRef<ISocialHistory> TfrSocialHistory::SocialHistoryValue() const {
  // Every part of the history is read from the controls: a new one holds what Save writes.
  const TRef<ISocialHistory> value = MakeRef<TSocialHistory>();
  // Takes the rows from CodesAsPosted and does not call Post, so asking for the value does not end
  // an edit the user is in the middle of.
  ReadSocialHistory(*value, grdDrugMisuse->CodesAsPosted());
  return value;
}

// Shared by both ways of reading, so they cannot come to differ; only the drug rows are passed in,
// because each caller gets them differently. The parts returned by the getters are written without
// a null check, so the history must supply all of them.
void TfrSocialHistory::ReadSocialHistory(ISocialHistory& history,
                                         const std::vector<std::string>& drugRows) const {
  ReadAlcoholIntake(history.GetAlcoholIntake());
  ReadExerciseHistory(history.GetExerciseHistory());
  ReadSmokingHistory(history.GetSmokingHistory());
  ReadDrugMisuse(history.GetDrugMisuselist(), drugRows);
  history.SetSocialSituation(edSocialHistory->toPlainText().toStdString());
}

// Disabled controls are read like the others, so the zeros set by UpdateAlcoholControls reach the
// object and replace older amounts there. The status is looked up by its text and becomes null if
// the text is not in the list.
void TfrSocialHistory::ReadAlcoholIntake(const TRef<IAlcoholIntake>& alcohol) const {
  alcohol->SetAlcoholIntakeType(FindCEByText(FAlcoholIntakeType, radAlcoholIntakeType->Text()));
  alcohol->SetLastDrank(PickerDateTime(dtpAlcoholEndDate));
  alcohol->SetAvgDailyAlcoholIntake(EditText(edtAverageDailyAlcoholIntake));
  alcohol->SetMaximumDailyStandardDrinks(EditText(edtMaxDailyStandardDrinks));
  alcohol->SetYearsAlcoholConsumed(EditText(edtYearsAlcoholConsumed));
  alcohol->SetNumDaysAlcoholConsumed(spnDaysAlcoholConsumed->value());
  alcohol->SetStandardDrinksPerDay(spnStandardDrinksPerDay->value());
  alcohol->SetYearsAlcoholConsumedUnits(cbxYearsAlcoholConsumedUnits->CE());
  alcohol->SetAvgDailyAlcoholIntakeUnits(cbxAverageDailyAlcoholIntakeUnits->CE());
  alcohol->SetMaximumDailyStandardDrinksUnits(cbxMaxDailyStandardDrinksUnits->CE());
  alcohol->SetAlcoholAbuseOrDependence(cbxAlcoholAbuse->CE());
}

void TfrSocialHistory::ReadExerciseHistory(const TRef<IExerciseHistory>& exercise) const {
  exercise->SetTimeSpentExercising(EditText(edtTimeSpentExercising));
  exercise->SetTimeSpentExercisingUnits(cbxTimeSpentExercisingUnits->CE());
  exercise->SetExerciseType(cbxExerciseType->CE());
  exercise->SetCurrentExercise(cbxCurrentExercise->CE());
}

// FTobaccoUse comes from the same table as the radio items, which is what makes the lookup by text
// work.
void TfrSocialHistory::ReadSmokingHistory(const TRef<ISmokingHistory>& smoking) const {
  smoking->SetSmokerType(FindCEByText(FTobaccoUse, radSmokerType->Text()));
  smoking->SetDateCeased(PickerDateTime(dtpSmokingCeased));
  smoking->SetTobaccoSmokingConsumption(EditText(edtSmokingConsumption));
  smoking->SetLifeTimeIntake(EditText(edtSmokingLifetimeIntake));
  smoking->SetTobaccoSmokingConsumptionUnits(cbxSmokingConsumptionUnits->CE());
  smoking->SetLifeTimeIntakeUnits(cbxSmokingLifetimeIntakeUnits->CE());
}

// Rebuilds the given list in place from the grid's rows. The rows "", "A", "A" give two entries:
// one with code "0" for the row without a drug and one with code "A".
void TfrSocialHistory::ReadDrugMisuse(const TRef<IHL7CEList>& drugs,
                                      const std::vector<std::string>& rows) const {
  // Deleting from the end keeps the remaining indexes valid while the list shrinks.
  for (std::int32_t i = drugs->GetCount() - 1; i >= 0; --i) drugs->Delete(i);
  for (const std::string& row : rows) {
    const std::string code = row.empty() ? std::string(kUnchosenDrugCode) : row;
    const TRef<IHL7CE> drug =
        MakeRef<TDefaultCE>(code, DrugMisuseDescription(code), kSCT, "", "", "");
    // Compares with what has been added so far, so of several rows for the same drug the first is
    // kept, and several rows without a drug give a single entry.
    if (!CEListHasSameCE(drug, drugs)) drugs->Add(drug);
  }
}

// --- the patient and the pregnancy counts ----------------------------------------------------

bool TfrSocialHistory::IsFemale() const {
  return FPID && SameText(FPID->GetSex(), kFemale);
}

// Changes only the visibility; the counts in the fields stay until SetPregnancyHistory replaces
// them.
void TfrSocialHistory::SetPID(const TRef<IPID>& value) {
  FPID = value;
  pnlPregnancy->setVisible(IsFemale());
}

void TfrSocialHistory::SetPregnancyHistory(const TRef<IObstetricHistory>& value) {
  FPregnancyHistory = value;
  // Clearing first is needed because ShowCount writes nothing for a negative count; otherwise a
  // number from the previous history would stay in the field.
  for (QLineEdit* edit : {edGravida, edParity, edMiscarriages, edTerminations}) edit->clear();
  if (!value) return;
  ShowCount(edGravida, value->GetGravida());
  ShowCount(edParity, value->GetParity());
  ShowCount(edMiscarriages, value->GetMiscarriages());
  ShowCount(edTerminations, value->GetTerminations());
}

// Creates the history on first use. For a patient who is not female the hidden fields are not
// read, so the counts of the held object come back unchanged.
TRef<IObstetricHistory> TfrSocialHistory::PregnancyHistory() {
  if (!FPregnancyHistory) FPregnancyHistory = MakeRef<TObstetricHistory>();
  if (IsFemale()) ReadPregnancyCounts(*FPregnancyHistory);
  return FPregnancyHistory;
}

// Gives the counts that PregnancyHistory would give, but in a new object, and without creating or
// changing the held one. With neither a female patient nor a held history the new object is
// returned as constructed.
TRef<IObstetricHistory> TfrSocialHistory::PregnancyHistoryValue() const {
  const TRef<IObstetricHistory> value = MakeRef<TObstetricHistory>();
  if (IsFemale()) {
    ReadPregnancyCounts(*value);
  } else if (FPregnancyHistory) {
    // Not shown: the counts as they were given.
    value->SetGravida(FPregnancyHistory->GetGravida());
    value->SetParity(FPregnancyHistory->GetParity());
    value->SetMiscarriages(FPregnancyHistory->GetMiscarriages());
    value->SetTerminations(FPregnancyHistory->GetTerminations());
  }
  return value;
}

// Sets all four counts every time, so emptying a field turns an earlier count into
// kObstetricCountUnknown instead of keeping it.
void TfrSocialHistory::ReadPregnancyCounts(IObstetricHistory& counts) const {
  counts.SetGravida(CountOf(edGravida));
  counts.SetParity(CountOf(edParity));
  counts.SetMiscarriages(CountOf(edMiscarriages));
  counts.SetTerminations(CountOf(edTerminations));
}

}  // namespace halyard

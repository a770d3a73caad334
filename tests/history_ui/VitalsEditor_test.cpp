// The vitals editor offscreen through its properties: each kind's checks as a table (dates,
// times, blanks, invalid heights, the model's range messages), the BMI calculation and its
// button, the field colours, the validation list that leaves the dialog open, and the class
// functions' cancel, confirm and field limits.
#include <gtest/gtest.h>

#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <cmath>
#include <functional>

#include "controls_ui/HL7CodedComboBoxes.h"
#include "core/DateUtils.h"
#include "history/model/VitalsHistoryImpl.h"
#include "history_ui/grid/HistoryGridSupport.h"
#include "history_ui/pages/FVitalsEditor.h"
#include "hl7/RegisterHL7.h"
#include "hl7/types/HL7Contrns.h"
#include "ui/ClientErrHnd.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

// The dialog dates new measurements by the real clock, so the checks' "now" is today at 14:24
// and every case sets the times it depends on.
const TDateTime kVitalsToday = std::floor(Now());
// A TDateTime counts whole days, with the time of day as a fraction. The cases below lean on that:
// 0.5 is noon and lies before this clock, 0.9 is 21:36 and lies after it.
const TDateTime kVitalsNow = kVitalsToday + 0.6;

using TPage = TVitalsEditor::TPage;

void SetDay(TVitalsEditor& dialog, TPage page, TDateTime day) {
  dialog.DateEdit(page)->setDateTime(HistoryQDateTime(day));
}

// Turns a fraction of a day into milliseconds since midnight: 0.25 becomes 21,600,000, which is
// 06:00. Rounding keeps a product that falls just short of a whole number from losing a
// millisecond. The fraction has to stay below 1, since 86,400,000 is no valid QTime.
void SetTimeOfDay(TVitalsEditor& dialog, TPage page, double fraction) {
  dialog.TimeEdit(page)->setTime(
      QTime::fromMSecsSinceStartOfDay(static_cast<int>(std::llround(fraction * 86400000.0))));
}

// The search goes by the text the list shows, matched exactly. A text that is not in the list
// gives -1, which leaves no entry chosen instead of failing here, so a misspelt unit comes out
// only in a later expectation.
void ChooseUnits(THL7CEComboBox* combo, const char* identifier) {
  combo->setCurrentIndex(combo->findText(QString::fromUtf8(identifier)));
}

class VitalsEditorTest : public ::testing::Test {
 protected:
  // Held as a member so that it is built with the fixture, before a test body creates its first
  // widget; Qt needs the application object by then.
  struct TApplication {
    TApplication() {
      EnsureApplication();
      RegisterHL7();
    }
  } Application;
  // The runner is set for the whole class of editors, not for one dialog, and the last test's
  // lambdas refer to that test's locals. Clearing it here, which happens even after a failed
  // ASSERT, keeps it from reaching the next test.
  void TearDown() override { SetVitalsEditorRunner(nullptr); }
  // The fixed clock makes "later than now" independent of the hour at which the tests run.
  std::unique_ptr<TVitalsEditor> NewEditor() {
    auto dialog = std::make_unique<TVitalsEditor>();
    dialog->SetClock([] { return kVitalsNow; });
    return dialog;
  }
};

// The whole list is compared, so the number and the order of the messages count as well as their
// text. An empty list means the entries are accepted.
TEST_F(VitalsEditorTest, EachKindsChecksGiveOneLinePerProblem) {
  struct Case {
    const char* Name;
    std::function<void(TVitalsEditor&)> Fill;
    std::vector<std::string> Messages;
  } cases[] = {
      {"blood pressure 120/80",
       [](TVitalsEditor& d) {
         // The object goes in before the fields are filled: setting it opens its page and writes
         // its own values there, date and time included. The last case of the table sets no object
         // and gets no messages.
         d.SetBloodPressure(MakeRef<TBloodPressure>());
         d.SystolicEdit()->setText("120");
         d.DiastolicEdit()->setText("80");
         SetDay(d, TVitalsEditor::pgBloodPressure, kVitalsToday);
         SetTimeOfDay(d, TVitalsEditor::pgBloodPressure, 0.5);
       },
       {}},
      {"both pressures empty",
       [](TVitalsEditor& d) {
         d.SetBloodPressure(MakeRef<TBloodPressure>());
         // A lone space counts as blank, so the message still comes.
         d.SystolicEdit()->setText(" ");
         SetTimeOfDay(d, TVitalsEditor::pgBloodPressure, 0.5);
       },
       {kBloodPressureBlankMessage}},
      {"diastolic empty",
       [](TVitalsEditor& d) {
         d.SetBloodPressure(MakeRef<TBloodPressure>());
         // One of the two pressures is enough; the blank message needs both to be empty.
         d.SystolicEdit()->setText("120");
         SetTimeOfDay(d, TVitalsEditor::pgBloodPressure, 0.5);
       },
       {}},
      {"blood pressure tomorrow",
       [](TVitalsEditor& d) {
         d.SetBloodPressure(MakeRef<TBloodPressure>());
         d.SystolicEdit()->setText("120");
         SetDay(d, TVitalsEditor::pgBloodPressure, kVitalsToday + 1);
         // Noon is earlier than the clock's 14:24, so the day alone puts this measurement in the
         // future.
         SetTimeOfDay(d, TVitalsEditor::pgBloodPressure, 0.5);
       },
       {kFutureDateMessage}},
      {"later than now today",
       [](TVitalsEditor& d) {
         d.SetPulseRate(MakeRef<TPulseRate>());
         d.ValueEdit(TVitalsEditor::pgPulseRate)->setText("70");
         SetDay(d, TVitalsEditor::pgPulseRate, kVitalsToday);
         // 21:36 today is past the clock's 14:24. The day itself is allowed, so the message is the
         // one about the time, not the date.
         SetTimeOfDay(d, TVitalsEditor::pgPulseRate, 0.9);
       },
       {kFutureTimeMessage}},
      {"the same time yesterday",
       [](TVitalsEditor& d) {
         d.SetRespiratoryRate(MakeRef<TRespiratoryRate>());
         d.ValueEdit(TVitalsEditor::pgRespiratoryRate)->setText("16");
         SetDay(d, TVitalsEditor::pgRespiratoryRate, kVitalsToday - 1);
         // The same 21:36 passes a day earlier: the time is judged together with its date, not by
         // itself.
         SetTimeOfDay(d, TVitalsEditor::pgRespiratoryRate, 0.9);
       },
       {}},
      {"temperature has no time check",
       [](TVitalsEditor& d) {
         d.SetTemperature(MakeRef<TTemperature>());
         d.ValueEdit(TVitalsEditor::pgTemperature)->setText("37.5");
         // 0.95 of today is 22:48, later than the clock, and still gives no message on this page.
         SetDay(d, TVitalsEditor::pgTemperature, kVitalsToday + 0.95);
       },
       {}},
      {"pulse 350",
       [](TVitalsEditor& d) {
         d.SetPulseRate(MakeRef<TPulseRate>());
         d.ValueEdit(TVitalsEditor::pgPulseRate)->setText("350");
         // 02:24 lies before the clock, which leaves the range message as the single one expected.
         SetTimeOfDay(d, TVitalsEditor::pgPulseRate, 0.1);
       },
       {"Pulse rate cannot be greater than 300."}},
      {"oxygen saturation without units",
       [](TVitalsEditor& d) {
         d.SetOxygenSaturation(MakeRef<TOxygenSaturation>());
         d.ValueEdit(TVitalsEditor::pgOxygenSaturation)->setText("97");
         // An index of -1 leaves the list with no entry chosen.
         d.UnitsCombo(TVitalsEditor::pgOxygenSaturation)->setCurrentIndex(-1);
         SetTimeOfDay(d, TVitalsEditor::pgOxygenSaturation, 0.1);
       },
       {"Oxygen saturation units are undefined."}},
      {"height, weight and BMI empty",
       [](TVitalsEditor& d) { d.SetBaselineVitals(MakeRef<TBaselineVitals>()); },
       {kBaselineEmptyMessage}},
      {"height 1,7x stops further checks",
       [](TVitalsEditor& d) {
         d.SetBaselineVitals(MakeRef<TBaselineVitals>());
         d.HeightEdit()->setText("1,7x");
         // This weight is no number either, yet it is missing from the expected messages, because
         // the invalid height ends the checks before the weight is reached.
         d.WeightEdit()->setText("heavy");
         // The date is filled in last but reported first: messages follow the order of the checks,
         // not of the entries.
         SetDay(d, TVitalsEditor::pgHeightWeight, kVitalsToday + 2);
       },
       {kFutureDateMessage, kHeightInvalidMessage}},
      {"weight invalid",
       [](TVitalsEditor& d) {
         d.SetBaselineVitals(MakeRef<TBaselineVitals>());
         d.HeightEdit()->setText("172");
         // The second character is a letter. The text has to be a number as a whole; its leading 7
         // is not enough.
         d.WeightEdit()->setText("7o");
       },
       {kWeightInvalidMessage}},
      {"nothing written in checks nothing", [](TVitalsEditor&) {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::unique_ptr<TVitalsEditor> dialog = NewEditor();
    c.Fill(*dialog);
    EXPECT_EQ(dialog->CheckEntries(), c.Messages);
  }
}

TEST_F(VitalsEditorTest, AConfirmedBloodPressureCarriesTheFieldsAndTheFailedOneStaysOpen) {
  std::unique_ptr<TVitalsEditor> dialog = NewEditor();
  dialog->SetBloodPressure(MakeRef<TBloodPressure>());
  EXPECT_EQ(dialog->ActivePage(), TVitalsEditor::pgBloodPressure);
  EXPECT_EQ(dialog->UnitsCombo(TVitalsEditor::pgBloodPressure)->currentText(), "mmHg");
  EXPECT_EQ(dialog->PositionCombo()->currentText(), "Sitting");
  EXPECT_TRUE(dialog->SystolicEdit()->text().isEmpty()) << "a systolic of 0 shows nothing";
  SetDay(*dialog, TVitalsEditor::pgBloodPressure, kVitalsToday);
  // 06:00 is before the clock, so the blank pressures are the one problem the list has to show.
  SetTimeOfDay(*dialog, TVitalsEditor::pgBloodPressure, 0.25);

  // Both answers of the validation list leave the editor open.
  std::vector<int> shown;
  for (int answer : {20, 2}) {
    // Takes the place of showing the validation list, so nothing waits for a user. The count is
    // read while the list would be open.
    dialog->ErrorHandler().SetDialogRunner([&, answer](TFrmErrorDlg&) {
      shown.push_back(dialog->ErrorHandler().ErrorCount());
      return answer;
    });
    dialog->ConfirmEntries();
    EXPECT_NE(dialog->result(), QDialog::Accepted);
  }
  // One problem at both confirmations: the list is filled afresh each time, where appending would
  // have given 1 and then 2.
  EXPECT_EQ(shown, (std::vector<int>{1, 1}));
  // Even an entry of the warning type keeps the editor from being accepted.
  EXPECT_EQ(dialog->ErrorHandler().GetError(0).ErrorType(), TErrorType::etWarning);
  EXPECT_EQ(dialog->ErrorHandler().GetError(0).ErrorText(), kBloodPressureBlankMessage);
  EXPECT_EQ(dialog->ErrorHandler().Caption().toStdString(), kVitalsValidationCaption);

  dialog->SystolicEdit()->setText("120");
  dialog->DiastolicEdit()->setText("80");
  SetDay(*dialog, TVitalsEditor::pgBloodPressure, kVitalsToday);
  SetTimeOfDay(*dialog, TVitalsEditor::pgBloodPressure, 0.25);
  // The loop's last runner is still installed, with its answer held by value. A remaining problem
  // would go to it and the result would not become Accepted.
  dialog->ConfirmEntries();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  const TRef<IBloodPressure> result = dialog->BloodPressure();
  EXPECT_EQ(result->GetSystolic(), 120);
  EXPECT_EQ(result->GetDiastolic(), 80);
  EXPECT_EQ(result->GetSystolicUnits()->GetIdentifier(), "mmHg");
  EXPECT_EQ(result->GetDiastolicUnits()->GetNameOfCodingSystem(), "ISO+");
  EXPECT_EQ(result->GetPatientPosition()->GetIdentifier(), "33586001");
  EXPECT_EQ(result->GetPatientPosition()->GetText(), "Sitting");
  // The tolerance is in days: 1e-8 of a day is a little under one millisecond.
  EXPECT_NEAR(result->GetMeasurementDate(), kVitalsToday + 0.25, 1e-8);
  EXPECT_NE(dialog->BloodPressure().get(), result.get()) << "each read builds a new object";
}

TEST_F(VitalsEditorTest, AMeasurementKeepsItsDayAndHourOnEitherSideOfTheFirstDayNumber) {
  // Before 30 December 1899 a date-time counts its time of day away from zero, as its date does.
  struct Case {
    int Year, Month, Day, Hour, Minute;
  };
  // 29 December 1899 23:59 is day -1 with 0.9993 counted away from zero, about -1.9993. Rounding
  // that down would give day -2 and 00:01, the wrong day and hour. 30 December 06:00 is simply
  // 0.25.
  const Case cases[] = {{1898, 6, 15, 13, 0}, {1899, 12, 29, 23, 59}, {1899, 12, 30, 6, 0},
                        {2020, 1, 5, 7, 30}};
  // One editor serves all the rows, so each value set must fully replace the date and time of the
  // row before.
  std::unique_ptr<TVitalsEditor> dialog = NewEditor();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Year << "-" << c.Month << "-" << c.Day << " " << c.Hour);
    const TDateTime measured = EncodeDateTime(c.Year, c.Month, c.Day, c.Hour, c.Minute, 0, 0);
    const TRef<IBloodPressure> value = MakeRef<TBloodPressure>();
    value->SetSystolic(120);
    value->SetDiastolic(80);
    value->SetMeasurementDate(measured);
    dialog->SetBloodPressure(value);
    EXPECT_EQ(dialog->DateEdit(TVitalsEditor::pgBloodPressure)->date(),
              QDate(c.Year, c.Month, c.Day));
    EXPECT_EQ(dialog->TimeEdit(TVitalsEditor::pgBloodPressure)->time(), QTime(c.Hour, c.Minute));
    // Compared without a tolerance: the number rebuilt from the two edits has to equal the encoded
    // one exactly.
    EXPECT_EQ(dialog->BloodPressure()->GetMeasurementDate(), measured);
  }
}

// Worked values: 81 kg at 1.80 m is 81 / 3.24 = 25.00, and 150 lbs at 70 inches is about 68.04 /
// 3.161 = 21.52. Centimetres with pounds mix the two systems and leave the button disabled, as
// does a height of 0, which could not be divided by.
TEST_F(VitalsEditorTest, TheBMIIsCalculatedForMetricOrImperialUnitsOnly) {
  struct Case {
    const char* Height;
    const char* HeightUnits;
    const char* Weight;
    const char* WeightUnits;
    bool Enabled;
    // The BMI field's text at the end; "old" means that nothing was written to it.
    const char* BMI;
  } cases[] = {
      {"180", "cm", "81", "kg", true, "25.00"},
      {"70", "inches", "150", "lbs", true, "21.52"},
      {"1.8", "m", "81", "kg", true, "25.00"},
      {"180", "cm", "150", "lbs", false, "old"},
      {"0", "cm", "81", "kg", false, "old"},
      {"1,7x", "cm", "81", "kg", false, "old"},
      {"180", "cm", "", "kg", false, "old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Height) + c.HeightUnits + " " + c.Weight + c.WeightUnits);
    std::unique_ptr<TVitalsEditor> dialog = NewEditor();
    dialog->SetBaselineVitals(MakeRef<TBaselineVitals>());
    dialog->BMIEdit()->setText("old");
    dialog->HeightEdit()->setText(c.Height);
    dialog->WeightEdit()->setText(c.Weight);
    // The units are chosen after the texts, so the button's state has to be right after a change
    // of units too.
    ChooseUnits(dialog->HeightUnitsCombo(), c.HeightUnits);
    ChooseUnits(dialog->WeightUnitsCombo(), c.WeightUnits);
    EXPECT_EQ(dialog->CalculateEnabled(), c.Enabled);
    EXPECT_EQ(dialog->CalculateButton()->isEnabled(), c.Enabled);
    if (c.Enabled) dialog->CalculateButton()->click();
    EXPECT_EQ(dialog->BMIEdit()->text().toStdString(), c.BMI);
  }
}

TEST_F(VitalsEditorTest, FieldsTurnLightRedWhileTheyCannotBeAccepted) {
  std::unique_ptr<TVitalsEditor> dialog = NewEditor();
  dialog->SetBloodPressure(MakeRef<TBloodPressure>());
  QDateTimeEdit* date = dialog->DateEdit(TVitalsEditor::pgBloodPressure);
  // The colours are read straight after each change, with no check or confirmation called in
  // between.
  SetDay(*dialog, TVitalsEditor::pgBloodPressure, kVitalsToday + 1);
  EXPECT_TRUE(TVitalsEditor::ShowsInvalid(date)) << "tomorrow";
  SetDay(*dialog, TVitalsEditor::pgBloodPressure, kVitalsToday);
  EXPECT_FALSE(TVitalsEditor::ShowsInvalid(date));
  SetTimeOfDay(*dialog, TVitalsEditor::pgBloodPressure, 0.9);
  EXPECT_TRUE(TVitalsEditor::ShowsInvalid(dialog->TimeEdit(TVitalsEditor::pgBloodPressure)));

  // The field is already empty, and QLineEdit signals only a real change of text. Writing
  // something first makes the clearing a change the editor can react to.
  dialog->SystolicEdit()->setText("1");
  dialog->SystolicEdit()->clear();
  EXPECT_TRUE(TVitalsEditor::ShowsInvalid(dialog->SystolicEdit()));
  EXPECT_TRUE(TVitalsEditor::ShowsInvalid(dialog->DiastolicEdit()));
  // Blank pressures are marked as a pair, so filling in the diastolic also clears the colour of
  // the systolic, which is still empty.
  dialog->DiastolicEdit()->setText("80");
  EXPECT_FALSE(TVitalsEditor::ShowsInvalid(dialog->SystolicEdit()));

  dialog->SetBaselineVitals(MakeRef<TBaselineVitals>());
  dialog->BMIEdit()->setText("22");
  dialog->BMIEdit()->clear();
  for (QLineEdit* edit : {dialog->HeightEdit(), dialog->WeightEdit(), dialog->BMIEdit()})
    EXPECT_TRUE(TVitalsEditor::ShowsInvalid(edit));
  // Height, weight and BMI are marked together in the same way: one of them filled in is enough
  // for the others.
  dialog->WeightEdit()->setText("70");
  EXPECT_FALSE(TVitalsEditor::ShowsInvalid(dialog->HeightEdit()));
}

TEST_F(VitalsEditorTest, TheClassFunctionsLeaveTheInputAloneAndReturnANewObject) {
  const TRef<IBaselineVitals> group = MakeRef<TBaselineVitals>();
  // The date is set on the group alone; the results below expect it on the new weight and BMI as
  // well.
  group->SetMeasurementDate(kVitalsToday - 3);
  group->GetHeight()->SetMeasurement(172);
  group->GetHeight()->GetUnits()->SetIdentifier("cm");
  group->GetWeight()->SetMeasurement(70.5);
  group->GetWeight()->GetUnits()->SetIdentifier("kg");
  std::vector<std::string> titles;
  // Stands in for showing the dialog, and its return value is the user's answer. Here the weight
  // is changed and the dialog then cancelled, so the change must go nowhere.
  SetVitalsEditorRunner([&](TVitalsEditor& dialog) {
    titles.push_back(dialog.Title());
    EXPECT_EQ(dialog.ActivePage(), TVitalsEditor::pgHeightWeight);
    EXPECT_EQ(dialog.HeightEdit()->maxLength(), 5);
    EXPECT_EQ(dialog.WeightEdit()->maxLength(), 5);
    EXPECT_EQ(dialog.HeightEdit()->text(), "172");
    dialog.WeightEdit()->setText("72");
    return false;
  });
  TRef<IBaselineVitals> newGroup;
  EXPECT_FALSE(TVitalsEditor::EditBaselineVitals(group, newGroup, false));
  EXPECT_FALSE(newGroup);
  SetVitalsEditorRunner([&](TVitalsEditor& dialog) {
    titles.push_back(dialog.Title());
    dialog.WeightEdit()->setText("72");
    // Typed in, not calculated, though it agrees with 72 / 1.72² = 24.34.
    dialog.BMIEdit()->setText("24.34");
    return true;
  });
  ASSERT_TRUE(TVitalsEditor::EditBaselineVitals(group, newGroup, false));
  EXPECT_NE(newGroup.get(), group.get());
  EXPECT_EQ(group->GetWeight()->GetMeasurement(), 70.5) << "the input is never changed";
  EXPECT_EQ(newGroup->GetWeight()->GetMeasurement(), 72);
  EXPECT_EQ(newGroup->GetBMI()->GetBodyMassIndex(), 24.34);
  EXPECT_EQ(newGroup->GetHeight()->GetUnits()->GetIdentifier(), "cm");
  EXPECT_EQ(newGroup->GetMeasurementDate(), kVitalsToday - 3);
  EXPECT_EQ(newGroup->GetWeight()->GetMeasurementDate(), kVitalsToday - 3);
  EXPECT_EQ(newGroup->GetBMI()->GetMeasurementDate(), kVitalsToday - 3);

  SetVitalsEditorRunner([&](TVitalsEditor& dialog) {
    titles.push_back(dialog.Title());
    EXPECT_EQ(dialog.SystolicEdit()->maxLength(), 9);
    EXPECT_EQ(dialog.DiastolicEdit()->maxLength(), 9);
    // True is taken as confirmed although both pressures are blank: the runner's answer counts,
    // and the entry checks do not come into it.
    return true;
  });
  TRef<IBloodPressure> pressure;
  // The last argument picks the title: true gives "Add", false gives "Edit".
  ASSERT_TRUE(TVitalsEditor::EditBloodPressure(MakeRef<TBloodPressure>(), pressure, true));
  TRef<IPulseRate> pulse;
  // One runner serves the next two calls and tells them apart by the page that is open. 32767 is
  // the length a QLineEdit allows when no limit has been set.
  SetVitalsEditorRunner([&](TVitalsEditor& dialog) {
    titles.push_back(dialog.Title());
    if (dialog.ActivePage() == TVitalsEditor::pgPulseRate)
      EXPECT_EQ(dialog.ValueEdit(TVitalsEditor::pgPulseRate)->maxLength(), 9);
    else
      EXPECT_EQ(dialog.ValueEdit(TVitalsEditor::pgTemperature)->maxLength(), 32767)
          << "a temperature has no limit";
    return true;
  });
  ASSERT_TRUE(TVitalsEditor::EditPulseRate(MakeRef<TPulseRate>(), pulse, true));
  TRef<ITemperature> temperature;
  ASSERT_TRUE(TVitalsEditor::EditTemperature(MakeRef<TTemperature>(), temperature, false));
  // The cancelled call is listed too, since its runner had already noted the title; hence "Edit
  // Height/Weight" twice.
  EXPECT_EQ(titles, (std::vector<std::string>{"Edit Height/Weight", "Edit Height/Weight",
                                              "Add Blood Pressure", "Add Pulse Rate",
                                              "Edit Temperature"}));
  EXPECT_EQ(temperature->GetUnits()->GetIdentifier(), "DegC");
}

}  // namespace
}  // namespace halyard

// The social history frame offscreen: its state after creation, loading and writing a history
// (statuses, enabling rules, the drug misuse grid and its pick list, codes outside it), the date
// checks, and the pregnancy counts of a female patient.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableView>

#include <memory>

#include "XML/RegisterXML.h"
#include "config/ConfigObjects.h"
#include "controls_ui/HL7CodedComboBoxes.h"
#include "core/DateUtils.h"
#include "history/model/ObstetricsImpl.h"
#include "history/model/SocialHistoryImpl.h"
#include "history_ui/pages/SocialHistoryControls.h"
#include "history_ui/pages/fraSocialHistory.h"
#include "hl7/IPIDGen.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7client/registrar/HL7Registrar.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

class SocialHistoryFrame : public ::testing::Test {
 protected:
  SocialHistoryFrame() { EnsureApplication(); }
  void SetUp() override {
    FFramework = std::make_unique<TUiFramework>([] {
      RegisterXML();
      RegisterHL7Registrar();
    });
    RegisterHL7();
    FFrame = std::make_unique<TfrSocialHistory>();
  }
  void TearDown() override {
    FFrame.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ReleaseFrameworkConfig();
    FFramework.reset();
  }
  static TRef<IHL7CE> CE(const char* id, const char* text, const char* system = "SCT") {
    return MakeRef<TDefaultCE>(id, text, system, "", "", "");
  }
  static std::string Text(const QLineEdit* edit) { return edit->text().toStdString(); }
  static std::string Text(const QComboBox* combo) { return combo->currentText().toStdString(); }
  static std::vector<std::string> DrugCodes(const TRef<ISocialHistory>& history) {
    std::vector<std::string> codes;
    const TRef<IHL7CEList> drugs = history->GetDrugMisuselist();
    for (int i = 0; i < drugs->GetCount(); ++i)
      codes.push_back(drugs->GetItem(i)->GetIdentifier() + "=" + drugs->GetItem(i)->GetText());
    return codes;
  }
  static TRef<ISocialHistory> WithDrugs(const std::vector<const char*>& codes) {
    TRef<ISocialHistory> history = MakeRef<TSocialHistory>();
    for (const char* code : codes) history->GetDrugMisuselist()->Add(CE(code, ""));
    return history;
  }
  // The row's code chosen in the drop-down as the user would.
  void ChooseDrug(int row, const std::string& description) {
    TDrugMisuseGrid* grid = FFrame->grdDrugMisuse;
    grid->SetCurrentRow(row);
    grid->Edit();
    QComboBox* editor = grid->Delegate()->Editor();
    ASSERT_NE(editor, nullptr);
    editor->setCurrentIndex(editor->findText(QString::fromStdString(description)));
    grid->Post();
  }

  std::unique_ptr<TUiFramework> FFramework;
  std::unique_ptr<TfrSocialHistory> FFrame;
};

TEST_F(SocialHistoryFrame, AfterCreation) {
  std::vector<std::string> smoking, drinking;
  for (int i = 0; i < FFrame->radSmokerType->Count(); ++i)
    smoking.push_back(FFrame->radSmokerType->Item(i));
  for (int i = 0; i < FFrame->radAlcoholIntakeType->Count(); ++i)
    drinking.push_back(FFrame->radAlcoholIntakeType->Item(i));
  EXPECT_EQ(smoking, (std::vector<std::string>{"Not Known", "Non-smoker", "Passive Smoker",
                                               "Smoker", "Ex-smoker"}));
  EXPECT_EQ(drinking, (std::vector<std::string>{"Not Known", "Non-drinker", "Current Drinker",
                                                "Ex-drinker"}));
  EXPECT_EQ(FFrame->radSmokerType->Text(), "Not Known");
  EXPECT_EQ(FFrame->radAlcoholIntakeType->Text(), "Not Known");
  EXPECT_EQ(Text(FFrame->cbxCurrentExercise), "Exercise grading unknown");
  EXPECT_EQ(Text(FFrame->cbxSmokingConsumptionUnits), "cig/d");
  EXPECT_EQ(Text(FFrame->cbxAverageDailyAlcoholIntakeUnits), "gm/d");
  EXPECT_TRUE(FFrame->pnlPregnancy->isHidden());
  EXPECT_EQ(FFrame->spnDaysAlcoholConsumed->maximum(), 30);
  EXPECT_EQ(FFrame->spnStandardDrinksPerDay->maximum(), 100);
}

// Both statuses open "Not Known", which writes none of their amounts: a new frame offers none of
// them to be typed, as a history loaded with those statuses does.
TEST_F(SocialHistoryFrame, AfterCreationTheStatusesNotKnownHoldTheirAmounts) {
  const struct {
    QWidget* Control;
    const char* Shows;
  } held[] = {
      {FFrame->edtSmokingConsumption, "0"},
      {FFrame->edtSmokingLifetimeIntake, "0"},
      {FFrame->dtpSmokingCeased, nullptr},
      {FFrame->dtpAlcoholEndDate, nullptr},
      {FFrame->spnDaysAlcoholConsumed, nullptr},
      {FFrame->spnStandardDrinksPerDay, nullptr},
      {FFrame->edtAverageDailyAlcoholIntake, "0"},
      {FFrame->edtMaxDailyStandardDrinks, "0"},
      {FFrame->edtYearsAlcoholConsumed, "0"},
      {FFrame->cbxAverageDailyAlcoholIntakeUnits, nullptr},
      {FFrame->cbxMaxDailyStandardDrinksUnits, nullptr},
      {FFrame->cbxYearsAlcoholConsumedUnits, nullptr},
      {FFrame->cbxAlcoholAbuse, "False"},
  };
  for (const auto& control : held) {
    SCOPED_TRACE(control.Control->metaObject()->className());
    EXPECT_FALSE(control.Control->isEnabled());
    if (auto* edit = qobject_cast<QLineEdit*>(control.Control); edit && control.Shows) {
      EXPECT_EQ(Text(edit), control.Shows);
    }
    if (auto* combo = qobject_cast<QComboBox*>(control.Control); combo && control.Shows) {
      EXPECT_EQ(Text(combo), control.Shows);
    }
  }
  EXPECT_EQ(FFrame->spnDaysAlcoholConsumed->value(), 0);
  // What each status writes is open to be typed once it is chosen.
  FFrame->radAlcoholIntakeType->ClickItem(2);  // Current Drinker
  FFrame->radSmokerType->ClickItem(3);         // Smoker
  for (QWidget* control : std::initializer_list<QWidget*>{
           FFrame->edtSmokingConsumption, FFrame->spnDaysAlcoholConsumed,
           FFrame->edtAverageDailyAlcoholIntake, FFrame->cbxAverageDailyAlcoholIntakeUnits,
           FFrame->cbxAlcoholAbuse, FFrame->edtTimeSpentExercising})
    EXPECT_TRUE(control->isEnabled());
}

TEST_F(SocialHistoryFrame, LoadingSmokingStatuses) {
  const struct {
    const char* Name;
    TRef<IHL7CE> SmokerType;
    const char* Shown;
    bool DateCeased;
    bool EditsEnabled;
  } cases[] = {
      {"upper-case ex-smoker", CE("8517006", "EX-SMOKER"), "Ex-smoker", true, true},
      {"smoker", CE("77176002", "Smoker"), "Smoker", false, true},
      {"passive smoker", CE("43381005", "passive smoker"), "Passive Smoker", false, true},
      {"unmatched text", CE("77176002", "Heavy smoker"), "Not Known", false, false},
      {"non-smoker", CE("8392000", "Non-smoker"), "Non-smoker", false, false},
      {"no status", nullptr, "Not Known", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TRef<ISocialHistory> history = MakeRef<TSocialHistory>();
    history->GetSmokingHistory()->SetSmokerType(c.SmokerType);
    history->GetSmokingHistory()->SetTobaccoSmokingConsumption("20");
    history->GetSmokingHistory()->SetLifeTimeIntake("15");
    FFrame->SetSocialHistory(history);
    EXPECT_EQ(FFrame->radSmokerType->Text(), c.Shown);
    EXPECT_EQ(FFrame->dtpSmokingCeased->isEnabled(), c.DateCeased);
    EXPECT_EQ(FFrame->edtSmokingConsumption->isEnabled(), c.EditsEnabled);
    EXPECT_EQ(FFrame->edtSmokingLifetimeIntake->isEnabled(), c.EditsEnabled);
    EXPECT_EQ(Text(FFrame->edtSmokingConsumption), c.EditsEnabled ? "20" : "0");
    EXPECT_EQ(Text(FFrame->edtSmokingLifetimeIntake), c.EditsEnabled ? "15" : "0");
  }
}

TEST_F(SocialHistoryFrame, LoadingNoHistoryShowsFirstEntries) {
  FFrame->SetSocialHistory(nullptr);
  EXPECT_EQ(Text(FFrame->cbxCurrentExercise), "Enjoys heavy exercise");
  EXPECT_EQ(Text(FFrame->cbxExerciseType), "Aerobic");
  EXPECT_EQ(Text(FFrame->cbxAlcoholAbuse), "False");
  for (QLineEdit* edit : {FFrame->edtAverageDailyAlcoholIntake, FFrame->edtMaxDailyStandardDrinks,
                          FFrame->edtYearsAlcoholConsumed}) {
    EXPECT_EQ(Text(edit), "0");
    EXPECT_FALSE(edit->isEnabled());
  }
  EXPECT_FALSE(FFrame->cbxAlcoholAbuse->isEnabled());
  EXPECT_EQ(FFrame->grdDrugMisuse->Model()->rowCount(), 0);
  EXPECT_TRUE(FFrame->edSocialHistory->toPlainText().isEmpty());
}

TEST_F(SocialHistoryFrame, DrinkingStatusEnablesItsControls) {
  FFrame->radAlcoholIntakeType->ClickItem(2);  // Current Drinker
  FFrame->spnDaysAlcoholConsumed->setValue(12);
  FFrame->edtAverageDailyAlcoholIntake->setText(QStringLiteral("30"));
  EXPECT_FALSE(FFrame->dtpAlcoholEndDate->isEnabled());
  EXPECT_TRUE(FFrame->spnDaysAlcoholConsumed->isEnabled());

  FFrame->radAlcoholIntakeType->ClickItem(1);  // Non-drinker
  EXPECT_EQ(FFrame->spnDaysAlcoholConsumed->value(), 0);
  EXPECT_EQ(FFrame->spnStandardDrinksPerDay->value(), 0);
  EXPECT_EQ(Text(FFrame->edtAverageDailyAlcoholIntake), "0");
  EXPECT_EQ(Text(FFrame->edtYearsAlcoholConsumed), "0");
  EXPECT_EQ(Text(FFrame->cbxAlcoholAbuse), "False");
  for (QWidget* control : std::initializer_list<QWidget*>{
           FFrame->spnDaysAlcoholConsumed, FFrame->spnStandardDrinksPerDay,
           FFrame->edtAverageDailyAlcoholIntake, FFrame->edtMaxDailyStandardDrinks,
           FFrame->edtYearsAlcoholConsumed, FFrame->cbxAlcoholAbuse, FFrame->dtpAlcoholEndDate})
    EXPECT_FALSE(control->isEnabled());

  FFrame->radAlcoholIntakeType->ClickItem(2);  // Current Drinker again: values kept
  EXPECT_TRUE(FFrame->spnDaysAlcoholConsumed->isEnabled());
  EXPECT_TRUE(FFrame->edtAverageDailyAlcoholIntake->isEnabled());
  EXPECT_TRUE(FFrame->cbxAlcoholAbuse->isEnabled());
  EXPECT_EQ(Text(FFrame->edtAverageDailyAlcoholIntake), "0");

  FFrame->radAlcoholIntakeType->ClickItem(3);  // Ex-drinker
  EXPECT_TRUE(FFrame->dtpAlcoholEndDate->isEnabled());
  EXPECT_FALSE(FFrame->spnDaysAlcoholConsumed->isEnabled());
  EXPECT_TRUE(FFrame->edtAverageDailyAlcoholIntake->isEnabled());
}

TEST_F(SocialHistoryFrame, NoExerciseZeroesTheTime) {
  FFrame->edtTimeSpentExercising->setText(QStringLiteral("5"));
  FFrame->cbxCurrentExercise->setCurrentIndex(
      FFrame->cbxCurrentExercise->findText(QStringLiteral("Gets no exercise")));
  FFrame->cbxCurrentExerciseChange();
  EXPECT_EQ(Text(FFrame->edtTimeSpentExercising), "0");
  EXPECT_FALSE(FFrame->edtTimeSpentExercising->isEnabled());
  FFrame->cbxCurrentExercise->setCurrentIndex(
      FFrame->cbxCurrentExercise->findText(QStringLiteral("Gets little exercise")));
  FFrame->cbxCurrentExerciseChange();
  EXPECT_TRUE(FFrame->edtTimeSpentExercising->isEnabled());
}

TEST_F(SocialHistoryFrame, FutureDatesAreRefused) {
  const struct {
    QDateTimeEdit* Picker;
    void (TfrSocialHistory::*Check)();
    const char* Message;
  } cases[] = {
      {FFrame->dtpAlcoholEndDate, &TfrSocialHistory::dtpAlcoholEndDateCloseUp,
       "Last drank date cannot be set in the future"},
      {FFrame->dtpSmokingCeased, &TfrSocialHistory::dtpSmokingCeasedCloseUp,
       "Smoking date cannot be set in the future"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Message);
    TMessageBoxCapture boxes;
    TfrSocialHistory::SetPickerDateTime(c.Picker, EncodeDate(2019, 5, 1));
    (FFrame.get()->*c.Check)();
    EXPECT_TRUE(boxes.Shown().empty()) << "a past date is kept";
    TfrSocialHistory::SetPickerDateTime(c.Picker, IncDay(Now(), 3));
    (FFrame.get()->*c.Check)();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].first, TMsgDlgType::mtInformation);
    EXPECT_EQ(boxes.Shown()[0].second, c.Message);
    EXPECT_LE(TfrSocialHistory::PickerDateTime(c.Picker), Now());
    EXPECT_GT(TfrSocialHistory::PickerDateTime(c.Picker), IncDay(Now(), -1));
  }
}

TEST_F(SocialHistoryFrame, WritesWhatWasLoaded) {
  TRef<ISocialHistory> history = MakeRef<TSocialHistory>();
  const TRef<IAlcoholIntake> alcohol = history->GetAlcoholIntake();
  alcohol->SetAlcoholIntakeType(CE("82581004", "Ex-drinker"));
  alcohol->SetLastDrank(EncodeDate(2020, 6, 30));
  alcohol->SetAvgDailyAlcoholIntake("4");
  alcohol->SetAvgDailyAlcoholIntakeUnits(CE("std drinks/d", "", "ISO+"));
  alcohol->SetAlcoholAbuseOrDependence(CE("31874001", "True"));
  const TRef<ISmokingHistory> smoking = history->GetSmokingHistory();
  smoking->SetSmokerType(CE("8517006", "Ex-smoker"));
  smoking->SetDateCeased(kHL7NullDate);
  history->GetExerciseHistory()->SetCurrentExercise(CE("160631001", "Enjoys light exercise"));
  history->GetExerciseHistory()->SetTimeSpentExercising("3");
  history->SetSocialSituation("Lives alone");
  FFrame->SetSocialHistory(history);
  const TDateTime ceasedShown = TfrSocialHistory::PickerDateTime(FFrame->dtpSmokingCeased);

  const TRef<ISocialHistory> written = FFrame->SocialHistory();
  EXPECT_EQ(written, history) << "the loaded object is written into";
  EXPECT_EQ(written->GetAlcoholIntake()->GetAlcoholIntakeType()->GetIdentifier(), "82581004");
  EXPECT_TRUE(written->GetAlcoholIntake()->ExDrinker());
  EXPECT_EQ(DateOf(written->GetAlcoholIntake()->GetLastDrank()), EncodeDate(2020, 6, 30));
  EXPECT_EQ(written->GetAlcoholIntake()->GetAvgDailyAlcoholIntake(), "4");
  EXPECT_EQ(written->GetAlcoholIntake()->GetAvgDailyAlcoholIntakeUnits()->GetIdentifier(),
            "std drinks/d");
  EXPECT_EQ(written->GetAlcoholIntake()->GetAlcoholAbuseOrDependence()->GetText(), "True");
  EXPECT_TRUE(written->GetSmokingHistory()->ExSmoker());
  // No date ceased: the picker kept its value, which is written.
  EXPECT_EQ(written->GetSmokingHistory()->GetDateCeased(), ceasedShown);
  EXPECT_EQ(written->GetExerciseHistory()->GetCurrentExercise()->GetText(),
            "Enjoys light exercise");
  EXPECT_EQ(written->GetExerciseHistory()->GetTimeSpentExercising(), "3");
  EXPECT_EQ(written->GetSocialSituation(), "Lives alone");

  // The frame makes a history when it was given none.
  TfrSocialHistory fresh;
  const TRef<ISocialHistory> made = fresh.SocialHistory();
  ASSERT_TRUE(made);
  EXPECT_TRUE(made->GetSmokingHistory()->SmokerTypeNotKnown());
  EXPECT_EQ(made->GetExerciseHistory()->GetCurrentExercise()->GetText(),
            "Exercise grading unknown");
}

TEST_F(SocialHistoryFrame, DrugMisuseRowsWritten) {
  const struct {
    const char* Name;
    std::vector<const char*> Loaded;
    std::vector<std::string> Written;
  } cases[] = {
      {"two rows of one drug",
       {"428823006", "429782000", "428823006"},
       {"428823006=Cannabis misuse", "429782000=Cocaine misuse"}},
      // A national-extension code, longer than a 32-bit integer, survives.
      {"18-digit code", {"123456781000036109"}, {"123456781000036109="}},
      {"code outside the pick list", {"12345"}, {"12345="}},
      {"none", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    FFrame->SetSocialHistory(WithDrugs(c.Loaded));
    EXPECT_EQ(FFrame->grdDrugMisuse->Model()->rowCount(), static_cast<int>(c.Loaded.size()));
    const TRef<ISocialHistory> written = FFrame->SocialHistory();
    EXPECT_EQ(DrugCodes(written), c.Written);
    EXPECT_EQ(DrugCodes(FFrame->SocialHistory()), c.Written) << "written again, rebuilt";
  }
}

TEST_F(SocialHistoryFrame, DrugMisuseGridNavigator) {
  TDrugMisuseGrid* grid = FFrame->grdDrugMisuse;
  grid->Insert();
  EXPECT_TRUE(grid->Editing());
  grid->Cancel();
  EXPECT_EQ(grid->Model()->rowCount(), 0) << "a cancelled insert leaves nothing";

  // A row inserted and never given a drug is written as "0" with no text.
  grid->Insert();
  grid->Post();
  ASSERT_EQ(grid->Model()->rowCount(), 1);
  EXPECT_EQ(DrugCodes(FFrame->SocialHistory()), std::vector<std::string>{"0="});

  ChooseDrug(0, "Opiate misuse");
  grid->Insert();  // before the current row
  QComboBox* editor = grid->Delegate()->Editor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->maxVisibleItems(), 12);
  editor->setCurrentIndex(editor->findText(QStringLiteral("Methadone misuse")));
  // Writing posts the row still being edited.
  EXPECT_EQ(DrugCodes(FFrame->SocialHistory()),
            (std::vector<std::string>{"429512006=Methadone misuse", "428819003=Opiate misuse"}));
  EXPECT_FALSE(grid->Editing());
  grid->Last();
  EXPECT_EQ(grid->CurrentRow(), 1);
  grid->First();
  grid->Delete();
  EXPECT_EQ(DrugCodes(FFrame->SocialHistory()),
            std::vector<std::string>{"428819003=Opiate misuse"});
  EXPECT_EQ(grid->View()->model()->headerData(0, Qt::Horizontal).toString().toStdString(),
            "Description");
}

TEST_F(SocialHistoryFrame, PickListInItsOrder) {
  const std::vector<TDrugMisuseChoice>& choices = DrugMisuseChoices();
  ASSERT_EQ(choices.size(), 15u);
  EXPECT_EQ(choices.front().SCT, "428659002");
  EXPECT_EQ(choices.front().Description, "Amphetamine misuse");
  EXPECT_EQ(choices[1].Description, "Barbiturate misuse");
  EXPECT_EQ(choices[2].Description, "Benzodiazpine misuse");
  EXPECT_EQ(choices.back().SCT, "228381000");
  EXPECT_EQ(choices.back().Description, "Sniffs drugs");
  // "Antidepressant misuse" waits for a verified SNOMED CT code before it joins the list.
  for (const TDrugMisuseChoice& choice : choices)
    EXPECT_NE(choice.Description, "Antidepressant misuse");
}

TEST_F(SocialHistoryFrame, PregnancyCountsOfAFemalePatient) {
  TRef<IPID> pid = Supports<IPID>(THL7ComboBase::SegmentHolder("PID"));
  ASSERT_TRUE(pid);
  TRef<TObstetricHistory> loaded = MakeRef<TObstetricHistory>();
  loaded->SetGravida(3);
  loaded->SetParity(2);
  loaded->SetMiscarriages(-1);
  FFrame->SetPregnancyHistory(loaded);
  EXPECT_EQ(Text(FFrame->edGravida), "3");
  EXPECT_EQ(Text(FFrame->edParity), "2");
  EXPECT_EQ(Text(FFrame->edMiscarriages), "") << "an unknown count shows nothing";

  const struct {
    const char* Sex;
    bool Shown;
  } patients[] = {{"f", true}, {"F", true}, {"M", false}, {"", false}};
  for (const auto& p : patients) {
    SCOPED_TRACE(p.Sex);
    pid->SetSex(p.Sex);
    FFrame->SetPID(pid);
    EXPECT_EQ(!FFrame->pnlPregnancy->isHidden(), p.Shown);
  }
  FFrame->SetPID(nullptr);
  EXPECT_TRUE(FFrame->pnlPregnancy->isHidden());

  // Not female: the counts are not taken.
  FFrame->edGravida->setText(QStringLiteral("9"));
  EXPECT_EQ(FFrame->PregnancyHistory()->GetGravida(), 3);

  pid->SetSex("f");
  FFrame->SetPID(pid);
  FFrame->edGravida->clear();
  FFrame->edParity->setText(QStringLiteral("two"));
  FFrame->edMiscarriages->setText(QStringLiteral(" 1 "));
  FFrame->edTerminations->setText(QStringLiteral("0"));
  const TRef<IObstetricHistory> written = FFrame->PregnancyHistory();
  EXPECT_EQ(written.get(), static_cast<IObstetricHistory*>(loaded.get()));
  EXPECT_EQ(written->GetGravida(), -1);
  EXPECT_EQ(written->GetParity(), -1);
  EXPECT_EQ(written->GetMiscarriages(), 1);
  EXPECT_EQ(written->GetTerminations(), 0);
}

}  // namespace
}  // namespace halyard

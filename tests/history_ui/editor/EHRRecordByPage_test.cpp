// The record's value read a page at a time, each page read again only once touched, against the
// same record with every page read now: every value of every page's controls set by the program
// (no key, no click: only the controls' own notices tell of it), then set back.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextEdit>
#include <QTest>
#include <QTimer>

#include <map>
#include <sstream>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "controls_ui/HL7DateEdit.h"
#include "controls_ui/HL7EditControls.h"
#include "controls_ui/ebControlGrid.h"
#include "dialogs_ui/providers/FraPRDList.h"
#include "dialogs_ui/providers/FraPRDSegment.h"
#include "editing/HL7EditingModel.h"
#include "history/FamilyFixture.h"
#include "history/model/ObstetricsImpl.h"
#include "history_ui/EHREditFixtures.h"
#include "history_ui/EHRMedicationFakes.h"
#include "history_ui/HeldValues.h"
#include "history_ui/editor/FEHREdit.h"
#include "history_ui/family/fraFamilyHistoryV2.h"
#include "history_ui/family/fraGeneticDisease.h"
#include "history_ui/family/fraGeneticDiseaseList.h"
#include "history_ui/family/fraSimpleGraphFamilyTree.h"
#include "history_ui/grid/fraHistoryEntry.h"
#include "history_ui/grid/fraHistoryEntryList.h"
#include "history_ui/grid/fraPastHistory.h"
#include "history_ui/grid/fraPastHistoryList.h"
#include "history_ui/grid/fraPastIllness.h"
#include "history_ui/grid/fraPastIllnessList.h"
#include "history_ui/pages/FraAllergies.h"
#include "history_ui/pages/SocialHistoryControls.h"
#include "history_ui/pages/fraAllergyList.h"
#include "history_ui/pages/fraSocialHistory.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7client/handlers/DREFHandler.h"
#include "medication_ui/EHRMedicationSeams.h"
#include "medication_ui/MedicationSelectionCombos.h"
#include "medication_ui/fraMedication.h"
#include "terminology_ui/HeldConcepts.h"
#include "terminology_ui/SnomedControl.h"
#include "terminology_ui/SnomedLookupCombo.h"
#include "terminology_ui/SnomedSelectionCombos.h"

namespace halyard {
namespace {

class EHRRecordByPage : public ehr_test::TEHREditTest {};

}  // namespace

// A part's texts, shortened, for a failure's message.
void PrintTo(const TEHRRecordValue& value, std::ostream* out) {
  const auto shown = [](const std::string& text) {
    return text.size() > 160 ? text.substr(0, 160) + "..." : text;
  };
  *out << "{" << value.Record.size() << " \"" << shown(value.Record) << "\", \""
       << shown(value.Referral) << "\", \"" << shown(value.NotWritten) << "\"}";
}

namespace {

// A change to `control` set by the program, and the way back; none for a control with nothing
// else to hold.
struct TProgramEdit {
  std::function<void()> Set;
  std::function<void()> Back;
};

// A spin box one step off its value, within its range.
template <typename TSpin>
std::optional<TProgramEdit> StepEdit(TSpin* spin) {
  const auto held = spin->value();
  const auto other = held < spin->maximum() ? held + 1 : held - 1;
  if (other < spin->minimum()) return std::nullopt;
  return TProgramEdit{[spin, other] { spin->setValue(other); },
                      [spin, held] { spin->setValue(held); }};
}

std::optional<TProgramEdit> ProgramEdit(QWidget& control) {
  if (auto* line = qobject_cast<QLineEdit*>(&control)) {
    const QString held = line->text();
    return TProgramEdit{[line, held] { line->setText(held + QStringLiteral("7")); },
                        [line, held] { line->setText(held); }};
  }
  if (auto* spin = qobject_cast<QSpinBox*>(&control)) return StepEdit(spin);
  if (auto* spin = qobject_cast<QDoubleSpinBox*>(&control)) return StepEdit(spin);
  if (auto* date = qobject_cast<QDateTimeEdit*>(&control)) {
    const QDateTime held = date->dateTime();
    const QDateTime other = held.addDays(held.date() > date->minimumDate() ? -1 : 1);
    return TProgramEdit{[date, other] { date->setDateTime(other); },
                        [date, held] { date->setDateTime(held); }};
  }
  if (auto* combo = qobject_cast<QComboBox*>(&control)) {
    if (combo->count() < 2) return std::nullopt;
    const int held = combo->currentIndex();
    const int other = held + 1 < combo->count() ? held + 1 : 0;
    return TProgramEdit{[combo, other] { combo->setCurrentIndex(other); },
                        [combo, held] { combo->setCurrentIndex(held); }};
  }
  if (auto* button = qobject_cast<QAbstractButton*>(&control)) {
    if (!button->isCheckable()) return std::nullopt;
    const bool held = button->isChecked();
    return TProgramEdit{[button, held] { button->setChecked(!held); },
                        [button, held] { button->setChecked(held); }};
  }
  if (auto* plain = qobject_cast<QPlainTextEdit*>(&control)) {
    const QString held = plain->toPlainText();
    return TProgramEdit{[plain, held] { plain->setPlainText(held + QStringLiteral("7")); },
                        [plain, held] { plain->setPlainText(held); }};
  }
  if (auto* text = qobject_cast<QTextEdit*>(&control)) {
    const QString held = text->toPlainText();
    return TProgramEdit{[text, held] { text->setPlainText(held + QStringLiteral("7")); },
                        [text, held] { text->setPlainText(held); }};
  }
  return std::nullopt;
}

TEST_F(EHRRecordByPage, EveryValueSetByTheProgramIsReadAsTheRecordReadNowReadsIt) {
  ehr_test::TInstalledMedicationFakes fakes;
  auto form = std::make_unique<TfrmEHREdit>(nullptr, false);
  form->Clock = [] { return EncodeDateTime(2024, 6, 1, 9, 30, 0, 0); };
  form->FinalMessageType = "REF";
  form->InputORUMessage = ehr_test::FixtureHistoryORU(2);
  form->LoadMessage();
  form->show();
  QCoreApplication::processEvents();
  // A value that asks something first (a message box, a dialog) is answered No or Cancel.
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
  });
  answer.start(10);
  int swept = 0;
  int carried = 0;
  for (int page = 0; page < form->pcEHR->count(); ++page) {
    for (const TControlValue& value : HeldValues(*form->pcEHR->widget(page))) {
      if (!value.Control) continue;
      std::optional<TProgramEdit> edit = ProgramEdit(*value.Control);
      if (!edit) continue;
      SCOPED_TRACE(form->pcEHR->tabText(page).toStdString() + ": " +
                   value.Control->metaObject()->className() + " \"" + value.Value.toStdString() +
                   "\"");
      // Read first, so that what is kept is what the next reading must not trust.
      const std::vector<TEHRRecordValue> before = form->RecordValue();
      ASSERT_EQ(before, form->RecordValueReadNow());
      edit->Set();
      ++swept;
      const std::vector<TEHRRecordValue> set = form->RecordValueReadNow();
      carried += set != before ? 1 : 0;
      EXPECT_EQ(form->RecordValue(), set);
      edit->Back();
      EXPECT_EQ(form->RecordValue(), form->RecordValueReadNow());
    }
  }
  // The sweep reached the pages' values, most of them values Save sends.
  EXPECT_GT(swept, 40);
  EXPECT_GT(carried, 20);
  form->close();
}

TEST_F(EHRRecordByPage, RowsMadeAsALongHistoryScrollsIntoViewAreNoChangeAndTheirEditsAre) {
  ehr_test::TInstalledMedicationFakes fakes;
  auto form = std::make_unique<TfrmEHREdit>(nullptr, false);
  form->FinalMessageType = "REF";
  form->InputORUMessage = ehr_test::FixtureHistoryORU(40);
  form->LoadMessage();
  form->show();
  QCoreApplication::processEvents();
  form->pcEHR->setCurrentIndex(TfrmEHREdit::tsPastHistory);
  QCoreApplication::processEvents();
  TfrPastIllnessList& illnesses = *form->frPMH;
  ASSERT_GT(illnesses.Count(), 30);
  TebHistoryEntryPanel* last = illnesses.Row(illnesses.Count() - 1);
  ASSERT_FALSE(last->HasEntryFrame()) << "the last row still light, out of view";
  EXPECT_FALSE(form->HasChanges());
  // Scrolled to the end, the rows there are made from what they held.
  QScrollBar* scroll = illnesses.ebControlGrid1->verticalScrollBar();
  scroll->setValue(scroll->maximum());
  QCoreApplication::processEvents();
  ASSERT_TRUE(last->HasEntryFrame());
  EXPECT_FALSE(form->HasChanges());
  // A row made that way is edited as any other.
  QTest::keyClicks(last->EntryFrame()->edNotes, QStringLiteral("worse in winter"));
  EXPECT_TRUE(form->HasChanges());
  // Closed, it would ask: the form goes unclosed.
}

// Every control of the form as it stands, one a line by its place among its parent's
// children: what it shows, whether its pop-up is open, a grid's rows, a list's rows and whether
// each has made its frame; the widgets' count tells of a frame made.
std::string FormState(const QWidget& form) {
  std::ostringstream state;
  const QList<QWidget*> widgets = form.findChildren<QWidget*>();
  state << "widgets " << widgets.size() << "\n";
  for (const QWidget* widget : widgets) {
    std::string place;
    for (const QWidget* at = widget; at && at != &form; at = at->parentWidget())
      place = std::to_string(at->parentWidget()->children().indexOf(const_cast<QWidget*>(at))) +
              "/" + place;
    state << place << " " << widget->metaObject()->className() << " " << widget->isEnabled();
    if (const auto* line = qobject_cast<const QLineEdit*>(widget))
      state << " \"" << line->text().toStdString() << "\"";
    else if (const auto* date = qobject_cast<const QDateTimeEdit*>(widget))
      state << " " << date->dateTime().toString(Qt::ISODateWithMs).toStdString();
    else if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(widget))
      state << " " << spin->text().toStdString();
    else if (const auto* combo = qobject_cast<const QComboBox*>(widget))
    {
      // Its pop-up, when one was made (asking for the view would make it).
      bool open = false;
      for (const QObject* child : combo->children())
        if (const auto* popup = qobject_cast<const QWidget*>(child);
            popup && popup->inherits("QComboBoxPrivateContainer"))
          open = popup->isVisible();
      state << " " << combo->currentIndex() << "/" << combo->count() << " \""
            << combo->currentText().toStdString() << "\" open " << open;
    }
    else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
      state << " " << button->isChecked();
    else if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
      state << " \"" << plain->toPlainText().toStdString() << "\"";
    else if (const auto* text = qobject_cast<const QTextEdit*>(widget))
      state << " \"" << text->toPlainText().toStdString() << "\"";
    else if (const auto* row = dynamic_cast<const TebHistoryEntryPanel*>(widget))
      state << " frame " << row->HasEntryFrame();
    if (const auto* view = qobject_cast<const QAbstractItemView*>(widget); view && view->model()) {
      state << " rows " << view->model()->rowCount() << " current " << view->currentIndex().row();
      for (int r = 0; r < view->model()->rowCount(); ++r)
        state << " \"" << view->model()->index(r, 0).data().toString().toStdString() << "\"";
    }
    state << "\n";
  }
  return state.str();
}

// The social history's parts, one a line.
std::string SocialState(const TRef<ISocialHistory>& history, const TRef<IObstetricHistory>& counts) {
  const auto ce = [](const TRef<IHL7CE>& value) {
    return value ? value->GetIdentifier() + "^" + value->GetText() : std::string("-");
  };
  std::ostringstream state;
  const TRef<IAlcoholIntake> alcohol = history->GetAlcoholIntake();
  state << ce(alcohol->GetAlcoholIntakeType()) << " " << alcohol->GetLastDrank() << " "
        << alcohol->GetAvgDailyAlcoholIntake() << " " << alcohol->GetNumDaysAlcoholConsumed()
        << " " << ce(alcohol->GetAlcoholAbuseOrDependence()) << "\n";
  const TRef<ISmokingHistory> smoking = history->GetSmokingHistory();
  state << ce(smoking->GetSmokerType()) << " " << smoking->GetTobaccoSmokingConsumption() << "\n";
  const TRef<IExerciseHistory> exercise = history->GetExerciseHistory();
  state << ce(exercise->GetCurrentExercise()) << " " << exercise->GetTimeSpentExercising() << "\n";
  const TRef<IHL7CEList> drugs = history->GetDrugMisuselist();
  for (std::int32_t i = 0; i < drugs->GetCount(); ++i) state << ce(drugs->GetItem(i)) << ";";
  state << "\n" << history->GetSocialSituation() << "\n"
        << counts->GetGravida() << " " << counts->GetParity() << "\n";
  return state.str();
}

// `content` with an allergy, a provider and a medication, sent as a referral and opened.
std::unique_ptr<TfrmEHREdit> OpenedReferral(TEHREditContent content) {
  TRef<IAL1> al1;
  THL7ComboBase::SegmentFromString("AL1", "AL1|1|DA|91936005^Penicillin allergy^SCT", al1);
  content.Allergies.push_back(al1);
  TRef<IPRD> provider;
  THL7ComboBase::SegmentFromString("PRD", "PRD|RT|Smith^John^^^Dr|||||0499999B", provider);
  content.Providers = {provider};
  THL7EditingModel model;
  const TRef<IREFAccess> access = CreateREFAccess(
      BuildEHRHistoryReferral(model, content) + ehr_test::FixtureMedication("Amoxil", ""));
  auto form = std::make_unique<TfrmEHREdit>(nullptr, false);
  form->FinalMessageType = "REF";
  form->REFMessageToLoad = access->GetREF();
  form->Execute();
  QCoreApplication::processEvents();
  return form;
}

// Asking for the record's value reads what the pages hold and changes nothing there: with a
// drug-misuse row inserted and its drop-down open on a choice, a row being added in each list
// and each combo's pop-up open in turn, the value built twice (part by part and all at once)
// leaves every control, grid, list row and the loaded history as they were. Save alone posts
// the open row, into the loaded history.
TEST_F(EHRRecordByPage, BuildingTheValueChangesNoControlRowOrModel) {
  ehr_test::TInstalledMedicationFakes fakes;
  InstallEHRMedicationSeams();
  ehr_test::LogInDrugDatabaseViewer();
  TEHREditContent content = ehr_test::FixtureContent(30);
  // Halfway down, out of view: a peer's illness dated to the minute, which no frame shows as it
  // came.
  TRef<ISnomedContextObject> peers = MakeRef<TCENSnomedContextObject>();
  peers->ReadFromValues(ehr_test::FixtureCE("38341003", "Hypertension"), "201503041230", false,
                        nullptr, nullptr, nullptr, "Treated");
  const TRef<ICENSnomedContextList> illnesses = MakeRef<TCENSnomedContextList>();
  for (std::int32_t i = 0; i < content.PastIllnesses->GetCount(); ++i) {
    if (i == 15) illnesses->Add(peers);
    illnesses->Add(content.PastIllnesses->GetItem(i));
  }
  content.PastIllnesses = illnesses;
  auto form = OpenedReferral(content);
  for (int page = 0; page < form->pcEHR->count(); ++page) {
    form->pcEHR->setCurrentIndex(page);
    QCoreApplication::processEvents();
  }
  // The loaded history the frame keeps and writes into on Save.
  TfrSocialHistory& social = *form->frSocialHistory;
  const TRef<ISocialHistory> loaded = MakeRef<TSocialHistory>();
  loaded->SetSocialSituation("Lives alone");
  const TRef<IObstetricHistory> counts = MakeRef<TObstetricHistory>();
  counts->SetGravida(2);
  social.SetSocialHistory(loaded);
  social.SetPregnancyHistory(counts);
  social.edGravida->setText(QStringLiteral("3"));
  // The open edits: a row being added in each list, then on the patient data page a drug-misuse
  // row inserted with its drop-down open on a choice.
  form->pcEHR->setCurrentIndex(TfrmEHREdit::tsPastHistory);
  QCoreApplication::processEvents();
  form->frPMH->actADDExecute();
  form->frPSH->actADDExecute();
  int light = 0;
  for (int row = 0; row < form->frPMH->Count(); ++row)
    light += form->frPMH->Row(row)->HasEntryFrame() ? 0 : 1;
  ASSERT_GT(light, 0) << "rows out of view still light";
  ASSERT_EQ(form->frPMH->Row(15)->RetrieveEditedData()->GetFocusConceptTS(), "201503041230");
  ASSERT_FALSE(form->frPMH->Row(15)->HasEntryFrame()) << "the peer's row still light";
  form->pcEHR->setCurrentIndex(TfrmEHREdit::tsAllergies);
  QCoreApplication::processEvents();
  form->Allergies->actADD->trigger();
  QCoreApplication::processEvents();
  form->pcEHR->setCurrentIndex(TfrmEHREdit::tsMedications);
  QCoreApplication::processEvents();
  const int medications = form->edMedicationCurrent->Count();
  form->edMedicationCurrent->AddItem();
  QCoreApplication::processEvents();
  ASSERT_EQ(form->edMedicationCurrent->Count(), medications + 1) << "a medication being added";
  // The PRD each provider row holds, by identity and text.
  const auto providerState = [&form] {
    std::ostringstream state;
    for (int row = 0; row < form->edProviders->Count(); ++row) {
      const TRef<IPRD>& held = form->edProviders->GetFrame(row)->HeldPRD();
      state << static_cast<const void*>(held.get()) << " "
            << Supports<IHL7Segment>(held)->GetSegmentString() << "\n";
    }
    return state.str();
  };
  ASSERT_EQ(form->edProviders->Count(), 1);
  form->pcEHR->setCurrentIndex(TfrmEHREdit::tsPatientData);
  QCoreApplication::processEvents();
  TDrugMisuseGrid& drugs = *social.grdDrugMisuse;
  drugs.Insert();
  ASSERT_TRUE(drugs.Editing());
  ASSERT_NE(drugs.Delegate()->Editor(), nullptr);
  drugs.Delegate()->Editor()->setCurrentIndex(3);
  const std::string savedSocial = SocialState(loaded, counts);
  // A question on the way (none is expected) is answered No and named.
  std::vector<std::string> asked;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&asked] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      asked.push_back(dialog->windowTitle().toStdString());
      dialog->reject();
    }
  });
  answer.start(10);

  const auto expectReadingChangesNothing = [&] {
    const std::string before = FormState(*form);
    const std::string providers = providerState();
    const std::vector<std::string> rows = drugs.Model()->Codes();
    const bool dropDown = drugs.Delegate()->Editor() != nullptr;
    const std::vector<TEHRRecordValue> value = form->RecordValue();
    EXPECT_EQ(form->RecordValueReadNow(), value);
    EXPECT_EQ(form->RecordValue(), value);
    EXPECT_EQ(FormState(*form), before);
    EXPECT_EQ(providerState(), providers);
    EXPECT_EQ(form->edMedicationCurrent->Count(), medications + 1);
    EXPECT_EQ(SocialState(loaded, counts), savedSocial);
    EXPECT_TRUE(drugs.Editing()) << "the row not posted";
    EXPECT_EQ(drugs.Model()->Codes(), rows);
    EXPECT_EQ(drugs.Delegate()->Editor() != nullptr, dropDown);
    return value;
  };
  const std::vector<TEHRRecordValue> withOpenEdits = expectReadingChangesNothing();
  EXPECT_EQ(drugs.Model()->Codes(), std::vector<std::string>{""}) << "the choice not posted";
  EXPECT_NE(drugs.Delegate()->Editor(), nullptr) << "the drop-down still open";
  // The open row's choice is in the value, as Save would post it.
  EXPECT_TRUE(std::any_of(withOpenEdits.begin(), withOpenEdits.end(), [](const auto& part) {
    return part.Record.find("|" + DrugMisuseChoices()[3].SCT + "^") != std::string::npos;
  }));
  int popups = 0;
  for (int page = 0; page < form->pcEHR->count(); ++page) {
    form->pcEHR->setCurrentIndex(page);
    QCoreApplication::processEvents();
    for (QComboBox* combo : form->pcEHR->widget(page)->findChildren<QComboBox*>()) {
      if (!combo->isVisible() || !combo->isEnabled() || combo == drugs.Delegate()->Editor())
        continue;
      SCOPED_TRACE(form->pcEHR->tabText(page).toStdString() + ": " +
                   combo->objectName().toStdString() + " \"" +
                   combo->currentText().toStdString() + "\"");
      combo->showPopup();
      QCoreApplication::processEvents();
      ++popups;
      EXPECT_EQ(expectReadingChangesNothing(), withOpenEdits);
      combo->hidePopup();
      QCoreApplication::processEvents();
    }
  }
  EXPECT_GT(popups, 10);
  EXPECT_EQ(asked, std::vector<std::string>{});

  // Save posts the open row into the history the frame was given.
  TRef<ISocialHistory> saved = social.SocialHistory();
  EXPECT_EQ(saved.get(), loaded.get());
  EXPECT_FALSE(drugs.Editing());
  EXPECT_EQ(drugs.Model()->Codes(), std::vector<std::string>{DrugMisuseChoices()[3].SCT});
  EXPECT_EQ(form->RecordValueReadNow(), withOpenEdits);
  form->close();
}

// Every concept control of the form: which inner control it shows, that control by identity,
// and the concept each combo holds, by identity and components.
std::string ConceptControlsState(const QWidget& form) {
  std::ostringstream state;
  for (const TSnomedControl* control : form.findChildren<TSnomedControl*>())
    state << "control " << static_cast<int>(control->CurrentControl()) << " "
          << static_cast<const void*>(control->InnerWidget()) << "\n";
  state << HeldConceptsState(form);
  for (const TebMIMSSelectionCombo* combo : form.findChildren<TebMIMSSelectionCombo*>())
    state << "drug " << HeldCEState(combo->HeldConcept()) << " error \"" << combo->ErrorString()
          << "\"\n";
  // A medication row's values as its presenter holds them, and the pack behind its medicine.
  for (QFrame* frame : form.findChildren<QFrame*>()) {
    auto* row = dynamic_cast<TfrMedication*>(frame);
    if (!row) continue;
    const TMedicationEntryValues& held = row->Presenter().Current;
    state << "medication " << HeldCEState(held.Concept) << " " << held.MedicationText << " "
          << static_cast<const void*>(held.Pack.get()) << " "
          << static_cast<const void*>(row->edMedication->HeldPack().get()) << " " << held.Dose
          << " " << held.Repeats << " " << held.StartDate << " " << held.EndDate << " "
          << held.RouteCode << " " << HeldCEState(held.Indication) << " " << held.Notes << "\n";
  }
  return state.str();
}

// The concept controls are read as they stand: free text typed into a new illness, a new
// allergy and the chief complaint (no term chosen) is read without being written into the
// concepts they hold, and no inner control is made or replaced. The value reads the typed text
// all the same.
TEST_F(EHRRecordByPage, ReadingTheConceptControlsLeavesThemAsTheyAre) {
  ehr_test::TInstalledMedicationFakes fakes;
  InstallEHRMedicationSeams();
  ehr_test::LogInDrugDatabaseViewer();
  TEHREditContent content = ehr_test::FixtureContent(3);
  auto form = OpenedReferral(content);
  const auto typeInto = [](TSnomedControl* control, const char* text) {
    auto* edit = qobject_cast<QLineEdit*>(control->InnerWidget());
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(control->CurrentControl(), TSnomedControlKind::SnomedLite);
    edit->setText(QString::fromUtf8(text));
    QCoreApplication::processEvents();
  };
  form->pcEHR->setCurrentIndex(TfrmEHREdit::tsPastHistory);
  QCoreApplication::processEvents();
  form->frPMH->actADDExecute();
  QCoreApplication::processEvents();
  typeInto(form->frPMH->Row(form->frPMH->Count() - 1)->EntryFrame()->edSMCode, "knee pain");
  form->pcEHR->setCurrentIndex(TfrmEHREdit::tsAllergies);
  QCoreApplication::processEvents();
  form->Allergies->actADD->trigger();
  QCoreApplication::processEvents();
  TebAllergiesPanel* allergy = form->Allergies->Row(form->Allergies->Count() - 1);
  allergy->Frame()->edAllergyType->setCurrentIndex(0);
  typeInto(allergy->Frame()->edAllergyTo, "pollen");
  // A medication row's notes set by the program: no notice tells the row of them.
  form->pcEHR->setCurrentIndex(TfrmEHREdit::tsMedications);
  QCoreApplication::processEvents();
  QLineEdit* notes = nullptr;
  for (QFrame* frame : form->findChildren<QFrame*>())
    if (auto* row = dynamic_cast<TfrMedication*>(frame); row && !notes) notes = row->edNotes;
  ASSERT_NE(notes, nullptr);
  {
    const QSignalBlocker quiet(notes);
    notes->setText(QStringLiteral("with food"));
  }
  form->pcEHR->setCurrentIndex(TfrmEHREdit::tsReferral);
  QCoreApplication::processEvents();
  typeInto(form->edSMChiefComplaint, "cough");

  const auto readTwice = [&form] {
    const std::string before = FormState(*form) + ConceptControlsState(*form);
    const std::vector<TEHRRecordValue> value = form->RecordValueReadNow();
    EXPECT_EQ(form->RecordValue(), value);
    EXPECT_EQ(FormState(*form) + ConceptControlsState(*form), before);
    return value;
  };
  const std::vector<TEHRRecordValue> typed = readTwice();
  std::string read;
  for (const TEHRRecordValue& part : typed) read += part.Record + part.Referral + part.NotWritten;
  for (const char* text : {"cough", "with food"})
    EXPECT_NE(read.find(text), std::string::npos) << text << " read as shown";
  // Closed, it would ask: the form goes unclosed.
}

// A family history as its model holds it: each relative's relationship and conditions, each
// genetic risk's disease and validity, by identity and components; read without making any
// member the model makes on first read.
std::string FamilyModelState(const TRef<IFamilyHistory>& family) {
  std::ostringstream state;
  const TRef<IRelatives> relatives = family->GetRelatives();
  for (int index = 0; index < relatives->GetCount(); ++index) {
    const TRef<IRelative> relative = relatives->GetRelative(index);
    state << relative->GetRelativeID() << " " << relative->GetRelativeName() << " "
          << HeldCEState(relative->GetRelationship()) << "\n";
    const TRef<IClinicalGenomicChoices> conditions = relative->GetClinicalGenomicChoices();
    for (int at = 0; at < conditions->GetCount(); ++at)
      state << "  " << conditions->GetChoice(at)->GetAsString() << "\n";
  }
  const TRef<IGeneticRisks> risks = family->GetGeneticRisks();
  for (int index = 0; index < risks->GetCount(); ++index) {
    const TRef<IGeneticRisk> risk = risks->GetGeneticRisk(index);
    state << "risk " << static_cast<const void*>(risk.get()) << " " << risk->Validate() << " "
          << HeldCEState(risk->GetGeneticDiseaseAssessed()) << "\n";
  }
  return state.str();
}

// Free text in a relative's relationship and in a new genetic risk's disease (no term chosen):
// building the value leaves both controls, the concepts they hold and the loaded family history
// as they were.
TEST_F(EHRRecordByPage, ReadingTheFamilyControlsLeavesThemAndTheFamilyAsTheyAre) {
  TEHREditContent content = ehr_test::FixtureContent(1);
  const TRef<TFamilyHistory> sent = history_test::ThreeGenerations();
  const TRef<IClinicalGenomicChoice> diabetes =
      sent->RelativeWithID("M")->GetClinicalGenomicChoices()->NewClinicalGenomicChoice();
  diabetes->SetClinicalObservation(ehr_test::FixtureCE("73211009", "Diabetes mellitus"));
  content.FamilyHistory = sent;
  auto form = OpenedReferral(content);
  form->pcEHR->setCurrentIndex(TfrmEHREdit::tsFamilyHistory);
  QCoreApplication::processEvents();
  TFamilyHistoryV2& editor = *form->frFamilyHistoryV2;
  // The family the form loaded from the record, which its frames edit.
  const TRef<IFamilyHistory> family = editor.FamilyHistory();
  ASSERT_TRUE(family);
  TfraFamilyTree& tree = *editor.fraFamilyTree;
  tree.SelectByIdentity("M");
  QCoreApplication::processEvents();
  ASSERT_TRUE(tree.SelectedRelative());
  ASSERT_EQ(tree.SelectedRelative()->GetRelativeID(), "M");
  tree.RelationshipCombo()->setText(QStringLiteral("step mother"));
  editor.Pages()->setCurrentWidget(editor.GeneticDiseaseList);
  QCoreApplication::processEvents();
  editor.GeneticDiseaseList->actADD->trigger();
  QCoreApplication::processEvents();
  TfrGeneticDisease* risk =
      editor.GeneticDiseaseList->Row(editor.GeneticDiseaseList->Count() - 1)->Frame();
  ASSERT_NE(risk, nullptr);
  auto* disease = qobject_cast<QLineEdit*>(risk->edSMCode->InnerWidget());
  ASSERT_NE(disease, nullptr);
  disease->setText(QStringLiteral("huntington"));
  QCoreApplication::processEvents();

  const auto state = [&] {
    return FormState(*form) + ConceptControlsState(*form) + FamilyModelState(family) +
           tree.RelationshipCombo()->text().toStdString() + "\n";
  };
  const std::string before = state();
  ASSERT_NE(before.find("step mother"), std::string::npos);
  ASSERT_NE(before.find("Diabetes mellitus"), std::string::npos) << before;
  const std::vector<TEHRRecordValue> value = form->RecordValueReadNow();
  EXPECT_EQ(form->RecordValue(), value);
  EXPECT_EQ(state(), before);
  EXPECT_EQ(form->RecordValueReadNow(), value);
  EXPECT_EQ(state(), before);
  // The new risk's disease, typed and not chosen, is told as a row the record does not carry.
  EXPECT_TRUE(std::any_of(value.begin(), value.end(), [](const TEHRRecordValue& part) {
    return part.NotWritten ==
           "genetic risks\n0: no disease was chosen for \"huntington\"\nrelatives\n";
  }));
  // Closed, it would ask: the form goes unclosed.
}

// Illnesses as a peer sends them, at the end of a long history: dated to the minute, notes
// without a final line break, of spaces only, with a byte-order mark or a line separator, no
// temporal context, a concept text holding a Latin-1 byte. Scrolled into view, their rows are
// made and left untouched: the record is unchanged and saves as it did before the scroll.
TEST_F(EHRRecordByPage, APeersRowsScrolledIntoViewAreNoChangeAndSaveAsRead) {
  ehr_test::TInstalledMedicationFakes fakes;
  TEHREditContent content = ehr_test::FixtureContent(40);
  const struct {
    const char* Code;
    const char* Text;
    const char* Date;
    const char* Notes;
  } peers[] = {
      {"38341003", "Hypertension", "201503041230", "Treated"},
      {"73211009", "Diabetes mellitus", "2016", "   "},
      {"22298006", "Myocardial infarction", "", "\xEF\xBB\xBF" "Stented"},
      {"195967001", "Asthma \xE9t\xE9", "2001", "first\xE2\x80\xA8" "second"},
  };
  for (const auto& peer : peers) {
    TRef<ISnomedContextObject> entry = MakeRef<TCENSnomedContextObject>();
    entry->ReadFromValues(ehr_test::FixtureCE(peer.Code, peer.Text), peer.Date, "", false,
                          nullptr, nullptr, nullptr, peer.Notes);
    content.PastIllnesses->Add(entry);
  }
  THL7EditingModel model;
  auto form = std::make_unique<TfrmEHREdit>(nullptr, false);
  form->Clock = [] { return EncodeDateTime(2024, 6, 1, 9, 30, 0, 0); };
  form->FinalMessageType = "ORU";
  form->InputORUMessage = BuildEHRHistoryResult(model, content);
  form->LoadMessage();
  form->show();
  QCoreApplication::processEvents();
  form->pcEHR->setCurrentIndex(TfrmEHREdit::tsPastHistory);
  QCoreApplication::processEvents();
  TfrPastIllnessList& illnesses = *form->frPMH;
  TebHistoryEntryPanel* last = illnesses.Row(illnesses.Count() - 1);
  ASSERT_FALSE(last->HasEntryFrame());
  const std::vector<TEHRRecordValue> opened = form->RecordValueReadNow();
  QScrollBar* scroll = illnesses.ebControlGrid1->verticalScrollBar();
  scroll->setValue(scroll->maximum());
  QCoreApplication::processEvents();
  ASSERT_TRUE(last->HasEntryFrame());
  EXPECT_FALSE(form->HasChanges());
  EXPECT_EQ(form->RecordValueReadNow(), opened);
  // Notes of spaces only are not written: the others are, as they came.
  for (const auto& peer : peers) {
    SCOPED_TRACE(peer.Text);
    if (std::string(peer.Notes).find_first_not_of(' ') != std::string::npos) {
      EXPECT_NE(opened[3].Record.find(peer.Notes), std::string::npos);
    }
  }
  EXPECT_NE(opened[3].Record.find("|201503041230"), std::string::npos);
  form->close();
}

// Each history row's value is kept between checks while the row is as it was; every road that
// changes a row (a field of its frame edited, its entry given again) after a check has kept it
// is seen by the next check and by Save. Each case on a new record: a row in view, its frame
// made, and the last row, light until its edit makes the frame.
TEST_F(EHRRecordByPage, ARowEditedAfterACheckKeptItIsSeenByTheNextCheckAndBySave) {
  ehr_test::TInstalledMedicationFakes fakes;
  THL7EditingModel model;
  const std::string loaded = BuildEHRHistoryResult(model, ehr_test::FixtureContent(40));
  const auto illness = [](TebHistoryEntryPanel& row) {
    return dynamic_cast<TfrPastIllness*>(row.EntryFrame());
  };
  const auto replaced = [](TebHistoryEntryPanel& row) {
    TRef<ISnomedContextObject> entry = MakeRef<TCENSnomedContextObject>();
    entry->ReadFromValues(ehr_test::FixtureCE("73211009", "Diabetes mellitus"), "1999", true,
                          nullptr, nullptr, nullptr, "Given again");
    row.ReadExistingdata(entry);
  };
  const struct {
    const char* Edit;
    bool Procedure;
    std::function<void(TebHistoryEntryPanel& row)> Set;
    // What the record holds after the edit and did not before.
    std::vector<std::string> Seen;
  } cases[] = {
      {"the start date",
       false,
       [&](TebHistoryEntryPanel& row) { illness(row)->edStartDate->setText("2011"); },
       {"|2011"}},
      // The temporal context follows the dates: "past, specified" once both are given.
      {"the end date and so the temporal context",
       false,
       [&](TebHistoryEntryPanel& row) { illness(row)->edEndDate->setText("2013"); },
       {"2013", kPastSpecifiedCode}},
      {"the notes",
       false,
       [](TebHistoryEntryPanel& row) {
         row.EntryFrame()->edNotes->SetHL7FreeText("Worse in winter");
       },
       {"Worse in winter"}},
      {"the concept",
       false,
       [](TebHistoryEntryPanel& row) {
         row.EntryFrame()->edSMCode->SetSelectedConcept(
             ehr_test::FixtureCE("38341003", "Hypertension"));
       },
       {"38341003^Hypertension"}},
      {"a procedure's date",
       true,
       [](TebHistoryEntryPanel& row) {
         dynamic_cast<TfrPastHistory*>(row.EntryFrame())->edDate->setText("2008");
       },
       {"|2008"}},
      {"a procedure's notes",
       true,
       [](TebHistoryEntryPanel& row) {
         row.EntryFrame()->edNotes->SetHL7FreeText("Open, not laparoscopic");
       },
       {"Open, not laparoscopic"}},
      {"the entry given again, as a load gives it",
       false,
       replaced,
       {"73211009^Diabetes mellitus", "Given again"}},
      {"a procedure's entry given again",
       true,
       replaced,
       {"73211009^Diabetes mellitus", "Given again"}},
  };
  for (const auto& edit : cases) {
    for (const bool light : {false, true}) {
      SCOPED_TRACE(std::string(edit.Edit) + (light ? ", a light row" : ", a framed row"));
      auto form = std::make_unique<TfrmEHREdit>(nullptr, false);
      form->Clock = [] { return EncodeDateTime(2024, 6, 1, 9, 30, 0, 0); };
      form->FinalMessageType = "ORU";
      form->InputORUMessage = loaded;
      form->LoadMessage();
      form->show();
      QCoreApplication::processEvents();
      form->pcEHR->setCurrentIndex(TfrmEHREdit::tsPastHistory);
      QCoreApplication::processEvents();
      TfrHistoryEntryList& list =
          edit.Procedure ? static_cast<TfrHistoryEntryList&>(*form->frPSH) : *form->frPMH;
      TebHistoryEntryPanel& row = *list.Row(light ? list.Count() - 1 : 0);
      ASSERT_NE(row.HasEntryFrame(), light);
      // Checked twice: the second reading gives what the first kept.
      ASSERT_FALSE(form->HasChanges());
      ASSERT_FALSE(form->HasChanges());
      const std::string before = form->RecordValue()[3].Record;
      edit.Set(row);
      EXPECT_TRUE(form->HasChanges());
      const std::vector<TEHRRecordValue> value = form->RecordValue();
      EXPECT_EQ(value, form->RecordValueReadNow());
      const std::string saved = BuildEHRHistoryReferral(model, form->GatherContent());
      for (const std::string& seen : edit.Seen) {
        SCOPED_TRACE(seen);
        EXPECT_EQ(before.find(seen), std::string::npos);
        EXPECT_NE(value[3].Record.find(seen), std::string::npos);
        EXPECT_NE(saved.find(seen), std::string::npos);
      }
      // Not closed: a changed record would ask.
    }
  }
}

}  // namespace
}  // namespace halyard

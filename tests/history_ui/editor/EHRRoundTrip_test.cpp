// What the record's pages hold reads back as it was saved: a record opened, its values set (or
// left as they opened), saved, and opened again from what was saved shows every edit control of
// its pages as it was when saved.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTime>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "controls_ui/HL7CodedComboBoxes.h"
#include "controls_ui/HL7DateEdit.h"
#include "controls_ui/ebControlGrid.h"
#include "controls_ui/ebSelectionBox.h"
#include "controls_ui/qdSelectionBox.h"
#include "dialogs_ui/providers/FraPRDList.h"
#include "dialogs_ui/providers/FraPRDSegment.h"
#include "dialogs_ui/providers/HL7EditXCN.h"
#include "history/family/FamilyHistoryImpl.h"
#include "history_ui/EHREditFixtures.h"
#include "history_ui/EHRMedicationFakes.h"
#include "history_ui/EmbeddedSnomed.h"
#include "history_ui/HeldValues.h"
#include "history_ui/editor/FEHREdit.h"
#include "history_ui/family/FClinicalGenomicChoice.h"
#include "history_ui/family/fraFamilyHistoryV2.h"
#include "history_ui/family/fraGeneticDisease.h"
#include "history_ui/family/fraGeneticDiseaseList.h"
#include "history_ui/family/fraSimpleGraphFamilyTree.h"
#include "history_ui/grid/fraPastHistory.h"
#include "history_ui/grid/fraPastHistoryList.h"
#include "history_ui/grid/fraPastIllness.h"
#include "history_ui/grid/fraPastIllnessList.h"
#include "history_ui/pages/FAlertEditor.h"
#include "history_ui/pages/FVitalsEditor.h"
#include "history_ui/pages/FraAllergies.h"
#include "history_ui/pages/FraEHRAlerts.h"
#include "history_ui/pages/SocialHistoryControls.h"
#include "history_ui/pages/fraAllergyList.h"
#include "history_ui/pages/fraSocialHistory.h"
#include "history_ui/pages/fraVitalsHistory.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "hl7client/handlers/DREFHandler.h"
#include "medication_ui/EHRMedicationSeams.h"
#include "medication_ui/MedicationSelectionCombos.h"
#include "medication_ui/fraMedication.h"
#include "medication_ui/fraMedicationList.h"
#include "support/ScopedFolder.h"
#include "terminology/ebSnomedEmbedded.h"
#include "terminology_ui/SnomedControl.h"

namespace halyard {
namespace {

// The terminology's concepts the record's concept controls answer from: findings, procedures.
constexpr const char* kRoundTripConcepts =
    "SNOMED_CODE,SNOMED_TXT,ALT_TEXT,TLC\n"
    "195967001,Asthma,wheezy chest,404684003\n"
    "38341003,Hypertension,high blood pressure,404684003\n"
    "73211009,Diabetes mellitus,sugar diabetes,404684003\n"
    "80146002,Appendicectomy,appendix removed,71388002\n"
    "173422009,Tonsillectomy,tonsils removed,71388002\n";

class EHRRoundTrip : public ehr_test::TEHREditTest {
 protected:
  void SetUp() override {
    ehr_test::TEHREditTest::SetUp();
    snomed_test::UseEmbeddedSnomed(*Storage, FConcepts.Path(), kRoundTripConcepts);
  }
  void TearDown() override {
    ReleaseEmbeddedSnomedLookup();
    ehr_test::TEHREditTest::TearDown();
  }
  // The fixture's history with a son of 40 beside the proband.
  static std::string HistoryWithSon() {
    TEHREditContent content = ehr_test::FixtureContent(2);
    TRef<TFamilyHistory> family = MakeRef<TFamilyHistory>();
    family->SetRelativeID("P");
    family->SetRelativeName("Jane Citizen");
    TRef<IRelative> son = family->GetRelatives()->AddNewRelative("R1");
    son->SetRelativeName("Son");
    son->SetGender(rgMale);
    son->SetNaturalMotherID("P");
    son->SetLivingEstimatedAge(40);
    content.FamilyHistory = family;
    THL7EditingModel model;
    return BuildEHRHistoryResult(model, content);
  }
  // The family page's relative of `row` selected, as a click on its row selects it: the shared
  // controls show that relative's.
  static void SelectRelative(TfrmEHREdit& form, int row) {
    form.pcEHR->setCurrentIndex(TfrmEHREdit::tsFamilyHistory);
    QCoreApplication::processEvents();
    QListWidget* relatives = form.frFamilyHistoryV2->fraFamilyTree->Relatives();
    ASSERT_LT(row, relatives->count());
    relatives->setCurrentRow(row);
    emit relatives->itemClicked(relatives->item(row));
    QCoreApplication::processEvents();
  }
  // The fixture's referral: a provider, two allergies with their severity, reaction and date
  // (the second to a substance class of the drug database's), and a current and a past
  // medication (ended before the record's clock).
  static std::string ReferralWithDrugs() {
    return ehr_test::FixtureReferral(
        {"AL1|1|DA|91936005^Penicillin allergy^SCT|SV^Severe^HL70128|Rash|20200101",
         "AL1|2|DA|1234^Penicillins^MIMS_SC|MO^Moderate^HL70128|Hives|20210101"},
        ehr_test::FixtureMedication("Amoxil", "") +
            ehr_test::FixtureMedication("Warfarin", "20240301"));
  }
  // The referral with its drugs and a genetic risk: a disease chosen, a probability, a
  // sensitivity and an algorithm.
  static std::string ReferralWithARisk() {
    return ehr_test::FixtureReferral({}, {}, [](TEHREditContent& content) {
      const TRef<IGeneticRisk> risk = content.FamilyHistory->GetGeneticRisks()->AddNewGeneticRisk();
      AssignCE(MakeRef<TDefaultCE>("190905008", "Cystic fibrosis", "SCT", "", "", ""),
               risk->GetGeneticDiseaseAssessed(), THL7Version::hl7v_unknown);
      risk->FirstProbabilityOfDisease()->SetRisk(0.25);
      risk->FirstInputParameter()->SetSensitivity(0.9);
      SetGeneticRiskAlgorithm(risk, "BRCAPRO");
    });
  }
  // A row added to the genetic risks, as the list's Add adds it.
  static void AddARiskRow(TfrmEHREdit& form) {
    form.pcEHR->setCurrentIndex(TfrmEHREdit::tsFamilyHistory);
    form.frFamilyHistoryV2->Pages()->setCurrentWidget(form.frFamilyHistoryV2->GeneticDiseaseList);
    QCoreApplication::processEvents();
    form.frFamilyHistoryV2->GeneticDiseaseList->actADD->trigger();
    QCoreApplication::processEvents();
  }
  // The record of `history` opened and shown as the program opens it, every page looked at: a
  // history result, or a referral (`referral`) as the main window opens a saved one, or with no
  // referral a new patient's as the main window opens one.
  TfrmEHREdit* Open(const std::string& history, bool referral = false) {
    auto* form = new TfrmEHREdit(nullptr, false);
    form->FinalMessageType = referral ? "REF" : "ORU";
    // A referral's medications go by today's date, as their lists date what changes in them.
    if (!referral) form->Clock = [] { return EncodeDateTime(2024, 6, 1, 9, 30, 0, 0); };
    if (referral && !history.empty()) {
      FAccess.push_back(CreateREFAccess(history));
      form->REFMessageToLoad = FAccess.back()->GetREF();
    } else if (!referral) {
      form->InputORUMessage = history;
    }
    form->Execute();
    QCoreApplication::processEvents();
    for (int page = 0; page < form->pcEHR->count(); ++page) {
      form->pcEHR->setCurrentIndex(page);
      QCoreApplication::processEvents();
    }
    return form;
  }
  // Closed unasked: what was looked at in it (a relative selected) is no edit to ask about.
  static void Close(TfrmEHREdit* form) {
    form->done(QDialog::Rejected);
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // A control's place in the form: the indexes of it and its parents among their parents'
  // child widgets, the same in two forms built alike (the helpers a control keeps beside its
  // widgets, made at other times, are not counted). A page of a stack is placed by its index in
  // the stack: showing a page raises it, which moves it among its parent's children.
  static std::string PlaceOf(const QWidget* control, const QWidget* form) {
    std::string place;
    for (const QWidget* at = control; at && at != form; at = at->parentWidget()) {
      auto* page = const_cast<QWidget*>(at);
      const auto* stack = qobject_cast<const QStackedWidget*>(at->parentWidget());
      int index = 0;
      for (const QObject* sibling : at->parentWidget()->children()) {
        if (sibling == at) break;
        if (sibling->isWidgetType()) ++index;
      }
      place = (stack ? "page " + std::to_string(stack->indexOf(page)) : std::to_string(index)) +
              "/" + place;
    }
    return place;
  }
  static bool InLookUp(const QWidget* control) {
    for (const QWidget* at = control->parentWidget(); at; at = at->parentWidget())
      if (dynamic_cast<const TqdSelectionEdit*>(at)) return true;
    return false;
  }
  // A control's value as it reads back: a grid's value is the order of its rows, by their
  // addresses (their count here); a view's rows in a fixed order (a list opened shows its rows by
  // its own sort, the vitals newest first, where rows added since stand at the bottom); a picker
  // that holds no date shows the time it was made (its day is what reads back).
  static QString Comparable(const TControlValue& value) {
    QString read = value.Value;
    if (qobject_cast<const TebControlGrid*>(value.Control.data()))
      read = QStringLiteral("rows %1").arg(read.count(QLatin1Char(' ')));
    if (qobject_cast<const QAbstractItemView*>(value.Control.data())) {
      const qsizetype kind = qstrlen(value.Control->metaObject()->className()) + 1;
      QStringList rows = read.mid(kind).split(QLatin1Char('\n'));
      rows.sort();
      read = read.left(kind) + rows.join(QLatin1Char('\n'));
    }
    if (qobject_cast<const QDateTimeEdit*>(value.Control.data())) read.truncate(read.indexOf('T'));
    return read;
  }
  // Every edit control of the form's pages with its value, by page and place in the page.
  static std::map<std::string, QString> ValuesByPlace(TfrmEHREdit& form) {
    std::map<std::string, QString> values;
    for (int page = 0; page < form.pcEHR->count(); ++page) {
      QWidget* root = form.pcEHR->widget(page);
      for (const TControlValue& value : HeldValues(*root)) {
        if (!value.Control) continue;
        // A look-up's list holds its answers to what was typed, made at the first search: the
        // value is the look-up's text.
        if (qobject_cast<const QAbstractItemView*>(value.Control.data()) &&
            InLookUp(value.Control.data()))
          continue;
        values[std::to_string(page) + ":" + PlaceOf(value.Control, root)] = Comparable(value);
      }
    }
    return values;
  }
  // What the form holds saved by OK, as the program saves it; the form closes.
  static std::string Saved(TfrmEHREdit& form) {
    std::string saved;
    form.CallBackOnSave = [&saved](const std::string& message) { saved = message; };
    form.actOKExecute();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return saved;
  }
  // Each control of `page` that takes a value set to another one of its own, in the page's order:
  // a choice moved to the next, a text and a number typed, a box ticked or unticked.
  // A date is typed as a year (`year`), which every date of the record takes.
  static void SetEveryValue(TfrmEHREdit& form, int page,
                            const QString& year = QStringLiteral("2003")) {
    form.pcEHR->setCurrentIndex(page);
    QCoreApplication::processEvents();
    // The boxes shown as the idle update leaves them before anyone can click.
    form.UpdateActions();
    for (QWidget* widget : form.pcEHR->widget(page)->findChildren<QWidget*>()) {
      if (!widget->isVisible() || !widget->isEnabled()) continue;
      // A concept is chosen from the terminology's answers, and a provider by number, not typed.
      bool inConcept = false;
      for (QWidget* at = widget; at && !inConcept; at = at->parentWidget())
        inConcept = qobject_cast<TSnomedControl*>(at) ||
                    dynamic_cast<TebSelectionComboBase*>(at) || qobject_cast<TEditXCN*>(at);
      if (inConcept) continue;
      if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        if (combo->count() > 1)
          combo->setCurrentIndex((combo->currentIndex() + 1) % combo->count());
      } else if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
        spin->setValue(spin->value() < spin->maximum() ? spin->value() + 1 : spin->minimum());
      } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        if (line->isReadOnly() || qobject_cast<QAbstractSpinBox*>(widget->parentWidget()) ||
            qobject_cast<QComboBox*>(widget->parentWidget()))
          continue;
        line->setText(qobject_cast<THL7DateEdit*>(line) ? year : QStringLiteral("3"));
        emit line->textEdited(line->text());
        emit line->editingFinished();
      } else if (auto* text = qobject_cast<QPlainTextEdit*>(widget)) {
        if (!text->isReadOnly()) text->setPlainText(text->toPlainText() + QStringLiteral(" more"));
      } else if (auto* box = qobject_cast<QCheckBox*>(widget)) {
        box->click();
      } else if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
        if (!radio->isChecked()) radio->click();
      }
    }
  }
  // A text typed into `line` and the field left, as a person types it.
  static void Type(QLineEdit* line, const QString& text) {
    line->setText(text);
    emit line->textEdited(text);
    emit line->editingFinished();
  }
  // The first medication of the current (0) or the past (1) list, that list shown.
  static TfrMedication* Medication(TfrmEHREdit& form, int list) {
    form.pcEHR->setCurrentIndex(TfrmEHREdit::tsMedications);
    form.pcMedications->setCurrentIndex(list);
    QCoreApplication::processEvents();
    const TRef<IEHRMedicationListFrame>& frame =
        list == 0 ? form.edMedicationCurrent : form.edMedicationPast;
    auto* widget = frame ? qobject_cast<TfrMedicationList*>(frame->Widget()) : nullptr;
    return widget && widget->Count() > 0 ? widget->Panel(0)->Frame() : nullptr;
  }
  // Every value of the past medication set; of the current one, those that keep it the same
  // medication (its dates, ending after today so that it is still current when opened again, and
  // its notes). A new dose, frequency or route is another case.
  static void SetEveryMedicationValue(TfrmEHREdit& form) {
    TfrMedication* current = Medication(form, 0);
    ASSERT_NE(current, nullptr);
    Type(current->edStartdate, QStringLiteral("2003"));
    Type(current->edEnddate, QStringLiteral("2030"));
    Type(current->edNotes, QStringLiteral("with food"));
    ASSERT_NE(Medication(form, 1), nullptr);
    SetEveryValue(form, TfrmEHREdit::tsMedications);
  }
  // A medication added to the current (0) or the past (1) list, its product as the drug
  // database's search gives it, and its fields filled.
  static void AddMedication(TfrmEHREdit& form, int list, const char* product, const char* dose,
                            const QString& start, const QString& end) {
    ASSERT_NE(Medication(form, list), nullptr);
    const TRef<IEHRMedicationListFrame>& frame =
        list == 0 ? form.edMedicationCurrent : form.edMedicationPast;
    auto* widget = qobject_cast<TfrMedicationList*>(frame->Widget());
    const int before = widget->Count();
    frame->AddItem();
    ASSERT_EQ(widget->Count(), before + 1);
    TfrMedication* added = nullptr;
    for (int row = 0; row < widget->Count(); ++row)
      if (widget->Panel(row)->Frame()->edMedication->text().isEmpty())
        added = widget->Panel(row)->Frame();
    ASSERT_NE(added, nullptr);
    added->edMedication->SetSelectedConcept(
        MakeRef<TDefaultCE>(product, product, "L", "", "", ""));
    if (added->edMedication->OnNewSelected) added->edMedication->OnNewSelected(added->edMedication);
    Type(added->edDose, QString::fromUtf8(dose));
    added->edRepeatPattern->setCurrentIndex(added->edRepeatPattern->findText("TDS"));
    ASSERT_EQ(added->edRepeatPattern->currentText(), QStringLiteral("TDS"));
    Type(added->edStartdate, start);
    if (!end.isEmpty()) Type(added->edEnddate, end);
    Type(added->edNotes, QStringLiteral("after meals"));
  }
  // Every value of the allergies set, the first one's type to a food allergy, the second's
  // kept: a drug-database type goes with an allergen of that database's, chosen from it.
  static void SetEveryAllergyValue(TfrmEHREdit& form) {
    ASSERT_EQ(form.Allergies->Count(), 2);
    ASSERT_EQ(form.Allergies->Row(1)->Frame()->edAllergyType->currentText(),
              QStringLiteral("Substance Class"))
        << "the drug database's kind, read from the allergen";
    SetEveryValue(form, TfrmEHREdit::tsAllergies);
    for (const auto& [row, type] : {std::pair{0, "FA"}, std::pair{1, "MIMS_SC"}}) {
      TfrAllergies* allergy = form.Allergies->Row(row)->Frame();
      allergy->edAllergyType->SetHL7Code(type);
      ASSERT_EQ(allergy->edAllergyType->HL7Code(), type);
    }
  }
  // The dialog's OK clicked, as a person clicks it; whether the dialog took its values.
  static bool ClickOK(QDialog& dialog) {
    for (QDialogButtonBox* buttons : dialog.findChildren<QDialogButtonBox*>())
      for (QAbstractButton* button : buttons->buttons())
        if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole) {
          EXPECT_TRUE(button->isEnabled()) << "the dialog takes what was filled in";
          button->click();
          return dialog.result() == QDialog::Accepted;
        }
    ADD_FAILURE() << "the dialog has an OK";
    return false;
  }
  static void Choose(QComboBox* combo, const char* text) {
    const int index = combo->findText(QString::fromUtf8(text));
    ASSERT_GE(index, 0) << text;
    combo->setCurrentIndex(index);
  }
  // A vital sign of each kind added by its dialog: opened by the page's Add, filled, OK.
  static void AddEveryVitalSign(TfrmEHREdit& form) {
    form.pcEHR->setCurrentIndex(TfrmEHREdit::tsVitals);
    QCoreApplication::processEvents();
    using TPage = TVitalsEditor::TPage;
    const auto taken = [](TVitalsEditor& dialog, TPage page) {
      // Measured on a day before, at a time of day where the page takes one.
      if (QDateTimeEdit* date = dialog.DateEdit(page)) date->setDate(QDate(2024, 4, 2));
      if (QTimeEdit* time = dialog.TimeEdit(page)) time->setTime(QTime(10, 20));
      return ClickOK(dialog);
    };
    const auto through = [](std::function<bool(TVitalsEditor&)> fill) {
      SetVitalsEditorRunner([fill](TVitalsEditor& dialog) { return fill(dialog); });
    };
    TfrVitalsHistory& vitals = *form.frVitalsHistory;
    const int before = vitals.Vitals()->GetCount();
    through([&](TVitalsEditor& dialog) {
      dialog.SystolicEdit()->setText(QStringLiteral("135"));
      dialog.DiastolicEdit()->setText(QStringLiteral("85"));
      Choose(dialog.PositionCombo(), "Standing");
      return taken(dialog, TVitalsEditor::pgBloodPressure);
    });
    vitals.AddBloodPressure();
    const struct {
      TPage Page;
      const char* Value;
      void (TfrVitalsHistory::*Add)();
    } singles[] = {{TVitalsEditor::pgPulseRate, "72", &TfrVitalsHistory::AddPulseRate},
                   {TVitalsEditor::pgTemperature, "37.2", &TfrVitalsHistory::AddTemperature},
                   {TVitalsEditor::pgOxygenSaturation, "97", &TfrVitalsHistory::AddO2Saturation},
                   {TVitalsEditor::pgRespiratoryRate, "16", &TfrVitalsHistory::AddRespiratoryRate}};
    for (const auto& single : singles) {
      through([&](TVitalsEditor& dialog) {
        dialog.ValueEdit(single.Page)->setText(QString::fromUtf8(single.Value));
        return taken(dialog, single.Page);
      });
      (vitals.*single.Add)();
    }
    through([&](TVitalsEditor& dialog) {
      dialog.HeightEdit()->setText(QStringLiteral("172"));
      dialog.WeightEdit()->setText(QStringLiteral("68"));
      return taken(dialog, TVitalsEditor::pgHeightWeight);
    });
    vitals.AddHeightWeight();
    SetVitalsEditorRunner(nullptr);
    EXPECT_EQ(vitals.Vitals()->GetCount(), before + 6);
  }
  // An alert added by its dialog, inactive and recorded on a day before, and the fixture's
  // alerts made inactive by their rows' boxes.
  static void AddAnAlert(TfrmEHREdit& form) {
    form.pcEHR->setCurrentIndex(TfrmEHREdit::tsAlerts);
    QCoreApplication::processEvents();
    TfrEHRAlerts& alerts = *form.frAlerts;
    const int before = alerts.Alerts()->GetCount();
    SetAlertEditorRunner([](TAlertEditor& dialog) {
      Choose(dialog.AlertTypeCombo(), "Clinical");
      Choose(dialog.DescriptionCombo(), "Known to police");
      Choose(dialog.ReportedByCombo(), "Police");
      dialog.RecordedDateEdit()->setDate(QDate(2024, 4, 2));
      dialog.ActiveCheck()->click();
      return ClickOK(dialog);
    });
    alerts.AddAlert();
    SetAlertEditorRunner(nullptr);
    EXPECT_EQ(alerts.Alerts()->GetCount(), before + 1);
    TEHRAlertsModel& model = *alerts.Model();
    for (int row = 0; row < before; ++row)
      model.setData(model.index(row, 0), Qt::Unchecked, Qt::CheckStateRole);
  }
  // The provider row's values set, its provider by a known number typed as a person types it,
  // and a role it did not have ticked.
  static void SetEveryProviderValue(TfrmEHREdit& form) {
    SetEveryValue(form, TfrmEHREdit::tsProviders);
    ChooseProviderByNumber(form);
    TfrPRDSegment* row = form.edProviders->GetFrame(0);
    ASSERT_NE(row, nullptr);
    TickARole(*row->edRoles);
  }
  // The first provider row's provider by a known number typed as a person types it (a row made
  // when there is none).
  static void ChooseProviderByNumber(TfrmEHREdit& form) {
    if (form.edProviders->Count() == 0) form.edProviders->AddItem();
    TfrPRDSegment* row = form.edProviders->GetFrame(0);
    ASSERT_NE(row, nullptr);
    row->ProviderByNumber = [](const std::string& number) -> TRef<IHL7XCN> {
      return number == "0498765B" ? TextToXCN("0498765B^Carter^Ben^^^Dr") : nullptr;
    };
    row->edXCN->setPlainText(QStringLiteral("0498765B"));
    row->edXCNExit();
  }
  // A role the provider did not have ticked.
  static void TickARole(QListWidget& roles) {
    for (int role = 0; role < roles.count(); ++role)
      if (roles.item(role)->checkState() != Qt::Checked) {
        roles.item(role)->setCheckState(Qt::Checked);
        return;
      }
  }
  static std::string Differences(const std::map<std::string, QString>& saved,
                                 const std::map<std::string, QString>& read) {
    std::string differences;
    for (const auto& [place, value] : saved) {
      const auto at = read.find(place);
      const QString now = at == read.end() ? QStringLiteral("(no such control)") : at->second;
      if (now != value)
        differences +=
            place + ": saved \"" + value.toStdString() + "\", read \"" + now.toStdString() + "\"\n";
    }
    for (const auto& [place, value] : read)
      if (!saved.count(place))
        differences += place + ": new control \"" + value.toStdString() + "\"\n";
    return differences;
  }
  // What a person may set in a control of the record's pages, and where it goes.
  enum class TReach {
    // A part of the record: set, saved by OK and opened again, the control reads it back.
    Record,
    // Nothing a person types: the sweep finds it disabled, read-only or holding one choice, or
    // setting it leaves the record as it was.
    NotTyped,
    // OK names the value when it would not be kept (its word in `What`), and keeps it otherwise.
    NamedAtOK,
  };
  struct TSweptControl {
    const char* Key;
    TReach Reach;
    // The part of the record it reaches, why it is not typed into, or OK's word.
    const char* What;
    // How a person sets it when it is not a plain text, number, choice, date or tick: a concept
    // chosen from the terminology's answers by this text, or a step of its own.
    const char* Choose = nullptr;
    std::function<void(TfrmEHREdit&, QWidget&)> Set = {};
  };
  // The social history frame's controls by the frame's own names.
  static void NameSocialControls(TfrmEHREdit& form) {
    TfrSocialHistory& f = *form.frSocialHistory;
    const std::pair<QWidget*, const char*> named[] = {
        {f.radSmokerType, "radSmokerType"},
        {f.dtpSmokingCeased, "dtpSmokingCeased"},
        {f.edtSmokingConsumption, "edtSmokingConsumption"},
        {f.cbxSmokingConsumptionUnits, "cbxSmokingConsumptionUnits"},
        {f.edtSmokingLifetimeIntake, "edtSmokingLifetimeIntake"},
        {f.cbxSmokingLifetimeIntakeUnits, "cbxSmokingLifetimeIntakeUnits"},
        {f.radAlcoholIntakeType, "radAlcoholIntakeType"},
        {f.dtpAlcoholEndDate, "dtpAlcoholEndDate"},
        {f.spnDaysAlcoholConsumed, "spnDaysAlcoholConsumed"},
        {f.spnStandardDrinksPerDay, "spnStandardDrinksPerDay"},
        {f.edtAverageDailyAlcoholIntake, "edtAverageDailyAlcoholIntake"},
        {f.cbxAverageDailyAlcoholIntakeUnits, "cbxAverageDailyAlcoholIntakeUnits"},
        {f.edtMaxDailyStandardDrinks, "edtMaxDailyStandardDrinks"},
        {f.cbxMaxDailyStandardDrinksUnits, "cbxMaxDailyStandardDrinksUnits"},
        {f.edtYearsAlcoholConsumed, "edtYearsAlcoholConsumed"},
        {f.cbxYearsAlcoholConsumedUnits, "cbxYearsAlcoholConsumedUnits"},
        {f.cbxAlcoholAbuse, "cbxAlcoholAbuse"},
        {f.cbxExerciseType, "cbxExerciseType"},
        {f.edtTimeSpentExercising, "edtTimeSpentExercising"},
        {f.cbxTimeSpentExercisingUnits, "cbxTimeSpentExercisingUnits"},
        {f.cbxCurrentExercise, "cbxCurrentExercise"},
        {f.edGravida, "edGravida"},
        {f.edParity, "edParity"},
        {f.edMiscarriages, "edMiscarriages"},
        {f.edTerminations, "edTerminations"},
    };
    for (const auto& [control, name] : named) control->setObjectName(QString::fromLatin1(name));
  }
  // A control's key: its page, the names of the controls holding it in the page (the toolkit's
  // own parts left out), its own name or kind.
  static std::string KeyOf(const QWidget* control, const QWidget* root, int page) {
    std::string key;
    for (const QWidget* at = control->parentWidget(); at && at != root; at = at->parentWidget())
      if (!at->objectName().isEmpty() && !at->objectName().startsWith(QLatin1String("qt_")))
        key = at->objectName().toStdString() + "/" + key;
    QString own = control->objectName();
    if (own.isEmpty() || own.startsWith(QLatin1String("qt_")))
      own = QString::fromLatin1(control->metaObject()->className()).remove("halyard::");
    return std::to_string(page) + ":" + key + own.toStdString();
  }
  struct TFoundControl {
    std::string Key;
    QPointer<QWidget> Control;
    QString Value;
  };
  // Every edit control of the record's shown pages, in their order, with its value.
  static std::vector<TFoundControl> FoundControls(TfrmEHREdit& form) {
    NameSocialControls(form);
    std::vector<TFoundControl> found;
    for (int page = 0; page < form.pcEHR->count(); ++page) {
      if (!form.pcEHR->isTabVisible(page)) continue;
      QWidget* root = form.pcEHR->widget(page);
      for (const TControlValue& value : HeldValues(*root)) {
        if (!value.Control) continue;
        found.push_back({KeyOf(value.Control, root, page), value.Control, Comparable(value)});
      }
    }
    return found;
  }
  // The values of the controls under `key`, sorted.
  static QStringList ValuesUnder(TfrmEHREdit& form, const std::string& key) {
    QStringList values;
    for (const TFoundControl& found : FoundControls(form))
      if (found.Key == key) values.push_back(found.Value);
    values.sort();
    return values;
  }
  // A plain control set to another value of its own, as a person sets it; false for a control
  // that takes none (disabled, read-only, one choice, or not a plain control).
  static bool SetPlainValue(QWidget& widget) {
    if (!widget.isVisible() || !widget.isEnabled()) return false;
    if (auto* combo = qobject_cast<QComboBox*>(&widget)) {
      if (combo->count() < 2) return false;
      combo->setCurrentIndex((combo->currentIndex() + 1) % combo->count());
      emit combo->activated(combo->currentIndex());
    } else if (auto* spin = qobject_cast<QSpinBox*>(&widget)) {
      spin->setValue(spin->value() < spin->maximum() ? spin->value() + 1 : spin->minimum());
    } else if (auto* date = qobject_cast<QDateTimeEdit*>(&widget)) {
      date->setDate(date->date().addDays(-400));
      emit date->editingFinished();
    } else if (auto* line = qobject_cast<QLineEdit*>(&widget)) {
      if (line->isReadOnly()) return false;
      Type(line, qobject_cast<THL7DateEdit*>(line) ? QStringLiteral("2003") : QStringLiteral("3"));
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(&widget)) {
      if (text->isReadOnly()) return false;
      text->setPlainText(text->toPlainText() + QStringLiteral(" more"));
    } else if (auto* rich = qobject_cast<QTextEdit*>(&widget)) {
      if (rich->isReadOnly()) return false;
      rich->setPlainText(rich->toPlainText() + QStringLiteral(" more"));
    } else if (auto* box = qobject_cast<QCheckBox*>(&widget)) {
      box->click();
    } else if (auto* radio = qobject_cast<QRadioButton*>(&widget)) {
      if (radio->isChecked()) return false;
      radio->click();
    } else {
      return false;
    }
    return true;
  }
  static TSnomedControl* ConceptControlOf(QWidget* widget) {
    for (QWidget* at = widget; at; at = at->parentWidget())
      if (auto* snomed = qobject_cast<TSnomedControl*>(at)) return snomed;
    return nullptr;
  }
  // A text typed into a concept control and the control left with no term chosen.
  static void TypeWithoutChoosing(TfrmEHREdit&, QWidget& control) {
    TSnomedControl* snomed = ConceptControlOf(&control);
    ASSERT_NE(snomed, nullptr);
    QWidget* inner = snomed->InnerWidget();
    ASSERT_NE(inner, nullptr);
    inner->setFocus();
    QTest::keyClicks(inner, QStringLiteral("sore knee"));
    QCoreApplication::processEvents();
    inner->clearFocus();
    QCoreApplication::processEvents();
  }
  // The referrals opened, kept while their records are.
  std::vector<TRef<IREFAccess>> FAccess;
  ScopedFolder FConcepts{"ehr-round-trip-concepts"};
};

// Saved as it opened and opened again, each control reads as it did; the same after every value
// of the patient data page (the alcohol units and "Alcohol Abuse or Dependence" among them) was
// set to another, in a saved record and in a new patient's empty one; after an exercise chosen
// without a time spent, the history's dates and concepts, a relative's details and condition,
// the allergies, the medications added and changed, a vital sign of each kind, an alert and a
// provider were set. (A new record saved as it opened is not among them: its drinking, smoking
// and exercise are not known, which is stored as nothing, and nothing reads back as the page
// shows a history without them.)
TEST_F(EHRRoundTrip, EveryControlReadsBackWhatWasSaved) {
  // The drug database's pages open, with the program's own medication lists.
  ehr_test::TInstalledMedicationFakes fakes;
  InstallEHRMedicationSeams();
  ehr_test::LogInDrugDatabaseViewer();
  const struct {
    const char* Case;
    std::function<void(TfrmEHREdit&)> Set;
    bool Empty = false;
    bool Changes = true;
    // The record opened from, when not the fixture's; what is looked at in each opening before
    // its values are read.
    std::function<std::string()> History = {};
    std::function<void(TfrmEHREdit&)> Look = {};
    bool Referral = false;
    // A page that keeps the history of its own edits reads as `OwnPageReads` checks, in place
    // of its controls as saved.
    int OwnPage = -1;
    std::function<void(TfrmEHREdit&)> OwnPageReads = {};
  } cases[] = {
      {"a new patient's empty record, every patient datum set",
       [](TfrmEHREdit& form) { SetEveryValue(form, TfrmEHREdit::tsPatientData); }, true},
      {"as it opened", [](TfrmEHREdit&) {}, false, false},
      {"every patient datum set",
       [](TfrmEHREdit& form) { SetEveryValue(form, TfrmEHREdit::tsPatientData); }},
      {"every patient datum set twice",
       [](TfrmEHREdit& form) {
         SetEveryValue(form, TfrmEHREdit::tsPatientData);
         SetEveryValue(form, TfrmEHREdit::tsPatientData);
       }},
      // Chosen without a time spent exercising, the grading and the type are the patient's
      // history still.
      {"a grading and a type of exercise chosen without a time spent",
       [](TfrmEHREdit& form) {
         form.pcEHR->setCurrentIndex(TfrmEHREdit::tsPatientData);
         TfrSocialHistory& social = *form.frSocialHistory;
         ASSERT_TRUE(social.edtTimeSpentExercising->text().trimmed().isEmpty());
         Choose(social.cbxCurrentExercise, "Gets little exercise");
         Choose(social.cbxExerciseType, "Resistance");
       }},
      {"a type of exercise chosen without a grading or a time spent",
       [](TfrmEHREdit& form) {
         form.pcEHR->setCurrentIndex(TfrmEHREdit::tsPatientData);
         TfrSocialHistory& social = *form.frSocialHistory;
         ASSERT_EQ(social.cbxCurrentExercise->currentIndex(), -1) << "no grading";
         Choose(social.cbxExerciseType, "Resistance");
       }},
      // A concept is chosen from the terminology's answers, as a person chooses it.
      {"an illness's and a procedure's concept chosen",
       [](TfrmEHREdit& form) {
         form.pcEHR->setCurrentIndex(TfrmEHREdit::tsPastHistory);
         QCoreApplication::processEvents();
         auto* illness = dynamic_cast<TebPastIllnessPanel*>(form.frPMH->Row(0));
         auto* procedure = dynamic_cast<TebPastHistoryPanel*>(form.frPSH->Row(0));
         ASSERT_TRUE(illness && procedure);
         ASSERT_EQ(illness->Frame()->edSMCode->CurrentControl(),
                   TSnomedControlKind::EmbeddedSubset);
         snomed_test::ChooseConcept(illness->Frame()->edSMCode, "high blood");
         ASSERT_EQ(illness->DiagnosisCode()->GetIdentifier(), "38341003");
         snomed_test::ChooseConcept(procedure->Frame()->edSMCode, "tonsils");
         ASSERT_EQ(procedure->DiagnosisCode()->GetIdentifier(), "173422009");
       }},
      {"every past history value set",
       [](TfrmEHREdit& form) { SetEveryValue(form, TfrmEHREdit::tsPastHistory); }},
      // The family page's controls are shared by the relatives: the son's are set and read.
      {"the son's name, age and deceased state set",
       [](TfrmEHREdit& form) { SetEveryValue(form, TfrmEHREdit::tsFamilyHistory); }, false, true,
       HistoryWithSon, [](TfrmEHREdit& form) { SelectRelative(form, 1); }},
      // The son's condition chosen in its dialog: the concept from the terminology, an age.
      {"a condition of the son's added",
       [](TfrmEHREdit& form) {
         TfraFamilyTree& tree = *form.frFamilyHistoryV2->fraFamilyTree;
         const int before = tree.Conditions()->count();
         SetClinicalGenomicChoiceRunner([](TfrmClinicalGenomicChoice& dialog) {
           snomed_test::ChooseConcept(dialog.Observation(), "diabetes");
           dialog.AgeEdit()->setText(QStringLiteral("38"));
           dialog.UpdateActions();
           return ClickOK(dialog);
         });
         tree.Execute(TFamilyTreeAction::AddCondition);
         SetClinicalGenomicChoiceRunner(nullptr);
         ASSERT_EQ(tree.Conditions()->count(), before + 1);
       },
       false, true, HistoryWithSon, [](TfrmEHREdit& form) { SelectRelative(form, 1); }},
      {"a referral as it opened", [](TfrmEHREdit&) {}, false, false, ReferralWithDrugs, {}, true},
      {"every value of the allergy set", SetEveryAllergyValue, false, true, ReferralWithDrugs, {},
       true},
      {"every value of the current and the past medication set", SetEveryMedicationValue, false,
       true, ReferralWithDrugs, {}, true},
      {"a current and a past medication added",
       [](TfrmEHREdit& form) {
         AddMedication(form, 0, "Panadol", "1 g", QStringLiteral("2024"), {});
         AddMedication(form, 1, "Keflex", "500 mg", QStringLiteral("2002"),
                       QStringLiteral("2003"));
       },
       false, true, ReferralWithDrugs, {}, true},
      // A current medication's dose or frequency changed is a new medication from today, and
      // the one before it goes to the past ones, ended today.
      {"the current medication's dose and frequency changed",
       [](TfrmEHREdit& form) {
         TfrMedication* current = Medication(form, 0);
         ASSERT_NE(current, nullptr);
         Type(current->edDose, QStringLiteral("10 mg"));
         ASSERT_EQ(current->edRepeatPattern->currentText(), QStringLiteral("BID"));
         current->edRepeatPattern->setCurrentIndex(current->edRepeatPattern->findText("BD"));
         ASSERT_EQ(current->edRepeatPattern->currentText(), QStringLiteral("BD"));
       },
       false, true, ReferralWithDrugs, {}, true, TfrmEHREdit::tsMedications,
       [](TfrmEHREdit& form) {
         const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
         TfrMedication* current = Medication(form, 0);
         ASSERT_NE(current, nullptr);
         EXPECT_EQ(form.edMedicationCurrent->Count(), 1);
         EXPECT_EQ(current->edMedication->text(), QStringLiteral("Amoxil"));
         EXPECT_EQ(current->edDose->text(), QStringLiteral("10 mg"));
         EXPECT_EQ(current->edRepeatPattern->currentText(), QStringLiteral("BD"));
         EXPECT_EQ(current->edStartdate->text(), today);
         ASSERT_EQ(form.edMedicationPast->Count(), 2);
         auto* past = qobject_cast<TfrMedicationList*>(form.edMedicationPast->Widget());
         std::vector<std::string> ended;
         for (int row = 0; row < past->Count(); ++row) {
           TfrMedication* medication = past->Panel(row)->Frame();
           ended.push_back((medication->edMedication->text() + " " +
                            medication->edDose->text() + " " +
                            medication->edRepeatPattern->currentText() + " " +
                            medication->edStartdate->text() + "-" + medication->edEnddate->text())
                               .toStdString());
         }
         std::sort(ended.begin(), ended.end());
         EXPECT_EQ(ended, (std::vector<std::string>{
                              "Amoxil 5 mg BID 01/01/2024-" + today.toStdString(),
                              "Warfarin 5 mg BID 01/01/2024-01/03/2024"}));
       }},
      {"a vital sign of each kind added", AddEveryVitalSign},
      {"an alert added and the others made inactive", AddAnAlert},
      {"every value of the provider set", SetEveryProviderValue, false, true, ReferralWithDrugs,
       {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    TfrmEHREdit* first = Open(c.Empty     ? std::string()
                              : c.History ? c.History()
                                          : ehr_test::FixtureHistoryORU(2),
                              c.Referral);
    if (c.Look) c.Look(*first);
    const std::map<std::string, QString> opened = ValuesByPlace(*first);
    c.Set(*first);
    const std::map<std::string, QString> saved = ValuesByPlace(*first);
    const std::string message = Saved(*first);
    if (c.Changes) {
      EXPECT_NE(Differences(opened, saved), "") << "the values were set";
    }
    EXPECT_FALSE(message.empty());
    if (message.empty()) continue;
    ExpectReadsByBothRoads(message);
    TfrmEHREdit* again = Open(message, c.Referral);
    if (c.Look) c.Look(*again);
    std::map<std::string, QString> expected = saved;
    std::map<std::string, QString> read = ValuesByPlace(*again);
    if (c.OwnPageReads) {
      const std::string own = std::to_string(c.OwnPage) + ":";
      for (auto* values : {&expected, &read})
        std::erase_if(*values, [&](const auto& value) { return value.first.starts_with(own); });
      c.OwnPageReads(*again);
    }
    EXPECT_EQ(Differences(expected, read), "");
    Close(again);
  }
}

// Every control a person can set on every page, on a new patient's record and on a saved
// referral (the family's on a relative selected, a genetic risk's on a row added and on a saved
// risk): set alone, it counts as a change (Cancel asks), and saved by OK and opened again it
// reads back, or OK named it and kept the record open; a control the table does not list fails.
TEST_F(EHRRoundTrip, EveryControlSetIsKeptOrNamedAtOK) {
  ehr_test::TInstalledMedicationFakes fakes;
  InstallEHRMedicationSeams();
  ehr_test::LogInDrugDatabaseViewer();
  using R = TReach;
  const auto chooseProduct = [](TfrmEHREdit&, QWidget& control) {
    auto* combo = qobject_cast<TMedicationSelectionCombo*>(&control);
    ASSERT_NE(combo, nullptr);
    combo->SetSelectedConcept(MakeRef<TDefaultCE>("Keflex", "Keflex", "L", "", "", ""));
    if (combo->OnNewSelected) combo->OnNewSelected(combo);
  };
  const auto addDrugMisused = [](TfrmEHREdit& form, QWidget&) {
    TDrugMisuseGrid* grid = form.frSocialHistory->grdDrugMisuse;
    grid->Insert();
    QComboBox* editor = grid->Delegate()->Editor();
    ASSERT_NE(editor, nullptr);
    editor->setCurrentIndex(editor->findText(QStringLiteral("Opiate misuse")));
    grid->Post();
  };
  // A substance chosen as the allergen, as the look-up gives it.
  const auto chooseAllergen = [](TfrmEHREdit&, QWidget& control) {
    TSnomedControl* allergen = ConceptControlOf(&control);
    ASSERT_NE(allergen, nullptr);
    allergen->SetSelectedConcept(MakeRef<TDefaultCE>("764146007", "Penicillin", "SCT", "", "", ""));
    if (allergen->OnNewSelected) allergen->OnNewSelected(allergen);
  };
  const auto tickRole = [](TfrmEHREdit&, QWidget& control) {
    auto* roles = qobject_cast<QListWidget*>(&control);
    ASSERT_NE(roles, nullptr);
    TickARole(*roles);
  };
  const auto providerByNumber = [](TfrmEHREdit& form, QWidget&) { ChooseProviderByNumber(form); };
  const char* const rows = "its rows are added and removed by the page's commands";
  const char* const answers = "a look-up's answers to what was typed";
  const char* const header = "a view's header: it sorts and sizes the columns";
  const char* const oneUnit = "a single unit to choose";
  const char* const riskNamed = "Invalid Genetic Risk input.";
  const std::vector<TSweptControl> table = {
      // Medical History
      {"0:frPastIllnessList/TebControlGrid", R::NotTyped, rows},
      {"0:frPastIllnessList/frPastIllness/TebSnomedSelectionCombo", R::Record, "the past illness",
       "high blood"},
      {"0:frPastIllnessList/frPastIllness/QListView", R::NotTyped, answers},
      {"0:frPastIllnessList/frPastIllness/THL7DateEdit", R::Record, "the illness dates"},
      {"0:frPastIllnessList/frPastIllness/THL7RichText", R::Record, "the notes on the illness"},
      {"0:frPastIllnessList/frPastIllness/THL7CEComboBox", R::NotTyped,
       "the temporal context, hidden: the dates choose it"},
      {"0:frPastHistoryList/TebControlGrid", R::NotTyped, rows},
      {"0:frPastHistoryList/frPastHistory/TebSnomedSelectionCombo", R::Record,
       "the procedure performed", "tonsils"},
      {"0:frPastHistoryList/frPastHistory/QListView", R::NotTyped, answers},
      {"0:frPastHistoryList/frPastHistory/THL7DateEdit", R::Record, "the procedure's date"},
      {"0:frPastHistoryList/frPastHistory/THL7RichText", R::Record, "the notes on the procedure"},
      // Allergies
      {"1:QCheckBox", R::Record, "no known allergies"},
      {"1:frAllergyList/pnlLeft/TebControlGrid", R::NotTyped, rows},
      {"1:frAllergyList/pnlLeft/frAllergies/edAllergyType", R::NamedAtOK,
       "is not the drug database's kind of its allergen"},
      {"1:frAllergyList/pnlLeft/frAllergies/TSnomedLookupCombo", R::Record, "the allergen", nullptr,
       chooseAllergen},
      {"1:frAllergyList/pnlLeft/frAllergies/TSnomedVT", R::NotTyped, answers},
      {"1:frAllergyList/pnlLeft/frAllergies/QHeaderView", R::NotTyped, header},
      {"1:frAllergyList/pnlLeft/frAllergies/QLineEdit", R::NamedAtOK, "no allergen was chosen"},
      {"1:frAllergyList/pnlLeft/frAllergies/edSeverity", R::Record, "the severity"},
      {"1:frAllergyList/pnlLeft/frAllergies/THL7DateEdit", R::Record, "the date identified"},
      {"1:frAllergyList/pnlLeft/frAllergies/QPlainTextEdit", R::Record, "the reaction"},
      // Medications
      {"2:pcMedications/ebControlGrid1", R::NotTyped, rows},
      {"2:pcMedications/ebControlGrid1/frMedication/edMedication", R::Record, "the medication",
       nullptr, chooseProduct},
      {"2:pcMedications/ebControlGrid1/frMedication/edMedication/QListView", R::NotTyped, answers},
      {"2:pcMedications/ebControlGrid1/frMedication/edDose", R::Record, "the dose"},
      {"2:pcMedications/ebControlGrid1/frMedication/edRepeatPattern", R::Record, "the frequency"},
      {"2:pcMedications/ebControlGrid1/frMedication/edStartdate", R::Record, "the start date"},
      {"2:pcMedications/ebControlGrid1/frMedication/edEnddate", R::Record, "the end date"},
      {"2:pcMedications/ebControlGrid1/frMedication/edRoute", R::Record, "the route"},
      {"2:pcMedications/ebControlGrid1/frMedication/edIndication/TebSnomedSelectionCombo",
       R::NamedAtOK, "no indication was chosen", nullptr, TypeWithoutChoosing},
      {"2:pcMedications/ebControlGrid1/frMedication/edIndication/QListView", R::NotTyped, answers},
      {"2:pcMedications/ebControlGrid1/frMedication/edNotes", R::Record, "the notes"},
      {"2:pcMedications/ebControlGrid1/frMedication/edERXBarcode", R::Record, "the eRx barcode"},
      {"2:pcMedications/QTreeWidget", R::NotTyped,
       "My Health Record's medications: imported by its command, not typed"},
      {"2:pcMedications/QHeaderView", R::NotTyped, header},
      {"2:pcMedications/InteractionsDisplay/RzPanel1/SeverityCombo", R::NotTyped,
       "the severity of the interactions shown: it only filters the view"},
      // Patient Data
      {"3:radSmokerType/QRadioButton", R::Record, "the smoking status"},
      {"3:QDateTimeEdit", R::NotTyped, "the hidden dates started, never loaded or stored"},
      {"3:dtpSmokingCeased", R::Record, "the date ceased (an ex-smoker's)"},
      {"3:edtSmokingConsumption", R::Record, "the tobacco consumption (a smoker's)"},
      {"3:cbxSmokingConsumptionUnits", R::NotTyped, oneUnit},
      {"3:edtSmokingLifetimeIntake", R::Record, "the lifetime intake (a smoker's)"},
      {"3:cbxSmokingLifetimeIntakeUnits", R::NotTyped, oneUnit},
      {"3:radAlcoholIntakeType/QRadioButton", R::Record, "the drinking status"},
      {"3:dtpAlcoholEndDate", R::Record, "the last drank (an ex-drinker's)"},
      {"3:spnDaysAlcoholConsumed", R::Record, "the days consumed (a current drinker's)"},
      {"3:spnStandardDrinksPerDay", R::Record, "the drinks a day (a current drinker's)"},
      {"3:edtAverageDailyAlcoholIntake", R::Record, "the average daily intake (a drinker's)"},
      {"3:cbxAverageDailyAlcoholIntakeUnits", R::Record, "its units (a drinking status known)"},
      {"3:edtMaxDailyStandardDrinks", R::Record, "the maximum daily drinks (a drinker's)"},
      {"3:cbxMaxDailyStandardDrinksUnits", R::NotTyped, oneUnit},
      {"3:edtYearsAlcoholConsumed", R::Record, "the years consumed (a drinker's)"},
      {"3:cbxYearsAlcoholConsumedUnits", R::NotTyped, oneUnit},
      {"3:cbxAlcoholAbuse", R::Record, "the abuse or dependence (a drinker's)"},
      {"3:cbxCurrentExercise", R::Record, "the exercise grading"},
      {"3:cbxExerciseType", R::NamedAtOK,
       "an exercise type is kept with a time spent or a grading"},
      {"3:edtTimeSpentExercising", R::Record, "the time spent exercising"},
      {"3:cbxTimeSpentExercisingUnits", R::NotTyped, oneUnit},
      {"3:grdDrugMisuse/QTableView", R::Record, "the drugs misused", nullptr, addDrugMisused},
      {"3:grdDrugMisuse/QHeaderView", R::NotTyped, header},
      {"3:grdDrugMisuse", R::NotTyped, rows},
      {"3:pnlPregnancy/edGravida", R::Record, "the gravida (a female patient's)"},
      {"3:pnlPregnancy/edParity", R::Record, "the parity"},
      {"3:pnlPregnancy/edMiscarriages", R::Record, "the miscarriages"},
      {"3:pnlPregnancy/edTerminations", R::Record, "the terminations"},
      {"3:edSocialHistory", R::Record, "the social situation"},
      // Family History
      {"4:pnlName/QLineEdit", R::Record, "the relative's name"},
      {"4:QLineEdit", R::Record, "the relative's age"},
      {"4:QCheckBox", R::Record, "the relative's deceased state"},
      // The proband's is disabled: the record keeps none.
      {"4:TebSnomedFragmentSelectionCombo", R::NamedAtOK, "no relationship was chosen"},
      {"4:QListView", R::NotTyped, answers},
      {"4:QListWidget", R::NotTyped,
       "the relatives and their conditions: chosen from, filled by the tree's commands"},
      {"4:frGeneticDiseaseList/TebControlGrid", R::NotTyped, rows},
      {"4:frGeneticDiseaseList/frGeneticDisease/TSnomedLookupCombo", R::NamedAtOK,
       "no disease was chosen", nullptr, TypeWithoutChoosing},
      {"4:frGeneticDiseaseList/frGeneticDisease/TSnomedVT", R::NotTyped, answers},
      {"4:frGeneticDiseaseList/frGeneticDisease/QHeaderView", R::NotTyped, header},
      // A value the risk cannot take (a probability above its range, any value on a row with
      // no disease) is named with its row.
      {"4:frGeneticDiseaseList/frGeneticDisease/cbxProbability", R::NamedAtOK, riskNamed},
      {"4:frGeneticDiseaseList/frGeneticDisease/edProbability", R::NamedAtOK, riskNamed},
      {"4:frGeneticDiseaseList/frGeneticDisease/edSensitivity", R::NamedAtOK, riskNamed},
      {"4:frGeneticDiseaseList/frGeneticDisease/edGeneticAlgorithm", R::NamedAtOK, riskNamed},
      // Vitals, Alerts: their rows are made and edited in their dialogs.
      {"5:QTreeView", R::Record, "the vital signs", nullptr,
       [](TfrmEHREdit& form, QWidget&) { AddEveryVitalSign(form); }},
      {"5:QHeaderView", R::NotTyped, header},
      {"6:QTreeView", R::Record, "the alerts", nullptr,
       [](TfrmEHREdit& form, QWidget&) { AddAnAlert(form); }},
      {"6:QHeaderView", R::NotTyped, header},
      // Providers
      {"7:frPRDList/pnlMain/ebControlGrid1", R::NotTyped, rows},
      {"7:frPRDList/pnlMain/ebControlGrid1/frPRDSegment/edXCN", R::Record, "the provider", nullptr,
       providerByNumber},
      {"7:frPRDList/pnlMain/ebControlGrid1/frPRDSegment/edRoles", R::Record, "the roles", nullptr,
       tickRole},
      {"7:frPRDList/pnlMain/ebControlGrid1/frPRDSegment/edRoleStart", R::Record,
       "the role's start"},
      {"7:frPRDList/pnlMain/ebControlGrid1/frPRDSegment/edRoleEnd", R::Record, "the role's end"},
      // Referral Information
      {"8:TebSnomedSelectionCombo", R::Record, "the chief complaint", "high blood"},
      {"8:QListView", R::NotTyped, answers},
      {"8:edReferralStatus", R::Record, "the referral's status"},
      {"8:edReferralDisposition", R::Record, "the disposition"},
      {"8:edReferralPriority", R::Record, "the priority"},
      {"8:edReferralType", R::Record, "the referral's type"},
      {"8:edRefferalcategory", R::Record, "the category"},
      {"8:edReferralReason", R::Record, "the reason"},
      {"8:THL7DateEdit", R::Record, "the onset, effective and expiry dates"},
      {"8:QPlainTextEdit", R::Record, "the reason for referral"},
      {"8:QCheckBox", R::Record, "whether the patient summary is sent"},
  };
  const auto entryOf = [&](const std::string& key) -> const TSweptControl* {
    for (const TSweptControl& entry : table)
      if (entry.Key == key) return &entry;
    return nullptr;
  };
  // A record may be swept only under `Under` (the controls of a family it holds, of a row
  // added); `Look` is done on each opening (a relative selected), `Prepare` once opened (a row
  // added), and what a set changes is then told against the record as prepared.
  const struct {
    const char* Case;
    std::function<std::string()> History;
    bool Referral;
    std::function<void(TfrmEHREdit&)> Prepare = {};
    const char* Under = "";
    std::function<void(TfrmEHREdit&)> Look = {};
  } records[] = {
      {"a new patient's empty record", [] { return std::string(); }, true},
      {"a saved referral", ReferralWithDrugs, true},
      {"a new patient's record with a genetic risk row added", [] { return std::string(); }, true,
       AddARiskRow, "4:frGeneticDiseaseList/"},
      {"a saved referral with a genetic risk",
       ReferralWithARisk,
       true,
       {},
       "4:frGeneticDiseaseList/"},
      {"a saved history with a son, the son selected",
       HistoryWithSon,
       false,
       {},
       "4:",
       [](TfrmEHREdit& form) { SelectRelative(form, 1); }},
  };
  for (const auto& record : records) {
    SCOPED_TRACE(record.Case);
    const std::string history = record.History();
    // The controls of the record as it opens, each listed; then each set alone on a record
    // opened afresh.
    std::vector<std::pair<std::string, int>> instances;
    {
      TfrmEHREdit* form = Open(history, record.Referral);
      if (record.Look) record.Look(*form);
      if (record.Prepare) record.Prepare(*form);
      std::map<std::string, int> seen;
      for (const TFoundControl& found : FoundControls(*form)) {
        EXPECT_NE(entryOf(found.Key), nullptr) << "a control outside the table: " << found.Key;
        if (found.Key.starts_with(record.Under))
          instances.emplace_back(found.Key, seen[found.Key]++);
      }
      Close(form);
    }
    for (const auto& [key, instance] : instances) {
      const TSweptControl* entry = entryOf(key);
      if (!entry) continue;
      SCOPED_TRACE(key + " #" + std::to_string(instance));
      TfrmEHREdit* form = Open(history, record.Referral);
      if (record.Look) record.Look(*form);
      if (record.Prepare) record.Prepare(*form);
      QWidget* control = nullptr;
      int index = 0;
      for (const TFoundControl& found : FoundControls(*form))
        if (found.Key == key && index++ == instance) control = found.Control;
      ASSERT_NE(control, nullptr);
      form->pcEHR->setCurrentIndex(std::stoi(key));
      QCoreApplication::processEvents();
      // The boxes shown as the idle update leaves them before anyone can click.
      form->UpdateActions();
      const bool unchanged = !form->HasChanges();
      const std::vector<TEHRRecordValue> prepared = form->RecordValue();
      bool set = true;
      if (entry->Set) {
        entry->Set(*form, *control);
      } else if (entry->Choose) {
        TSnomedControl* snomed = ConceptControlOf(control);
        set = snomed && snomed->isVisible() && snomed->isEnabled();
        if (set) snomed_test::ChooseConcept(snomed, entry->Choose);
      } else {
        set = SetPlainValue(*control);
      }
      QCoreApplication::processEvents();
      if (entry->Reach == R::NotTyped) {
        // Set or not, the record is as it was: Cancel asks nothing.
        EXPECT_FALSE(unchanged && form->HasChanges()) << entry->What;
        EXPECT_FALSE(record.Prepare && form->RecordValue() != prepared) << entry->What;
        Close(form);
        continue;
      }
      if (!set) {
        // Disabled or hidden here (the enabling rules, a list with rows), or already the one
        // value it offers: nothing to type.
        auto* radio = qobject_cast<QRadioButton*>(control);
        auto* combo = qobject_cast<QComboBox*>(control);
        auto* line = qobject_cast<QLineEdit*>(control);
        EXPECT_TRUE(!control->isVisible() || !control->isEnabled() || (radio && radio->isChecked()) ||
                    (combo && combo->count() < 2) || (line && line->isReadOnly()))
            << entry->What;
        Close(form);
        continue;
      }
      const QStringList held = ValuesUnder(*form, key);
      EXPECT_TRUE(form->HasChanges()) << "Cancel asks after " << entry->What << " was set";
      if (record.Prepare) {
        EXPECT_NE(form->RecordValue(), prepared) << entry->What << " is part of the record";
      }
      // A referral goes to a provider: a new record's is chosen before OK.
      if (history.empty()) ChooseProviderByNumber(*form);
      Shown.clear();
      const std::string message = Saved(*form);
      if (message.empty()) {
        // Not kept: OK named it, and the record stays open with it.
        bool named = false;
        for (const std::string& text : Shown)
          named = named || text.find(entry->What) != std::string::npos;
        EXPECT_TRUE(entry->Reach == R::NamedAtOK && named)
            << entry->What << ": OK said " << (Shown.empty() ? "nothing" : Shown.front());
        Close(form);
        continue;
      }
      for (const std::string& text : Shown) ADD_FAILURE() << "OK said " << text;
      TfrmEHREdit* again = Open(message, record.Referral);
      if (record.Look) record.Look(*again);
      const QStringList read = ValuesUnder(*again, key);
      for (const QString& value : held)
        EXPECT_TRUE(read.contains(value))
            << entry->What << ": saved " << value.toStdString() << ", read "
            << read.join(QStringLiteral(" | ")).toStdString();
      Close(again);
    }
  }
}

}  // namespace
}  // namespace halyard

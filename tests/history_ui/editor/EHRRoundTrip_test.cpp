// What the record's pages hold reads back as it was saved: a record opened, its values set (or
// left as they opened), saved, and opened again from what was saved shows every edit control of
// its pages as it was when saved.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

#include <functional>
#include <map>
#include <string>

#include "controls_ui/HL7DateEdit.h"
#include "history/family/FamilyHistoryImpl.h"
#include "controls_ui/ebControlGrid.h"
#include "controls_ui/ebSelectionBox.h"
#include "history_ui/EHREditFixtures.h"
#include "history_ui/EHRMedicationFakes.h"
#include "history_ui/editor/FEHREdit.h"
#include "history_ui/editor/UserEditWatch.h"
#include "history_ui/family/fraFamilyHistoryV2.h"
#include "history_ui/family/fraSimpleGraphFamilyTree.h"
#include "terminology_ui/SnomedControl.h"

namespace halyard {
namespace {

class EHRRoundTrip : public ehr_test::TEHREditTest {
 protected:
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
  // The record of `history` opened and shown as the program opens it, every page looked at.
  static TfrmEHREdit* Open(const std::string& history) {
    auto* form = new TfrmEHREdit(nullptr, false);
    form->FinalMessageType = "ORU";
    form->Clock = [] { return EncodeDateTime(2024, 6, 1, 9, 30, 0, 0); };
    form->InputORUMessage = history;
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
  // children, the same in two forms built alike.
  static std::string PlaceOf(const QWidget* control, const QWidget* form) {
    std::string place;
    for (const QWidget* at = control; at && at != form; at = at->parentWidget())
      place = std::to_string(at->parentWidget()->children().indexOf(const_cast<QWidget*>(at))) +
              "/" + place;
    return place;
  }
  // Every edit control of the form's pages with its value, by page and place in the page.
  static std::map<std::string, QString> ValuesByPlace(TfrmEHREdit& form) {
    std::map<std::string, QString> values;
    for (int page = 0; page < form.pcEHR->count(); ++page) {
      QWidget* root = form.pcEHR->widget(page);
      for (const TControlValue& value : HeldValues(*root)) {
        if (!value.Control) continue;
        QString read = value.Value;
        // A grid's value is the order of its rows, by their addresses: their count here.
        if (qobject_cast<const TebControlGrid*>(value.Control.data()))
          read = QStringLiteral("rows %1").arg(read.count(QLatin1Char(' ')));
        // A picker that holds no date shows the time it was made: its day is what reads back.
        if (qobject_cast<const QDateTimeEdit*>(value.Control.data()))
          read.truncate(read.indexOf('T'));
        values[std::to_string(page) + ":" + PlaceOf(value.Control, root)] = read;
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
  static void SetEveryValue(TfrmEHREdit& form, int page) {
    form.pcEHR->setCurrentIndex(page);
    QCoreApplication::processEvents();
    for (QWidget* widget : form.pcEHR->widget(page)->findChildren<QWidget*>()) {
      if (!widget->isVisible() || !widget->isEnabled()) continue;
      // A concept is chosen from the terminology's answers, not typed.
      bool inConcept = false;
      for (QWidget* at = widget; at && !inConcept; at = at->parentWidget())
        inConcept = qobject_cast<TSnomedControl*>(at) || dynamic_cast<TebSelectionComboBase*>(at);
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
        // A date is typed as a year, which every date of the record takes.
        line->setText(qobject_cast<THL7DateEdit*>(line) ? QStringLiteral("2003")
                                                        : QStringLiteral("3"));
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
};

// Saved as it opened and opened again, each control reads as it did; the same after every value
// of the patient data page (the alcohol units and "Alcohol Abuse or Dependence" among them) was
// set to another, in a saved record and in a new patient's empty one. (A new record saved as it
// opened is not among them: its drinking, smoking and exercise are not known, which is stored as
// nothing, and nothing reads back as the page shows a history without them.)
TEST_F(EHRRoundTrip, EveryControlReadsBackWhatWasSaved) {
  ehr_test::TInstalledMedicationFakes fakes;
  const struct {
    const char* Case;
    std::function<void(TfrmEHREdit&)> Set;
    bool Empty = false;
    bool Changes = true;
    // The record opened from, when not the fixture's; what is looked at in each opening before
    // its values are read.
    std::function<std::string()> History = {};
    std::function<void(TfrmEHREdit&)> Look = {};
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
      {"every past history value set",
       [](TfrmEHREdit& form) { SetEveryValue(form, TfrmEHREdit::tsPastHistory); }},
      // The family page's controls are shared by the relatives: the son's are set and read.
      {"the son's name, age and deceased state set",
       [](TfrmEHREdit& form) { SetEveryValue(form, TfrmEHREdit::tsFamilyHistory); }, false, true,
       HistoryWithSon, [](TfrmEHREdit& form) { SelectRelative(form, 1); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    TfrmEHREdit* first = Open(c.Empty     ? std::string()
                              : c.History ? c.History()
                                          : ehr_test::FixtureHistoryORU(2));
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
    TfrmEHREdit* again = Open(message);
    if (c.Look) c.Look(*again);
    EXPECT_EQ(Differences(saved, ValuesByPlace(*again)), "");
    Close(again);
  }
}

}  // namespace
}  // namespace halyard

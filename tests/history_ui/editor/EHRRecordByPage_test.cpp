// The record's value read a page at a time, each page read again only once touched, against the
// same record with every page read now: every value of every page's controls set by the program
// (no key, no click: only the controls' own notices tell of it), then set back.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextEdit>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "controls_ui/HL7EditControls.h"
#include "controls_ui/ebControlGrid.h"
#include "history_ui/EHREditFixtures.h"
#include "history_ui/EHRMedicationFakes.h"
#include "history_ui/editor/FEHREdit.h"
#include "history_ui/HeldValues.h"
#include "history_ui/grid/fraHistoryEntry.h"
#include "history_ui/grid/fraHistoryEntryList.h"
#include "history_ui/grid/fraPastIllnessList.h"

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

}  // namespace
}  // namespace halyard

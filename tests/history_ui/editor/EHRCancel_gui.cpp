// Under Xvfb (CTest label gui): Cancel on the EHR editor asks "Cancel changes?" only when the
// person changed something: an editor opened and left as it was closes at once; one with a
// letter typed asks first (ehr-cancel-asks.png), as shutting down does.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <memory>

#include "history_ui/EHREditFixtures.h"
#include "history_ui/EHRMedicationFakes.h"
#include "history_ui/editor/FEHREdit.h"
#include "history_ui/grid/fraPastIllness.h"
#include "history_ui/grid/fraPastIllnessList.h"
#include "support/FakeLogin.h"
#include "terminology_ui/SnomedControl.h"

namespace halyard {
namespace {

class EHRCancelGui : public ehr_test::TEHREditTest {
 protected:
  // A refusal as the record raises one: a message box of the form's with OK.
  static std::unique_ptr<QDialog> MessageBoxOf(TfrmEHREdit& form) {
    return std::make_unique<QMessageBox>(QMessageBox::Warning, QStringLiteral("Prescribe"),
                                         QStringLiteral("Patient requires an address."),
                                         QMessageBox::Ok, &form);
  }
  // A dialog of the form's with a field, OK and Cancel.
  static std::unique_ptr<QDialog> DialogOf(TfrmEHREdit& form) {
    auto dialog = std::make_unique<QDialog>(&form);
    auto* layout = new QVBoxLayout(dialog.get());
    layout->addWidget(new QLineEdit(dialog.get()));
    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog.get());
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog.get(), &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog.get(), &QDialog::reject);
    layout->addWidget(buttons);
    return dialog;
  }
  // A key pressed where the focus is in the dialog, as the keyboard sends it.
  static std::function<void(QDialog&)> KeyIn(Qt::Key key) {
    return [key](QDialog& dialog) {
      QWidget* focus = dialog.focusWidget() ? dialog.focusWidget() : &dialog;
      QTest::keyClick(focus, key);
    };
  }
  // The dialog shown modally, `answer` done once it is up; closed if the answer left it open.
  static void RunInBox(std::unique_ptr<QDialog> dialog, std::function<void(QDialog&)> answer) {
    QDialog* shown = dialog.get();
    QTimer::singleShot(0, shown, [shown, answer] {
      ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
      answer(*shown);
      if (shown->isVisible()) {
        ADD_FAILURE() << "the answer closes the dialog";
        shown->reject();
      }
    });
    shown->exec();
  }
  TfrmEHREdit* OpenEditor() {
    auto* form = new TfrmEHREdit(nullptr, false);
    form->FinalMessageType = "ORU";
    form->InputORUMessage = ehr_test::FixtureHistoryORU(3);
    EXPECT_FALSE(form->Execute());
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
    return form;
  }
  // Answers every question box with `answer`, saving the first as a picture, and counts them.
  void AnswerQuestions(QMessageBox::StandardButton answer = QMessageBox::No) {
    auto* watch = new QTimer;
    watch->setInterval(20);
    QObject::connect(watch, &QTimer::timeout, watch, [this, answer] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      // A box without the answer is the test's own, answered by the test.
      if (!box || !box->isVisible() || !box->button(answer)) return;
      Questions.push_back(box->text().toStdString());
      if (Questions.size() == 1) box->grab().save(QStringLiteral(HALYARD_SCREENSHOT_DIR "/ehr-cancel-asks.png"));
      box->button(answer)->click();
    });
    watch->start();
    FWatch.reset(watch);
  }
  // Whether the editor closed and was deleted within five seconds.
  static bool ClosesAndGoes(const QPointer<TfrmEHREdit>& form) {
    return QTest::qWaitFor(
        [&] {
          QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
          return form.isNull();
        },
        5000);
  }
  // The user acting may prescribe.
  void LogInAPrescriber() {
    RunningTestFramework().FSecurity = MakeRef<TFakeLogin>(ehr_test::JaneCitizenRights(true));
  }
  std::vector<std::string> Questions;
  std::unique_ptr<QTimer> FWatch;
};

TEST_F(EHRCancelGui, AnUnchangedEditorClosesWithoutAQuestionAndAChangedOneAsks) {
  ehr_test::TInstalledMedicationFakes fakes;
  AnswerQuestions();
  // Opened, its pages looked at, cancelled: nothing to lose.
  QPointer<TfrmEHREdit> unchanged(OpenEditor());
  for (int page = 0; page < unchanged->pcEHR->count(); ++page)
    if (unchanged->pcEHR->isTabEnabled(page)) unchanged->pcEHR->setCurrentIndex(page);
  EXPECT_FALSE(unchanged->HasChanges());
  EXPECT_TRUE(TfrmEHREdit::ConfirmLosingOpenChanges(nullptr)) << "nothing to lose, no question";
  unchanged->actCancel->trigger();
  EXPECT_TRUE(Questions.empty());
  ASSERT_TRUE(ClosesAndGoes(unchanged)) << "the editor closed and went";

  // A letter typed into an illness: cancelling asks, and No keeps the editor.
  QPointer<TfrmEHREdit> changed(OpenEditor());
  ASSERT_FALSE(changed.isNull());
  changed->pcEHR->setCurrentIndex(TfrmEHREdit::tsPastHistory);
  auto* row = dynamic_cast<TebPastIllnessPanel*>(changed->frPMH->Row(0));
  ASSERT_NE(row, nullptr);
  auto* illness = qobject_cast<QLineEdit*>(row->Frame()->edSMCode->InnerWidget());
  ASSERT_NE(illness, nullptr);
  QTest::keyClick(illness, Qt::Key_S);
  EXPECT_TRUE(changed->HasChanges());
  changed->actCancel->trigger();
  ASSERT_EQ(Questions.size(), 1u);
  EXPECT_EQ(Questions[0], kEHRCancelChanges);
  EXPECT_TRUE(changed->isVisible()) << "No keeps the editor";
  // Shutting down asks about the editor with changes; No keeps it.
  EXPECT_FALSE(TfrmEHREdit::ConfirmLosingOpenChanges(nullptr));
  ASSERT_EQ(Questions.size(), 2u);
  EXPECT_NE(Questions[1].find("has changes that are not saved. Shut down and lose them?"),
            std::string::npos)
      << Questions[1];
  // The close button asks as Cancel does; Yes lets the editor go.
  FWatch.reset();
  AnswerQuestions(QMessageBox::Yes);
  changed->close();
  EXPECT_EQ(Questions.size(), 3u);
  EXPECT_FALSE(changed && changed->isVisible());
  FWatch.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Cancel, Escape and the title bar's close button leave the record alike: with a change made
// (a letter typed, or a prescription sent from the record), each asks "Cancel changes?"; No keeps
// the editor with what was typed, Yes closes it without sending the record.
TEST_F(EHRCancelGui, EveryWayOutAsksAboutChangesAndYesLeavesWithoutSending) {
  ehr_test::TInstalledMedicationFakes fakes;
  LogInAPrescriber();
  const struct {
    const char* Way;
    std::function<void(TfrmEHREdit&)> Leave;
  } ways[] = {
      {"Cancel", [](TfrmEHREdit& form) { form.actCancel->trigger(); }},
      {"Escape", [](TfrmEHREdit& form) { QTest::keyClick(&form, Qt::Key_Escape); }},
      {"close button", [](TfrmEHREdit& form) { form.close(); }},
  };
  const struct {
    const char* Change;
    std::function<void(TfrmEHREdit&, ehr_test::TInstalledMedicationFakes&)> Make;
  } changes[] = {
      {"a letter typed",
       [](TfrmEHREdit& form, ehr_test::TInstalledMedicationFakes&) {
         form.pcEHR->setCurrentIndex(TfrmEHREdit::tsPastHistory);
         auto* row = dynamic_cast<TebPastIllnessPanel*>(form.frPMH->Row(0));
         ASSERT_NE(row, nullptr);
         auto* illness = qobject_cast<QLineEdit*>(row->Frame()->edSMCode->InnerWidget());
         ASSERT_NE(illness, nullptr);
         QTest::keyClick(illness, Qt::Key_S);
       }},
      {"a prescription sent",
       [](TfrmEHREdit& form, ehr_test::TInstalledMedicationFakes& installed) {
         ASSERT_NE(form.Medications(), nullptr);
         installed.Prescribing->Manager->Prescribed = ehr_test::FakeItem("Amoxil 500 mg");
         installed.Current().Callbacks.WritePrescription(nullptr, TPrescriptionStatusType::pstNew);
         form.UpdateActions();
       }},
  };
  for (const auto& way : ways) {
    for (const auto& change : changes) {
      if (HasFatalFailure()) return;
      for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        SCOPED_TRACE(std::string(way.Way) + ", " + change.Change +
                     (answer == QMessageBox::Yes ? ", Yes" : ", No"));
        Questions.clear();
        AnswerQuestions(answer);
        QPointer<TfrmEHREdit> form(OpenEditor());
        ASSERT_FALSE(form.isNull());
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        std::vector<std::string> saved;
        form->CallBackOnSave = [&](const std::string& text) { saved.push_back(text); };
        change.Make(*form, fakes);
        ASSERT_TRUE(form->HasChanges());
        way.Leave(*form);
        EXPECT_EQ(Questions, std::vector<std::string>{kEHRCancelChanges});
        EXPECT_TRUE(saved.empty()) << "leaving sends nothing";
        if (answer == QMessageBox::No) {
          EXPECT_TRUE(form->isVisible()) << "No keeps the editor";
          FWatch.reset();
          AnswerQuestions(QMessageBox::Yes);
          form->actCancel->trigger();
        }
        EXPECT_TRUE(ClosesAndGoes(form)) << "the editor closed and went";
        EXPECT_TRUE(saved.empty());
        FWatch.reset();
      }
    }
  }
}

// "Cancel changes?" only after a change: a click on a disabled button changes nothing, whichever
// way the record is left, nor does a view of its lists (Expand, Collapse), while a letter typed
// asks on every way out.
TEST_F(EHRCancelGui, AClickOnADisabledButtonIsNoChange) {
  ehr_test::TInstalledMedicationFakes fakes;
  const std::string shutdown = "Shut down and lose them?";
  const struct {
    const char* Way;
    std::function<void(TfrmEHREdit&)> Leave;
    std::string Question;  // what is asked when there is a change, in part
  } ways[] = {
      {"Cancel", [](TfrmEHREdit& form) { form.actCancel->trigger(); }, kEHRCancelChanges},
      {"Escape", [](TfrmEHREdit& form) { QTest::keyClick(&form, Qt::Key_Escape); },
       kEHRCancelChanges},
      {"close button", [](TfrmEHREdit& form) { form.close(); }, kEHRCancelChanges},
      {"shutdown",
       [](TfrmEHREdit& form) {
         EXPECT_TRUE(TfrmEHREdit::ConfirmLosingOpenChanges(nullptr));
         form.close();
       },
       shutdown},
  };
  // The disabled buttons of the first page that has some, clicked through the window system as a
  // mouse does.
  const auto clickDisabledButtons = [](TfrmEHREdit& form) {
    int clicked = 0;
    for (int page = 0; page < form.pcEHR->count() && clicked == 0; ++page) {
      if (!form.pcEHR->isTabEnabled(page)) continue;
      form.pcEHR->setCurrentIndex(page);
      for (QAbstractButton* button : form.pcEHR->currentWidget()->findChildren<QAbstractButton*>())
        if (button->isVisible() && !button->isEnabled()) {
          QTest::mouseClick(button, Qt::LeftButton);
          ++clicked;
        }
    }
    ASSERT_GT(clicked, 0) << "a page of the record has a disabled button";
  };
  const struct {
    const char* Change;
    std::function<void(TfrmEHREdit&)> Make;
    bool Asks;
  } changes[] = {
      {"nothing done", [](TfrmEHREdit&) {}, false},
      {"a disabled button clicked", clickDisabledButtons, false},
      // A view of the lists, which changes nothing in the record.
      {"Expand and Collapse clicked",
       [](TfrmEHREdit& form) {
         form.pcEHR->setCurrentIndex(TfrmEHREdit::tsPastHistory);
         int clicked = 0;
         for (QToolButton* button : form.pcEHR->currentWidget()->findChildren<QToolButton*>()) {
           const QString text = button->text();
           if (button->isVisible() && button->isEnabled() &&
               (text == QStringLiteral("Expand") || text == QStringLiteral("Collapse"))) {
             QTest::mouseClick(button, Qt::LeftButton);
             ++clicked;
           }
         }
         ASSERT_GT(clicked, 0) << "the history's lists have Expand and Collapse";
       },
       false},
      // A box the record raises (a refusal) answered by each key and button: no change.
      {"a box answered with OK clicked",
       [](TfrmEHREdit& form) {
         RunInBox(MessageBoxOf(form), [](QDialog& box) {
           QTest::mouseClick(static_cast<QMessageBox&>(box).button(QMessageBox::Ok),
                             Qt::LeftButton);
         });
       },
       false},
      {"a box answered with Return",
       [](TfrmEHREdit& form) { RunInBox(MessageBoxOf(form), KeyIn(Qt::Key_Return)); }, false},
      {"a box answered with Space on OK",
       [](TfrmEHREdit& form) {
         RunInBox(MessageBoxOf(form), [](QDialog& box) {
           QTest::keyClick(static_cast<QMessageBox&>(box).button(QMessageBox::Ok), Qt::Key_Space);
         });
       },
       false},
      {"a box answered with Escape",
       [](TfrmEHREdit& form) { RunInBox(MessageBoxOf(form), KeyIn(Qt::Key_Escape)); }, false},
      // A dialog of the record's with a field: a letter typed reaches the record only by OK.
      {"a dialog's report closed with OK",
       [](TfrmEHREdit& form) {
         RunInBox(DialogOf(form), [](QDialog& dialog) {
           QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                             Qt::LeftButton);
         });
       },
       false},
      {"a letter typed in a dialog, then Escape",
       [](TfrmEHREdit& form) {
         RunInBox(DialogOf(form), [](QDialog& dialog) {
           QTest::keyClick(dialog.findChild<QLineEdit*>(), Qt::Key_S);
           QTest::keyClick(dialog.findChild<QLineEdit*>(), Qt::Key_Escape);
         });
       },
       false},
      {"a letter typed in a dialog, then OK",
       [](TfrmEHREdit& form) {
         RunInBox(DialogOf(form), [](QDialog& dialog) {
           QTest::keyClick(dialog.findChild<QLineEdit*>(), Qt::Key_S);
           QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                             Qt::LeftButton);
         });
       },
       true},
      {"a letter typed",
       [](TfrmEHREdit& form) {
         form.pcEHR->setCurrentIndex(TfrmEHREdit::tsPastHistory);
         auto* row = dynamic_cast<TebPastIllnessPanel*>(form.frPMH->Row(0));
         ASSERT_NE(row, nullptr);
         auto* illness = qobject_cast<QLineEdit*>(row->Frame()->edSMCode->InnerWidget());
         ASSERT_NE(illness, nullptr);
         QTest::keyClick(illness, Qt::Key_S);
       },
       true},
  };
  for (const auto& way : ways) {
    for (const auto& change : changes) {
      if (HasFatalFailure()) return;
      SCOPED_TRACE(std::string(way.Way) + ", " + change.Change);
      Questions.clear();
      AnswerQuestions(QMessageBox::Yes);
      QPointer<TfrmEHREdit> form(OpenEditor());
      ASSERT_FALSE(form.isNull());
      form->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(form));
      change.Make(*form);
      EXPECT_EQ(form->HasChanges(), change.Asks);
      way.Leave(*form);
      if (change.Asks) {
        ASSERT_EQ(Questions.size(), 1u);
        EXPECT_NE(Questions[0].find(way.Question), std::string::npos) << Questions[0];
      } else {
        EXPECT_TRUE(Questions.empty()) << Questions.front();
      }
      EXPECT_TRUE(ClosesAndGoes(form)) << "the editor closed and went";
      FWatch.reset();
    }
  }
}

}  // namespace
}  // namespace halyard

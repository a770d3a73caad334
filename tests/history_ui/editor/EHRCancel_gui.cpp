// Under Xvfb (CTest label gui): Cancel on the EHR editor asks "Cancel changes?" only when the
// person changed something: an editor opened and left as it was closes at once; one with a
// letter typed asks first (ehr-cancel-asks.png), as shutting down does.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

#include <functional>
#include <memory>
#include <optional>

#include "controls_ui/HL7DateEdit.h"
#include "controls_ui/ebControlGrid.h"
#include "core/ApplicationEnd.h"
#include "core/StringList.h"
#include "history/family/FamilyHistoryImpl.h"
#include "history_ui/EHREditFixtures.h"
#include "history_ui/EHRMedicationFakes.h"
#include "history_ui/editor/FEHREdit.h"
#include "history_ui/family/fraFamilyHistoryV2.h"
#include "history_ui/family/fraSimpleGraphFamilyTree.h"
#include "history_ui/grid/fraHistoryEntry.h"
#include "history_ui/grid/fraPastIllness.h"
#include "history_ui/grid/fraPastIllnessList.h"
#include "history_ui/pages/AllergyInteractionsIntf.h"
#include "history_ui/pages/fraAllergyList.h"
#include "hl7client/handlers/DREFHandler.h"
#include "htmlview_ui/HTMLView.h"
#include "medication_ui/EHRMedicationSeams.h"
#include "medication_ui/UInteractionsDisplay.h"
#include "medication_ui/fraMedication.h"
#include "medication_ui/fraMedicationList.h"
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
      if (Questions.size() == 1)
        box->grab().save(QStringLiteral(HALYARD_SCREENSHOT_DIR "/ehr-cancel-asks.png"));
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
  // Escape pressed in the pop-up (a menu, a calendar, a completer's list) that `open` brings
  // up, once it is up, also while `open` waits in the pop-up's own loop; whether one came.
  static bool EscapedPopUp(const std::function<void()>& open) {
    bool seen = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&seen] {
      QWidget* popup = QApplication::activePopupWidget();
      if (!popup || !popup->isVisible()) return;
      seen = true;
      QTest::keyClick(popup->focusWidget() ? popup->focusWidget() : popup, Qt::Key_Escape);
    });
    poll.start();
    open();
    const bool closed =
        QTest::qWaitFor([&] { return seen && !QApplication::activePopupWidget(); }, 3000);
    return seen && closed;
  }
  // A right click at `at` in `widget`, through the window as the mouse makes it, so that the
  // window system's context menu event follows.
  static void RightClick(QWidget& widget, QPoint at) {
    QTest::mouseClick(widget.window()->windowHandle(), Qt::RightButton, {},
                      widget.mapTo(widget.window(), at));
  }
  // Each enabled page of the record in turn, made the current one and laid out.
  static void ForEachPage(TfrmEHREdit& form, const std::function<void(QWidget& page)>& visit) {
    for (int page = 0; page < form.pcEHR->count(); ++page) {
      if (!form.pcEHR->isTabEnabled(page) || !form.pcEHR->isTabVisible(page)) continue;
      form.pcEHR->setCurrentIndex(page);
      QCoreApplication::processEvents();
      visit(*form.pcEHR->currentWidget());
    }
  }
  // On each page, each shown and enabled control that `target` gives something to open by (null:
  // nothing), opened by `open` and its pop-up closed with Escape: how many pop-ups came.
  static int PopUpsEscaped(TfrmEHREdit& form, const std::function<QWidget*(QWidget&)>& target,
                           const std::function<void(QWidget&)>& open) {
    int came = 0;
    ForEachPage(form, [&](QWidget& page) {
      for (QWidget* widget : page.findChildren<QWidget*>()) {
        if (!widget->isVisible() || !widget->isEnabled()) continue;
        if (QWidget* by = target(*widget))
          if (EscapedPopUp([&] { open(*by); })) ++came;
      }
    });
    return came;
  }
  // The allergy list's interactions pop-up, raised as the interaction check raises it and
  // rolled up; null when it did not come.
  static TQDHtmlPopUp* RaiseInteractionPopUp(TfrmEHREdit& form) {
    form.pcEHR->setCurrentIndex(TfrmEHREdit::tsAllergies);
    auto* display = dynamic_cast<TInteractionsDisplay*>(form.Allergies->InteractionsDisplay);
    if (!display) return nullptr;
    TStringList lines;
    lines.Add("<p align=\"left\"><b>Penicillin allergy</b>: Amoxil 500 mg capsules</p>");
    const QPoint at = display->mapToGlobal(QPoint(display->width() / 2, 0));
    display->PopUpMessage(lines, at.x(), at.y());
    TQDHtmlPopUp* popUp = display->InteractionPopUp();
    if (!popUp || !QTest::qWaitFor([&] { return popUp->isVisible() && !popUp->RollingUp(); }, 5000))
      return nullptr;
    return popUp;
  }
  // The tool bar button of `action` in `list`, clicked as a mouse does.
  static void ClickTool(QWidget& list, QAction* action) {
    for (QToolBar* bar : list.findChildren<QToolBar*>())
      if (QWidget* button = bar->widgetForAction(action)) {
        ASSERT_TRUE(button->isVisible() && button->isEnabled()) << action->text().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        return;
      }
    FAIL() << "no button for " << action->text().toStdString();
  }
  // The first illness's field, where the person types.
  static QLineEdit* IllnessField(TfrmEHREdit& form) {
    form.pcEHR->setCurrentIndex(TfrmEHREdit::tsPastHistory);
    auto* row = dynamic_cast<TebPastIllnessPanel*>(form.frPMH->Row(0));
    return row ? qobject_cast<QLineEdit*>(row->Frame()->edSMCode->InnerWidget()) : nullptr;
  }
  // What a person does to the record, and whether the record then holds a change: the looks,
  // the boxes and dialogs answered, the pop-ups closed, the values typed back, and the edits.
  struct TChange {
    const char* Change;
    std::function<void(TfrmEHREdit&)> Make;
    bool Asks;
  };
  static std::vector<TChange> ChangeTable() {
    // The disabled buttons of the first page that has some, clicked through the window system as a
    // mouse does.
    const auto clickDisabledButtons = [](TfrmEHREdit& form) {
      int clicked = 0;
      for (int page = 0; page < form.pcEHR->count() && clicked == 0; ++page) {
        if (!form.pcEHR->isTabEnabled(page)) continue;
        form.pcEHR->setCurrentIndex(page);
        for (QAbstractButton* button :
             form.pcEHR->currentWidget()->findChildren<QAbstractButton*>())
          if (button->isVisible() && !button->isEnabled()) {
            QTest::mouseClick(button, Qt::LeftButton);
            ++clicked;
          }
      }
      ASSERT_GT(clicked, 0) << "a page of the record has a disabled button";
    };
    return {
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
        // A dialog with a field that holds nothing of the record: what is typed there changes
        // nothing, closed either way. The record's own dialogs (a vital sign's, an alert's, a
        // relative's condition) change it by what they write into it.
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
         false},
        {"each list's context menu closed with Escape, by the mouse",
         [](TfrmEHREdit& form) {
           // A list's own menu comes where a row is: not every list has one there.
           const int menus = PopUpsEscaped(
               form,
               [](QWidget& widget) -> QWidget* {
                 const Qt::ContextMenuPolicy policy = widget.contextMenuPolicy();
                 return policy == Qt::CustomContextMenu ||
                                (policy == Qt::ActionsContextMenu && !widget.actions().isEmpty())
                            ? &widget
                            : nullptr;
               },
               [](QWidget& widget) { RightClick(widget, QPoint(8, 8)); });
           EXPECT_GT(menus, 0) << "the record's lists have context menus";
         },
         false},
        {"a text's context menu closed with Escape",
         [](TfrmEHREdit& form) {
           QLineEdit* illness = IllnessField(form);
           ASSERT_NE(illness, nullptr);
           EXPECT_TRUE(EscapedPopUp([illness] { RightClick(*illness, illness->rect().center()); }));
         },
         false},
        {"each date's calendar closed with Escape",
         [](TfrmEHREdit& form) {
           const int calendars = PopUpsEscaped(
               form,
               [](QWidget& widget) -> QWidget* {
                 // The calendar button the date holds.
                 if (!qobject_cast<THL7DateEdit*>(&widget)) return nullptr;
                 for (QToolButton* tool : widget.findChildren<QToolButton*>())
                   if (tool->isVisible()) return tool;
                 return nullptr;
               },
               [](QWidget& button) { QTest::mouseClick(&button, Qt::LeftButton); });
           EXPECT_GT(calendars, 0) << "the record has dates with calendars";
         },
         false},
        {"the interaction pop-up closed by its close button",
         [](TfrmEHREdit& form) {
           QPointer<TQDHtmlPopUp> popUp = RaiseInteractionPopUp(form);
           ASSERT_FALSE(popUp.isNull());
           QTest::mouseClick(popUp->CloseButton(), Qt::LeftButton);
           EXPECT_TRUE(
               QTest::qWaitFor([&] { return popUp.isNull() || !popUp->isVisible(); }, 3000));
         },
         false},
        {"the interaction pop-up closed by its \"Press here to close.\" link",
         [](TfrmEHREdit& form) {
           QPointer<TQDHtmlPopUp> popUp = RaiseInteractionPopUp(form);
           ASSERT_FALSE(popUp.isNull());
           // The link found as a person finds it, by the pointing hand over it, near the foot.
           QWidget* text = popUp->View()->viewport();
           std::optional<QPoint> link;
           for (int y = text->height() - 4; y > text->height() / 2 && !link; y -= 3)
             for (int x = 4; x < text->width() - 4 && !link; x += 3) {
               QTest::mouseMove(text, QPoint(x, y));
               if (text->cursor().shape() == Qt::PointingHandCursor) link = QPoint(x, y);
             }
           ASSERT_TRUE(link.has_value()) << "the link in the pop-up";
           QTest::mouseClick(text, Qt::LeftButton, {}, *link);
           EXPECT_TRUE(
               QTest::qWaitFor([&] { return popUp.isNull() || !popUp->isVisible(); }, 3000));
         },
         false},
        {"a click in the interaction pop-up's text, then Escape",
         [](TfrmEHREdit& form) {
           QPointer<TQDHtmlPopUp> popUp = RaiseInteractionPopUp(form);
           ASSERT_FALSE(popUp.isNull());
           QTest::mouseClick(popUp->View()->viewport(), Qt::LeftButton, {}, QPoint(12, 8));
           QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &form,
                           Qt::Key_Escape);
           EXPECT_TRUE(
               QTest::qWaitFor([&] { return popUp.isNull() || !popUp->isVisible(); }, 3000));
           EXPECT_TRUE(form.isVisible()) << "Escape closed the pop-up, not the record";
         },
         false},
        {"a completer's list closed with Escape, the letters rubbed out",
         [](TfrmEHREdit& form) {
           QLineEdit* illness = IllnessField(form);
           ASSERT_NE(illness, nullptr);
           illness->setFocus();
           illness->end(false);
           const QString before = illness->text();
           QTest::keyClicks(illness, QStringLiteral("as"));
           // The terms come as the terminology answers, in a list or a window of their own; Escape
           // closes what came.
           QWidget* terms = nullptr;
           const bool came = QTest::qWaitFor(
               [&] {
                 terms = QApplication::activePopupWidget();
                 for (QWidget* top : QApplication::topLevelWidgets())
                   if (!terms && top != &form && top->isVisible() && qobject_cast<QDialog*>(top))
                     terms = top;
                 return terms != nullptr;
               },
               1000);
           if (came && terms) {
             QTest::keyClick(terms->focusWidget() ? terms->focusWidget() : terms, Qt::Key_Escape);
             EXPECT_FALSE(terms->isVisible()) << "Escape closed the terms";
           }
           QTest::keyClick(illness, Qt::Key_Backspace);
           QTest::keyClick(illness, Qt::Key_Backspace);
           EXPECT_EQ(illness->text(), before) << "typed back";
         },
         false},
        {"a row added, then deleted",
         [](TfrmEHREdit& form) {
           form.pcEHR->setCurrentIndex(TfrmEHREdit::tsPastHistory);
           const int rows = form.frPMH->Count();
           ClickTool(*form.frPMH, form.frPMH->actADD);
           ASSERT_EQ(form.frPMH->Count(), rows + 1);
           form.frPMH->ebControlGrid1->SetItemIndex(rows);
           ClickTool(*form.frPMH, form.frPMH->actDelete);
           ASSERT_EQ(form.frPMH->Count(), rows);
           QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
         },
         false},
        {"a letter typed, then rubbed out",
         [](TfrmEHREdit& form) {
           form.pcEHR->setCurrentIndex(TfrmEHREdit::tsPatientData);
           QPlainTextEdit* notes = nullptr;
           for (QPlainTextEdit* text : form.pcEHR->currentWidget()->findChildren<QPlainTextEdit*>())
             if (!notes && text->isVisible() && !text->isReadOnly()) notes = text;
           ASSERT_NE(notes, nullptr) << "the patient data have a text";
           const QString before = notes->toPlainText();
           notes->setFocus();
           notes->moveCursor(QTextCursor::End);
           QTest::keyClick(notes, Qt::Key_S);
           EXPECT_NE(notes->toPlainText(), before);
           QTest::keyClick(notes, Qt::Key_Backspace);
           EXPECT_EQ(notes->toPlainText(), before) << "typed back";
         },
         false},
        {"a letter typed",
         [](TfrmEHREdit& form) {
           QLineEdit* illness = IllnessField(form);
           ASSERT_NE(illness, nullptr);
           QTest::keyClick(illness, Qt::Key_S);
         },
         true},
        {"a row added",
         [](TfrmEHREdit& form) {
           form.pcEHR->setCurrentIndex(TfrmEHREdit::tsPastHistory);
           ClickTool(*form.frPMH, form.frPMH->actADD);
         },
         true},
        {"an allergy added",
         [](TfrmEHREdit& form) {
           ASSERT_TRUE(form.pcEHR->isTabEnabled(TfrmEHREdit::tsAllergies));
           form.pcEHR->setCurrentIndex(TfrmEHREdit::tsAllergies);
           ASSERT_TRUE(form.Allergies->isVisible());
           ASSERT_TRUE(form.Allergies->actADD->isEnabled());
           ClickTool(*form.Allergies, form.Allergies->actADD);
         },
         true},
        {"a medication added by the Insert key",
         [](TfrmEHREdit& form) {
           form.pcEHR->setCurrentIndex(TfrmEHREdit::tsMedications);
           form.SetLastActiveEditingPane(5);
           QTest::keyClick(&form, Qt::Key_Insert);
         },
         true},
    };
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
  EXPECT_FALSE(TfrmEHREdit::AnyOpenChanges()) << "nothing for the upgrade's changeover to wait for";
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
  EXPECT_TRUE(TfrmEHREdit::AnyOpenChanges()) << "the upgrade's changeover waits";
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

// A Yes to "Shut down and lose them?" holds only for a road that ended. Two records with changes,
// Yes to the first and No to the second: nothing ends, and Cancel on the first asks again. Yes
// to both on a road that still did not end (a restart whose new copy did not start, a changeover
// that raised, another start's wait that ran out): Cancel asks again. Once the program ends, each
// closes unasked.
TEST_F(EHRCancelGui, AYesHoldsOnlyForTheRoadThatEnded) {
  ehr_test::TInstalledMedicationFakes fakes;
  struct TClearEnding {
    ~TClearEnding() { ClearApplicationEnding(); }
  } clear;
  std::vector<QPointer<TfrmEHREdit>> forms;
  struct TCloseLeft {
    std::vector<QPointer<TfrmEHREdit>>& Forms;
    ~TCloseLeft() {
      for (const QPointer<TfrmEHREdit>& form : Forms) delete form.data();
    }
  } closeLeft{forms};
  // Two patients: a second editor of the same patient is refused.
  for (const bool other : {false, true}) {
    TEHREditContent content = ehr_test::FixtureContent(3);
    if (other) content.PID = ehr_test::FixturePID("PID|1||78^^^^MR||Other^John||19700101|M");
    THL7EditingModel model;
    const std::string oru = BuildEHRHistoryResult(model, content);
    auto* form = new TfrmEHREdit(nullptr, false);
    form->FinalMessageType = "ORU";
    form->InputORUMessage = oru;
    EXPECT_FALSE(form->Execute());
    forms.emplace_back(form);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    QLineEdit* illness = IllnessField(*forms.back());
    ASSERT_NE(illness, nullptr);
    QTest::keyClick(illness, Qt::Key_S);
    ASSERT_TRUE(forms.back()->HasChanges());
  }
  // Each question answered in turn from `answers`.
  std::vector<QMessageBox::StandardButton> answers;
  QTimer watch;
  watch.setInterval(20);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || answers.empty()) return;
    Questions.push_back(box->text().toStdString());
    const QMessageBox::StandardButton answer = answers.front();
    answers.erase(answers.begin());
    box->button(answer)->click();
  });
  watch.start();
  const std::string shutdown = "Shut down and lose them?";
  answers = {QMessageBox::Yes, QMessageBox::No};
  EXPECT_FALSE(TfrmEHREdit::ConfirmLosingOpenChanges(nullptr)) << "the second record kept";
  ASSERT_EQ(Questions.size(), 2u);
  EXPECT_NE(Questions[1].find(shutdown), std::string::npos) << Questions[1];
  for (const char* road : {"a later record answered No", "a road that did not end"}) {
    SCOPED_TRACE(road);
    if (std::string(road) != "a later record answered No") {
      answers = {QMessageBox::Yes, QMessageBox::Yes};
      Questions.clear();
      EXPECT_TRUE(TfrmEHREdit::ConfirmLosingOpenChanges(nullptr));
      EXPECT_EQ(Questions.size(), 2u);
    }
    Questions.clear();
    answers = {QMessageBox::No};
    forms[0]->actCancel->trigger();
    EXPECT_EQ(Questions, std::vector<std::string>{kEHRCancelChanges}) << "Cancel asks again";
    EXPECT_TRUE(forms[0]->isVisible()) << "No keeps the record";
  }
  // The program ends: the records go unasked.
  MarkApplicationEnding();
  Questions.clear();
  for (const QPointer<TfrmEHREdit>& form : forms) {
    form->actCancel->trigger();
    EXPECT_TRUE(ClosesAndGoes(form));
  }
  EXPECT_TRUE(Questions.empty());
}

// Another start asking the program to stop waits for the person's answer only so long: a
// question over the changed record left unanswered is answered No when the time is up (the
// record and the program stay), and so is one asked after that; with nothing changed, nothing
// is asked and the answer is Yes at once.
TEST_F(EHRCancelGui, AShutdownQuestionLeftUnansweredIsAnsweredNoInTime) {
  ehr_test::TInstalledMedicationFakes fakes;
  QPointer<TfrmEHREdit> form(OpenEditor());
  ASSERT_FALSE(form.isNull());
  EXPECT_TRUE(AskWithin(50, [] { return TfrmEHREdit::ConfirmLosingOpenChanges(nullptr); }));
  QLineEdit* illness = IllnessField(*form);
  ASSERT_NE(illness, nullptr);
  QTest::keyClick(illness, Qt::Key_S);
  ASSERT_TRUE(form->HasChanges());
  int asked = 0;
  const auto ask = [&] {
    ++asked;
    return TfrmEHREdit::ConfirmLosingOpenChanges(nullptr);
  };
  EXPECT_FALSE(AskWithin(200, ask)) << "unanswered counts as No";
  // Past the time, a question asked after the first is answered No too.
  EXPECT_FALSE(AskWithin(0, [&] {
    const bool first = ask();
    return ask() || first;
  }));
  EXPECT_EQ(asked, 3);
  EXPECT_TRUE(form->isVisible()) << "the record stays";
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "no question left up";
  AnswerQuestions(QMessageBox::Yes);
  form->close();
  FWatch.reset();
  ASSERT_TRUE(ClosesAndGoes(form));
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

// "Cancel changes?" only when what the record holds changed, whichever way it is left: a click on
// a disabled button, a view of its lists (Expand, Collapse), each list's context menu and each
// date's calendar closed with Escape, a completer's list closed, a box answered change nothing;
// a letter typed, a row, an allergy or a medication added ask. A row added then deleted, or a
// letter typed then rubbed out, leave the record as it was.
TEST_F(EHRCancelGui, AskedOnlyWhenWhatTheRecordHoldsChanged) {
  ehr_test::TInstalledMedicationFakes fakes;
  // The allergies and medications pages open for a user who may view the drug database.
  ehr_test::LogInDrugDatabaseViewer();
  // The allergy list's interactions shown as the program shows them, in the drug database's
  // display with its pop-ups.
  SetInteractionsDisplayFactory(
      [](QWidget* parent) -> IInteractionsDisplay* { return new TInteractionsDisplay(parent); });
  struct TDefaultDisplay {
    ~TDefaultDisplay() { SetInteractionsDisplayFactory({}); }
  } restore;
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
      // Answered Yes, the program ends: the record closes without asking again.
      {"shutdown",
       [](TfrmEHREdit& form) {
         EXPECT_TRUE(TfrmEHREdit::ConfirmLosingOpenChanges(nullptr));
         MarkApplicationEnding();
         form.close();
         ClearApplicationEnding();
       },
       shutdown},
  };
  const std::vector<TChange> changes = ChangeTable();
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

// The record as a person saved it: the fixture's history (`count` times over) with a son of 40
// beside the proband and `medications` (FixtureMedication groups), as the referral the record is
// opened from.
TRef<IMESSAGE_REF> SavedRecord(const std::string& medications, TRef<IREFAccess>& access,
                               int count = 1) {
  TEHREditContent content = ehr_test::FixtureContent(count);
  TRef<IPRD> provider;
  THL7ComboBase::SegmentFromString("PRD", "PRD|RT|Smith^John^^^Dr|||||0499999B", provider);
  content.Providers = {provider};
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
  access = CreateREFAccess(BuildEHRHistoryReferral(model, content) + medications);
  return access->GetREF();
}

class EHRCancelRecordGui : public EHRCancelGui {
 protected:
  void SetUp() override {
    EHRCancelGui::SetUp();
    // The allergies and medications pages open for a user who may view the drug database.
    ehr_test::LogInDrugDatabaseViewer();
  }
  // The saved record opened as the main window opens it, shown and active.
  TfrmEHREdit* OpenRecord(const std::string& medications, int historyCount = 1) {
    auto* form = new TfrmEHREdit(nullptr, false);
    form->FinalMessageType = "REF";
    form->REFMessageToLoad = SavedRecord(medications, FAccess, historyCount);
    EXPECT_FALSE(form->Execute());
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
    form->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form));
    return form;
  }
  // The page's tab clicked as the mouse does.
  static void ClickPage(TfrmEHREdit& form, int page) {
    QTabBar* tabs = form.pcEHR->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
    ASSERT_EQ(form.pcEHR->currentIndex(), page);
  }
  // The relative's row of the family page's list clicked.
  static void ClickRelative(TfrmEHREdit& form, int row) {
    QListWidget* relatives = form.frFamilyHistoryV2->fraFamilyTree->Relatives();
    ASSERT_LT(row, relatives->count());
    QTest::mouseClick(relatives->viewport(), Qt::LeftButton, {},
                      relatives->visualItemRect(relatives->item(row)).center());
  }
  // Leaves by Cancel; the questions asked meanwhile.
  std::vector<std::string> CancelledAsking(TfrmEHREdit& form) {
    Questions.clear();
    AnswerQuestions(QMessageBox::Yes);
    form.actCancel->trigger();
    FWatch.reset();
    return Questions;
  }
  TRef<IREFAccess> FAccess;
};

// The family page shows one relative at a time in its shared age and "Deceased" controls: an edit
// of the son's, with the proband selected again so that those controls show the proband's, is
// still an edit of the record, asked about; looked at only, the family asks nothing.
TEST_F(EHRCancelRecordGui, AnEditOfARelativeNoLongerShownStillAsks) {
  ehr_test::TInstalledMedicationFakes fakes;
  AnswerQuestions();
  const struct {
    const char* Edit;
    std::function<void(TfrmEHREdit&)> Make;
    bool Asks;
    bool BackToProband = true;
  } edits[] = {
      {"the son selected and the proband again", [](TfrmEHREdit&) {}, false},
      // The details show the son's values now, with nothing edited.
      {"the son selected and left chosen", [](TfrmEHREdit&) {}, false, false},
      {"the son's age typed over",
       [](TfrmEHREdit& form) {
         QLineEdit* age = form.frFamilyHistoryV2->fraFamilyTree->AgeEdit();
         ASSERT_EQ(age->text(), QStringLiteral("40"));
         QTest::mouseDClick(age, Qt::LeftButton);
         QTest::keyClick(age, Qt::Key_A, Qt::ControlModifier);
         QTest::keyClicks(age, QStringLiteral("45"));
         ASSERT_EQ(age->text(), QStringLiteral("45"));
         form.grab().save(QStringLiteral(HALYARD_SCREENSHOT_DIR "/ehr-cancel-family-age.png"));
       },
       true},
      {"the son ticked deceased",
       [](TfrmEHREdit& form) {
         QCheckBox* deceased = form.frFamilyHistoryV2->fraFamilyTree->DeceasedCheck();
         QTest::mouseClick(deceased, Qt::LeftButton, {}, QPoint(6, deceased->height() / 2));
         ASSERT_TRUE(deceased->isChecked());
       },
       true},
      {"the son's age typed back",
       [](TfrmEHREdit& form) {
         QLineEdit* age = form.frFamilyHistoryV2->fraFamilyTree->AgeEdit();
         age->setFocus();
         age->end(false);
         QTest::keyClick(age, Qt::Key_1);
         QTest::keyClick(age, Qt::Key_Backspace);
         ASSERT_EQ(age->text(), QStringLiteral("40"));
       },
       false},
  };
  for (const auto& edit : edits) {
    if (HasFatalFailure()) return;
    SCOPED_TRACE(edit.Edit);
    QPointer<TfrmEHREdit> form(OpenRecord({}));
    ASSERT_FALSE(form.isNull());
    ClickPage(*form, TfrmEHREdit::tsFamilyHistory);
    ClickRelative(*form, 1);
    ASSERT_TRUE(form->frFamilyHistoryV2->fraFamilyTree->AgeEdit()->isEnabled()) << "the son's";
    edit.Make(*form);
    if (edit.BackToProband) {
      ClickRelative(*form, 0);
      ASSERT_FALSE(form->frFamilyHistoryV2->fraFamilyTree->AgeEdit()->isEnabled())
          << "the proband's";
    }
    EXPECT_EQ(form->HasChanges(), edit.Asks);
    const std::vector<std::string> asked = CancelledAsking(*form);
    EXPECT_EQ(asked,
              edit.Asks ? std::vector<std::string>{kEHRCancelChanges} : std::vector<std::string>{});
    EXPECT_TRUE(ClosesAndGoes(form));
  }
}

// A record with saved medications, in the medication lists themselves: opened and left
// untouched, or after any of the table's doings that change nothing, it asks nothing; a
// medication's frequency or dose changed by the keys asks.
TEST_F(EHRCancelRecordGui, SavedMedicationsAskOnlyWhenChanged) {
  ehr_test::TInstalledMedicationFakes fakes;
  InstallEHRMedicationSeams();
  SetInteractionsDisplayFactory(
      [](QWidget* parent) -> IInteractionsDisplay* { return new TInteractionsDisplay(parent); });
  struct TDefaultDisplay {
    ~TDefaultDisplay() { SetInteractionsDisplayFactory({}); }
  } restore;
  const std::string one = ehr_test::FixtureMedication("Amoxil", "");
  const std::string several = one + ehr_test::FixtureMedication("Warfarin", "") +
                              ehr_test::FixtureMedication("Aspirin", "");
  const auto firstMedication = [](TfrmEHREdit& form) -> TfrMedication* {
    auto* list = qobject_cast<TfrMedicationList*>(form.edMedicationCurrent->Widget());
    return list && list->Count() > 0 ? list->Panel(0)->Frame() : nullptr;
  };
  const struct {
    const char* Change;
    std::function<void(TfrmEHREdit&)> Make;
    bool Asks;
  } own[] = {
      {"the medications page looked at",
       [](TfrmEHREdit& form) {
         ClickPage(form, TfrmEHREdit::tsMedications);
         form.grab().save(QStringLiteral(HALYARD_SCREENSHOT_DIR "/ehr-cancel-medications.png"));
       },
       false},
      {"a medication's frequency chosen by the keys",
       [&](TfrmEHREdit& form) {
         ClickPage(form, TfrmEHREdit::tsMedications);
         TfrMedication* medication = firstMedication(form);
         ASSERT_NE(medication, nullptr);
         QComboBox* frequency = medication->edRepeatPattern;
         ASSERT_GT(frequency->count(), 1);
         const QString before = frequency->currentText();
         frequency->setFocus();
         QTest::keyClick(frequency, frequency->currentIndex() + 1 < frequency->count()
                                        ? Qt::Key_Down
                                        : Qt::Key_Up);
         ASSERT_NE(frequency->currentText(), before);
       },
       true},
      {"a medication's dose typed",
       [&](TfrmEHREdit& form) {
         ClickPage(form, TfrmEHREdit::tsMedications);
         TfrMedication* medication = firstMedication(form);
         ASSERT_NE(medication, nullptr);
         QTest::mouseClick(medication->edDose, Qt::LeftButton);
         medication->edDose->end(false);
         QTest::keyClick(medication->edDose, Qt::Key_0);
       },
       true},
  };
  for (const std::string* medications : {&one, &several}) {
    std::vector<TChange> changes;
    for (const auto& change : own) changes.push_back({change.Change, change.Make, change.Asks});
    for (TChange& change : ChangeTable())
      if (!change.Asks) changes.push_back(std::move(change));
    for (const TChange& change : changes) {
      if (HasFatalFailure()) return;
      SCOPED_TRACE(std::string(medications == &one ? "one medication, " : "three, ") +
                   change.Change);
      QPointer<TfrmEHREdit> form(OpenRecord(*medications));
      ASSERT_FALSE(form.isNull());
      ASSERT_EQ(form->edMedicationCurrent->Count(), medications == &one ? 1 : 3);
      // Opened and not touched, shutting down asks nothing.
      Questions.clear();
      AnswerQuestions(QMessageBox::No);
      EXPECT_TRUE(TfrmEHREdit::ConfirmLosingOpenChanges(nullptr));
      EXPECT_TRUE(Questions.empty());
      FWatch.reset();
      change.Make(*form);
      EXPECT_EQ(form->HasChanges(), change.Asks);
      const std::vector<std::string> asked = CancelledAsking(*form);
      EXPECT_EQ(asked, change.Asks ? std::vector<std::string>{kEHRCancelChanges}
                                   : std::vector<std::string>{});
      EXPECT_TRUE(ClosesAndGoes(form));
    }
  }
}

// A long history opens with only the rows in view made; the rows the wheel scrolls to are made
// from what they held and ask nothing; a letter typed into one of them asks.
TEST_F(EHRCancelRecordGui, ALongHistoryScrolledByTheWheelAsksOnlyOnceARowIsEdited) {
  for (const bool typed : {false, true}) {
    if (HasFatalFailure()) return;
    SCOPED_TRACE(typed ? "a letter typed into a row scrolled to" : "scrolled only");
    QPointer<TfrmEHREdit> form(OpenRecord("", 40));
    ASSERT_FALSE(form.isNull());
    ClickPage(*form, TfrmEHREdit::tsPastHistory);
    TfrPastIllnessList& illnesses = *form->frPMH;
    ASSERT_GT(illnesses.Count(), 30);
    TebHistoryEntryPanel* last = illnesses.Row(illnesses.Count() - 1);
    ASSERT_FALSE(last->HasEntryFrame()) << "the last row light, out of view";
    QWidget* viewport = illnesses.ebControlGrid1->viewport();
    QScrollBar* scroll = illnesses.ebControlGrid1->verticalScrollBar();
    const QPoint at = viewport->rect().center();
    for (int turn = 0; turn < 500 && scroll->value() < scroll->maximum(); ++turn) {
      QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(viewport, &wheel);
      QCoreApplication::processEvents();
    }
    ASSERT_EQ(scroll->value(), scroll->maximum());
    ASSERT_TRUE(QTest::qWaitFor([&] { return last->HasEntryFrame(); }, 5000));
    if (typed) {
      QWidget* conceptEdit = last->EntryFrame()->edSMCode->InnerWidget();
      ASSERT_NE(conceptEdit, nullptr);
      QTest::mouseClick(conceptEdit, Qt::LeftButton);
      QTest::keyClick(conceptEdit, Qt::Key_End);
      QTest::keyClick(conceptEdit, Qt::Key_S);
    } else {
      form->grab().save(QStringLiteral(HALYARD_SCREENSHOT_DIR "/ehr-cancel-long-history.png"));
    }
    EXPECT_EQ(form->HasChanges(), typed);
    const std::vector<std::string> asked = CancelledAsking(*form);
    EXPECT_EQ(asked, typed ? std::vector<std::string>{kEHRCancelChanges}
                           : std::vector<std::string>{});
    EXPECT_TRUE(ClosesAndGoes(form));
  }
}

}  // namespace
}  // namespace halyard

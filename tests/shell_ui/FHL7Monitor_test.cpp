// The HL7 monitor window over a store of the test's own: navigation through the sets, clearing,
// the maximum's checks, following the store's status event, and one window per process.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QPlainTextEdit>

#include <string>

#include "connection/UHL7Monitor.h"
#include "logging/ebStatusManager.h"
#include "shell_ui/FHL7Monitor.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

TRef<THL7Monitor> StoreWith(int sets) {
  auto store = MakeRef<THL7Monitor>();
  store->SetActive(true);
  for (int index = 0; index < sets; ++index) {
    const THL7MonitorToken token = store->SendingMessage("MSH|request " + std::to_string(index));
    store->AddingResponse(token, "MSH|response " + std::to_string(index), nullptr);
  }
  return store;
}

TEST(HL7MonitorPresenter, AnEmptyStoreShowsNothingAndNavigatesNowhere) {
  THL7MonitorPresenter presenter(StoreWith(0));
  presenter.ShowNewest();
  EXPECT_EQ(presenter.ItemIndex(), -1);
  EXPECT_EQ(presenter.Request(), "");
  EXPECT_FALSE(presenter.PreviousEnabled());
  EXPECT_FALSE(presenter.NextEnabled());
}

TEST(HL7MonitorPresenter, PreviousFromTheFirstSetShowsNoneAndNextShowsItAgain) {
  THL7MonitorPresenter presenter(StoreWith(2));
  presenter.ShowNewest();
  EXPECT_EQ(presenter.ItemIndex(), 1);
  EXPECT_EQ(presenter.Response(), "MSH|response 1");
  EXPECT_FALSE(presenter.NextEnabled());
  presenter.Previous();
  EXPECT_EQ(presenter.Request(), "MSH|request 0");
  presenter.Previous();
  EXPECT_EQ(presenter.ItemIndex(), -1);
  EXPECT_EQ(presenter.Request(), "");
  EXPECT_EQ(presenter.Response(), "");
  EXPECT_FALSE(presenter.PreviousEnabled());
  EXPECT_TRUE(presenter.NextEnabled());
  presenter.Next();
  EXPECT_EQ(presenter.Request(), "MSH|request 0");
}

TEST(HL7MonitorPresenter, MaximumMustBeAnIntegerFromOneToAThousand) {
  auto store = StoreWith(0);
  THL7MonitorPresenter presenter(store);
  struct Case {
    const char* answer;
    const char* error;
    int maximum;
  };
  const Case cases[] = {
      {"", "Value cannot be blank", 50},
      {"ten", "Value \"ten\" is not a valid integer.", 50},
      {"0", "Value must be between 1 and 1000.", 50},
      {"1001", "Value must be between 1 and 1000.", 50},
      {"99999999999", "Value \"99999999999\" is not a valid integer.", 50},
      {"1000", "", 1000},
      {"1", "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    EXPECT_EQ(presenter.ChangeMaximum(c.answer), c.error);
    EXPECT_EQ(store->MaximumMessageCount(), c.maximum);
    store->SetMaximumMessageCount(50);
  }
  presenter.ChangeMaximum("7");
  EXPECT_EQ(presenter.ChangeMaximumCaption(), "Change Maximum Message Count (7)");
  presenter.ResetMaximum();
  EXPECT_EQ(presenter.ChangeMaximumCaption(), "Change Maximum Message Count (50)");
  EXPECT_EQ(presenter.ResetMaximumCaption(), "Reset Maximum Message Count (50)");
}

TEST(HL7MonitorPresenter, FollowsTheStatusEventClearsAndToggles) {
  auto store = StoreWith(3);
  THL7MonitorPresenter presenter(store);
  presenter.StatusEvent(43, 1);
  EXPECT_EQ(presenter.Request(), "MSH|request 1");
  presenter.StatusEvent(44, 2);
  EXPECT_EQ(presenter.ItemIndex(), 1);
  EXPECT_EQ(presenter.ActiveHint(), "Inactivate HL7 Monitor");
  presenter.ToggleActive();
  EXPECT_FALSE(store->Active());
  EXPECT_EQ(presenter.ActiveHint(), "Activate HL7 Monitor");
  presenter.Clear();
  EXPECT_EQ(store->Count(), 0);
  EXPECT_EQ(presenter.ItemIndex(), -1);
  EXPECT_EQ(THL7MonitorPresenter::LockHint(true), "Allow window to be hidden");
  EXPECT_EQ(THL7MonitorPresenter::LockHint(false), "Keep this window in view");
}

TEST(HL7MonitorWindow, ShowsTheNewestSetAndReopensAfterClosing) {
  EnsureApplication();
  RegisterStatusManagerClasses();
  TUiFramework framework;
  THL7MonitorComponent::Execute(true);
  TfrmHL7Monitor* window = THL7MonitorComponent::Window();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
  THL7MonitorComponent::Execute(false);
  EXPECT_EQ(THL7MonitorComponent::Window(), window);
  EXPECT_FALSE(window->actNext->isEnabled());
  window->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(THL7MonitorComponent::Window(), nullptr);

  auto store = StoreWith(2);
  TfrmHL7Monitor own(store);
  own.show();
  EXPECT_EQ(own.memRequest->toPlainText().toStdString(), "MSH|request 1");
  EXPECT_EQ(own.memResponse->toPlainText().toStdString(), "MSH|response 1");
  EXPECT_TRUE(own.actPrevious->isEnabled());
  own.setAttribute(Qt::WA_DeleteOnClose, false);
}

// Opened from a main window at the screen's corner, the monitor opens towards it, whole on the
// screen. Kept
// "Always Visible", it gives up staying on top while a box of the program waits for an answer
// (it would cover it) and takes it back when the box is closed; the choice itself stays.
TEST(HL7MonitorWindow, OpensOnScreenAndNeverStaysAboveAModalBox) {
  EnsureApplication();
  RegisterStatusManagerClasses();
  TUiFramework framework;
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  QWidget main;
  main.resize(400, 300);
  main.move(area.right() - 150, area.bottom() - 100);
  main.show();
  main.activateWindow();
  QApplication::setActiveWindow(&main);
  THL7MonitorComponent::Execute(true);
  TfrmHL7Monitor* window = THL7MonitorComponent::Window();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(area.contains(window->frameGeometry()));
  EXPECT_GT(window->frameGeometry().center().x(), area.center().x()) << "towards its window";
  EXPECT_TRUE(window->StaysOnTopNow());
  EXPECT_EQ(window->actLockViewer->text(), QStringLiteral("Always Visible"));

  bool onTopUnderTheBox = true;
  bool choiceKept = false;
  QMessageBox box(QMessageBox::Information, QStringLiteral("Halyard"), QStringLiteral("Sent"),
                  QMessageBox::Ok, &main);
  QTimer::singleShot(100, [&] {
    onTopUnderTheBox = window->StaysOnTopNow();
    choiceKept = window->StayOnTop() && window->actLockViewer->isChecked();
    box.accept();
  });
  box.exec();
  EXPECT_FALSE(onTopUnderTheBox);
  EXPECT_TRUE(choiceKept);
  QCoreApplication::processEvents();
  EXPECT_TRUE(window->StaysOnTopNow()) << "on top again once the box is closed";

  window->SetStayOnTop(false);
  EXPECT_FALSE(window->StaysOnTopNow());
  window->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace halyard

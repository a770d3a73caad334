// Desktop notifications against a fake notification service on a private session bus: what a
// notification carries, a click running its procedure once, a closed notification forgetting it,
// notifications added from a worker, and a process without a session bus.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>

#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "shell_ui/UNotifications.h"
#include "support/FakeNotificationDaemon.h"
#include "support/TestHelpers.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

class NotificationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    // The bus comes first because the fake service and the manager both connect to its address.
    // The service must own its name before the manager is made, as the manager is then expected to
    // find notifications enabled.
    FBus = std::make_unique<testnet::TPrivateSessionBus>();
    ASSERT_TRUE(FBus->Running());
    FDaemon = std::make_unique<testnet::TFakeNotificationDaemon>(FBus->Address());
    ASSERT_TRUE(FDaemon->Owned());
    FManager = MakeRef<TNotificationManager>(
        QDBusConnection::connectToBus(QString::fromStdString(FBus->Address()),
                                      QStringLiteral("notifications-under-test")));
    ASSERT_TRUE(FManager->NotificationEnabled());
  }
  void TearDown() override {
    // Takes things down in the reverse order of SetUp: the manager's reference goes first, pending
    // events are drained, and then the connection is closed by its name. Qt keeps connections by
    // name, so one left open would be handed to the next test although its bus is gone.
    FManager = nullptr;
    QCoreApplication::processEvents();
    QDBusConnection::disconnectFromBus(QStringLiteral("notifications-under-test"));
    FDaemon.reset();
    FBus.reset();
  }
  // Lets the service's signal reach the manager and run what it runs.
  void Settle() {
    // Twenty rounds of 5 milliseconds, so at least 100 in all. The time is fixed because tests
    // that expect nothing to happen have no condition to wait for.
    for (int round = 0; round < 20; ++round) {
      QCoreApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  // Waits until the manager has the service's number of the last notification.
  uint PresentedId(std::size_t count) {
    // The count is the total since the service started, not the number of new notices. After the
    // notice has arrived, Settle gives the manager time to take in its ID; a click sent sooner
    // might match no procedure. Returns 0 if no notice came.
    EXPECT_TRUE(FDaemon->WaitForNotices(count));
    Settle();
    return FDaemon->Notices().empty() ? 0 : FDaemon->Notices().back().Id;
  }

  TUiFramework FFramework;
  std::unique_ptr<testnet::TPrivateSessionBus> FBus;
  std::unique_ptr<testnet::TFakeNotificationDaemon> FDaemon;
  TRef<TNotificationManager> FManager;
};

TEST_F(NotificationsTest, PresentsTitleBodyAndTheOpenAction) {
  FManager->Add("first", "Quandrel Notifications", "Two documents wait", {});
  ASSERT_TRUE(FDaemon->WaitForNotices(1));
  const auto notice = FDaemon->Notices().front();
  EXPECT_EQ(notice.AppName, "Halyard");
  EXPECT_EQ(notice.Summary, "Quandrel Notifications");
  EXPECT_EQ(notice.Body, "Two documents wait");
  // Actions travel as pairs of key and label, so these two strings are one action: key "default",
  // shown as "Open".
  EXPECT_EQ(notice.Actions, (std::vector<std::string>{"default", "Open"}));
}

// A server's text with markup in it shows as written: a link or a picture never becomes one.
TEST_F(NotificationsTest, TheBodyIsEscapedAsMarkupAndTheTitleIsPlainText) {
  // The body is compared whole, which also catches escaping done twice: "&lt;" would then have
  // become "&amp;lt;". The title holds the same characters and must come through unchanged.
  FManager->Add("markup", "A <b> & B",
                "<a href=\"http://example.invalid/\">Open</a> <img src=x> & \"quoted\"", {});
  ASSERT_TRUE(FDaemon->WaitForNotices(1));
  const auto notice = FDaemon->Notices().front();
  EXPECT_EQ(notice.Summary, "A <b> & B");
  EXPECT_EQ(notice.Body,
            "&lt;a href=&quot;http://example.invalid/&quot;&gt;Open&lt;/a&gt; &lt;img src=x&gt; "
            "&amp; &quot;quoted&quot;");
}

TEST_F(NotificationsTest, AClickRunsTheProcedureOnceWhicheverActionIsUsed) {
  struct Case {
    const char* actionKey;
  };
  const Case cases[] = {{"default"}, {"Open"}};
  // Runs on across the cases because the service keeps earlier notices: the first case waits for
  // one, the second for two.
  std::size_t presented = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.actionKey);
    int runs = 0;
    FManager->Add("Title", "Body", [&runs] { ++runs; });
    const uint id = PresentedId(++presented);
    FDaemon->Click(id, c.actionKey);
    // The click comes back as a bus signal, so the wait itself has to process events; sleeping
    // alone would not let the procedure run.
    ASSERT_TRUE(WaitUntil([&] {
      QCoreApplication::processEvents();
      return runs > 0;
    }));
    // The same ID again: the first click used the procedure up, so the count must still be 1 after
    // settling.
    FDaemon->Click(id, c.actionKey);
    Settle();
    EXPECT_EQ(runs, 1);
  }
}

TEST_F(NotificationsTest, GeneratedNamesAreDistinctBracedGuids) {
  const std::string first = FManager->Add("Title", "One", {});
  const std::string second = FManager->Add("Title", "Two", {});
  EXPECT_NE(first, second);
  // Upper-case hex digits in groups of 8, 4, 4, 4 and 12. regex_match must cover the whole string,
  // so the braces are required and nothing may follow them.
  const std::regex braced("\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}");
  EXPECT_TRUE(std::regex_match(first, braced)) << first;
  EXPECT_TRUE(FDaemon->WaitForNotices(2));
}

TEST_F(NotificationsTest, AClosedOrRemovedNotificationNoLongerRunsItsProcedure) {
  int closedRuns = 0;
  FManager->Add("closed", "Title", "Closes", [&closedRuns] { ++closedRuns; });
  const uint closedId = PresentedId(1);
  FDaemon->Close(closedId);
  // Lets the manager handle the closing on its own before the click arrives.
  Settle();
  FDaemon->Click(closedId);
  Settle();
  EXPECT_EQ(closedRuns, 0);

  int removedRuns = 0;
  FManager->Add("removed", "Title", "Removed", [&removedRuns] { ++removedRuns; });
  const uint removedId = PresentedId(2);
  // Here the notification stays open at the service and the procedure is removed by name, so the
  // click is still sent but finds nothing to run.
  FManager->RemoveCallback("removed");
  FDaemon->Click(removedId);
  Settle();
  EXPECT_EQ(removedRuns, 0);
}

TEST_F(NotificationsTest, ANotificationAddedByAWorkerIsPresentedAndItsClickRunsOnTheMainThread) {
  std::thread::id ranOn;
  std::thread worker([&] {
    FManager->Add("Title", "From a worker", [&ranOn] { ranOn = std::this_thread::get_id(); });
  });
  // The main thread processes no events while it waits here, so Add has to return without help
  // from it; an Add that waited for the main thread would hang the test.
  worker.join();
  const uint id = PresentedId(1);
  EXPECT_EQ(FDaemon->Notices().front().Body, "From a worker");
  FDaemon->Click(id);
  ASSERT_TRUE(WaitUntil([&] {
    QCoreApplication::processEvents();
    // A default-constructed ID stands for no thread, so it serves as "has not run yet".
    return ranOn != std::thread::id();
  }));
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(NotificationsWithoutBus, NothingIsSentAndOneLineIsLogged) {
  EnsureApplication();
  TUiFramework framework;
  // The socket path does not exist, so the connection fails and the manager has to live without a
  // bus.
  auto manager = MakeRef<TNotificationManager>(QDBusConnection::connectToBus(
      QStringLiteral("unix:path=/nonexistent/halyard-bus"), QStringLiteral("no-bus")));
  EXPECT_FALSE(manager->NotificationEnabled());
  int runs = 0;
  manager->Add("name", "Title", "Body", [&runs] { ++runs; });
  // With no service to send a click, the test calls the handler directly. The count stays 0
  // although Add was given a procedure under this name.
  manager->NotificationClicked("name");
  EXPECT_EQ(runs, 0);
  const auto calls = framework.Log().CallsWith(llInfo, "TNotificationManager");
  // One line covers the construction, the Add and the click together.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls.front().Value, kNotificationsUnavailable);
  QDBusConnection::disconnectFromBus(QStringLiteral("no-bus"));
}

}  // namespace
}  // namespace halyard

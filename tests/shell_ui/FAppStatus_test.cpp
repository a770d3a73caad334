// The process status window: the thread manager's table read into the list with its status names,
// the client and server lists with their captions, a failing server query keeping the list, the
// timer, and one window at a time.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/DateUtils.h"
#include "core/ebException.h"
#include "gello_ui/repository/fraGelloLogViewer.h"
#include "hl7/RegisterHL7.h"
#include "shell_ui/FAppStatus.h"
#include "ui/UiTestSupport.h"
#include "ui/placement/ScreenRule.h"

namespace halyard {
namespace {

const char kThreadTable[] =
    "MSH|^~\\&|HALYARD||||20260102030405||TBR^R08|1|P|2.3.1\r"
    "MSA|AA|1\r"
    "QAK|THREADS|OK\r"
    "RDF|2|ThreadID^ST^10~Status^NM^12~Task^ST^40\r"
    "RDT|140|0|Update Data Repository\r"
    "RDT|141|3|Send Referral\r"
    "RDT|142|7|Retrieve User Messages\r";

class TScriptedStatusSource : public IAppStatusSource {
 public:
  std::string Client = kThreadTable;
  std::string Server;
  bool FailServer = false;
  int ServerCalls = 0;
  std::string ClientStatus() override { return Client; }
  std::string ServerStatus() override {
    ++ServerCalls;
    if (FailServer) throw EQDException("server not reachable");
    return Server;
  }
  // The server's GELLO log, and the numbers it was asked for entries after.
  std::vector<TGelloLogRow> Gello;
  std::vector<std::int32_t> GelloAskedAfter;
  std::vector<TGelloLogRow> GelloLogAfter(std::int32_t afterId) override {
    GelloAskedAfter.push_back(afterId);
    std::vector<TGelloLogRow> rows;
    for (const TGelloLogRow& row : Gello)
      if (row.Id > afterId) rows.push_back(row);
    return rows;
  }
};

TEST(AppStatus, ReadsTheTableAndNamesItsStatusValues) {
  RegisterHL7();
  const TTableReply table = ReadTableReply(kThreadTable);
  EXPECT_EQ(table.Columns, (std::vector<std::string>{"ThreadID", "Status", "Task"}));
  ASSERT_EQ(table.Rows.size(), 3u);
  EXPECT_EQ(table.Rows[1], (std::vector<std::string>{"141", "3", "Send Referral"}));
  struct Case {
    const char* value;
    const char* name;
  };
  const Case cases[] = {{"0", "Active"},    {"1", "Waiting"}, {"2", "Completed"},
                        {"3", "Failure"},   {"7", "Unknown"}, {"", "Unknown"},
                        {"12", "Unknown"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(TranslateThreadStatus(c.value), c.name);
  }
  EXPECT_TRUE(ReadTableReply("").Rows.empty());
}

// The thread manager's own table (its start and end times as HL7 TS) and a server's dates: the
// list shows them in the screen's one form, never the raw stamp.
TEST(AppStatus, TimeStampColumnsShowTheScreensDateForm) {
  EnsureApplication();
  RegisterHL7();
  TScriptedStatusSource source;
  source.Client =
      "MSH|^~\\&|HALYARD||||20260102030405||TBR^R08|1|P|2.3.1\r"
      "MSA|AA|1\rQAK|THREADS|OK\r"
      "RDF|5|Task^ST^40~Start Execution^TS^20~End Execution^TS^20~Due^DT^8~Id^ST^14\r"
      "RDT|Send Referral|20261231223815|20261231223902|20270105|20261231223815\r"
      "RDT|Update Data Repository|20261231223815+1100|18991230000000||\r"
      "RDT|Retrieve User Messages|20261231|not a stamp|2027|\r";
  TfrmStatus window(std::make_unique<TScriptedStatusSource>(source));
  window.setAttribute(Qt::WA_DeleteOnClose, false);
  window.actClientStatus->trigger();
  const TTableReply& table = window.Presenter().Table();
  EXPECT_EQ(table.Types, (std::vector<std::string>{"ST", "TS", "TS", "DT", "ST"}));
  struct Case {
    int row;
    int column;
    const char* shown;
  };
  const Case cases[] = {
      {0, 1, "31/12/2026 22:38"}, {0, 2, "31/12/2026 22:39"}, {0, 3, "05/01/2027"},
      // A column of another type keeps its digits.
      {0, 4, "20261231223815"},
      // The clock time as written, the zone dropped; the empty time of a running task is blank.
      {1, 1, "31/12/2026 22:38"}, {1, 2, ""}, {1, 3, ""},
      // A stamp with the date alone shows the date; text that is no stamp stays as it came.
      {2, 1, "31/12/2026"}, {2, 2, "not a stamp"}, {2, 3, "01/01/2027"}};
  ASSERT_EQ(window.lvThreads->topLevelItemCount(), 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + ":" + std::to_string(c.column));
    EXPECT_EQ(window.lvThreads->topLevelItem(c.row)->text(c.column).toStdString(), c.shown);
  }
}

TEST(AppStatus, ClientAndServerListsWithTheirCaptions) {
  RegisterHL7();
  TScriptedStatusSource source;
  source.Server = std::string(kThreadTable).substr(0, std::string(kThreadTable).find("RDT|141"));
  TAppStatusPresenter presenter(source);
  EXPECT_EQ(presenter.Caption(), "Process Status");
  presenter.ShowClient();
  EXPECT_EQ(presenter.Caption(), "Process Status [Checking Client]");
  EXPECT_EQ(presenter.TabCaption(), "Client Threads");
  EXPECT_EQ(presenter.Table().Rows.size(), 3u);
  presenter.ShowServer();
  EXPECT_EQ(presenter.Caption(), "Process Status [Checking Server]");
  EXPECT_EQ(presenter.TabCaption(), "Server Threads");
  EXPECT_EQ(presenter.Table().Rows.size(), 1u);
  // With the server list shown, the timer asks the server again; a glyph for the background
  // pane returns to the client list.
  presenter.Refresh();
  EXPECT_EQ(source.ServerCalls, 2);
  presenter.StatusGlyph(3);
  EXPECT_TRUE(presenter.ShowingServer());
  presenter.StatusGlyph(2);
  EXPECT_FALSE(presenter.ShowingServer());
  EXPECT_TRUE(presenter.ToggleTimer());
  EXPECT_EQ(presenter.TimerHint(), "Stop Auto Updates");
  EXPECT_FALSE(presenter.ToggleTimer());
  EXPECT_EQ(presenter.TimerHint(), "Update every 10 seconds");
}

TEST(AppStatus, AFailingServerQueryKeepsTheListShown) {
  EnsureApplication();
  RegisterHL7();
  TUiFramework framework;
  TMessageBoxCapture boxes;
  auto source = std::make_unique<TScriptedStatusSource>();
  TScriptedStatusSource& script = *source;
  TfrmStatus window(std::move(source));
  window.setAttribute(Qt::WA_DeleteOnClose, false);
  window.actClientStatus->trigger();
  ASSERT_EQ(window.lvThreads->topLevelItemCount(), 3);
  EXPECT_EQ(window.lvThreads->topLevelItem(1)->text(1).toStdString(), "Failure");
  EXPECT_EQ(window.lvThreads->topLevelItem(2)->text(1).toStdString(), "Unknown");
  script.FailServer = true;
  window.actServerStatus->trigger();
  EXPECT_EQ(window.lvThreads->topLevelItemCount(), 3);
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].second, "server not reachable");
}

TEST(AppStatus, OpeningTwiceShowsTheSameWindowAndClosingMakesANewOneNext) {
  EnsureApplication();
  TUiFramework framework;
  // The framework of the test has no thread report: the error box is answered here.
  TMessageBoxCapture boxes;
  TfrmStatus* first = TfrmStatus::ShowStatus();
  EXPECT_EQ(TfrmStatus::ShowStatus(), first);
  first->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(TfrmStatus::OpenWindow(), nullptr);
  TfrmStatus* second = TfrmStatus::ShowStatus();
  EXPECT_NE(second, nullptr);
  second->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Escape closes the window, from its list and from its tool bar, as a dialog's does.
TEST(AppStatus, EscapeClosesTheWindow) {
  EnsureApplication();
  TUiFramework framework;
  TMessageBoxCapture boxes;
  TfrmStatus* window = TfrmStatus::ShowStatus();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  window->lvThreads->setFocus();
  QTest::keyClick(window->lvThreads, Qt::Key_Escape);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(TfrmStatus::OpenWindow(), nullptr) << "closed and freed";
}

// Opened from a main window at the screen's bottom right corner, the window opens towards it and
// whole on the screen.
TEST(AppStatus, OpensOverItsWindowWholeOnTheScreen) {
  EnsureApplication();
  TUiFramework framework;
  TMessageBoxCapture boxes;
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  QWidget main;
  main.resize(300, 200);
  main.move(area.right() - 100, area.bottom() - 80);
  main.show();
  QApplication::setActiveWindow(&main);
  TfrmStatus* window = TfrmStatus::ShowStatus();
  EXPECT_TRUE(area.contains(window->frameGeometry()));
  // Centred on the main window as far as the screen lets it: towards the corner.
  QRect over(QPoint(0, 0), window->size());
  over.moveCenter(main.frameGeometry().center());
  EXPECT_EQ(window->geometry(), RectWithinArea(area, over, WindowFrameRoom(*window)));
  EXPECT_GE(window->frameGeometry().center().x(), area.center().x());
  EXPECT_GE(window->frameGeometry().center().y(), area.center().y());
  window->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The "Gello Log" tab holds the log frame over the server's GELLO log: its new entries are asked
// for when the tab is chosen and on the GELLO timer while the tab is shown, never while another
// tab is, each time after the last entry held.
TEST(AppStatus, TheGelloLogTabFollowsTheServersLogWhileItIsShown) {
  EnsureApplication();
  RegisterHL7();
  TUiFramework framework;
  auto owned = std::make_unique<TScriptedStatusSource>();
  TScriptedStatusSource& source = *owned;
  source.Gello = {{1, "first run", EncodeDateTime(2026, 12, 31, 3, 7, 0, 0)},
                  {2, "second run", EncodeDateTime(2026, 12, 31, 3, 8, 0, 0)}};
  TfrmStatus window(std::move(owned));
  window.setAttribute(Qt::WA_DeleteOnClose, false);
  ASSERT_NE(window.fraGelloLogView1, nullptr);
  EXPECT_EQ(window.PageControl1->tabText(window.PageControl1->indexOf(window.tsGelloLog)),
            QStringLiteral("Gello Log"));
  EXPECT_TRUE(window.GelloTimer.isActive());
  EXPECT_EQ(window.GelloTimer.interval(), kGelloLogPollMs);
  QTest::qWait(kGelloLogPollMs + 200);
  EXPECT_TRUE(source.GelloAskedAfter.empty()) << "not asked while the threads are shown";
  EXPECT_EQ(window.fraGelloLogView1->vstGelloLog->topLevelItemCount(), 0);
  window.PageControl1->setCurrentWidget(window.tsGelloLog);
  ASSERT_EQ(window.fraGelloLogView1->vstGelloLog->topLevelItemCount(), 2) << "asked on the change";
  EXPECT_EQ(source.GelloAskedAfter, std::vector<std::int32_t>{0});
  QTreeWidgetItem* second = window.fraGelloLogView1->vstGelloLog->topLevelItem(1);
  EXPECT_EQ(second->text(0), QStringLiteral("second run"));
  EXPECT_EQ(second->text(1), QStringLiteral("31/12/2026 03:08"));
  EXPECT_EQ(second->text(2), QStringLiteral("2"));
  source.Gello.push_back({3, "third run", 0});
  QTRY_COMPARE_WITH_TIMEOUT(window.fraGelloLogView1->vstGelloLog->topLevelItemCount(), 3, 5000);
  EXPECT_EQ(source.GelloAskedAfter.back(), 2) << "after the last entry held";
  window.PageControl1->setCurrentIndex(0);
  const std::size_t asked = source.GelloAskedAfter.size();
  QTest::qWait(kGelloLogPollMs + 200);
  EXPECT_EQ(source.GelloAskedAfter.size(), asked) << "not asked once another tab is shown";
}

}  // namespace
}  // namespace halyard

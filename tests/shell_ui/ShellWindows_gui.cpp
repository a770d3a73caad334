// Under Xvfb (CTest label gui): the tabbed About box and the process status window in real
// windows, driven to their main view, with screenshots in the build folder.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include <map>
#include <memory>
#include <string>

#include "cds/ds_repository_fixture.h"
#include "gello/GelloExecutionLog.h"
#include "gello_ui/repository/fraGelloLogViewer.h"
#include "hl7/RegisterHL7.h"
#include "json/RegisterJSON.h"
#include "ocl/RegisterOCL.h"
#include "ocl/ebOCLImpl.h"
#include "shell_ui/AboutBoxesView.h"
#include "shell_ui/FAppStatus.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

// Shows the About box and the status window on a real display, feeds them canned data through
// their interfaces, and reads the widgets back before saving a picture. The two status-window
// tests share TFixedStatusSource, whose client report is a fixed HL7 reply. The Gello test also
// needs its fixture, which sets up the status manager, JSON and OCL before the window exists; its
// data then comes from a reply queued on Main. Without a display the tests skip themselves.
class TNoAboutActions : public IAboutBoxActions {
 public:
  void OpenAddress(const std::string&) override {}
  void OpenFolder(const std::string&) override {}
  bool FileExists(const std::string&) override { return false; }
  bool DirectoryExists(const std::string&) override { return false; }
  void StartElevated(const std::string&) override {}
  void CopyText(const std::string&) override {}
  int CurrentYear() override { return 2026; }
};

class TFixedStatusSource : public IAppStatusSource {
 public:
  std::string ClientStatus() override {
    // RDF names six columns and the RDT rows fill them in that order, each segment ending in \r.
    // Thread 140 has 18991230000000 as its end, the zero value of a TDateTime, which the window
    // must show as blank.
    return "MSH|^~\\&|HALYARD||||20260102030405||TBR^R08|1|P|2.3.1\r"
           "MSA|AA\rQAK|Thread Status|OK\r"
           "RDF|6|ThreadID^ST^10~Status^NM^12~Task^ST^40~Info^^40~Start Execution^TS^20~"
           "End Execution^TS^20\r"
           "RDT|140|0|Update Data Repository||20261231223815|18991230000000\r"
           "RDT|141|2|Send Referral|Task successful|20261231223815|20261231223902\r"
           "RDT|142|3|Retrieve User Messages|EQDException: server not reachable|"
           "20261231224010|20261231224011\r";
  }
  std::string ServerStatus() override { return ClientStatus(); }
  std::vector<TGelloLogRow> GelloLogAfter(std::int32_t) override { return {}; }
};

TEST(ShellWindowsGui, AboutBoxShowsTheProgramsVersionLines) {
  if (!HasDisplay()) GTEST_SKIP() << "needs an X display (Xvfb)";
  EnsureApplication();
  // Declared before the box, so it is destroyed after it.
  TNoAboutActions actions;
  TfrmQDAbout box(nullptr, GetVersionInformation(), actions, "/tmp/");
  box.show();
  // Fatal on purpose: a window that never appears ends the test here instead of failing at each
  // later check.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
  EXPECT_GT(box.lvInformation->topLevelItemCount(), 0);
  EXPECT_EQ(box.PageControl->tabText(0), QStringLiteral("Information"));
  QCoreApplication::processEvents();
  EXPECT_TRUE(box.grab().save(QStringLiteral(HALYARD_SCREENSHOT_DIR "/about-box.png")));
}

TEST(ShellWindowsGui, StatusWindowListsTheThreads) {
  if (!HasDisplay()) GTEST_SKIP() << "needs an X display (Xvfb)";
  EnsureApplication();
  // The status report is an HL7 message, so the HL7 classes are registered before the window has
  // to read one.
  RegisterHL7();
  TfrmStatus window(std::make_unique<TFixedStatusSource>());
  // The window lives on the stack, so Qt must not delete it when it closes.
  window.setAttribute(Qt::WA_DeleteOnClose, false);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.actClientStatus->trigger();
  // Fatal, because topLevelItem() gives null for a missing row and the lines below dereference
  // rows 0 to 2.
  ASSERT_EQ(window.lvThreads->topLevelItemCount(), 3);
  EXPECT_EQ(window.lvThreads->topLevelItem(2)->text(1), QStringLiteral("Failure"));
  // The send's start and end in the screen's one date form; a task still running has no end.
  QTreeWidgetItem* send = window.lvThreads->topLevelItem(1);
  // Seconds are cut, not rounded: 20261231223815 reads 22:38 and 20261231223902 reads 22:39.
  EXPECT_EQ(send->text(4), QStringLiteral("31/12/2026 22:38"));
  EXPECT_EQ(send->text(5), QStringLiteral("31/12/2026 22:39"));
  EXPECT_EQ(window.lvThreads->topLevelItem(0)->text(5), QString());
  // The columns are wide enough for what they show.
  const QFontMetrics metrics(window.lvThreads->font());
  for (int column : {4, 5})
    EXPECT_GE(window.lvThreads->columnWidth(column), metrics.horizontalAdvance(send->text(column)));
  // A list wider than the window scrolls sideways to its last column's end.
  QScrollBar* sideways = window.lvThreads->horizontalScrollBar();
  // The position is relative to the viewport and shrinks as the list scrolls, so it is worked out
  // afresh at each call.
  const auto lastColumnEnd = [&] {
    return window.lvThreads->header()->sectionViewportPosition(5) +
           window.lvThreads->columnWidth(5);
  };
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        // Set again on every try, since the maximum can still grow while pending layout events are
        // handled between tries.
        sideways->setValue(sideways->maximum());
        return lastColumnEnd() <= window.lvThreads->viewport()->width();
      },
      2000))
      << "the end time cut off at " << lastColumnEnd() << " of "
      << window.lvThreads->viewport()->width();
  QCoreApplication::processEvents();
  EXPECT_TRUE(window.grab().save(QStringLiteral(HALYARD_SCREENSHOT_DIR "/process-status.png")));
}

// The "Gello Log" tab against a fake "DEFAULT" server: a run chosen in the list fetches its data,
// which fills the tree below it.
class GelloLogTabGui : public TDSRepositoryTest {
 protected:
  void SetUp() override {
    TDSRepositoryTest::SetUp();
    // The window's status client registers with the framework's status manager.
    RunningTestFramework().FStatusManager = MakeRef<TStatusTexts>();
    EnsureApplication();
    RegisterJSON();
    RegisterOCL();
    CreateOCLRegistry();
  }
  void TearDown() override {
    // Undoes SetUp in reverse, with the base class last because the running framework is still
    // used here.
    ReleaseOCLRegistry();
    RunningTestFramework().FStatusManager = nullptr;
    TDSRepositoryTest::TearDown();
  }
};

TEST_F(GelloLogTabGui, AChosenRunShowsItsRecordedData) {
  if (!HasDisplay()) GTEST_SKIP() << "needs an X display (Xvfb)";
  TfrmStatus window(std::make_unique<TFixedStatusSource>());
  window.setAttribute(Qt::WA_DeleteOnClose, false);
  auto log = MakeRef<TGelloLog>(10);
  log->AddLog("gello completed - returned null", nullptr, 0, 41);
  // The last argument, 42, is the number that the queued reply's RDT segment carries for this run.
  log->AddLog("Renal dose rule: eGFR below 30", nullptr, 0, 42);
  window.fraGelloLogView1->SetGelloLog(TRef<IGelloLog>(log.get()));
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // The tab comes to the front first, so that its list is visible and can take the mouse click.
  window.PageControl1->setCurrentWidget(window.tsGelloLog);
  QTreeWidget* list = window.fraGelloLogView1->vstGelloLog;
  ASSERT_EQ(list->topLevelItemCount(), 2);

  // Queued before the click, because the request is answered within the click itself: the checks
  // below run without waiting.
  Main->QueueReply(DSReply(
      "RDT|42|{\"patient\":\"P1234\",\"eGFR\":27.5,\"advice\":\"reduce the dose\","
      "\"observations\":[\"eGFR 27.5\",\"creatinine 210\",\"urea 12\"]}\r"));
  const QRect row = list->visualItemRect(list->topLevelItem(1));
  // visualItemRect() gives viewport coordinates, so the click goes to the viewport and not to the
  // list widget.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
  // One request in total: filling the list and changing tabs fetched nothing.
  ASSERT_EQ(Main->Requests().size(), 1u);
  QTreeView* tree = window.fraGelloLogView1->vstDataExplorer;
  QAbstractItemModel* model = tree->model();
  // One row for each top-level JSON member, in the order of the text; the array counts as one row,
  // labelled with its length, and its three items are child rows.
  ASSERT_EQ(model->rowCount(), 4);
  EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("patient"));
  EXPECT_EQ(model->index(0, 2).data().toString(), QStringLiteral("P1234"));
  const QModelIndex observations = model->index(3, 0);
  EXPECT_EQ(observations.data().toString(), QStringLiteral("observations[3]"));
  tree->expand(observations);
  ASSERT_EQ(model->rowCount(observations), 3);
  EXPECT_EQ(model->index(1, 2, observations).data().toString(), QStringLiteral("creatinine 210"));
  QCoreApplication::processEvents();
  EXPECT_TRUE(window.grab().save(QStringLiteral(HALYARD_SCREENSHOT_DIR "/process-status-gello-log.png")));
}

}  // namespace
}  // namespace halyard

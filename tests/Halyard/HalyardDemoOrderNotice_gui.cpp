// What a person hears of a printed request in the demo, on a real X display (Xvfb, CTest label
// gui): the practice-server double and the built program as two processes in a throwaway
// profile beside the demo's capture printer, and a desktop notification service of the test's
// own on a session bus of its own. A request printed before the program runs goes to the printer
// as it came, and the program says so once it runs; one printed while it runs becomes the order
// the double receives, and the program names its patient and tests.
#include <QCoreApplication>

#include "Halyard/DemoCapturePrinter.h"
#include "shell_ui/TrayFormPresenter.h"
#include "support/FakeNotificationDaemon.h"
#include "support/net/PracticeCaptureForm.h"
#include "Halyard/DemoRoad.h"

namespace halyard {
namespace {

class DemoOrderNoticeGui : public TDemoRoad {
 protected:
  void SetUp() override {
    // The program finds the notification service on the bus it is started with.
    FBus = std::make_unique<testnet::TPrivateSessionBus>();
    TDemoRoad::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!TCupsd::Installed()) GTEST_SKIP() << "cupsd not installed";
    ASSERT_TRUE(FBus->Running());
    FNotices = std::make_unique<testnet::TFakeNotificationDaemon>(FBus->Address());
    ASSERT_TRUE(FNotices->Owned());
  }
  void TearDown() override {
    TDemoRoad::TearDown();
    FNotices.reset();
    FBus.reset();
  }

  // Prints the double's request on the capture queue, as a practice system does, and waits until
  // the job is done and its page is out on the forward queue.
  void PrintTheRequest(const std::string& request) {
    ::unlink(FCupsd->File("spool/tmp/forward.pdf").c_str());
    std::string output;
    ASSERT_EQ(FCupsd->RunTool({"/usr/bin/lp", "-d", "HalyardCapture", request}, output), 0)
        << output;
    EXPECT_TRUE(FCupsd->WaitForJobsDone(std::chrono::seconds(60))) << FCupsd->ErrorLog();
    EXPECT_TRUE(PollUntil(
        [&] {
          return ReadWhole(FCupsd->File("spool/tmp/forward.pdf")).rfind("%PDF-", 0) == 0;
        },
        20000))
        << FCupsd->ErrorLog();
  }
  // The notifications titled `title` the program has asked for so far, their bodies as a person
  // reads them (the service gets the text as markup).
  std::vector<std::string> NoticesTitled(const std::string& title) {
    QCoreApplication::processEvents();
    std::vector<std::string> bodies;
    for (const testnet::TFakeNotificationDaemon::TNotice& notice : FNotices->Notices()) {
      if (notice.Summary != title) continue;
      QString body = QString::fromStdString(notice.Body);
      body.replace(QStringLiteral("&quot;"), QStringLiteral("\""))
          .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
          .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
          .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
      bodies.push_back(body.toStdString());
    }
    return bodies;
  }
  // The first notification titled `title`, once the program has asked for it ("" when none came).
  std::string NoticeTitled(const std::string& title) {
    PollUntil([&] { return !NoticesTitled(title).empty(); }, 30000);
    const std::vector<std::string> bodies = NoticesTitled(title);
    return bodies.empty() ? std::string() : bodies.front();
  }
  bool OrderSent() {
    return !KeptSegmentsStarting(ReadWhole(LogPath()), "ORM^O01").empty();
  }

  std::unique_ptr<testnet::TPrivateSessionBus> FBus;
  std::unique_ptr<testnet::TFakeNotificationDaemon> FNotices;
  std::unique_ptr<TCupsd> FCupsd;
};

TEST_F(DemoOrderNoticeGui, ARequestPrintedBeforeTheProgramRanIsToldAndOneSentIsNamed) {
  ASSERT_TRUE(StartDouble()) << ReadWhole(LogPath());
  StartDemoCapturePrinter(FProfile.File("runtime"), FCupsd);
  if (HasFatalFailure()) return;
  const std::string request = FProfile.Write("request.pdf", testnet::DemoRequestPDF());
  PrintTheRequest(request);
  if (HasFatalFailure()) return;
  EXPECT_NE(FCupsd->ErrorLog().find("forwarded unchanged (Halyard was not running)"),
            std::string::npos)
      << FCupsd->ErrorLog();
  // Once the program runs it says what became of the request.
  ASSERT_TRUE(StartProgram()) << "the main window";
  const std::string unsent = NoticeTitled(kForwardedJobTitle);
  EXPECT_NE(unsent.find("\"request.pdf\", printed "), std::string::npos) << unsent;
  EXPECT_NE(unsent.find("went to the printer as it came: Halyard was not running."),
            std::string::npos)
      << unsent;
  EXPECT_FALSE(OrderSent()) << "nothing was sent for it";
  // Printed again while the program runs, it goes as the order, and the person hears whose.
  PrintTheRequest(request);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(PollUntil([&] { return OrderSent(); }, 20000)) << ReadWhole(LogPath());
  EXPECT_EQ(NoticeTitled(kPrintedRequestSentTitle),
            "Jane Citizen: FBE, UEC. The page prints with the order's code.");
  EXPECT_EQ(NoticesTitled(kForwardedJobTitle).size(), 1u) << "told once";
  EXPECT_EQ(NoticesTitled(kPrintedRequestSentTitle).size(), 1u);
  EXPECT_TRUE(NoticesTitled(kPrintedRequestNotSentTitle).empty());
  EXPECT_TRUE(Shot("demo-ordernotice-1-told.png"));
}

}  // namespace
}  // namespace halyard

// The application object's top-level handler: an exception escaping a slot or an event handler
// is logged and shown, and the event loop goes on with the next event.
#include "ui/ebApplication.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <functional>
#include <stdexcept>

#include "UiTestSupport.h"
#include "core/Exception.h"
#include "core/ebHaltHandler.h"
#include "ebobj/ebMadExceptLogger.h"
#include "support/ScopedFolder.h"

namespace halyard {
namespace {

class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetFatalReportFolder(FReports.Path());
    StartMadExceptLogger();
  }
  void TearDown() override { StopMadExceptLogger(); }

  TUiFramework FFramework;
  ScopedFolder FReports{"reports"};
};

TEST_F(ApplicationTest, ASlotThatThrowsIsLoggedAndShownAndTheProgramGoesOn) {
  ASSERT_NE(dynamic_cast<TebApplication*>(QCoreApplication::instance()), nullptr);
  struct Case {
    std::function<void()> Throw;
    const char* Shown;
  };
  const Case cases[] = {
      {[] { throw EQDException("malformed MATCH expression: [(]"); },
       "malformed MATCH expression: [(]"},
      {[] { throw std::runtime_error("out of range"); }, "out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Shown);
    TMessageBoxCapture boxes;
    FFramework.Log().Clear();
    bool later = false;
    QTimer::singleShot(0, c.Throw);
    QTimer::singleShot(0, [&later] { later = true; });
    for (int round = 0; round < 10 && !later; ++round) QCoreApplication::processEvents();
    EXPECT_TRUE(later) << "the next event still runs";
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].first, TMsgDlgType::mtError);
    EXPECT_EQ(boxes.Shown()[0].second, c.Shown);
    EXPECT_EQ(FFramework.Log().LinesWith(kUnhandledExceptionLogText).size(), 1u);
  }
}

}  // namespace
}  // namespace halyard

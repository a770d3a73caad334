// Report Details as a person fills it from the keyboard alone, on a real X display (Xvfb, CTest
// label gui): the practice-server double and the built program as two processes in a throwaway
// profile, as scripts/run.sh -demo starts them. With no patient typed into the main window,
// "Report Details..." opens the patient's fields empty; each is typed and left with Tab, the
// mobile number among them, which Tab leaves for Medicare. Nothing is sent. A picture of each step is demo-details-*.png in the build folder.
#include "Halyard/DemoRoad.h"

namespace halyard {
namespace {

using DemoReportDetailsGui = TDemoRoad;

// The provider chosen from the practice's list, Report Details opens; its fields take what is
// typed and Tab moves on from each, the mobile number's too.
TEST_F(DemoReportDetailsGui, ReportDetailsIsFilledByTabAlone) {
  ASSERT_TRUE(StartDouble()) << ReadWhole(LogPath());
  ASSERT_TRUE(StartProgram()) << "the main window";
  TKeyboard keys(FDisplay);
  keys.Alt(XK_u);
  keys.Key(XK_r);
  keys.Key(XK_Return);
  const xcb_window_t chooser = WaitForNewWindow({FMain});
  ASSERT_NE(chooser, 0u) << "the provider list\n" << ReadWhole(LogPath());
  keys.Key(XK_Down);
  keys.Key(XK_Return);
  const xcb_window_t details = WaitForNewWindow({FMain, chooser});
  ASSERT_NE(details, 0u) << "Report Details\n" << ReadWhole(LogPath());
  EXPECT_TRUE(PollUntil([&] { return Painted(details); }, 5000));
  EXPECT_TRUE(Shot("demo-details-1-open.png"));
  // The surname clicked, then each field typed and left with Tab: first name, middle name,
  // street, e-mail, the mobile number (digits only), and from the mobile number on to Medicare.
  ClickIn(details, 209, 20);
  for (const char* text : {"Citizen", "Jane", "Ann", "1 High Street", "jane",
                           "0412345678"}) {
    keys.Type(text);
    keys.Key(XK_Tab);
  }
  keys.Type("2953");
  // Medicare's field, right of its caption two rows above the patient class, has the digits.
  const QRect medicare(100, 182, 100, 14);
  EXPECT_TRUE(PollUntil([&] { return DarkColumns(Picture(details), medicare) > 5; }, 10000))
      << "Tab left the mobile number for Medicare";
  EXPECT_TRUE(ScreenSettles());
  EXPECT_TRUE(Shot("demo-details-2-typed.png"));
  EXPECT_EQ(LogLinesStarting("MESSAGE "), 0) << "nothing sent\n" << ReadWhole(LogPath());
}

}  // namespace
}  // namespace halyard

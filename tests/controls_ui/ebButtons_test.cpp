// The dialogs' button panel: sizes and places from the right, shrinking on narrow panels, the
// divider, click events and F6 for OK.
#include "controls_ui/ebButtons.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFrame>
#include <QTest>

#include "controls_ui/ebframeButton.h"
#include "core/Exception.h"
#include "ui/DPIUtil.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

TEST(ebButtons, SizesFollowThePanelWidthAndTheScale) {
  TDPIUtil design;
  TDPIUtil high;
  // 144 dots per inch against the usual 96 is the scale of 1.5 used in the last case.
  high.SetDPI(144);
  const struct {
    const char* name;
    // n buttons need n widths and n + 1 gaps: four at full size take 4 * 75 + 5 * 8 = 340. At 339
    // one step takes a pixel off the width, the gap and the divider's left edge alike, and 4 * 74
    // + 5 * 7 = 331 fits.
    int panelWidth;
    int shown;
    // Zero lets the width follow the panel. Any fixed width is kept as it is: two of 60 with three
    // gaps of 8 need 144, yet on a panel of 100 they are still reported as fitted.
    int fixedWidth;
    const TDPIUtil* dpi;
    // At a scale of 1.5 the width 112.5 becomes 112 and the height 37.5 becomes 38, so halves go
    // to the even number; the divider's left edge stays at 20. With 50 pixels even 4 * 15 + 5 * 4
    // = 80 is too much, and the sizes come back as zeros.
    TebButtonSizes expected;
  } cases[] = {
      {"two on a wide panel", 400, 2, 0, &design, {75, 25, 8, 20, false, true}},
      {"four just fit", 4 * 75 + 5 * 8, 4, 0, &design, {75, 25, 8, 20, false, true}},
      {"one pixel short shrinks one step",
       4 * 75 + 5 * 8 - 1,
       4,
       0,
       &design,
       {74, 25, 7, 19, false, true}},
      {"narrow: width and gap shrink to their floors",
       4 * 40 + 5 * 4,
       4,
       0,
       &design,
       {40, 25, 4, 3, false, true}},
      {"too narrow even at 15 and 4", 50, 4, 0, &design, {0, 0, 0, 3, true, false}},
      {"fixed width", 100, 2, 60, &design, {60, 25, 8, 20, false, true}},
      {"scaled 1.5", 400, 2, 0, &high, {112, 38, 12, 20, false, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The 20 is where the divider's left edge starts and the 30 is the caption width. A button of
    // 40 is wide enough for 30; the last check passes 50 and gets InsufficientWidth for the same
    // panel.
    const TebButtonSizes sizes =
        ComputeebButtonSizes(c.panelWidth, c.shown, c.fixedWidth, 20, 30, *c.dpi);
    EXPECT_EQ(sizes.Width, c.expected.Width);
    EXPECT_EQ(sizes.Height, c.expected.Height);
    EXPECT_EQ(sizes.Space, c.expected.Space);
    EXPECT_EQ(sizes.BevelLeft, c.expected.BevelLeft);
    EXPECT_EQ(sizes.InsufficientWidth, c.expected.InsufficientWidth);
    EXPECT_EQ(sizes.Fitted, c.expected.Fitted);
  }
  // Shrunk below the caption's width the panel says so, though the buttons fit.
  EXPECT_TRUE(ComputeebButtonSizes(4 * 40 + 5 * 4, 4, 0, 20, 50, design).InsufficientWidth);
}

TEST(ebButtons, ButtonsAreLaidOutFromTheRightInPanelOrder) {
  EnsureApplication();
  TebButtons panel;
  panel.resize(500, 41);
  panel.show();
  panel.SetOKButton(true);
  panel.SetCancelButton(true);
  // Each button takes 75 plus a gap of 8, so they stand 83 apart; the height of 25 centred in 41
  // gives the top of 8.
  EXPECT_EQ(panel.btnCancel()->geometry(), QRect(500 - 83, 8, 75, 25));
  EXPECT_EQ(panel.btnOKButton()->geometry(), QRect(500 - 166, 8, 75, 25));
  EXPECT_EQ(panel.btnCancel()->text(), QStringLiteral("&Cancel"));
  EXPECT_FALSE(panel.InsufficientWidth());
  panel.SetDeleteButton(true);
  panel.SetAddButton(true);
  // Delete was shown before Add, yet Add stands nearer to OK: places follow the panel's own order,
  // not the order of the calls.
  EXPECT_EQ(panel.btnAdd()->x(), 500 - 3 * 83);
  EXPECT_EQ(panel.btnDelete()->x(), 500 - 4 * 83);
  panel.SetDivider(true);
  ASSERT_NE(panel.Bevel(), nullptr);
  // The left edge of 20 is kept on the right too: 500 - 2 * 20 = 460.
  EXPECT_EQ(panel.Bevel()->geometry(), QRect(20, 5, 460, 2));
  // The buttons are centred in what the divider leaves and moved down 3. The division is on
  // integers: 11 / 2 is 5, so the top is 13.
  EXPECT_EQ(panel.btnCancel()->y(), 5 + (41 - 5 - 25) / 2 + 3);
  // Four buttons need at least 80 pixels, so at 60 no size fits and the geometry is left alone.
  panel.resize(60, 41);
  EXPECT_TRUE(panel.InsufficientWidth());
  EXPECT_EQ(panel.btnCancel()->width(), 75);  // the last sizes stay
  panel.SetDivider(false);
  EXPECT_EQ(panel.Bevel(), nullptr);
  // All three methods refuse 0, so button numbers do not start at zero as list indexes do.
  for (int bad : {0, 5, -1}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(panel.SetButtonShown(bad, true), EListError);
    EXPECT_THROW(panel.ButtonShown(bad), EListError);
    EXPECT_THROW(panel.SetOnButtonClick(bad, nullptr), EListError);
  }
}

TEST(ebButtons, ClicksReachTheEventsAndF6PressesOKOnlyWhileItIsEnabled) {
  EnsureApplication();
  QWidget dialog;
  // The dialog is the parent and deletes the panel, so it is made with new and never deleted here.
  auto* panel = new TebButtons(&dialog);
  panel->resize(400, 41);
  panel->SetOKButton(true);
  panel->SetCancelButton(true);
  std::vector<std::string> clicks;
  panel->SetOnOKButtonClick([&](TebButtons* sender) {
    EXPECT_EQ(sender, panel);
    clicks.push_back("ok");
  });
  panel->SetOnCancelButtonClick([&](TebButtons*) { clicks.push_back("cancel"); });
  QAction deleteAction;
  QObject::connect(&deleteAction, &QAction::triggered, [&] { clicks.push_back("action"); });
  panel->SetDeleteButton(true);
  // A button with an action triggers it in place of its click event: "delete event" must not turn
  // up in the final list.
  panel->SetButtonAction(TebButtons::biDelete, &deleteAction);
  panel->SetOnDeleteButtonClick([&](TebButtons*) { clicks.push_back("delete event"); });
  panel->btnCancel()->click();
  panel->btnDelete()->click();
  // The result says whether the key was used. This call presses OK once; F5, and F6 while OK is
  // disabled, return false and press nothing.
  EXPECT_TRUE(panel->KeyDown(Qt::Key_F6));
  EXPECT_FALSE(panel->KeyDown(Qt::Key_F5));
  panel->btnOKButton()->setEnabled(false);
  EXPECT_FALSE(panel->KeyDown(Qt::Key_F6));
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  dialog.activateWindow();
  // The key now goes to the dialog, not to the panel, which must pick it up from there. OK is
  // still disabled, so only the second F6 counts.
  QTest::keyClick(&dialog, Qt::Key_F6);
  panel->btnOKButton()->setEnabled(true);
  QTest::keyClick(&dialog, Qt::Key_F6);
  EXPECT_EQ(clicks, (std::vector<std::string>{"cancel", "action", "ok", "ok"}));
}

TEST(ebButtons, CaptionsAndHintsComeFromNumberedTexts) {
  EnsureApplication();
  TebButton button;
  // No framework exists yet to supply the texts, so a number raises; the same kind of call works
  // once the one below is built.
  EXPECT_THROW(button.SetebResourceID(5), Exception);
  TUiFramework framework;
  button.setText(QStringLiteral("kept"));
  // Zero means no numbered text and leaves the caption as it is.
  button.SetebResourceID(0);
  EXPECT_EQ(button.text(), QStringLiteral("kept"));
  button.SetebResourceID(137);
  button.SetebHintID(22);
  EXPECT_EQ(button.text(), QStringLiteral("&OK"));
  EXPECT_EQ(button.toolTip(), QStringLiteral("&Cancel"));
  button.setText(QStringLiteral("changed"));
  button.setToolTip(QString());
  // The button remembers both numbers and reads the texts again only when the event loop runs,
  // which then overwrites the caption and hint set by hand.
  button.PostLoadNewString();
  EXPECT_EQ(button.text(), QStringLiteral("changed"));  // queued, not yet
  QCoreApplication::processEvents();
  EXPECT_EQ(button.text(), QStringLiteral("&OK"));
  EXPECT_EQ(button.toolTip(), QStringLiteral("&Cancel"));
}

}  // namespace
}  // namespace halyard

// The main window's behaviour: the status panes' answers to glyph, text and security events, the
// capture caption and enabled rules, the upgrade item below the install prefix, the menus' order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Halyard/FHalyardMainPresenter.h"

namespace halyard {
namespace {

// These tests need no window: each builds a THalyardMainPresenter from a program path and an
// install prefix, feeds it status events or a window state, and reads back panes, captions and
// enabled flags. StatusGlyph takes text, panel and glyph; StatusText takes text and panel;
// StatusChange takes an event type, a name, a level and a server. The status pane tests send their
// whole table to one presenter, so a row's expected values include what earlier rows left, and
// reordering rows changes them. Tests about the server name or the program path build a new
// presenter for each row.
TEST(HalyardMainPresenter, BackgroundPaneFollowsGlyphEvents) {
  struct Step {
    const char* text;
    int glyph;
    const char* caption;
    int image;
    bool blinking;
    bool animating;
  };
  // Glyph 0, 1, 2 show images 1, 0, 2; above 2 only the caption changes; below 0 no image
  // changes and the rest acts as 0.
  const Step steps[] = {
      {"Sending", 1, "Sending", 0, true, true},
      {"Step 5", 5, "Step 5", 0, true, true},
      {"Failed", 2, "Failed", 2, true, true},
      {"Stopped", -1, "Stopped", 2, false, false},
      {"No Tasks Active", 0, "No Tasks Active", 1, false, false},
  };
  THalyardMainPresenter presenter("/work/bin/Halyard", "/usr/local");
  // Fills the marquee first, so that the empty marquee checked after the loop shows it was cleared
  // and not merely never set.
  presenter.StatusText("Checking server response", 1);
  // The image carries over between rows: "Step 5" expects image 0 because "Sending" with glyph 1
  // set it, and "Stopped" expects 2 because "Failed" with glyph 2 did.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.text);
    // Panel 2 is the background pane; the same call with panel 3 reaches the security pane.
    presenter.StatusGlyph(step.text, 2, step.glyph);
    EXPECT_EQ(presenter.BackgroundPane().Caption, step.caption);
    EXPECT_EQ(presenter.BackgroundPane().ImageIndex, step.image);
    EXPECT_EQ(presenter.BackgroundPane().Blinking, step.blinking);
    EXPECT_EQ(presenter.Animating(), step.animating);
  }
  // Glyph 0 (and a negative one) cleared the marquee.
  EXPECT_EQ(presenter.MarqueeText(), "");
}

TEST(HalyardMainPresenter, SecurityPaneAndTextEventsByPanel) {
  THalyardMainPresenter presenter("/work/bin/Halyard", "/usr/local");
  EXPECT_EQ(presenter.SecurityPane().Caption, "Disconnected");
  // This text is not shown as sent: with glyph 0 the pane reads "Connected" with image 4, while
  // "Plain" with glyph 1 below appears word for word with image 3.
  presenter.StatusGlyph("pgp encrypted", 3, 0);
  EXPECT_EQ(presenter.SecurityPane().Caption, "Connected");
  EXPECT_EQ(presenter.SecurityPane().ImageIndex, 4);
  presenter.StatusGlyph("Plain", 3, 1);
  EXPECT_EQ(presenter.SecurityPane().Caption, "Plain");
  EXPECT_EQ(presenter.SecurityPane().ImageIndex, 3);
  // Panel 7 belongs to neither pane, so the caption set by the event before it must survive.
  presenter.StatusGlyph("Ignored", 7, 1);
  EXPECT_EQ(presenter.SecurityPane().Caption, "Plain");

  // A row holds the whole state expected after its event, not only the part that changes, so an
  // event that leaks into another pane fails too.
  struct Case {
    int panel;
    const char* marquee;
    bool blinking;
    const char* background;
    const char* security;
  };
  // The security column starts at "Plain", left by the glyph events above. Panel 1 sets the
  // marquee and its blinking, and an empty text there stops the blinking; panel 2 sets the
  // background caption, panel 3 the security caption. Panels 9 and 27 set the marquee while
  // blinking stays false.
  const Case cases[] = {
      {1, "Contacting server", true, "No Tasks Active", "Plain"},
      {2, "Contacting server", true, "Two tasks", "Plain"},
      {3, "Contacting server", true, "Two tasks", "Token"},
      {1, "", false, "Two tasks", "Token"},
      {9, "Other", false, "Two tasks", "Token"},
      // The archetyped form's hints and messages stay in the form.
      {28, "Other", false, "Two tasks", "Token"},
      {32, "Other", false, "Two tasks", "Token"},
      {26, "Other", false, "Two tasks", "Token"},
      {27, "Next", false, "Two tasks", "Token"},
  };
  // Paired with the rows of cases by index, and the loop runs to the size of cases: a row added
  // there needs its text here at the same place, or the loop reads past this array.
  const char* const texts[] = {"Contacting server", "Two tasks", "Token", "", "Other",
                               "Systolic pressure", "Weight original value = 72", "Checked",
                               "Next"};
  for (std::size_t index = 0; index < std::size(cases); ++index) {
    const Case& c = cases[index];
    SCOPED_TRACE(index);
    presenter.StatusText(texts[index], c.panel);
    EXPECT_EQ(presenter.MarqueeText(), c.marquee);
    EXPECT_EQ(presenter.MarqueeBlinking(), c.blinking);
    EXPECT_EQ(presenter.BackgroundPane().Caption, c.background);
    EXPECT_EQ(presenter.SecurityPane().Caption, c.security);
  }
}

TEST(HalyardMainPresenter, SecurityLevelSetsTheCaptionAndLogOutClearsIt) {
  THalyardMainPresenter presenter("/work/bin/Halyard", "/usr/local");
  // Only event type 3 carries the log-in. Type 2 leaves the caption bare, even with a level of 5
  // and a server name.
  EXPECT_FALSE(presenter.StatusChange(2, "ignored", 5, "PRACTICE"));
  EXPECT_EQ(presenter.Caption(), "Halyard");
  EXPECT_FALSE(presenter.StatusChange(3, "Dr Smith", 2, "PRACTICE"));
  EXPECT_EQ(presenter.Caption(), "Halyard - logged into PRACTICE as Dr Smith");
  EXPECT_TRUE(presenter.LoggedIn());
  // The true answer marks the logout; the log-in above and the ignored event both answer false.
  EXPECT_TRUE(presenter.StatusChange(3, "", 0, "PRACTICE"));
  EXPECT_EQ(presenter.Caption(), "Halyard");
  EXPECT_FALSE(presenter.LoggedIn());
}

// The caption names the practice a messaging server's definition was saved for, not the
// definition's stored key; a server of any other name is named as it is.
TEST(HalyardMainPresenter, TheCaptionNamesThePracticeNotTheStoredDefinition) {
  // The prefix is removed once, at the start, in exact case, and only if a name remains:
  // "_TOLVANE__Harbour" gives "_Harbour", while "_TOLVANE_" alone stays whole.
  const struct {
    const char* Server;
    const char* Named;
  } cases[] = {
      {"_TOLVANE_Bay View Clinic", "Bay View Clinic"},
      {"_TOLVANE__Harbour", "_Harbour"},
      {"_TOLVANE_", "_TOLVANE_"},
      {"_tolvane_Bay View Clinic", "_tolvane_Bay View Clinic"},
      {"Bay View _TOLVANE_", "Bay View _TOLVANE_"},
      {"DEFAULT", "DEFAULT"},
      {"", ""},
  };
  for (const auto& c : cases) {
    THalyardMainPresenter presenter("/work/bin/Halyard", "/usr/local");
    presenter.StatusChange(3, "Dr Smith", 2, c.Server);
    EXPECT_EQ(presenter.Caption(), std::string("Halyard - logged into ") + c.Named + " as Dr Smith")
        << c.Server;
  }
}

// The log-in service announces an identity it logged in with at level 0 (an order form asking
// for its user makes it do so): the caption keeps that user; only its "Not logged in" logs out.
TEST(HalyardMainPresenter, ALogInAnnouncedAtLevelZeroKeepsTheUserInTheCaption) {
  THalyardMainPresenter presenter("/work/bin/Halyard", "/usr/local");
  EXPECT_FALSE(presenter.StatusChange(3, "Jane Citizen (0123456A)", 0, "PRACTICE"));
  EXPECT_EQ(presenter.Caption(), "Halyard - logged into PRACTICE as Jane Citizen (0123456A)");
  EXPECT_TRUE(presenter.LoggedIn());
  // At level 0 the text decides: a name logs in, and this text logs out, as the empty name does in
  // the security level test.
  EXPECT_TRUE(presenter.StatusChange(3, "Not logged in", 0, "PRACTICE"));
  EXPECT_EQ(presenter.Caption(), "Halyard");
  EXPECT_FALSE(presenter.LoggedIn());
}

TEST(HalyardMainPresenter, CaptureCaptionAndEnabledRules) {
  THalyardMainPresenter presenter("/work/bin/Halyard", "/usr/local");
  struct Case {
    bool sending;
    bool clipboard;
    const char* caption;
    bool captureEnabled;
  };
  // Sending outranks the clipboard: the last row has a usable document, yet its caption gives the
  // sent referral as the reason and capture is off.
  const Case cases[] = {
      {false, true, "Capture From Clipboard", true},
      {false, false, "Capture From Clipboard [Clipboard invalid or empty]", false},
      {true, true, "Capture From Clipboard [Referral has been sent, errored or rejected.]", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    TMainWindowState state;
    state.Sending = c.sending;
    state.ClipboardHasDocument = c.clipboard;
    EXPECT_EQ(presenter.CaptureCaption(state), c.caption);
    EXPECT_EQ(presenter.Enabled("actCapture", state), c.captureEnabled);
    // Exit waits for a running send, whereas sending and shutting down stay enabled in every row.
    EXPECT_EQ(presenter.Enabled("actExit", state), !c.sending);
    EXPECT_TRUE(presenter.Enabled("ActSend", state));
    EXPECT_TRUE(presenter.Enabled("actShutdown", state));
  }
  TMainWindowState state;
  // A default state has no server, token or developer mode. The three flags are then raised
  // together, so the test fixes both ends without telling which flag governs which action.
  EXPECT_FALSE(presenter.Enabled("actLogout", state));
  EXPECT_FALSE(presenter.Enabled("actSTFEdit", state));
  EXPECT_FALSE(presenter.Visible("actHL7Monitor", state));
  state.ServerChosen = true;
  state.HasToken = true;
  state.DeveloperMode = true;
  EXPECT_TRUE(presenter.Enabled("actLogout", state));
  EXPECT_TRUE(presenter.Enabled("actSTFEdit", state));
  EXPECT_TRUE(presenter.Visible("actHL7Monitor", state));
}

TEST(HalyardMainPresenter, UpgradeCheckIsNotOfferedBelowTheInstallPrefix) {
  struct Case {
    const char* program;
    bool offered;
  };
  // The prefix is compared in exact case, so "/USR/LOCAL/bin/Halyard" does not count as below
  // "/usr/local" and still gets the item.
  const Case cases[] = {{"/usr/local/bin/Halyard", false},
                        {"/home/user/halyard/Halyard", true},
                        {"/USR/LOCAL/bin/Halyard", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    THalyardMainPresenter presenter(c.program, "/usr/local");
    EXPECT_EQ(presenter.Visible("actCheckUpgrade", TMainWindowState{}), c.offered);
  }
}

TEST(HalyardMainPresenter, ActivityGlyphTurnsAtThePaneEdges) {
  THalyardMainPresenter presenter("/work/bin/Halyard", "/usr/local");
  // A tick while nothing is animating must not move the glyph; only the glyph event below starts
  // it.
  presenter.AnimateActivity(40);
  EXPECT_EQ(presenter.ActivityOffset(), 0);
  presenter.StatusGlyph("Busy", 2, 1);
  std::vector<int> offsets;
  for (int step = 0; step < 12; ++step) {
    presenter.AnimateActivity(40);
    offsets.push_back(presenter.ActivityOffset());
  }
  // Each tick moves the glyph by 2. The ninth reaches 18, the tenth turns back to 16, and the
  // twelfth ends at 12.
  EXPECT_EQ(offsets, (std::vector<int>{2, 4, 6, 8, 10, 12, 14, 16, 18, 16, 14, 12}));
}

TEST(HalyardMainPresenter, MenusHoldTheirEntriesInOrder) {
  std::vector<std::string> utility;
  for (const TMenuEntry& entry : UtilityMenu()) utility.push_back(entry.Name);
  // Asserted, not merely expected, because the fixed indexes below rely on it. An entry inserted
  // earlier in the menu shifts them.
  ASSERT_EQ(utility.size(), 20u);
  EXPECT_EQ(utility[0], "ActSend");
  EXPECT_EQ(utility[6], "#Provider Delivery &Status");
  EXPECT_EQ(utility.back(), "actLogout");
  EXPECT_EQ(TrayMenu()[2].Name, "actShowWindow") << "the window comes back from the tray";
  const TMenuEntry& admin = TrayMenu()[9];
  EXPECT_EQ(admin.Name, "#&Admin");
  EXPECT_EQ(admin.Children.back().Name, "actShutdown");
  THalyardMainPresenter presenter("/work/bin/Halyard", "/usr/local");
  for (const TMenuEntry& entry : TrayMenu()) {
    // Separators ("-") and submenu headings ("#" before the caption) have no action to look up.
    // Entries inside submenus are not visited here.
    if (entry.Name != "-" && entry.Name[0] != '#') {
      EXPECT_NE(presenter.Action(entry.Name), nullptr) << entry.Name;
    }
  }
}

TEST(HalyardMainPresenter, PastedRTFIsLockedUntilEditingIsEnabled) {
  THalyardMainPresenter presenter("/work/bin/Halyard", "/usr/local");
  // A new presenter is unlocked and uses what the editor holds; blocking turns that off, and
  // unblocking restores it.
  EXPECT_TRUE(presenter.UseEditedContent());
  presenter.SetEditingBlocked(true);
  EXPECT_TRUE(presenter.EditingBlocked());
  EXPECT_FALSE(presenter.UseEditedContent());
  presenter.SetEditingBlocked(false);
  EXPECT_TRUE(presenter.UseEditedContent());
}

}  // namespace
}  // namespace halyard

// Windows opened from a main window kept on top, as a person meets them in the demo, on a real X
// display (Xvfb, CTest label gui): the practice-server double and the built program as two
// processes in a throwaway profile, as scripts/run.sh -demo starts them, driven only through the
// display's keyboard and mouse. A PDF handed in on the command line brings the main window up
// kept on top of other programs' windows; the health record opened from it then comes up over
// it and belongs to it (the window manager keeps a window above the one it is transient for, and
// raises the two together), where a window of its own would stay under the main window. The
// display has no window manager, so what one would do is read from the windows' properties. A
// picture of each step is demo-ontop-*.png in the build folder.
#include "Halyard/DemoRoad.h"

namespace halyard {
namespace {

class DemoOnTopGui : public TDemoRoad {
 protected:
  // The window `window` is transient for (WM_TRANSIENT_FOR), or 0.
  xcb_window_t TransientFor(xcb_window_t window) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        FX, xcb_get_property(FX, 0, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1),
        nullptr);
    xcb_window_t owner = 0;
    if (reply && xcb_get_property_value_length(reply) >= 4)
      owner = *static_cast<xcb_window_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return owner;
  }
  // The interactions report, a window other than `seen`, shown for the record: it belongs to
  // the record that asked (the window manager keeps it above the record, so above the main
  // window kept on top too) and opens centred over it. Its OK, clicked, closes it; a click on
  // the record's page tab at `tabX` then shows that page (pictures `shot` and `closedShot`).
  void ExpectTheReportOverTheRecord(const std::vector<xcb_window_t>& seen, const char* shot,
                                    int tabX, const char* closedShot) {
    xcb_window_t report = 0;
    ASSERT_TRUE(PollUntil(
        [&] {
          report = WaitForNewWindow(seen);
          return report != 0 && WindowTitle(report) == "MIMS Interactions";
        },
        10000))
        << "the interactions report\n" << ReadWhole(LogPath());
    FSeen.push_back(report);
    EXPECT_TRUE(PollUntil([&] { return HasText(report); }, 5000));
    EXPECT_TRUE(ScreenSettles());
    EXPECT_TRUE(Shot(shot));
    EXPECT_EQ(TransientFor(report), FForm) << "the report belongs to the record that asked";
    const QRect record = ScreenRect(FForm);
    const QRect shown = ScreenRect(report);
    EXPECT_TRUE(OpensOver(report, FForm)) << "the report over the record";
    // Centred as Qt centres a dialog over its owner, less the frame it leaves room for.
    EXPECT_LE(std::abs(shown.center().x() - record.center().x()), 20) << "centred across";
    EXPECT_LE(std::abs(shown.center().y() - record.center().y()), 40) << "centred down";
    // Its OK, at the foot left of "Copy", clicked with the mouse.
    const auto [width, height] = SizeOf(report);
    ClickIn(report, width - 137, height - 20);
    EXPECT_TRUE(PollUntil([&] { return !halyard::IsViewable(FX, report); }, 10000))
        << "OK closes the report";
    EXPECT_TRUE(halyard::IsViewable(FX, FForm));
    // The record is the person's again: a click on another page's tab shows that page.
    EXPECT_TRUE(ScreenSettles());
    const QImage before = Picture(FForm);
    ClickIn(FForm, tabX, 24);
    EXPECT_TRUE(PollUntil([&] { return Picture(FForm) != before; }, 10000))
        << "the record answers the mouse";
    EXPECT_TRUE(ScreenSettles());
    EXPECT_TRUE(Shot(closedShot));
  }
  // A letter handed in on the command line as a PDF: the provider list, the main window kept on
  // top with the letter (FMain), the patient typed, "Utility", "Patient's Health Record...", the
  // log-in, the health record (FForm). Pictures are `shots` followed by the step.
  void ToTheHealthRecordOverAHandedInPDF(const std::string& shots) {
    ASSERT_TRUE(StartDouble()) << ReadWhole(LogPath());
    const std::string letter = WriteLetter("Halyard letter.pdf");
    FProgram = SpawnProgram({letter});
    TKeyboard keys(FDisplay);
    // The letter's message asks for the provider to send as first.
    const xcb_atom_t pidAtom = Atom(FX, "_NET_WM_PID");
    const auto focusedOfProgram = [&] {
      const xcb_window_t focused = FocusedTopLevel(FX, FRoot);
      return focused != 0 &&
                     WindowPid(FX, focused, pidAtom) == static_cast<std::uint32_t>(FProgram->Id())
                 ? focused
                 : xcb_window_t{0};
    };
    xcb_window_t chooser = 0;
    ASSERT_TRUE(PollUntil(
        [&] {
          chooser = focusedOfProgram();
          return chooser != 0 && WindowTitle(chooser) == kProviderListTitle && HasText(chooser);
        },
        30000))
        << "the provider list\n" << ReadWhole(LogPath());
    ChooseTheFirstProvider(chooser);
    // Then the main window with the letter in it, kept on top.
    EXPECT_TRUE(PollUntil(
        [&] {
          FMain = focusedOfProgram();
          return FMain != 0 && FMain != chooser && HasWindowState(FMain, "_NET_WM_STATE_ABOVE");
        },
        30000))
        << "the main window a PDF brings up is kept on top\n" << ReadWhole(LogPath());
    ASSERT_NE(FMain, 0u);
    EXPECT_TRUE(ScreenSettles());
    EXPECT_TRUE(Shot((shots + "1-letter.png").c_str()));

    // The patient, then "Utility", "Patient's Health Record...": the provider list, if asked
    // again, and the log-in on the way.
    ClickIn(FMain, 450, 67);
    TypeThePatient(keys);
    EXPECT_TRUE(ScreenSettles());
    keys.Alt(XK_u);
    keys.Key(XK_h);
    FSeen = {FMain, chooser};
    xcb_window_t next = WaitForNewWindow(FSeen);
    if (next != 0 && WindowTitle(next) == kProviderListTitle) {
      FSeen.push_back(next);
      EXPECT_TRUE(PollUntil([&] { return HasText(next); }, 5000));
      keys.Key(XK_End);
      keys.Key(XK_Home);
      keys.Key(XK_Return);
    }
    LogInToTheHealthRecord("alice", (shots + "2-health-record.png").c_str());
  }
  // The hand-in up to the health record, then its "Medications" page (the drug database's
  // splash on its first opening) and a current medication added; pictures `shots` followed by
  // the step.
  void ToACurrentMedicationOverAHandedInPDF(const std::string& shots) {
    ToTheHealthRecordOverAHandedInPDF(shots);
    if (HasFatalFailure() || FForm == 0) return;
    TKeyboard keys(FDisplay);
    FSeen.push_back(FForm);
    const int before = ShownWindows();
    ClickIn(FForm, 251, 24);
    WaitForTheSplash(before);
    AddCurrentMedication(keys, (shots + "3-current-medication.png").c_str());
  }
};

TEST_F(DemoOnTopGui, TheHealthRecordOpensOverAMainWindowKeptOnTopByAPDF) {
  ToTheHealthRecordOverAHandedInPDF("demo-ontop-");
  if (HasFatalFailure() || FForm == 0) return;
  EXPECT_EQ(TransientFor(FForm), FMain)
      << "the health record belongs to the main window, so it stays over it";
  EXPECT_TRUE(OpensOver(FForm, FMain)) << "the health record over the main window";
  EXPECT_TRUE(halyard::IsViewable(FX, FMain));
}

// The same hand-in, then the record's "Medications" page, a current medication and its
// "Interactions": the report belongs to the record that asked (the window manager keeps it above
// the record, so above the main window kept on top too) and opens centred over it, where it
// stood in the screen's corner under both and left the record deaf. Its OK, clicked, closes it
// and the record is the person's again.
TEST_F(DemoOnTopGui, TheInteractionsReportOpensOverTheRecordAfterAPDFHandIn) {
  ToACurrentMedicationOverAHandedInPDF("demo-ontop-i");
  if (HasFatalFailure() || FForm == 0) return;
  // "Interactions" on the current medications' tool bar.
  const std::vector<xcb_window_t> seen = FSeen;
  ClickIn(FForm, 486, 86);
  ExpectTheReportOverTheRecord(seen, "demo-ontop-i4-interactions.png", 166,
                               "demo-ontop-i5-closed.png");
}

// The same hand-in, a current medication (a salicylate) and, on the "Allergies" page, a drug
// allergy to aspirin, which the drug database says the medication meets: the allergy list's check rolls up its summary, whose "more..."
// opens the allergy interactions report. It belongs to the record that asked and opens centred
// over it; its OK, clicked, closes it and the record is the person's again.
TEST_F(DemoOnTopGui, TheAllergyInteractionsReportOpensOverTheRecordAfterAPDFHandIn) {
  ToACurrentMedicationOverAHandedInPDF("demo-ontop-a");
  if (HasFatalFailure() || FForm == 0) return;
  TKeyboard keys(FDisplay);
  // The "Allergies" page, "Add", a drug allergy, the substance found.
  const std::vector<xcb_window_t> shown = AddTheAspirinAllergy(keys, "demo-ontop-a4-allergy.png");
  // The check asks the drug database and rolls up its summary beside the list.
  EXPECT_TRUE(PollUntil([&] { return LogLinesStarting("DRUGS MIMS_Allergy_Interactions") > 0; },
                        20000))
      << ReadWhole(LogPath());
  xcb_window_t summary = 0;
  ASSERT_TRUE(PollUntil(
      [&] {
        for (const xcb_window_t window : ProgramWindows())
          if (std::find(shown.begin(), shown.end(), window) == shown.end()) summary = window;
        return summary != 0 && HasText(summary);
      },
      20000))
      << "the allergy interactions summary\n" << ReadWhole(LogPath());
  EXPECT_TRUE(ScreenSettles());
  EXPECT_TRUE(Shot("demo-ontop-a5-summary.png"));
  // Its "more...", a link drawn right of the summary's middle.
  const QImage picture = Picture(summary);
  QRect link;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = picture.width() / 2; x < picture.width(); ++x) {
      const QRgb pixel = picture.pixel(x, y);
      if (qBlue(pixel) > 180 && qRed(pixel) < 90 && qGreen(pixel) < 120)
        link = link.united(QRect(x, y, 1, 1));
    }
  ASSERT_FALSE(link.isEmpty()) << "the summary's \"more...\"";
  const std::vector<xcb_window_t> seen = ProgramWindows();
  ClickIn(summary, link.center().x(), link.center().y());
  ExpectTheReportOverTheRecord(seen, "demo-ontop-a6-interactions.png", 251,
                               "demo-ontop-a7-closed.png");
}

}  // namespace
}  // namespace halyard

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

// Report Details' right column of fields and the middle of its seventh row (DVA), as the fields
// lie inside the window.
constexpr int kReportRightColumn = 405;
constexpr int kReportRowMiddle0 = 20;
// The surname's "Details" beside it, once the fields are the main window's.
constexpr int kReportDetailsButtonX = 268;
constexpr int kReportRowMiddle6 = 20 + 6 * 28;
// Inside Patient Details' summary page: the row of "DVA", its field and the colour box beside
// it, and the "Known As" field.
constexpr int kPatientDVAY = 280;
constexpr int kPatientDVAFieldX = 400;
constexpr int kPatientDVABoxX = 573;
constexpr int kPatientKnownAsX = 400;
constexpr int kPatientKnownAsY = 56;
// Inside the "DVA Card": the caption of its "Orange" and its OK button.
constexpr int kCardOrangeX = 60;
constexpr int kCardOrangeY = 103;
constexpr int kCardOKX = 120;
constexpr int kCardOKY = 178;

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
  // The "DVA Card" the window `asker` asked for: over it and transient for it; a number typed,
  // "Orange" clicked, OK clicked; then the card gone, the focus back in `asker` and `asker`
  // answering the keys (the picture `shot` of the card chosen).
  void TheCardAnswersForItsAsker(xcb_window_t asker, const char* shot) {
    xcb_window_t card = 0;
    ASSERT_TRUE(PollUntil(
        [&] {
          card = FocusedTopLevel(FX, FRoot);
          return card != 0 && card != asker && WindowTitle(card) == "DVA Card";
        },
        10000))
        << "the DVA card\n" << ReadWhole(LogPath());
    EXPECT_TRUE(PollUntil([&] { return HasText(card); }, 5000));
    EXPECT_EQ(TransientFor(card), asker) << "the card belongs to the window that asked";
    EXPECT_TRUE(OpensOver(card, asker)) << "the card over the window that asked";
    TKeyboard keys(FDisplay);
    keys.Type("NX123456");
    // "Orange", the second of the card's colours, by its caption.
    EXPECT_TRUE(ScreenSettles());
    EXPECT_TRUE(ClickAndWaitForChange(card, kCardOrangeX, kCardOrangeY)) << "Orange chosen";
    EXPECT_TRUE(ScreenSettles());
    EXPECT_TRUE(Shot(shot));
    ClickIn(card, kCardOKX, kCardOKY);
    EXPECT_TRUE(PollUntil([&] { return !halyard::IsViewable(FX, card); }, 10000)) << "OK closes it";
    EXPECT_TRUE(PollUntil([&] { return FocusedTopLevel(FX, FRoot) == asker; }, 10000))
        << "the focus back in the window that asked";
  }
  // A letter handed in on the command line as a PDF: the provider list, the main window kept on
  // top with the letter (FMain), the patient typed, "Utility", "Patient's Health Record...", the
  // log-in, the health record (FForm). Pictures are `shots` followed by the step.
  void ToTheHealthRecordOverAHandedInPDF(const std::string& shots) {
    const xcb_window_t chooser = HandInALetter(shots);
    if (chooser == 0 || FMain == 0) return;
    TKeyboard keys(FDisplay);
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
  // A letter handed in on the command line as a PDF: the provider list (its window given back),
  // then the main window kept on top with the letter (FMain, picture `shots` + "1-letter.png").
  xcb_window_t HandInALetter(const std::string& shots) {
    if (!StartDouble()) {
      ADD_FAILURE() << ReadWhole(LogPath());
      return 0;
    }
    const std::string letter = WriteLetter("Halyard letter.pdf");
    FProgram = SpawnProgram({letter});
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
    if (!PollUntil(
            [&] {
              chooser = focusedOfProgram();
              return chooser != 0 && WindowTitle(chooser) == kProviderListTitle &&
                     HasText(chooser);
            },
            30000)) {
      ADD_FAILURE() << "the provider list\n" << ReadWhole(LogPath());
      return 0;
    }
    ChooseTheFirstProvider(chooser);
    // Then the main window with the letter in it, kept on top.
    EXPECT_TRUE(PollUntil(
        [&] {
          FMain = focusedOfProgram();
          return FMain != 0 && FMain != chooser && HasWindowState(FMain, "_NET_WM_STATE_ABOVE");
        },
        30000))
        << "the main window a PDF brings up is kept on top\n" << ReadWhole(LogPath());
    EXPECT_NE(FMain, 0u);
    if (FMain == 0) return chooser;
    EXPECT_TRUE(ScreenSettles());
    EXPECT_TRUE(Shot((shots + "1-letter.png").c_str()));
    return chooser;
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

// After a PDF hand-in (the main window kept on top) the "DVA Card" opens over the window that
// asks for it and belongs to it, where it stood under the main window and left the window that
// asked deaf: Report Details' own DVA field (clicked, then F2), and, with the main window's
// patient, Patient Details' card box (Report Details' "Details", then the box beside "DVA"). A
// number typed, a colour clicked, OK clicked: the card closes, the window that asked has the
// focus back and answers the keys. Pictures demo-ontop-d*.png.
TEST_F(DemoOnTopGui, TheDVACardOpensOverTheWindowThatAsksAfterAPDFHandIn) {
  const xcb_window_t chooser = HandInALetter("demo-ontop-d");
  if (chooser == 0 || FMain == 0) return;
  TKeyboard keys(FDisplay);
  // 1. Report Details with no patient in the main window: its fields are its own. The DVA field
  // (the right column's seventh row) clicked, then F2.
  const xcb_window_t details =
      ThroughTheDoorAgain({XK_r, XK_Return}, "Report Details", kProviderListTitle, 0);
  ASSERT_NE(details, 0u) << ReadWhole(LogPath());
  EXPECT_TRUE(PollUntil([&] { return Painted(details); }, 5000));
  EXPECT_TRUE(OpensOver(details, FMain));
  const QRect dvaField(kReportRightColumn, kReportRowMiddle6 - 7, 60, 14);
  ClickIn(details, kReportRightColumn + 40, kReportRowMiddle6);
  keys.Key(XK_F2);
  TheCardAnswersForItsAsker(details, "demo-ontop-d2-report-card.png");
  if (HasFatalFailure()) return;
  EXPECT_TRUE(PollUntil([&] { return DarkColumns(Picture(details), dvaField) > 5; }, 10000))
      << "the card's number in Report Details' DVA field";
  // Report Details answers the keys: the surname typed shows.
  ClickIn(details, 209, kReportRowMiddle0);
  keys.Type("Citizen");
  EXPECT_TRUE(PollUntil(
      [&] { return DarkColumns(Picture(details), QRect(100, kReportRowMiddle0 - 7, 60, 14)) > 5; },
      10000))
      << "the surname typed into Report Details";
  EXPECT_TRUE(ScreenSettles());
  EXPECT_TRUE(Shot("demo-ontop-d3-report-answers.png"));
  // Report Details left by its Cancel.
  const auto [width, height] = SizeOf(details);
  ClickIn(details, width - 80, height - 22);
  EXPECT_TRUE(PollUntil([&] { return !halyard::IsViewable(FX, details); }, 10000));

  // 2. The patient typed into the main window, Report Details again: its fields are the main
  // window's, and the surname's "Details" opens Patient Details.
  ClickIn(FMain, 450, 67);
  TypeThePatient(keys);
  EXPECT_TRUE(ScreenSettles());
  const xcb_window_t again =
      ThroughTheDoorAgain({XK_r, XK_Return}, "Report Details", kProviderListTitle, 0);
  ASSERT_NE(again, 0u) << ReadWhole(LogPath());
  EXPECT_TRUE(PollUntil([&] { return Painted(again); }, 5000));
  EXPECT_TRUE(ScreenSettles());
  EXPECT_TRUE(Shot("demo-ontop-d4-report-patient.png"));
  FSeen = ProgramWindows();
  ClickIn(again, kReportDetailsButtonX, kReportRowMiddle0);
  const xcb_window_t patient = WaitForNewWindow(FSeen, FProgram->Id());
  ASSERT_NE(patient, 0u) << "Patient Details\n" << ReadWhole(LogPath());
  EXPECT_TRUE(PollUntil([&] { return Painted(patient); }, 5000));
  EXPECT_TRUE(OpensOver(patient, again)) << "Patient Details over Report Details";
  EXPECT_TRUE(ScreenSettles());
  EXPECT_TRUE(Shot("demo-ontop-d5-patient-details.png"));
  // The box beside "DVA" on the summary page, clicked.
  ClickIn(patient, kPatientDVABoxX, kPatientDVAY);
  TheCardAnswersForItsAsker(patient, "demo-ontop-d6-patient-card.png");
  if (HasFatalFailure()) return;
  EXPECT_TRUE(PollUntil(
      [&] {
        return DarkColumns(Picture(patient), QRect(kPatientDVAFieldX, kPatientDVAY - 7, 60, 14)) >
               5;
      },
      10000))
      << "the card's number in Patient Details' DVA field";
  // Patient Details answers the keys: "Known As" typed shows.
  ClickIn(patient, kPatientKnownAsX + 40, kPatientKnownAsY);
  keys.Type("Jan");
  EXPECT_TRUE(PollUntil(
      [&] {
        return DarkColumns(Picture(patient),
                           QRect(kPatientKnownAsX, kPatientKnownAsY - 7, 30, 14)) > 5;
      },
      10000))
      << "Known As typed into Patient Details";
  EXPECT_TRUE(ScreenSettles());
  EXPECT_TRUE(Shot("demo-ontop-d7-patient-answers.png"));
}

}  // namespace
}  // namespace halyard

// The demo's records reopened and its addressee typed, as a person walks them on a real X display
// (Xvfb, CTest label gui): the practice-server double and the built program as two processes in a
// throwaway profile, as scripts/run.sh -demo starts them, driven only through the display's
// keyboard and mouse. (1) The archetyped form: a count and a note typed, OK, and the form opened
// again in the same run asks the server for the history it now holds and shows the note; (2) the
// health record: a medication, an allergy and a provider sent, and the record opened again in the
// same run reads (no word at the head of its history that it could not be), shows them and sends
// them again; (3) the addressee: a provider number of another
// practice typed into "Referral to" is found on the practice's staff server when the field is
// left, and a number the server cannot know is named in a box. What the double received is read
// from its log. A picture of each step is demo-reopen-*.png in the build folder.
#include <utility>

#include "Halyard/DemoRoad.h"

namespace halyard {
namespace {

class DemoReopenGui : public TDemoRoad {
 protected:
  bool MedicationCapableEditor() const override { return false; }
};

// The archetyped form's count typed (the focus starts there) and its note clicked and typed; OK
// sends the result. The same program then opens the health record's door again: the server is
// asked for the patient's history a second time and the form shows the note it kept, rather
// than opening empty.
TEST_F(DemoReopenGui, TheArchetypedFormReopenedInTheSameRunHasItsValues) {
  WalkToTheArchetypedForm(0, "demo-reopen-1-archetyped-form.png");
  if (HasFatalFailure() || FForm == 0) return;
  EXPECT_TRUE(PollUntil([&] { return LogLines("HISTORY Citizen Jane") == 1; }, 10000))
      << ReadWhole(LogPath());
  const std::string formTitle = WindowTitle(FForm);
  TKeyboard keys(FDisplay);
  keys.Type("3");
  keys.Key(XK_Tab);
  ClickIn(FForm, 435, 76);
  keys.Type("72");
  keys.Key(XK_Tab);
  ClickIn(FForm, 480, 102);
  keys.Type("Walks daily");
  keys.Key(XK_Tab);
  const QRect note(378, 95, 200, 14);
  EXPECT_TRUE(PollUntil([&] { return DarkColumns(Picture(FForm), note) > 20; }, 10000))
      << "the note typed";
  const auto [width, height] = SizeOf(FForm);
  const QRect ok(width - 170, height - 52, 75, 22);
  EXPECT_TRUE(PollUntil([&] { return DarkPixels(Picture(FForm), ok) > 10; }, 10000))
      << "OK enabled";
  EXPECT_TRUE(Shot("demo-reopen-2-values.png"));
  ClickIn(FForm, width - 134, height - 40);
  std::vector<std::vector<std::string>> segments;
  EXPECT_TRUE(PollUntil(
      [&] {
        segments = KeptSegments(ReadWhole(LogPath()), "ORU^R01^ORU_R01");
        return SegmentsHolding(segments, "OBX", 3, {"at0004"}) > 0;
      },
      20000))
      << ReadWhole(LogPath());
  EXPECT_EQ(SegmentsHolding(segments, "OBX", {{3, {"at0004", "Note"}}, {5, {"Walks daily"}}}), 1)
      << ReadWhole(LogPath());
  EXPECT_TRUE(PollUntil([&] { return !halyard::IsViewable(FX, FForm); }, 10000))
      << "the form closed";

  // The same run: a click in the main window's letter gives it the keyboard again; "Utility",
  // the health record's door, the provider to send as; the form opens with the note the server
  // now holds.
  ClickIn(FMain, 400, 400);
  EXPECT_TRUE(PollUntil([&] { return FocusedTopLevel(FX, FRoot) == FMain; }, 10000));
  keys.Alt(XK_u);
  keys.Key(XK_h);
  // The practice's list again when the program asks who sends, else the form at once.
  xcb_window_t again = WaitForNewWindow({FMain});
  ASSERT_NE(again, 0u) << "the provider list or the form\n" << ReadWhole(LogPath());
  if (WindowTitle(again) != formTitle) {
    keys.Key(XK_Down);
    keys.Key(XK_Return);
    again = WaitForNewWindow({FMain, again});
  }
  ASSERT_NE(again, 0u) << "the archetyped form again\n" << ReadWhole(LogPath());
  EXPECT_TRUE(PollUntil([&] { return LogLines("HISTORY Citizen Jane") == 2; }, 10000))
      << "the history asked for again\n" << ReadWhole(LogPath());
  EXPECT_TRUE(PollUntil([&] { return DarkColumns(Picture(again), note) > 20; }, 10000))
      << "the note the server kept";
  EXPECT_TRUE(Shot("demo-reopen-3-reopened.png"));
  keys.Key(XK_Escape);
  EXPECT_TRUE(PollUntil([&] { return !halyard::IsViewable(FX, again); }, 10000));
}

class DemoHealthRecordReopenGui : public TDemoRoad {
 protected:
  // The program's one window besides the main window and the form `form` once the drug
  // database's splash (449 by 103) is gone: the interaction summary; 0 when it did not show.
  xcb_window_t WaitForTheSummary(xcb_window_t form) {
    xcb_window_t summary = 0;
    PollUntil(
        [&] {
          std::vector<xcb_window_t> others;
          for (const xcb_window_t window : ProgramWindows())
            if (window != FMain && window != form) others.push_back(window);
          summary = others.size() == 1 && SizeOf(others[0]) != std::pair<int, int>(449, 103)
                        ? others[0]
                        : 0;
          return summary != 0;
        },
        20000);
    return summary;
  }
  // The interactions bar at the foot of the form's current medications shows the counts of the
  // record's checked lists: "0" in black on white for warnings, drug-drug and allergy
  // interactions, and the one drug left out (the food allergy) on tomato red. A list not
  // checked yet leaves its box blank and white.
  static bool BarShowsTheRecordsCounts(const QImage& form) {
    const int top = 636;
    for (const int left : {335, 453, 802})
      if (DarkColumns(form, QRect(left, top, 28, 23)) == 0) return false;
    int tomato = 0;
    for (int y = top; y < top + 23; ++y)
      for (int x = 907; x < 907 + 28; ++x)
        if (form.valid(x, y) && form.pixel(x, y) == qRgb(0xFF, 0x63, 0x47)) ++tomato;
    return tomato > 28 * 23 / 2;
  }
};

// The head of the form's "Medical History" page, below its tabs: the past illnesses' label and
// the line above it that says when the patient's history could not be read.
constexpr QRect kHistoryHead(0, 36, 480, 60);

// The REF segments of a health record that hold what the walk put in: the current medication
// (its pack), the food allergy and Ben Carter as the provider.
int RecordHolds(const std::vector<std::vector<std::string>>& segments) {
  return (SegmentsHolding(segments, "RXO", 1, {"A200:1:1"}) > 0) +
         (SegmentsHolding(segments, "AL1", 3, {"256349002", "Peanut", "SCT"}) > 0) +
         (SegmentsHolding(segments, "PRD", 2, {"Carter", "Ben"}) > 0);
}

// Alice Author's health record: a current medication found in the drug database on the
// "Medications" page, a food allergy chosen on the "Allergies" page and Ben Carter found as the
// provider, then OK sends the history. The same program opens the health record's door again:
// the server is asked for the history again and answers with every segment it kept, so the
// record reads, the form lists the medication (its name drawn in the current medications' first row) and the
// allergy (its substance in the list's first row, both empty in a new record), and has the
// provider. The medications it brought are checked for interactions once their page shows, as
// an edit there would have them checked: the summary rolls up, its close button closes it and
// the bar keeps the counts. OK sends the record again with all three.
TEST_F(DemoHealthRecordReopenGui, TheRecordReopenedInTheSameRunHasItsAllergyAndMedication) {
  WalkToTheHealthRecord("alice", 0, "demo-reopen-6-health-record.png");
  if (HasFatalFailure() || FForm == 0) return;
  // The "Medical History" page the form opens on, headed by the past illnesses' label: a history
  // that could not be read would be said above it.
  EXPECT_TRUE(ScreenSettles());
  const QImage newRecordHead = Picture(FForm).copy(kHistoryHead);
  const std::string formTitle = WindowTitle(FForm);
  const std::string chooserTitle = WindowTitle(FSeen[1]);
  TKeyboard keys(FDisplay);
  // The "Medications" page, its current medications empty; its first opening shows the drug
  // database's splash. "Add", the medication found, its dose. The name of the first row's
  // medication, inside its field's frame: a row squeezed into a narrow list shows no name there.
  const QRect firstMedication(32, 128, 146, 15);
  const int formWindows = ShownWindows();
  ClickIn(FForm, 251, 24);
  WaitForTheSplash(formWindows);
  EXPECT_TRUE(ScreenSettles());
  EXPECT_EQ(DarkColumns(Picture(FForm), firstMedication), 0) << "no medication yet";
  AddCurrentMedication(keys, "demo-reopen-7-medication.png");
  // The "Allergies" page: its list empty; "Add", a food allergy, the substance found.
  ClickIn(FForm, 166, 24);
  // The substance column of the list's first row, where the page's head puts it with or without
  // the "No Known Allergies" box above the list.
  const QRect firstAllergy(386, 78, 90, 40);
  EXPECT_TRUE(ScreenSettles());
  EXPECT_EQ(DarkColumns(Picture(FForm), firstAllergy), 0) << "no allergy yet";
  ClickIn(FForm, 45, 94);
  keys.Type("f");
  keys.Key(XK_Tab);
  ChooseTerm(keys, "pean", "TERMINOLOGY CHILD_OF 414284002 pean", "demo-reopen-8-allergy.png");
  AddProviderFoundByName(keys, "Carter", "demo-reopen-9-provider-lookup.png",
                         "demo-reopen-10-provider.png");
  if (HasFatalFailure()) return;
  const std::string record = "REF^I12^REF_I12";
  const auto sent =
      SendAndReceive(record, [](const auto& kept) { return RecordHolds(kept) == 3; });
  ASSERT_FALSE(sent.empty()) << "the history\n" << ReadWhole(LogPath());
  EXPECT_TRUE(PollUntil([&] { return !halyard::IsViewable(FX, FForm); }, 10000))
      << "the form closed";

  // The same run: the main window clicked, "Utility", the door; the practice's list and the
  // log-in when the program asks for them, then the form.
  const xcb_window_t again = OpenTheHealthRecordAgain(formTitle, chooserTitle, 0);
  ASSERT_NE(again, 0u) << "the health record again\n" << ReadWhole(LogPath());
  FForm = again;
  EXPECT_TRUE(PollUntil([&] { return LogLines("HISTORY Citizen Jane") == 2; }, 10000))
      << "the history asked for again\n" << ReadWhole(LogPath());
  EXPECT_TRUE(PollUntil([&] { return Painted(again); }, 5000));
  // The record the server kept reads: its "Medical History" page is headed as the new record's
  // was, with no word of a history that could not be read.
  EXPECT_TRUE(PollUntil([&] { return Picture(again).copy(kHistoryHead) == newRecordHead; }, 5000))
      << "the history's head as a readable record's";
  EXPECT_TRUE(Shot("demo-reopen-11-history-read.png"));
  ClickIn(again, 166, 24);
  EXPECT_TRUE(PollUntil([&] { return DarkColumns(Picture(again), firstAllergy) > 20; }, 10000))
      << "the allergy the server kept";
  EXPECT_TRUE(Shot("demo-reopen-12-allergy-kept.png"));
  // The "Medications" page: the splash again, and the lists the record brought, checked now
  // that they show, roll up their summary from the interactions bar (the food allergy is no
  // drug: the check leaves it out and says so).
  ClickIn(again, 251, 24);
  const xcb_window_t summary = WaitForTheSummary(again);
  ASSERT_NE(summary, 0u) << "the interaction summary, the splash gone\n" << ReadWhole(LogPath());
  EXPECT_TRUE(
      PollUntil([&] { return DarkColumns(Picture(again), firstMedication) > 60; }, 10000))
      << "the medication the server kept";
  EXPECT_TRUE(ScreenSettles());
  EXPECT_TRUE(Shot("demo-reopen-13-medication-kept.png"));
  // The summary's close button, in its top right corner.
  const auto [summaryWidth, summaryHeight] = SizeOf(summary);
  EXPECT_GT(summaryHeight, 0);
  ClickIn(summary, summaryWidth - 11, 11);
  EXPECT_TRUE(PollUntil([&] { return !halyard::IsViewable(FX, summary); }, 10000))
      << "the summary closed";
  EXPECT_TRUE(PollUntil([&] { return BarShowsTheRecordsCounts(Picture(again)); }, 10000))
      << "the interactions bar's counts";
  EXPECT_TRUE(Shot("demo-reopen-14-interaction-counts.png"));

  // OK sends the record as it came back: the medication, the allergy and the provider again, as
  // an update of the one the server keeps.
  const std::vector<std::vector<std::string>> resent = SendAgainAndReceive(again, record, 1);
  EXPECT_FALSE(resent.empty()) << ReadWhole(LogPath());
  EXPECT_EQ(RecordHolds(resent), 3) << ReadWhole(LogPath());
  EXPECT_EQ(SegmentsHolding(resent, "RF1", 1, {"C"}), 1) << ReadWhole(LogPath());
  EXPECT_TRUE(PollUntil([&] { return !halyard::IsViewable(FX, again); }, 10000))
      << "the form closed";
}

// The main window's "Referral to" (after the surname, the given name and the date of birth): a
// provider number of another practice typed and the field left with Tab is asked of the
// practice's staff server; a number that cannot be a provider's is named in a box, which Return
// closes. Nothing is sent by either.
TEST_F(DemoReopenGui, AProviderNumberTypedIntoReferralToIsFound) {
  ASSERT_TRUE(StartDouble()) << ReadWhole(LogPath());
  ASSERT_TRUE(StartProgram()) << "the main window";
  TKeyboard keys(FDisplay);
  keys.Type("Citizen");
  keys.Key(XK_Tab);
  keys.Type("Jane");
  keys.Key(XK_Tab);
  keys.Type("01/02/1960");
  keys.Key(XK_Tab);
  keys.Type("0412345A");
  keys.Key(XK_Tab);
  EXPECT_TRUE(PollUntil([&] { return LogHolds("STAFF 0412345A"); }, 10000))
      << ReadWhole(LogPath());
  EXPECT_TRUE(ScreenSettles());
  EXPECT_TRUE(Shot("demo-reopen-4-provider-found.png"));
  EXPECT_EQ(ShownWindows(), 1) << "no box for a provider found";

  // Back into the field (Shift+Tab), the text replaced by a number no provider has.
  keys.Key(XK_Tab, true);
  keys.Key(XK_End);
  for (int i = 0; i < 40; ++i) keys.Key(XK_BackSpace);
  keys.Type("0400000X");
  keys.Key(XK_Tab);
  const xcb_window_t box = WaitForNewWindow({FMain});
  ASSERT_NE(box, 0u) << "the box naming the number";
  EXPECT_TRUE(PollUntil([&] { return Painted(box); }, 5000));
  EXPECT_TRUE(Shot("demo-reopen-5-unknown-number.png"));
  keys.Key(XK_Return);
  EXPECT_TRUE(PollUntil([&] { return !halyard::IsViewable(FX, box); }, 10000));
  EXPECT_EQ(LogLinesStarting("MESSAGE "), 0) << "nothing sent\n" << ReadWhole(LogPath());
}

}  // namespace
}  // namespace halyard

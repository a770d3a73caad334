// The demo's history roads as a person walks them, on a real X display (Xvfb, CTest label gui):
// the practice-server double and the built program as two processes in a throwaway profile, as
// scripts/run.sh -demo starts them, driven only through the display's keyboard and mouse. (1) The
// family: the health record's "Family History" page, the patient's parents added, the mother
// chosen and a condition found on the terminology server given to her, then OK, and in the next
// session the server's answer to the history query brings the family back; (2) the
// archetyped form the practice's template server holds: a count, a weight and a note typed, the
// score the archetype's rule calculates shown, then OK, and in the next session the form opens
// with the values the server kept. What the double received is read from its
// log field by field. A picture of each step is demo-history-*.png in the build folder.
#include "Halyard/DemoRoad.h"

namespace halyard {
namespace {

using DemoHistoryGui = TDemoRoad;

// OBX-5 of the observation at `subID` (OBX-4) of the history, split into its components; empty
// when there is none.
std::vector<std::string> ObservedAt(const std::vector<std::vector<std::string>>& segments,
                                    const std::string& subID) {
  for (const std::vector<std::string>& segment : segments)
    if (At(segment, 0) == "OBX" && At(segment, 4) == subID) return Split(At(segment, 5), '^');
  return {};
}

// The third row of the family page's "All Relatives" (the patient's, the father's, then the
// mother's), across the widths the page's splitter gives it.
constexpr QRect kMothersRow(480, 539, 480, 12);

// Alice Author logs in; on the health record's "Family History" page she adds the patient's
// parents, goes to the mother and gives her a condition found on the terminology server, adds
// Ben Carter as the provider and sends the history with OK: the double receives both parents
// with their relationships, the patient's natural mother being the mother, and the mother's
// condition with its code. Started again, the program shows the family the server kept.
TEST_F(DemoHistoryGui, TheMothersConditionReachesThePracticeServer) {
  WalkToTheHealthRecord("alice", 0, "demo-history-1-health-record.png");
  if (HasFatalFailure() || FForm == 0) return;
  TKeyboard keys(FDisplay);
  // The "Family History" page: the patient alone in the family tree, chosen.
  EXPECT_TRUE(ClickAndWaitForChange(FForm, 453, 24));
  EXPECT_TRUE(Shot("demo-history-2-family-page.png"));
  EXPECT_EQ(DarkColumns(Picture(FForm), kMothersRow), 0) << "no relatives yet";
  // "Add Parents" on the tree's toolbar: the father and the mother drawn above the patient.
  EXPECT_TRUE(ClickAndWaitForChange(FForm, 152, 76));
  EXPECT_TRUE(Shot("demo-history-3-parents.png"));
  EXPECT_GT(DarkColumns(Picture(FForm), kMothersRow), 20) << "the mother among the relatives";
  // The patient's "Natural mother" button: the mother chosen, her properties shown.
  EXPECT_TRUE(ClickAndWaitForChange(FForm, 961, 258));
  EXPECT_TRUE(Shot("demo-history-4-mother.png"));
  // Her conditions' "Add": the condition's window, the term typed into its observation and
  // chosen from the terminology server's clinical findings, then the window's OK.
  ClickIn(FForm, 589, 290);
  const xcb_window_t condition = WaitForNewWindow(FSeen);
  ASSERT_NE(condition, 0u) << "the condition's window";
  EXPECT_TRUE(PollUntil([&] { return Painted(condition); }, 5000));
  ChooseTerm(keys, "diab", "TERMINOLOGY 404684003 diab", "demo-history-5-condition.png");
  {
    const auto [width, height] = SizeOf(condition);
    const QImage before = Picture(FForm);
    ClickIn(condition, width - 137, height - 23);
    EXPECT_TRUE(PollUntil([&] { return !halyard::IsViewable(FX, condition); }, 10000));
    EXPECT_TRUE(PollUntilChanged(FForm, before));
  }
  EXPECT_TRUE(Shot("demo-history-6-mothers-condition.png"));
  // The referring provider, then OK sends the history as a referral.
  AddProviderFoundByName(keys, "Carter", "demo-history-7-provider-lookup.png",
                         "demo-history-8-provider.png");
  if (HasFatalFailure()) return;
  const auto segments = SendAndReceive("REF^I12^REF_I12", [](const auto& kept) {
    return SegmentsHolding(kept, "PRD", 2, {}) > 0 && SegmentsHolding(kept, "PV1", 0, {"PV1"}) > 0;
  });
  EXPECT_TRUE(Shot("demo-history-9-sent.png"));
  ASSERT_FALSE(segments.empty()) << "the history\n" << ReadWhole(LogPath());
  // The family history's relatives: the father first, then the mother, each with the
  // relationship the tree gave them (SNOMED CT with the HL7 personal relationship role).
  const struct {
    const char* SubID;
    std::vector<std::string> Value;
  } expected[] = {
      {"1.4.4.1.1.1", {"Father"}},
      {"1.4.4.1.1.2",
       {"9947008", "natural father", "SCT", "NFTH", "Father", "HL7_PersonalRelationshipRoleType"}},
      {"1.4.4.1.2.1", {"Mother"}},
      {"1.4.4.1.2.2",
       {"65656005", "natural mother", "SCT", "NMTH", "Mother", "HL7_PersonalRelationshipRoleType"}},
      // The mother's condition as chosen, present, not the cause of death.
      {"1.4.4.1.2.8.1.1", {"73211009", "Diabetes mellitus", "SCT"}},
      {"1.4.4.1.2.8.1.2", {"64100000", "False", "SCT"}},
      {"1.4.4.1.2.8.1.3", {"64100000", "False", "SCT"}},
  };
  for (const auto& [subID, value] : expected)
    EXPECT_EQ(ObservedAt(segments, subID), value) << subID << "\n" << ReadWhole(LogPath());
  EXPECT_EQ(SegmentsHolding(segments, "OBX",
                            {{2, {"CE"}}, {3, {"74023-3", "Clinical Observation", "LN"}},
                             {5, {"73211009", "Diabetes mellitus", "SCT"}}}),
            1)
      << "the mother's condition, once\n" << ReadWhole(LogPath());
  // The patient's natural parents are the relatives added.
  const std::vector<std::string> motherID = ObservedAt(segments, "1.4.4.1.2.3");
  const std::vector<std::string> fatherID = ObservedAt(segments, "1.4.4.1.1.3");
  EXPECT_FALSE(At(motherID, 0).empty());
  EXPECT_EQ(ObservedAt(segments, "1.4.3"), motherID) << "the natural mother";
  EXPECT_EQ(ObservedAt(segments, "1.4.2"), fatherID) << "the natural father";
  EXPECT_NE(motherID, fatherID);
  EXPECT_EQ(SegmentsHolding(segments, "PRD", 2, {"Carter", "Ben"}), 1) << ReadWhole(LogPath());
  EXPECT_EQ(SegmentsHolding(segments, "PID", 5, {"Citizen", "Jane"}), 1) << ReadWhole(LogPath());

  // The next session: the program started again, the patient typed, the door opened and the
  // log-in answered; the practice's server answers the patient's history with the one it kept,
  // and the family page lists the parents again (the mother's row of "All Relatives", below the
  // patient's and the father's, has text only when she is there).
  ASSERT_TRUE(RestartProgram()) << "the program again";
  ThroughTheDoor({XK_h}, 0);
  if (HasFatalFailure()) return;
  LogInToTheHealthRecord("alice", "demo-history-10-next-session.png");
  if (HasFatalFailure() || FForm == 0) return;
  EXPECT_TRUE(PollUntil([&] { return LogLines("HISTORY Citizen Jane") == 2; }, 10000))
      << ReadWhole(LogPath());
  EXPECT_TRUE(ClickAndWaitForChange(FForm, 453, 24));
  EXPECT_TRUE(PollUntil([&] { return DarkColumns(Picture(FForm), kMothersRow) > 20; }, 10000))
      << "the mother among the relatives";
  EXPECT_TRUE(Shot("demo-history-11-family-kept.png"));
}

// The demo's profile with the archetyped form behind the health record's door.
class DemoArchetypedFormGui : public TDemoRoad {
 protected:
  bool MedicationCapableEditor() const override { return false; }
};

// The health record's door opens the archetyped form the practice's template server holds; a
// count, a weight and a note are typed, the archetype's rule shows the score, and OK sends the
// result: the double receives each value as typed (the weight with more places than the form
// shows), the calculated score and the patient.
TEST_F(DemoArchetypedFormGui, TheArchetypedFormsValuesReachThePracticeServer) {
  WalkToTheArchetypedForm(0, "demo-history-a1-archetyped-form.png");
  if (HasFatalFailure() || FForm == 0) return;
  // The double's log is written every tenth of a second: the form can show before its line.
  EXPECT_TRUE(PollUntil([&] { return LogHolds("ARCHETYPE HL7V2-VMR.v1"); }, 10000))
      << ReadWhole(LogPath());
  // The count's hint shows in the form's own status line, and nothing in the main window's.
  {
    const auto [formWidth, formHeight] = SizeOf(FForm);
    const QRect hint(4, formHeight - 19, formWidth / 3, 16);
    EXPECT_TRUE(PollUntil([&] { return DarkColumns(Picture(FForm), hint) > 20; }, 5000))
        << "the hint in the form";
    const QRect mainLine(344, 621, 440, 17);
    EXPECT_EQ(DarkColumns(Picture(FMain), mainLine), 0) << "nothing in the main window's line";
  }
  TKeyboard keys(FDisplay);
  // The form opens with the focus in its first value, the count; the others are clicked (Tab
  // from the count goes to the score the rule fills). Each is left with Tab.
  keys.Type("3");
  keys.Key(XK_Tab);
  // The weight's field clicked; the rule's score drawn in its field (wider than the cursor that
  // may still show there).
  ClickIn(FForm, 435, 76);
  const QRect score(379, 43, 40, 15);
  EXPECT_TRUE(PollUntil([&] { return DarkColumns(Picture(FForm), score) >= 3; }, 10000))
      << "the rule's score";
  EXPECT_TRUE(Shot("demo-history-a2-count-and-score.png"));
  // The weight to the one place the archetype keeps it to (more are refused as they are typed).
  keys.Type("72");
  keys.Key(XK_period);
  keys.Type("5");
  keys.Key(XK_Tab);
  ClickIn(FForm, 480, 102);
  keys.Type("Walks daily");
  keys.Key(XK_Tab);
  // OK follows the edits once their delayed change has run: its caption turns dark.
  const auto [width, height] = SizeOf(FForm);
  const QRect ok(width - 170, height - 52, 75, 22);
  EXPECT_TRUE(PollUntil([&] { return DarkPixels(Picture(FForm), ok) > 10; }, 10000))
      << "OK enabled";
  EXPECT_TRUE(Shot("demo-history-a3-values.png"));
  ClickIn(FForm, width - 134, height - 40);
  const std::string type = "ORU^R01^ORU_R01";
  std::vector<std::vector<std::string>> segments;
  EXPECT_TRUE(PollUntil(
      [&] {
        segments = KeptSegments(ReadWhole(LogPath()), type);
        return SegmentsHolding(segments, "OBX", 3, {"at0004"}) > 0;
      },
      20000))
      << ReadWhole(LogPath());
  EXPECT_TRUE(PollUntil([&] { return !halyard::IsViewable(FX, FForm); }, 10000)) << "the form closed";
  EXPECT_TRUE(Shot("demo-history-a4-sent.png"));
  // The result of the practice's history archetype, each value in its element's observation.
  EXPECT_EQ(SegmentsHolding(segments, "OBR", 4, {"417662000", "Past Medical History", "SCT"}), 1)
      << ReadWhole(LogPath());
  EXPECT_EQ(SegmentsHolding(segments, "OBX", {{2, {"RP"}}, {5, {"HL7V2-VMR.v1"}}}), 1)
      << "the archetype's entry\n" << ReadWhole(LogPath());
  const struct {
    const char* Code;
    const char* Text;
    const char* Kind;
    const char* Value;
    const char* Units;
  } values[] = {{"at0001", "Count", "NM", "3", ""},
                {"at0002", "Score", "NM", "6", ""},
                {"at0003", "Weight", "NM", "72.5", "kg"},
                {"at0004", "Note", "ST", "Walks daily", ""}};
  for (const auto& value : values)
    EXPECT_EQ(SegmentsHolding(segments, "OBX",
                              {{2, {value.Kind}},
                               {3, {value.Code, value.Text}},
                               {5, {value.Value}},
                               {6, {value.Units}}}),
              1)
        << value.Code << "\n" << ReadWhole(LogPath());
  EXPECT_EQ(SegmentsHolding(segments, "OBX", {{3, {"at0003"}}, {6, {"kg", "", "UCUM"}}}), 1)
      << "the weight's unit\n" << ReadWhole(LogPath());
  EXPECT_EQ(SegmentsHolding(segments, "PID", 5, {"Citizen", "Jane"}), 1) << ReadWhole(LogPath());

  // The next session: the program started again, the patient typed and the door opened; the
  // practice's server answers the patient's history with the result it kept, and the form
  // opens with its values (the note's field has text).
  ASSERT_TRUE(RestartProgram()) << "the program again";
  ThroughTheDoor({XK_h}, 0);
  if (HasFatalFailure()) return;
  const xcb_window_t again = WaitForNewWindow(FSeen);
  ASSERT_NE(again, 0u) << "the archetyped form again\n" << ReadWhole(LogPath());
  EXPECT_TRUE(PollUntil([&] { return LogLines("HISTORY Citizen Jane") == 2; }, 10000))
      << ReadWhole(LogPath());
  const QRect note(378, 95, 200, 14);
  EXPECT_TRUE(PollUntil([&] { return DarkColumns(Picture(again), note) > 20; }, 10000))
      << "the note kept on the server";
  EXPECT_TRUE(Shot("demo-history-a5-next-session.png"));
  keys.Key(XK_Escape);
  EXPECT_TRUE(PollUntil([&] { return !halyard::IsViewable(FX, again); }, 10000));
}

}  // namespace
}  // namespace halyard

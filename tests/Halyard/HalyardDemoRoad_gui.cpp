// The demo's road as a newcomer walks it, on a real X display (Xvfb, CTest label gui): the
// practice-server double and the built program as two processes of their own in a throwaway
// profile, as scripts/run.sh -demo starts them, driven only through the display's keyboard and
// mouse (the XTEST extension): the patient typed into the main window, the "Utility" menu's
// "Patient's Health Record...", the provider to send as chosen, the program's own log-in window
// answered with a demo user's name, and the health record's form shown; for the doctor a past
// illness, an allergy, a pulse rate and a provider found on the practice's server, then OK. What
// the double answered and the history it received are read from its log field by field, as a
// person reads practice-server.log. Every wait is a bounded poll of the other process or of the
// display; a picture of each step is demo-road-*.png in the build folder.
#include "Halyard/DemoRoad.h"

namespace halyard {
namespace {

using DemoRoadGui = TDemoRoad;

// Alice Author logs in through the program's log-in window; the double gives her rights, a past
// illness and a food allergy are chosen from the terminology server's answers, Ben Carter is
// found by name as the provider, a pulse rate is entered, and OK sends the history: the double
// receives the past illness with its code, the allergy, the pulse rate and the provider.
TEST_F(DemoRoadGui, ADoctorLogsInAndGetsHerRightsFromThePracticeServer) {
  WalkToTheHealthRecord("alice", 0, "demo-road-2-health-record.png");
  if (HasFatalFailure() || FForm == 0) return;
  // A past illness: "Add", the term typed and chosen from the terminology server's answer.
  ClickIn(FForm, 36, 71);
  TKeyboard keys(FDisplay);
  // Typed into the term, searched among the clinical findings (404684003).
  ChooseTerm(keys, "asth", "TERMINOLOGY 404684003 asth", "demo-road-4-past-illness.png");
  const std::string log = ReadWhole(LogPath());
  EXPECT_NE(log.find("\n    QRD|"), std::string::npos) << "a message's content in the log\n" << log;
  EXPECT_NE(log.find("^Citizen^Jane"), std::string::npos) << log;
  // An allergy: the "Allergies" page, "Add", the type chosen by its first letter (a food
  // allergy), the substance typed and chosen from the food allergens the server answers.
  ClickIn(FForm, 166, 24);
  ClickIn(FForm, 45, 94);
  keys.Type("f");
  keys.Key(XK_Tab);
  ChooseTerm(keys, "pean", "TERMINOLOGY CHILD_OF 414284002 pean", "demo-road-5-allergy.png");
  // A vital sign: the "Vitals" page, "Pulse", the rate typed into its window, Return for OK.
  ClickIn(FForm, 537, 24);
  ClickIn(FForm, 114, 56);
  {
    const xcb_window_t vital = WaitForNewWindow(FSeen);
    ASSERT_NE(vital, 0u) << "the pulse rate's window";
    EXPECT_TRUE(PollUntil([&] { return Painted(vital); }, 5000));
    keys.Type("72");
    EXPECT_TRUE(Shot("demo-road-6-vitals.png"));
    keys.Key(XK_Return);
    EXPECT_TRUE(PollUntil([&] { return !halyard::IsViewable(FX, vital); }, 10000));
  }
  // The provider: the "Providers" page, "Add", the name typed and looked up on the practice's
  // server (Return), the row it found chosen in the look-up window.
  ClickIn(FForm, 664, 24);
  ClickIn(FForm, 45, 80);
  keys.Type("Carter");
  keys.Key(XK_Return);
  const xcb_window_t lookup = WaitForNewWindow(FSeen);
  ASSERT_NE(lookup, 0u) << "the provider look-up\n" << ReadWhole(LogPath());
  EXPECT_TRUE(PollUntil([&] { return LogHolds("STAFF NAME Carter"); }, 10000))
      << ReadWhole(LogPath());
  EXPECT_TRUE(PollUntil([&] { return HasChosenRow(lookup); }, 10000)) << "the found provider";
  EXPECT_TRUE(Shot("demo-road-6-provider-lookup.png"));
  keys.Key(XK_Return);
  EXPECT_TRUE(PollUntil([&] { return !halyard::IsViewable(FX, lookup); }, 10000));
  EXPECT_TRUE(Shot("demo-road-7-provider.png"));
  // OK sends the history as a referral; the double keeps it and logs its segments.
  const auto [width, height] = SizeOf(FForm);
  ClickIn(FForm, width - 137, height - 24);
  const std::string type = "REF^I12^REF_I12";
  const auto sent = [&] { return KeptSegments(ReadWhole(LogPath()), type); };
  EXPECT_TRUE(PollUntil(
      [&] {
        const auto segments = sent();
        return SegmentsHolding(segments, "PRD", 2, {}) > 0 &&
               SegmentsHolding(segments, "PV1", 0, {"PV1"}) > 0;
      },
      20000))
      << ReadWhole(LogPath());
  EXPECT_TRUE(Shot("demo-road-8-sent.png"));
  const std::vector<std::vector<std::string>> segments = sent();
  EXPECT_EQ(SegmentsHolding(segments, "OBX", 5, {"195967001", "Asthma", "SCT"}), 1)
      << "the past illness with its code\n" << ReadWhole(LogPath());
  EXPECT_EQ(SegmentsHolding(segments, "AL1", 3, {"256349002", "Peanut", "SCT"}), 1)
      << "the allergy\n" << ReadWhole(LogPath());
  EXPECT_EQ(SegmentsHolding(segments, "AL1", 2, {"FA"}), 1)
      << "the allergy's type\n" << ReadWhole(LogPath());
  EXPECT_EQ(SegmentsHolding(segments, "PRD", 2, {"Carter", "Ben"}), 1)
      << "the provider\n" << ReadWhole(LogPath());
  EXPECT_EQ(SegmentsHolding(segments, "PRD", 7, {"0498765B"}), 1)
      << "the provider's number\n" << ReadWhole(LogPath());
  EXPECT_EQ(SegmentsHolding(segments, "OBX",
                            {{2, {"NM"}}, {3, {"8893-0", "Pulse rate", "LN"}}, {5, {"72"}},
                             {6, {"bpm"}}}),
            1)
      << "the pulse rate as typed, with its unit\n" << ReadWhole(LogPath());
  EXPECT_EQ(SegmentsHolding(segments, "PID", 5, {"Citizen", "Jane"}), 1) << ReadWhole(LogPath());
}

// Ben Carter's log-in is his: the double gives the rights of the user the log-in names.
TEST_F(DemoRoadGui, AUserWithoutPrescribingLogsInAsHimself) {
  WalkToTheHealthRecord("ben", 1, "demo-road-3-health-record-ben.png");
  EXPECT_FALSE(LogHolds("RIGHTS ALICE"));
}

}  // namespace
}  // namespace halyard

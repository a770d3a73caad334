// Report Details as a person fills it from the keyboard alone, on a real X display (Xvfb, CTest
// label gui): the practice-server double and the built program as two processes in a throwaway
// profile, as scripts/run.sh -demo starts them. With no patient typed into the main window,
// "Report Details..." opens over the main window with the patient's fields empty; each is typed
// and left with Tab, in the order the rows read: names, sex, street, date of birth, city, state,
// postcode, country, e-mail, mobile, Medicare, then the DVA number, whose dialog F2 opens. The
// city the practice's server does not know leaves the state's list as it was. "EHR" then asks
// the practice's server for the history of the patient as typed; nothing else is sent. A picture
// of each step is demo-details-*.png in the build folder.
#include "Halyard/DemoRoad.h"

#include <cstdlib>

#include "ui/placement/ScreenRule.h"

namespace halyard {
namespace {

using DemoReportDetailsGui = TDemoRoad;

// Where the fields' texts begin inside Report Details: the left column's and the right's, row by
// row from the surname's.
constexpr int kLeftColumn = 100;
constexpr int kRightColumn = 405;
int RowMiddle(int row) { return 20 + row * 28; }

TEST_F(DemoReportDetailsGui, ReportDetailsIsFilledByTabAlone) {
  ASSERT_TRUE(StartDouble()) << ReadWhole(LogPath());
  ASSERT_TRUE(StartProgram()) << "the main window";
  TKeyboard keys(FDisplay);
  keys.Alt(XK_u);
  keys.Key(XK_r);
  keys.Key(XK_Return);
  const xcb_window_t chooser = WaitForNewWindow({FMain});
  ASSERT_NE(chooser, 0u) << "the provider list\n" << ReadWhole(LogPath());
  EXPECT_TRUE(PollUntil([&] { return HasText(chooser); }, 5000));
  EXPECT_TRUE(OpensOver(chooser, FMain)) << "the provider list over the main window";
  // Alice Author, the first row, whatever row the list framed first.
  keys.Key(XK_End);
  keys.Key(XK_Home);
  EXPECT_TRUE(PollUntil([&] { return HasChosenRow(chooser); }, 5000)) << "the provider's row";
  keys.Key(XK_Return);
  const xcb_window_t details = WaitForNewWindow({FMain, chooser});
  ASSERT_NE(details, 0u) << "Report Details\n" << ReadWhole(LogPath());
  EXPECT_TRUE(PollUntil([&] { return Painted(details); }, 5000));
  EXPECT_TRUE(OpensOver(details, FMain)) << "Report Details over the main window";
  // Centred on it, as far as the room for a title bar above it on the screen lets it: the main
  // window stands at the screen's top.
  const QPoint off = ScreenRect(details).center() - ScreenRect(FMain).center();
  EXPECT_LE(std::abs(off.x()), 4) << "centred across it";
  EXPECT_TRUE(std::abs(off.y()) <= 4 || ScreenRect(details).top() == kWindowTitleRoom)
      << "centred down it: " << ScreenRect(details).top();
  EXPECT_TRUE(Shot("demo-details-1-open.png"));

  // The surname clicked, then each field typed and left with Tab, row by row. The sex and the
  // state are lists: a letter chooses their entry.
  ClickIn(details, 209, RowMiddle(0));
  for (const char* text : {"Citizen", "Jane", "Ann", "f", "1 High Street", "12/03/1980"}) {
    keys.Type(text);
    keys.Key(XK_Tab);
  }
  // The city asks the practice's server for its state and postcode; it knows none, and the
  // state keeps its list and the focus.
  const int postcodeQueries = LogLinesStarting("QUERY IPOSTCODE");
  keys.Type("newtown");
  keys.Key(XK_Tab);
  EXPECT_TRUE(PollUntil([&] { return LogLinesStarting("QUERY IPOSTCODE") > postcodeQueries; },
                        10000))
      << ReadWhole(LogPath());
  EXPECT_TRUE(ScreenSettles());
  // The country stays as it is; e-mail, mobile and Medicare follow.
  for (const char* text : {"n", "2042", "", "jane", "0412345678", "2123456701"}) {
    keys.Type(text);
    keys.Key(XK_Tab);
  }
  const QRect fields[] = {
      {kLeftColumn, RowMiddle(0) - 7, 60, 14},  {kRightColumn, RowMiddle(0) - 7, 60, 14},
      {kLeftColumn, RowMiddle(1) - 7, 60, 14},  {kRightColumn, RowMiddle(1) - 7, 60, 14},
      {kLeftColumn, RowMiddle(2) - 7, 60, 14},  {kRightColumn, RowMiddle(2) - 7, 60, 14},
      {kLeftColumn, RowMiddle(3) - 7, 60, 14},  {kRightColumn, RowMiddle(3) - 7, 60, 14},
      {kLeftColumn, RowMiddle(4) - 7, 60, 14},  {kLeftColumn, RowMiddle(5) - 7, 60, 14},
      {kRightColumn, RowMiddle(5) - 7, 60, 14}, {kLeftColumn, RowMiddle(6) - 7, 60, 14}};
  const char* const names[] = {"surname", "first name", "middle name", "sex",
                               "street",  "date of birth", "city",   "state",
                               "postcode", "e-mail",   "mobile",      "Medicare"};
  EXPECT_TRUE(PollUntil(
      [&] {
        const QImage picture = Picture(details);
        for (const QRect& field : fields)
          if (DarkColumns(picture, field) <= 5) return false;
        return true;
      },
      10000));
  EXPECT_TRUE(ScreenSettles());
  EXPECT_TRUE(Shot("demo-details-2-typed.png"));
  {
    const QImage picture = Picture(details);
    for (std::size_t at = 0; at < std::size(fields); ++at)
      EXPECT_GT(DarkColumns(picture, fields[at]), 5) << names[at] << " typed";
  }
  // Tab from Medicare reached the DVA number, which takes no typing: F2 opens its card.
  const std::vector<xcb_window_t> open = {FMain, chooser, details};
  keys.Key(XK_F2);
  const xcb_window_t card = WaitForNewWindow(open, FProgram->Id());
  ASSERT_NE(card, 0u) << "the DVA card\n" << ReadWhole(LogPath());
  EXPECT_TRUE(PollUntil([&] { return HasText(card); }, 5000));
  EXPECT_TRUE(OpensOver(card, details)) << "the DVA card over Report Details";
  EXPECT_TRUE(Shot("demo-details-3-dva.png"));
  keys.Key(XK_Escape);
  EXPECT_TRUE(PollUntil([&] { return !halyard::IsViewable(FX, card); }, 10000));
  EXPECT_TRUE(PollUntil([&] { return FocusedTopLevel(FX, FRoot) == details; }, 10000));

  // "EHR": the program's own log-in as the provider chosen, then the health record, for which
  // the practice's server is asked with the patient as typed: the name and the date of birth.
  ClickIn(details, 607, 531);
  FSeen = open;
  LogInToTheHealthRecord("alice", "demo-details-4-health-record.png");
  if (HasFatalFailure()) return;
  std::vector<std::vector<std::string>> asked;
  EXPECT_TRUE(PollUntil(
      [&] {
        asked = KeptSegments(ReadWhole(LogPath()), "QRY^R02");
        return !asked.empty();
      },
      10000))
      << ReadWhole(LogPath());
  // QRD-8: the server group's identifier, then the family and given names.
  for (const std::vector<std::string>& segment : asked)
    if (At(segment, 0) == "QRD") {
      const std::vector<std::string> who = Split(At(segment, 8), '^');
      EXPECT_EQ(At(who, 1), "CITIZEN") << At(segment, 8);
      EXPECT_EQ(At(who, 2), "Jane") << At(segment, 8);
    }
  EXPECT_EQ(SegmentsHolding(asked, "QRD", 0, {"QRD"}), 1);
  EXPECT_EQ(SegmentsHolding(asked, "QRF", 4, {"19800312"}), 1) << ReadWhole(LogPath());
  EXPECT_EQ(TitleOnceSet(FForm, "EHR Editor - CITIZEN, Jane"), "EHR Editor - CITIZEN, Jane");
  EXPECT_EQ(LogLinesStarting("MESSAGE "), 1) << "nothing but the question\n" << ReadWhole(LogPath());
}

}  // namespace
}  // namespace halyard

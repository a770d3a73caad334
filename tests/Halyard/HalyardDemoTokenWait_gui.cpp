// The token wait of the demo's send road as a person meets it, on a real X display (Xvfb, CTest
// label gui): the practice-server double and the built program as two processes in a throwaway
// profile, as scripts/run.sh -demo starts them, driven only through the display's keyboard and
// mouse. The machine has no PKI token, so a referral's send stops at "Waiting for Token": Escape
// there ends the send with nothing sent and the letter still in the window; only a click on
// "Send without signature" sends it, unsigned. A picture of each step is demo-token-*.png in the
// build folder.
#include "Halyard/DemoRoad.h"

namespace halyard {
namespace {

constexpr const char* kTokenWaitTitle = "Waiting for Token";
constexpr const char* kLetter = "Please see Jane about her knee";

class DemoTokenWaitGui : public TDemoRoad {
 protected:
  // The letter's part of the main window, below the fields.
  QImage LetterArea() { return Picture(FMain).copy(12, 200, 700, 80); }
  // Columns of the two pictures that differ: a text cursor's blink is one or two.
  static int DifferingColumns(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return a.width();
    int columns = 0;
    for (int x = 0; x < a.width(); ++x) {
      bool differs = false;
      for (int y = 0; y < a.height() && !differs; ++y) differs = a.pixel(x, y) != b.pixel(x, y);
      if (differs) ++columns;
    }
    return columns;
  }
  // "Send Referral" clicked; the provider list a first send asks for answered with the first
  // provider, the preview confirmed; the token wait once it shows (among FSeen then).
  xcb_window_t SendUpToTheTokenWait(const char* previewShot) {
    TKeyboard keys(FDisplay);
    ClickIn(FMain, 52, 33);
    xcb_window_t next = WaitForNewWindow(FSeen);
    if (next != 0 && WindowTitle(next) == kProviderListTitle) {
      FSeen.push_back(next);
      EXPECT_TRUE(PollUntil([&] { return HasText(next); }, 5000));
      keys.Key(XK_Down);
      keys.Key(XK_Return);
      next = WaitForNewWindow(FSeen);
    }
    EXPECT_NE(next, 0u) << "the preview\n" << ReadWhole(LogPath());
    if (next == 0) return 0;
    FSeen.push_back(next);
    EXPECT_TRUE(PollUntil([&] { return Painted(next); }, 10000));
    EXPECT_TRUE(Shot(previewShot));
    keys.Key(XK_Return);
    const xcb_window_t token = WaitForNewWindowTitled(FSeen, kTokenWaitTitle);
    EXPECT_NE(token, 0u) << "the token wait; met: " << NewWindowsMet() << "\n"
                         << ReadWhole(LogPath());
    if (token == 0) return 0;
    FSeen.push_back(token);
    EXPECT_TRUE(OpensOver(token, FMain)) << "the token wait over the main window";
    EXPECT_TRUE(PollUntil([&] { return HasText(token); }, 5000));
    return token;
  }
};

TEST_F(DemoTokenWaitGui, EscapeAtTheTokenWaitSendsNothingAndSendWithoutSignatureSends) {
  ASSERT_TRUE(StartDouble()) << ReadWhole(LogPath());
  ASSERT_TRUE(StartProgram()) << "the main window";
  TKeyboard keys(FDisplay);
  // The patient, the addressee by provider number, and the letter typed into the editor.
  TypeThePatient(keys);
  keys.Type("0498765B");
  keys.Key(XK_Tab);
  EXPECT_TRUE(PollUntil([&] { return LogHolds("STAFF 0498765B"); }, 10000))
      << ReadWhole(LogPath());
  ClickIn(FMain, 300, 300);
  keys.Type(kLetter);
  EXPECT_TRUE(ScreenSettles());
  const QImage letter = LetterArea();
  EXPECT_GT(DarkPixels(letter, QRect()), 100) << "the letter typed";
  EXPECT_TRUE(Shot("demo-token-1-letter.png"));
  FSeen = {FMain};

  // 1. Escape at the token wait: the send ends, nothing reaches the server, the box says so.
  const xcb_window_t token = SendUpToTheTokenWait("demo-token-2-preview.png");
  ASSERT_NE(token, 0u);
  EXPECT_TRUE(Shot("demo-token-3-waiting.png"));
  keys.Key(XK_Escape);
  const xcb_window_t refused = WaitForNewWindow(FSeen);
  ASSERT_NE(refused, 0u) << "the box that says the letter was not sent\n" << ReadWhole(LogPath());
  FSeen.push_back(refused);
  EXPECT_FALSE(halyard::IsViewable(FX, token)) << "the token wait closed";
  EXPECT_TRUE(PollUntil([&] { return HasText(refused); }, 5000));
  EXPECT_TRUE(ScreenSettles());
  EXPECT_TRUE(Shot("demo-token-4-not-sent.png"));
  keys.Key(XK_Return);
  EXPECT_TRUE(PollUntil([&] { return !halyard::IsViewable(FX, refused); }, 10000));
  EXPECT_TRUE(ScreenSettles());
  EXPECT_TRUE(Shot("demo-token-5-letter-kept.png"));
  EXPECT_EQ(LogLinesStarting("MESSAGE ORU"), 0) << "nothing sent\n" << ReadWhole(LogPath());
  EXPECT_LE(DifferingColumns(LetterArea(), letter), 3) << "the letter stays in the window";

  // 2. The same letter again, "Send without signature" clicked: it goes, without a signature.
  const xcb_window_t again = SendUpToTheTokenWait("demo-token-6-preview.png");
  ASSERT_NE(again, 0u);
  // The button above the check box, at the bottom of the dialog's column.
  const auto [width, height] = SizeOf(again);
  ClickIn(again, width / 2, height * 68 / 100);
  std::vector<std::vector<std::string>> segments;
  EXPECT_TRUE(PollUntil(
      [&] {
        segments = KeptSegments(ReadWhole(LogPath()), "ORU^R01^ORU_R01");
        return !segments.empty();
      },
      20000))
      << ReadWhole(LogPath());
  EXPECT_TRUE(ScreenSettles());
  EXPECT_TRUE(Shot("demo-token-7-sent.png"));
  EXPECT_EQ(SegmentsHolding(segments, "PID", 5, {"Citizen", "Jane"}), 1) << ReadWhole(LogPath());
  int letterLines = 0;
  int signatures = 0;
  for (const std::vector<std::string>& segment : segments) {
    if (At(segment, 0) != "OBX") continue;
    if (At(segment, 5).find(kLetter) != std::string::npos) ++letterLines;
    if (At(segment, 3).find("SIGNATURE") != std::string::npos) ++signatures;
  }
  EXPECT_EQ(letterLines, 1) << ReadWhole(LogPath());
  EXPECT_EQ(signatures, 0) << "sent without a signature\n" << ReadWhole(LogPath());
  EXPECT_EQ(LogLinesStarting("MESSAGE ORU"), 1) << ReadWhole(LogPath());
}

}  // namespace
}  // namespace halyard

// A patient's accented name on the demo's road, on a real X display (Xvfb, CTest label gui): the
// practice-server double and the built program as two processes of their own in a throwaway
// profile, as scripts/run.sh -demo starts them, driven only through the display's keyboard and
// mouse. A letter about Zoë Anaïs Ng-Brennan-østergaard comes from another program's window with
// the hot key; her name is typed into the main window on a keyboard that has those letters, the
// addressee found, and the letter sent. The double keeps the result as its bytes came: PID-5 and
// the letter's text are her name's UTF-8 bytes, the encoding MSH-18 names, each letter once.
// A picture of each step is demo-accented-*.png in the build folder.
#include <QString>

#include <map>

#include "Halyard/DemoRoad.h"

// The keyboard's map is changed through Xlib, whose macros come after every other header; this
// walk is compiled alone for them.
#include <X11/Xlib.h>
#undef IsViewable

namespace halyard {
namespace {

// Her name as UTF-8 bytes, written out: e with diaeresis C3 AB, i with diaeresis C3 AF, o with
// stroke C3 B8.
constexpr const char* kFamily = "Ng-Brennan-\xC3\xB8stergaard";
constexpr const char* kGiven = "Zo\xC3\xAB Ana\xC3\xAFs";
constexpr const char* kWholeName = "Zo\xC3\xAB Ana\xC3\xAFs Ng-Brennan-\xC3\xB8stergaard";

class DemoAccentedNameGui : public TDemoRoad {
 protected:
  void TearDown() override {
    // The keyboard as it was, for the next walk on the display.
    for (const auto& [code, was] : FRemapped) {
      KeySym symbol = was;
      XChangeKeyboardMapping(FDisplay, code, 1, &symbol, 1);
    }
    if (FDisplay) XSync(FDisplay, False);
    TDemoRoad::TearDown();
  }

  // A keyboard with the person's letters: each letter the display's layout lacks is put on a key
  // that has nothing on it (as a layout with those letters has them), then typed.
  void TypeName(TKeyboard& keys, const std::string& utf8) {
    const std::u32string letters = QString::fromUtf8(utf8.c_str()).toStdU32String();
    for (const char32_t letter : letters) {
      if (letter == U'-') {
        keys.Key(XK_minus);
      } else if (letter < 0x80) {
        keys.Type(std::string(1, static_cast<char>(letter)));
      } else {
        // Latin-1 letters have the keysym of their code point.
        keys.Key(KeyFor(static_cast<KeySym>(letter)));
      }
    }
  }
  KeySym KeyFor(KeySym letter) {
    if (XKeysymToKeycode(FDisplay, letter) != 0) return letter;
    int lowest = 0;
    int highest = 0;
    XDisplayKeycodes(FDisplay, &lowest, &highest);
    int perCode = 0;
    KeySym* map = XGetKeyboardMapping(FDisplay, static_cast<KeyCode>(lowest),
                                      highest - lowest + 1, &perCode);
    // Notices of earlier changes, already acted on.
    XEvent notice;
    XSync(FDisplay, False);
    while (XCheckTypedEvent(FDisplay, MappingNotify, &notice)) {
      XRefreshKeyboardMapping(&notice.xmapping);
    }
    bool changed = false;
    for (int code = highest; code >= lowest && map; --code) {
      bool empty = true;
      for (int i = 0; i < perCode; ++i) empty = empty && map[(code - lowest) * perCode + i] == NoSymbol;
      if (!empty || FRemapped.count(static_cast<KeyCode>(code))) continue;
      KeySym symbol = letter;
      XChangeKeyboardMapping(FDisplay, code, 1, &symbol, 1);
      FRemapped[static_cast<KeyCode>(code)] = NoSymbol;
      changed = true;
      break;
    }
    XFree(map);
    // The server tells every client of the change (the program among them) in the same moment,
    // ahead of any key typed after it: its notice to this client says the program's has gone out.
    if (changed) {
      EXPECT_TRUE(PollUntil(
          [&] {
            XSync(FDisplay, False);
            return XCheckTypedEvent(FDisplay, MappingNotify, &notice) == True;
          },
          2000))
          << "the server's notice of the new key";
      XRefreshKeyboardMapping(&notice.xmapping);
    }
    EXPECT_NE(XKeysymToKeycode(FDisplay, letter), 0) << "a key for " << letter;
    return letter;
  }
  // The program's window that has the keyboard, once one other than those of `seen` has it.
  xcb_window_t WaitForProgramFocus(const std::vector<xcb_window_t>& seen) {
    return WaitForNewWindow(seen, FProgram->Id());
  }

  std::map<KeyCode, KeySym> FRemapped;
};

TEST_F(DemoAccentedNameGui, AnAccentedNameArrivesAsTheBytesMSH18Names) {
  ASSERT_TRUE(StartDouble()) << ReadWhole(LogPath());
  ASSERT_TRUE(StartProgram()) << "the main window";
  // The letter in another program's window, taken with the hot key.
  const std::unique_ptr<TChildProcess> other = LetterWindowInFront(
      "letter.txt", std::string("Dear Dr Specialist,\n\nRe: ") + kWholeName +
                        "\n\nPlease see her about her knee.\n\nKind regards,\nDr Alice Author");
  ASSERT_TRUE(other) << "the other program's window in front";
  PressTheHotKey();
  FMain = WaitForProgramFocus({});
  ASSERT_NE(FMain, 0u) << "the main window takes the letter";
  EXPECT_TRUE(ScreenSettles());
  EXPECT_TRUE(Shot("demo-accented-1-letter.png"));

  // Her name typed into "Surname" and "Given Name", her date of birth, the addressee looked up.
  TKeyboard keys(FDisplay);
  ClickIn(FMain, 450, 67);
  TypeName(keys, kFamily);
  keys.Key(XK_Tab);
  TypeName(keys, kGiven);
  keys.Key(XK_Tab);
  keys.Type("01/02/1960");
  keys.Key(XK_Tab);
  keys.Type("Specialist");
  keys.Key(XK_F2);
  const xcb_window_t lookup = WaitForNewWindow({FMain});
  ASSERT_NE(lookup, 0u) << "the provider look-up\n" << ReadWhole(LogPath());
  EXPECT_TRUE(PollUntil([&] { return LogHolds("STAFF NAME Specialist"); }, 10000))
      << ReadWhole(LogPath());
  EXPECT_TRUE(PollUntil([&] { return HasChosenRow(lookup); }, 10000)) << "the found provider";
  keys.Key(XK_Return);
  EXPECT_TRUE(PollUntil([&] { return !halyard::IsViewable(FX, lookup); }, 10000));
  EXPECT_TRUE(ScreenSettles());
  EXPECT_TRUE(Shot("demo-accented-2-patient.png"));

  // "Send Referral": the provider to send as, the preview, the unsigned send.
  ClickIn(FMain, 52, 33);
  std::vector<xcb_window_t> seen = {FMain, lookup};
  xcb_window_t preview = WaitForNewWindow(seen);
  if (preview != 0 && WindowTitle(preview) == "Select User") {
    seen.push_back(preview);
    keys.Key(XK_Down);
    keys.Key(XK_Return);
    preview = WaitForNewWindow(seen);
  }
  ASSERT_NE(preview, 0u) << "the preview\n" << ReadWhole(LogPath());
  seen.push_back(preview);
  EXPECT_TRUE(PollUntil([&] { return Painted(preview); }, 10000));
  EXPECT_TRUE(ScreenSettles());
  EXPECT_TRUE(Shot("demo-accented-3-preview.png"));
  keys.Key(XK_Return);
  const xcb_window_t token = WaitForNewWindow(seen);
  ASSERT_NE(token, 0u) << "the token's question";
  keys.Key(XK_Return);

  // The result as the double kept it, its bytes as they came.
  const std::string type = "ORU^R01^ORU_R01";
  std::vector<std::vector<std::string>> segments;
  EXPECT_TRUE(PollUntil(
      [&] {
        segments = KeptSegments(ReadWhole(LogPath()), type);
        return SegmentsHolding(segments, "OBX", 2, {"FT"}) > 0;
      },
      20000))
      << ReadWhole(LogPath());
  EXPECT_TRUE(ScreenSettles());
  EXPECT_TRUE(Shot("demo-accented-4-sent.png"));
  // MSH-18: its fields counted from the separator, so index 17 here.
  EXPECT_EQ(SegmentsHolding(segments, "MSH", 17, {"UNICODE UTF-8"}), 1) << ReadWhole(LogPath());
  EXPECT_EQ(SegmentsHolding(segments, "PID", 5, {kFamily, kGiven}), 1) << ReadWhole(LogPath());
  int letterLines = 0;
  for (const std::vector<std::string>& segment : segments)
    if (At(segment, 0) == "OBX" && At(segment, 2) == "FT" &&
        At(segment, 5).find(std::string("Re: ") + kWholeName) != std::string::npos)
      ++letterLines;
  EXPECT_EQ(letterLines, 1) << "the letter's line with her name\n" << ReadWhole(LogPath());
  // No letter of hers was encoded twice on the way.
  const std::string log = ReadWhole(LogPath());
  EXPECT_EQ(log.find("\xC3\x83"), std::string::npos) << log;
  ::kill(other->Id(), SIGTERM);
  other->Wait(WindowWaitMs());
}

}  // namespace
}  // namespace halyard

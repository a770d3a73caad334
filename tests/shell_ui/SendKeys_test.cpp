// The key language into key events: modifiers and groups, named keys with counts, braces, the
// errors shown and the modifiers never left down; and the session without X11.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/Exception.h"
#include "shell_ui/SendKeys.h"
#include "support/LinesLog.h"
#include "support/TestFramework.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

// Writes "+17" for Ctrl down, "-17" for up, "x" after an extended key, "N" for Num Lock,
// "w" for each drain, and keeps the errors shown.
class TSendKeysRecordingSink : public IKeyEventSink {
 public:
  void KeyEvent(std::uint8_t code, bool down, bool extended) override {
    if (!Trace.empty()) Trace += ' ';
    Trace += (down ? "+" : "-") + std::to_string(code) + (extended ? "x" : "");
    (down ? Down : Up).push_back(code);
  }
  void ToggleNumLock() override { Trace += Trace.empty() ? "N" : " N"; }
  void Drain() override { ++Drains; }
  void ShowError(const std::string& text) override { Errors.push_back(text); }

  // Every key that went down came up again.
  bool Balanced() const {
    std::vector<std::uint8_t> down = Down, up = Up;
    std::sort(down.begin(), down.end());
    std::sort(up.begin(), up.end());
    return down == up;
  }

  std::string Trace;
  std::vector<std::string> Errors;
  std::vector<std::uint8_t> Down, Up;
  int Drains = 0;
};

TEST(SendKeys, KeyLanguageGivesTheseKeyEvents) {
  struct Case {
    const char* keys;
    bool result;
    const char* trace;
    std::vector<std::string> errors;
  };
  const Case cases[] = {
      {"^a", true, "+17 +65 -65 -17", {}},
      {"^c)", true, "+17 +67 -67 -17", {}},
      {"{END}", true, "+35x -35x", {}},
      // Shift held over a group of three letters, released at the parenthesis.
      {"+(abc)", true, "+16 +65 -65 +66 -66 +67 -67 -16", {}},
      // Without a group the prefix holds for one key only.
      {"+ab", true, "+16 +65 -65 -16 +66 -66", {}},
      {"{LEFT 3}", true, "+37x -37x +37x -37x +37x -37x", {}},
      // A one-letter name is upper-cased first, then typed with its Shift.
      {"{a}", true, "+16 +65 -65 -16", {}},
      {"{BKSP}{BS}{BACKSPACE}", true, "+8 -8 +8 -8 +8 -8", {}},
      {"{NUMLOCK}", true, "N", {}},
      {"{F16}{SCROLLLOCK}{break}", true, "+127 -127 +145 -145 +3 -3", {}},
      {"~", true, "+13 -13", {}},
      {"A1", true, "+16 +65 -65 -16 +49 -49", {}},
      {"{{}{}}", true, "+16 +219 -219 -16 +16 +221 -221 -16", {}},
      // An unknown name is shown and skipped; the rest goes on.
      {"{NOSUCHKEY}x", true, "+88 -88", {kSendKeysInvalidKeyName}},
      {"\xC3\xA9x", true, "+88 -88", {kSendKeysInvalidKeyChar}},
      // A brace never closed ends the call, with the held Ctrl released.
      {"^{END", false, "+17 -17", {kSendKeysNoClose}},
      {"+(ab{HOME", false, "+16 +65 -65 +66 -66 -16", {kSendKeysNoClose}},
      {"", false, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TSendKeysRecordingSink sink;
    EXPECT_EQ(SendKeys(c.keys, false, sink), c.result);
    EXPECT_EQ(sink.Trace, c.trace);
    EXPECT_EQ(sink.Errors, c.errors);
    EXPECT_TRUE(sink.Balanced());
    EXPECT_EQ(sink.Drains, 0);
  }
}

TEST(SendKeys, WaitingDrainsAfterEveryEvent) {
  TSendKeysRecordingSink sink;
  EXPECT_TRUE(SendKeys("^a", true, sink));
  EXPECT_EQ(sink.Drains, 4);
}

TEST(SendKeys, RepeatCountThatIsNoNumberRaisesWithNoModifierDown) {
  TSendKeysRecordingSink sink;
  EXPECT_THROW(SendKeys("^{LEFT x}", false, sink), EConvertError);
  EXPECT_EQ(sink.Trace, "+17 -17");
}

TEST(SendKeys, KeyValuesAndNamesFollowTheTable) {
  EXPECT_EQ(KeyScan(U'a'), 65);
  EXPECT_EQ(KeyScan(U'Z'), 0x100 | 90);
  EXPECT_EQ(KeyScan(U'?'), 0x100 | 0xBF);
  EXPECT_EQ(KeyScan(U'\u00E9'), kNoKeyValue);
  // Every row of the table is found, F1 to F16 counting up from 112.
  for (int n = 1; n <= 16; ++n) EXPECT_EQ(KeyNameCode("F" + std::to_string(n)), 111 + n);
  EXPECT_EQ(KeyNameCode("ESCAPE"), 27);
  EXPECT_EQ(KeyNameCode("end"), kNoKeyValue);
  for (int code = 0; code < 256; ++code)
    EXPECT_EQ(IsExtendedKey(static_cast<std::uint8_t>(code)),
              (code >= 33 && code <= 40) || code == 45 || code == 46)
        << code;
}

TEST(SendKeys, WithoutAnX11SessionKeysAreNotSent) {
  EnsureApplication();
  TScopedLogFramework framework;
  EXPECT_FALSE(SendKeys("^a", true));
  EXPECT_FALSE(SendKeys("{END}", true));
  // Logged once a process: an earlier test of this program may have logged it already.
  EXPECT_LE(framework.Log().LinesWith(kSendKeysNotAvailable).size(), 1u);
}

}  // namespace
}  // namespace halyard

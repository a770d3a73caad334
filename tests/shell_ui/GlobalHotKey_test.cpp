// The hot key's text as the capture settings write it, and the session without X11.
#include <gtest/gtest.h>

#include <string>

#include "shell_ui/GlobalHotKey.h"
#include "support/LinesLog.h"
#include "support/TestFramework.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

TEST(GlobalHotKey, KeyTextGivesTheKeyNameAndModifierMask) {
  // X's masks: Shift 1, Control 4, Mod1 (Alt) 8.
  struct Case {
    const char* text;
    bool valid;
    const char* name;
    unsigned modifiers;
  };
  const Case cases[] = {
      {"F11", true, "F11", 0},        {"Ctrl+F9", true, "F9", 4},
      {"Shift+Alt+F2", true, "F2", 9}, {"", false, "", 0},
      {"F11, F12", false, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string name;
    unsigned modifiers = 99;
    EXPECT_EQ(HotKeyFromText(c.text, name, modifiers), c.valid);
    if (!c.valid) continue;
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(modifiers, c.modifiers);
  }
}

TEST(GlobalHotKey, WithoutAnX11SessionTheHotKeyIsReportedUnavailableOnce) {
  EnsureApplication();
  TScopedLogFramework framework;
  TGlobalHotKey hotKey;
  EXPECT_FALSE(hotKey.Register("F11"));
  EXPECT_FALSE(hotKey.Register("F12"));
  EXPECT_FALSE(hotKey.Registered());
  EXPECT_FALSE(TGlobalHotKey::SendSelectAllCopyEnd());
  EXPECT_EQ(framework.Log().LinesWith("Hot key not available in this session").size(), 1u);
}

}  // namespace
}  // namespace halyard

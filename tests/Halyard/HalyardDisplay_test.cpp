#include "Halyard/HalyardDisplay.h"

#include <gtest/gtest.h>

#include "Halyard/HalyardSingleInstance.h"

namespace halyard {
namespace {

TEST(HalyardDisplay, APlatformIsChosenOnlyWhenTheEnvironmentNamesNone) {
  struct Case {
    const char* qpa;
    const char* display;
    const char* wayland;
    std::string expected;
  };
  const Case cases[] = {
      {"xcb", nullptr, nullptr, ""},
      {"offscreen", ":0", nullptr, ""},
      {nullptr, nullptr, nullptr, "offscreen"},
      {"", "", "", "offscreen"},
      {nullptr, ":99", nullptr, "xcb;offscreen"},
      {nullptr, nullptr, "wayland-0", "wayland;offscreen"},
      {"", ":0", "wayland-0", "wayland;xcb;offscreen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.qpa ? c.qpa : "-") + " " + (c.display ? c.display : "-") + " " +
                 (c.wayland ? c.wayland : "-"));
    EXPECT_EQ(ChooseQtPlatform(c.qpa, c.display, c.wayland), c.expected);
  }
  EXPECT_TRUE(PlatformShowsMessageBoxes("xcb"));
  EXPECT_TRUE(PlatformShowsMessageBoxes("wayland"));
  EXPECT_FALSE(PlatformShowsMessageBoxes("offscreen"));
  EXPECT_FALSE(PlatformShowsMessageBoxes("minimal"));
}

TEST(HalyardDisplay, OnlyAWholeWaitWithinTheFullOneShortensTheTakeOver) {
  struct Case {
    const char* value;
    int expected;
  };
  const Case cases[] = {
      {nullptr, kHalyardTakeOverWaitMs},
      {"", kHalyardTakeOverWaitMs},
      {"300", 300},
      {"0", 0},
      {"15000", 15000},
      {"15001", kHalyardTakeOverWaitMs},
      {"-5", kHalyardTakeOverWaitMs},
      {"300ms", kHalyardTakeOverWaitMs},
      {" 300", kHalyardTakeOverWaitMs},
      {"99999999999999", kHalyardTakeOverWaitMs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    EXPECT_EQ(HalyardTakeOverWaitMs(c.value), c.expected);
  }
}

}  // namespace
}  // namespace halyard

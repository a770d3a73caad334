#include "Halyard/HalyardDisplay.h"

#include <charconv>
#include <cstring>

#include "Halyard/HalyardSingleInstance.h"

namespace halyard {

namespace {

bool IsSetInEnvironment(const char* value) {
  return value != nullptr && *value != '\0';
}

}  // namespace

std::string ChooseQtPlatform(const char* qpaPlatform, const char* display,
                             const char* waylandDisplay) {
  if (IsSetInEnvironment(qpaPlatform)) return std::string();
  std::string platforms;
  if (IsSetInEnvironment(waylandDisplay)) platforms += "wayland;";
  if (IsSetInEnvironment(display)) platforms += "xcb;";
  return platforms + "offscreen";
}

bool PlatformShowsMessageBoxes(const std::string& platformName) {
  return !platformName.empty() && platformName != "offscreen" && platformName != "minimal";
}

int HalyardTakeOverWaitMs(const char* value) {
  if (!IsSetInEnvironment(value)) return kHalyardTakeOverWaitMs;
  const char* end = value + std::strlen(value);
  int ms = 0;
  const auto [stop, error] = std::from_chars(value, end, ms);
  if (error != std::errc() || stop != end || ms < 0 || ms > kHalyardTakeOverWaitMs)
    return kHalyardTakeOverWaitMs;
  return ms;
}

}  // namespace halyard

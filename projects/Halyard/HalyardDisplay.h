// Where the program's windows go: the Qt platform chosen before the application object is made,
// and whether a message box can be answered there. Without a display the program still starts
// (the one-shot switches need none) on Qt's offscreen platform, and its messages go to stderr.
#pragma once

#include <string>

namespace halyard {

// The value to give QT_QPA_PLATFORM before the application is made, from the environment's
// QT_QPA_PLATFORM, DISPLAY and WAYLAND_DISPLAY (null or empty when unset). Empty keeps a
// platform the environment names. A session's display is tried first and offscreen follows as
// the fallback, so a display that cannot be opened leaves the program headless rather than ended.
std::string ChooseQtPlatform(const char* qpaPlatform, const char* display,
                             const char* waylandDisplay);

// A user can see and answer a box on the platform Qt started (QGuiApplication::platformName).
bool PlatformShowsMessageBoxes(const std::string& platformName);

// The environment variable that shortens the take-over wait; only tests set it.
inline constexpr const char* kHalyardTakeOverWaitVariable = "HALYARD_TAKEOVER_WAIT_MS";

// The take-over wait: kHalyardTakeOverWaitMs, or a whole number of milliseconds from 0 up to it
// that `value` gives (null, empty or anything else keeps the full wait).
int HalyardTakeOverWaitMs(const char* value);

}  // namespace halyard

// Shared pieces of the user-interface tests: the application object, a running framework with the
// user-interface services and a recording log, message-box capture and answering modal dialogs.
#pragma once

#include <QWidget>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/FakeStorage.h"
#include "support/LinesLog.h"
#include "support/ScopedFolder.h"
#include "ui/ebDialogs.h"

namespace halyard {

// Makes the process's QApplication once (the tests run on the offscreen platform, the gui tests on
// X). A test that needs an application object takes this one: one of its own beside it breaks the
// process's event loop for the tests after it, which this call then reports as a failure.
void EnsureApplication();

// As EnsureApplication, on one offscreen screen of `size` (a small office screen: 1024 by 768)
// whose windows get a frame as a window manager's, when no application object was made yet in
// this process (CTest runs each test in one of its own). Whether the screen is that size; a test
// run beside others that made the application first skips.
bool EnsureApplicationOnScreen(QSize size);
// The same on offscreen screens at `screens` (the first the primary one): whether the
// application has those screens.
bool EnsureApplicationOnScreens(const std::vector<QRect>& screens);

// Every shown button of `window` (but those in a scrolling area, reached by scrolling) lies
// inside the available area of its screen, the window's frame too; the first that does not (its
// text), else empty.
std::string ButtonOutsideScreen(const QWidget& window);
// `window` shown (and closed again): what ButtonOutsideScreen finds, or that it did not show or
// shows no button; empty when it shows whole with its buttons.
std::string ShownOutsideScreen(QWidget& window);

// An X display to open real windows on (the gui tests skip without one).
bool HasDisplay();

// Pumps the event loop until `done` holds, at most `ms` milliseconds; whether it holds.
bool PumpUntil(const std::function<bool()>& done, int ms);

// Saves the screen's picture of `area` with a margin of 6 pixels (a window with what lies over
// it: a pop-up, a box) as the PNG `path`.
bool SaveScreenArea(const QRect& area, const std::string& path);

// A running client framework with an in-memory store, the recording log and the user-interface
// services; stopped again on destruction. The log holds only what was sent after the start.
// `beforeStart` registers the further libraries the test's code uses; registered before the
// start, their shut-down procedures run at the stop and drop what they hold of the framework.
// A framework that outlives its test fails that test (the next one could not start its own).
class TUiFramework {
 public:
  explicit TUiFramework(const std::function<void()>& beforeStart = nullptr);
  ~TUiFramework();
  TUiFramework(const TUiFramework&) = delete;
  TUiFramework& operator=(const TUiFramework&) = delete;

  TLinesLog& Log() { return *FLog; }
  const std::filesystem::path& Root() const { return FRoot; }

 private:
  std::filesystem::path FRoot;
  TRef<TLinesLog> FLog;
};

// Collects the message boxes shown while it lives.
class TMessageBoxCapture {
 public:
  TMessageBoxCapture();
  ~TMessageBoxCapture();
  const std::vector<std::pair<TMsgDlgType, std::string>>& Shown() const { return FShown; }

 private:
  std::vector<std::pair<TMsgDlgType, std::string>> FShown;
};

// Once a modal dialog runs, hands it to `answer` (which should close it). Gives up after about
// five seconds, so a dialog that never opens cannot hold the test.
void AnswerNextModal(std::function<void(QWidget& dialog)> answer);

}  // namespace halyard

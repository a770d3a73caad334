// The demo's road as a newcomer walks it, on a real X display (Xvfb, CTest label gui): the
// practice-server double and the built program as two processes of their own in a throwaway
// profile, as scripts/run.sh -demo starts them, driven only through the display's keyboard and
// mouse (the XTEST extension). What the double answered and what it received are read from its
// log field by field, as a person reads practice-server.log. Every wait is a bounded poll of the
// other process or of the display.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPixmap>
#include <QScreen>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Halyard/DemoInput.h"
#include "platform/ChildProcess.h"
#include "support/ScopedFolder.h"
#include "ui/UiTestSupport.h"
#include "ui/X11Windows.h"

extern char** environ;

namespace halyard {

// The title of the practice's provider list, the provider to send as.
inline constexpr const char* kProviderListTitle = "Select User";

inline std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The fields of an ER7 segment line ("PRD|RP|..." gives {"PRD", "RP", ...}) or the components
// of a field ('^').
inline std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t at = text.find(separator); at != std::string::npos;
       at = text.find(separator, start = at + 1))
    parts.push_back(text.substr(start, at - start));
  parts.push_back(text.substr(start));
  return parts;
}
inline std::string At(const std::vector<std::string>& parts, std::size_t index) {
  return index < parts.size() ? parts[index] : std::string();
}

// The segments of the first message of `type` in the double's log ("MESSAGE <type>" and its
// indented lines), or of the one `later` messages of that type after it, each split into its
// fields. The double writes the log while the walk reads it: a message it has not ended yet with
// its empty line gives none.
inline std::vector<std::vector<std::string>> KeptSegments(const std::string& log,
                                                   const std::string& type, int later = 0) {
  std::vector<std::vector<std::string>> segments;
  std::istringstream lines(log);
  std::string line;
  bool inside = false;
  while (std::getline(lines, line)) {
    if (inside && line.rfind("    ", 0) == 0 && !lines.eof()) {
      segments.push_back(Split(line.substr(4), '|'));
    } else if (inside) {
      return line.empty() && !lines.eof() ? segments : std::vector<std::vector<std::string>>{};
    } else if (line == "MESSAGE " + type) {
      inside = later-- == 0;
    }
  }
  return {};
}

// The same for the first message whose type starts with `prefix` ("ORM^O01").
inline std::vector<std::vector<std::string>> KeptSegmentsStarting(const std::string& log,
                                                           const std::string& prefix) {
  const std::size_t at = log.find("\nMESSAGE " + prefix);
  const std::size_t end = at == std::string::npos ? at : log.find('\n', at + 1);
  if (end == std::string::npos) return {};
  return KeptSegments(log, log.substr(at + 9, end - at - 9));
}

// A field that starts with these components.
struct TFieldStart {
  std::size_t Field;
  std::vector<std::string> Components;
};

// The segments `name` each of whose fields `starts` names starts with its components.
inline int SegmentsHolding(const std::vector<std::vector<std::string>>& segments, const char* name,
                    const std::vector<TFieldStart>& starts) {
  int found = 0;
  for (const std::vector<std::string>& segment : segments) {
    if (At(segment, 0) != name) continue;
    bool holds = true;
    for (const TFieldStart& start : starts) {
      const std::vector<std::string> components = Split(At(segment, start.Field), '^');
      for (std::size_t i = 0; i < start.Components.size(); ++i)
        holds = holds && At(components, i) == start.Components[i];
    }
    if (holds) ++found;
  }
  return found;
}
inline int SegmentsHolding(const std::vector<std::vector<std::string>>& segments, const char* name,
                    std::size_t field, const std::vector<std::string>& starts) {
  return SegmentsHolding(segments, name, {{field, starts}});
}

// What a walk saw when a wait of it ran out (the focus, the program's windows, the double's last
// log lines): the running walk describes it; none outside a walk.
inline std::function<std::string()>& WaitScene() {
  static std::function<std::string()> scene;
  return scene;
}
// The waits of the running walk that ran out, each with where it was and what it saw: a wait
// whose answer the walk reads as a window or a count, not as a check, is named in the failure
// this way.
inline std::vector<std::string>& WaitsRanOut() {
  static std::vector<std::string> ranOut;
  return ranOut;
}

// A wait's answer: true when its condition came, else false with what the walk waited for
// (where the wait is, how long it waited) and what it saw then. A check of it
// (EXPECT_TRUE(PollUntil(...))) says both in its failure.
class TWaitAnswer {
 public:
  TWaitAnswer(bool came, std::string ranOut) : FCame(came), FRanOut(std::move(ranOut)) {}
  operator bool() const { return FCame; }
  operator ::testing::AssertionResult() const {
    return FCame ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << FRanOut;
  }

 private:
  bool FCame;
  std::string FRanOut;
};

// Polls `done` every 50 ms until it holds, for at most the walks' one bound (WindowWait: set from
// the machine by the test support), a tenth of it once the walk has failed (a walk that lost its
// way is not given the whole bound again at each later step). The answer is the one that ended
// the wait: what the screen showed once (a chosen row) may be drawn over a moment later, and a
// second look would call a step that came a failure.
// `file` and `line` are where the wait is (the compiler's own, since not every standard library
// here has std::source_location).
inline TWaitAnswer PollUntil(const std::function<bool()>& done, const char* file = __builtin_FILE(),
                             int line = __builtin_LINE()) {
  const auto bound = ::testing::Test::HasFailure() ? WindowWait() / 10 : WindowWait();
  const auto start = std::chrono::steady_clock::now();
  bool came = done();
  while (!came && std::chrono::steady_clock::now() < start + bound) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    came = done();
  }
  if (came) return TWaitAnswer(true, {});
  const std::string path = file;
  std::ostringstream ranOut;
  ranOut << "waited "
         << std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() -
                                                              start)
                .count()
         << " s at " << path.substr(path.rfind('/') + 1) << ":" << line
         << " for what the step asks of the program; it saw:\n"
         << (WaitScene() ? WaitScene()() : std::string("(no walk running)"));
  WaitsRanOut().push_back(ranOut.str());
  return TWaitAnswer(false, ranOut.str());
}
// The same for a walk that names a figure of its own, from when each wait had its own bound: the
// figure is not the bound, since a loaded machine needs the same margin at every step.
inline TWaitAnswer PollUntil(const std::function<bool()>& done, int /*figure*/,
                             const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
  return PollUntil(done, file, line);
}
// Polls for something the program may never show (the provider list it asks for only before a
// provider was chosen in the run): at most `ms` (scaled as the suite's time-outs are), and no
// failure when it does not come.
inline bool PollIfItComes(const std::function<bool()>& done, int ms) {
  const auto until =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(ms) * TestTimeouts::Scale();
  bool came = done();
  while (!came && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    came = done();
  }
  return came;
}

// The columns of `area` of the picture holding a dark pixel: text spans several, a text cursor
// one.
inline int DarkColumns(const QImage& image, const QRect& area) {
  int columns = 0;
  for (int x = area.left(); x <= area.right(); ++x) {
    bool dark = false;
    for (int y = area.top(); y <= area.bottom() && !dark; ++y)
      dark = image.valid(x, y) && qGray(image.pixel(x, y)) < 128;
    if (dark) ++columns;
  }
  return columns;
}

// The top-level window holding the keyboard focus (the root's child above the focus window).
inline xcb_window_t FocusedTopLevel(xcb_connection_t* x, xcb_window_t root) {
  xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr);
  xcb_window_t window = focus ? focus->focus : 0;
  std::free(focus);
  while (window != 0 && window != root && window != XCB_INPUT_FOCUS_POINTER_ROOT) {
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(x, xcb_query_tree(x, window), nullptr);
    const xcb_window_t parent = tree ? tree->parent : 0;
    std::free(tree);
    if (parent == root) return window;
    window = parent;
  }
  return 0;
}

class TDemoRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HasDisplay()) GTEST_SKIP() << "needs an X display (Xvfb)";
    EnsureApplication();
    FDisplay = OpenXDisplay();
    ASSERT_NE(FDisplay, nullptr);
    FX = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(FX), 0);
    FRoot = xcb_setup_roots_iterator(xcb_get_setup(FX)).data->root;
    // A connection of its own hears the display's top-level windows made and destroyed and the
    // requests windows send the window manager the display does not run.
    FEar = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(FEar), 0);
    const std::uint32_t heard = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(FEar, FRoot, XCB_CW_EVENT_MASK, &heard);
    xcb_flush(FEar);
    WaitsRanOut().clear();
    WaitScene() = [this] { return Scene(); };
    // The throwaway profile of the demo: HOME and the XDG folders, the settings file the
    // program imports on its first start.
    for (const char* folder : {"home", "config", "data/Quandrel/Halyard", "cache", "state",
                               "runtime"})
      std::filesystem::create_directories(FProfile.File(folder));
    std::filesystem::permissions(FProfile.File("runtime"), std::filesystem::perms::owner_all);
    FProfile.Write("data/Quandrel/Halyard/Halyard.ini",
                   std::string("[EMR_EDITOR]\nUSE_MEDICATION_CAPABLE_EMR_EDITOR=") +
                       (MedicationCapableEditor() ? "1" : "0") +
                       "\n[ARCHETYPE_SETUP]\nUSE_REPOSITORY=0\n");
  }
  // The screen as a failed walk left it, to see what the step met; once, before the program
  // ends.
  void ShotIfFailed() {
    if (!HasFailure() || !FX || FFailureShot) return;
    FFailureShot = true;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    Shot((std::string("demo-failed-") + test->test_suite_name() + "-" + test->name() + ".png")
             .c_str());
  }
  void TearDown() override {
    ExpectNoWindowMadeAnew();
    ShotIfFailed();
    if (HasFailure())
      for (const std::string& ranOut : WaitsRanOut())
        std::cout << "A wait of the walk " << ranOut << "\n";
    WaitScene() = nullptr;
    // The program first, then the double, each asked to end and waited for.
    for (std::unique_ptr<TChildProcess>* child : {&FProgram, &FDouble}) {
      if (!*child) continue;
      ::kill((*child)->Id(), SIGTERM);
      if ((*child)->Wait(WindowWaitMs()) != TWaitOutcome::Ended) ::kill((*child)->Id(), SIGKILL);
      (*child)->Wait(WindowWaitMs());
    }
    if (FEar) xcb_disconnect(FEar);
    if (FX) xcb_disconnect(FX);
    CloseXDisplay(FDisplay);
  }

  // The parent's environment with the profile's folders in place of the user's.
  std::vector<std::string> ProfileEnvironment() const {
    const std::pair<const char*, std::string> profile[] = {
        {"HOME", FProfile.File("home")},          {"XDG_CONFIG_HOME", FProfile.File("config")},
        {"XDG_DATA_HOME", FProfile.File("data")}, {"XDG_CACHE_HOME", FProfile.File("cache")},
        {"XDG_STATE_HOME", FProfile.File("state")},
        {"XDG_RUNTIME_DIR", FProfile.File("runtime")}, {"QT_QPA_PLATFORM", "xcb"}};
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
      const std::string line = *entry;
      bool replaced = false;
      for (const auto& [name, value] : profile)
        replaced = replaced || line.rfind(std::string(name) + "=", 0) == 0;
      if (!replaced) environment.push_back(line);
    }
    for (const auto& [name, value] : profile) environment.push_back(std::string(name) + "=" + value);
    return environment;
  }

  // The double as run.sh starts it, its log in the profile; false when it did not listen.
  TWaitAnswer StartDouble() {
    TSpawnRequest request;
    request.Arguments = {"/bin/sh", "-c",
                         "exec \"$0\" --run-for 300 --write-profile --port-file \"$1\" >\"$2\" 2>&1",
                         HALYARD_PRACTICE_SERVER, FProfile.File("port"), LogPath()};
    request.Environment = ProfileEnvironment();
    FDouble = std::make_unique<TChildProcess>(request);
    return PollUntil([&] { return std::filesystem::exists(FProfile.File("port")); });
  }

  // `state` ("_NET_WM_STATE_ABOVE": kept above others) is the window's as a window manager would
  // keep it: among the _NET_WM_STATE it was shown with, or added since by a request to the window
  // manager (a shown window asks for a change; the display runs none to write it down).
  bool HasWindowState(xcb_window_t window, const char* state) {
    window = Live(window);
    const xcb_atom_t wanted = Atom(FX, state);
    HearTheDisplay();
    const auto asked = FAskedStates.find({window, wanted});
    return asked != FAskedStates.end() ? asked->second : HasStateProperty(window, wanted);
  }
  // The provider list asked for before a letter goes (`chooser`): its first provider chosen by
  // the keys as a person does (End, Home, Return).
  void ChooseTheFirstProvider(xcb_window_t chooser) {
    TKeyboard keys(FDisplay);
    keys.Key(XK_End);
    keys.Key(XK_Home);
    EXPECT_TRUE(PollUntil([&] { return HasChosenRow(chooser); })) << "the provider's row";
    keys.Key(XK_Return);
  }
  // A one-page letter as a word processor exports it.
  std::string WriteLetter(const std::string& name) {
    const std::string path = FProfile.File(name);
    QPdfWriter writer(QString::fromStdString(path));
    QPainter painter(&writer);
    painter.drawText(QRect(0, 0, writer.width(), writer.height() / 4), Qt::AlignLeft,
                     QStringLiteral("Dear Dr Carter,\n\nPlease see Jane Citizen."));
    return path;
  }
  // The program started in the profile with `arguments`, as a person starts it there.
  std::unique_ptr<TChildProcess> SpawnProgram(const std::vector<std::string>& arguments = {}) {
    TSpawnRequest request;
    request.Arguments = {HALYARD_PROGRAM};
    request.Arguments.insert(request.Arguments.end(), arguments.begin(), arguments.end());
    request.WorkingDirectory = FProfile.File("home");
    request.Environment = ProfileEnvironment();
    return std::make_unique<TChildProcess>(request);
  }
  // The program in the profile; false when its main window did not show.
  TWaitAnswer StartProgram() {
    FProgram = SpawnProgram();
    TWaitAnswer shown = PollUntil([&] {
      FMain = ShownWindowOf(FX, FRoot, FProgram->Id());
      return FMain != 0 && FocusedTopLevel(FX, FRoot) == FMain;
    });
    Remember(FMain);
    return shown;
  }

  // A step that closes `window` itself and expects the program to make it anew (a form closed
  // and opened again) names it here, `step` saying why; the walk then takes the new window for
  // it without failing.
  void ExpectAnew(xcb_window_t window, const std::string& step) {
    if (window != 0) FAnewExpected[window] = step;
  }
  // The walk fails, once for each, when the program made a window anew in place of one the walk
  // held that no step closed itself (ExpectAnew): a remade window loses what was typed into it.
  // The main window is looked for again first, so that a remake no later step met is found too.
  void ExpectNoWindowMadeAnew() {
    if (FMain != 0 && FProgram) FMain = Live(FMain);
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    for (const TMadeAnew& made : FMadeAnew)
      ADD_FAILURE() << "the program made a window anew during the walk "
                    << (test ? std::string(test->test_suite_name()) + "." + test->name()
                             : std::string())
                    << ": " << made.Words << "; the walk saw then:\n"
                    << made.Scene;
    FMadeAnew.clear();
  }

  std::string LogPath() const { return FProfile.File("practice-server.log"); }
  bool LogHolds(const std::string& line) const {
    return ReadWhole(LogPath()).find("\n" + line + "\n") != std::string::npos;
  }
  // The focused top-level window when it is none of `seen` (and, when `of` is given, one of
  // process `of`); else 0.
  // The main window is found again first when the program made it anew, so that its new native
  // window is not taken for a new window; a window of `seen` that the walk found again since
  // stands for the one it replaced.
  xcb_window_t FocusedNewWindow(const std::vector<xcb_window_t>& seen, pid_t of = 0) {
    if (FMain != 0) FMain = Live(FMain);
    xcb_window_t found = FocusedTopLevel(FX, FRoot);
    for (xcb_window_t window : seen)
      if (found == window || found == Replacement(window)) return 0;
    if (found != 0 && of != 0 &&
        WindowPid(FX, found, Atom(FX, "_NET_WM_PID")) != static_cast<std::uint32_t>(of))
      return 0;
    Remember(found);
    return found;
  }
  // Waits until the focus is in a top-level window other than those of `seen` (one of process
  // `of`, when given); that window.
  xcb_window_t WaitForNewWindow(const std::vector<xcb_window_t>& seen, pid_t of = 0) {
    xcb_window_t found = 0;
    PollUntil([&] { return (found = FocusedNewWindow(seen, of)) != 0; });
    return found;
  }
  // Waits until the focus is in a top-level window other than those of `seen` whose title reads
  // `title`; that window, or 0 when none came. The toolkit may give a window the focus before it
  // names it, or map one window and replace it by the one it names: a focused window of another
  // title is passed by. The windows passed by, with their titles, are in NewWindowsMet().
  xcb_window_t WaitForNewWindowTitled(const std::vector<xcb_window_t>& seen,
                                      const std::string& title) {
    FNewWindowsMet.clear();
    xcb_window_t found = 0;
    PollUntil(
        [&] {
          found = FocusedNewWindow(seen);
          if (found == 0) return false;
          const std::string now = WindowTitle(found);
          if (now == title) return true;
          const std::string met = std::to_string(found) + " \"" + now + "\"";
          if (FNewWindowsMet.find(met) == std::string::npos) FNewWindowsMet += met + "; ";
          found = 0;
          return false;
        });
    return found;
  }
  const std::string& NewWindowsMet() const { return FNewWindowsMet; }
  bool Shot(const char* name) {
    return QGuiApplication::primaryScreen()->grabWindow(0).save(
        QStringLiteral(HALYARD_SCREENSHOT_DIR "/") + QString::fromLatin1(name));
  }

  // The road up to the health record's form, logged in as `user`.
  void WalkToTheHealthRecord(const std::string& user, int providerRow, const char* shot) {
    OpenTheDoor({XK_h}, providerRow);
    if (HasFatalFailure()) return;
    LogInToTheHealthRecord(user, shot);
  }
  // Steps 4 and 5 of that road, once the provider is chosen: the log-in, then the form shows
  // (FForm, among FSeen), its picture `shot`.
  void LogInToTheHealthRecord(const std::string& user, const char* shot) {
    LogIn(user, "demo-road-1-login.png");
    if (HasFatalFailure()) return;
    const xcb_window_t form = WaitForNewWindow(FSeen);
    EXPECT_NE(form, 0u) << "the health record's form\n" << ReadWhole(LogPath());
    // The form's first paint, then its picture.
    EXPECT_TRUE(PollUntil([&] { return Painted(form); }));
    EXPECT_TRUE(Shot(shot));
    FForm = form;
    FSeen.push_back(form);
  }
  // The double and the program started, the patient typed into the main window and the door of
  // the "Utility" menu that `door` chooses ({XK_h} for the health record; "Report Details..."
  // shares its mnemonic with the entries below it: {XK_r, XK_Return}) taken as the provider of
  // `providerRow` in the practice's list; the main window and the list are FSeen.
  void OpenTheDoor(const std::vector<KeySym>& door, int providerRow) {
    ASSERT_TRUE(StartDouble()) << ReadWhole(LogPath());
    ASSERT_TRUE(StartProgram()) << "the main window";
    ThroughTheDoor(door, providerRow);
  }
  // The same in the running program, its main window focused.
  void ThroughTheDoor(const std::vector<KeySym>& door, int providerRow) {
    TKeyboard keys(FDisplay);
    // 1. The patient, typed into the main window (the surname has the focus).
    keys.Type("Citizen");
    keys.Key(XK_Tab);
    keys.Type("Jane");
    keys.Key(XK_Tab);
    keys.Type("01/02/1960");
    // The addressee by provider number in "Referral to", found on the practice's server.
    keys.Key(XK_Tab);
    keys.Type("0498765B");
    keys.Key(XK_Tab);
    // 2. "Utility", the door.
    keys.Alt(XK_u);
    for (KeySym key : door) keys.Key(key);
    // 3. The provider to send as, from the practice's list.
    const xcb_window_t chooser = WaitForNewWindow({FMain});
    ASSERT_NE(chooser, 0u) << "the provider list\n" << ReadWhole(LogPath());
    EXPECT_TRUE(PollUntil([&] { return HasText(chooser); }));
    EXPECT_TRUE(OpensOver(chooser, FMain)) << "the provider list over the main window";
    // The list gives its first row the keyboard's place, unchosen, when it takes the focus: a
    // key chooses a row only by moving there, so End and then Home choose the first row wherever
    // the place was. The provider chosen is the row asked for, and the user who logs in next is
    // that provider (a log-in under another name is refused).
    keys.Key(XK_End);
    keys.Key(XK_Home);
    for (int row = 0; row < providerRow; ++row) keys.Key(XK_Down);
    EXPECT_TRUE(PollUntil([&] { return HasChosenRow(chooser); })) << "the provider's row";
    keys.Key(XK_Return);
    FSeen = {FMain, chooser};
  }
  // 4. The program's own log-in window, once it shows (then among FSeen): the demo user's name
  // and any password; its picture is `shot`. 5. The rights come from the practice's server.
  void LogIn(const std::string& user, const char* shot) {
    const xcb_window_t login = WaitForNewWindow(FSeen);
    ASSERT_NE(login, 0u) << "the log-in window\n" << ReadWhole(LogPath());
    EXPECT_TRUE(OpensOverOneOf(login, FSeen)) << "the log-in window over the window that asks";
    FSeen.push_back(login);
    ASSERT_TRUE(Shot(shot));
    TKeyboard keys(FDisplay);
    keys.Type(user);
    keys.Key(XK_Tab);
    keys.Type("any password");
    keys.Key(XK_Return);
    std::string upper = user;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_TRUE(PollUntil([&] { return LogHolds("RIGHTS " + upper); }))
        << ReadWhole(LogPath());
  }

  // A term typed into the focused term field, the server's search (`searched`, its log line)
  // awaited, the pick-list that opens with the answer's row chosen by Return; then the picture.
  void ChooseTerm(TKeyboard& keys, const std::string& typed, const std::string& searched,
                  const char* shot) {
    const int before = ShownWindows();
    keys.Type(typed);
    EXPECT_TRUE(PollUntil([&] { return LogHolds(searched); })) << ReadWhole(LogPath());
    EXPECT_TRUE(PollUntil([&] { return ShownWindows() > before; })) << "the pick-list";
    keys.Key(XK_Return);
    EXPECT_TRUE(PollUntil([&] { return ShownWindows() == before; }));
    EXPECT_TRUE(Shot(shot));
  }

  // The record's "Allergies" page, "Add", a drug allergy and its substance "aspi…" found and
  // chosen, then the picture `shot`: the program's windows shown before the allergy was added.
  std::vector<xcb_window_t> AddTheAspirinAllergy(TKeyboard& keys, const char* shot) {
    ClickIn(FForm, 166, 24);
    EXPECT_TRUE(ScreenSettles());
    std::vector<xcb_window_t> shown = ProgramWindows();
    ClickIn(FForm, 45, 94);
    keys.Type("d");
    keys.Key(XK_Tab);
    ChooseTerm(keys, "aspi", "TERMINOLOGY CHILD_OF 414053005 aspi", shot);
    return shown;
  }

  // The form's size, so that its buttons at the bottom right can be clicked.
  std::pair<int, int> SizeOf(xcb_window_t window) {
    window = Live(window);
    xcb_get_geometry_reply_t* size = xcb_get_geometry_reply(FX, xcb_get_geometry(FX, window), nullptr);
    const std::pair<int, int> result{size ? size->width : 0, size ? size->height : 0};
    std::free(size);
    return result;
  }
  // A row of the window's list is chosen: a band of the list's highlight colour runs across
  // most of the window. The text selected in a field has that colour too (a look-up opens with
  // its search text selected while the search still runs), but not so wide. A list's row stands
  // inside its frame: a band that reaches both of the window's edges is another window's, seen
  // through a window not painted yet (on a loaded machine the look-up showed the form's chosen
  // row behind it for a moment).
  bool HasChosenRow(xcb_window_t window) {
    window = Live(window);
    const auto [width, height] = SizeOf(window);
    const QImage image =
        QGuiApplication::primaryScreen()->grabWindow(window, 0, 0, width, height).toImage();
    const auto highlight = [&](int x, int y) {
      const QRgb pixel = image.pixel(x, y);
      return qBlue(pixel) > 150 && qRed(pixel) < 110 && qGreen(pixel) > 100 && qGreen(pixel) < 180;
    };
    for (int y = 0; y < image.height(); y += 2) {
      int highlighted = 0;
      for (int x = 0; x < image.width(); x += 4)
        if (highlight(x, y)) ++highlighted;
      if (highlighted * 4 * 2 > image.width() &&
          !(highlight(1, y) && highlight(image.width() - 2, y)))
        return true;
    }
    return false;
  }

  // The window's place on the screen.
  QRect ScreenRect(xcb_window_t window) {
    window = Live(window);
    const auto [width, height] = SizeOf(window);
    xcb_translate_coordinates_reply_t* where =
        xcb_translate_coordinates_reply(FX, xcb_translate_coordinates(FX, window, FRoot, 0, 0), nullptr);
    const QRect rect(where ? where->dst_x : 0, where ? where->dst_y : 0, width, height);
    std::free(where);
    return rect;
  }
  // A dialog opened over the window it belongs to: its middle lies on that window.
  bool OpensOver(xcb_window_t dialog, xcb_window_t owner) {
    return ScreenRect(owner).contains(ScreenRect(dialog).center());
  }
  // The same over one of the shown windows of `windows`.
  bool OpensOverOneOf(xcb_window_t dialog, const std::vector<xcb_window_t>& windows) {
    for (xcb_window_t window : windows)
      if (window != dialog && halyard::IsViewable(FX, window) && OpensOver(dialog, window))
        return true;
    return false;
  }

  // The shown top-level windows of the program (its pop-ups among them).
  std::vector<xcb_window_t> ProgramWindows() {
    const xcb_atom_t pidAtom = Atom(FX, "_NET_WM_PID");
    std::vector<xcb_window_t> windows;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(FX, xcb_query_tree(FX, FRoot), nullptr);
    if (!tree) return windows;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
      if (WindowPid(FX, children[i], pidAtom) == static_cast<std::uint32_t>(FProgram->Id()) &&
          halyard::IsViewable(FX, children[i]))
        windows.push_back(children[i]);
    std::free(tree);
    return windows;
  }
  int ShownWindows() { return static_cast<int>(ProgramWindows().size()); }
  // The window is on the screen with more than its background: it has painted.
  bool Painted(xcb_window_t window) {
    window = Live(window);
    xcb_get_geometry_reply_t* size = xcb_get_geometry_reply(FX, xcb_get_geometry(FX, window), nullptr);
    if (!size) return false;
    const QImage image = QGuiApplication::primaryScreen()
                             ->grabWindow(window, 0, 0, size->width, size->height)
                             .toImage();
    std::free(size);
    int dark = 0;
    for (int y = 0; y < image.height(); y += 4)
      for (int x = 0; x < image.width(); x += 4)
        if (qGray(image.pixel(x, y)) < 96) ++dark;
    // Labels and frames are drawn.
    return dark > 50;
  }

  // A click at `at` inside `window`, as a person clicks with the mouse (with the right button
  // when `button` is 3).
  void ClickIn(xcb_window_t window, int x, int y, unsigned button = 1) {
    MoveIn(window, x, y);
    if (HasFatalFailure()) return;
    ClickPointer(FDisplay, button);
  }

  ScopedFolder FProfile{"demo-road"};
  std::unique_ptr<TChildProcess> FDouble;
  std::unique_ptr<TChildProcess> FProgram;
  Display* FDisplay = nullptr;
  xcb_connection_t* FX = nullptr;
  xcb_window_t FRoot = 0;
  xcb_window_t FMain = 0;
  xcb_window_t FForm = 0;
  // The program's windows met on the road to the form, the form among them.
  std::vector<xcb_window_t> FSeen;
  std::string FNewWindowsMet;  // of the last WaitForNewWindowTitled
  bool FFailureShot = false;
  // The display heard: windows destroyed, and the _NET_WM_STATE changes windows asked of the
  // window manager since they were last shown (true: added).
  xcb_connection_t* FEar = nullptr;
  std::vector<xcb_window_t> FDestroyed;
  std::map<std::pair<xcb_window_t, xcb_atom_t>, bool> FAskedStates;
  // The process and title of each window the walk met, as last read; the windows the program
  // made anew for one the walk held (old, new), and each such finding in words.
  std::map<xcb_window_t, std::pair<std::uint32_t, std::string>> FMet;
  std::map<xcb_window_t, xcb_window_t> FReplaced;
  std::string FReplacements;
  // The windows a step closed itself and expects anew, with the step's words; each window made
  // anew that no step expected, in words, with the scene when the walk found it.
  std::map<xcb_window_t, std::string> FAnewExpected;
  struct TMadeAnew {
    std::string Words;
    std::string Scene;
  };
  std::vector<TMadeAnew> FMadeAnew;

  // What the display told the ear since it was last asked.
  void HearTheDisplay() {
    if (!FEar) return;
    const xcb_atom_t stateAtom = Atom(FX, "_NET_WM_STATE");
    while (xcb_generic_event_t* event = xcb_poll_for_event(FEar)) {
      const int type = event->response_type & 0x7f;
      if (type == XCB_DESTROY_NOTIFY) {
        FDestroyed.push_back(reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window);
      } else if (type == XCB_MAP_NOTIFY) {
        const xcb_window_t mapped = reinterpret_cast<xcb_map_notify_event_t*>(event)->window;
        std::erase_if(FAskedStates, [&](const auto& asked) { return asked.first.first == mapped; });
      } else if (type == XCB_CLIENT_MESSAGE) {
        const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
        // _NET_WM_STATE: 0 removes, 1 adds, 2 toggles one or two states.
        if (message->type == stateAtom && message->format == 32) {
          for (int at : {1, 2}) {
            const xcb_atom_t changed = message->data.data32[at];
            if (changed == XCB_ATOM_NONE) continue;
            bool& held = FAskedStates
                             .try_emplace({message->window, changed},
                                          HasStateProperty(message->window, changed))
                             .first->second;
            const std::uint32_t action = message->data.data32[0];
            held = action == 2 ? !held : action == 1;
          }
        }
      }
      std::free(event);
    }
  }
  // `state` is among the _NET_WM_STATE the window was shown with.
  bool HasStateProperty(xcb_window_t window, xcb_atom_t state) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        FX, xcb_get_property(FX, 0, window, Atom(FX, "_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 32),
        nullptr);
    bool found = false;
    if (reply) {
      const auto* atoms = static_cast<xcb_atom_t*>(xcb_get_property_value(reply));
      for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
        found = found || atoms[i] == state;
    }
    std::free(reply);
    return found;
  }
  // The window's process and title kept, for finding it again should the program make it anew.
  void Remember(xcb_window_t window) {
    if (window == 0) return;
    const std::optional<std::uint32_t> pid = WindowPid(FX, window, Atom(FX, "_NET_WM_PID"));
    if (pid) FMet[window] = {*pid, WindowTitle(window)};
  }
  // The window the program made in place of `window`, as the walk found it (0 when none).
  xcb_window_t Replacement(xcb_window_t window) const {
    xcb_window_t now = 0;
    for (auto at = FReplaced.find(window); at != FReplaced.end(); at = FReplaced.find(now))
      now = at->second;
    return now;
  }
  // `window` as the step that uses it needs it: the window itself while it is there; once it is
  // gone (the program destroyed it), the window the program made in its place: a shown top-level
  // window of the same process whose title is the one it had, or one the program has since
  // lengthened or shortened (the main window's names the server and the user as they become
  // known). Each window found again so is named in FReplacements, and one no step expected anew
  // in FMadeAnew, which fails the walk at its end.
  xcb_window_t Live(xcb_window_t window) {
    if (window == 0) return 0;
    if (const xcb_window_t now = Replacement(window); now != 0) window = now;
    xcb_get_window_attributes_reply_t* there =
        xcb_get_window_attributes_reply(FX, xcb_get_window_attributes(FX, window), nullptr);
    const bool exists = there != nullptr;
    std::free(there);
    if (exists) {
      Remember(window);
      return window;
    }
    const auto met = FMet.find(window);
    if (met == FMet.end()) return window;
    const std::uint32_t pid = met->second.first;
    const std::string title = met->second.second;
    const auto related = [&](const std::string& other) {
      return !title.empty() && !other.empty() &&
             (other.rfind(title, 0) == 0 || title.rfind(other, 0) == 0);
    };
    xcb_window_t found = 0;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(FX, xcb_query_tree(FX, FRoot), nullptr);
    if (tree) {
      const xcb_window_t* children = xcb_query_tree_children(tree);
      for (int i = 0; i < xcb_query_tree_children_length(tree) && found == 0; ++i)
        if (children[i] != window && halyard::IsViewable(FX, children[i]) &&
            WindowPid(FX, children[i], Atom(FX, "_NET_WM_PID")) == pid &&
            related(WindowTitle(children[i])))
          found = children[i];
      std::free(tree);
    }
    if (found == 0) return window;
    const std::string words =
        Named(window) + " was replaced by the program with " + Named(found);
    FReplaced[window] = found;
    Remember(found);
    const auto expected = FAnewExpected.find(window);
    if (expected == FAnewExpected.end()) {
      FReplacements += words + "; ";
      FMadeAnew.push_back({words, Scene()});
    } else {
      FReplacements += words + " (" + expected->second + "); ";
    }
    return found;
  }
  // The window in a failure's words: its id and title (the title last read when it is gone).
  std::string Named(xcb_window_t window) {
    std::ostringstream named;
    named << "0x" << std::hex << window << std::dec << " \"";
    const std::string now = window ? WindowTitle(window) : std::string();
    const auto met = FMet.find(window);
    named << (!now.empty() || met == FMet.end() ? now : met->second.second) << "\"";
    return named.str();
  }
  // What the walk sees, for a wait that ran out: the focus, the program's shown windows, the
  // windows the program replaced, and the double's last log lines.
  std::string Scene() {
    std::ostringstream scene;
    const xcb_window_t focus = FocusedTopLevel(FX, FRoot);
    scene << "  the focus: " << (focus ? Named(focus) : std::string("in no top-level window"));
    if (focus && FProgram &&
        WindowPid(FX, focus, Atom(FX, "_NET_WM_PID")) != static_cast<std::uint32_t>(FProgram->Id()))
      scene << " (not the program's)";
    scene << "\n  the program's windows:";
    if (FProgram)
      for (xcb_window_t window : ProgramWindows()) {
        const auto [width, height] = SizeOf(window);
        scene << " " << Named(window) << " " << width << "x" << height << ";";
      }
    if (!FReplacements.empty()) scene << "\n  windows made anew: " << FReplacements;
    std::istringstream log(ReadWhole(LogPath()));
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    // A kept message's lines can be long (a letter's PDF in base64): each is cut to a line.
    scene << "\n  the practice-server double's last log lines:" << (lines.empty() ? " none" : "");
    for (std::size_t i = lines.size() > 8 ? lines.size() - 8 : 0; i < lines.size(); ++i)
      scene << "\n    " << lines[i].substr(0, 150) << (lines[i].size() > 150 ? "..." : "");
    return scene.str();
  }

  // The mouse moved to `at` inside `window` and left to rest there, as a person points at a
  // control to read its tool tip.
  void MoveIn(xcb_window_t window, int x, int y) {
    window = Live(window);
    xcb_translate_coordinates_reply_t* where = xcb_translate_coordinates_reply(
        FX, xcb_translate_coordinates(FX, window, FRoot, static_cast<std::int16_t>(x),
                                      static_cast<std::int16_t>(y)),
        nullptr);
    ASSERT_NE(where, nullptr) << "the window to point into, " << Named(window)
                              << ", is gone; the walk saw:\n" << Scene();
    const int rootX = where->dst_x;
    const int rootY = where->dst_y;
    std::free(where);
    MovePointer(FDisplay, rootX, rootY);
  }
  // The lines of the double's log that start with `prefix` ("DRUGS ").
  int LogLinesStarting(const std::string& prefix) const {
    std::istringstream lines(ReadWhole(LogPath()));
    int found = 0;
    for (std::string line; std::getline(lines, line);)
      if (line.rfind(prefix, 0) == 0) ++found;
    return found;
  }
  // The window's title as the program set it (_NET_WM_NAME).
  std::string WindowTitle(xcb_window_t window) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        FX,
        xcb_get_property(FX, 0, window, Atom(FX, "_NET_WM_NAME"), Atom(FX, "UTF8_STRING"), 0,
                         1024),
        nullptr);
    if (!reply) return {};
    const std::string title(static_cast<const char*>(xcb_get_property_value(reply)),
                            static_cast<std::size_t>(xcb_get_property_value_length(reply)));
    std::free(reply);
    return title;
  }
  // The title of a window just opened, once it reads `expected` (the toolkit may name a new
  // window after mapping it, so an early read can find the program's name): the last title read,
  // `expected` unless 5 s pass first.
  std::string TitleOnceSet(xcb_window_t window, const std::string& expected) {
    std::string title;
    PollUntil([&] { return (title = WindowTitle(window)) == expected; });
    return title;
  }
  // The screen has settled: two grabs one poll apart are alike (and, with `before`, differ from
  // it), so what was typed or opened last is drawn.
  TWaitAnswer ScreenSettles(const QImage& before = QImage()) {
    QImage last;
    bool settled = false;
    // Once seen settled it stays so: a third grab may catch a text cursor's blink.
    return PollUntil(
        [&] {
          if (settled) return true;
          QImage now = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
          settled = !last.isNull() && now == last && (before.isNull() || now != before);
          last = std::move(now);
          return settled;
        });
  }

  // The drug database's splash, shown on the medications' first opening, come and gone: the
  // program's windows are `shown` again.
  void WaitForTheSplash(int shown) {
    PollIfItComes([&] { return ShownWindows() > shown; }, 5000);
    EXPECT_TRUE(PollUntil([&] { return ShownWindows() == shown; })) << "the splash";
    EXPECT_TRUE(PollUntil([&] { return Painted(FForm); }));
  }

  // On the health record's "Medications" page, its current medications showing: "Add", the
  // medication found in the drug database as it is typed ("alphaprin") and chosen from the list
  // of what was found, and its dose; then the picture `shot`.
  void AddCurrentMedication(TKeyboard& keys, const char* shot) {
    const int formWindows = ShownWindows();
    ClickIn(FForm, 220, 86);
    const int queries = LogLinesStarting("DRUGS ");
    keys.Type("alphaprin");
    EXPECT_TRUE(PollUntil([&] { return LogLinesStarting("DRUGS ") > queries; }))
        << ReadWhole(LogPath());
    EXPECT_TRUE(PollUntil([&] { return ShownWindows() > formWindows; })) << "the drugs found";
    keys.Key(XK_Return);
    EXPECT_TRUE(PollUntil([&] { return ShownWindows() == formWindows; }));
    const QImage before = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    keys.Key(XK_Tab);
    keys.Type("1 daily");
    EXPECT_TRUE(ScreenSettles(before));
    EXPECT_TRUE(Shot(shot));
  }

  // The health record's "Medications" page open (the program showing `shown` windows):
  // "Prescribe" refused. The mouse resting on it shows its tool tip, a window of the program's
  // own that says why (picture `refusedShot`). A click opens no writer: the press hides the tool
  // tip, the mouse moved on the button shows it again once the program has handled the click,
  // with no other window of its own shown, the form holding the focus, the drug database asked
  // nothing and no order sent (picture `afterShot`).
  void ExpectPrescribeRefused(int shown, const char* refusedShot, const char* afterShot) {
    const int drugQueries = LogLinesStarting("DRUGS ");
    MoveIn(FForm, 63, 86);
    EXPECT_TRUE(PollUntil([&] { return ShownWindows() == shown + 1; }))
        << "the tool tip of \"Prescribe\"";
    EXPECT_TRUE(Shot(refusedShot));
    ClickIn(FForm, 63, 86);
    EXPECT_TRUE(PollUntil([&] { return ShownWindows() == shown; })) << "the click";
    MoveIn(FForm, 70, 88);
    EXPECT_TRUE(PollUntil([&] { return ShownWindows() == shown + 1; }))
        << "the tool tip again, and no writer";
    EXPECT_EQ(FocusedTopLevel(FX, FRoot), FForm) << "the form keeps the focus";
    EXPECT_EQ(LogLinesStarting("DRUGS "), drugQueries) << ReadWhole(LogPath());
    EXPECT_EQ(LogLinesStarting("MESSAGE ORM"), 0) << ReadWhole(LogPath());
    EXPECT_TRUE(Shot(afterShot));
  }

  // The health record's door opens the form with the medication pages (true) or the archetyped
  // form the practice's template server holds (false); a walk's fixture chooses.
  virtual bool MedicationCapableEditor() const { return true; }

  // The window as the screen shows it.
  QImage Picture(xcb_window_t window) {
    window = Live(window);
    const auto [width, height] = SizeOf(window);
    return QGuiApplication::primaryScreen()->grabWindow(window, 0, 0, width, height).toImage();
  }
  // Waits until the window shows something other than `before` (a click's answer drawn); false
  // when it did not change.
  TWaitAnswer PollUntilChanged(xcb_window_t window, const QImage& before) {
    return PollUntil([&] { return Picture(window) != before; });
  }
  // A click at `x`, `y` inside the window, then its answer drawn.
  TWaitAnswer ClickAndWaitForChange(xcb_window_t window, int x, int y) {
    const QImage before = Picture(window);
    ClickIn(window, x, y);
    return PollUntilChanged(window, before);
  }

  // The window shows dark text on its light background: a small form has painted (Painted asks
  // for more dark than a few labels give).
  bool HasText(xcb_window_t window) { return DarkPixels(Picture(window), QRect()) > 100; }
  // The dark pixels of every other row of `area` of the picture (all of it for an empty area): a
  // button's enabled caption is dark, a disabled one grey.
  static int DarkPixels(const QImage& image, QRect area) {
    area = area.isEmpty() ? image.rect() : area.intersected(image.rect());
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); y += 2)
      for (int x = area.left(); x <= area.right(); ++x)
        if (qGray(image.pixel(x, y)) < 128) ++dark;
    return dark;
  }
  // The program ended as a person quits it and started again in the same profile, the double
  // still running; false when its main window did not show.
  TWaitAnswer RestartProgram() {
    ::kill(FProgram->Id(), SIGTERM);
    if (FProgram->Wait(WindowWaitMs()) != TWaitOutcome::Ended)
      return TWaitAnswer(false, "the program asked to end did not end");
    FProgram.reset();
    return StartProgram();
  }
  // How many lines of the double's log are `line`.
  int LogLines(const std::string& line) const {
    const std::string log = ReadWhole(LogPath());
    int count = 0;
    for (std::size_t at = log.find("\n" + line + "\n"); at != std::string::npos;
         at = log.find("\n" + line + "\n", at + 1))
      ++count;
    return count;
  }
  // The road to the archetyped form the practice's template server holds: no log-in on the way,
  // since none of its values needs a right.
  void WalkToTheArchetypedForm(int providerRow, const char* shot) {
    OpenTheDoor({XK_h}, providerRow);
    if (HasFatalFailure()) return;
    TheArchetypedFormThroughTheDoor(shot);
  }
  // The same in the running program, once the door's provider is chosen.
  void TheArchetypedFormThroughTheDoor(const char* shot) {
    const xcb_window_t form = WaitForNewWindow(FSeen);
    ASSERT_NE(form, 0u) << "the archetyped form\n" << ReadWhole(LogPath());
    EXPECT_TRUE(OpensOver(form, FMain)) << "the archetyped form over the main window";
    EXPECT_TRUE(PollUntil([&] { return HasText(form); }));
    EXPECT_TRUE(Shot(shot));
    FForm = form;
    FSeen.push_back(form);
  }

  // The health record's referring provider: the "Providers" page, "Add", `surname` typed and
  // looked up on the practice's server (Return), the row it found chosen in the look-up window;
  // a picture of the look-up and one of the page.
  void AddProviderFoundByName(TKeyboard& keys, const std::string& surname, const char* lookupShot,
                              const char* shot) {
    ClickIn(FForm, 664, 24);
    ClickIn(FForm, 45, 80);
    keys.Type(surname);
    keys.Key(XK_Return);
    const xcb_window_t lookup = WaitForNewWindow(FSeen);
    ASSERT_NE(lookup, 0u) << "the provider look-up\n" << ReadWhole(LogPath());
    EXPECT_TRUE(OpensOver(lookup, FForm)) << "the look-up over the form";
    EXPECT_TRUE(PollUntil([&] { return LogHolds("STAFF NAME " + surname); }))
        << ReadWhole(LogPath());
    EXPECT_TRUE(PollUntil([&] { return HasChosenRow(lookup); })) << "the found provider";
    EXPECT_TRUE(Shot(lookupShot));
    keys.Key(XK_Return);
    EXPECT_TRUE(PollUntil([&] { return !halyard::IsViewable(FX, lookup); }));
    EXPECT_TRUE(Shot(shot));
  }
  // The demo's patient typed into the main window from its surname on: surname, given name and
  // date of birth, each field left with Tab.
  static void TypeThePatient(TKeyboard& keys) {
    keys.Type("Citizen");
    keys.Key(XK_Tab);
    keys.Type("Jane");
    keys.Key(XK_Tab);
    keys.Type("01/02/1960");
    keys.Key(XK_Tab);
  }
  // The health record's door taken again in the running program, once a record was sent: the
  // main window clicked, "Utility", the door; the practice's list (row `providerRow` chosen,
  // its title `chooserTitle`) and the log-in when the program asks for them, then the form
  // titled `formTitle` (0 when it did not come; the windows met are FSeen).
  xcb_window_t OpenTheHealthRecordAgain(const std::string& formTitle,
                                        const std::string& chooserTitle, int providerRow) {
    return ThroughTheDoorAgain({XK_h}, formTitle, chooserTitle, providerRow);
  }
  // The same through the "Utility" menu's door `door` (as OpenTheDoor takes it) to the window
  // titled `formTitle`.
  xcb_window_t ThroughTheDoorAgain(const std::vector<KeySym>& door, const std::string& formTitle,
                                   const std::string& chooserTitle, int providerRow) {
    TKeyboard keys(FDisplay);
    ClickIn(FMain, 400, 400);
    EXPECT_TRUE(PollUntil([&] { return FocusedTopLevel(FX, FRoot) == FMain; }));
    keys.Alt(XK_u);
    for (KeySym key : door) keys.Key(key);
    std::vector<xcb_window_t> seen = {FMain};
    xcb_window_t again = 0;
    for (int step = 0; step < 3 && again == 0; ++step) {
      const xcb_window_t shown = WaitForNewWindow(seen);
      EXPECT_NE(shown, 0u) << "the way to the form again\n" << ReadWhole(LogPath());
      if (shown == 0) break;
      seen.push_back(shown);
      const std::string title = WindowTitle(shown);
      if (title == formTitle) {
        again = shown;
      } else if (title == chooserTitle) {
        keys.Key(XK_End);
        keys.Key(XK_Home);
        for (int row = 0; row < providerRow; ++row) keys.Key(XK_Down);
        keys.Key(XK_Return);
      } else {
        keys.Type("alice");
        keys.Key(XK_Tab);
        keys.Type("any password");
        keys.Key(XK_Return);
      }
    }
    FSeen = seen;
    return again;
  }

  // OK at the form's bottom right, then the segments of the first message of `type` the double
  // kept, once `arrived` holds for them (empty when it did not within the bound).
  std::vector<std::vector<std::string>> SendAndReceive(
      const std::string& type,
      const std::function<bool(const std::vector<std::vector<std::string>>&)>& arrived) {
    const auto [width, height] = SizeOf(FForm);
    ClickIn(FForm, width - 137, height - 24);
    std::vector<std::vector<std::string>> segments;
    PollUntil(
        [&] {
          segments = KeptSegments(ReadWhole(LogPath()), type);
          return arrived(segments);
        });
    return arrived(segments) ? segments : std::vector<std::vector<std::string>>{};
  }

  // Another program's window, a word processor's stand-in showing `text` (written to `file` in
  // the profile), once it is in front with its letter drawn; that program, or none when its
  // window did not come to the front.
  std::unique_ptr<TChildProcess> LetterWindowInFront(const std::string& file,
                                                     const std::string& text) {
    FProfile.Write(file, text);
    TSpawnRequest request;
    request.Arguments = {HALYARD_LETTER_WINDOW, FProfile.File(file)};
    request.Environment = ProfileEnvironment();
    auto other = std::make_unique<TChildProcess>(request);
    const bool front = PollUntil(
        [&] {
          const xcb_window_t letter = ShownWindowOf(FX, FRoot, other->Id());
          return letter != 0 && FocusedTopLevel(FX, FRoot) == letter && Painted(letter);
        });
    if (front) return other;
    ::kill(other->Id(), SIGTERM);
    other->Wait(WindowWaitMs());
    return nullptr;
  }
  // The hot key (F11) held as a person presses it: the program's handler runs before the key is
  // let go.
  void PressTheHotKey() {
    PressKey(FDisplay, XK_F11);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ReleaseKey(FDisplay, XK_F11);
  }

  // OK at the bottom right of `form` (a record opened again), then the segments of the message of
  // `type` that many `later` after the first, once the double has kept it whole (empty when it
  // did not within the bound).
  std::vector<std::vector<std::string>> SendAgainAndReceive(xcb_window_t form,
                                                            const std::string& type, int later) {
    const auto [width, height] = SizeOf(form);
    ClickIn(form, width - 137, height - 24);
    std::vector<std::vector<std::string>> segments;
    PollUntil(
        [&] {
          segments = KeptSegments(ReadWhole(LogPath()), type, later);
          return !segments.empty();
        });
    return segments;
  }
};

}  // namespace halyard

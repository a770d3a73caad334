// The demo's session as a person runs it, on a real X display (Xvfb, CTest label gui):
// scripts/demo.sh (what run.sh -demo runs once it has built) with the built program and double.
// "Restart Halyard" in the "&Utility" menu and a second start in the demo's environment each end
// the running copy and go on in a new one; the double answers all along, and it stops, with its
// profile gone, once the last copy has ended. A picture of each step is demo-session-*.png in the
// build folder.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "Halyard/DemoRoad.h"
#include "core/ScopedFd.h"

namespace halyard {
namespace {

// The processes running the program with the profile's runtime folder, where its copies meet.
std::vector<pid_t> CopiesIn(const std::string& profile) {
  std::error_code ignored;
  const std::filesystem::path program = std::filesystem::canonical(HALYARD_PROGRAM, ignored);
  const std::string runtime = "XDG_RUNTIME_DIR=" + profile + "/runtime";
  std::vector<pid_t> copies;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code failure;
    if (std::filesystem::read_symlink(entry.path() / "exe", failure) != program || failure)
      continue;
    const std::string environment = ReadWhole((entry.path() / "environ").string());
    for (const std::string& variable : Split(environment, '\0'))
      if (variable == runtime) copies.push_back(static_cast<pid_t>(std::stoi(name)));
  }
  return copies;
}

// The double's answer to the aliveness request a program sends it ("OK"), or empty when it does
// not answer on 127.0.0.1:`port`.
std::string AskAlive(int port) {
  TScopedFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (socket.Get() < 0 ||
      ::connect(socket.Get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
    return {};
  const std::string request =
      "POST /hl7/admin?METHOD=ALIVE HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n"
      "Connection: close\r\n\r\n";
  if (::send(socket.Get(), request.data(), request.size(), MSG_NOSIGNAL) !=
      static_cast<ssize_t>(request.size()))
    return {};
  std::string reply;
  char buffer[4096];
  for (ssize_t got; (got = ::recv(socket.Get(), buffer, sizeof(buffer), 0)) > 0;)
    reply.append(buffer, static_cast<std::size_t>(got));
  const std::size_t body = reply.find("\r\n\r\n");
  if (reply.rfind("HTTP/1.1 200", 0) != 0 || body == std::string::npos) return {};
  return reply.substr(body + 4);
}

class DemoSessionGui : public TDemoRoad {
 protected:
  void TearDown() override {
    ShotIfFailed();
    // The session ends with its last copy; what a failed step left is ended here.
    if (!FSessionProfile.empty())
      for (pid_t copy : CopiesIn(FSessionProfile)) ::kill(copy, SIGTERM);
    if (FSession) {
      ::kill(FSession->Id(), SIGTERM);
      if (FSession->Wait(WindowWaitMs()) != TWaitOutcome::Ended) ::kill(FSession->Id(), SIGKILL);
    }
    TDemoRoad::TearDown();
  }
  // demo.sh with the built program and double (and `settings`, "NAME=value"); false when it did
  // not name its profile.
  bool StartSession(const std::vector<std::string>& settings = {}) {
    TSpawnRequest request;
    request.Arguments = {"/bin/sh", "-c", "exec bash \"$0\" \"$1\" \"$2\" >\"$3\" 2>&1",
                         HALYARD_DEMO_SCRIPT, HALYARD_PROGRAM, HALYARD_PRACTICE_SERVER,
                         FProfile.File("session.log")};
    request.Environment = ProfileEnvironment();
    request.Environment->insert(request.Environment->end(), settings.begin(), settings.end());
    FSession = std::make_unique<TChildProcess>(request);
    const std::string marker = ", profile ";
    return PollUntil(
        [&] {
          const std::string log = ReadWhole(FProfile.File("session.log"));
          const std::size_t at = log.find(marker);
          if (at == std::string::npos || log.find('\n', at) == std::string::npos) return false;
          FSessionProfile = log.substr(at + marker.size(), log.find('\n', at) - at - marker.size());
          return true;
        },
        60000);
  }
  int Port() const { return std::atoi(ReadWhole(FSessionProfile + "/port").c_str()); }
  // The one copy of the program in the session other than `gone` (which has ended), once its
  // main window has the keyboard; 0 when none came.
  pid_t WaitForCopy(pid_t gone) {
    pid_t copy = 0;
    PollUntil(
        [&] {
          const std::vector<pid_t> copies = CopiesIn(FSessionProfile);
          copy = copies.size() == 1 && copies[0] != gone ? copies[0] : 0;
          if (copy == 0) return false;
          FMain = ShownWindowOf(FX, FRoot, copy);
          return FMain != 0 && FocusedTopLevel(FX, FRoot) == FMain;
        },
        // A session with its own printer starts cupsd twice before the program: on two loaded
        // cores that alone has taken half a minute (the test's own bound is two minutes).
        60000);
    return copy;
  }

  std::unique_ptr<TChildProcess> FSession;
  std::string FSessionProfile;
};

TEST_F(DemoSessionGui, ARestartAndASecondStartGoOnAgainstTheDemosServer) {
  ASSERT_TRUE(StartSession()) << ReadWhole(FProfile.File("session.log"));
  const pid_t first = WaitForCopy(0);
  ASSERT_NE(first, 0) << "the program's window\n" << ReadWhole(FProfile.File("session.log"));
  ASSERT_EQ(AskAlive(Port()), "OK");
  EXPECT_TRUE(Shot("demo-session-1-started.png"));

  // "&Restart Halyard": the third entry of the menu with that mnemonic, after "&Report
  // Details..." and "&Reset Search String".
  TKeyboard keys(FDisplay);
  keys.Alt(XK_u);
  for (int press = 0; press < 3; ++press) keys.Key(XK_r);
  EXPECT_TRUE(ScreenSettles());
  EXPECT_TRUE(Shot("demo-session-2-restart.png"));
  keys.Key(XK_Return);
  const pid_t restarted = WaitForCopy(first);
  ASSERT_NE(restarted, 0) << "the restarted copy\n" << ReadWhole(FProfile.File("session.log"));
  EXPECT_EQ(AskAlive(Port()), "OK") << "the double goes on after the restart";
  EXPECT_EQ(FSession->Wait(0), TWaitOutcome::TimedOut) << "the session goes on";
  EXPECT_TRUE(Shot("demo-session-3-restarted.png"));

  // A second start in the demo's environment takes over from the running copy.
  TSpawnRequest request;
  request.Arguments = {HALYARD_PROGRAM};
  request.WorkingDirectory = FSessionProfile + "/home";
  request.Environment.emplace();
  for (const std::string& variable : ProfileEnvironment()) {
    const std::string name = variable.substr(0, variable.find('='));
    if (name != "HOME" && name.rfind("XDG_", 0) != 0) request.Environment->push_back(variable);
  }
  const std::pair<const char*, const char*> folders[] = {
      {"HOME", "home"},           {"XDG_CONFIG_HOME", "config"}, {"XDG_DATA_HOME", "data"},
      {"XDG_CACHE_HOME", "cache"}, {"XDG_STATE_HOME", "state"},  {"XDG_RUNTIME_DIR", "runtime"}};
  for (const auto& [variable, folder] : folders)
    request.Environment->push_back(std::string(variable) + "=" + FSessionProfile + "/" + folder);
  TChildProcess second(request);
  const pid_t third = WaitForCopy(restarted);
  ASSERT_EQ(third, second.Id()) << "the second start runs\n"
                                << ReadWhole(FProfile.File("session.log"));
  EXPECT_EQ(AskAlive(Port()), "OK") << "the double goes on after the second start";
  EXPECT_EQ(FSession->Wait(0), TWaitOutcome::TimedOut) << "the session goes on";

  // The last copy ends: the double stops and the profile goes.
  const int port = Port();
  const std::string profile = FSessionProfile;
  ::kill(third, SIGTERM);
  EXPECT_EQ(second.Wait(WindowWaitMs()), TWaitOutcome::Ended);
  ASSERT_EQ(FSession->Wait(WindowWaitMs()), TWaitOutcome::Ended) << ReadWhole(FProfile.File("session.log"));
  FSession.reset();
  EXPECT_EQ(AskAlive(port), "") << "the double stopped";
  EXPECT_FALSE(std::filesystem::exists(profile)) << "the profile is removed";
}

// HALYARD_DEMO_PRINTER=1: the session's own printer takes the request the double wrote, as the
// session says to print it, and the running program sends it as an order; the printer goes with
// the session.
TEST_F(DemoSessionGui, TheDemosPrinterTurnsThePracticesRequestIntoAnOrder) {
  if (::access("/usr/sbin/cupsd", X_OK) != 0) GTEST_SKIP() << "cupsd not installed";
  ASSERT_TRUE(StartSession({"HALYARD_DEMO_PRINTER=1"}))
      << ReadWhole(FProfile.File("session.log"));
  const pid_t copy = WaitForCopy(0);
  ASSERT_NE(copy, 0) << ReadWhole(FProfile.File("session.log"));
  // The command the session shows: "CUPS_SERVER=<socket> lp -d HalyardCapture <request>".
  const std::string log = ReadWhole(FProfile.File("session.log"));
  const std::size_t at = log.find("CUPS_SERVER=");
  ASSERT_NE(at, std::string::npos) << log;
  const std::vector<std::string> shown = Split(log.substr(at, log.find('\n', at) - at), ' ');
  ASSERT_EQ(shown.size(), 5u) << log;
  ASSERT_EQ(shown[1], "lp");
  const std::string socket = shown[0].substr(std::string("CUPS_SERVER=").size());
  EXPECT_EQ(shown[4], FSessionProfile + "/request.pdf");
  TSpawnRequest print;
  print.Arguments = {"/usr/bin/lp", "-d", "HalyardCapture", shown[4]};
  print.Environment = ProfileEnvironment();
  print.Environment->push_back(shown[0]);
  print.Capture = true;
  TChildProcess lp(print);
  ASSERT_EQ(lp.Wait(WindowWaitMs()), TWaitOutcome::Ended);
  EXPECT_EQ(lp.ExitCode(), 0) << lp.Output();
  const std::string server = FSessionProfile + "/practice-server.log";
  std::vector<std::vector<std::string>> order;
  EXPECT_TRUE(PollUntil(
      [&] {
        order = KeptSegmentsStarting(ReadWhole(server), "ORM^O01");
        return !order.empty();
      },
      60000))
      << ReadWhole(server);
  EXPECT_EQ(SegmentsHolding(order, "PID", 5, {"Citizen", "Jane"}), 1) << ReadWhole(server);

  const std::string cups = std::filesystem::path(socket).parent_path().string();
  ::kill(copy, SIGTERM);
  ASSERT_EQ(FSession->Wait(WindowWaitMs()), TWaitOutcome::Ended) << ReadWhole(FProfile.File("session.log"));
  FSession.reset();
  EXPECT_FALSE(std::filesystem::exists(cups)) << "the printer's folder is removed";
}

}  // namespace
}  // namespace halyard

// The scheduled tasks as XDG autostart entry and systemd user timer.
#include "platform/HalyardTasks.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "core/Exception.h"
#include "platform/AtomicFile.h"
#include "platform/ChildProcess.h"
#include "platform/Paths.h"

namespace halyard {

namespace {

constexpr const char* kHalyardUpdateTimerName = "halyard-update.timer";
// systemctl answers in well under this.
constexpr std::uint32_t kSystemctlWaitMs = 30000;

void WriteTaskFile(const std::string& path, const std::string& text) {
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
  if (error) throw EOSError("Cannot make the folder of \"" + path + "\": " + error.message());
  WriteFileAtomically(path, text, 0644);
}

void RemoveTaskFile(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

bool OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':'))
    if (!folder.empty() && ::access((folder + "/" + name).c_str(), X_OK) == 0) return true;
  return false;
}

class TXdgHalyardTasks : public IHalyardTasks {
 public:
  TXdgHalyardTasks(std::string program, TTaskCommandRunner runner)
      : FProgram(std::move(program)), FRunner(std::move(runner)) {}

  void InstallStartInAllUserSessions() override {
    WriteTaskFile(HalyardAutostartPath(),
                  "[Desktop Entry]\n"
                  "Type=Application\n"
                  "Name=Halyard\n"
                  "Exec=" + DesktopEntryValue(QuoteDesktopExecArgument(FProgram)) + "\n"
                  "Terminal=false\n"
                  "X-GNOME-Autostart-enabled=true\n");
  }
  void StartInAllUserSessions() override {
    TSpawnRequest request;
    request.Arguments = {FProgram};
    SpawnDetached(request);
  }
  void InstallUpdateTask() override {
    WriteTaskFile(HalyardUpdateServicePath(),
                  "[Unit]\n"
                  "Description=Halyard update check\n"
                  "\n"
                  "[Service]\n"
                  "Type=oneshot\n"
                  "ExecStart=" + QuoteSystemdArgument(FProgram) + " -upgrade_task\n");
    WriteTaskFile(HalyardUpdateTimerPath(),
                  "[Unit]\n"
                  "Description=Halyard update check, daily\n"
                  "\n"
                  "[Timer]\n"
                  "OnCalendar=daily\n"
                  "Persistent=true\n"
                  "\n"
                  "[Install]\n"
                  "WantedBy=timers.target\n");
    FRunner({"systemctl", "--user", "daemon-reload"});
    FRunner({"systemctl", "--user", "enable", "--now", kHalyardUpdateTimerName});
  }
  void UninstallStartInAllUserSessions() override { RemoveTaskFile(HalyardAutostartPath()); }
  void UninstallUpdateTask() override {
    FRunner({"systemctl", "--user", "disable", "--now", kHalyardUpdateTimerName});
    RemoveTaskFile(HalyardUpdateTimerPath());
    RemoveTaskFile(HalyardUpdateServicePath());
    FRunner({"systemctl", "--user", "daemon-reload"});
  }

 private:
  std::string FProgram;
  TTaskCommandRunner FRunner;
};

}  // namespace

std::string QuoteDesktopExecArgument(const std::string& argument) {
  std::string quoted = "\"";
  for (char c : argument) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  return quoted + "\"";
}

std::string DesktopEntryValue(const std::string& text) {
  std::string value;
  for (char c : text) {
    if (c == '\\') value += "\\\\";
    else if (c == '\n') value += "\\n";
    else if (c == '\r') value += "\\r";
    else if (c == '\t') value += "\\t";
    else value += c;
  }
  return value;
}

std::string QuoteSystemdArgument(const std::string& argument) {
  std::string quoted = "\"";
  for (char c : argument) {
    if (c == '"' || c == '\\') quoted += '\\';
    if (c == '%' || c == '$') quoted += c;
    quoted += c;
  }
  return quoted + "\"";
}

std::string HalyardAutostartPath() { return ConfigHome() + "/autostart/halyard.desktop"; }
std::string HalyardUpdateServicePath() {
  return ConfigHome() + "/systemd/user/halyard-update.service";
}
std::string HalyardUpdateTimerPath() {
  return ConfigHome() + "/systemd/user/" + kHalyardUpdateTimerName;
}

void RunSystemctlWhenPresent(const std::vector<std::string>& arguments) {
  if (arguments.empty() || !OnPath(arguments[0])) return;
  TSpawnRequest request;
  request.Arguments = arguments;
  request.Capture = true;
  TChildProcess process(request);
  process.Wait(kSystemctlWaitMs);
}

std::unique_ptr<IHalyardTasks> CreateXdgHalyardTasks(const std::string& program,
                                                     TTaskCommandRunner runner) {
  return std::make_unique<TXdgHalyardTasks>(program, std::move(runner));
}

}  // namespace halyard

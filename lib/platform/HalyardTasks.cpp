// The scheduled tasks as XDG autostart entry and systemd user timer.
#include "platform/HalyardTasks.h"

#include <pwd.h>
#include <sys/stat.h>
#include <systemd/sd-login.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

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

constexpr const char* kHalyardUpdateServiceName = "halyard-update.service";
constexpr const char* kTaskAuthor = "Quandrel";

std::string UtcRegistrationTime() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  ::gmtime_r(&seconds, &utc);
  // Room for any value of the fields, not only those of a real date.
  char text[80];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                static_cast<int>(millis));
  return text;
}

std::string RegistrationComment(const std::string& registered) {
  return std::string("# Author: ") + kTaskAuthor + "\n# Registered: " + registered + "\n";
}

class TXdgHalyardTasks : public IHalyardTasks {
 public:
  TXdgHalyardTasks(std::string program, TTaskCommandRunner runner, THalyardTaskOptions options)
      : FProgram(std::move(program)), FRunner(std::move(runner)), FOptions(std::move(options)) {
    if (!FOptions.Root) FOptions.Root = ::geteuid() == 0;
    if (!FOptions.RegistrationTime) FOptions.RegistrationTime = UtcRegistrationTime;
    if (!FOptions.SessionUsers) FOptions.SessionUsers = GraphicalSessionUsers;
    if (!FOptions.Warn)
      FOptions.Warn = [](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); };
  }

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
    if (!*FOptions.Root) {
      TSpawnRequest request;
      request.Arguments = {FProgram};
      SpawnDetached(request);
      return;
    }
    // Each user's own manager starts the copy, so it runs with that user's session environment.
    for (const std::string& user : FOptions.SessionUsers())
      FRunner({"systemd-run", "--user", "--machine=" + user + "@.host", "--", FProgram});
  }
  void InstallUpdateTask() override {
    const bool system = SystemTask(true);
    const std::string registered = FOptions.RegistrationTime();
    WriteTaskFile(ServicePath(system), UpdateServiceText(FProgram, registered));
    WriteTaskFile(TimerPath(system), UpdateTimerText(system, registered));
    FRunner(Systemctl(system, {"daemon-reload"}));
    FRunner(Systemctl(system, {"enable", "--now", kHalyardUpdateTimerName}));
  }
  void UninstallStartInAllUserSessions() override { RemoveTaskFile(HalyardAutostartPath()); }
  void UninstallUpdateTask() override {
    const bool system = SystemTask(false);
    FRunner(Systemctl(system, {"disable", "--now", kHalyardUpdateTimerName}));
    RemoveTaskFile(TimerPath(system));
    RemoveTaskFile(ServicePath(system));
    FRunner(Systemctl(system, {"daemon-reload"}));
  }

 private:
  // A system timer runs the program as root: only for a program no one else can change.
  bool SystemTask(bool warn) {
    if (!*FOptions.Root) return false;
    if (ProgramIsRootsAlone(FProgram)) return true;
    if (warn) {
      std::string text = kRefusingSystemTaskText;
      text.replace(text.find("%s"), 2, FProgram);
      FOptions.Warn(text);
    }
    return false;
  }
  std::string ServicePath(bool system) const {
    return system ? FOptions.SystemUnitFolder + "/" + kHalyardUpdateServiceName
                  : HalyardUpdateServicePath();
  }
  std::string TimerPath(bool system) const {
    return system ? FOptions.SystemUnitFolder + "/" + kHalyardUpdateTimerName
                  : HalyardUpdateTimerPath();
  }
  static std::vector<std::string> Systemctl(bool system, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "systemctl");
    if (!system) arguments.insert(arguments.begin() + 1, "--user");
    return arguments;
  }

  std::string FProgram;
  TTaskCommandRunner FRunner;
  THalyardTaskOptions FOptions;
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

std::string UpdateServiceText(const std::string& program, const std::string& registered) {
  return RegistrationComment(registered) +
         "[Unit]\n"
         "Description=Halyard update check\n"
         "\n"
         "[Service]\n"
         "Type=oneshot\n"
         "TimeoutStartSec=1h\n"
         "ExecStart=" + QuoteSystemdArgument(program) + " -upgrade_task\n";
}

std::string UpdateTimerText(bool system, const std::string& registered) {
  // Working days, hourly for ten hours from 07:00 at +10:00, each start up to an hour late; and
  // once a minute after the machine (system) or the user's manager (user) starts.
  return RegistrationComment(registered) +
         "[Unit]\n"
         "Description=Halyard update check\n"
         "\n"
         "[Timer]\n"
         "OnCalendar=Mon..Fri *-*-* 07..16:00:00 Etc/GMT-10\n"
         "RandomizedDelaySec=1h\n"
         "Persistent=true\n" +
         (system ? "OnBootSec=1min\n" : "OnStartupSec=1min\n") +
         "\n"
         "[Install]\n"
         "WantedBy=timers.target\n";
}

bool ProgramIsRootsAlone(const std::string& program) {
  std::filesystem::path path = std::filesystem::path(program).lexically_normal();
  if (!path.is_absolute()) return false;
  for (;;) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || info.st_uid != 0 || (info.st_mode & (S_IWGRP | S_IWOTH)))
      return false;
    if (S_ISLNK(info.st_mode)) return false;
    if (path == path.root_path()) return true;
    path = path.parent_path();
  }
}

std::vector<std::string> GraphicalSessionUsers() {
  std::vector<std::string> users;
  char** sessions = nullptr;
  const int count = ::sd_get_sessions(&sessions);
  for (int index = 0; index < count; ++index) {
    char* type = nullptr;
    char* kind = nullptr;
    uid_t uid = 0;
    const bool graphical = ::sd_session_get_type(sessions[index], &type) >= 0 &&
                           ::sd_session_get_class(sessions[index], &kind) >= 0 &&
                           std::string(kind) == "user" &&
                           (std::string(type) == "x11" || std::string(type) == "wayland") &&
                           ::sd_session_get_uid(sessions[index], &uid) >= 0;
    std::free(type);
    std::free(kind);
    if (graphical) {
      char buffer[4096];
      passwd entry{};
      passwd* found = nullptr;
      if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr &&
          std::find(users.begin(), users.end(), found->pw_name) == users.end())
        users.emplace_back(found->pw_name);
    }
    std::free(sessions[index]);
  }
  std::free(sessions);
  return users;
}

std::unique_ptr<IHalyardTasks> CreateXdgHalyardTasks(const std::string& program,
                                                     TTaskCommandRunner runner,
                                                     THalyardTaskOptions options) {
  return std::make_unique<TXdgHalyardTasks>(program, std::move(runner), std::move(options));
}

}  // namespace halyard

// The program's scheduled tasks: starting it in every user session and the periodic update check.
// On this desktop the first is an autostart entry (each session starts its own copy) and the
// second a systemd user timer.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace halyard {

class IHalyardTasks {
 public:
  virtual ~IHalyardTasks() = default;
  virtual void InstallStartInAllUserSessions() = 0;
  // Starts the program for this session; the other sessions start theirs from the autostart
  // entry.
  virtual void StartInAllUserSessions() = 0;
  virtual void InstallUpdateTask() = 0;
  virtual void UninstallStartInAllUserSessions() = 0;
  virtual void UninstallUpdateTask() = 0;
};

// One argument of a desktop entry's Exec line, quoted as the desktop-entry specification asks:
// in double quotes with '"', '`', '$' and '\' escaped, and '%' doubled.
std::string QuoteDesktopExecArgument(const std::string& argument);
// A text as the value of a desktop-entry key: '\' and line breaks escaped.
std::string DesktopEntryValue(const std::string& text);
// One argument of a systemd unit's command line: in double quotes with '"' and '\' escaped, and
// '%' and '$' doubled.
std::string QuoteSystemdArgument(const std::string& argument);

// ConfigHome() + "/autostart/halyard.desktop".
std::string HalyardAutostartPath();
// ConfigHome() + "/systemd/user/" + "halyard-update.service" and "halyard-update.timer".
std::string HalyardUpdateServicePath();
std::string HalyardUpdateTimerPath();

// Runs a program from an argument vector and waits for it (bounded); the XDG tasks run
// "systemctl --user" through it.
using TTaskCommandRunner = std::function<void(const std::vector<std::string>& arguments)>;
// The runner that starts the command when "systemctl" is on PATH, and does nothing otherwise.
void RunSystemctlWhenPresent(const std::vector<std::string>& arguments);

inline constexpr const char* kRefusingSystemTaskText =
    "Refusing a system update task for a program others can change: %s";

// How and where the tasks are made; each member left empty takes its default.
struct THalyardTaskOptions {
  // As root the update timer is the system's (in SystemUnitFolder, `systemctl` without
  // "--user"), and the start in all sessions reaches every user with a graphical session.
  // Default: geteuid() == 0.
  std::optional<bool> Root;
  std::string SystemUnitFolder = "/etc/systemd/system";
  // The registration time in UTC, "yyyy-mm-ddThh:nn:ss.zzzZ". Default: now.
  std::function<std::string()> RegistrationTime;
  // The user names of the graphical sessions (sd-login). Default: GraphicalSessionUsers.
  std::function<std::vector<std::string>()> SessionUsers;
  // Where the refusal of a system timer is said. Default: standard error.
  std::function<void(const std::string&)> Warn;
};

// The users (by name, each once, in the login manager's order) with an x11 or wayland session.
std::vector<std::string> GraphicalSessionUsers();
// Whether the file and every folder above it belong to root and are writable by no one else.
bool ProgramIsRootsAlone(const std::string& program);

// The update task's unit texts for `program`, system or user.
std::string UpdateServiceText(const std::string& program, const std::string& registered);
std::string UpdateTimerText(bool system, const std::string& registered);

// The tasks for the program at `program`. Files are written atomically; raises EOSError when one
// cannot be written.
std::unique_ptr<IHalyardTasks> CreateXdgHalyardTasks(
    const std::string& program, TTaskCommandRunner runner = RunSystemctlWhenPresent,
    THalyardTaskOptions options = {});

}  // namespace halyard

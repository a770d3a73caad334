// systemd units as services: every operation is one systemctl command from an argument vector,
// with "--" before unit names so that no name reads as an option. Starts and stops are queued
// (--no-block) so that the waits below, not systemctl's job wait, bound them.
#include "platform/ServiceManager.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <sstream>
#include <thread>

#include "core/Exception.h"
#include "core/RetryOnEintr.h"
#include "core/ScopedFd.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "platform/AtomicFile.h"
#include "platform/ChildProcess.h"
#include "platform/HalyardTasks.h"

namespace halyard {

namespace {

// Bounds one systemctl command, not a service's change of state, which WaitForState limits by
// Timeout.
constexpr std::uint32_t kSystemctlWaitMs = 30000;
constexpr const char* kSystemctl = "systemctl";
constexpr const char* kTimeout = "Timeout";
constexpr const char* kTimeoutStopping = "Timeout waiting for \"%s\" service to stop";
constexpr const char* kTimeoutStarting = "Timeout waiting for \"%s\" service to start";
constexpr const char* kDisableNotImplemented = "DISABLE SERVICE NOT IMPLEMENTED";
// Endings that mark a name as a full unit name; ServiceUnitName adds ".service" to a name with
// none of them.
constexpr const char* kUnitTypes[] = {".service", ".socket", ".target", ".timer",
                                      ".path", ".mount", ".slice", ".scope"};

// Unit names systemd accepts, so that a name never reaches outside the unit folder.
bool ValidUnitName(const std::string& unit) {
  // An empty name is refused too, which is what makes queries with no open unit come back empty
  // instead of asking systemctl.
  if (unit.empty() || unit.size() > 255 || unit[0] == '-' || unit[0] == '.') return false;
  for (char c : unit) {
    bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                   c == ':' || c == '_' || c == '.' || c == '-' || c == '@' || c == '\\';
    if (!allowed) return false;
  }
  return true;
}

// Gives 0 for a text it does not know, including the empty one Show returns on failure. "failed"
// counts as stopped: a wait for the stop ends on a crashed unit, while a wait for the start goes
// on until it runs or the time is up.
std::uint32_t StateOfActiveState(const std::string& activeState) {
  if (activeState == "active" || activeState == "reloading") return SERVICE_RUNNING;
  if (activeState == "inactive" || activeState == "failed") return SERVICE_STOPPED;
  if (activeState == "activating") return SERVICE_START_PENDING;
  if (activeState == "deactivating") return SERVICE_STOP_PENDING;
  return 0;
}

[[noreturn]] void RaiseCommandFailure(const std::vector<std::string>& arguments,
                                      const TServiceCommandResult& result) {
  // A negative exit code stands for a command that gave no exit status; Error then holds the errno
  // value, and there is no output worth quoting.
  if (result.ExitCode < 0) throw EOSError(OSErrorText(result.Error));
  std::string command;
  for (const std::string& argument : arguments) command += (command.empty() ? "" : " ") + argument;
  throw EOSError(command + " failed with exit code " + std::to_string(result.ExitCode) + ": " +
                 TrimRight(result.Output));
}

// Keeps no link to systemd: each operation runs its own command through FRunner.
// OpenServiceConnection stores the resolved unit name in FUnit, and the methods without a name
// argument work on that unit. FConnected is a flag that gates only opening a unit and listing
// services.
class TSystemdServiceManager : public IServiceManager {
 public:
  TSystemdServiceManager(TServiceCommandRunner runner, std::string unitFolder)
      : FRunner(std::move(runner)), FUnitFolder(std::move(unitFolder)) {}

  bool Connect() override {
    FConnected = true;
    return true;
  }
  void Disconnect() override {
    CloseServiceConnection();
    FConnected = false;
  }
  bool IsConnected() const override { return FConnected; }

  bool OpenServiceConnection(const std::string& serviceName) override {
    // The earlier unit is let go before the new one is checked, so a failed open leaves no unit
    // open rather than the previous one.
    CloseServiceConnection();
    std::string unit = ServiceUnitName(serviceName);
    if (!FConnected || !IsLoaded(unit)) return false;
    FUnit = unit;
    return true;
  }
  void CloseServiceConnection() override { FUnit.clear(); }
  bool IsServiceConnectionOpen() const override { return !FUnit.empty(); }

  // True means that systemd accepted the job, not that the service is up; StartServiceAndWait also
  // waits for the state.
  bool StartService() override { return Succeeds({"start", "--no-block", "--", FUnit}); }
  bool StopService() override { return Succeeds({"stop", "--no-block", "--", FUnit}); }
  // The outcome is dropped, and GetStatus has no paused value to show a frozen unit by.
  void PauseService() override { Succeeds({"freeze", "--", FUnit}); }
  void ContinueService() override { Succeeds({"thaw", "--", FUnit}); }
  void ShutdownService() override { StopService(); }
  // With no unit open the state is 0, so ServiceRunning and ServiceStopped are both false; one is
  // not the opposite of the other.
  std::uint32_t GetStatus() override { return StateOf(FUnit); }
  bool ServiceRunning() override { return GetStatus() == SERVICE_RUNNING; }
  bool ServiceStopped() override { return GetStatus() == SERVICE_STOPPED; }

  void StopServiceAndWait() override {
    Require({"stop", "--no-block", "--", FUnit});
    WaitForState(FUnit, SERVICE_STOPPED, kTimeout);
  }
  void StartServiceAndWait() override {
    Require({"start", "--no-block", "--", FUnit});
    WaitForState(FUnit, SERVICE_RUNNING, kTimeout);
  }

  void StopDependentServices(TStringList& stoppedServices) override {
    // RequiredBy names the units that require this one, separated by blanks, which the stream
    // extraction below splits.
    TServiceCommandResult dependents =
        Require({"show", "--property=RequiredBy", "--value", "--", FUnit});
    std::istringstream names(dependents.Output);
    std::string dependent;
    while (names >> dependent) {
      // Units that are not running are left out of the list, so RestartDependentServices will not
      // start something that was down before.
      if (StateOf(dependent) != SERVICE_RUNNING) continue;
      Require({"stop", "--no-block", "--", dependent});
      WaitForState(dependent, SERVICE_STOPPED,
                   EQDException(kTimeoutStopping, {dependent}).Message());
      // Added only after the wait has seen the unit stopped; when a later one raises, the caller
      // still holds the names stopped so far.
      stoppedServices.Add(dependent);
    }
  }

  void RestartDependentServices(TStringList& serviceList) override {
    // Works from the end, so the unit stopped last is started first. A name is deleted only once
    // its unit runs: after an exception the list still holds the failed unit and those not yet
    // tried.
    while (serviceList.Count() > 0) {
      std::string service = serviceList[serviceList.Count() - 1];
      Require({"start", "--no-block", "--", service});
      WaitForState(service, SERVICE_RUNNING,
                   EQDException(kTimeoutStarting, {service}).Message());
      serviceList.Delete(serviceList.Count() - 1);
    }
  }

  void UnInstall() override { UnInstallService(FUnit); }
  void DisableService() override { HALYARD_ASSERT(false, kDisableNotImplemented); }

  bool IsServiceInstalled(const std::string& serviceName) override {
    return IsLoaded(ServiceUnitName(serviceName));
  }
  bool IsServiceInstalledAndRunning(const std::string& serviceName) override {
    std::string unit = ServiceUnitName(serviceName);
    return IsLoaded(unit) && StateOf(unit) == SERVICE_RUNNING;
  }
  bool IsServiceInstalledAndNotRunning(const std::string& serviceName) override {
    std::string unit = ServiceUnitName(serviceName);
    if (!IsLoaded(unit)) return false;
    std::uint32_t state = StateOf(unit);
    // A unit that is starting or stopping counts as not running, but an unknown state (0) does
    // not, so a failed query gives false.
    return state != 0 && state != SERVICE_RUNNING;
  }

  void InstallService(const std::string& serviceName,
                      const std::vector<std::string>& servicePath) override {
    // Checked before anything is written. The name also goes into the Description line, and the
    // allowed characters leave no room for a line break that would add settings to the file.
    std::string unit = CheckedUnit(serviceName);
    if (servicePath.empty()) throw EOSError("No program for service \"" + serviceName + "\"");
    std::string execStart;
    // Each argument is quoted by itself, since ExecStart is one line that systemd splits into
    // arguments again.
    for (const std::string& argument : servicePath)
      execStart += (execStart.empty() ? "" : " ") + QuoteSystemdArgument(argument);
    WriteFileAtomically(FUnitFolder + "/" + unit,
                        "[Unit]\nDescription=" + serviceName +
                            "\n\n[Service]\nType=simple\nExecStart=" + execStart +
                            "\n\n[Install]\nWantedBy=multi-user.target\n",
                        0644);
    // systemd works from the unit files it has loaded, so it must reload to know the new one.
    // Enabling then links the unit into multi-user.target for the next boot; it does not start the
    // service now.
    Require({"daemon-reload"});
    Require({"enable", "--", unit});
  }

  void UnInstallService(const std::string& serviceName) override {
    std::string unit = CheckedUnit(serviceName);
    // Disabling comes first, while the unit file is still there for systemctl to find. A running
    // service is not stopped by this.
    Require({"disable", "--", unit});
    std::error_code error;
    // remove also returns false, with no error set, when the file was not there; that case is
    // reported as ENOENT.
    if (!std::filesystem::remove(FUnitFolder + "/" + unit, error))
      throw EOSError(OSErrorText(error ? error.value() : ENOENT));
    Require({"daemon-reload"});
  }

  void GetServiceList(TStringList& servicesList, std::uint32_t serviceType,
                      std::uint32_t serviceState) override {
    if (!FConnected) return;
    // The plain format without legend leaves one unit per line with its name in the first column,
    // as the parsing below expects.
    std::vector<std::string> arguments{"list-units", "--type=service", "--plain", "--no-legend",
                                       "--no-pager"};
    if (serviceState == SERVICE_ACTIVE) arguments.push_back("--state=active");
    else if (serviceState == SERVICE_INACTIVE) arguments.push_back("--state=inactive");
    else arguments.push_back("--all");
    std::istringstream lines(Require(arguments).Output);
    std::string line;
    while (std::getline(lines, line)) {
      // UNIT LOAD ACTIVE SUB DESCRIPTION: the description is the display name.
      std::istringstream columns(line);
      std::string unit, load, active, sub, description;
      if (!(columns >> unit >> load >> active >> sub)) continue;
      // Skips the padding before the description and takes the rest of the line, blanks included.
      // Without a description the read fails, the text stays empty and the unit name is listed.
      std::getline(columns >> std::ws, description);
      servicesList.Add(description.empty() ? unit : TrimRight(description));
    }
  }

 private:
  TServiceCommandResult Run(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), kSystemctl);
    return FRunner(arguments);
  }
  bool Succeeds(std::vector<std::string> arguments) { return Run(std::move(arguments)).ExitCode == 0; }
  TServiceCommandResult Require(std::vector<std::string> arguments) {
    // Run gets a copy, so the arguments are still here to be quoted in the error text.
    TServiceCommandResult result = Run(arguments);
    if (result.ExitCode != 0) {
      arguments.insert(arguments.begin(), kSystemctl);
      RaiseCommandFailure(arguments, result);
    }
    return result;
  }

  // An invalid name and a failed command both give an empty text, which IsLoaded reads as not
  // loaded and StateOf as 0.
  std::string Show(const std::string& unit, const char* property) {
    if (!ValidUnitName(unit)) return {};
    TServiceCommandResult result =
        Run({"show", std::string("--property=") + property, "--value", "--", unit});
    return result.ExitCode == 0 ? TrimRight(result.Output) : std::string();
  }
  // systemctl show succeeds for a unit that does not exist as well, with "not-found", so the text
  // decides and not the exit code.
  bool IsLoaded(const std::string& unit) { return Show(unit, "LoadState") == "loaded"; }
  std::uint32_t StateOf(const std::string& unit) {
    return StateOfActiveState(Show(unit, "ActiveState"));
  }

  std::string CheckedUnit(const std::string& serviceName) {
    std::string unit = ServiceUnitName(serviceName);
    if (!ValidUnitName(unit)) throw EOSError("Invalid service name \"" + serviceName + "\"");
    return unit;
  }

  // Polls every ServiceStatePollTimeout until `unit` is in `state`; `timeoutText` after Timeout.
  void WaitForState(const std::string& unit, std::uint32_t state,
                    const std::string& timeoutText) {
    auto started = std::chrono::steady_clock::now();
    // The state is read before the time is checked: a unit already in the state returns without
    // sleeping, and one that gets there during the last poll still counts.
    while (StateOf(unit) != state) {
      if (std::chrono::steady_clock::now() - started > Timeout) throw EQDException(timeoutText);
      std::this_thread::sleep_for(ServiceStatePollTimeout);
    }
  }

  TServiceCommandRunner FRunner;
  std::string FUnitFolder;
  bool FConnected = false;
  std::string FUnit;
};

// A pidfd keeps referring to the same process even if its id is given out again; -1 on failure.
int PidfdOpen(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

}  // namespace

// A failed spawn and a timeout are reported through Error, with ExitCode left at its initial
// value, rather than raised.
TServiceCommandResult RunServiceCommand(const std::vector<std::string>& arguments) {
  TServiceCommandResult result;
  TSpawnRequest request;
  request.Arguments = arguments;
  request.Capture = true;
  try {
    TChildProcess process(request);
    if (process.Wait(kSystemctlWaitMs) != TWaitOutcome::Ended) {
      result.Error = ETIMEDOUT;
      return result;
    }
    result.ExitCode = process.ExitCode();
    result.Output = process.Output();
  } catch (const ESpawnError& error) {
    result.Error = error.Error();
  }
  return result;
}

std::string ServiceUnitName(const std::string& serviceName) {
  for (const char* type : kUnitTypes) {
    std::string suffix = type;
    // The name must be longer than the ending: "db" gives "db.service", "db.socket" stays as it
    // is, and a bare ".service" gets a second ending, which ValidUnitName refuses for its leading
    // dot.
    if (serviceName.size() > suffix.size() &&
        serviceName.compare(serviceName.size() - suffix.size(), suffix.size(), suffix) == 0)
      return serviceName;
  }
  return serviceName + ".service";
}

std::unique_ptr<IServiceManager> CreateSystemdServiceManager(TServiceCommandRunner runner,
                                                            std::string unitFolder) {
  return std::make_unique<TSystemdServiceManager>(std::move(runner), std::move(unitFolder));
}

// Takes a pidfd, not a process id, and the process must be a child of this one, or waitid fails.
// On a timeout it returns false and leaves exitCode alone. Success reaps the child, so its status
// can be collected only once.
bool WaitForProcess(int process, std::uint32_t timeoutMs, std::uint32_t& exitCode) {
  // Fixed once, so that a poll restarted after a signal waits only for the time left.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  pollfd waited{process, POLLIN, 0};
  for (;;) {
    int slice = -1;
    if (timeoutMs != kInfiniteWait) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      // A deadline already past would give a negative number, which poll takes as waiting forever;
      // 0 makes it look once and return.
      slice = static_cast<int>(std::max<std::int64_t>(left.count(), 0));
    }
    int ready = ::poll(&waited, 1, slice);
    if (ready == 0) return false;
    if (ready < 0) {
      if (errno == EINTR) continue;
      throw EOSError(OSErrorText(errno));
    }
    break;
  }
  if ((waited.revents & POLLIN) == 0) throw Exception("unexpected wait result");
  siginfo_t info{};
  if (RetryOnEintr([&] { return ::waitid(static_cast<idtype_t>(P_PIDFD), process, &info, WEXITED); }) != 0)
    throw EOSError(OSErrorText(errno));
  // si_status is the exit code after a normal end, else the signal number: exit(3) gives 3, a
  // death by SIGKILL (9) gives 137.
  exitCode = info.si_code == CLD_EXITED ? static_cast<std::uint32_t>(info.si_status)
                                        : 128u + static_cast<std::uint32_t>(info.si_status);
  return true;
}

// The result of sending the signal is not needed: if the process has already ended, the wait
// collects its own code. A process that exited with 3 just before gives 3, while one killed here
// gives the caller's exitCode in place of 137.
std::uint32_t TerminateAndWaitForProcess(int process, std::uint32_t exitCode) {
  ::syscall(SYS_pidfd_send_signal, process, SIGKILL, nullptr, 0);
  std::uint32_t ended = 0;
  WaitForProcess(process, kInfiniteWait, ended);
  return ended == 128u + SIGKILL ? exitCode : ended;
}

// True when the process had to be killed, false when it ended by itself within the time;
// processExitCode is set in both cases.
bool WaitForProcessOrTerminate(std::uint32_t processId, std::uint32_t exitCode,
                               std::uint32_t timeoutMs, std::uint32_t& processExitCode) {
  // Id 0 is not a process to wait for and becomes -1, so it raises the same exception as an id
  // that cannot be opened.
  TScopedFd process(processId > 0 ? PidfdOpen(static_cast<pid_t>(processId)) : -1);
  if (!process)
    throw EQDException("Unable to wait for process pid=" + std::to_string(processId));
  if (WaitForProcess(process.Get(), timeoutMs, processExitCode)) return false;
  processExitCode = TerminateAndWaitForProcess(process.Get(), exitCode);
  return true;
}

}  // namespace halyard

// The service manager: start, stop, pause, continue, install and list services, wait for their
// state and stop and restart their dependents; on this desktop systemd units through systemctl.
// Beside it the waits for a process that terminate it when it does not end in time.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace halyard {

class TStringList;

// Service states as callers store and compare them.
enum : std::uint32_t {
  SERVICE_STOPPED = 1,
  SERVICE_START_PENDING = 2,
  SERVICE_STOP_PENDING = 3,
  SERVICE_RUNNING = 4,
  SERVICE_PAUSED = 7,
};
// Which services GetServiceList gives.
enum : std::uint32_t { SERVICE_ACTIVE = 1, SERVICE_INACTIVE = 2, SERVICE_STATE_ALL = 3 };

// What a command run by the service manager answered: its exit code (-1 when it could not be
// started, Error then holding the OS error number) and its standard output.
struct TServiceCommandResult {
  int ExitCode = -1;
  int Error = 0;
  std::string Output;
};
// Runs a program from an argument vector and waits for it (bounded).
using TServiceCommandRunner =
    std::function<TServiceCommandResult(const std::vector<std::string>& arguments)>;
// The runner over platform/ChildProcess: 30 s at most, standard output captured.
TServiceCommandResult RunServiceCommand(const std::vector<std::string>& arguments);

// One manager connection and at most one open service; used by one thread at a time.
class IServiceManager {
 public:
  virtual ~IServiceManager() = default;

  virtual bool Connect() = 0;
  virtual void Disconnect() = 0;
  virtual bool IsConnected() const = 0;
  // Closes an open service, then opens `serviceName`; false when no such service is installed.
  virtual bool OpenServiceConnection(const std::string& serviceName) = 0;
  virtual void CloseServiceConnection() = 0;
  virtual bool IsServiceConnectionOpen() const = 0;

  // The open service.
  virtual bool StartService() = 0;
  virtual bool StopService() = 0;
  virtual void PauseService() = 0;
  virtual void ContinueService() = 0;
  virtual void ShutdownService() = 0;
  // The state code, 0 when it cannot be read.
  virtual std::uint32_t GetStatus() = 0;
  virtual bool ServiceRunning() = 0;
  virtual bool ServiceStopped() = 0;
  // Stop or start, then poll every ServiceStatePollTimeout up to Timeout; "Timeout" after it.
  // A refused stop or start raises EOSError.
  virtual void StopServiceAndWait() = 0;
  virtual void StartServiceAndWait() = 0;
  // Stops the running services that depend on the open one, appending their names in the order
  // stopped; RestartDependentServices starts them from the last to the first, emptying the list.
  virtual void StopDependentServices(TStringList& stoppedServices) = 0;
  virtual void RestartDependentServices(TStringList& serviceList) = 0;
  virtual void UnInstall() = 0;
  // Raises EAssertionFailed "DISABLE SERVICE NOT IMPLEMENTED".
  virtual void DisableService() = 0;

  // By name.
  virtual bool IsServiceInstalled(const std::string& serviceName) = 0;
  virtual bool IsServiceInstalledAndRunning(const std::string& serviceName) = 0;
  virtual bool IsServiceInstalledAndNotRunning(const std::string& serviceName) = 0;
  // A unit that runs `servicePath` (an argument vector's first element, then its arguments) and
  // starts at boot; raises EOSError when it cannot be written or enabled.
  virtual void InstallService(const std::string& serviceName,
                              const std::vector<std::string>& servicePath) = 0;
  virtual void UnInstallService(const std::string& serviceName) = 0;
  // Appends the display names of the services in `serviceState` (SERVICE_ACTIVE, …).
  virtual void GetServiceList(TStringList& servicesList, std::uint32_t serviceType,
                              std::uint32_t serviceState) = 0;

  std::chrono::milliseconds ServiceStatePollTimeout{1000};
  std::chrono::milliseconds Timeout{30000};
};

// The unit of a service name: the name with ".service" unless it names a unit type already.
std::string ServiceUnitName(const std::string& serviceName);

// systemd's system manager through `runner`; unit files go to `unitFolder`.
std::unique_ptr<IServiceManager> CreateSystemdServiceManager(
    TServiceCommandRunner runner = RunServiceCommand,
    std::string unitFolder = "/etc/systemd/system");

// ---------------------------------------------------------------------------------------------
// Process waits
//
// A process handle is a pidfd of a child of this process (only a parent can read the exit
// code). Codes are the child's exit code, or 128 + the signal that ended it.

// Waits up to `timeoutMs` (kInfiniteWait: no limit); true with the exit code when it ended.
// Raises EOSError when the wait or the exit code fails.
bool WaitForProcess(int process, std::uint32_t timeoutMs, std::uint32_t& exitCode);
// Sends SIGKILL and waits for the end; a process that our signal ended reports `exitCode`.
std::uint32_t TerminateAndWaitForProcess(int process, std::uint32_t exitCode);
// Waits for the child `processId` up to `timeoutMs`; true when it had to be terminated, its
// code then `exitCode`. Raises EQDException "Unable to wait for process pid=%d".
bool WaitForProcessOrTerminate(std::uint32_t processId, std::uint32_t exitCode,
                               std::uint32_t timeoutMs, std::uint32_t& processExitCode);

}  // namespace halyard

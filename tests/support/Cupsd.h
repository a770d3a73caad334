// A private CUPS server for a test: cupsd started from a scoped folder with a generated
// configuration (no system file read or written, no browsing), listening on a socket in the
// folder and on 127.0.0.1 at a free port, with backends of the test's choice beside the system's,
// stopped by its pid when the object goes. Run as root it runs its filters and backends as "lp",
// as a system CUPS does; run as another user, as that user.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "support/ScopedFolder.h"

namespace halyard {

class TCupsd {
 public:
  static constexpr const char* kCupsd = "/usr/sbin/cupsd";

  // Whether cupsd is there; the tests that need it skip with "cupsd not installed" only when it
  // is not.
  static bool Installed();

  // What a server may add to its defaults.
  struct TOptions {
    // Given to every filter and backend ("NAME=value").
    std::vector<std::string> JobEnvironment;
    // Appended to the server's configuration (policies, "DefaultAuthType").
    std::string Configuration;
    // The backends are copied with mode 0700, as a backend is installed that CUPS runs as root
    // (run as root only; otherwise they are linked as the others are).
    bool BackendsAsRoot = false;
  };

  // `backends` are (scheme, program) pairs linked into the server's backend folder;
  // `jobEnvironment` ("NAME=value") is given to every filter and backend. Raises
  // std::runtime_error, with the server's log, when it is not ready within a bounded wait.
  explicit TCupsd(const std::vector<std::pair<std::string, std::string>>& backends,
                  const std::vector<std::string>& jobEnvironment = {});
  TCupsd(const std::vector<std::pair<std::string, std::string>>& backends,
         const TOptions& options);
  ~TCupsd();
  TCupsd(const TCupsd&) = delete;
  TCupsd& operator=(const TCupsd&) = delete;

  // The server's local socket: the value of CUPS_SERVER for its clients.
  std::string Socket() const { return FFolder.File("cups.sock"); }
  int Port() const { return FPort; }
  // A file of the server's folder (fixtures, file queues' output).
  std::string File(const std::string& name) const { return FFolder.File(name); }
  std::string ErrorLog() const;

  // Runs a CUPS tool ("/usr/sbin/lpadmin", "/usr/bin/lp", ...) against this server and gives its
  // exit status (-1 when it did not end within `limit`) and its output.
  int RunTool(const std::vector<std::string>& argv, std::string& output,
              std::chrono::milliseconds limit = std::chrono::seconds(20)) const;
  // Waits until no job of the server is pending or processing; false after `limit`.
  bool WaitForJobsDone(std::chrono::milliseconds limit) const;
  // Stops the server now (also done by the destructor).
  void Stop();

 private:
  ScopedFolder FFolder{"cupsd"};
  int FPort = 0;
  pid_t FPid = -1;
};

}  // namespace halyard

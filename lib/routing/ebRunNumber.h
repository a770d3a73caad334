// PIT run numbers: one counter per practice, kept in "RunNumbers.ini" in the base directory so
// that numbering goes on across restarts and is shared by every process of the installation.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <string>

#include "core/ebInterface.h"

namespace halyard {

inline constexpr const char* kRunNumberFileName = "RunNumbers.ini";
inline constexpr const char* kRunNumberSection = "RUN_NUMBER";

class IRunNumberManager : public virtual IInterface {
 public:
  // The next run number of the practice; the file holds it before it is returned. Raises
  // EQDException "Run number %d for %s not stored" when four attempts to store it failed.
  virtual int RunNumberForPractice(const std::string& practiceName) = 0;
};

// Hands out run numbers under a process lock and the file's named mutex ("QD_MUTEX_" and the
// path, on the lock file "RunNumbers.ini.lock" beside it), so that two processes, of one user or
// of several users of a group-shared installation, never read the same last number.
class TRunNumberManager : public TebInterfacedObject, public virtual IRunNumberManager {
 public:
  using TSleep = std::function<void(std::chrono::milliseconds)>;
  // `fileName` is the ini file; `sleep` waits between attempts (tests pass a no-op).
  explicit TRunNumberManager(std::string fileName, TSleep sleep = nullptr);

  int RunNumberForPractice(const std::string& practiceName) override;
  const std::string& FileName() const { return FFilename; }

 private:
  std::recursive_mutex FLock;
  std::string FFilename;
  TSleep FSleep;
};

// The process's manager over the framework's base directory, made on first use.
TRef<IRunNumberManager> GetRunNumberManager();
// Drops the process's manager (shut-down, and tests that change the base directory).
void ReleaseRunNumberManager();

}  // namespace halyard

// PIT run numbers per practice.
#include "routing/ebRunNumber.h"

#include <memory>
#include <thread>

#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/ebException.h"
#include "core/ebCreationLock.h"
#include "core/ebFrame.h"
#include "core/ebKernelObjects.h"
#include "core/ebLogIntf.h"
#include "platform/NamedMutex.h"
#include "store/ebIniFiles.h"
#include "util/ebString.h"

namespace halyard {
namespace {

constexpr int kAttempts = 4;
constexpr std::chrono::milliseconds kRetryDelay{500};
constexpr std::uint32_t kFileLockWaitMs = 5000;
constexpr const char* kFileLockPrefix = "QD_MUTEX_";
constexpr const char* kFileLockSuffix = ".lock";
constexpr const char* kLocation = "TRunNumberManager.RunNumberForPractice";
constexpr const char* kNotStoredText = "Run number %d for %s not stored";
constexpr const char* kFileLockTimeoutText = "Unable to get write lock";

struct TRunNumberState {
  TebCreationLock CreationLock;
  std::mutex Lock;
  TRef<IRunNumberManager> Published;
};

TRunNumberState& RunNumberState() {
  static TRunNumberState state;
  return state;
}

// Holds the file's named mutex for one read-increment-write.
class TFileLockGuard {
 public:
  explicit TFileLockGuard(TNamedMutex& mutex) : FMutex(mutex) {
    const std::uint32_t result = FMutex.Wait(kFileLockWaitMs);
    if (result != WAIT_OBJECT_0 && result != WAIT_ABANDONED_0)
      throw Exception(kFileLockTimeoutText);
  }
  ~TFileLockGuard() { FMutex.Release(); }
  TFileLockGuard(const TFileLockGuard&) = delete;
  TFileLockGuard& operator=(const TFileLockGuard&) = delete;

 private:
  TNamedMutex& FMutex;
};

}  // namespace

TRunNumberManager::TRunNumberManager(std::string fileName, TSleep sleep)
    : FFilename(std::move(fileName)), FSleep(std::move(sleep)) {
  if (!FSleep) FSleep = [](std::chrono::milliseconds delay) { std::this_thread::sleep_for(delay); };
}

int TRunNumberManager::RunNumberForPractice(const std::string& practiceName) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  int result = 1;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    try {
      // Beside the file, so that every user of a group-shared installation takes the same lock;
      // made per call, so that a lock file removed meanwhile is made anew.
      std::unique_ptr<TNamedMutex> fileMutex = MakeMutexBesideFile(
          kFileLockPrefix + RemoveInvalidFileNameChars(FFilename), FFilename + kFileLockSuffix);
      TFileLockGuard fileLock(*fileMutex);
      TSafeMemIniFile ini(FFilename);
      result = ini.ReadInteger(kRunNumberSection, practiceName, 0) + 1;
      ini.WriteInteger(kRunNumberSection, practiceName, result);
      ini.UpdateFile();
      return result;
    } catch (...) {
      PassOnOutOfMemory();
      // A full disk fails with the program's exceptions, the lock file's folder may fail with
      // the standard library's: either way the attempt is over.
      if (TRef<IebLog> log = FrameworkLog())
        log->SendException(*CurrentException(), kLocation, true);
      if (attempt + 1 < kAttempts) FSleep(kRetryDelay);
    }
  }
  // A number that is not stored would be handed out again by the next call.
  if (TRef<IebLog> log = FrameworkLog())
    log->SendFmtMsg(2, mtError, kNotStoredText, {result, practiceName});
  throw EQDException(kNotStoredText, {result, practiceName});
}

TRef<IRunNumberManager> GetRunNumberManager() {
  TRunNumberState& state = RunNumberState();
  {
    std::lock_guard<std::mutex> guard(state.Lock);
    if (state.Published) return state.Published;
  }
  TCreationLockGuard creation(state.CreationLock);
  std::lock_guard<std::mutex> guard(state.Lock);
  if (!state.Published)
    state.Published = MakeRef<TRunNumberManager>(
        IncludeTrailingChar(Framework()->Base_Directory(), '/') + kRunNumberFileName);
  return state.Published;
}

void ReleaseRunNumberManager() {
  TRef<IRunNumberManager> released;
  std::lock_guard<std::mutex> guard(RunNumberState().Lock);
  released = std::move(RunNumberState().Published);
}

}  // namespace halyard

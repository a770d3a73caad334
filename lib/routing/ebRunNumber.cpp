// PIT run numbers per practice.
#include "routing/ebRunNumber.h"

#include <memory>
#include <thread>

#include "core/Exception.h"
#include "core/FrameworkLog.h"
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
  bool stored = false;
  for (int attempt = 0; attempt < kAttempts && !stored; ++attempt) {
    try {
      // Made per call: a mutex whose lock file vanished (runtime folder cleaned) is made anew.
      TNamedMutex fileMutex(kFileLockPrefix + RemoveInvalidFileNameChars(FFilename));
      TFileLockGuard fileLock(fileMutex);
      TSafeMemIniFile ini(FFilename);
      result = ini.ReadInteger(kRunNumberSection, practiceName, 0) + 1;
      ini.WriteInteger(kRunNumberSection, practiceName, result);
      ini.UpdateFile();
      stored = true;
    } catch (const Exception& e) {
      if (TRef<IebLog> log = FrameworkLog()) log->SendException(e, kLocation, true);
      if (attempt + 1 < kAttempts) FSleep(kRetryDelay);
    }
  }
  if (!stored)
    if (TRef<IebLog> log = FrameworkLog())
      log->SendFmtMsg(2, mtError, kNotStoredText, {result, practiceName});
  return result;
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

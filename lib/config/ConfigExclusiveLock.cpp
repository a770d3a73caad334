// The configuration's cross-process lock on the named mutexes of lib/platform.
#include "config/ConfigExclusiveLock.h"

#include <memory>

#include "core/FailureKit.h"
#include "core/FrameworkLog.h"
#include "core/ebKernelObjects.h"
#include "core/ebLogIntf.h"
#include "platform/NamedMutex.h"
#include "util/UtilExceptions.h"
#include "util/ebString.h"

namespace halyard {

namespace {

constexpr const char* kNoWriteLock = "Unable to get write lock";
constexpr const char* kLockAbandoned =
    "Write lock %s was abandoned by a holder that ended without releasing it; taken over";
constexpr const char* kLockFailed = "Could not acquire write lock: %s";

class TConfigExclusiveLock : public TebInterfacedObject {
 public:
  TConfigExclusiveLock(const std::string& name, std::unique_ptr<TNamedMutex> mutex)
      : FName(name), FMutex(std::move(mutex)) {
    const std::uint32_t code = FMutex->Wait(kConfigLockWaitMs);
    if (code == WAIT_TIMEOUT) throw EHL7PoolOverflow(kNoWriteLock);
    if (code == WAIT_ABANDONED_0) {
      LogWithoutRaising([&] {
        if (TRef<IebLog> log = FrameworkLog())
          log->SendFmtMsg(llError, mtWarning, kLockAbandoned, {FName});
      });
    } else if (code != WAIT_OBJECT_0) {
      throw EHL7PoolError(kLockFailed, {FName});
    }
  }
  ~TConfigExclusiveLock() override { FMutex->Release(); }

 private:
  std::string FName;
  std::unique_ptr<TNamedMutex> FMutex;
};

}  // namespace

TRef<IInterface> ConfigExclusiveLock(IebStorage& storage) {
  const std::string settingsFile = storage.GetFileName();
  const std::string name = kConfigLockPrefix + RemoveInvalidFileNameChars(settingsFile);
  if (settingsFile.empty())
    return MakeRef<TConfigExclusiveLock>(name, std::make_unique<TNamedMutex>(name));
  // Beside the settings, where every user of a shared installation finds the same file.
  return FileExclusiveLock(settingsFile, kConfigLockFileSuffix);
}

TRef<IInterface> FileExclusiveLock(const std::string& fileName, const std::string& lockFileSuffix) {
  const std::string name = kConfigLockPrefix + RemoveInvalidFileNameChars(fileName);
  return MakeRef<TConfigExclusiveLock>(name,
                                       MakeMutexBesideFile(name, fileName + lockFileSuffix));
}

}  // namespace halyard

// Provider registration and shared data items of the system-log sink.
#include "logging/ebWinEventLogBase.h"

#include <utility>

#include "core/ebAppClusterID.h"
#include "core/ebLogDataThreadElements.h"
#include "logging/ebCodeSiteLogging.h"

namespace halyard {

TebWinEventLogBase::TebWinEventLogBase() : TebWinEventLogBase(EventApi()) {}

// The braced text is made once here, so AppendContext can put it in each event without formatting
// the id again.
TebWinEventLogBase::TebWinEventLogBase(TRef<IEventApi> api)
    : FApi(std::move(api)), FAppClusterID(AppClusterID()) {
  FQDApplicationClusterID = GUIDToString(FAppClusterID);
}

TebWinEventLogBase::~TebWinEventLogBase() {
  // The exchange takes the handle out of the field, so it is given back once; 0 means nothing was
  // registered. An exception leaving a destructor would end the program, so it is swallowed.
  std::uint64_t handle = FEventRegistrationHandle.exchange(0);
  if (handle && FApi) {
    try {
      FApi->EventUnregister(handle);
    } catch (...) {
    }
  }
}

std::uint64_t TebWinEventLogBase::EnsureRegistered() {
  std::uint64_t handle = FEventRegistrationHandle.load();
  if (handle || !FApi) return handle;
  std::lock_guard<std::mutex> guard(FRegisterLock);
  // Read again under the lock: another thread may have registered while this one waited, and a
  // second registration would overwrite the first handle, which then could not be unregistered.
  handle = FEventRegistrationHandle.load();
  if (!handle) {
    // ProviderGuid is pure virtual here and cannot be called while this base is being constructed,
    // which is why registration waits for an event.
    handle = FApi->EventRegister(ProviderGuid());
    FEventRegistrationHandle = handle;
  }
  return handle;
}

void TebWinEventLogBase::AppendContext(TEventData& data) const {
  data.push_back({"CLUSTER_ID", FQDApplicationClusterID});
  data.push_back({"REQUEST_ID", TLoggingThreadVars::GetRequestID()});
  data.push_back({"CORRELATION_ID", TLoggingThreadVars::GetCorrelationId()});
  data.push_back({"SESSION_ID", LogSafeSessionID(TLoggingThreadVars::GetAuthSessionID())});
  data.push_back({"ACTOR", TLoggingThreadVars::GetAuthActor()});
}

void TebWinEventLogBase::WriteEventData(const TEventDescriptor& descriptor,
                                        const std::string& message, const TEventData& data) {
  if (!FApi) return;
  std::uint64_t handle = EnsureRegistered();
  if (!FApi->CanWrite()) return;
  FApi->EventWrite(handle, descriptor, message, data);
}

}  // namespace halyard

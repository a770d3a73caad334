// Base of the system-log sink: the provider registration with the system log and the data items
// every event carries (the installation's cluster id and the calling thread's logging context).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "core/Guid.h"
#include "core/ebInterface.h"
#include "logging/EventApiLoader.h"

namespace halyard {

// Registers its provider on the first event and keeps the registration until it goes. The
// cluster id is taken at construction, so the framework must have set it before.
class TebWinEventLogBase : public TebInterfacedObject {
 public:
  // With the process-wide entry points (EventApi()).
  TebWinEventLogBase();
  explicit TebWinEventLogBase(TRef<IEventApi> api);
  ~TebWinEventLogBase() override;

  // The event provider's id.
  virtual TGUID ProviderGuid() = 0;
  // Registers the provider once, also when the first events come from several threads; returns
  // the handle, 0 when registration is unavailable or failed (it is tried again next time).
  std::uint64_t EnsureRegistered();
  // True once a registration handle is held.
  bool IsSupported() { return FEventRegistrationHandle.load() != 0; }

  const TGUID& AppClusterIDValue() const { return FAppClusterID; }
  // The cluster id in braces, upper case.
  const std::string& QDApplicationClusterID() const { return FQDApplicationClusterID; }

 protected:
  // Appends the five context items: the cluster id, then the calling thread's request id,
  // correlation id, session id (in its log form: it can be a bearer token) and actor.
  void AppendContext(TEventData& data) const;
  // Registers when needed and writes; nothing when the entry points cannot write.
  void WriteEventData(const TEventDescriptor& descriptor, const std::string& message,
                      const TEventData& data);

  const TRef<IEventApi>& Api() const { return FApi; }

 private:
  TRef<IEventApi> FApi;
  std::mutex FRegisterLock;
  std::atomic<std::uint64_t> FEventRegistrationHandle{0};
  TGUID FAppClusterID;
  std::string FQDApplicationClusterID;
};

}  // namespace halyard

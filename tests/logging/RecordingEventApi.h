// A stand-in for the system log's entry points: it records registrations and events, so tests
// never write to the real journal.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "logging/EventApiLoader.h"

namespace halyard {

struct TRecordedEvent {
  TEventDescriptor Descriptor;
  std::string Message;
  TEventData Data;

  // The value of the item with that name; fails the test when it is missing.
  std::string Value(const std::string& name) const;
  bool Has(const std::string& name) const;
  std::vector<std::string> Names() const;
};

class TRecordingEventApi : public TebInterfacedObject, public virtual IEventApi {
 public:
  std::uint64_t EventRegister(const TGUID& providerId) override;
  void EventUnregister(std::uint64_t handle) override;
  bool CanWrite() override { return true; }
  void EventWrite(std::uint64_t handle, const TEventDescriptor& descriptor,
                  const std::string& message, const TEventData& data) override;

  std::vector<TRecordedEvent> Events();
  int Registrations() const { return FRegistrations.load(); }
  int Unregistrations() const { return FUnregistrations.load(); }
  TGUID LastProvider();

 private:
  std::mutex FLock;
  std::vector<TRecordedEvent> FEvents;
  std::atomic<int> FRegistrations{0};
  std::atomic<int> FUnregistrations{0};
  TGUID FProvider;
};

}  // namespace halyard

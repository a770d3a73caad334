// The recording stand-in for the system log.
#include "logging/RecordingEventApi.h"

#include <gtest/gtest.h>

namespace halyard {

// Keeps a copy of each written event in arrival order and counts registrations, so a test can look
// back at what a log reported. One mutex guards the event list and the provider id, while the two
// counters are atomic. Readers get copies, which they can examine while other threads go on
// writing.
std::string TRecordedEvent::Value(const std::string& name) const {
  for (const TEventDataItem& item : Data)
    if (item.Name == name) return item.Value;
  // Marks the test as failed but lets it run on, with an empty text as the value.
  ADD_FAILURE() << "no item " << name;
  return std::string();
}

bool TRecordedEvent::Has(const std::string& name) const {
  for (const TEventDataItem& item : Data)
    if (item.Name == name) return true;
  return false;
}

std::vector<std::string> TRecordedEvent::Names() const {
  std::vector<std::string> names;
  for (const TEventDataItem& item : Data) names.push_back(item.Name);
  return names;
}

std::uint64_t TRecordingEventApi::EventRegister(const TGUID& providerId) {
  std::lock_guard<std::mutex> guard(FLock);
  FProvider = providerId;
  // The first registration gets handle 101, the second 102.
  return static_cast<std::uint64_t>(++FRegistrations) + 100;
}

void TRecordingEventApi::EventUnregister(std::uint64_t) {
  ++FUnregistrations;
}

void TRecordingEventApi::EventWrite(std::uint64_t, const TEventDescriptor& descriptor,
                                    const std::string& message, const TEventData& data) {
  std::lock_guard<std::mutex> guard(FLock);
  FEvents.push_back({descriptor, message, data});
}

std::vector<TRecordedEvent> TRecordingEventApi::Events() {
  std::lock_guard<std::mutex> guard(FLock);
  return FEvents;
}

TGUID TRecordingEventApi::LastProvider() {
  std::lock_guard<std::mutex> guard(FLock);
  return FProvider;
}

}  // namespace halyard

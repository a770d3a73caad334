// The system-log entry points of the event-log sink: journald (sd_journal_send) with each data
// item as a field, falling back to syslog(3) when the journal cannot be reached. Tests replace
// the process-wide entry points with a recording double, so they never write to the real log.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Guid.h"
#include "core/ebInterface.h"

namespace halyard {

// What identifies an event: its id and version, and its level (16 + the log level).
struct TEventDescriptor {
  std::uint16_t Id = 0;
  std::uint8_t Version = 0;
  std::uint8_t Channel = 17;
  std::uint8_t Level = 0;
  std::uint8_t Opcode = 0;
  std::uint16_t Task = 0;
  std::uint64_t Keyword = 0x4000000000000000ULL;
};

// One data item of an event: a field name (upper-case letters, digits and "_") and its value as
// text. Binary values are written as text by the sink that makes the item.
struct TEventDataItem {
  std::string Name;
  std::string Value;
};
using TEventData = std::vector<TEventDataItem>;

// The entry points: register a provider, write its events, unregister it.
class IEventApi : public virtual IInterface {
 public:
  // A registration handle for the provider; 0 when registration is unavailable or failed.
  virtual std::uint64_t EventRegister(const TGUID& providerId) = 0;
  virtual void EventUnregister(std::uint64_t handle) = 0;
  // False when there is no way to write events at all.
  virtual bool CanWrite() = 0;
  // Writes one event; `message` is the readable line shown by log viewers. Failures are not
  // reported.
  virtual void EventWrite(std::uint64_t handle, const TEventDescriptor& descriptor,
                          const std::string& message, const TEventData& data) = 0;
};

// Prefix of every data-item field in the journal, keeping them apart from journald's own
// fields ("MESSAGE", "PRIORITY" ...).
inline constexpr const char* kEventFieldPrefix = "HALYARD_";

// The syslog priority of a log level: 0 notice, 1 notice, 2 error, 3 info, 4 and above debug.
int EventPriorityOfLevel(int logLevel);

// The journald writer with its syslog fallback.
TRef<IEventApi> CreateSystemEventApi();
// The entry points the event-log sinks use: the system's unless a test has set its own.
TRef<IEventApi> EventApi();
// Replaces the process-wide entry points; null restores the system's.
void SetEventApi(TRef<IEventApi> api);

}  // namespace halyard

// journald and syslog behind the event-log sink's entry points.
#include "logging/EventApiLoader.h"

#include <sys/uio.h>
#include <syslog.h>
#include <systemd/sd-journal.h>

#include <atomic>
#include <mutex>

#include "platform/Paths.h"

namespace halyard {

namespace {

// journald when its socket answers; once a write fails, syslog for the rest of the process.
class TSystemEventApi : public TebInterfacedObject, public virtual IEventApi {
 public:
  // The object keeps one provider, so a later registration replaces the earlier one for every
  // later event. Handles count up from 1 and never collide with 0, the value for a failed
  // registration.
  std::uint64_t EventRegister(const TGUID& providerId) override {
    std::lock_guard<std::mutex> guard(FLock);
    FProvider = GUIDToString(providerId);
    if (!FSyslogOpen) {
      FIdentity = ExecutableName();
      // openlog keeps the pointer it is given instead of copying the text, so the name must live
      // in a member and stay unchanged afterwards.
      openlog(FIdentity.c_str(), LOG_PID, LOG_USER);
      FSyslogOpen = true;
    }
    return ++FLastHandle;
  }

  // A handle owns nothing here: registration only stores the provider and opens syslog once for
  // the object.
  void EventUnregister(std::uint64_t) override {}

  bool CanWrite() override { return true; }

  void EventWrite(std::uint64_t, const TEventDescriptor& descriptor, const std::string& message,
                  const TEventData& data) override {
    // Event levels are 16 above log levels: 18 gives log level 2, which maps to LOG_ERR.
    const int priority = EventPriorityOfLevel(descriptor.Level - 16);
    // An event whose journal write fails goes on to syslog itself, so the switch does not drop it.
    // The flag is never reset in this object.
    if (!FJournalFailed.load() && WriteJournal(descriptor, priority, message, data)) return;
    FJournalFailed = true;
    WriteSyslog(descriptor, priority, message, data);
  }

 private:
  bool WriteJournal(const TEventDescriptor& descriptor, int priority, const std::string& message,
                    const TEventData& data) {
    std::vector<std::string> fields;
    // The 8 covers the fixed fields pushed below, ahead of the data items.
    fields.reserve(data.size() + 8);
    fields.push_back("MESSAGE=" + message);
    fields.push_back("PRIORITY=" + std::to_string(priority));
    fields.push_back("SYSLOG_IDENTIFIER=" + Identity());
    fields.push_back(std::string(kEventFieldPrefix) + "PROVIDER=" + Provider());
    fields.push_back(std::string(kEventFieldPrefix) + "EVENT_ID=" + std::to_string(descriptor.Id));
    fields.push_back(std::string(kEventFieldPrefix) +
                     "EVENT_VERSION=" + std::to_string(descriptor.Version));
    fields.push_back(std::string(kEventFieldPrefix) +
                     "EVENT_LEVEL=" + std::to_string(descriptor.Level));
    fields.push_back(std::string(kEventFieldPrefix) +
                     "EVENT_KEYWORD=" + std::to_string(descriptor.Keyword));
    for (const TEventDataItem& item : data)
      fields.push_back(std::string(kEventFieldPrefix) + item.Name + "=" + item.Value);
    // The vectors point into the strings, so they are filled only after the last push_back: a
    // reallocation could move the text. The strings must also outlive the send.
    std::vector<iovec> vectors(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
      vectors[i].iov_base = fields[i].data();
      vectors[i].iov_len = fields[i].size();
    }
    return sd_journal_sendv(vectors.data(), static_cast<int>(vectors.size())) >= 0;
  }

  void WriteSyslog(const TEventDescriptor& descriptor, int priority, const std::string& message,
                   const TEventData& data) {
    // One line: the message, then the event's identity and its non-empty items. Line breaks
    // would split the entry in most syslog daemons, so they are shown as blanks.
    std::string line = message + " [EVENT_ID=" + std::to_string(descriptor.Id) +
                       " EVENT_VERSION=" + std::to_string(descriptor.Version) +
                       " EVENT_LEVEL=" + std::to_string(descriptor.Level);
    for (const TEventDataItem& item : data) {
      if (item.Value.empty()) continue;
      line += " " + item.Name + "=\"" + item.Value + "\"";
    }
    line += "]";
    for (char& c : line)
      if (c == '\r' || c == '\n') c = ' ';
    // The line is passed as an argument, not as the format, because a message may hold percent
    // signs.
    syslog(LOG_USER | priority, "%s", line.c_str());
  }

  // Returns a copy made under the lock, so the journal write runs without holding it.
  std::string Identity() {
    std::lock_guard<std::mutex> guard(FLock);
    if (FIdentity.empty()) FIdentity = ExecutableName();
    return FIdentity;
  }
  std::string Provider() {
    std::lock_guard<std::mutex> guard(FLock);
    return FProvider;
  }

  // Guards the four plain members below. It is not recursive, so code that holds it must not call
  // Identity or Provider.
  std::mutex FLock;
  std::string FIdentity;
  std::string FProvider;
  std::uint64_t FLastHandle = 0;
  bool FSyslogOpen = false;
  // Atomic because EventWrite reads and sets it without taking the lock.
  std::atomic<bool> FJournalFailed{false};
};

std::mutex& EventApiLock() {
  static std::mutex lock;
  return lock;
}

TRef<IEventApi>& EventApiSlot() {
  // Never freed, so sinks released while the process ends still find it.
  static auto* slot = new TRef<IEventApi>;
  return *slot;
}

}  // namespace

// Levels below 0 also give notice, as for a descriptor left at its default level 0, which arrives
// here as -16.
int EventPriorityOfLevel(int logLevel) {
  if (logLevel <= 1) return LOG_NOTICE;
  if (logLevel == 2) return LOG_ERR;
  if (logLevel == 3) return LOG_INFO;
  return LOG_DEBUG;
}

TRef<IEventApi> CreateSystemEventApi() {
  return MakeRef<TSystemEventApi>();
}

// The system writer is made on first use, under the lock, so simultaneous first callers share one.
TRef<IEventApi> EventApi() {
  std::lock_guard<std::mutex> guard(EventApiLock());
  TRef<IEventApi>& slot = EventApiSlot();
  if (!slot) slot = CreateSystemEventApi();
  return slot;
}

void SetEventApi(TRef<IEventApi> api) {
  std::lock_guard<std::mutex> guard(EventApiLock());
  // A null leaves the slot empty, and the next EventApi call fills it with a new system writer
  // that tries the journal again.
  EventApiSlot() = std::move(api);
}

}  // namespace halyard

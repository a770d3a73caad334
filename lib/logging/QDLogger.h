// Section timers: the wall-clock seconds and the thread's processor time spent in a section of
// code, optionally reported through the older logger when the section ends.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/ebInterface.h"

namespace halyard {

// Measures successive intervals: each snapshot replaces the previous one.
class ISectionTimer : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{FF733D4B-8B39-4691-B95B-158410971ED0}";
  // Seconds since the previous snapshot.
  virtual double SnapTimer() = 0;
  // Seconds since the previous snapshot; `cycles` gets the calling thread's processor time
  // spent meanwhile, in nanoseconds (the system's counter of a thread's work).
  virtual double SnapTimerCycles(std::int64_t& cycles) = 0;
};

// One reading of the two counters a section timer compares.
struct TSectionTimerReading {
  double Seconds = 0;       // a monotonic clock
  std::int64_t Cycles = 0;  // the calling thread's processor time, nanoseconds
};
using TSectionTimerClock = std::function<TSectionTimerReading()>;

// The monotonic clock and the calling thread's processor time now.
TSectionTimerReading ReadSectionTimerClock();

// A timer that takes its first snapshot when made. Tests pass their own clock.
class TSectionTimer : public TebInterfacedObject, public virtual ISectionTimer {
 public:
  TSectionTimer();
  explicit TSectionTimer(TSectionTimerClock clock);

  double SnapTimer() override;
  double SnapTimerCycles(std::int64_t& cycles) override;

 private:
  TSectionTimerClock FClock;
  std::int64_t Fcycles = 0;
  double FTime = 0;
};

// A named section that reports "<name> took <seconds> secs" through the older logger when it is
// released. That logger drops every call, so the report is made but not kept.
class TQDLoggerSectionTimer : public TSectionTimer {
 public:
  explicit TQDLoggerSectionTimer(std::string msg);
  TQDLoggerSectionTimer(std::string msg, TSectionTimerClock clock);
  ~TQDLoggerSectionTimer() override;

  const std::string& Msg() const { return Fmsg; }

 private:
  std::string Fmsg;
};

// Starts a named section; it ends when the caller releases the returned timer.
TRef<ISectionTimer> StartSectionTimer(const std::string& msg);

}  // namespace halyard

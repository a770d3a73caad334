// Section timers.
#include "logging/QDLogger.h"

#include <chrono>
#include <ctime>
#include <utility>

#include "core/ebLogIntf.h"

namespace halyard {

namespace {

constexpr const char* kSectionTookFormat = "%s took %1.6f secs";

}  // namespace

// Seconds count from an arbitrary start, so only differences between readings mean anything. If
// the processor clock cannot be read, Cycles stays 0.
TSectionTimerReading ReadSectionTimerClock() {
  TSectionTimerReading reading;
  reading.Seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  timespec cpu{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu) == 0)
    reading.Cycles = static_cast<std::int64_t>(cpu.tv_sec) * 1000000000 + cpu.tv_nsec;
  return reading;
}

TSectionTimer::TSectionTimer() : TSectionTimer(ReadSectionTimerClock) {}

TSectionTimer::TSectionTimer(TSectionTimerClock clock) : FClock(std::move(clock)) {
  // Calls the member because the parameter has been moved from.
  TSectionTimerReading first = FClock();
  Fcycles = first.Cycles;
  FTime = first.Seconds;
}

double TSectionTimer::SnapTimer() {
  std::int64_t cycles = 0;
  return SnapTimerCycles(cycles);
}

// One reading both ends this interval and starts the next, so no time falls between them. With
// snapshots at 10.0, 12.5 and 13.0 the results are 2.5 and 0.5. Cycles compare only when the same
// thread takes both snapshots.
double TSectionTimer::SnapTimerCycles(std::int64_t& cycles) {
  TSectionTimerReading now = FClock();
  cycles = now.Cycles - Fcycles;
  double seconds = now.Seconds - FTime;
  Fcycles = now.Cycles;
  FTime = now.Seconds;
  return seconds;
}

TQDLoggerSectionTimer::TQDLoggerSectionTimer(std::string msg)
    : TSectionTimer(), Fmsg(std::move(msg)) {}

TQDLoggerSectionTimer::TQDLoggerSectionTimer(std::string msg, TSectionTimerClock clock)
    : TSectionTimer(std::move(clock)), Fmsg(std::move(msg)) {}

// The report covers the time since the last snapshot, not always the whole section. An exception
// leaving a destructor would end the process, so all are swallowed.
TQDLoggerSectionTimer::~TQDLoggerSectionTimer() {
  try {
    double seconds = SnapTimer();
    QDLogger().SendFmtMsg(kSectionTookFormat, {Fmsg, seconds});
  } catch (...) {
  }
}

TRef<ISectionTimer> StartSectionTimer(const std::string& msg) {
  return MakeRef<TQDLoggerSectionTimer>(msg);
}

}  // namespace halyard

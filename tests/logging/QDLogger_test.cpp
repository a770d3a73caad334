// Section timers measure successive intervals with an injected clock.
#include "logging/QDLogger.h"

#include <gtest/gtest.h>

namespace halyard {
namespace {

// A clock that advances by the given steps on each reading.
struct TStepClock {
  std::vector<TSectionTimerReading> Readings;
  std::size_t Next = 0;
  TSectionTimerReading operator()() { return Readings.at(Next++); }
};

TEST(SectionTimer, SuccessiveSnapsMeasureSuccessiveIntervalsThatAddUp) {
  auto clock = std::make_shared<TStepClock>();
  clock->Readings = {{10.0, 1000}, {10.25, 1600}, {11.0, 1700}};
  TRef<ISectionTimer> timer = MakeRef<TSectionTimer>([clock] { return (*clock)(); });
  std::int64_t cycles = -1;
  double first = timer->SnapTimerCycles(cycles);
  EXPECT_DOUBLE_EQ(first, 0.25);
  EXPECT_EQ(cycles, 600);
  double second = timer->SnapTimer();
  EXPECT_DOUBLE_EQ(second, 0.75);
  EXPECT_DOUBLE_EQ(first + second, 11.0 - 10.0);
}

TEST(SectionTimer, RealClockGivesNonNegativeSecondsAndThreadTime) {
  TRef<ISectionTimer> timer = MakeRef<TSectionTimer>();
  volatile double sink = 0;
  for (int i = 0; i < 100000; ++i) sink = sink + i;
  std::int64_t cycles = -1;
  EXPECT_GE(timer->SnapTimerCycles(cycles), 0.0);
  EXPECT_GE(cycles, 0);
}

TEST(QDLoggerSectionTimer, ReportsOnceOnReleaseThroughTheDroppingLogger) {
  int readings = 0;
  {
    TRef<ISectionTimer> section = MakeRef<TQDLoggerSectionTimer>("Parse", [&readings] {
      ++readings;
      return TSectionTimerReading{static_cast<double>(readings), 0};
    });
    EXPECT_EQ(readings, 1);
  }
  // The release takes the final snapshot for the report.
  EXPECT_EQ(readings, 2);
  TRef<ISectionTimer> started = StartSectionTimer("Gello");
  EXPECT_TRUE(started);
}

}  // namespace
}  // namespace halyard

// Tests of the process facts: process id and memory figures.
#include "platform/ProcessInfo.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>

#include "core/SanitizedBuild.h"

namespace halyard {
namespace {

TEST(ProcessInfo, NamesTheProcess) {
  EXPECT_EQ(CurrentProcessId(), static_cast<std::uint32_t>(::getpid()));
}

TEST(ProcessInfo, ReadsConsistentSystemMemoryFigures) {
  const TSystemMemoryStatus status = SystemMemoryStatus();
  EXPECT_GT(status.TotalPhys, 0u);
  EXPECT_LE(status.AvailPhys, status.TotalPhys);
  EXPECT_LE(status.MemoryLoad, 100u);
  EXPECT_LE(status.AvailPageFile, status.TotalPageFile);
  EXPECT_GT(status.TotalVirtual, 0u);
  EXPECT_LT(status.AvailVirtual, status.TotalVirtual);
}

TEST(ProcessInfo, HeapFiguresFollowAllocations) {
  if (kSanitizedBuild) GTEST_SKIP() << "sanitizers replace the C heap, so its statistics stay empty";
  const THeapMemoryStatus before = HeapMemoryStatus();
  auto block = std::make_unique<char[]>(4 * 1024 * 1024);
  block[0] = 1;
  const THeapMemoryStatus during = HeapMemoryStatus();
  EXPECT_GE(during.Allocated, before.Allocated + 4 * 1024 * 1024);
  EXPECT_LE(during.FreeSmall, during.Free);
}

}  // namespace
}  // namespace halyard

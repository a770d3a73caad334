// Memory-manager switches on the command line.
#include "platform/ebMM.h"

#include <gtest/gtest.h>

namespace halyard {
namespace {

TEST(MemoryManagerSwitches, ParseTable) {
  struct Case {
    std::vector<std::string> params;
    bool eraseOnFree;
    std::optional<std::uint64_t> limit;
  } cases[] = {
      {{"-MM_EraseOnFree"}, true, std::nullopt},
      {{"/mm_eraseonfree"}, true, std::nullopt},
      {{"-MM_EraseOn"}, false, std::nullopt},
      {{"MM_EraseOnFree"}, false, std::nullopt},
      {{"-MM_SetMemoryUsageLimit1000"}, false, 1000},
      {{"-MM_SetMemoryUsageLimit:2000"}, false, 2000},
      {{"-MM_SetMemoryUsageLimit", "3000"}, false, 3000},
      {{"-MM_SetMemoryUsageLimit=4000"}, false, std::nullopt},
      {{"-MM_SetMemoryUsageLimit4294967295"}, false, 4294967295ull},
      {{"-MM_SetMemoryUsageLimit4294967296"}, false, std::nullopt},
      {{"-MM_SetMemoryUsageLimit", "-12"}, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params[0]);
    TMemoryManagerSwitches switches = ParseMemoryManagerSwitches(c.params);
    EXPECT_EQ(switches.EraseOnFree, c.eraseOnFree);
    EXPECT_EQ(switches.MemoryUsageLimit, c.limit);
  }
  TMemoryManagerSwitches other =
      ParseMemoryManagerSwitches({"-MM_AllocateTopDown", "/MM_EnterDebugMode"});
  EXPECT_TRUE(other.AllocateTopDown);
  EXPECT_TRUE(other.EnterDebugMode);
}

}  // namespace
}  // namespace halyard

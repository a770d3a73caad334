#include "collections/RegisterCollections.h"

#include <gtest/gtest.h>

#include "core/ebFrame.h"

namespace halyard {
namespace {

int PoolProcedures() {
  int found = 0;
  for (const TFrameworkStartShutProc& proc : FrameworkReg().Procedures())
    if (proc.UnitName == "ebPxaPool") ++found;
  return found;
}

// The pool's registration restarts the pool and adds a shut-down procedure each time: a second
// call of the library's registration must do neither.
TEST(RegisterCollections, ASecondCallRegistersNothingMoreUntilTheFrameworkIsFinalized) {
  RegisterCollections();
  RegisterCollections();
  EXPECT_EQ(PoolProcedures(), 1);
  FinalizeFramework();
  EXPECT_EQ(PoolProcedures(), 0);
  RegisterCollections();
  RegisterCollections();
  EXPECT_EQ(PoolProcedures(), 1);
  FinalizeFramework();
}

}  // namespace
}  // namespace halyard

// The library's registration can be made and undone more than once.
#include <gtest/gtest.h>

#include "core/LibraryRegistration.h"
#include "core/ebFrame.h"
#include "orders/RegisterOrders.h"
#include "orders/UHL7RequestData.h"

namespace halyard {
namespace {

TEST(RegisterOrdersTest, RegisteringTwiceAndUnregisteringIsHarmless) {
  RegisterOrders();
  RegisterOrders();
  UnregisterOrders();
  UnregisterOrders();
  SUCCEED();
}

// The request catalogues are released at shut-down, registered once however often the library
// registers.
TEST(RegisterOrdersTest, RegistersTheRequestDataShutDownOnce) {
  FrameworkReg().Clear();
  StartNewRegistrationRound();
  RegisterOrders();
  UnregisterOrders();
  RegisterOrders();
  int found = 0;
  for (const TFrameworkStartShutProc& proc : FrameworkReg().Procedures())
    if (proc.UnitName == "HL7RequestData") {
      ++found;
      EXPECT_EQ(proc.Priority, 100);
      EXPECT_FALSE(proc.Startup);
      EXPECT_TRUE(proc.Shutdown);
    }
  EXPECT_EQ(found, 1);
  UnregisterOrders();
  FrameworkReg().Clear();
  StartNewRegistrationRound();
}

}  // namespace
}  // namespace halyard

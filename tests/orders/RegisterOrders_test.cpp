// The library's registration can be made and undone more than once.
#include <gtest/gtest.h>

#include "orders/RegisterOrders.h"

namespace halyard {
namespace {

TEST(RegisterOrdersTest, RegisteringTwiceAndUnregisteringIsHarmless) {
  RegisterOrders();
  RegisterOrders();
  UnregisterOrders();
  UnregisterOrders();
  SUCCEED();
}

}  // namespace
}  // namespace halyard

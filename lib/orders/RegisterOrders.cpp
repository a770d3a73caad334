#include "orders/RegisterOrders.h"

#include "core/LibraryRegistration.h"

namespace halyard {

namespace {

TLibraryRegistration gOrdersRegistration;

}  // namespace

void RegisterOrders() {
  gOrdersRegistration.Register([] {});
}

void UnregisterOrders() {
  gOrdersRegistration.Unregister([] {});
}

}  // namespace halyard

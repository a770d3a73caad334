// The registration of lib/orders: its shut-down procedures and the seams it installs.
#pragma once

namespace halyard {

void RegisterOrders();
void UnregisterOrders();

}  // namespace halyard

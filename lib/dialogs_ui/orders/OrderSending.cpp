/*
 * Keeps one shared sender slot, built empty on first call.
 */
#include "dialogs_ui/orders/OrderSending.h"

namespace halyard {

TOrderSendStart& OrderSendingEntry() {
  static TOrderSendStart entry;
  return entry;
}

}  // namespace halyard

/*
 * Holds the one shared sending entry, empty until a caller assigns it.
 */
#include "dialogs_ui/OrderSending.h"

namespace halyard {

TOrderSendStart& OrderSendingEntry() {
  static TOrderSendStart entry;
  return entry;
}

}  // namespace halyard

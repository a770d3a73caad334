/*
 * Keeps one shared slot, built empty on the first call.
 */
#include "dialogs_ui/orders/OrderPreviewEntry.h"

namespace halyard {

TOrderPreviewRun& OrderPreviewEntry() {
  static TOrderPreviewRun entry;
  return entry;
}

}  // namespace halyard

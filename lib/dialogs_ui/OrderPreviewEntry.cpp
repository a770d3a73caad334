/*
 * Holds the one shared preview entry, empty until a caller assigns it.
 */
#include "dialogs_ui/OrderPreviewEntry.h"

namespace halyard {

TOrderPreviewRun& OrderPreviewEntry() {
  static TOrderPreviewRun entry;
  return entry;
}

}  // namespace halyard

/*
 * Keeps two process-wide function slots, both empty until assigned through the returned reference.
 */
#include "dialogs_ui/orders/OBRSetupFormHost.h"

namespace halyard {

TOBRSetupFormFactory& OBRSetupFormFactory() {
  static TOBRSetupFormFactory factory;
  return factory;
}

TOBRSetupNonModalAccept& OBRSetupNonModalAccept() {
  static TOBRSetupNonModalAccept accept;
  return accept;
}

}  // namespace halyard

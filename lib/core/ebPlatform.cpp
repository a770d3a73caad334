// The locale profile of the framework.
#include "core/ebPlatform.h"

namespace halyard {

const TFormatSettings& LocaleFormatSettings() {
  return FormatSettings();
}

}  // namespace halyard

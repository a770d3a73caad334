// The practice-management systems by display name.
#include "config/PmsApplications.h"

#include "core/StrCase.h"

namespace halyard {

TpmsApplication StrToPmsApplication(std::string_view name) {
  for (int ordinal = 0; ordinal < kTpmsApplicationCount; ++ordinal) {
    const auto application = static_cast<TpmsApplication>(ordinal);
    const char* displayName = PmsApplicationName(application);
    if (displayName && SameText(displayName, name)) return application;
  }
  return TpmsApplication::pmsUnknown;
}

}  // namespace halyard

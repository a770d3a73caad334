// The practice-management systems by display name.
#include "config/PmsApplications.h"

#include "config/ConfigObjects.h"
#include "config/GeneralConfig.h"
#include "core/StrCase.h"
#include "core/StringList.h"

namespace halyard {

TpmsApplication StrToPmsApplication(std::string_view name) {
  for (int ordinal = 0; ordinal < kTpmsApplicationCount; ++ordinal) {
    const auto application = static_cast<TpmsApplication>(ordinal);
    const char* displayName = PmsApplicationName(application);
    if (displayName && SameText(displayName, name)) return application;
  }
  return TpmsApplication::pmsUnknown;
}

TpmsApplications ConfiguredMDMCompatiblePMS() {
  TStringList lines;
  FrameworkConfig()->GeneralConfig()->GetMDMCompatiblePMS(lines);
  TpmsApplications result;
  for (int index = 0; index < lines.Count(); ++index) {
    if (lines.ValueFromIndex(index) != "1") continue;
    const TpmsApplication application = StrToPmsApplication(lines.Names(index));
    if (static_cast<int>(application) <= 63) result.Include(application);
  }
  return result;
}

}  // namespace halyard

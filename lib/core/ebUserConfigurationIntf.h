// The user configuration database of the settings stores.
#pragma once

#include <string>

#include "core/ebInterfaceBase.h"

namespace halyard {

// Declared with their operations in hl7db/UserConfigurationIntf.h.
class IUserConfigurationManager;
class IUserConfigurationSettings;
class IUserConfigurationData;

// The parent of the user configuration's interfaces; it has no operations.
class IUserConfigurationBase : public virtual IInterface {};

// The user configuration: users, per-user settings and the multi-factor data, kept in the
// installation's settings file. The same component objects are returned every time.
class IUserConfiguration : public virtual IUserConfigurationBase {
 public:
  virtual TRef<IUserConfigurationManager> GetManager() = 0;
  virtual TRef<IUserConfigurationSettings> GetSettings() = 0;
  virtual TRef<IUserConfigurationData> GetData() = 0;
  virtual std::string GetFilename() = 0;
};

}  // namespace halyard

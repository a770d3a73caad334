// Outgoing mail, the SMTP listener and the automatic upgrade check.
#pragma once

#include "config/EMailConfigGen.h"
#include "config/UpgradeConfigGen.h"

namespace halyard {

class IEmailConfig : public virtual IEmailConfigGen {
 public:
  static constexpr const char* kGuid = "{85B82ECE-CC0C-4542-A3EA-9A06F2DC7B5E}";
};

class IUpgradeConfig : public virtual IUpgradeConfigGen {
 public:
  static constexpr const char* kGuid = "{C05DA1C6-75B4-44B4-BA8C-778487A7C6E7}";
};

class TEMailConfig : public TEMailConfigGen, public virtual IEmailConfig {
 public:
  using TEMailConfigGen::TEMailConfigGen;
  // A stored text that is no valid address reads as the built-in support address; the stored
  // text is left as it is.
  std::string GetAdminAddress() override;
  void SetAdminAddress(const std::string& value) override;
  // Read with the program's path as the store default; what is no valid address (that path
  // included) reads as DefaultEmailAddress().
  std::string GetFromAddress() override;
  void SetFromAddress(const std::string& value) override;
};

class TUpgradeConfig : public TUpgradeConfigGen, public virtual IUpgradeConfig {
 public:
  using TUpgradeConfigGen::TUpgradeConfigGen;
  // The global store's value (default true) is the default of the shared store's, so a machine-
  // wide value wins; writes go to the shared store only.
  bool GetEnabled() override;
  void SetEnabled(bool value) override;
};

}  // namespace halyard

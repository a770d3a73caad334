// The web applications served by the online service from its "html" folder, and the manager of
// the messaging server.
#pragma once

#include <string>

#include "config/OnlineApplicationConfigGen.h"
#include "config/TolvaneManagerConfigGen.h"

namespace halyard {

class TStringList;

// The section of an application; a serving method's parameters are in this section + "_" + the
// method's name.
inline constexpr const char* kOnlineApplicationSectionPrefix = "online_app_";
std::string OnlineApplicationSection(const std::string& onlineApplication);

class IOnlineApplicationConfig : public virtual IOnlineApplicationConfigGen {
 public:
  // The base directory + "html" + the path delimiter.
  virtual std::string GetRootDirectory() = 0;
  // Whether the application's section exists.
  virtual bool GetConfigExists(const std::string& onlineApplication) = 0;
  // Key "enabled" of the application's section; `defaultValue` when it is not stored.
  virtual bool GetEnabled(const std::string& onlineApplication, bool defaultValue) = 0;
  // Writes the key; the default plays no part.
  virtual void SetEnabled(const std::string& onlineApplication, bool defaultValue, bool value) = 0;
  virtual std::string GetActiveServeMethod(const std::string& onlineApplication) = 0;
  virtual void SetActiveServeMethod(const std::string& onlineApplication,
                                    const std::string& value) = 0;
  // Replaces `values` by the "name=value" lines of the serving method's section.
  virtual void GetServeMethodValues(const std::string& onlineApplication,
                                    const std::string& serveMethodName, TStringList& values) = 0;
  // Replaces the serving method's section by one key per "name=value" line.
  virtual void SetServeMethodValues(const std::string& onlineApplication,
                                    const std::string& serveMethodName,
                                    const TStringList& values) = 0;
};

class TOnlineApplicationConfig : public TOnlineApplicationConfigGen,
                                 public virtual IOnlineApplicationConfig {
 public:
  using TOnlineApplicationConfigGen::TOnlineApplicationConfigGen;

  std::string GetRootDirectory() override;
  bool GetConfigExists(const std::string& onlineApplication) override;
  bool GetEnabled(const std::string& onlineApplication, bool defaultValue) override;
  void SetEnabled(const std::string& onlineApplication, bool defaultValue, bool value) override;
  std::string GetActiveServeMethod(const std::string& onlineApplication) override;
  void SetActiveServeMethod(const std::string& onlineApplication,
                            const std::string& value) override;
  void GetServeMethodValues(const std::string& onlineApplication,
                            const std::string& serveMethodName, TStringList& values) override;
  void SetServeMethodValues(const std::string& onlineApplication,
                            const std::string& serveMethodName, const TStringList& values) override;
};

class ITolvaneManagerConfig : public virtual ITolvaneManagerConfigGen {};

class TTolvaneManagerConfig : public TTolvaneManagerConfigGen,
                              public virtual ITolvaneManagerConfig {
 public:
  using TTolvaneManagerConfigGen::TTolvaneManagerConfigGen;
};

}  // namespace halyard

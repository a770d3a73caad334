// The online applications and the messaging-server manager.
#include "config/OnlineApplicationConfig.h"

#include "core/StringList.h"

namespace halyard {

namespace {

std::string ServeMethodSection(const std::string& onlineApplication,
                               const std::string& serveMethodName) {
  return OnlineApplicationSection(onlineApplication) + "_" + serveMethodName;
}

}  // namespace

std::string OnlineApplicationSection(const std::string& onlineApplication) {
  return kOnlineApplicationSectionPrefix + onlineApplication;
}

std::string TOnlineApplicationConfig::GetRootDirectory() {
  return GetFramework()->Base_Directory() + "html" + GetPathDelim();
}

bool TOnlineApplicationConfig::GetConfigExists(const std::string& onlineApplication) {
  TConfigBracket bracket(false);
  return ConfigStorage(TConfigStore::csGlobal)
      ->SectionExists(OnlineApplicationSection(onlineApplication));
}

bool TOnlineApplicationConfig::GetEnabled(const std::string& onlineApplication, bool defaultValue) {
  TConfigBracket bracket(false);
  return ConfigStorage(TConfigStore::csGlobal)
      ->ReadBool(OnlineApplicationSection(onlineApplication), "enabled", defaultValue);
}

void TOnlineApplicationConfig::SetEnabled(const std::string& onlineApplication, bool, bool value) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)
      ->WriteBool(OnlineApplicationSection(onlineApplication), "enabled", value);
}

std::string TOnlineApplicationConfig::GetActiveServeMethod(const std::string& onlineApplication) {
  TConfigBracket bracket(false);
  return ConfigStorage(TConfigStore::csGlobal)
      ->ReadString(OnlineApplicationSection(onlineApplication), "active_serve_method", "");
}

void TOnlineApplicationConfig::SetActiveServeMethod(const std::string& onlineApplication,
                                                    const std::string& value) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)
      ->WriteString(OnlineApplicationSection(onlineApplication), "active_serve_method", value);
}

void TOnlineApplicationConfig::GetServeMethodValues(const std::string& onlineApplication,
                                                    const std::string& serveMethodName,
                                                    TStringList& values) {
  TConfigBracket bracket(false);
  values.Clear();
  ConfigStorage(TConfigStore::csGlobal)
      ->ReadSectionValues(ServeMethodSection(onlineApplication, serveMethodName), values);
}

void TOnlineApplicationConfig::SetServeMethodValues(const std::string& onlineApplication,
                                                    const std::string& serveMethodName,
                                                    const TStringList& values) {
  WriteNameValueList(ServeMethodSection(onlineApplication, serveMethodName), values);
}

}  // namespace halyard

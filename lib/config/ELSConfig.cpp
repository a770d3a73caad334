// The endpoint location service and the secure-messaging agent.
#include "config/ELSConfig.h"

#include "config/ConfigTextRoutines.h"

namespace halyard {

namespace {

constexpr const char* kELSSection = "ELS";
constexpr const char* kSMDSection = "SMD";

}  // namespace

std::string TELSConfig::GetELS_Lookup_URL() {
  TConfigBracket bracket(false);
  const std::string url = ConfigStorage(TConfigStore::csGlobal)
                              ->ReadString(kELSSection, "LOOKUP_URL", kDefaultELSLookupURL);
  return url == kProxyELSLookupURL ? std::string() : url;
}

void TELSConfig::SetELS_Lookup_URL(const std::string& value) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)->WriteString(kELSSection, "LOOKUP_URL", value);
}

std::string TELSConfig::GetELS_Publish_URL() {
  TConfigBracket bracket(false);
  const std::string url = ConfigStorage(TConfigStore::csGlobal)
                              ->ReadString(kELSSection, "PUBLISH_URL", kDefaultELSPublishURL);
  return url == kProxyELSPublishURL ? std::string() : url;
}

void TELSConfig::SetELS_Publish_URL(const std::string& value) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)->WriteString(kELSSection, "PUBLISH_URL", value);
}

std::string TSMDAgentConfig::GetSMD_AgentCertificate() {
  TConfigBracket bracket(false);
  TRef<IebStorage> storage = ConfigStorage(TConfigStore::csGlobal);
  const std::string legacy =
      CommonNameFromSubject(storage->ReadString(kSMDSection, "AgentCertificate", ""));
  return storage->ReadString(kSMDSection, "AgentCertificate2", legacy);
}

void TSMDAgentConfig::SetSMD_AgentCertificate(const std::string& value) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)->WriteString(kSMDSection, "AgentCertificate2", value);
}

}  // namespace halyard

// The endpoint location service and the secure-messaging agent.
#include "config/ELSConfig.h"

#include "config/ConfigTextRoutines.h"

namespace halyard {

namespace {

constexpr const char* kSMDSection = "SMD";

}  // namespace

std::string TELSConfig::GetELS_Lookup_URL() {
  const std::string url = TELSConfigGen::GetELS_Lookup_URL();
  return url == kProxyELSLookupURL ? std::string() : url;
}

std::string TELSConfig::GetELS_Publish_URL() {
  const std::string url = TELSConfigGen::GetELS_Publish_URL();
  return url == kProxyELSPublishURL ? std::string() : url;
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

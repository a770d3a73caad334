// The endpoint location service's addresses and mode, and the secure-messaging agent's settings.
#pragma once

#include <string>

#include "config/ELSConfigGen.h"
#include "config/SMDAgentConfigGen.h"

namespace halyard {

// The default addresses of the deployment. The lookup and publish addresses share one host, the
// external lookup address has its own; the proxy addresses, which read as "", a third.
inline constexpr const char* kDefaultELSLookupURL =
    "https://els.smd.quandrel.example/els-tls/lookup";
inline constexpr const char* kDefaultELSPublishURL =
    "https://els.smd.quandrel.example/els-tls/publish";
inline constexpr const char* kDefaultExternalELSLookupURL =
    "https://els.external.quandrel.example/els-tls/lookup";
inline constexpr const char* kProxyELSLookupURL =
    "https://els-proxy.quandrel.example/els-tls/lookup";
inline constexpr const char* kProxyELSPublishURL =
    "https://els-proxy.quandrel.example/els-tls/publish";

class IELSConfig : public virtual IELSConfigGen {};

// A stored address equal to the proxy address reads as ""; the setters store any text.
class TELSConfig : public TELSConfigGen, public virtual IELSConfig {
 public:
  using TELSConfigGen::TELSConfigGen;

  std::string GetELS_Lookup_URL() override;
  std::string GetELS_Publish_URL() override;

 protected:
  std::string DefaultLookupURL() override { return kDefaultELSLookupURL; }
  std::string DefaultPublishURL() override { return kDefaultELSPublishURL; }
  std::string DefaultExternalLookupURL() override { return kDefaultExternalELSLookupURL; }
};

class ISMDAgentConfig : public virtual ISMDAgentConfigGen {};

class TSMDAgentConfig : public TSMDAgentConfigGen, public virtual ISMDAgentConfig {
 public:
  using TSMDAgentConfigGen::TSMDAgentConfigGen;

  // "AgentCertificate2", defaulting to the common name of the legacy subject "AgentCertificate";
  // written to "AgentCertificate2" only.
  std::string GetSMD_AgentCertificate() override;
  void SetSMD_AgentCertificate(const std::string& value) override;
};

}  // namespace halyard

#include "wlt/wltTunnelManager.h"

#include <memory>

#include "wlt/wltHTTP_SB_SSL.h"

namespace halyard {

TwltHTTPTunnelManager::TwltHTTPTunnelManager(const std::string& proxyUrl)
    : FEnabled(!proxyUrl.empty()), Fproxy_url(proxyUrl) {}

TwltTransport* TwltHTTPTunnelManager::CreateTunnel(TComponent* owner, const std::string& destHost,
                                                   int destPort) {
  // The properties as they stand now; another thread may change them meanwhile.
  const std::string proxyUrl = Fproxy_url;
  if (!FEnabled || proxyUrl.empty()) return nullptr;
  // A new client for each tunnel: no connection to the proxy is ever shared or kept. It has no
  // tunnel manager of its own and keeps ExceptOnError, so a refusal raises with its status.
  std::unique_ptr<TwltHTTP_SB_SSL> client(new TwltHTTP_SB_SSL(owner));
  client->SetClientCertificate(FClientCertificate);
  client->SetCACertStorage(FCACertStorage);
  TwltTransport* tunnel = client->HTTP_CONNECT(proxyUrl, destHost, destPort);
  // Over an "https" proxy the tunnel is the TLS transport to the proxy: it takes the engine along.
  if (tunnel && tunnel == client->SSLHandler()) client->HandOverTLS();
  client.reset();
  if (tunnel && owner) owner->InsertComponent(tunnel);
  return tunnel;
}

}  // namespace halyard

// Proxy tunnels for the HTTPS client: before it connects, an HTTPS client asks its tunnel manager
// for a transport to the destination. TwltHTTPTunnelManager opens one with an HTTP CONNECT request
// to the proxy (over TLS when the proxy URL is "https") and hands back the open transport; the
// client then runs its own TLS handshake with the destination over it. Every tunnel is a new
// connection to the proxy; nothing is kept between calls, and the manager has no lock.
#pragma once

#include <string>

#include "core/ebInterfaceBase.h"
#include "wlt/wltCertStorage.h"

namespace halyard {

class TComponent;
class TwltTransport;

class IwltTunnelManager : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{F19B28E8-DFE6-4D9B-B52D-243812F43E64}";
  // An open transport to destHost:destPort through the proxy, owned by the caller; null when the
  // manager makes no tunnels (then the caller connects directly). Raises when the proxy refuses
  // or cannot be reached.
  virtual TwltTransport* CreateTunnel(TComponent* owner, const std::string& destHost,
                                      int destPort) = 0;
  virtual TRef<IwltCertStorage> CACertStorage() = 0;
  virtual TRef<IwltX509Certificate> ClientCertificate() = 0;
  virtual bool Enabled() = 0;
  virtual std::string proxy_url() = 0;
  virtual void SetCACertStorage(const TRef<IwltCertStorage>& value) = 0;
  virtual void SetClientCertificate(const TRef<IwltX509Certificate>& value) = 0;
  virtual void SetEnabled(bool value) = 0;
  virtual void Setproxy_url(const std::string& value) = 0;
};

class TwltHTTPTunnelManager : public TebInterfacedObject, public virtual IwltTunnelManager {
 public:
  // Enabled exactly when the URL is not empty; setting the URL later leaves Enabled alone.
  explicit TwltHTTPTunnelManager(const std::string& proxyUrl);

  TwltTransport* CreateTunnel(TComponent* owner, const std::string& destHost,
                              int destPort) override;
  TRef<IwltCertStorage> CACertStorage() override { return FCACertStorage; }
  TRef<IwltX509Certificate> ClientCertificate() override { return FClientCertificate; }
  bool Enabled() override { return FEnabled; }
  std::string proxy_url() override { return Fproxy_url; }
  void SetCACertStorage(const TRef<IwltCertStorage>& value) override { FCACertStorage = value; }
  void SetClientCertificate(const TRef<IwltX509Certificate>& value) override {
    FClientCertificate = value;
  }
  void SetEnabled(bool value) override { FEnabled = value; }
  void Setproxy_url(const std::string& value) override { Fproxy_url = value; }

 private:
  TRef<IwltCertStorage> FCACertStorage;
  TRef<IwltX509Certificate> FClientCertificate;
  bool FEnabled = false;
  std::string Fproxy_url;
};

}  // namespace halyard

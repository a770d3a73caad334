// Client certificates for TLS connections, found by the common name of their subject among the
// certificates of a PKI certificate source (wlt/wltPKISource.h); and the pool of idle HTTPS
// clients below.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "wlt/wltCertStorage.h"
#include "wlt/wltHTTP_SB_SSL.h"
#include "wlt/wltPKISource.h"

namespace halyard {

// The issuer common names of the messaging service's own certification authorities contain this.
inline constexpr const char* kServiceCAIssuerMark = "Quandrel";

// The certificate, with its private key, whose subject common name equals `subject` (ASCII letters
// compared without case) among the signing certificates of `source` (null: the installed source);
// CA certificates and certificates without a private key are never chosen. Of several, those
// issued by the service's own CAs come first, then the later notBefore, then the later notAfter.
// Null when none qualifies. A failure is logged ("Failed to load X.509 cert subject = %s") and
// raised again.
TRef<IwltX509Certificate> LoadTLSCertificateBySubject(
    const std::string& subject, const TRef<IPKICertificateSource>& source = nullptr);

// The search behind it: fills `target` (with the key) and answers true when a certificate
// qualifies. An entry that cannot be read is logged and passed over.
bool FindCertificateBySubject(const std::string& subject, TX509Cert& target,
                              bool privateKeyRequired, const TRef<IPKICertificateSource>& source);

}  // namespace halyard

// ---- The pool of idle HTTPS clients -------------------------------------------------------------
// HTTPS clients that finished a request wait here, keyed by the server part of their URL (or the
// whole URL) and their client certificate, so that the next request to that server can take one
// over with its open connection and TLS session.

namespace halyard {

inline constexpr int kDefaultHTTPSPoolTimeout = 60000;
// The most body bytes a response to a pooled client may carry unless the pool is told otherwise.
inline constexpr std::int64_t kDefaultPooledMaxResponseSize = std::int64_t{64} * 1024 * 1024;

class IHTTPSClient : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{54ED8F8C-8628-4999-AE2F-3D62327A59E1}";
  virtual TwltHTTP_SB_SSL& http() = 0;
  virtual std::uint32_t pool_expiry() = 0;
  // The key under which the client is pooled.
  virtual std::string url() = 0;
  virtual void Setpool_expiry(std::uint32_t value) = 0;
};

// One pooled client: its own HTTPS client (no keep-alive, no exception on error when made).
class THTTPSClient : public TebInterfacedObject, public virtual IHTTPSClient {
 public:
  THTTPSClient(const std::string& url, const TRef<IwltX509Certificate>& clientCertificate,
               const TSBErrorEvent& errorHandler);
  TwltHTTP_SB_SSL& http() override { return *Fhttp; }
  std::uint32_t pool_expiry() override { return Fpool_expiry; }
  std::string url() override { return Furl; }
  void Setpool_expiry(std::uint32_t value) override { Fpool_expiry = value; }

 private:
  std::unique_ptr<TwltHTTP_SB_SSL> Fhttp;
  std::uint32_t Fpool_expiry = 0;
  std::string Furl;
};

class IHTTPSClientPool : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{B5F72DA7-0AA5-454C-A8F4-50F9CE6D00D8}";
  // A client for `url` with that client certificate (may be null): an idle one when one matches,
  // else a new one. The caller holds it until ReturnClient.
  virtual TRef<IHTTPSClient> AcquireClient(const std::string& url,
                                           const TRef<IwltX509Certificate>& certificate) = 0;
  // Gives a client back; one whose last exchange produced no usable response (999) is closed and
  // dropped instead of kept.
  virtual void ReturnClient(const TRef<IHTTPSClient>& client) = 0;
  // Drops a client for good (closes its connection): for exchanges that raised or were aborted.
  virtual void DiscardClient(const TRef<IHTTPSClient>& client) = 0;
  virtual TRef<IwltCertStorage> CACertStorage() = 0;
  virtual TSBErrorEvent DefaultSBErrorHandler() = 0;
  virtual int PoolSize() = 0;
  virtual int PoolTimeout() = 0;
  virtual TRef<IwltTunnelManager> TunnelManager() = 0;
  virtual void SetCACertStorage(const TRef<IwltCertStorage>& value) = 0;
  virtual void SetDefaultSBErrorHandler(const TSBErrorEvent& value) = 0;
  virtual void SetPoolSize(int value) = 0;
  virtual void SetPoolTimeout(int value) = 0;
  virtual void SetTunnelManager(const TRef<IwltTunnelManager>& value) = 0;
  // The response body bound (bytes, 0: none) of every client the pool hands out.
  virtual std::int64_t MaxResponseSize() = 0;
  virtual void SetMaxResponseSize(std::int64_t bytes) = 0;
  // The idle clients, most recently returned first.
  virtual int Count() = 0;
  virtual TRef<IHTTPSClient> GetClient(int index) = 0;
};

class THTTPSClientPool : public TebInterfacedObject, public virtual IHTTPSClientPool {
 public:
  THTTPSClientPool(int poolSize, const TRef<IwltTunnelManager>& tunnelManager,
                   bool fullURLMatching);
  ~THTTPSClientPool() override;

  TRef<IHTTPSClient> AcquireClient(const std::string& url,
                                   const TRef<IwltX509Certificate>& certificate) override;
  void ReturnClient(const TRef<IHTTPSClient>& client) override;
  void DiscardClient(const TRef<IHTTPSClient>& client) override;
  TRef<IwltCertStorage> CACertStorage() override;
  TSBErrorEvent DefaultSBErrorHandler() override;
  int PoolSize() override;
  int PoolTimeout() override;
  TRef<IwltTunnelManager> TunnelManager() override;
  void SetCACertStorage(const TRef<IwltCertStorage>& value) override;
  void SetDefaultSBErrorHandler(const TSBErrorEvent& value) override;
  void SetPoolSize(int value) override;
  void SetPoolTimeout(int value) override;
  void SetTunnelManager(const TRef<IwltTunnelManager>& value) override;
  std::int64_t MaxResponseSize() override;
  void SetMaxResponseSize(std::int64_t bytes) override;
  int Count() override;
  TRef<IHTTPSClient> GetClient(int index) override;

 private:
  void PurgeExpiredClients();

  std::mutex CS;
  std::vector<TRef<IHTTPSClient>> FClients;
  TRef<IwltCertStorage> FCACertStorage;
  TSBErrorEvent FDefaultSBErrorHandler;
  bool FFullURLMatching = false;
  int FPoolSize = 0;
  int FPoolTimeout = kDefaultHTTPSPoolTimeout;
  TRef<IwltTunnelManager> FTunnelManager;
  std::int64_t FMaxResponseSize = kDefaultPooledMaxResponseSize;
};

}  // namespace halyard

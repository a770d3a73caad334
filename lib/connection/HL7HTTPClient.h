// The HTTP transports of the messaging client: one small synchronous interface (IHttpComs) for
// posting to or fetching from a messaging server, with a per-request time-out, request headers
// from a connection-properties object and the reply's status, content type and encoding handed
// back in another. Both implementations borrow an HTTP(S) client from the process's HTTPS client
// pool for each request and give it back after, so connections and TLS sessions are shared.
// The "WININET" HTTP-client setting of older installations selects the same pooled transports.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "connection/ConnectionProperties.h"
#include "core/Streams.h"
#include "wlt/wltHTTP_SB_SSL_Pool.h"

namespace halyard {

inline constexpr const char* kNotImplemented = "Not Implemented";
inline constexpr const char* kPoolSingletonNil =
    "_HTTPSClientPool singleton is nil. Unable to create instance of %s.";
inline constexpr const char* kClientShouldBeAssigned = "Client should be assigned";
inline constexpr const char* kWinInetClientType = "WININET";
inline constexpr const char* kWinInetNotAvailable =
    "WININET HTTP client is not available; using the built-in HTTP client";
// Seconds of idle time after which the TCP keep-alive probes of a borrowed client's connection
// start.
inline constexpr int kPooledKeepaliveSeconds = 30;

class IHttpComs : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{4C42472E-6DB0-49E0-B5D3-DFB301A6D6E2}";
  virtual void Initialise() = 0;
  // Breaks off the exchange under way; may be called from another thread.
  virtual void Disconnect() = 0;
  virtual void Finalise() = 0;
  // The reply body as text.
  virtual std::string Get(const std::string& url) = 0;
  // The reply body into `responseContent`; the result is that stream's whole size after.
  // `timeout` in seconds, 0: the client's own.
  virtual std::int32_t Get(const std::string& url, TStream& responseContent,
                           std::int32_t timeout) = 0;
  virtual bool ExceptOnError() = 0;
  virtual TRef<IConnectionProperties> ResponseProperties() = 0;
  virtual std::string GetURLPrefix() = 0;
  virtual void Pop(const std::string& serverName) = 0;
  // Sends `source` from its current position; the reply body goes to `responseContent`.
  virtual void Post(const std::string& url, TStream& source, TStream& responseContent,
                    std::int32_t timeout) = 0;
  virtual void Push(const std::string& serverName) = 0;
  // Kept by reference and applied at each request.
  virtual void SetConnectionProperties(const TRef<IConnectionProperties>& properties) = 0;
  virtual void SetExceptOnError(bool value) = 0;
};

class IHttpsComs : public virtual IHttpComs {
 public:
  static constexpr const char* kGuid = "{3FA7CD78-E48F-41DA-A834-B6BD86EDF38C}";
  virtual TRef<IwltX509Certificate> ClientCertificate() = 0;
  virtual bool TrustSystemStores() = 0;
  virtual bool UseSesssionResumption() = 0;
  virtual void SetClientCertificate(const TRef<IwltX509Certificate>& value) = 0;
  virtual void SetTrustSystemStores(bool value) = 0;
  virtual void SetUseSesssionResumption(bool value) = 0;
};

class TBaseComsObject : public TebInterfacedObject, public virtual IHttpComs {
 public:
  bool ExceptOnError() override { return FExceptOnError; }
  // Raises Exception "Not Implemented"; every transport has its own.
  void SetExceptOnError(bool value) override;

 protected:
  virtual void UpdateResponseProperties() = 0;
  bool FExceptOnError = false;
};

// Plain HTTP over a client borrowed from the pool for each request.
class TwltPooledHTTPComs : public TBaseComsObject {
 public:
  // Raises EQDException "_HTTPSClientPool singleton is nil. Unable to create instance of %s."
  // when the pool has not been made.
  TwltPooledHTTPComs() : TwltPooledHTTPComs("TwltPooledHTTPComs") {}
  ~TwltPooledHTTPComs() override;

  void Initialise() override {}
  void Finalise() override {}
  void Pop(const std::string&) override {}
  void Push(const std::string&) override {}
  void Disconnect() override;
  std::string Get(const std::string& url) override;
  std::int32_t Get(const std::string& url, TStream& responseContent,
                   std::int32_t timeout) override;
  TRef<IConnectionProperties> ResponseProperties() override { return FResponseProperties; }
  std::string GetURLPrefix() override { return "http://"; }
  void Post(const std::string& url, TStream& source, TStream& responseContent,
            std::int32_t timeout) override;
  void SetConnectionProperties(const TRef<IConnectionProperties>& properties) override {
    FConnectionProperties = properties;
  }
  void SetExceptOnError(bool value) override { FExceptOnError = value; }

 protected:
  // `className` names the transport in the error about a missing pool.
  explicit TwltPooledHTTPComs(const std::string& className);
  // Copies the borrowed client's status, content type and encoding into ResponseProperties.
  void UpdateResponseProperties() override;
  virtual void BeforeReleaseClient(const TRef<IHTTPSClient>&) {}
  virtual TRef<IHTTPSClient> AllocClient(const std::string& url);
  // Gives the client back; `reusable` false (the exchange raised, was broken off, gave no usable
  // response or lost its connection) closes and drops it instead.
  void ReleaseClient(bool reusable);

  TRef<IHTTPSClient> FClient;
  TRef<IConnectionProperties> FConnectionProperties;
  TRef<IHTTPSClientPool> FHTTPSClientPool;
  TRef<IConnectionProperties> FResponseProperties;

 private:
  void PrepareClient(const std::string& url);
  // Runs `exchange` on a prepared client with the time-out (seconds, 0: the client's own) and
  // the clean-up that follows every exchange, failed or not.
  template <class F>
  auto Exchange(const std::string& url, std::int32_t timeout, F exchange);

  std::mutex FClientLock;  // FClient against Disconnect from another thread
  bool FAborted = false;
};

// The same over TLS, with a client certificate, a CA store of its own filled from the PKI and
// TLS session resumption.
class TwltPooledHTTPSComs : public TwltPooledHTTPComs, public virtual IHttpsComs {
 public:
  TwltPooledHTTPSComs();

  TRef<IwltX509Certificate> ClientCertificate() override { return FClientCertificate; }
  bool TrustSystemStores() override { return FCACertStorage->TrustSystemStorages(); }
  bool UseSesssionResumption() override { return FUseSessionResumption; }
  void SetClientCertificate(const TRef<IwltX509Certificate>& value) override {
    FClientCertificate = value;
  }
  void SetTrustSystemStores(bool value) override { FCACertStorage->SetTrustSystemStorages(value); }
  void SetUseSesssionResumption(bool value) override { FUseSessionResumption = value; }
  std::string GetURLPrefix() override { return "https://"; }
  TRef<IwltCertStorage> CACertStorage() const { return FCACertStorage; }

 protected:
  void BeforeReleaseClient(const TRef<IHTTPSClient>& client) override;
  TRef<IHTTPSClient> AllocClient(const std::string& url) override;

 private:
  TRef<IwltX509Certificate> FClientCertificate;
  TRef<IwltCertStorage> FCACertStorage;
  bool FUseSessionResumption = true;
};

// The transport the configured HTTP-client type gives (HttpClientType of the general settings).
TRef<IHttpComs> CreateHttpComs(bool tls);
// TLS: the pooled HTTPS transport, else the pooled HTTP transport. "WININET" selects the same
// pooled transports (there is no second HTTP stack).
TRef<IHttpComs> CreateHttpComsOfType(const std::string& clientType, bool tls);
// Always the pooled HTTPS transport.
TRef<IHttpComs> CreateHttpsComs();
// The pooled HTTPS transport with the client certificate of the PKI's default key (none when
// nothing matches).
TRef<IHttpComs> CreatePooledHTTPSComs();

// Registers the start-up procedure "HL7HTTPClient_WININET" (priority 99): with the "WININET"
// client type configured it logs once at level 3 that the built-in client is used instead. A
// second call does nothing.
void RegisterHL7HTTPClient();
// What that procedure does.
void ConfigureWinInetConnections();

}  // namespace halyard

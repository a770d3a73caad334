// The TLS server session of the transport library. Many sessions, each on its own thread, may
// share one certificate store (the server certificate with its key, then its chain), one store of
// trusted client-certificate issuers and one session pool (the OpenSSL context with its session
// cache). Attaching a shared object writes only the session's own field, never the shared object,
// and no free notification links the two: the owner of the shared objects keeps them alive while
// sessions refer to them. Any component notification reaching a session is an error.
#pragma once

#include <openssl/ssl.h>

#include <string>
#include <string_view>

#include "core/Component.h"
#include "wlt/wltX509.h"

namespace halyard {

// The server context sessions share: TLS 1.2 (and TLS 1.3 when asked), a session cache for
// resumption, the library's security level.
class TwltSSLSessionPool {
 public:
  explicit TwltSSLSessionPool(bool allowTLS13 = false);
  ~TwltSSLSessionPool();
  TwltSSLSessionPool(const TwltSSLSessionPool&) = delete;
  TwltSSLSessionPool& operator=(const TwltSSLSessionPool&) = delete;
  SSL_CTX* Context() const { return FContext; }

 private:
  SSL_CTX* FContext = nullptr;
};

class TwltSSLServer : public TComponent {
 public:
  explicit TwltSSLServer(TComponent* owner = nullptr);
  ~TwltSSLServer() override;

  TX509Store* CertStorage() const { return FCertStorage; }
  void SetCertStorage(TX509Store* value);
  // When set, a client certificate is asked for and checked against these issuers.
  TX509Store* ClientCertStorage() const { return FClientCertStorage; }
  void SetClientCertStorage(TX509Store* value);
  TwltSSLSessionPool* SessionPool() const { return FSessionPool; }
  void SetSessionPool(TwltSSLSessionPool* value);
  // The subject of the client's certificate as distinguished-name text; empty without one.
  std::string ClientCertName() const;

  // Runs the server handshake on a connected socket (the caller keeps it). False with Error().
  bool Open(int socketHandle);
  // Deciphered bytes: > 0, 0 at the peer's close, -1 on an error.
  int Read(void* buffer, int max);
  bool Write(std::string_view bytes);
  // Sends close_notify and ends the session.
  void Close();
  bool SessionResumed() const;
  const std::string& Error() const { return FError; }

  // Always raises: the shared stores and pool register nothing, so no notification is expected.
  void Notification(TComponent* component, TOperation operation) override;

 private:
  TX509Store* FCertStorage = nullptr;
  TX509Store* FClientCertStorage = nullptr;
  TwltSSLSessionPool* FSessionPool = nullptr;
  TwltSSLSessionPool* FOwnPool = nullptr;
  SSL* FSsl = nullptr;
  std::string FError;
};

}  // namespace halyard

// The HTTP routing connections: THTTPConnection over plain HTTP, THTTPSConnection over HTTPS and
// TProxyHTTPConnection, which hands the enciphered message to a proxy server of the connection
// manager for it to forward. Each posts the message enciphered for the destination's key to the
// destination's "/hl7/" endpoint and deciphers the signed reply.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "hl7client/calls/HL7SPQConnection.h"
#include "routing/RoutingConnections.h"

namespace halyard {

class IConnectionProperties;
class IHttpComs;

inline constexpr const char* kRoutingLogCategory = "Routing connection";
inline constexpr const char* kUnknownResponseCharset = "Unknown response content type charset \"%s\"";
// Spelled as the servers' operators have always seen it.
inline constexpr const char* kUnableToHandleResponse = "Unable HTTP handle reponse from: %s";
inline constexpr const char* kRoutingConnectionTo = "Routing connection to: %s (%s)";
// Bodies longer than this are given one second per kLargeBodyBytesPerSecond instead of the
// configured time-out.
inline constexpr std::size_t kLargeBodyBytes = 5242880;
inline constexpr std::size_t kLargeBodyBytesPerSecond = 49152;
inline constexpr int kProxyTimeoutSeconds = 180;

// The time-out of one post: `configured`, or the body length at 48 KiB per second above 5 MiB.
int RoutingPostTimeout(std::size_t bodyLength, int configured);
// The text encoding of a reply by the charset of its Content-Type; none for UTF-8. Raises
// EQDException "Unknown response content type charset "%s"" for any other charset.
std::optional<TTextEncoding> ResponseEncoding(const std::string& contentType);
// True when `text` begins "MESSAGE=" and names both a class and a message.
bool IsExceptionMemento(const std::string& text);

class THTTPConnection : public TTCPConnection {
 public:
  explicit THTTPConnection(const TTCPConnectionArgs& args);
  ~THTTPConnection() override;

  // Empty text for an empty message, without traffic.
  std::string SendHL7Message(const std::string& message) override;
  // Raises EHL7ParameterError "Blank Query Request" for an empty query; an empty body posts
  // "Quandrel".
  std::string SendAdminMessage(const std::string& queryString,
                               const std::string& inMessage) override;
  std::string RESTMethod(const std::string& restPath, std::string& contentType,
                         bool tls) override;
  bool ServerAlive() override;
  std::string URL() override;

  const TRef<IConnectionProperties>& ConnectionProperties() const { return FConnectionProperties; }
  std::string BaseURL(bool tls);

 protected:
  virtual TRef<IHttpComs> GetHttp();
  // Deciphers the reply when its Content-Encoding says it is enciphered: `reply` (the body as its
  // charset reads) becomes the plain message. The engine reads `body`, the bytes as they came.
  virtual bool DecryptReply(std::string& reply, std::string& signer,
                            const std::string& contentEncoding, const std::string& body);
  virtual std::string Scheme() { return "http"; }
  // Raises the server's own error, or deciphers the reply body (raising when it cannot).
  std::string HandleRoutingResponse(const std::string& body, const std::string& url,
                                    IConnectionProperties* response);

  TRef<IConnectionProperties> FConnectionProperties;
  TRef<IHttpComs> FHttp;
};

class THTTPSConnection : public THTTPConnection {
 public:
  explicit THTTPSConnection(const TTCPConnectionArgs& args);

  const std::string& ClientCertificateCN() const { return FClientCertificateCN; }
  void SetClientCertificateCN(const std::string& value) { FClientCertificateCN = value; }

 protected:
  // Always the pooled HTTPS transport, with the client certificate of that common name.
  TRef<IHttpComs> GetHttp() override;
  // Also accepts a plain "application/hl7" reply unchanged: HL7 over TLS.
  bool DecryptReply(std::string& reply, std::string& signer, const std::string& contentEncoding,
                    const std::string& body) override;
  std::string Scheme() override { return "https"; }

 private:
  std::string FClientCertificateCN;
};

class TProxyHTTPConnection : public TTCPConnection {
 public:
  // Through the connection manager's server `serverName` to `url`.
  TProxyHTTPConnection(const std::string& serverName, const std::string& url,
                       const std::string& serverEncryptionKey,
                       const std::string& serverEncryptionType, bool unicodeAware,
                       bool detectUnicodeAware, std::optional<TTextEncoding> forcedEncoding);
  ~TProxyHTTPConnection() override;

  std::string SendHL7Message(const std::string& message) override;
  // Posts "ALL" through the proxy to the target's "admin?" URL; the reply is not deciphered.
  std::string SendAdminMessage(const std::string& queryString,
                               const std::string& inMessage) override;
  // True when the proxied "METHOD=ALIVE" answers exactly "OK"; any failure gives false.
  bool ServerAlive() override;

  const std::string& ServerName() const { return FServerName; }
  const std::string& TargetURL() const { return FTargetURL; }
  const TDirectHTTPServer& HTTPServer() const { return FHTTPServer; }

 private:
  // The message's bytes enciphered for the target; empty bytes give empty text.
  std::string EncryptForTarget(const std::string& bytes);
  std::string DecryptFromTarget(const std::string& reply);

  TRef<IConnectionProperties> FConnectionProperties;
  std::string FServerName;
  std::string FTargetURL;
  TDirectHTTPServer FHTTPServer;
};

}  // namespace halyard

// The HTTP server kinds: messages and PIT reports enciphered for the server's key and signed
// with the practice's key by the definition's encryption engine, posted over HTTP or HTTPS, and
// the signed reply deciphered; administration requests in clear to "<HL7 address>admin?". Also
// the kinds kept only so that stored definitions of them still load (SOAP, Cindral).
#pragma once

#include <cstdint>
#include <string>

#include "connection/ConnectionProperties.h"
#include "connection/ServerBase.h"
#include "core/StringList.h"

namespace halyard {

class IHttpComs;
class TStream;

inline constexpr const char* kHL7ContentType = "application/hl7";
inline constexpr const char* kErrorContentType = "application/error";
inline constexpr const char* kMustEncryptOffLAN =
    "Messages must be encrypted if not on LAN. Not allowed to connect to \"%s\", \r\nuse a local "
    "LAN server IP address from the Local Network Domain configuration table.";
inline constexpr const char* kBlankQueryRequest = "Blank Query Request";
inline constexpr const char* kInvalidRawHeader = "Invalid raw header: %s";
inline constexpr const char* kEmptyEncipheredMessage =
    "The enciphered message is empty; nothing was sent";
inline constexpr const char* kSOAPNotImplemented = "SOAP not implemented";
inline constexpr const char* kCindralNotImplemented = "CINDRAL not implemented";
// The body of an administration request that has none of its own.
inline constexpr const char* kAdminPlaceholderBody = "Quandrel";

// Raises the exception an "application/error" reply describes; a reply that is no exception
// memento (no class name and no message line) raises EHL7ResponseException with the reply text.
[[noreturn]] void RaiseServerErrorReply(const std::string& replyText);

// Refuses (EHL7ParameterError kInvalidRawHeader) a header name or value holding CR, LF or NUL.
void CheckRawHeaderText(const std::string& name, const std::string& value);

// The enciphered exchange over HTTP common to the HTTP kinds.
class TBaseHTTPServer : public TCommonServer {
 public:
  TBaseHTTPServer(std::string serverName, TRef<IFramework> framework);
  ~TBaseHTTPServer() override;

  std::string SendHL7Message(const std::string& inMessage, THL7MessageType messageType) override;
  std::string SendHL7MessageByteString(const std::string& inMessage,
                                       THL7MessageType messageType) override;
  using TCommonServer::SendPITMessage;
  void SendPITMessage(TStream& inMessage, TStream& outMessage) override;
  std::string SendAdminMessage(const std::string& queryString, const std::string& inMessage,
                               THL7MessageType messageType) override;
  void SendAdminMessage(const std::string& queryString, TStream& inMessage,
                        THL7MessageType messageType, TStream& outMessage) override;
  // Raises Exception "Not Implemented" after emptying the content type.
  void GetUnspecifiedData(const std::string& url, TStream& outStream, std::string& contentType,
                          THL7MessageType messageType) override;
  // Active and the cached contact check.
  bool ServerAlive() override;

  // The transport exchange.
  virtual void InternalSendMessage(const std::string& url, TStream& request, TStream& reply) = 0;
  virtual std::string URLPrefix() = 0;
  // Enciphers the request, posts it and deciphers the signed reply into `reply`.
  virtual void ExchangeEncrypted(TStream& request, TStream& reply);
  // BaseURL and "/hl7/pit/" for a PIT report, else "/hl7/".
  virtual std::string HL7URL();
  // Scheme, host, ":", port and the normalised path.
  virtual std::string BaseURL();
  // The transport, made on first use.
  virtual TRef<IHttpComs> Http();
  void ReleaseHttpComs();
  // 8-bit text through ExchangeEncrypted.
  std::string SendEncryptedString(const std::string& message);

  const TRef<IConnectionProperties>& ConnectionProperties() const { return FConnectionProperties; }
  THL7MessageType CurrentMessageType() const { return FCurrentMessageType; }
  const std::string& HL7ContentType() const { return FHL7ContentType; }
  void SetHL7ContentType(const std::string& value) { FHL7ContentType = value; }
  bool HL7ContentEncodingOn() const { return FHL7ContentEncodingOn; }
  void SetHL7ContentEncodingOn(bool value) { FHL7ContentEncodingOn = value; }
  TStringList& RawHeaderList() { return FRawHeaderList; }
  TStringList& RawParameterList() { return FRawParameterList; }

 protected:
  // Whether exchanges may send the logged-in user's credentials (only over TLS).
  virtual bool CredentialsAllowed();
  // Whether a connected peer address is on the local network by the same rule as OnLAN: the
  // transport's check before a clear-text send. Self-contained (it may outlive this object).
  virtual TClearTextAllowance LANPeerCheck();
  TRef<IConnectionProperties> FConnectionProperties;
  THL7MessageType FCurrentMessageType = THL7MessageType::mtORU_W;
  std::string FHL7ContentType;
  bool FHL7ContentEncodingOn = false;
  TRef<IHttpComs> FHTTP;
  bool FisPIT = false;
  TStringList FRawHeaderList;
  TStringList FRawParameterList;
};

// Plain HTTP over the pooled transport.
class THTTPServer : public TBaseHTTPServer {
 public:
  THTTPServer(std::string serverName, TRef<IFramework> framework);
  void InternalSendMessage(const std::string& url, TStream& request, TStream& reply) override;
  std::string URLPrefix() override { return "http://"; }
  // The administration alive check; learns (and with DETECT_UNICODE_AWARE saves) Unicode
  // awareness.
  bool Internal_IsServerContactable() override;
  // The uncached, recorded check.
  bool ServerAliveNow() override;
  TRef<IAdminInterface> AdminInterface() override;
  virtual void ReturnHttpConnection();
  virtual void TakeHttpConnection();

 protected:
  // Posts `request` and records the reply: an error status whose body is an exception memento
  // counts as a reply; the contact is marked and the reply's content type and encoding kept.
  void PostAndReadReply(IHttpComs& http, const std::string& url, TStream& request,
                        TStream& reply);
};

// HTTPS with an optional client certificate and the HTTP settings of its own keys.
class THTTPS_Server : public THTTPServer {
 public:
  THTTPS_Server(std::string serverName, TRef<IFramework> framework);
  void LoadConfig(IebStorage& store) override;
  void SaveConfig(IebStorage& store) override;
  std::string URLPrefix() override { return "https://"; }
  // Sets the trust and client certificate on every call.
  TRef<IHttpComs> Http() override;

  const std::string& ClientCertificateCommonName() const { return FClientCertificateCommonName; }
  void SetClientCertificateCommonName(const std::string& value) {
    FClientCertificateCommonName = value;
  }
  bool TrustSystemCAs() const { return FTrustSystemCAs; }
  void SetTrustSystemCAs(bool value) { FTrustSystemCAs = value; }
  bool UseSystemClientCertificates() const { return FUseSystemClientCertificates; }
  void SetUseSystemClientCertificates(bool value) { FUseSystemClientCertificates = value; }
  bool UseSessionResumption() const { return FUseSessionResumption; }
  void SetUseSessionResumption(bool value) { FUseSessionResumption = value; }

 protected:
  bool CredentialsAllowed() override { return true; }

 private:
  std::string FClientCertificateCommonName;
  bool FTrustSystemCAs = false;
  bool FUseSystemClientCertificates = false;
  bool FUseSessionResumption = true;
};

// A messaging server found on the local network; with an internal socket it keeps a transport
// of its own instead of pooled ones.
class THTTPTolvaneServer : public THTTPServer {
 public:
  THTTPTolvaneServer(std::string serverName, TRef<IFramework> framework);
  ~THTTPTolvaneServer() override;
  static TRef<THTTPTolvaneServer> CreateForTolvane(const std::string& serverName,
                                                   bool internalSocket,
                                                   TRef<IFramework> framework);
  // True only when the host resolves and every address is on one of this machine's subnets.
  bool OnLAN() override;
  void ReturnHttpConnection() override;
  void TakeHttpConnection() override;
  bool InternalSocket() const { return FInternalSocket; }

 protected:
  // The peer is on one of this machine's subnets.
  TClearTextAllowance LANPeerCheck() override;

 private:
  bool FInternalSocket = false;
};

// Kept for stored definitions: every exchange fails with "SOAP not implemented" once the
// request is enciphered.
class TSOAPServer : public TBaseHTTPServer {
 public:
  TSOAPServer(std::string serverName, TRef<IFramework> framework);
  void InternalSendMessage(const std::string& url, TStream& request, TStream& reply) override;
  std::string URLPrefix() override { return "http://"; }
  std::string HL7URL() override;
  void SendPITMessage(TStream& inMessage, TStream& outMessage) override;
  using TBaseHTTPServer::SendPITMessage;
  // The alive check; Unicode awareness learned, never saved.
  bool Internal_IsServerContactable() override;
  bool ServerAliveNow() override { return false; }
  TRef<IAdminInterface> AdminInterface() override;  // none
};

// Kept for stored definitions: every exchange fails with "CINDRAL not implemented" before
// anything is sent.
class TCindralServer : public TBaseHTTPServer {
 public:
  TCindralServer(std::string serverName, TRef<IFramework> framework);
  void InternalSendMessage(const std::string& url, TStream& request, TStream& reply) override;
  std::string URLPrefix() override { return ""; }
  void ExchangeEncrypted(TStream& request, TStream& reply) override;
  void SendPITMessage(TStream& inMessage, TStream& outMessage) override;
  using TBaseHTTPServer::SendPITMessage;
  std::string SendAdminMessage(const std::string& queryString, const std::string& inMessage,
                               THL7MessageType messageType) override;
  void SendAdminMessage(const std::string& queryString, TStream& inMessage,
                        THL7MessageType messageType, TStream& outMessage) override;
  bool Internal_IsServerContactable() override { return false; }
  bool ServerAliveNow() override { return false; }
  TRef<IAdminInterface> AdminInterface() override;  // none
};

// Registers the HTTP kinds (and the stored-only kinds) with the connection manager by class name.
void RegisterHTTPServerKinds();

}  // namespace halyard

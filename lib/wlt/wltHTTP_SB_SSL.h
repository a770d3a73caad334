// The HTTPS client: the HTTP client of wltHTTP speaking "https" and "wss" over the TLS client
// transport (ssl/SBWlt_IOHandler), with the program's TLS policy: TLS 1.2 and its standard suites
// unless the setup event says otherwise, the server name sent, the server certificate judged
// against the CA storage (never by the engine alone), the client chain handed out up to (not
// including) the root, stapled OCSP responses checked, an optional proxy tunnel, and the
// client's own OCSP response carried once in a renegotiation (TLS extension 0xEE01). The TLS
// engine object outlives a connection, so consecutive connections can resume the session.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ebFormatArgUtil.h"
#include "wlt/ssl/SBWlt_IOHandler.h"
#include "wlt/wltCertStorage.h"
#include "wlt/wltHTTP.h"
#include "wlt/wltTunnelManager.h"

namespace halyard {

class TwltHTTP_SB_SSL;

inline constexpr const char* kNoCACertStorage =
    "you must specify a CA Cert Storage (e.g. TElWinCertStorage)";
inline constexpr const char* kStatusBadResponse = "certificate status failed: bad OCSP response";
inline constexpr const char* kStatusInvalidSignature =
    "certificate status failed: invalid signature";
inline constexpr const char* kStatusRevoked = "certificate status failed: certificate revoked";
inline constexpr const char* kStatusUnknown = "certificate status failed: certificate unknown";
// The type of the TLS extension that carries the client's own OCSP response.
inline constexpr int kClientOCSPExtensionType = 0xEE01;

using THTTPSetupVersionsAndCipherSuitesEvent =
    std::function<void(TObject& sender, TwltSSLIOHandlerTransport& tlsHandler)>;

// The log lines of a stapled-response check go to `log` (format, arguments).
using TOCSPLogEvent = std::function<void(const std::string& fmt, const TArgs& args)>;

// Checks one stapled OCSP response (DER) about `subject` (the server certificate; may be null):
// it must decode as a successful basic response whose signature verifies with a certificate it
// carries or, when it carries none, with the subject's issuer (which may sign with no
// certificate included), found among `presented` (the chain the server sent) and `caStorage`;
// the certificates it carries must validate against `caStorage` now (UTC); its signer must be
// the subject's issuer or a responder that issuer certified for OCSP signing; its entry about
// `subject` must be fresh (no more than five minutes ahead, next update not passed, or at most a
// week old without one) and say good. Raises EElSSLError with one of the four "certificate
// status failed: ..." texts otherwise: an unauthorised signer reads as an invalid signature, a
// stale entry as an unknown certificate.
using TX509CertCopies = std::vector<std::unique_ptr<TX509Cert>>;
void CheckStapledOCSPResponse(const std::string& der, const TX509Cert* subject,
                              IwltCertStorage& caStorage, const TOCSPLogEvent& log,
                              const TX509CertCopies& presented = {});
// Copies of the certificates of the chain `certificate` came in (itself when it has none): what a
// stapled response about it is checked against.
TX509CertCopies PresentedChainOf(const TX509Cert& certificate);

class TwltHTTP_SB_SSL : public TwltHTTPClient {
 public:
  explicit TwltHTTP_SB_SSL(TComponent* owner = nullptr);
  ~TwltHTTP_SB_SSL() override;

  // Asks the tunnel manager (when set) for a tunnel, sets TLS up for "https" and "wss" URLs
  // (exact, case-sensitive scheme), then connects.
  void Connect(int timeoutMs) override;
  using TwltHTTPClient::Connect;
  // Also frees the TLS transport; the TLS engine stays for the next connection.
  void Disconnect() override;
  // The detached connection owns the TLS transport, which owns the engine.
  TwltTextConnection* Detach() override;
  // "https" and "wss" (exact).
  bool SecureScheme(const TwltURI& uri) const override;

  void Log(const std::string& msg);
  void Log(const std::string& msgFmt, const TArgs& msgArgs);
  void Log(const TFormatParams& formatParams);
  void LogError(const std::string& msg);
  void LogError(const std::string& msgFmt, const TArgs& msgArgs);

  const TRef<IwltCertStorage>& CACertStorage() const { return FCACertStorage; }
  void SetCACertStorage(const TRef<IwltCertStorage>& value) { FCACertStorage = value; }
  const TRef<IwltX509Certificate>& ClientCertificate() const { return FClientCertificate; }
  void SetClientCertificate(const TRef<IwltX509Certificate>& value) { FClientCertificate = value; }
  const std::string& ClientOCSPResponse() const { return FClientOCSPResponse; }
  void SetClientOCSPResponse(std::string value) { FClientOCSPResponse = std::move(value); }
  bool EnableTLSResume() const { return FEnableTLSResume; }
  void SetEnableTLSResume(bool value) { FEnableTLSResume = value; }
  bool OCSPStapling() const { return FOCSPStapling; }
  void SetOCSPStapling(bool value) { FOCSPStapling = value; }
  const TRef<IwltTunnelManager>& TunnelManager() const { return FTunnelManager; }
  void SetTunnelManager(const TRef<IwltTunnelManager>& value) { FTunnelManager = value; }
  // Made on first use and kept across connections.
  TwltTLSClient& HTTPS_SecureClient();
  // The TLS transport of the current connection; null while not connected over TLS.
  TwltSSLIOHandlerTransport* SSLHandler() const { return FSSLHandler; }
  // A stapled OCSP response has been handled by this client (never cleared).
  bool GotOCSPResponse() const { return FGotOCSPResponse; }

  const TSBErrorEvent& OnError() const { return FOnError; }
  void SetOnError(TSBErrorEvent handler);
  const TSBSSLLogEvent& OnLog() const { return FOnLog; }
  void SetOnLog(TSBSSLLogEvent handler);
  const TSBSSLLogFmtEvent& OnLogFmt() const { return FOnLogFmt; }
  void SetOnLogFmt(TSBSSLLogFmtEvent handler);
  TSBSSLLogEvent OnLogErrorEvent;
  TSBSSLLogFmtEvent OnLogErrorFmtEvent;
  TSBSSLEstablishedEvent OnSSLEstablished;
  // Set at creation to the default: TLS 1.2 alone with its standard suites.
  THTTPSetupVersionsAndCipherSuitesEvent OnHTTPSetupVersionsAndCipherSuites;
  static void DefaultSetupVersionsAndCipherSuites(TObject& sender,
                                                  TwltSSLIOHandlerTransport& tlsHandler);

 private:
  friend class TwltHTTPTunnelManager;

  void SetupTLS(TwltTransport* tunnel);
  // The TLS transport and the engine leave with a connection or a tunnel: the transport owns the
  // engine from then on, and no event of this client stays wired to them.
  void HandOverTLS();
  void FreeSSLHandler();
  void CertificateValidate(TX509Cert& certificate, int& validity,
                           TSBCertificateValidityReasons& reasons);
  void CertificateNeededEx(TX509Cert*& certificate);
  void CertificateStatus(const std::string& response);
  void RenegotiationRequest();

  TX509Cert* CertChain = nullptr;
  bool ClientOCSPResponseSent = false;
  TRef<IwltCertStorage> FCACertStorage;
  TRef<IwltX509Certificate> FClientCertificate;
  std::string FClientOCSPResponse;
  bool FEnableTLSResume = true;
  TwltTLSClient* FHTTPS_SecureClient = nullptr;
  TSBSSLLogEvent FOnLog;
  bool FGotOCSPResponse = false;
  // A copy of the last server certificate validated: the subject of the OCSP check.
  std::unique_ptr<TX509Cert> FLastCertificate;
  TX509CertCopies FLastChain;
  // Every connection asks for the server's stapled status; one that comes is checked, and a
  // revoked or badly signed one ends the handshake. A server that sends none is no failure.
  bool FOCSPStapling = true;
  TSBErrorEvent FOnError;
  TSBSSLLogFmtEvent FOnLogFmt;
  TwltSSLIOHandlerTransport* FSSLHandler = nullptr;
  TRef<IwltTunnelManager> FTunnelManager;
  bool SendClientOCSPResponse = false;
  // The entry of the transport's other extensions that carries the client's OCSP response.
  int FClientOCSPExtension = -1;
};

}  // namespace halyard

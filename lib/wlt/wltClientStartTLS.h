// A TCP client session that starts in plain text and can switch its open connection to TLS on
// request (STARTTLS): the TLS client transport goes under the session's text connection and the
// server's certificate is validated against a store of trusted CA certificates with the session's
// host as the expected name. Disconnect drops the TLS transport, so a new connection starts plain.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "wlt/ssl/SBWlt_IOHandler.h"
#include "wlt/wltCertStorage.h"
#include "wlt/wltClient.h"

namespace halyard {

inline constexpr const char* kStartTLSNoCAStorage =
    "you must specify a CA Cert Storage (e.g. TElWinCertStorage)";

class TwltStartTLSTCPClientSession : public TwltTCPClientSession {
 public:
  explicit TwltStartTLSTCPClientSession(TComponent* owner = nullptr);
  ~TwltStartTLSTCPClientSession() override;

  // The trusted CA certificates; required for STARTTLS.
  const TRef<IwltCertStorage>& CACertStorage() const { return FCACertStorage; }
  void SetCACertStorage(const TRef<IwltCertStorage>& value) { FCACertStorage = value; }
  // Asks the server for a stapled OCSP response on every connection (on unless switched off).
  bool OCSPStapling() const { return FOCSPStapling; }
  void SetOCSPStapling(bool value) { FOCSPStapling = value; }
  bool GotOCSPResponse() const { return FGotOCSPResponse; }
  // The TLS transport while the connection is encrypted (or after a failed STARTTLS), else null.
  TwltSSLIOHandlerTransport* SSLHandler() const { return FSSLHandler.get(); }

  // Both setters also give the event to an existing TLS transport.
  const TSBSSLLogEvent& OnLog() const { return FOnLog; }
  void SetOnLog(TSBSSLLogEvent value);
  const TSBSSLLogFmtEvent& OnLogFmt() const { return FOnLogFmt; }
  void SetOnLogFmt(TSBSSLLogFmtEvent value);
  // Kept for the owners that set them; nothing calls them.
  TSBSSLLogEvent OnLogErrorEvent;
  TSBSSLLogFmtEvent OnLogErrorFmtEvent;

  // With a TLS transport left from before and no connection: its hello extensions are prepared
  // (server name := Host; status request as OCSPStapling asks). Then the session's Connect.
  using TwltTCPClientSession::Connect;
  void Connect() override;
  // The session's Disconnect, then the TLS transport is freed and the I/O handler cleared.
  void Disconnect() override;

  void Log(const std::string& text);
  void Log(const std::string& fmt, const TArgs& args);
  void Log(const TFormatParams& params) { Log(params.Fmt(), params.Args()); }

 protected:
  // Runs the TLS handshake over the open plain connection (to Host and Port); failures propagate.
  void StartTLS();

 private:
  // Makes the TLS transport over the connection's current transport (once), then makes it the
  // session's I/O handler.
  void SetUpTLS();
  void RefreshExtensions();
  void CertificateValidate(TX509Cert& certificate, int& validity,
                           TSBCertificateValidityReasons& reasons);
  // A stapled OCSP response about the server's certificate: checked against the CA storage;
  // anything but a good status ends the handshake with EElSSLError.
  void CertificateStatus(const std::string& response);
  void FreeSSLHandler();

  TRef<IwltCertStorage> FCACertStorage;
  std::unique_ptr<TX509Cert> FLastCertificate;
  std::vector<std::unique_ptr<TX509Cert>> FLastChain;
  // Every connection asks for the server's stapled status; one that comes is checked, and a
  // revoked or badly signed one ends the handshake. A server that sends none is no failure.
  bool FOCSPStapling = true;
  TSBSSLLogEvent FOnLog;
  TSBSSLLogFmtEvent FOnLogFmt;
  std::unique_ptr<TwltSSLIOHandlerTransport> FSSLHandler;
  bool FGotOCSPResponse = false;
};

}  // namespace halyard

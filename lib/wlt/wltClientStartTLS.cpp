/*
 * Upgrades an open plain session to TLS by putting a TLS transport between the text connection and
 * the transport it has used so far. StartTLS has that transport built once and runs the handshake,
 * during which the engine calls back into the session. CertificateValidate judges the server's
 * certificate against the CA storage and keeps copies that CertificateStatus needs for a stapled
 * response. The session owns the TLS transport, so it must be taken out of the connection before
 * it is freed.
 */
#include "wlt/wltClientStartTLS.h"

#include "core/SysUtils.h"
#include "wlt/WltExceptions.h"
#include "wlt/wltHTTP_SB_SSL.h"
#include "wlt/wltLog.h"
#include "wlt/wltSockAddr.h"

namespace halyard {

TwltStartTLSTCPClientSession::TwltStartTLSTCPClientSession(TComponent* owner)
    : TwltTCPClientSession(owner) {}

TwltStartTLSTCPClientSession::~TwltStartTLSTCPClientSession() {
  // Done here while the base class and its connection still exist, since the connection may point
  // at the TLS transport.
  FreeSSLHandler();
}

void TwltStartTLSTCPClientSession::FreeSSLHandler() {
  // SetIOHandler(nullptr) clears the session's handler and the connection's transport together.
  // The second test covers a connection that still uses the TLS transport after the I/O handler
  // was changed; a foreign transport is left in place.
  if (!FSSLHandler) return;
  // The connection must not keep a transport that is about to go.
  if (IOHandler() == FSSLHandler.get())
    SetIOHandler(nullptr);
  else if (Sess() != nullptr && Sess()->HasTransport() && &Sess()->Transport() == FSSLHandler.get())
    Sess()->SetTransport(nullptr);
  FSSLHandler.reset();
}

void TwltStartTLSTCPClientSession::SetOnLog(TSBSSLLogEvent value) {
  FOnLog = std::move(value);
  if (FSSLHandler) FSSLHandler->OnLog = FOnLog;
}

void TwltStartTLSTCPClientSession::SetOnLogFmt(TSBSSLLogFmtEvent value) {
  FOnLogFmt = std::move(value);
  if (FSSLHandler) FSSLHandler->OnLogFmt = FOnLogFmt;
}

void TwltStartTLSTCPClientSession::Log(const std::string& text) {
  if (FOnLog) FOnLog(*this, text);
}

void TwltStartTLSTCPClientSession::Log(const std::string& fmt, const TArgs& args) {
  // The format event takes precedence and gets the pieces unformatted; without it the text is
  // built here for the plain event.
  if (FOnLogFmt) {
    FOnLogFmt(*this, fmt, args);
  } else {
    Log(Format(fmt, args));
  }
}

void TwltStartTLSTCPClientSession::RefreshExtensions() {
  if (!FSSLHandler) return;
  FSSLHandler->Extensions().StatusRequest = FOCSPStapling;
}

void TwltStartTLSTCPClientSession::Connect() {
  if (!Connected() && FSSLHandler) {
    FSSLHandler->Extensions().ServerName = Host();
    RefreshExtensions();
  }
  TwltTCPClientSession::Connect();
}

void TwltStartTLSTCPClientSession::Disconnect() {
  TwltTCPClientSession::Disconnect();
  // Must follow the base Disconnect, which still closes through the TLS transport. It also runs
  // when the session was not connected, clearing what a failed StartTLS left behind.
  FreeSSLHandler();
}

void TwltStartTLSTCPClientSession::SetUpTLS() {
  if (!FSSLHandler) {
    // Checked before anything moves: the connection keeps its plain transport on this failure.
    if (!FCACertStorage) throw EwltException(kStartTLSNoCAStorage);
    TwltTransport* inner = Sess()->HasTransport() ? &Sess()->Transport() : nullptr;
    auto handler = std::make_unique<TwltSSLIOHandlerTransport>();
    handler->SetName("SSLHandler");
    // The engine validates nothing on its own: the session's handler decides.
    handler->SecureClient().SetAutoValidateCertificates(false);
    if (inner != nullptr) {
      // The qualified name calls the base setter and no override, as the handler has no transport
      // below it yet.
      handler->TwltTransport::SetRecvTimeout(inner->recv_timeout());
      handler->TwltTransport::SetSendTimeout(inner->send_timeout());
      if (TComponent* owner = inner->Owner()) owner->RemoveComponent(inner);
      handler->InsertComponent(inner);
      handler->SetTransport(inner);
    }
    // The callbacks capture this session, which outlives them: it owns the handler and frees it in
    // its destructor.
    handler->SecureClient().OnCertificateValidate = [this](TObject&, TX509Cert& certificate,
                                                           int& validity,
                                                           TSBCertificateValidityReasons& reasons) {
      CertificateValidate(certificate, validity, reasons);
    };
    handler->SecureClient().OnCertificateStatus = [this](TObject&, int,
                                                         const std::string& response) {
      CertificateStatus(response);
    };
    handler->OnLog = FOnLog;
    handler->OnLogFmt = FOnLogFmt;
    handler->Extensions().ServerName = Host();
    // Has to be set before RefreshExtensions, which does nothing while the member is null.
    FSSLHandler = std::move(handler);
    RefreshExtensions();
    FSSLHandler->SetCertStorage(FCACertStorage);
  }
  // Also runs for an existing TLS transport, putting it back under the connection.
  SetIOHandler(FSSLHandler.get());
}

void TwltStartTLSTCPClientSession::StartTLS() {
  SetUpTLS();
  // SetUpTLS skips its own refresh when the transport already exists, so a later change of
  // OCSPStapling gets in here.
  RefreshExtensions();
  FSSLHandler->Connect(Host(), Port());
}

void TwltStartTLSTCPClientSession::CertificateValidate(TX509Cert& certificate, int& validity,
                                                       TSBCertificateValidityReasons& reasons) {
  // Stays invalid unless the steps below set something else.
  validity = cvInvalid;
  TX509Chain* chain = certificate.Chain();
  // Of a chain of leaf, intermediate and root, just the leaf goes to the CA storage, with the
  // presented certificates alongside; the other two are answered cvOk.
  if (chain == nullptr || chain->Count() == 0 || chain->Certificates(0) == &certificate) {
    // A host given as an address is checked against the certificate's addresses.
    const bool address = IsIPAddressText(Host());
    FCACertStorage->TLS_ValidateForSSL(certificate, address ? "" : Host(), address ? Host() : "",
                                       hrServer, &FSSLHandler->CertStorage()->asSBBCertStorage(),
                                       true, true, UTCNow(), validity, reasons);
    // CertificateStatus receives just the response bytes and needs these copies to know which
    // certificate they concern.
    FLastCertificate = certificate.Clone(false);
    FLastChain = PresentedChainOf(certificate);
  } else {
    validity = cvOk;
  }
  if (validity != cvOk) {
    Log(X509ValidityLogParams(validity, reasons, certificate.Handle()));
  }
}

void TwltStartTLSTCPClientSession::CertificateStatus(const std::string& response) {
  Log(std::string("handle CertificateStatus "));
  // Set before the checks, so it tells that a response arrived, not that it was good.
  FGotOCSPResponse = true;
  if (!FCACertStorage) throw EElSSLError(kStatusInvalidSignature);
  CheckStapledOCSPResponse(
      response, FLastCertificate.get(), *FCACertStorage,
      [this](const std::string& fmt, const TArgs& args) { Log(fmt, args); }, FLastChain);
}

}  // namespace halyard

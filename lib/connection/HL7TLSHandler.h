// The TLS side of an HL7-over-MLLP client connection: the owner (an MLLP connection kind) keeps
// one handler, gives it the PKI, the common name of the client certificate and whether the
// system's trusted roots count, and before each connection takes the TLS client transport from
// TLSSetup as the I/O handler of its MLLP client. The handler answers the TLS client's events:
// it hands out the client certificate and its issuers, validates the server's chain against the
// PKI's CA certificates and logs TLS errors.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/Component.h"
#include "wlt/ssl/SBWlt_IOHandler.h"
#include "wlt/wltCertStorage.h"
#include "wlt/wltHTTP_SB_SSL.h"
#include "wlt/wltPKISource.h"

namespace halyard {

inline constexpr const char* kTLSHandlerNoClientCertificate =
    "unable to load client certificate for common name \"%s\"";
inline constexpr const char* kTLSClientErrorLine =
    "TLS client error: ErrorCode=%s (%d), TLS_State=%s, Fatal=%s, Error location=%s, "
    "ClientCert=%s, RemoteHost= %s:%d";

// Validates certificates against trusted stores (and the system's trusted roots when asked).
// Revocation is not checked.
class TX509CertificateValidator : public TComponent {
 public:
  explicit TX509CertificateValidator(TComponent* owner = nullptr) : TComponent(owner) {}

  bool CheckCRL = false;
  bool CheckOCSP = false;
  bool CacheValidationResults = false;
  bool UseSystemStorages() const { return FUseSystemStorages; }
  void SetUseSystemStorages(bool value) { FUseSystemStorages = value; }
  std::vector<TRef<IwltCertStorage>>& TrustedCertificates() { return FTrusted; }

  // A server's own certificate: chain, dates and the name (`domain`, or `ip` when given).
  TX509Validation ValidateForSSL(const TX509Cert& certificate, const std::string& domain,
                                 const std::string& ip, TSBHostRole role, TDateTime moment);
  // Any other certificate: chain and dates.
  TX509Validation Validate(const TX509Cert& certificate, TDateTime moment);

 private:
  // A new verification store over the trusted stores; the caller frees it.
  X509_STORE* NewVerifyStore();

  bool FUseSystemStorages = false;
  std::vector<TRef<IwltCertStorage>> FTrusted;
};

class THL7TLSClientHandler : public TComponent {
 public:
  explicit THL7TLSClientHandler(TComponent* owner = nullptr) : TComponent(owner) {}

  const std::string& ClientCertificateCommonName() const { return FClientCertificateCommonName; }
  // Loads the client certificate from the PKI (see LoadTLSCertificateBySubject); raises
  // EwltException "unable to load client certificate for common name "<name>"" when there is
  // none. The empty name clears the client certificate.
  void SetClientCertificateCommonName(const std::string& name);
  // The source of the client certificate (null: the installed PKI).
  const TRef<IPKICertificateSource>& PKI() const { return FPKI; }
  void SetPKI(const TRef<IPKICertificateSource>& value) { FPKI = value; }
  bool TrustSystemCAs() const { return FTrustSystemCAs; }
  // Takes effect at once on an existing validator.
  void SetTrustSystemCAs(bool value);

  // The TLS client transport for a connection to Host and Port, made (with its settings, the
  // validator and the CA store) at the first call; later calls change only the host and port
  // used in validation and error lines, and restart the client certificate chain. The server
  // name sent stays the host of the first call. The handler keeps owning the transport.
  TwltSSLIOHandlerTransport& TLSSetup(const std::string& host, int port);

  const TRef<IwltX509Certificate>& ClientCertificate() const { return FClientCertificate; }
  const TRef<IwltCertStorage>& CACertStorage() const { return FCACertStorage; }
  TX509CertificateValidator* TLS_Validator() const { return FTLS_Validator; }
  TwltSSLIOHandlerTransport* IOHandler() const { return FIOHandler; }

  // The TLS client's events (public so the chain walk can be checked on its own).
  // The next certificate to send: the client certificate, then its issuers as far as the CA
  // store knows them; after a certificate that is its own issuer (or one already sent), none.
  void CertificateNeededHandler(TObject& sender, TX509Cert*& certificate);
  void CertificateValidateHandler(TObject& sender, TX509Cert& certificate, int& validity,
                                  TSBCertificateValidityReasons& reasons);
  void TLSErrorHandler(TObject& sender, int errorCode, bool fatal, bool remote);
  // The server's stapled OCSP response (asked for on every connection): checked about the
  // server's certificate against the CA store; a revoked, unknown or badly signed one raises and
  // ends the handshake. A server that staples nothing is no failure.
  void CertificateStatusHandler(TObject& sender, int statusType, const std::string& response);

 private:
  TRef<IwltCertStorage> FCACertStorage;
  // A copy of the last server certificate validated: the subject of the status check.
  std::unique_ptr<TX509Cert> FLastCertificate;
  TX509CertCopies FLastChain;
  TX509Cert* FCertChain = nullptr;
  std::vector<const TX509Cert*> FChainSent;
  TRef<IwltX509Certificate> FClientCertificate;
  std::string FClientCertificateCommonName;
  std::string FHost;
  TwltSSLIOHandlerTransport* FIOHandler = nullptr;
  TRef<IPKICertificateSource> FPKI;
  int FPort = 0;
  bool FTrustSystemCAs = false;
  TX509CertificateValidator* FTLS_Validator = nullptr;
};

}  // namespace halyard

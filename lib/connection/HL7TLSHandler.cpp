/*
 * Handles the certificate side of a TLS 1.2 client connection through callbacks. TLSSetup records
 * the peer, builds the transport on first use and rewinds the client's certificate chain; the
 * callbacks then send that chain, judge the server's certificates, check the stapled status and
 * log errors. The validation callback keeps copies of the server's certificate and chain, which
 * the status callback relies on. One CA store, filled from the PKI, serves as trust anchors, as
 * the source of issuers for the client's chain and for the status check. A client certificate must
 * be chosen before TLSSetup to be sent.
 */
#include "connection/HL7TLSHandler.h"

#include <openssl/x509.h>

#include <algorithm>

#include "core/FrameworkLog.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "wlt/WltExceptions.h"
#include "wlt/wltHTTP_SB_SSL.h"
#include "wlt/wltHTTP_SB_SSL_Pool.h"
#include "wlt/wltLog.h"
#include "wlt/wltSockAddr.h"

namespace halyard {

namespace {

void LogInfo(const std::string& line) {
  if (TRef<IebLog> log = FrameworkLog()) log->SendString(llInfo, line, "");
}

std::string SubjectCommonName(const X509* cert) {
  char text[256] = {};
  // A subject without a common name gives a negative result and so an empty string; a name longer
  // than 255 bytes is cut to fit the buffer.
  if (X509_NAME_get_text_by_NID(X509_get_subject_name(cert), NID_commonName, text, sizeof text) < 0)
    return {};
  return text;
}

}  // namespace

// ---- TX509CertificateValidator

X509_STORE* TX509CertificateValidator::NewVerifyStore() {
  // Stands in when there is no trusted store, so that the system's certificates can still be used
  // if FUseSystemStorages is set.
  static const TX509Store kNone;
  if (FTrusted.empty() || !FTrusted.front()) return kNone.NewVerifyStore(FUseSystemStorages);
  // The first store creates the result and the certificates of the others are added to it, hence
  // the loop from 1. The caller owns the result and must free it.
  X509_STORE* store = FTrusted.front()->asSBBCertStorage().NewVerifyStore(FUseSystemStorages);
  for (std::size_t i = 1; store != nullptr && i < FTrusted.size(); ++i) {
    if (!FTrusted[i]) continue;
    TX509Store& more = FTrusted[i]->asSBBCertStorage();
    for (int k = 0; k < more.Count(); ++k)
      X509_STORE_add_cert(store, more.Certificates(k)->Handle());
  }
  return store;
}

TX509Validation TX509CertificateValidator::ValidateForSSL(const TX509Cert& certificate,
                                                          const std::string& domain,
                                                          const std::string& ip, TSBHostRole role,
                                                          TDateTime moment) {
  // Built afresh for each check, so changes to the trusted list or the system setting count from
  // the next certificate on.
  X509_STORE* store = NewVerifyStore();
  const TX509Validation result = X509Validate(store, certificate, domain, ip, role, true, moment);
  X509_STORE_free(store);
  return result;
}

TX509Validation TX509CertificateValidator::Validate(const TX509Cert& certificate,
                                                    TDateTime moment) {
  X509_STORE* store = NewVerifyStore();
  // Empty name and address with hrNone: no host is matched, as suits a CA certificate, which does
  // not name the server.
  const TX509Validation result = X509Validate(store, certificate, "", "", hrNone, true, moment);
  X509_STORE_free(store);
  return result;
}

// ---- THL7TLSClientHandler

void THL7TLSClientHandler::SetClientCertificateCommonName(const std::string& name) {
  FClientCertificateCommonName = name;
  if (name.empty()) {
    FClientCertificate = nullptr;
    return;
  }
  FClientCertificate = LoadTLSCertificateBySubject(name, FPKI);
  // An unknown name raises here, instead of letting a later connection go out without the
  // certificate asked for.
  if (!FClientCertificate) throw EwltException(kTLSHandlerNoClientCertificate, {name});
}

void THL7TLSClientHandler::SetTrustSystemCAs(bool value) {
  FTrustSystemCAs = value;
  // The validator exists only after the first TLSSetup; until then the value waits in
  // FTrustSystemCAs and TLSSetup passes it on.
  if (FTLS_Validator) FTLS_Validator->SetUseSystemStorages(value);
}

TwltSSLIOHandlerTransport& THL7TLSClientHandler::TLSSetup(const std::string& host, int port) {
  FHost = host;
  FPort = port;
  // The transport, its callbacks and the validator are built once; later calls reuse them.
  if (FIOHandler == nullptr) {
    auto* transport = new TwltSSLIOHandlerTransport(this);
    FIOHandler = transport;
    transport->SetUseSessionResumption(true);
    TwltTLSClient& client = transport->SecureClient();
    client.SetAutoValidateCertificates(false);
    client.OnError = [this](TObject& sender, int code, bool fatal, bool remote) {
      TLSErrorHandler(sender, code, fatal, remote);
    };
    // The version and the cipher suites are given the same mask, so only TLS 1.2 is offered.
    transport->SetVersions(VersionBit(sbTLS12));
    transport->SetupStandardCiphersuites(VersionBit(sbTLS12));
    client.OnCertificateValidate = [this](TObject& sender, TX509Cert& certificate, int& validity,
                                          TSBCertificateValidityReasons& reasons) {
      CertificateValidateHandler(sender, certificate, validity, reasons);
    };
    client.OnCertificateNeededEx = [this](TObject& sender, TX509Cert*& certificate) {
      CertificateNeededHandler(sender, certificate);
    };
    client.OnCertificateStatus = [this](TObject& sender, int statusType,
                                        const std::string& response) {
      CertificateStatusHandler(sender, statusType, response);
    };
    client.Extensions().ServerName = host;
    // Asks the server to staple an OCSP response, which arrives in CertificateStatusHandler.
    client.Extensions().StatusRequest = true;
    FTLS_Validator = new TX509CertificateValidator(this);
    FTLS_Validator->SetUseSystemStorages(FTrustSystemCAs);
    FCACertStorage = MakeRef<TwltMemoryCertStorage>();
    AddPKICACertificatesTo(FCACertStorage);
    FTLS_Validator->TrustedCertificates().clear();
    FTLS_Validator->TrustedCertificates().push_back(FCACertStorage);
  }
  // Rewound at each setup, because the previous handshake leaves FCertChain at the end of its walk
  // and the client's certificate would not be sent again.
  FCertChain = FClientCertificate ? &FClientCertificate->asX509Certificate() : nullptr;
  FChainSent.clear();
  return *FIOHandler;
}

// Hands out one certificate per call until it gives null, preparing the next one in FCertChain.
// For a client certificate C issued by I, itself issued by the self-signed root R, with both in
// the store, four calls give C, I, R and null. An issuer not in the store ends the chain early.
void THL7TLSClientHandler::CertificateNeededHandler(TObject&, TX509Cert*& certificate) {
  certificate = FCertChain;
  if (certificate == nullptr) return;
  FChainSent.push_back(certificate);
  FCertChain = nullptr;
  // A self-signed root is its own issuer in the store: the walk ends after it.
  if (!FCACertStorage || certificate->SelfSigned()) return;
  const int index = FCACertStorage->GetIssuerCertificate(*certificate);
  if (index < 0) return;
  TX509Cert* issuer = FCACertStorage->Certificates(index);
  // Two CA certificates that each name the other as issuer would otherwise keep the walk going for
  // ever.
  if (std::find(FChainSent.begin(), FChainSent.end(), issuer) != FChainSent.end()) return;
  FCertChain = issuer;
}

void THL7TLSClientHandler::CertificateValidateHandler(TObject&, TX509Cert& certificate,
                                                      int& validity,
                                                      TSBCertificateValidityReasons& reasons) {
  // Starts as invalid, so that an exception during the checks does not leave an accepting value
  // behind.
  validity = cvInvalid;
  TX509Chain* chain = certificate.Chain();
  TX509Validation result;
  // The server's own certificate is the one with no chain, an empty chain or itself at position 0;
  // the others are treated as issuers.
  if (chain == nullptr || chain->Count() == 0 || chain->Certificates(0) == &certificate) {
    // The server's own certificate is checked for the server's name (or address).
    const bool address = IsIPAddressText(FHost);
    // Exactly one of name and address is filled in: an address in FHost goes to `ip` with an empty
    // `domain`, a host name the other way round.
    result = FTLS_Validator->ValidateForSSL(certificate, address ? "" : FHost, address ? FHost : "",
                                            hrServer, UTCNow());
    // Copied because the status callback needs the certificate after this call has returned.
    FLastCertificate = certificate.Clone(false);
    FLastChain = PresentedChainOf(certificate);
  } else {
    result = FTLS_Validator->Validate(certificate, UTCNow());
  }
  validity = result.Validity;
  reasons = result.Reasons;
  // The log line only explains the outcome; the refusal itself travels back through `validity` and
  // `reasons`.
  if (validity != cvOk) {
    const TFormatParams line = X509ValidityLogParams(validity, reasons, certificate.Handle());
    LogInfo(line.Text());
  }
}

void THL7TLSClientHandler::CertificateStatusHandler(TObject&, int, const std::string& response) {
  if (!FCACertStorage) throw EElSSLError(kStatusInvalidSignature);
  // The response is checked against the copies kept by CertificateValidateHandler, so it concerns
  // the server's own certificate, not an issuer.
  CheckStapledOCSPResponse(
      response, FLastCertificate.get(), *FCACertStorage,
      [](const std::string& fmt, const TArgs& args) { LogInfo(Format(fmt, args)); }, FLastChain);
}

// Only logs; it neither raises nor closes the connection.
void THL7TLSClientHandler::TLSErrorHandler(TObject&, int errorCode, bool fatal, bool remote) {
  std::string state;
  std::string clientCert = "<no client cert>";
  if (FIOHandler != nullptr) {
    TwltTLSClient& client = FIOHandler->SecureClient();
    state = SSLVersionToStr(client.CurrentVersion());
    // The handshake state follows the version after a comma, and only from TLS 1.0 upwards.
    if (client.CurrentVersion() >= sbTLS1) state += "," + SSLClientStateToStr(client.State());
  }
  if (FClientCertificate && !FClientCertificate->asX509Certificate().Empty()) {
    const X509* cert = FClientCertificate->asX509Certificate().Handle();
    // Common name and serial number are enough to tell which client certificate was in use.
    clientCert = Format("CN=%s (serial=%s)", {SubjectCommonName(cert), X509SerialToHex(cert)});
  }
  LogInfo(
      Format(kTLSClientErrorLine,
             {SSLErrorCodeToStr(errorCode), errorCode, state, std::string(fatal ? "True" : "False"),
              std::string(remote ? "Remote" : "Local"), clientCert, FHost, FPort}));
}

}  // namespace halyard

/*
 * Puts a TLS transport under an HTTP client for secure URLs and answers the TLS engine's
 * certificate, status and renegotiation events. Connect builds the transport and resets the state
 * of the connection before the base class connects. CertificateValidate keeps copies of the server
 * certificate and its chain, and CertificateStatus later hands them to CheckStapledOCSPResponse,
 * which reports a failure by throwing. CertChain and the two client OCSP flags link
 * CertificateNeededEx with RenegotiationRequest. The client owns transport and engine separately
 * until HandOverTLS joins them and lets both go.
 */
#include "wlt/wltHTTP_SB_SSL.h"

#include <openssl/err.h>
#include <openssl/ocsp.h>
#include <openssl/x509v3.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "core/SysUtils.h"
#include "util/ebTimeZone.h"
#include "wlt/WltExceptions.h"
#include "wlt/wltSockAddr.h"

namespace halyard {

namespace {

constexpr const char* kHandleCertificateStatus = "handle CertificateStatus ";
constexpr const char* kServerResultLine = "n = %d server result = %s";
constexpr const char* kCertStatusLine = "certstatus = %s";
constexpr const char* kValidityLine = "validity[%d] %s";
// The allowance for the clocks of the responder and of this machine.
constexpr long kOCSPClockSkewSeconds = 300;
// How long an answer without a next update counts as fresh.
constexpr long kOCSPMaxAgeSeconds = 7 * 24 * 60 * 60;

// A deleter for unique_ptr, so that the decoded response is freed on the throwing paths of the
// check too.
struct TOcspResponseFree {
  void operator()(OCSP_RESPONSE* response) const { OCSP_RESPONSE_free(response); }
};
struct TOcspBasicFree {
  void operator()(OCSP_BASICRESP* basic) const { OCSP_BASICRESP_free(basic); }
};

// The text is for the log alone; the decision is taken on the number. A value other than good or
// revoked reads as unknown.
const char* CertStatusName(int status) {
  switch (status) {
    case V_OCSP_CERTSTATUS_GOOD:
      return "csGood";
    case V_OCSP_CERTSTATUS_REVOKED:
      return "csRevoked";
    default:
      return "csUnknown";
  }
}

// The entry of the response about `subject`: the one with the same serial number and the hash of
// the same issuer name; null when there is none.
OCSP_SINGLERESP* EntryFor(OCSP_BASICRESP* basic, const TX509Cert& subject) {
  X509* cert = subject.Handle();
  for (int i = 0; i < OCSP_resp_count(basic); ++i) {
    OCSP_SINGLERESP* single = OCSP_resp_get0(basic, i);
    const OCSP_CERTID* id = OCSP_SINGLERESP_get0_id(single);
    ASN1_OCTET_STRING* nameHash = nullptr;
    ASN1_OBJECT* digestObject = nullptr;
    ASN1_INTEGER* serial = nullptr;
    // The getter hands out pointers into the entry, so nothing here is freed. The cast is needed
    // because the OpenSSL function takes a non-const id, although it is only read.
    if (OCSP_id_get0_info(&nameHash, &digestObject, nullptr, &serial,
                          const_cast<OCSP_CERTID*>(id)) != 1 ||
        !nameHash || !serial) {
      continue;
    }
    if (ASN1_INTEGER_cmp(serial, X509_get0_serialNumber(cert)) != 0) continue;
    // The responder chooses the hash algorithm of the id, so the issuer name is hashed with that
    // same algorithm before the two are compared. An algorithm this OpenSSL does not know gives
    // null and the entry is passed over.
    const EVP_MD* digest = EVP_get_digestbyobj(digestObject);
    unsigned char hash[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!digest || X509_NAME_digest(X509_get_issuer_name(cert), digest, hash, &length) != 1 ||
        static_cast<int>(length) != ASN1_STRING_length(nameHash) ||
        std::memcmp(hash, ASN1_STRING_get0_data(nameHash), length) != 0) {
      continue;
    }
    return single;
  }
  // Failed lookups can leave entries in OpenSSL's error queue, which belongs to the thread. Left
  // there, they could be taken for the failure of a later, unrelated call.
  ERR_clear_error();
  return nullptr;
}

// The certificate among `candidates` whose key made the signature of `subject`; null when none.
X509* IssuerAmong(X509* subject, const std::vector<X509*>& candidates) {
  for (X509* candidate : candidates) {
    // X509_check_issued compares names and identifiers without proving anything about the key, so
    // the signature is verified as well. Two CA certificates with the same name but different keys
    // are told apart by the second test.
    if (X509_check_issued(candidate, subject) == X509_V_OK &&
        X509_verify(subject, X509_get0_pubkey(candidate)) == 1) {
      return candidate;
    }
  }
  ERR_clear_error();
  return nullptr;
}

// Whether `signer` may answer for the certificates `issuer` issued: the issuer itself (its key),
// or a responder the issuer signed whose extended key usage is present and names OCSP signing.
// A certificate without that extension may serve every purpose, but never this one.
bool AuthorisedResponder(X509* signer, X509* issuer) {
  if (!signer || !issuer) return false;
  // Keys are compared rather than certificates, so another certificate of the issuer with the same
  // key is accepted too.
  if (EVP_PKEY_eq(X509_get0_pubkey(signer), X509_get0_pubkey(issuer)) == 1) return true;
  // The flag is tested first because OpenSSL reports all usage bits as set when the extension is
  // absent; the second test alone would then let an ordinary certificate through.
  const bool delegated = (X509_get_extension_flags(signer) & EXFLAG_XKUSAGE) != 0 &&
                         (X509_get_extended_key_usage(signer) & XKU_OCSP_SIGN) != 0 &&
                         X509_check_issued(issuer, signer) == X509_V_OK &&
                         X509_verify(signer, X509_get0_pubkey(issuer)) == 1;
  ERR_clear_error();
  return delegated;
}

// Whether the entry is fresh now: this update not ahead of the clock and next update not passed,
// both with five minutes' allowance; an entry without a next update is stale a week after its
// this update.
bool Fresh(OCSP_SINGLERESP* entry) {
  ASN1_GENERALIZEDTIME* thisUpdate = nullptr;
  ASN1_GENERALIZEDTIME* nextUpdate = nullptr;
  int reason = 0;
  OCSP_single_get0_status(entry, &reason, nullptr, &thisUpdate, &nextUpdate);
  // A maximum age of -1 turns the age test off, since the next update sets the limit then. Without
  // a next update the limit is 604800 seconds: an entry whose this update lies eight days back,
  // 691200 seconds, is stale.
  const bool fresh = thisUpdate &&
                     OCSP_check_validity(thisUpdate, nextUpdate, kOCSPClockSkewSeconds,
                                         nextUpdate ? -1 : kOCSPMaxAgeSeconds) == 1;
  ERR_clear_error();
  return fresh;
}

// Frees the stack but not the certificates in it. They are pushed without taking a reference, so
// freeing them here would release certificates that others still own.
struct TX509StackFree {
  void operator()(STACK_OF(X509) * stack) const { sk_X509_free(stack); }
};

// The signature verifies with the key of the signer the response names, found among the
// certificates it carries (their chains are judged apart, against the CA storage) or `issuer`.
bool SignatureVerifies(OCSP_BASICRESP* basic, STACK_OF(X509) * issuer) {
  // OCSP_NOVERIFY leaves out the chain check, so this empty store decides nothing; it only fills
  // the parameter. If it cannot be made, the signature counts as not verified.
  X509_STORE* unused = X509_STORE_new();
  const bool verified =
      unused && OCSP_basic_verify(basic, issuer, unused, OCSP_NOVERIFY | OCSP_NOEXPLICIT) == 1;
  X509_STORE_free(unused);
  ERR_clear_error();
  return verified;
}

}  // namespace

// Returning normally means the certificate is good; every other outcome throws. With a null
// subject there is no entry and no issuer, so the check ends in an error even when the signature
// verifies.
void CheckStapledOCSPResponse(const std::string& der, const TX509Cert* subject,
                              IwltCertStorage& caStorage, const TOCSPLogEvent& log,
                              const TX509CertCopies& presented) {
  auto say = [&log](const std::string& fmt, const TArgs& args) {
    if (log) log(fmt, args);
  };
  // The decoder moves the pointer it is given past what it has read, so it gets a separate
  // variable.
  const auto* bytes = reinterpret_cast<const unsigned char*>(der.data());
  std::unique_ptr<OCSP_RESPONSE, TOcspResponseFree> response(
      d2i_OCSP_RESPONSE(nullptr, &bytes, static_cast<long>(der.size())));
  std::unique_ptr<OCSP_BASICRESP, TOcspBasicFree> basic;
  int code = 0;
  // Stays -1 when the bytes do not decode. Both that case and a responder's own error status end
  // in the same exception below.
  int serverResult = -1;
  if (!response) {
    code = 1;
  } else {
    serverResult = OCSP_response_status(response.get());
    if (serverResult == OCSP_RESPONSE_STATUS_SUCCESSFUL) {
      // The basic response comes with its own reference and is freed separately. The entry, the
      // signer and the carried certificates used below point into it, so it must live until the
      // end of the function.
      basic.reset(OCSP_response_get1_basic(response.get()));
      if (!basic) code = 2;
    }
  }
  ERR_clear_error();
  if (code != 0 || serverResult != OCSP_RESPONSE_STATUS_SUCCESSFUL) {
    throw EElSSLError(kStatusBadResponse);
  }
  say(kServerResultLine, {code, std::string("oseSuccessful")});

  OCSP_SINGLERESP* entry = subject ? EntryFor(basic.get(), *subject) : nullptr;
  int status = V_OCSP_CERTSTATUS_UNKNOWN;
  if (entry) {
    int reason = 0;
    status = OCSP_single_get0_status(entry, &reason, nullptr, nullptr, nullptr);
  }
  // Logged before the signature, the signer and the freshness are checked: a line with csGood can
  // still be followed by an error.
  if (subject) say(kCertStatusLine, {std::string(CertStatusName(status))});

  // The certificates the response carries, as one chain where they continue each other.
  const STACK_OF(X509)* carried = OCSP_resp_get0_certs(basic.get());
  const int count = carried ? sk_X509_num(carried) : 0;
  TX509Chain chain;
  std::vector<std::unique_ptr<TX509Cert>> loose;
  std::vector<const TX509Cert*> certificates;
  std::vector<X509*> known;
  for (int i = 0; i < count; ++i) {
    known.push_back(sk_X509_value(carried, i));
    // This wrapper lasts for one pass, so the pointer kept is to the chain's newest entry or, when
    // the certificate does not continue the chain, to a clone owned by `loose`. Each pass adds
    // exactly one pointer, which keeps the index equal to the position in the response.
    TX509Cert cert(sk_X509_value(carried, i), nullptr);
    if (chain.Add(cert)) {
      certificates.push_back(chain.Certificates(chain.Count() - 1));
    } else {
      loose.push_back(cert.Clone(false));
      certificates.push_back(loose.back().get());
    }
  }
  // Certificate dates are UTC: the moment is the current UTC time, whatever the local zone. A
  // response that carries none has nothing to judge here: its signer must be the issuer itself.
  int validity = certificates.empty() ? cvOk : cvInvalid;
  // Goes from the last carried certificate to the first and stops at the first failure, so
  // `validity` holds the result that decides. With three certificates of which the middle one
  // fails, validity[2] and validity[1] are logged and certificate 0 is not judged.
  for (int i = static_cast<int>(certificates.size()) - 1; i >= 0; --i) {
    TSBCertificateValidityReasons reasons = 0;
    caStorage.TLS_Validate(*certificates[static_cast<std::size_t>(i)], true, false, NowUTC(),
                           validity, reasons);
    say(kValidityLine, {i, CertValidityToStr(validity)});
    if (validity != cvOk) break;
  }
  // Only the subject's issuer answers for it, itself or through a responder it named; the
  // issuer is found among the certificates carried, the chain the server sent (its signature on
  // the validated subject proves its key) and those of the CA storage.
  for (const std::unique_ptr<TX509Cert>& cert : presented) known.push_back(cert->Handle());
  for (int i = 0; i < caStorage.Count(); ++i) {
    if (TX509Cert* cert = caStorage.Certificates(i)) known.push_back(cert->Handle());
  }
  // `known` holds borrowed pointers into the response, the caller's copies and the CA storage, so
  // none of these may change before the check is over.
  X509* issuer = subject ? IssuerAmong(subject->Handle(), known) : nullptr;
  std::unique_ptr<STACK_OF(X509), TX509StackFree> issuerStack(sk_X509_new_null());
  if (issuer && issuerStack) sk_X509_push(issuerStack.get(), issuer);
  // The signature is judged before the content: a response with a bad signature reads as such even
  // if it has no entry for the subject or says revoked.
  if (validity != cvOk || !SignatureVerifies(basic.get(), issuerStack.get())) {
    throw EElSSLError(kStatusInvalidSignature);
  }
  if (!entry) throw EElSSLError(kStatusUnknown);
  X509* signer = nullptr;
  // Looks for the signer in the same two places as the signature check. When none is found the
  // pointer stays null, which AuthorisedResponder refuses.
  OCSP_resp_get0_signer(basic.get(), &signer, issuerStack.get());
  ERR_clear_error();
  if (!AuthorisedResponder(signer, issuer)) throw EElSSLError(kStatusInvalidSignature);
  // Freshness comes before the status, so an old answer is not used in either direction. A revoked
  // entry whose next update passed an hour ago, 3600 seconds against an allowance of 300, raises
  // the unknown error and not the revoked one.
  if (!Fresh(entry)) throw EElSSLError(kStatusUnknown);
  if (status == V_OCSP_CERTSTATUS_REVOKED) throw EElSSLError(kStatusRevoked);
  if (status != V_OCSP_CERTSTATUS_GOOD) throw EElSSLError(kStatusUnknown);
}

TX509CertCopies PresentedChainOf(const TX509Cert& certificate) {
  TX509CertCopies copies;
  const TX509Chain* chain = certificate.Chain();
  if (chain == nullptr || chain->Count() == 0) {
    copies.push_back(certificate.Clone(false));
    return copies;
  }
  for (int i = 0; i < chain->Count(); ++i) copies.push_back(chain->Certificates(i)->Clone(false));
  return copies;
}

// ---------------------------------------------------------------------------------------------

TwltHTTP_SB_SSL::TwltHTTP_SB_SSL(TComponent* owner)
    : TwltHTTPClient(owner),
      OnHTTPSetupVersionsAndCipherSuites(&TwltHTTP_SB_SSL::DefaultSetupVersionsAndCipherSuites) {}

// The transport goes first because it was given a pointer to the engine. After a hand-over both
// pointers are null and nothing is freed here.
TwltHTTP_SB_SSL::~TwltHTTP_SB_SSL() {
  FreeSSLHandler();
  delete FHTTPS_SecureClient;
}

void TwltHTTP_SB_SSL::DefaultSetupVersionsAndCipherSuites(TObject&,
                                                          TwltSSLIOHandlerTransport& tlsHandler) {
  // The versions must be set first, because the next line chooses the suites from them.
  tlsHandler.SetVersions(VersionBit(sbTLS12));
  tlsHandler.SetupStandardCiphersuites(tlsHandler.Versions());
}

TwltTLSClient& TwltHTTP_SB_SSL::HTTPS_SecureClient() {
  if (!FHTTPS_SecureClient) FHTTPS_SecureClient = new TwltElSSLClient(nullptr);
  return *FHTTPS_SecureClient;
}

// Reaches a live connection at once; without one the handler is just stored, and SetupTLS wires it
// to the next transport. The two log setters work alike.
void TwltHTTP_SB_SSL::SetOnError(TSBErrorEvent handler) {
  FOnError = std::move(handler);
  if (FSSLHandler) FSSLHandler->SecureClient().OnError = FOnError;
}

void TwltHTTP_SB_SSL::SetOnLog(TSBSSLLogEvent handler) {
  FOnLog = std::move(handler);
  if (FSSLHandler) FSSLHandler->OnLog = FOnLog;
}

void TwltHTTP_SB_SSL::SetOnLogFmt(TSBSSLLogFmtEvent handler) {
  FOnLogFmt = std::move(handler);
  if (FSSLHandler) FSSLHandler->OnLogFmt = FOnLogFmt;
}

void TwltHTTP_SB_SSL::Log(const std::string& msg) {
  if (FOnLog) FOnLog(*this, msg);
}

// The format event takes precedence: when both events are set, the plain one does not get this
// line. Formatting is done only for the plain event.
void TwltHTTP_SB_SSL::Log(const std::string& msgFmt, const TArgs& msgArgs) {
  if (FOnLogFmt) {
    FOnLogFmt(*this, msgFmt, msgArgs);
  } else if (FOnLog) {
    Log(Format(msgFmt, msgArgs));
  }
}

void TwltHTTP_SB_SSL::Log(const TFormatParams& formatParams) {
  Log(formatParams.Fmt(), formatParams.Args());
}

void TwltHTTP_SB_SSL::LogError(const std::string& msg) {
  if (OnLogErrorEvent) OnLogErrorEvent(*this, msg);
}

void TwltHTTP_SB_SSL::LogError(const std::string& msgFmt, const TArgs& msgArgs) {
  if (OnLogErrorFmtEvent) {
    OnLogErrorFmtEvent(*this, msgFmt, msgArgs);
  } else if (OnLogErrorEvent) {
    LogError(Format(msgFmt, msgArgs));
  }
}

void TwltHTTP_SB_SSL::FreeSSLHandler() {
  if (!FSSLHandler) return;
  // The base class must let go of the transport before it is deleted, or it would keep a dangling
  // pointer.
  if (IOHandler() == FSSLHandler) SetIOHandler(nullptr);
  delete FSSLHandler;
  FSSLHandler = nullptr;
}

void TwltHTTP_SB_SSL::Connect(int timeoutMs) {
  if (Connected()) {
    TwltHTTPClient::Connect(timeoutMs);
    return;
  }
  // A transport left from a connect that failed half-way is not used again.
  FreeSSLHandler();
  TwltTransport* tunnel = nullptr;
  if (FTunnelManager) tunnel = FTunnelManager->CreateTunnel(this, Host(), Port());
  const std::string protocol = URI() ? URI()->Protocol() : std::string();
  if (protocol == "https" || protocol == "wss") {
    SetupTLS(tunnel);
  } else if (tunnel) {
    Attach(tunnel);
    // A timeout of zero leaves the session's own limits as they are.
    if (Timeout() != 0) {
      Sess()->SetSendTimeout(Timeout());
      Sess()->SetRecvTimeout(Timeout());
    }
  }
  // Set for every new connection, because the engine and its settings outlive the transport.
  // CertChain goes back to the client's own certificate, and clearing the flags lets the client's
  // OCSP response be sent once again.
  if (FSSLHandler) {
    TSBExtensions& extensions = FSSLHandler->Extensions();
    extensions.ServerName = Host();
    extensions.StatusRequest = FOCSPStapling;
    CertChain = FClientCertificate ? &FClientCertificate->asX509Certificate() : nullptr;
    ClientOCSPResponseSent = false;
    SendClientOCSPResponse = false;
  }
  TwltHTTPClient::Connect(timeoutMs);
}

void TwltHTTP_SB_SSL::SetupTLS(TwltTransport* tunnel) {
  if (!FSSLHandler) {
    // Held by a local owner until the setup is complete: if a step throws, such as the one for a
    // missing CA storage, the transport is freed and FSSLHandler stays null.
    auto handler = std::make_unique<TwltSSLIOHandlerTransport>(nullptr);
    handler->SetName("SSLHandler");
    TwltTLSClient& engine = HTTPS_SecureClient();
    handler->SetSecureClient(&engine);
    // Leaves the verdict on the server certificate to CertificateValidate.
    engine.SetAutoValidateCertificates(false);
    if (tunnel) {
      // A component may have only one owner, so the tunnel leaves its old one before the transport
      // takes it over.
      if (tunnel->Owner()) tunnel->Owner()->RemoveComponent(tunnel);
      handler->InsertComponent(tunnel);
      handler->SetTransport(tunnel);
    }
    // The handlers capture this client, so HandOverTLS must clear them before the engine may
    // outlive it.
    engine.OnCertificateValidate = [this](TObject&, TX509Cert& certificate, int& validity,
                                          TSBCertificateValidityReasons& reasons) {
      CertificateValidate(certificate, validity, reasons);
    };
    engine.OnCertificateNeededEx = [this](TObject&, TX509Cert*& certificate) {
      CertificateNeededEx(certificate);
    };
    engine.OnCertificateStatus = [this](TObject&, int, const std::string& response) {
      CertificateStatus(response);
    };
    engine.OnRenegotiationRequest = [this](TObject&, bool&) { RenegotiationRequest(); };
    handler->OnLog = FOnLog;
    handler->OnLogFmt = FOnLogFmt;
    // The engine outlives transports: its entry from an earlier connection is used again.
    std::vector<TSBCustomExtension>& others = engine.Extensions().OtherExtensions;
    FClientOCSPExtension = -1;
    for (std::size_t i = 0; i < others.size(); ++i) {
      if (others[i].ExtensionType == kClientOCSPExtensionType) {
        FClientOCSPExtension = static_cast<int>(i);
      }
    }
    // An index is kept and not a pointer, since the vector may move its entries when it grows.
    // With two other entries present, the new one gets index 2.
    if (FClientOCSPExtension < 0) {
      TSBCustomExtension extension;
      extension.ExtensionType = kClientOCSPExtensionType;
      others.push_back(extension);
      FClientOCSPExtension = static_cast<int>(others.size()) - 1;
    }
    // An earlier connection may have left the entry on. The first handshake goes without it;
    // RenegotiationRequest turns it on.
    others[static_cast<std::size_t>(FClientOCSPExtension)].Enabled = false;
    handler->OnSSLEstablished = OnSSLEstablished;
    engine.OnError = FOnError;
    // Runs before the storage and the resumption setting are applied, so a handler that sets
    // either of these on the transport is overruled below.
    if (OnHTTPSetupVersionsAndCipherSuites) OnHTTPSetupVersionsAndCipherSuites(*this, *handler);
    if (!FCACertStorage) throw EwltException(kNoCACertStorage);
    handler->SetCertStorage(FCACertStorage);
    handler->SetUseSessionResumption(FEnableTLSResume);
    SetAllowCookies(true);
    FSSLHandler = handler.release();
  }
  SetIOHandler(FSSLHandler);
}

bool TwltHTTP_SB_SSL::SecureScheme(const TwltURI& uri) const {
  return uri.Protocol() == "https" || uri.Protocol() == "wss";
}

void TwltHTTP_SB_SSL::Disconnect() {
  // The base class disconnects while the transport is still in place; FreeSSLHandler would take it
  // away.
  TwltHTTPClient::Disconnect();
  FreeSSLHandler();
}

void TwltHTTP_SB_SSL::HandOverTLS() {
  if (FHTTPS_SecureClient) {
    TwltTLSClient& engine = *FHTTPS_SecureClient;
    engine.OnCertificateValidate = nullptr;
    engine.OnCertificateNeededEx = nullptr;
    engine.OnCertificateStatus = nullptr;
    engine.OnRenegotiationRequest = nullptr;
  }
  // The engine gets its new owner before this client forgets it. With no transport the engine
  // stays here; otherwise the next HTTPS_SecureClient call makes a new one.
  if (FSSLHandler && FHTTPS_SecureClient) FSSLHandler->InsertComponent(FHTTPS_SecureClient);
  if (FSSLHandler) FHTTPS_SecureClient = nullptr;
  FSSLHandler = nullptr;
  SetIOHandler(nullptr);
}

TwltTextConnection* TwltHTTP_SB_SSL::Detach() {
  // The pointer is taken before the base class detaches, then the connection becomes the
  // transport's owner and HandOverTLS puts the engine under the transport.
  TwltTransport* handler = FSSLHandler;
  TwltTextConnection* connection = TwltHTTPClient::Detach();
  if (handler) {
    if (connection) connection->InsertComponent(handler);
    HandOverTLS();
  }
  return connection;
}

void TwltHTTP_SB_SSL::CertificateValidate(TX509Cert& certificate, int& validity,
                                          TSBCertificateValidityReasons& reasons) {
  // Starts as invalid, so without a CA storage the certificate is refused.
  validity = cvInvalid;
  const TX509Chain* chain = certificate.Chain();
  // The full check, host included, is made for the first certificate of a chain, found by address
  // and not by content. An event for a later one gets cvOk and leaves the copies kept below alone.
  if (!chain || chain->Count() == 0 || chain->Certificates(0) == &certificate) {
    if (FCACertStorage) {
      const std::string host = URI() ? URI()->Host() : Host();
      // An address is checked against the certificate's addresses, a name against its names.
      const bool address = IsIPAddressText(host);
      TX509Store* additional =
          FSSLHandler && FSSLHandler->CertStorage()
              ? &FSSLHandler->CertStorage()->asSBBCertStorage()
              : nullptr;
      FCACertStorage->TLS_ValidateForSSL(certificate, address ? std::string() : host,
                                         address ? host : std::string(), hrServer, additional,
                                         true, true, NowUTC(), validity, reasons);
    } else {
      reasons = vrBadData;
    }
    // Copies are kept because the status event brings only the response. Until a certificate has
    // been validated there is no subject, and a stapled response cannot pass.
    FLastCertificate = certificate.Clone(false);
    FLastChain = PresentedChainOf(certificate);
  } else {
    validity = cvOk;
  }
  const TFormatParams line = X509ValidityLogParams(validity, reasons, certificate.Handle());
  Log(line);
  if (validity != cvOk) LogError(line.Fmt(), line.Args());
}

// Hands out one certificate per call and moves CertChain on to its issuer; null ends the chain.
// For a client certificate issued by an intermediate under a self-signed root, the calls give the
// client certificate, the intermediate, then null.
void TwltHTTP_SB_SSL::CertificateNeededEx(TX509Cert*& certificate) {
  certificate = CertChain;
  // Set only when a certificate is asked for, so the client's OCSP response waits for a server
  // that requests client authentication.
  SendClientOCSPResponse = FOCSPStapling;
  if (!certificate) return;
  if (certificate->SelfSigned() || !FCACertStorage) {
    CertChain = nullptr;
    return;
  }
  const int index = FCACertStorage->GetIssuerCertificate(*certificate);
  if (index < 0) {
    CertChain = nullptr;
    return;
  }
  TX509Cert* issuer = FCACertStorage->Certificates(index);
  CertChain = issuer && !issuer->SelfSigned() ? issuer : nullptr;
}

void TwltHTTP_SB_SSL::CertificateStatus(const std::string& response) {
  Log(std::string(kHandleCertificateStatus));
  // Set before the check, so it tells that a response arrived and not that it was good.
  FGotOCSPResponse = true;
  if (!FCACertStorage) throw EElSSLError(kStatusInvalidSignature);
  CheckStapledOCSPResponse(
      response, FLastCertificate.get(), *FCACertStorage,
      [this](const std::string& fmt, const TArgs& args) { Log(fmt, args); }, FLastChain);
}

void TwltHTTP_SB_SSL::RenegotiationRequest() {
  if (!FSSLHandler || FClientOCSPExtension < 0) return;
  std::vector<TSBCustomExtension>& others = FSSLHandler->Extensions().OtherExtensions;
  // The list belongs to the transport and can be changed from outside, so the stored index is
  // checked again before use.
  if (FClientOCSPExtension >= static_cast<int>(others.size())) return;
  TSBCustomExtension& extension = others[static_cast<std::size_t>(FClientOCSPExtension)];
  // The first renegotiation after a certificate request carries the response; the next one on the
  // same connection finds the sent flag set and switches the entry off.
  if (SendClientOCSPResponse && !ClientOCSPResponseSent) {
    extension.Enabled = true;
    extension.ExtensionData = FClientOCSPResponse;
    extension.ExtensionType = kClientOCSPExtensionType;
    ClientOCSPResponseSent = true;
  } else {
    extension.Enabled = false;
  }
  // A certificate request in the new handshake gets the whole chain again, from the client's
  // own certificate on.
  CertChain = FClientCertificate ? &FClientCertificate->asX509Certificate() : nullptr;
}

}  // namespace halyard

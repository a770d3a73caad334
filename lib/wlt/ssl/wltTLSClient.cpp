/*
 * Runs the client side of TLS with OpenSSL over two memory BIOs in place of a socket.
 * DataAvailable puts bytes from OnReceive into FNetIn, Drive advances the handshake or reads plain
 * text for OnData, and Flush empties FNetOut through OnSend. StartSession makes a fresh SSL object
 * on one lasting context, while FSession outlives it for resumption. Exceptions thrown by handlers
 * inside OpenSSL are parked in gPending and raised again by RethrowPending after the call.
 * Protocol failures end in Fail, which frees the SSL object before it tells the owner.
 */
#include "wlt/ssl/wltTLSClient.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/tls1.h>
#include <openssl/x509_vfy.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <utility>
#include <vector>

#include "wlt/WltExceptions.h"
#include "wlt/wltSockAddr.h"

namespace halyard {

namespace {

// The security level of every TLS context of this library: OpenSSL's own default, set here so a
// system openssl.cnf cannot change it. Certificate chains are not checked by OpenSSL but by the
// certificate stores (wltX509.h), which keep their own level.
constexpr int kTLSContextSecurityLevel = 2;
// Ends the questions to OnCertificateNeededEx if the handler keeps answering with certificates.
constexpr int kMaxClientChain = 16;

int ProtocolOf(int version) {
  switch (version) {
    case sbTLS1:
      return TLS1_VERSION;
    case sbTLS11:
      return TLS1_1_VERSION;
    case sbTLS12:
      return TLS1_2_VERSION;
    case sbTLS13:
      return TLS1_3_VERSION;
    default:
      return 0;
  }
}

// A protocol number not listed here is reported as TLS 1.2.
int VersionOf(int protocol) {
  switch (protocol) {
    case SSL3_VERSION:
      return sbSSL3;
    case TLS1_VERSION:
      return sbTLS1;
    case TLS1_1_VERSION:
      return sbTLS11;
    case TLS1_3_VERSION:
      return sbTLS13;
    default:
      return sbTLS12;
  }
}

// Turns OpenSSL's states into the numbers the engine reports; 12, a finished handshake, is what
// the transport tests before it resumes. Several states share a number, and the numbers do not
// follow the order of the handshake: 13, the server's done message, comes before 6, the client's
// key exchange.
int StateOf(OSSL_HANDSHAKE_STATE state) {
  switch (state) {
    case TLS_ST_BEFORE:
      return 0;
    case TLS_ST_CW_CLNT_HELLO:
      return 1;
    case TLS_ST_CR_SRVR_HELLO:
      return 2;
    case TLS_ST_CR_CERT:
    case TLS_ST_CR_CERT_STATUS:
    case TLS_ST_CR_CERT_REQ:
      return 3;
    case TLS_ST_CR_KEY_EXCH:
      return 4;
    case TLS_ST_CW_CERT:
      return 5;
    case TLS_ST_CW_KEY_EXCH:
      return 6;
    case TLS_ST_CW_CERT_VRFY:
      return 7;
    case TLS_ST_CW_CHANGE:
      return 8;
    case TLS_ST_CW_FINISHED:
      return 9;
    case TLS_ST_CR_CHANGE:
    case TLS_ST_CR_SESSION_TICKET:
      return 10;
    case TLS_ST_CR_FINISHED:
      return 11;
    case TLS_ST_OK:
      return 12;
    case TLS_ST_CR_SRVR_DONE:
      return 13;
    default:
      return 14;
  }
}

// The place of a suite in OpenSSL's own order of every suite it knows (its preference: ECDHE
// before DHE before RSA key exchange, AEAD before CBC); unknown suites come last.
std::size_t CipherPreference(const SSL_CIPHER* cipher) {
  // The order is taken once, from a throw-away context opened to all suites and security levels,
  // so it also ranks suites that the working context would leave out. If that context cannot be
  // made the order is empty and all suites rank 0, which the stable sort leaves as they were.
  static const std::vector<std::uint32_t> order = [] {
    std::vector<std::uint32_t> ids;
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    if (context && SSL_CTX_set_cipher_list(context, "ALL:COMPLEMENTOFALL:@SECLEVEL=0") == 1) {
      STACK_OF(SSL_CIPHER)* all = SSL_CTX_get_ciphers(context);
      for (int i = 0; i < sk_SSL_CIPHER_num(all); ++i) {
        ids.push_back(SSL_CIPHER_get_id(sk_SSL_CIPHER_value(all, i)));
      }
    }
    SSL_CTX_free(context);
    ERR_clear_error();
    return ids;
  }();
  const auto found = std::find(order.begin(), order.end(), SSL_CIPHER_get_id(cipher));
  return static_cast<std::size_t>(found - order.begin());
}

// An exception raised by an owner's handler inside an OpenSSL callback waits here until the
// OpenSSL call has returned; C++ exceptions never cross OpenSSL's frames.
thread_local std::exception_ptr gPending;

void RethrowPending() {
  if (gPending) {
    // The slot is emptied before the throw, so that an exception is raised once and does not
    // surface later in another session on this thread.
    std::exception_ptr pending = std::exchange(gPending, nullptr);
    std::rethrow_exception(pending);
  }
}

}  // namespace

// Gives the code that OnError receives for an alert. Alert 40, handshake failure, becomes 0x12806,
// which Drive also uses for a handshake that failed without an alert. An unlisted alert gives
// 0x12819, also the code for a failed read without one.
int AlertToErrorCode(int alert) {
  switch (alert) {
    case SSL_AD_UNEXPECTED_MESSAGE:
      return 0x12801;
    case SSL_AD_BAD_RECORD_MAC:
      return 0x12802;
    case SSL_AD_DECRYPTION_FAILED:
      return 0x12803;
    case SSL_AD_RECORD_OVERFLOW:
      return 0x12804;
    case SSL_AD_DECOMPRESSION_FAILURE:
      return 0x12805;
    case SSL_AD_HANDSHAKE_FAILURE:
      return 0x12806;
    case SSL_AD_NO_CERTIFICATE:
      return 0x12807;
    case SSL_AD_BAD_CERTIFICATE:
      return 0x12808;
    case SSL_AD_UNSUPPORTED_CERTIFICATE:
      return 0x12809;
    case SSL_AD_CERTIFICATE_REVOKED:
      return 0x1280A;
    case SSL_AD_CERTIFICATE_EXPIRED:
      return 0x1280B;
    case SSL_AD_CERTIFICATE_UNKNOWN:
      return 0x1280C;
    case SSL_AD_ILLEGAL_PARAMETER:
      return 0x1280D;
    case SSL_AD_UNKNOWN_CA:
      return 0x1280E;
    case SSL_AD_ACCESS_DENIED:
      return 0x1280F;
    case SSL_AD_DECODE_ERROR:
      return 0x12810;
    case SSL_AD_DECRYPT_ERROR:
      return 0x12811;
    case SSL_AD_EXPORT_RESTRICTION:
      return 0x12812;
    case SSL_AD_PROTOCOL_VERSION:
      return 0x12813;
    case SSL_AD_INSUFFICIENT_SECURITY:
      return 0x12814;
    case SSL_AD_INTERNAL_ERROR:
      return 0x12815;
    case SSL_AD_USER_CANCELLED:
      return 0x12816;
    case SSL_AD_NO_RENEGOTIATION:
      return 0x12817;
    case SSL_AD_CLOSE_NOTIFY:
      return 0x12818;
    case SSL_AD_UNSUPPORTED_EXTENSION:
      return 0x1281A;
    case SSL_AD_INAPPROPRIATE_FALLBACK:
      return 0x1281C;
    case SSL_AD_UNKNOWN_PSK_IDENTITY:
      return 0x1281D;
    case SSL_AD_CERTIFICATE_UNOBTAINABLE:
      return 0x1281E;
    case SSL_AD_UNRECOGNIZED_NAME:
      return 0x1281F;
    case SSL_AD_BAD_CERTIFICATE_STATUS_RESPONSE:
      return 0x12820;
    case SSL_AD_BAD_CERTIFICATE_HASH_VALUE:
      return 0x12821;
    case SSL_AD_MISSING_EXTENSION:
      return 0x12822;
    case SSL_AD_CERTIFICATE_REQUIRED:
      return 0x12823;
    case SSL_AD_NO_APPLICATION_PROTOCOL:
      return 0x12824;
    default:
      return 0x12819;
  }
}

// A new client has each known suite enabled and TLS 1.2 as its one version.
TwltTLSClient::TwltTLSClient(TComponent* owner)
    : TComponent(owner),
      FSuites(static_cast<std::size_t>(CipherSuiteCount()), true),
      FVersions(VersionBit(sbTLS12)) {
  FContext = SSL_CTX_new(TLS_client_method());
  if (!FContext) throw EwltException("TLS context could not be made");
  SSL_CTX_set_security_level(FContext, kTLSContextSecurityLevel);
  // OpenSSL's own session cache stays off because the session to resume is held by hand in
  // FSession.
  SSL_CTX_set_session_cache_mode(FContext, SSL_SESS_CACHE_OFF);
  // SSL_VERIFY_PEER makes a refusal by VerifyCallback end the handshake. Under SSL_VERIFY_NONE a
  // client would carry on despite it.
  SSL_CTX_set_verify(FContext, SSL_VERIFY_PEER, nullptr);
  SSL_CTX_set_cert_verify_callback(FContext, &TwltTLSClient::VerifyCallback, this);
  SSL_CTX_set_cert_cb(FContext, &TwltTLSClient::ClientCertCallback, this);
  SSL_CTX_set_tlsext_status_cb(FContext, &TwltTLSClient::StatusCallback);
  SSL_CTX_set_tlsext_status_arg(FContext, this);
  // This callback gets no argument for the owner object, so it finds it through the app data that
  // StartSession puts on the SSL object, as PskCallback does.
  SSL_CTX_set_info_callback(FContext, &TwltTLSClient::InfoCallback);
  SSL_CTX_set_msg_callback(FContext, &TwltTLSClient::MessageCallback);
  SSL_CTX_set_msg_callback_arg(FContext, this);
}

TwltTLSClient::~TwltTLSClient() {
  FreeSession();
  SSL_SESSION_free(FSession);
  SSL_CTX_free(FContext);
}

// A number outside the table reads as disabled here and is ignored by SetCipherSuites.
bool TwltTLSClient::CipherSuites(int suite) const {
  return suite >= 0 && suite < static_cast<int>(FSuites.size()) &&
         FSuites[static_cast<std::size_t>(suite)];
}

void TwltTLSClient::SetCipherSuites(int suite, bool enabled) {
  if (suite >= 0 && suite < static_cast<int>(FSuites.size())) {
    FSuites[static_cast<std::size_t>(suite)] = enabled;
  }
}

std::string TwltTLSClient::OpenSslCipherList() {
  // Made again only when the enabled suites differ from those it was made for: each session
  // start asks for it, and owners set the same suites up again for each connection.
  if (FSuites == FCipherListSuites) return FCipherList;
  // SSL_CIPHER_find works through an SSL object, so a temporary one is made for the look-ups.
  SSL* probe = SSL_new(FContext);
  std::vector<const SSL_CIPHER*> offered;
  for (int suite = 0; suite < static_cast<int>(FSuites.size()); ++suite) {
    if (!FSuites[static_cast<std::size_t>(suite)]) continue;
    const int code = CipherSuiteCode(suite);
    if ((code >> 8) == 0x13) continue;  // TLS 1.3 suites have their own list
    // OpenSSL looks a suite up by its two code bytes, high byte first: 0xC02F becomes C0, 2F.
    // Suites that this OpenSSL does not know are left out.
    const unsigned char bytes[2] = {static_cast<unsigned char>(code >> 8),
                                    static_cast<unsigned char>(code & 0xFF)};
    const SSL_CIPHER* cipher = probe ? SSL_CIPHER_find(probe, bytes) : nullptr;
    if (!cipher) continue;
    const int nid = SSL_CIPHER_get_cipher_nid(cipher);
    if (nid == NID_undef || nid == NID_rc4) continue;  // NULL and RC4 suites never
    offered.push_back(cipher);
  }
  // The enabled suites in OpenSSL's order of preference (forward secrecy and AEAD first), not in
  // code order, which put RSA key exchange and CBC first: servers that follow the client's order
  // then chose them over ECDHE with AES-GCM.
  std::stable_sort(offered.begin(), offered.end(), [](const SSL_CIPHER* a, const SSL_CIPHER* b) {
    return CipherPreference(a) < CipherPreference(b);
  });
  std::string list;
  for (const SSL_CIPHER* cipher : offered) {
    if (!list.empty()) list += ':';
    list += SSL_CIPHER_get_name(cipher);
  }
  SSL_free(probe);
  ERR_clear_error();
  FCipherList = list;
  // Stored together with the list, as the key by which the early return above recognises that the
  // list still fits.
  FCipherListSuites = FSuites;
  return list;
}

// Ends the SSL object of one connection and leaves FSession alone, so the session can still be
// resumed.
void TwltTLSClient::FreeSession() {
  if (FSsl) {
    SSL_free(FSsl);  // frees both BIOs
    FSsl = nullptr;
    // The BIOs are gone with the SSL object. Flush tests FNetOut, so a stale pointer here would be
    // read after its release.
    FNetIn = FNetOut = nullptr;
  }
  FActive = false;
}

void TwltTLSClient::StartSession(bool resume) {
  // What the last connection left behind, its alerts, server chain, refusal and peer extensions,
  // is wiped before the first new message, because owners read these values after a handshake.
  FreeSession();
  FResumed = false;
  FHandshakeDone = false;
  FAlertReceived = FAlertSent = -1;
  FCertificateRequested = false;
  FServerChain.reset();
  FRefusedCertificate.reset();
  FRefusedValidity = cvOk;
  FRefusedReasons = 0;
  FPeerExtensions = {};
  RegisterCustomExtensions();
  // The list goes on the context, where OpenSSL parses it once, and each session inherits it;
  // parsing a list of a hundred suites per session cost as much as a resumed handshake.
  const std::string ciphers = OpenSslCipherList();
  if (!ciphers.empty() && ciphers != FContextCiphers) {
    // FContextCiphers holds the list the context accepted. If it refuses the list this becomes
    // empty, and the check further down then tries the list on the session itself.
    FContextCiphers = SSL_CTX_set_cipher_list(FContext, ciphers.c_str()) == 1 ? ciphers : "";
    ERR_clear_error();
  }
  FSsl = SSL_new(FContext);
  if (!FSsl) throw EwltException("TLS session could not be made");
  SSL_set_app_data(FSsl, this);
  FNetIn = BIO_new(BIO_s_mem());
  FNetOut = BIO_new(BIO_s_mem());
  // An empty FNetIn has to read as "try again" and not as end of file; OpenSSL then reports
  // WANT_READ and Drive waits for more bytes.
  BIO_set_mem_eof_return(FNetIn, -1);
  SSL_set_bio(FSsl, FNetIn, FNetOut);
  SSL_set_connect_state(FSsl);

  // OpenSSL takes a range of versions, so just the lowest and the highest enabled one matter: with
  // TLS 1.0 and TLS 1.2 enabled, the range covers TLS 1.1 as well.
  int lowest = 0, highest = 0;
  for (int version = sbTLS1; version <= sbTLS13; ++version) {
    if (!(FVersions & VersionBit(static_cast<TSBVersion>(version)))) continue;
    if (!lowest) lowest = ProtocolOf(version);
    highest = ProtocolOf(version);
  }
  std::string tls13;
  for (int suite = 0; suite < static_cast<int>(FSuites.size()); ++suite) {
    const int code = CipherSuiteCode(suite);
    if (!FSuites[static_cast<std::size_t>(suite)] || (code >> 8) != 0x13) continue;
    if (!tls13.empty()) tls13 += ':';
    tls13 += CipherSuiteToStr(suite);
  }
  // All settings have to be accepted before the session starts. Having no suite for older versions
  // is allowed only when TLS 1.3 is the highest version, and an empty TLS 1.3 list leaves
  // OpenSSL's own choice in place.
  const bool configured = lowest != 0 && SSL_set_min_proto_version(FSsl, lowest) == 1 &&
                          SSL_set_max_proto_version(FSsl, highest) == 1 &&
                          (ciphers.empty() ? highest == TLS1_3_VERSION
                                           : ciphers == FContextCiphers ||
                                                 SSL_set_cipher_list(FSsl, ciphers.c_str()) == 1) &&
                          (highest != TLS1_3_VERSION || tls13.empty() ||
                           SSL_set_ciphersuites(FSsl, tls13.c_str()) == 1);
  if (!configured) {
    ERR_clear_error();
    Fail(0x1281B, false);  // ERROR_SSL_NO_SHARED_CIPHER: nothing left to offer
    return;
  }
  // With no name set none is sent, and InternalValidate falls back on FTargetHost.
  if (!FExtensions.ServerName.empty()) {
    SSL_set_tlsext_host_name(FSsl, FExtensions.ServerName.c_str());
  }
  if (FExtensions.StatusRequest) SSL_set_tlsext_status_type(FSsl, TLSEXT_STATUSTYPE_ocsp);
  // OpenSSL offers the pre-shared key suites only to a session with this callback.
  if (OnKeyNeeded) SSL_set_psk_client_callback(FSsl, &TwltTLSClient::PskCallback);
  // Resumption is an offer: the server may decline it and run a full handshake, and Established
  // reads the outcome into FResumed.
  if (resume && FSession) SSL_set_session(FSsl, FSession);
  // Writes the client hello and sends it, so the first bytes leave before StartSession returns.
  Drive();
}

void TwltTLSClient::Open() {
  StartSession(false);
}

void TwltTLSClient::ResumeSession() {
  StartSession(true);
}

void TwltTLSClient::Flush() {
  if (!FNetOut) return;
  char buffer[16384];
  for (;;) {
    const int pending = static_cast<int>(BIO_ctrl_pending(FNetOut));
    if (pending <= 0) break;
    // Output goes out in pieces of at most 16384 bytes: 20000 pending bytes make one piece of
    // 16384 and one of 3616.
    const int n = BIO_read(FNetOut, buffer, std::min<int>(pending, sizeof(buffer)));
    if (n <= 0) break;
    if (OnSend) OnSend(*this, buffer, n);
  }
}

void TwltTLSClient::UpdateState() {
  if (FSsl) FState = StateOf(SSL_get_state(FSsl));
}

void TwltTLSClient::Established() {
  FActive = true;
  FHandshakeDone = true;
  FState = 12;
  FResumed = SSL_session_reused(FSsl) == 1;
  FCurrentVersion = VersionOf(SSL_version(FSsl));
  const SSL_CIPHER* cipher = SSL_get_current_cipher(FSsl);
  // The max turns a negative answer for a code outside the table into suite 0.
  FCipherSuite = cipher ? std::max(0, CipherSuiteByCode(SSL_CIPHER_get_protocol_id(cipher))) : 0;
  // SSL_get1_session takes a reference of its own, so the session outlives the SSL object; the
  // reference held until now has to be released first.
  SSL_SESSION_free(FSession);
  FSession = SSL_get1_session(FSsl);
  if (OnCiphersNegotiated) OnCiphersNegotiated(*this);
}

void TwltTLSClient::Fail(int errorCode, bool remote) {
  // The order matters: the alert can leave only while FNetOut exists, and the session is freed
  // before the handlers run, so they find an inactive client. OnCloseConnection comes last because
  // its handler may throw, as the transport's does.
  Flush();  // the alert OpenSSL wrote, if any
  FreeSession();
  if (OnError) OnError(*this, errorCode, true, remote);
  if (OnCloseConnection) OnCloseConnection(*this, crError);
}

void TwltTLSClient::Drive() {
  if (!FSsl) return;
  // During a renegotiation OpenSSL's handshake is unfinished again. The FActive test keeps that
  // case out of here and leaves it to SSL_read below.
  if (!SSL_is_init_finished(FSsl) && !FActive) {
    // SSL_get_error looks at the thread's error queue as well as the result, so leftovers of other
    // calls have to be cleared before the operation.
    ERR_clear_error();
    const int result = SSL_do_handshake(FSsl);
    UpdateState();
    const int error = result == 1 ? SSL_ERROR_NONE : SSL_get_error(FSsl, result);
    // A handler's exception comes before the OpenSSL error it caused. When OnCertificateValidate
    // throws, VerifyCallback answers 0, and the owner should get that exception and not a plain
    // handshake failure.
    RethrowPending();
    if (result == 1) {
      // The last handshake bytes are sent before Established runs the owner's handler.
      Flush();
      Established();
    } else if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
      // This is no failure: OpenSSL needs more from the peer, and the next DataAvailable continues
      // from here.
      Flush();
      return;
    } else {
      ERR_clear_error();
      // The peer's alert explains the failure first, then the alert this side sent, as after a
      // refused certificate. Without either the general handshake code is given.
      if (FAlertReceived >= 0) {
        Fail(AlertToErrorCode(FAlertReceived), true);
      } else {
        Fail(FAlertSent >= 0 ? AlertToErrorCode(FAlertSent) : 0x12806, false);
      }
      return;
    }
  }
  char buffer[16384];
  // FSsl is tested on each pass because the OnData handler may close the session.
  while (FSsl) {
    ERR_clear_error();
    const int n = SSL_read(FSsl, buffer, sizeof(buffer));
    if (n > 0) {
      // Reading can produce output of its own, such as answers to handshake messages, and that
      // goes out before the data is handed on.
      Flush();
      if (OnData) OnData(*this, buffer, n);
      continue;
    }
    const int error = SSL_get_error(FSsl, n);
    RethrowPending();
    Flush();
    if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) break;
    ERR_clear_error();
    if (error == SSL_ERROR_ZERO_RETURN) {
      // The peer's close_notify: the session ends cleanly.
      // The session itself stays good for resumption.
      FActive = false;
      if (OnCloseConnection) OnCloseConnection(*this, crClose);
      break;
    }
    Fail(FAlertReceived >= 0 ? AlertToErrorCode(FAlertReceived) : 0x12819, FAlertReceived >= 0);
    break;
  }
}

void TwltTLSClient::DataAvailable() {
  if (!FSsl) return;
  char buffer[16384 + 2048];
  int written = 0;
  if (OnReceive) OnReceive(*this, buffer, sizeof(buffer), written);
  // The handler may have closed the session while it was reading, so FSsl is tested again before
  // FNetIn is used.
  if (written <= 0 || !FSsl) return;
  // Part of a record is kept until the rest arrives; Drive then finds nothing to deliver and
  // returns.
  BIO_write(FNetIn, buffer, written);
  Drive();
}

void TwltTLSClient::SendData(const void* buffer, int size) {
  const char* bytes = static_cast<const char*>(buffer);
  // The session is tested anew on each pass, since DataAvailable or a handler may end it midway.
  while (FSsl && FActive && size > 0) {
    ERR_clear_error();
    const int n = SSL_write(FSsl, bytes, size);
    const int error = n > 0 ? SSL_ERROR_NONE : SSL_get_error(FSsl, n);
    RethrowPending();
    Flush();
    if (n > 0) {
      // Pointer and size move only after a successful write, because OpenSSL rejects a retry whose
      // buffer has changed.
      bytes += n;
      size -= n;
    } else if (error == SSL_ERROR_WANT_READ) {
      // A renegotiation is under way: the peer's handshake messages come first. Application
      // data arriving meanwhile goes to OnData; the write is then retried with the same bytes.
      DataAvailable();
    } else if (error != SSL_ERROR_WANT_WRITE) {
      ERR_clear_error();
      Fail(0x12815, false);  // ERROR_SSL_INTERNAL_ERROR
    }
  }
}

// A silent close sends nothing and, after a finished handshake, leaves state 12, from which the
// transport may resume. Otherwise close_notify is sent and the state becomes 0.
void TwltTLSClient::Close(bool silent) {
  if (!FSsl) {
    if (!silent) FState = 0;
    return;
  }
  const bool wasEstablished = FHandshakeDone;
  if (silent) {
    // OpenSSL counts a session as bad if its SSL object is freed without a shutdown. Quiet mode
    // records the shutdown without writing a close_notify.
    SSL_set_quiet_shutdown(FSsl, 1);
    SSL_shutdown(FSsl);
  } else {
    SSL_shutdown(FSsl);
  }
  if (wasEstablished) {
    // Under TLS 1.3 the server's tickets come after the handshake, so the session is fetched again
    // here, in place of the one kept by Established.
    SSL_SESSION* session = SSL_get1_session(FSsl);
    if (session) {
      SSL_SESSION_free(FSession);
      FSession = session;
    }
  }
  ERR_clear_error();
  if (!silent) {
    // This sends the close_notify. If sending throws, the session still has to be freed before the
    // exception goes on.
    try {
      Flush();
    } catch (...) {
      FreeSession();
      FState = 0;
      throw;
    }
  }
  FreeSession();
  FState = silent && wasEstablished ? 12 : 0;
}

// Unlike Close, this drops FSession too, so nothing is left to resume. The refused certificate and
// its reasons stay until the next StartSession.
void TwltTLSClient::InternalReset() {
  FreeSession();
  SSL_SESSION_free(FSession);
  FSession = nullptr;
  FState = 0;
}

void TwltTLSClient::Renegotiate() {
  if (!FSsl || !FActive) return;
  ERR_clear_error();
  // This only starts the renegotiation; the peer's answers are handled by later DataAvailable or
  // SendData calls. TLS 1.3 has none, so SSL_renegotiate fails there and the connection goes on as
  // it was.
  if (SSL_renegotiate(FSsl) == 1) {
    SSL_do_handshake(FSsl);
    RethrowPending();
  }
  ERR_clear_error();
  Flush();
}

void TwltTLSClient::InternalValidate(int& validity, TSBCertificateValidityReasons& reasons) {
  // A missing chain is a refusal, so a call before the server has sent its certificate cannot
  // pass.
  if (!FServerChain || FServerChain->Count() == 0) {
    validity = cvInvalid;
    reasons = vrBadData;
    return;
  }
  static const TX509Store kEmpty;
  // With no store set, one with nothing added stands in, so the check still runs. The X509_STORE
  // made here is freed below.
  X509_STORE* store = (FCertStorage ? *FCertStorage : kEmpty).NewVerifyStore(false);
  // The name sent, else the host connected to: the server's certificate is never taken
  // without an identity check.
  const std::string& host = FExtensions.ServerName.empty() ? FTargetHost : FExtensions.ServerName;
  // Certificates list host names and IP addresses as separate kinds of entry, so exactly one of
  // the two arguments is filled and the other left empty.
  const bool isAddress = IsIPAddressText(host);
  const TX509Validation result =
      X509Validate(store, *FServerChain->Certificates(0), isAddress ? std::string() : host,
                   isAddress ? host : std::string(), hrServer, true, 0);
  X509_STORE_free(store);
  validity = result.Validity;
  reasons = result.Reasons;
}

int TwltTLSClient::VerifyCallback(X509_STORE_CTX* context, void* arg) {
  auto* self = static_cast<TwltTLSClient*>(arg);
  try {
    X509* leaf = X509_STORE_CTX_get0_cert(context);
    STACK_OF(X509)* sent = X509_STORE_CTX_get0_untrusted(context);
    self->FServerChain = std::make_unique<TX509Chain>();
    TX509Cert leafCert(leaf, nullptr);
    // The leaf goes in first because InternalValidate and the loop below take index 0 as the
    // server's own certificate.
    self->FServerChain->Add(leafCert);
    for (int i = 0; i < sk_X509_num(sent); ++i) {
      X509* other = sk_X509_value(sent, i);
      // OpenSSL's list of sent certificates contains the leaf as well, and it is already in the
      // chain.
      if (X509_cmp(other, leaf) == 0) continue;
      TX509Cert cert(other, nullptr);
      self->FServerChain->Add(cert);
    }
    int leafValidity = cvOk;
    TSBCertificateValidityReasons leafReasons = 0;
    // The built-in check is skipped only if the owner turned FAutoValidate off and set a handler.
    // The handler then starts from cvOk and its answer alone decides; otherwise it receives the
    // built-in verdict and may change it.
    if (self->FAutoValidate || !self->OnCertificateValidate) {
      self->InternalValidate(leafValidity, leafReasons);
    }
    bool accepted = true;
    for (int i = 0; i < self->FServerChain->Count(); ++i) {
      int validity = i == 0 ? leafValidity : cvOk;
      TSBCertificateValidityReasons reasons = i == 0 ? leafReasons : 0;
      if (self->OnCertificateValidate) {
        self->OnCertificateValidate(*self, *self->FServerChain->Certificates(i), validity, reasons);
      }
      // The first refusal is the one recorded. The handler is still shown the remaining
      // certificates, but a later cvOk does not take the refusal back.
      if (validity != cvOk && accepted) {
        accepted = false;
        self->FRefusedCertificate = self->FServerChain->Certificates(i)->Clone(false);
        self->FRefusedValidity = validity;
        self->FRefusedReasons = reasons;
      }
    }
    // OpenSSL picks the alert it sends to the server from this error.
    if (!accepted) X509_STORE_CTX_set_error(context, X509_V_ERR_CERT_REJECTED);
    return accepted ? 1 : 0;
  } catch (...) {
    gPending = std::current_exception();
    return 0;
  }
}

// Called when the server asks for a certificate. The client store is tried first, then
// OnCertificateNeededEx, then OnCertificateNeeded. With none found it still returns 1, and the
// handshake goes on without a certificate for the server to judge; 0 is for a handler that threw.
int TwltTLSClient::ClientCertCallback(SSL* ssl, void* arg) {
  auto* self = static_cast<TwltTLSClient*>(arg);
  self->FCertificateRequested = true;
  try {
    // Removes what an earlier request on the same session set, as in a renegotiation.
    SSL_certs_clear(ssl);
    if (self->FClientCertStorage) {
      TX509Store& store = *self->FClientCertStorage;
      std::vector<TX509Cert*> candidates;
      for (int i = 0; i < store.Count(); ++i) {
        if (store.Certificates(i)->PrivateKey()) candidates.push_back(store.Certificates(i));
      }
      // Without the owner's choice, the first candidate that loads.
      std::vector<TX509Cert*> tried = candidates;
      if (self->OnCertificateChoose && !candidates.empty()) {
        int index = 0;
        self->OnCertificateChoose(*self, candidates, index);
        tried.clear();
        // An index outside the list, such as -1, declines all candidates, and the handlers below
        // get their turn.
        if (index >= 0 && index < static_cast<int>(candidates.size())) {
          tried.push_back(candidates[static_cast<std::size_t>(index)]);
        }
      }
      for (TX509Cert* cert : tried) {
        if (SSL_use_certificate(ssl, cert->Handle()) == 1 &&
            SSL_use_PrivateKey(ssl, cert->PrivateKey()) == 1) {
          for (int j = 0; j < store.Count(); ++j) {
            TX509Cert* other = store.Certificates(j);
            // The store's other certificates go along so that the server can build the path.
            // Self-signed ones are left out, since a root helps only a server that already has it.
            if (other != cert && !other->SelfSigned()) SSL_add1_chain_cert(ssl, other->Handle());
          }
          ERR_clear_error();
          return 1;
        }
      }
      // A candidate that failed may have left its certificate set without a matching key.
      SSL_certs_clear(ssl);
      ERR_clear_error();
    }
    bool given = false;
    if (self->OnCertificateNeededEx) {
      self->FClientAnswers.clear();
      for (int n = 0; n < kMaxClientChain; ++n) {
        TX509Cert* cert = nullptr;
        self->OnCertificateNeededEx(*self, cert);
        if (!cert || cert->Empty()) break;
        // The first answer is the client's own certificate and needs its private key; the
        // following ones form its chain, up to a null or empty answer.
        if (n == 0) {
          if (!cert->PrivateKey() || SSL_use_certificate(ssl, cert->Handle()) != 1 ||
              SSL_use_PrivateKey(ssl, cert->PrivateKey()) != 1) {
            SSL_certs_clear(ssl);
            break;
          }
          given = true;
        } else {
          SSL_add1_chain_cert(ssl, cert->Handle());
        }
      }
      ERR_clear_error();
    }
    if (!given && self->OnCertificateNeeded) self->UseNeededCertificate(ssl);
    return 1;
  } catch (...) {
    gPending = std::current_exception();
    return 0;
  }
}

bool TwltTLSClient::UseNeededCertificate(SSL* ssl) {
  const unsigned char* types = nullptr;
  const std::size_t typeCount = SSL_get0_certificate_types(ssl, &types);
  std::string certificateBytes, keyBytes;
  // The handler is told the first certificate type the server listed, or 0 if it listed none.
  OnCertificateNeeded(*this, certificateBytes, keyBytes, typeCount > 0 && types ? types[0] : 0);
  if (certificateBytes.empty() || keyBytes.empty()) return false;
  TX509Cert certificate;
  if (!certificate.LoadFromBuffer(certificateBytes)) return false;
  BIO* bio = BIO_new_mem_buf(keyBytes.data(), static_cast<int>(keyBytes.size()));
  // No pass phrase is asked for: an encrypted key simply does not load.
  auto noPassphrase = [](char*, int, int, void*) { return 0; };
  EVP_PKEY* key = bio ? PEM_read_bio_PrivateKey(bio, nullptr, noPassphrase, nullptr) : nullptr;
  BIO_free(bio);
  if (!key) {
    // Bytes that do not load as PEM are tried as DER.
    const auto* der = reinterpret_cast<const unsigned char*>(keyBytes.data());
    key = d2i_AutoPrivateKey(nullptr, &der, static_cast<long>(keyBytes.size()));
  }
  const bool used = key && SSL_use_certificate(ssl, certificate.Handle()) == 1 &&
                    SSL_use_PrivateKey(ssl, key) == 1 && SSL_check_private_key(ssl) == 1;
  // The SSL object holds its own reference to a key it accepted, so this one is released in either
  // case; a null key is allowed.
  EVP_PKEY_free(key);
  if (!used) SSL_certs_clear(ssl);
  ERR_clear_error();
  return used;
}

unsigned int TwltTLSClient::PskCallback(SSL* ssl, const char* hint, char* identity,
                                        unsigned int maxIdentityLength, unsigned char* psk,
                                        unsigned int maxPskLength) {
  auto* self = static_cast<TwltTLSClient*>(SSL_get_app_data(ssl));
  // TLS 1.3 asks while it writes the hello, for an external key of its own kind: none is given.
  if (!self || !self->OnKeyNeeded || SSL_get_state(ssl) == TLS_ST_CW_CLNT_HELLO || gPending) {
    return 0;
  }
  try {
    const SSL_CIPHER* cipher = SSL_get_pending_cipher(ssl);
    const int suite =
        cipher ? std::max(0, CipherSuiteByCode(SSL_CIPHER_get_protocol_id(cipher))) : 0;
    std::string identityBytes, key;
    self->OnKeyNeeded(*self, hint ? hint : "", identityBytes, key, suite);
    // The identity needs room for its closing zero: with a limit of 128, at most 127 bytes fit,
    // while the key may fill its buffer. What is too long is refused, not cut, and 0 tells OpenSSL
    // that there is no key.
    if (key.empty() || key.size() > maxPskLength || identityBytes.size() >= maxIdentityLength) {
      return 0;
    }
    std::memcpy(identity, identityBytes.data(), identityBytes.size());
    identity[identityBytes.size()] = '\0';
    std::memcpy(psk, key.data(), key.size());
    return static_cast<unsigned int>(key.size());
  } catch (...) {
    gPending = std::current_exception();
    return 0;
  }
}

void TwltTLSClient::MessageCallback(int writing, int, int contentType, const void* buffer,
                                    std::size_t length, SSL*, void* arg) {
  // Only incoming handshake messages matter, and they start with four bytes: the type and a
  // three-byte length.
  if (writing || contentType != SSL3_RT_HANDSHAKE || length < 4 || gPending) return;
  const auto* message = static_cast<const unsigned char*>(buffer);
  const int type = message[0];
  if (type != SSL3_MT_SERVER_HELLO && type != SSL3_MT_ENCRYPTED_EXTENSIONS) return;
  auto* self = static_cast<TwltTLSClient*>(arg);
  // The message is the server's, not yet checked by OpenSSL: every length is bounded here.
  const std::size_t declared =
      (std::size_t{message[1]} << 16) | (std::size_t{message[2]} << 8) | message[3];
  const unsigned char* body = message + 4;
  const std::size_t size = std::min(declared, length - 4);
  std::size_t at = 0;
  if (type == SSL3_MT_SERVER_HELLO) {
    // Skips the fixed fields to reach the extensions. With a session id of 32 bytes, body[34] is
    // 32 and the extensions begin at 34 + 1 + 32 + 2 + 1 = 70.
    at = 2 + 32;  // version, random
    if (at >= size) return;
    at += 1 + std::size_t{body[at]} + 2 + 1;  // session id, suite, compression
  }
  std::vector<int> types;
  // A hello that ends before this point has no extensions; the list stays empty and the handler is
  // still called.
  if (at + 2 <= size) {
    const std::size_t end =
        std::min(size, at + 2 + ((std::size_t{body[at]} << 8) | body[at + 1]));
    at += 2;
    while (at + 4 <= end) {
      const int extension = (body[at] << 8) | body[at + 1];
      const std::size_t extensionLength = (std::size_t{body[at + 2]} << 8) | body[at + 3];
      at += 4;
      // An extension longer than the rest of the list ends the walk, and the types read before it
      // are kept.
      if (extensionLength > end - at) break;
      types.push_back(extension);
      at += extensionLength;
    }
  }
  std::vector<int>& received = self->FPeerExtensions.ReceivedTypes;
  // Types are appended because a TLS 1.3 server spreads its extensions over both messages;
  // StartSession empties the list.
  received.insert(received.end(), types.begin(), types.end());
  if (!self->OnExtensionsReceived) return;
  try {
    self->OnExtensionsReceived(*self, type);
  } catch (...) {
    gPending = std::current_exception();
  }
}

int TwltTLSClient::StatusCallback(SSL* ssl, void* arg) {
  auto* self = static_cast<TwltTLSClient*>(arg);
  try {
    const unsigned char* data = nullptr;
    const long length = SSL_get_tlsext_status_ocsp_resp(ssl, &data);
    // Without an OCSP response nothing is reported and the handshake goes on.
    if (length > 0 && data) {
      self->FPeerExtensions.StatusRequest = true;
      if (self->OnCertificateStatus) {
        self->OnCertificateStatus(
            *self, 1,
            std::string(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length)));
      }
    }
    return 1;
  } catch (...) {
    gPending = std::current_exception();
    return 0;
  }
}

void TwltTLSClient::RegisterCustomExtensions() {
  // Registration is on the context and lasts for its life, so a type is added once. Its bytes and
  // its Enabled flag are read anew for each hello in AddCustomExtension, so later changes still
  // take effect.
  for (const TSBCustomExtension& extension : FExtensions.OtherExtensions) {
    const int type = extension.ExtensionType;
    if (type <= 0 || type > 0xFFFF ||
        std::find(FRegisteredExtensions.begin(), FRegisteredExtensions.end(), type) !=
            FRegisteredExtensions.end()) {
      continue;
    }
    // A type OpenSSL handles itself is refused here and simply never sent.
    SSL_CTX_add_custom_ext(FContext, static_cast<unsigned int>(type),
                           SSL_EXT_CLIENT_HELLO | SSL_EXT_TLS1_2_SERVER_HELLO,
                           &TwltTLSClient::AddCustomExtension, nullptr, this, nullptr, nullptr);
    ERR_clear_error();
    // A refused type is recorded as well, so it is not tried again for the next session.
    FRegisteredExtensions.push_back(type);
  }
}

int TwltTLSClient::AddCustomExtension(SSL* ssl, unsigned int type, unsigned int context,
                                      const unsigned char** out, std::size_t* outlen, X509*,
                                      std::size_t, int*, void* arg) {
  auto* self = static_cast<TwltTLSClient*>(arg);
  // Answering 0 leaves the extension out of the message, and 1 sends it.
  if (!(context & SSL_EXT_CLIENT_HELLO) || SSL_get_app_data(ssl) != self) return 0;
  for (const TSBCustomExtension& extension : self->FExtensions.OtherExtensions) {
    if (static_cast<unsigned int>(extension.ExtensionType) != type || !extension.Enabled) continue;
    // OpenSSL copies the bytes into the hello before the owner can change them.
    *out = reinterpret_cast<const unsigned char*>(extension.ExtensionData.data());
    *outlen = extension.ExtensionData.size();
    return 1;
  }
  return 0;
}

void TwltTLSClient::InfoCallback(const SSL* ssl, int where, int ret) {
  auto* self = static_cast<TwltTLSClient*>(SSL_get_app_data(ssl));
  if (!self) return;
  // FHandshakeDone is false throughout the first handshake, so only a later one is reported as a
  // renegotiation.
  if ((where & SSL_CB_HANDSHAKE_START) && self->FHandshakeDone && self->OnRenegotiationRequest &&
      !gPending) {
    try {
      bool allow = true;
      self->OnRenegotiationRequest(*self, allow);
    } catch (...) {
      gPending = std::current_exception();
    }
  }
  if (!(where & SSL_CB_ALERT)) return;
  // The alert's level is in the high byte and its description in the low one: 0x0228 is a fatal
  // alert 40. Drive reads the stored description when the operation has failed.
  const int description = ret & 0xFF;
  if (where & SSL_CB_READ) {
    self->FAlertReceived = description;
  } else {
    self->FAlertSent = description;
  }
}

}  // namespace halyard

/*
 * Runs the server side of TLS on a connected socket with OpenSSL. Open makes a new SSL object from
 * the attached pool's context, or from a private pool made on first need, loads the certificates
 * and performs the handshake. Read, Write, Close and the queries then work on that object, which
 * lives until the next Open or the destructor. Open leaves a text in FError when it fails; Read
 * and Write report failure by their result alone.
 */
#include "wlt/wltSSLServer.h"

#include <openssl/err.h>
#include <openssl/x509_vfy.h>

#include "wlt/WltExceptions.h"
#include "wlt/ssl/wltTLSNames.h"

namespace halyard {

namespace {
constexpr int kServerSecurityLevel = 2;
constexpr unsigned char kSessionContext[] = "halyard-wlt";

// Empties the calling thread's OpenSSL error queue, oldest entry first, joined with "; ". The
// result is an empty string when nothing is queued.
std::string TakeErrors() {
  std::string text;
  for (unsigned long code = ERR_get_error(); code != 0; code = ERR_get_error()) {
    char line[256];
    ERR_error_string_n(code, line, sizeof line);
    if (!text.empty()) text += "; ";
    text += line;
  }
  return text;
}
}  // namespace

TwltSSLSessionPool::TwltSSLSessionPool(bool allowTLS13) {
  FContext = SSL_CTX_new(TLS_server_method());
  if (!FContext) throw EwltException("TLS context could not be made");
  SSL_CTX_set_security_level(FContext, kServerSecurityLevel);
  SSL_CTX_set_min_proto_version(FContext, TLS1_2_VERSION);
  SSL_CTX_set_max_proto_version(FContext, allowTLS13 ? TLS1_3_VERSION : TLS1_2_VERSION);
  SSL_CTX_set_session_cache_mode(FContext, SSL_SESS_CACHE_SERVER);
  // OpenSSL refuses to resume sessions when client certificates are asked for and no context id is
  // set. The "- 1" leaves out the terminating NUL, so the id is 11 bytes.
  SSL_CTX_set_session_id_context(FContext, kSessionContext, sizeof kSessionContext - 1);
}

TwltSSLSessionPool::~TwltSSLSessionPool() {
  SSL_CTX_free(FContext);
}

TwltSSLServer::TwltSSLServer(TComponent* owner) : TComponent(owner) {}

TwltSSLServer::~TwltSSLServer() {
  SSL_free(FSsl);
  delete FOwnPool;
}

void TwltSSLServer::SetCertStorage(TX509Store* value) {
  // Only the pointer is kept, and Open alone reads it: a change affects the next handshake, not a
  // session already open.
  if (value != FCertStorage) FCertStorage = value;
}

void TwltSSLServer::SetClientCertStorage(TX509Store* value) {
  if (value != FClientCertStorage) FClientCertStorage = value;
}

void TwltSSLServer::SetSessionPool(TwltSSLSessionPool* value) {
  if (value != FSessionPool) FSessionPool = value;
}

void TwltSSLServer::Notification(TComponent*, TOperation) {
  throw EwltException("ancestor overridden for thread safety. this should never be called.");
}

std::string TwltSSLServer::ClientCertName() const {
  if (!FSsl) return {};
  // The first certificate of the client's chain (a server's chain list leaves it out).
  X509* leaf = SSL_get0_peer_certificate(FSsl);
  return leaf ? X509NameToText(X509_get_subject_name(leaf)) : std::string();
}

bool TwltSSLServer::Open(int socketHandle) {
  SSL_free(FSsl);
  // Cleared at once, so that a return before SSL_new leaves no pointer to the freed object for
  // Read or the destructor.
  FSsl = nullptr;
  FError.clear();
  // Entries left by earlier calls on this thread would otherwise show up in this Open's error
  // text.
  ERR_clear_error();
  TwltSSLSessionPool* pool = FSessionPool;
  if (!pool) {
    // The private pool outlives the single Open, so its session cache can serve later handshakes
    // of this object.
    if (!FOwnPool) FOwnPool = new TwltSSLSessionPool();
    pool = FOwnPool;
  }
  FSsl = SSL_new(pool->Context());
  if (!FSsl) {
    FError = "TLS session could not be made: " + TakeErrors();
    return false;
  }
  bool haveCert = false;
  if (FCertStorage) {
    for (int i = 0; i < FCertStorage->Count() && !haveCert; ++i) {
      TX509Cert* cert = FCertStorage->Certificates(i);
      if (!cert->PrivateKey()) continue;
      // A certificate whose key does not load is passed over and the next one with a key is tried;
      // the first pair that loads ends the search.
      haveCert = SSL_use_certificate(FSsl, cert->Handle()) == 1 &&
                 SSL_use_PrivateKey(FSsl, cert->PrivateKey()) == 1;
      for (int j = 0; haveCert && j < FCertStorage->Count(); ++j) {
        TX509Cert* other = FCertStorage->Certificates(j);
        // With a store of server certificate, intermediate and self-signed root, the client is
        // sent the first two. The call takes its own reference, so the store keeps its
        // certificate.
        if (j != i && !other->SelfSigned()) SSL_add1_chain_cert(FSsl, other->Handle());
      }
    }
  }
  if (!haveCert) {
    FError = "no server certificate with a private key";
    return false;
  }
  if (FClientCertStorage) {
    X509_STORE* trusted = FClientCertStorage->NewVerifyStore(false);
    SSL_set1_verify_cert_store(FSsl, trusted);
    // The session took its own reference in the line before; this drops the local one.
    X509_STORE_free(trusted);
    // A client that presents no certificate still completes the handshake, and ClientCertName is
    // then empty; one that fails the check ends it.
    SSL_set_verify(FSsl, SSL_VERIFY_PEER, nullptr);
    STACK_OF(X509_NAME)* names = sk_X509_NAME_new_null();
    for (int i = 0; i < FClientCertStorage->Count(); ++i) {
      sk_X509_NAME_push(
          names,
          X509_NAME_dup(X509_get_subject_name(FClientCertStorage->Certificates(i)->Handle())));
    }
    // The session owns the name list from here on, so it is not freed here.
    SSL_set_client_CA_list(FSsl, names);
  }
  SSL_set_fd(FSsl, socketHandle);
  if (SSL_accept(FSsl) != 1) {
    FError = "handshake failed: " + TakeErrors();
    return false;
  }
  return true;
}

int TwltSSLServer::Read(void* buffer, int max) {
  if (!FSsl) return -1;
  const int n = SSL_read(FSsl, buffer, max);
  if (n > 0) return n;
  const int error = SSL_get_error(FSsl, n);
  ERR_clear_error();
  // The peer's close_notify gives 0. Any other outcome without data is -1, a connection cut
  // without close_notify included.
  return error == SSL_ERROR_ZERO_RETURN ? 0 : -1;
}

bool TwltSSLServer::Write(std::string_view bytes) {
  if (!FSsl) return false;
  while (!bytes.empty()) {
    const int n = SSL_write(FSsl, bytes.data(), static_cast<int>(bytes.size()));
    if (n <= 0) {
      ERR_clear_error();
      return false;
    }
    // Drops what was accepted, so the loop ends only when all bytes are written. Empty input
    // returns true without calling SSL_write.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void TwltSSLServer::Close() {
  // One call sends close_notify without waiting for the peer's. The SSL object stays, so
  // ClientCertName and SessionResumed still answer afterwards.
  if (FSsl) SSL_shutdown(FSsl);
  ERR_clear_error();
}

bool TwltSSLServer::SessionResumed() const {
  return FSsl && SSL_session_reused(FSsl) == 1;
}

}  // namespace halyard

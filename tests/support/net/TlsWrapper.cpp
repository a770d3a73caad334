/*
 * Gives tests their end of a connection, plain through TPeerStream or as a TLS server through
 * TTlsStream, with helpers for names and error text. The TTlsStream constructor puts the options
 * into the context and then creates the SSL object from it; Handshake has to succeed before
 * application data is exchanged. ReadLine and ReadExactly share the FPending buffer, so bytes one
 * of them reads ahead go to the next call. OpenSSL's callbacks reach the stream through a raw
 * pointer, so it must stay at its address while the SSL object is in use.
 */
#include "support/net/TlsWrapper.h"

#include <openssl/err.h>
#include <openssl/ocsp.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace halyard::testnet {

namespace {

// Splits the milliseconds into seconds and microseconds: 1500 becomes 1 and 500000. A zero timeout
// means waiting without limit. Past the limit the socket call fails, which the readers and writers
// report as an error.
void SetTimeouts(int fd, std::chrono::milliseconds timeout) {
  timeval value{};
  value.tv_sec = static_cast<long>(timeout.count() / 1000);
  value.tv_usec = static_cast<long>((timeout.count() % 1000) * 1000);
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &value, sizeof value);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &value, sizeof value);
}

}  // namespace

// The static initialiser runs once even when several threads call this, and the setting then holds
// for the whole process.
void IgnoreBrokenPipes() {
  // OpenSSL writes to its sockets with send() without MSG_NOSIGNAL: a peer that has gone must
  // give an error, not end the test process.
  static const bool ignored = [] {
    std::signal(SIGPIPE, SIG_IGN);
    return true;
  }();
  (void)ignored;
}

// The buffer starts zeroed, so a subject without a common name gives an empty string; names beyond
// 255 bytes are cut.
std::string CommonName(X509* cert) {
  char text[256] = {};
  X509_NAME_get_text_by_NID(X509_get_subject_name(cert), NID_commonName, text, sizeof text);
  return text;
}

// Empties the calling thread's error queue, oldest entry first, so a second call in a row returns
// an empty string.
std::string OpenSslErrors() {
  std::string text;
  while (unsigned long code = ERR_get_error()) {
    char line[256];
    ERR_error_string_n(code, line, sizeof line);
    if (!text.empty()) text += "; ";
    text += line;
  }
  return text;
}

// ---------------------------------------------------------------------------------------------

TPeerStream::TPeerStream(TScopedFd fd, std::chrono::milliseconds timeout) : FFd(std::move(fd)) {
  SetTimeouts(FFd.Get(), timeout);
}

TPeerStream::~TPeerStream() = default;

// Returns the number of bytes read, 0 when the peer has closed its side, and -1 on an error, a
// timeout included. A read interrupted by a signal is started again.
int TPeerStream::ReadSome(char* buffer, int max) {
  for (;;) {
    ssize_t n = ::recv(FFd.Get(), buffer, static_cast<std::size_t>(max), 0);
    if (n < 0 && errno == EINTR) continue;
    return n < 0 ? -1 : static_cast<int>(n);
  }
}

bool TPeerStream::WriteAll(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::send(FFd.Get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // send() may take just part of the data: if 4 of 10 bytes go out, the next round sends the
    // other 6.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Returns the line with its LF: from "GET /\r\nHost" it gives "GET /\r\n" and leaves "Host" in
// FPending. An empty result means that the stream ended or failed before a full line; what had
// arrived stays in the buffer.
std::string TPeerStream::ReadLine(std::size_t limit) {
  for (;;) {
    std::size_t lf = FPending.find('\n');
    if (lf != std::string::npos || FPending.size() >= limit) {
      // The limit applies while no LF is buffered. Once one is found the line is returned whole,
      // even if it is longer than the limit.
      std::size_t take = lf != std::string::npos ? lf + 1 : limit;
      std::string line = FPending.substr(0, take);
      FPending.erase(0, take);
      return line;
    }
    char block[4096];
    int n = ReadSome(block, sizeof block);
    if (n <= 0) return {};
    FPending.append(block, static_cast<std::size_t>(n));
  }
}

std::string TPeerStream::ReadExactly(std::size_t count) {
  while (FPending.size() < count) {
    char block[16384];
    int n = ReadSome(block, sizeof block);
    if (n <= 0) break;
    FPending.append(block, static_cast<std::size_t>(n));
  }
  // After an early end of the stream this returns what there is, so callers must compare the size
  // with `count`.
  std::string bytes = FPending.substr(0, count);
  FPending.erase(0, bytes.size());
  return bytes;
}

// Ends both directions but keeps the descriptor open, so a thread blocked in a read wakes up and
// the descriptor number cannot be reused under it.
void TPeerStream::ShutdownSocket() {
  ::shutdown(FFd.Get(), SHUT_RDWR);
}

// ---------------------------------------------------------------------------------------------

TTlsStream::TTlsStream(TScopedFd fd, const TTlsOptions& options, std::chrono::milliseconds timeout)
    : TPeerStream(std::move(fd), timeout), FStaple(options.OcspStaple) {
  IgnoreBrokenPipes();
  const TTestPKI& pki = TTestPKI::Shared();
  const TTestCert& leaf = options.Leaf != nullptr ? *options.Leaf : pki.Server();
  FContext = SSL_CTX_new(TLS_server_method());
  // A set version is both minimum and maximum, so nothing else can be negotiated. With 0 the floor
  // is TLS 1.2 and the ceiling is left to the library.
  if (options.Version != 0) {
    SSL_CTX_set_min_proto_version(FContext, options.Version);
    SSL_CTX_set_max_proto_version(FContext, options.Version);
  } else {
    SSL_CTX_set_min_proto_version(FContext, TLS1_2_VERSION);
  }
  SSL_CTX_use_certificate(FContext, leaf.Cert.get());
  SSL_CTX_use_PrivateKey(FContext, leaf.Key.get());
  if (options.SendChain) {
    // The issuers below the root, found by name among the PKI's CAs.
    for (const TTestCert* ca : {&pki.Intermediate(), &pki.Sha1CA()}) {
      // A leaf issued directly by the root matches neither name, so it is sent without a further
      // certificate.
      if (X509_NAME_cmp(X509_get_issuer_name(leaf.Cert.get()),
                        X509_get_subject_name(ca->Cert.get())) == 0) {
        // OpenSSL refuses a SHA-1-signed chain certificate above security level 0.
        if (ca == &pki.Sha1CA()) SSL_CTX_set_security_level(FContext, 0);
        // The add1 form takes its own reference, so the shared PKI keeps its certificate when this
        // context is freed.
        SSL_CTX_add1_chain_cert(FContext, ca->Cert.get());
      }
    }
  }
  if (options.RequestClientCert) {
    X509_STORE* store = SSL_CTX_get_cert_store(FContext);
    X509_STORE_add_cert(store, pki.Root().Cert.get());
    X509_STORE_add_cert(store, pki.Intermediate().Cert.get());
    // The callback accepts whatever verification finds, so the handshake goes on and the test can
    // look at the chain the client sent. A client that sends no certificate gets through as well.
    SSL_CTX_set_verify(FContext, SSL_VERIFY_PEER, [](int, X509_STORE_CTX*) { return 1; });
  }
  if (!FStaple.empty()) {
    SSL_CTX_set_tlsext_status_cb(FContext, &TTlsStream::StatusCallback);
    SSL_CTX_set_tlsext_status_arg(FContext, this);
  }
  if (options.ResumeAcrossConnections) {
    // Each stream has its own context, which would otherwise make its own ticket keys. With these
    // shared ones, a ticket issued on one connection can be opened on the next.
    static unsigned char keys[80] = {'h', 'a', 'l', 'y', 'a', 'r', 'd'};
    SSL_CTX_set_tlsext_ticket_keys(FContext, keys, sizeof keys);
    // OpenSSL resumes a session just when its id context matches, so the streams need the same
    // one.
    SSL_CTX_set_session_id_context(FContext, keys, 7);
  }
  // OpenSSL keeps a hello's extension for the hello callback only when its type is registered.
  SSL_CTX_add_custom_ext(
      FContext, kPrivateExtensionType, SSL_EXT_CLIENT_HELLO, nullptr, nullptr, nullptr,
      [](SSL*, unsigned int, unsigned int, const unsigned char*, std::size_t, X509*, std::size_t,
         int*, void*) { return 1; },
      nullptr);
  SSL_CTX_set_client_hello_cb(FContext, &TTlsStream::ClientHelloCallback, this);
  // The SSL object copies its settings from the context when it is created, so the configuration
  // above has to come first.
  FSsl = SSL_new(FContext);
  SSL_set_fd(FSsl, FFd.Get());
}

// Adds one entry per call: no value when the extension is absent, an empty string when it is
// present without data. The bytes belong to OpenSSL and are copied. The lock lets another thread
// read the list during a handshake.
int TTlsStream::ClientHelloCallback(SSL* ssl, int*, void* arg) {
  auto* self = static_cast<TTlsStream*>(arg);
  const unsigned char* data = nullptr;
  std::size_t length = 0;
  std::optional<std::string> carried;
  if (SSL_client_hello_get0_ext(ssl, kPrivateExtensionType, &data, &length) == 1) {
    carried = std::string(reinterpret_cast<const char*>(data), length);
  }
  std::lock_guard<std::mutex> guard(self->FHelloLock);
  self->FPrivateExtension.push_back(std::move(carried));
  return SSL_CLIENT_HELLO_SUCCESS;
}

std::vector<std::optional<std::string>> TTlsStream::PrivateExtensionPerHello() const {
  std::lock_guard<std::mutex> guard(FHelloLock);
  return FPrivateExtension;
}

TTlsStream::~TTlsStream() {
  SSL_free(FSsl);
  SSL_CTX_free(FContext);
}

// OpenSSL takes over the response and releases it with its own allocator, so it gets an
// OPENSSL_malloc copy and not FStaple's buffer. The call comes when a client asks for the status,
// so FStapleSent also shows that it asked.
int TTlsStream::StatusCallback(SSL* ssl, void* arg) {
  auto* self = static_cast<TTlsStream*>(arg);
  auto* copy = static_cast<unsigned char*>(OPENSSL_malloc(self->FStaple.size()));
  std::memcpy(copy, self->FStaple.data(), self->FStaple.size());
  SSL_set_tlsext_status_ocsp_resp(ssl, copy, static_cast<long>(self->FStaple.size()));
  self->FStapleSent = true;
  return SSL_TLSEXT_ERR_OK;
}

bool TTlsStream::Handshake() {
  // Clears errors left by earlier calls on this thread, so that FError describes this handshake.
  ERR_clear_error();
  if (SSL_accept(FSsl) != 1) {
    FError = "handshake failed: " + OpenSslErrors();
    return false;
  }
  const char* name = SSL_get_servername(FSsl, TLSEXT_NAMETYPE_host_name);
  // The name is null when the client sent none, and that is recorded as an empty string.
  FServerName = name != nullptr ? name : "";
  if (STACK_OF(X509)* chain = SSL_get_peer_cert_chain(FSsl)) {
    for (int i = 0; i < sk_X509_num(chain); ++i) FClientChain.push_back(CommonName(sk_X509_value(chain, i)));
  }
  // Servers do not keep the leaf in the chain list under TLS 1.3; put it in front when missing.
  if (X509* peer = SSL_get1_peer_certificate(FSsl)) {
    std::string leaf = CommonName(peer);
    // Leaves are compared by common name: a list holding just "Inter" becomes "Leaf", "Inter",
    // while one that already starts with "Leaf" is kept.
    if (FClientChain.empty() || FClientChain.front() != leaf) FClientChain.insert(FClientChain.begin(), leaf);
    X509_free(peer);
  }
  return true;
}

// Follows the plain stream's convention: a positive count, 0 at the end of the stream, -1 for
// other failures. SSL_get_error has to come straight after the read it explains.
int TTlsStream::ReadSome(char* buffer, int max) {
  int n = SSL_read(FSsl, buffer, max);
  if (n > 0) return n;
  return SSL_get_error(FSsl, n) == SSL_ERROR_ZERO_RETURN ? 0 : (n == 0 ? 0 : -1);
}

bool TTlsStream::WriteAll(std::string_view bytes) {
  while (!bytes.empty()) {
    int n = SSL_write(FSsl, bytes.data(), static_cast<int>(bytes.size()));
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string TTlsStream::Version() const {
  return SSL_get_version(FSsl);
}

// A single call sends the close notification without waiting for the peer's, and the socket stays
// open.
void TTlsStream::CloseNotify() {
  SSL_shutdown(FSsl);
}

bool TTlsStream::RenegotiateAskingClientCert() {
  ERR_clear_error();
  SSL_set_verify(FSsl, SSL_VERIFY_PEER, [](int, X509_STORE_CTX*) { return 1; });
  // A full handshake: an abbreviated one would carry no certificate request.
  SSL_set_options(FSsl, SSL_OP_NO_SESSION_RESUMPTION_ON_RENEGOTIATION);
  // This just marks the renegotiation as wanted; SSL_do_handshake below sends the request. TLS 1.3
  // has no renegotiation, so there the call fails and the method returns false.
  if (SSL_renegotiate(FSsl) != 1) return false;
  return SSL_do_handshake(FSsl) == 1;
}

// Asks the SSL object anew, so it shows the state after a renegotiation, while FClientChain keeps
// what Handshake saw. The leaf comes first, and a chain entry with the same name is skipped so
// that it is not listed twice.
std::vector<std::string> TTlsStream::CurrentClientChain() const {
  std::vector<std::string> names;
  if (X509* peer = SSL_get0_peer_certificate(FSsl)) names.push_back(CommonName(peer));
  if (STACK_OF(X509)* chain = SSL_get_peer_cert_chain(FSsl)) {
    for (int i = 0; i < sk_X509_num(chain); ++i) {
      std::string name = CommonName(sk_X509_value(chain, i));
      if (names.empty() || name != names.front()) names.push_back(name);
    }
  }
  return names;
}

}  // namespace halyard::testnet

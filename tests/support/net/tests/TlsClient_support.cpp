/*
 * Puts an OpenSSL client on an already connected socket and trusts the root of the shared test
 * PKI. The constructor does all the setup, so Connect() must succeed before Write(), ReadUntil()
 * or Staple() have a session to work on. A failed handshake leaves OpenSSL's error text in FError.
 */
#include "TlsClient.h"

#include <openssl/x509v3.h>
#include <sys/socket.h>

#include "support/net/TlsWrapper.h"

namespace halyard::testnet {

TTlsClient::TTlsClient(TScopedFd fd, const TTlsClientOptions& options) : FFd(std::move(fd)) {
  IgnoreBrokenPipes();
  // Five seconds bound each blocking receive and send, so a server that stalls makes the SSL calls
  // fail instead of hanging the test.
  timeval timeout{5, 0};
  ::setsockopt(FFd.Get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  ::setsockopt(FFd.Get(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  FContext = SSL_CTX_new(TLS_client_method());
  if (options.Version != 0) {
    SSL_CTX_set_min_proto_version(FContext, options.Version);
    SSL_CTX_set_max_proto_version(FContext, options.Version);
  }
  const TTestPKI& pki = TTestPKI::Shared();
  X509_STORE_add_cert(SSL_CTX_get_cert_store(FContext), pki.Root().Cert.get());
  // Without Verify the handshake goes on after a bad certificate, but OpenSSL still records the
  // outcome for VerifyResult().
  SSL_CTX_set_verify(FContext, options.Verify ? SSL_VERIFY_PEER : SSL_VERIFY_NONE, nullptr);
  if (options.ClientCert != nullptr) {
    SSL_CTX_use_certificate(FContext, options.ClientCert->Cert.get());
    SSL_CTX_use_PrivateKey(FContext, options.ClientCert->Key.get());
    SSL_CTX_add1_chain_cert(FContext, pki.Intermediate().Cert.get());
  }
  FSsl = SSL_new(FContext);
  SSL_set_fd(FSsl, FFd.Get());
  if (!options.ServerName.empty()) {
    SSL_set_tlsext_host_name(FSsl, options.ServerName.c_str());
    SSL_set1_host(FSsl, options.ServerName.c_str());
  }
  if (options.RequestStatus) SSL_set_tlsext_status_type(FSsl, TLSEXT_STATUSTYPE_ocsp);
}

// SSL_set_fd() leaves the descriptor's ownership with FFd, which closes it after this body has
// freed the session.
TTlsClient::~TTlsClient() {
  SSL_free(FSsl);
  SSL_CTX_free(FContext);
}

bool TTlsClient::Connect() {
  if (SSL_connect(FSsl) == 1) return true;
  FError = OpenSslErrors();
  return false;
}

std::string TTlsClient::Staple() const {
  const unsigned char* data = nullptr;
  long length = SSL_get_tlsext_status_ocsp_resp(FSsl, &data);
  // OpenSSL reports -1 when no response was stapled, and the bytes belong to the session, so they
  // are copied.
  return length > 0 && data != nullptr ? std::string(reinterpret_cast<const char*>(data), length) : "";
}

bool TTlsClient::Write(const std::string& bytes) {
  return SSL_write(FSsl, bytes.data(), static_cast<int>(bytes.size())) == static_cast<int>(bytes.size());
}

std::string TTlsClient::ReadUntil(const std::string& terminator, std::size_t max) {
  std::string bytes;
  char block[4096];
  while (bytes.size() < max) {
    if (!terminator.empty() && bytes.size() >= terminator.size() &&
        bytes.compare(bytes.size() - terminator.size(), terminator.size(), terminator) == 0)
      break;
    // With a terminator, single-byte reads leave whatever follows it for the next call. Without
    // one, whole blocks are read, so the result can exceed max by up to 4095 bytes.
    int n = SSL_read(FSsl, block, terminator.empty() ? sizeof block : 1);
    if (n <= 0) break;
    bytes.append(block, static_cast<std::size_t>(n));
  }
  return bytes;
}

}  // namespace halyard::testnet

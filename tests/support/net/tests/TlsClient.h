// OpenSSL's client, for checking the fake servers' TLS side in these tests.
#pragma once

#include <openssl/ssl.h>

#include <string>

#include "core/ScopedFd.h"
#include "support/net/TestPKI.h"

namespace halyard::testnet {

struct TTlsClientOptions {
  std::string ServerName = "localhost";  // sent as SNI and checked against the certificate
  bool Verify = true;                    // against the PKI's root
  const TTestCert* ClientCert = nullptr; // sent when the server asks
  bool RequestStatus = false;
  int Version = 0;
};

class TTlsClient {
 public:
  TTlsClient(TScopedFd fd, const TTlsClientOptions& options);
  ~TTlsClient();
  // Runs the handshake; false with Error() when it or the verification failed.
  bool Connect();
  const std::string& Error() const { return FError; }
  long VerifyResult() const { return SSL_get_verify_result(FSsl); }
  std::string Version() const { return SSL_get_version(FSsl); }
  // The stapled OCSP response (DER), empty when none came.
  std::string Staple() const;
  bool Write(const std::string& bytes);
  // Reads until end of stream, `count` bytes or the terminator; bounded by the socket time-out.
  std::string ReadUntil(const std::string& terminator, std::size_t max = 1 << 20);

 private:
  TScopedFd FFd;
  SSL_CTX* FContext = nullptr;
  SSL* FSsl = nullptr;
  std::string FError;
};

}  // namespace halyard::testnet

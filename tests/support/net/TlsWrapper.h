// The server side of TLS for accepted loopback connections: a chosen chain, an optional request
// for a client certificate, an OCSP staple, TLS 1.2 or 1.3. Records the server name the client
// sent and the client's chain. Also the byte stream (plain or TLS) the fake servers talk through.
#pragma once

#include <openssl/ssl.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ScopedFd.h"
#include "support/net/TestPKI.h"

namespace halyard::testnet {

struct TTlsOptions {
  // The server certificate (its key signs); the PKI's Server when null.
  const TTestCert* Leaf = nullptr;
  // Sends the issuers below the root after the leaf.
  bool SendChain = true;
  // Asks the client for a certificate (trusting the PKI's root); a client without one still gets
  // through, and ClientChain() stays empty.
  bool RequestClientCert = false;
  // DER OCSP response stapled when the client asks for one; empty: none.
  std::string OcspStaple;
  // TLS1_2_VERSION or TLS1_3_VERSION: the only version offered; 0: both.
  int Version = 0;
  // Session tickets every connection of the process can read, so a client can resume on its
  // next connection (each connection has its own context otherwise).
  bool ResumeAcrossConnections = false;
};

// A connection the fake servers read and write: plain or TLS over a blocking descriptor whose
// waits are bounded by `timeout`.
class TPeerStream {
 public:
  TPeerStream(TScopedFd fd, std::chrono::milliseconds timeout);
  virtual ~TPeerStream();
  TPeerStream(const TPeerStream&) = delete;
  TPeerStream& operator=(const TPeerStream&) = delete;

  int Fd() const { return FFd.Get(); }
  virtual bool IsTls() const { return false; }
  // Up to `max` bytes: > 0 bytes, 0 end of stream, -1 error or time-out.
  virtual int ReadSome(char* buffer, int max);
  virtual bool WriteAll(std::string_view bytes);
  // One line including its LF (empty at end of stream or on time-out); at most `limit` bytes.
  std::string ReadLine(std::size_t limit = 65536);
  // Exactly `count` bytes, or fewer at end of stream.
  std::string ReadExactly(std::size_t count);
  // Bytes already read past a line (the next ReadLine or ReadExactly gets them first).
  std::string& Pending() { return FPending; }
  // Wakes a blocked read from another thread.
  void ShutdownSocket();
  // Gives up the descriptor (to a TTlsStream after STARTTLS).
  TScopedFd ReleaseFd() { return std::move(FFd); }

 protected:
  TScopedFd FFd;
  std::string FPending;
};

class TTlsStream : public TPeerStream {
 public:
  // Takes over a plain stream's descriptor (STARTTLS) or a fresh one.
  TTlsStream(TScopedFd fd, const TTlsOptions& options, std::chrono::milliseconds timeout);
  ~TTlsStream() override;
  // Runs the server handshake; false with Error() on failure.
  bool Handshake();
  bool IsTls() const override { return true; }
  int ReadSome(char* buffer, int max) override;
  bool WriteAll(std::string_view bytes) override;
  const std::string& Error() const { return FError; }
  // The server name the client sent (empty when none).
  const std::string& ServerName() const { return FServerName; }
  // Common names of the client's chain, leaf first (empty when it sent none).
  const std::vector<std::string>& ClientChain() const { return FClientChain; }
  // The negotiated protocol version ("TLSv1.2", "TLSv1.3").
  std::string Version() const;
  bool StapleSent() const { return FStapleSent; }
  // Sends close_notify.
  void CloseNotify();
  // Starts a TLS 1.2 renegotiation that asks the client for a certificate (the HelloRequest goes
  // out now; the next reads complete it). False when OpenSSL refused to start it.
  bool RenegotiateAskingClientCert();
  // Common names of the client's chain as it stands now (after a renegotiation, the new one).
  std::vector<std::string> CurrentClientChain() const;
  // The private hello extension 0xEE01 (the client's own OCSP response), one entry per
  // ClientHello received on this connection (the first, then each renegotiation's): its data, or
  // nothing when that hello did not carry it. Safe to read from another thread.
  static constexpr int kPrivateExtensionType = 0xEE01;
  std::vector<std::optional<std::string>> PrivateExtensionPerHello() const;

 private:
  static int StatusCallback(SSL* ssl, void* arg);
  static int ClientHelloCallback(SSL* ssl, int* alert, void* arg);
  mutable std::mutex FHelloLock;
  std::vector<std::optional<std::string>> FPrivateExtension;
  SSL_CTX* FContext = nullptr;
  SSL* FSsl = nullptr;
  std::string FStaple;
  std::string FError;
  std::string FServerName;
  std::vector<std::string> FClientChain;
  bool FStapleSent = false;
};

// The common name in a certificate's subject.
std::string CommonName(X509* cert);
// Makes SIGPIPE ignored for the process (once): TLS writes to a closed peer then fail instead.
void IgnoreBrokenPipes();
// OpenSSL's error queue as text (and cleared).
std::string OpenSslErrors();

}  // namespace halyard::testnet

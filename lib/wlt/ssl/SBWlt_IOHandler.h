// The TLS client transport: a virtual transport that runs one TLS client session over its inner
// transport (a TCP socket unless the owner sets another). Plain until Connect, so a caller can
// speak plain text first and start TLS later on the same connection; from Connect on, Send
// enciphers and Recv deciphers. Deciphered bytes that do not fit the caller's buffer wait in
// FBuffer for the next Recv. The TLS client engine (SecureClient) outlives a connection and keeps
// the session for resumption.
#pragma once

#include <functional>
#include <string>

#include "core/VarRec.h"
#include "wlt/ssl/wltTLSClient.h"
#include "wlt/wltCertStorage.h"
#include "wlt/wltConnection.h"

namespace halyard {

// No bytes from the peer within the read time-out (handshake or data).
inline constexpr const char* kSSLReadTimedOut = "SSL Client Read timed out.";
// The session ended because the server's chain was refused: host, port, reasons, subject.
inline constexpr const char* kServerCertificateRefused =
    "Server certificate refused for %s:%d: %s (%s)";

using TSBSSLLogEvent = std::function<void(TObject& sender, const std::string& message)>;
using TSBSSLLogFmtEvent =
    std::function<void(TObject& sender, const std::string& fmt, const TArgs& args)>;
using TSBSSLEstablishedEvent = std::function<void(TObject& sender, int version, int cipherSuite)>;

class TwltSSLIOHandlerTransport : public TwltVirtualTransport {
 public:
  explicit TwltSSLIOHandlerTransport(TComponent* owner = nullptr);
  ~TwltSSLIOHandlerTransport() override;

  // Made (owned by the transport, data events wired) on first use.
  TwltTLSClient& SecureClient();
  // Takes `client` (not owned) and wires its data events; the previous client is not freed.
  void SetSecureClient(TwltTLSClient* client);
  // The inner transport; a TwltTCPSocket owned by this transport when none is set.
  TwltTransport& Transport() const override;

  TSBVersions Versions() { return SecureClient().Versions(); }
  void SetVersions(TSBVersions value) { SecureClient().SetVersions(value); }
  const TRef<IwltCertStorage>& CertStorage() const { return FCertStorage; }
  void SetCertStorage(const TRef<IwltCertStorage>& value);
  const TRef<IwltCertStorage>& ClientCertStorage() const { return FClientCertStorage; }
  void SetClientCertStorage(const TRef<IwltCertStorage>& value);
  TSBExtensions& Extensions() { return SecureClient().Extensions(); }
  const TSBExtensions& PeerExtensions() { return SecureClient().PeerExtensions(); }

  TSBSSLLogEvent OnLog;
  TSBSSLLogFmtEvent OnLogFmt;
  TSBSSLEstablishedEvent OnSSLEstablished;

  int CurrentVersion() { return SecureClient().CurrentVersion(); }
  int CipherSuite() { return SecureClient().CipherSuite(); }
  int CompressionAlgorithm() { return SecureClient().CompressionAlgorithm(); }
  int TLS_timeout() const { return FTLS_timeout; }
  void SetTLS_timeout(int ms) { FTLS_timeout = ms; }
  bool UseSessionResumption() const { return FUseSessionResumption; }
  void SetUseSessionResumption(bool value) { FUseSessionResumption = value; }
  bool RemotelyClosed() const { return FRemotelyClosed; }
  // The validity line of the server certificate refused by the last handshake; empty when the
  // last handshake refused none.
  const std::string& RefusedCertificateLine() const { return FRefusedCertificateLine; }
  // Bytes deciphered and not yet taken by Recv.
  int Buffered() const { return static_cast<int>(FBuffer.size()); }

  bool Connected() const override;
  void AfterAccept() override {}
  void Close() override;
  void Connect(const std::string& host, int port) override;
  void Disconnect() override;
  void Open() override;
  bool Readable(int timeoutMs) override;
  int Recv(void* buf, int len) override;
  int Send(const void* buf, int len) override;
  void shutdown(int how) override;

  int RecvEnc(void* buf, int len);
  [[noreturn]] void SendEnc(const void* buf, int len);
  bool ClientGetCipherSuite(int suite) { return SecureClient().CipherSuites(suite); }
  void ClientSetCipherSuite(int suite, bool value) { SecureClient().SetCipherSuites(suite, value); }
  bool GetCompressionAlgorithms(int index) { return SecureClient().CompressionAlgorithms(index); }
  void SetCompressionAlgorithms(int index, bool value) {
    SecureClient().SetCompressionAlgorithms(index, value);
  }
  // Enables exactly the standard suites of the versions in `versions`.
  void SetupStandardCiphersuites(TSBVersions versions);
  // "[name,name,...]" of the enabled suites in suite-number order.
  std::string PrintCipherSuites();
  void RenegotiateCiphers() { SecureClient().Renegotiate(); }
  void InternalValidate(int& validity, TSBCertificateValidityReasons& reasons) {
    SecureClient().InternalValidate(validity, reasons);
  }
  void Log(const std::string& message);
  void Log(const std::string& fmt, const TArgs& args);
  bool HandleAllocated() const { return handle() != -1; }

 private:
  void WireEvents(TwltTLSClient& client);
  // Waits for readability with recv_timeout (when not 0); raises the read time-out.
  void WaitReadable();
  void RawSend(const void* buf, int len);
  void OnData(const void* buffer, int size);
  void OnReceive(void* buffer, int maxSize, int& written);
  void OnCloseConnection(TObject& sender, int reason);

  std::string FBuffer;
  std::string FHost;
  int FPort = 0;
  std::string FRefusedCertificateLine;
  TRef<IwltCertStorage> FCertStorage;
  TRef<IwltCertStorage> FClientCertStorage;
  bool FDataReceived = false;
  char* FRecvBuffer = nullptr;
  int FRecvMaxSize = 0;
  int FRecvWritten = 0;
  TwltTLSClient* FSecureClient = nullptr;
  bool FRemotelyClosed = false;
  bool FSocksConnected = false;
  int FTLS_timeout = 15000;
  bool FUseSessionResumption = false;
};

}  // namespace halyard

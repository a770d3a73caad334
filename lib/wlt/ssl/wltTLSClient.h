// The TLS client engine over OpenSSL 3: one SSL object per session over a pair of memory BIOs, so
// the bytes move through whatever transport the owner wires to OnReceive and OnSend. The engine
// outlives its sessions: it keeps the SSL_CTX, the events, the enabled suites and the last
// session for resumption. Events run on the calling thread, inside Open, DataAvailable, SendData
// and Renegotiate; exceptions raised in them pass out to the caller.
#pragma once

#include <openssl/ssl.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/Component.h"
#include "wlt/ssl/wltTLSNames.h"
#include "wlt/wltX509.h"

namespace halyard {

class TwltTLSClient;

using TSBDataEvent = std::function<void(TObject& sender, const void* buffer, int size)>;
using TSBReceiveEvent =
    std::function<void(TObject& sender, void* buffer, int maxSize, int& written)>;
using TSBSendEvent = std::function<void(TObject& sender, const void* buffer, int size)>;
using TSBCloseConnectionEvent = std::function<void(TObject& sender, int closeReason)>;
// Each certificate of the server's chain, leaf first, with the engine's validity and reasons; the
// handler may change both. The chain is accepted when every certificate ends with cvOk.
using TSBCertificateValidateEvent =
    std::function<void(TObject& sender, TX509Cert& certificate, int& validity,
                       TSBCertificateValidityReasons& reasons)>;
// Asked again and again when the server wants a client certificate: the first answer is the
// certificate to send (with its key), the next ones its issuers; null ends.
using TSBCertificateNeededExEvent = std::function<void(TObject& sender, TX509Cert*& certificate)>;
// The server asked for a client certificate and the client store holds `certificates` with
// their keys: the owner sets `index` (0 when untouched) to the one to send; any other value sends
// none of them, and OnCertificateNeededEx and OnCertificateNeeded are asked next.
using TSBChooseCertificateEvent = std::function<void(
    TObject& sender, const std::vector<TX509Cert*>& certificates, int& index)>;
// Asked when neither the client store nor OnCertificateNeededEx gave a certificate: the owner
// puts the certificate (DER or PEM) into `certificate` and its private key (DER or PEM) into
// `key`; left empty, no certificate is sent. `certificateType` is the first certificate type of
// the server's request (1 RSA, 2 DSS, 64 ECDSA; TLS 1.2), 0 when it named none (TLS 1.3).
using TSBCertificateNeededEvent = std::function<void(
    TObject& sender, std::string& certificate, std::string& key, int certificateType)>;
// The server's hello message has arrived, before the engine acts on it; PeerExtensions()
// .ReceivedTypes then ends with the types of its extensions, in the order sent. `disposition` is
// the handshake message type they came in: 2 the server's hello (or hello retry request), 8 the
// encrypted extensions of TLS 1.3.
using TSBExtensionsReceivedEvent = std::function<void(TObject& sender, int disposition)>;
// A pre-shared key suite was chosen (TLS 1.2): the owner gives the identity and the key for the
// server's identity hint. `suite` is the suite the server chose (it cannot be changed here).
// An empty key ends the handshake.
using TSBKeyNeededEvent = std::function<void(TObject& sender, const std::string& hint,
                                             std::string& identity, std::string& key, int suite)>;
// A stapled OCSP response (DER) the server sent (status type 1 = OCSP).
using TSBCertificateStatusEvent =
    std::function<void(TObject& sender, int statusType, const std::string& response)>;
using TSBErrorEvent = std::function<void(TObject& sender, int errorCode, bool fatal, bool remote)>;
using TSBNotifyEvent = std::function<void(TObject& sender)>;
using TSBRenegotiationRequestEvent = std::function<void(TObject& sender, bool& allow)>;

// A hello extension of the owner's own type: its data goes out in every ClientHello (the first
// and those of renegotiations) while it is enabled. The type is registered with the context when
// the first session starts with it and cannot change afterwards.
struct TSBCustomExtension {
  int ExtensionType = 0;
  bool Enabled = false;
  std::string ExtensionData;
};

// The hello extensions the client sends (what the owners set) and what the server sent.
struct TSBExtensions {
  std::string ServerName;      // server name indication; empty: none sent
  bool StatusRequest = false;  // asks for a stapled OCSP response
  // Owners keep the index of the entry they appended.
  std::vector<TSBCustomExtension> OtherExtensions;
  // Of the server's: the extension types of its hello messages, in the order received.
  std::vector<int> ReceivedTypes;
};

class TwltTLSClient : public TComponent {
 public:
  explicit TwltTLSClient(TComponent* owner = nullptr);
  ~TwltTLSClient() override;

  // Data events (the transport wires these).
  TSBDataEvent OnData;
  TSBReceiveEvent OnReceive;
  TSBSendEvent OnSend;
  TSBCloseConnectionEvent OnCloseConnection;
  // Owner events.
  TSBCertificateValidateEvent OnCertificateValidate;
  TSBChooseCertificateEvent OnCertificateChoose;
  TSBCertificateNeededExEvent OnCertificateNeededEx;
  TSBCertificateNeededEvent OnCertificateNeeded;
  TSBExtensionsReceivedEvent OnExtensionsReceived;
  // Offering pre-shared key suites needs this event: without it they are never offered.
  TSBKeyNeededEvent OnKeyNeeded;
  TSBCertificateStatusEvent OnCertificateStatus;
  TSBNotifyEvent OnCiphersNegotiated;
  TSBErrorEvent OnError;
  // Fired when a renegotiation of an established session starts (the server's HelloRequest, or
  // Renegotiate), before the new ClientHello is written. OpenSSL has already agreed to it.
  TSBRenegotiationRequestEvent OnRenegotiationRequest;

  TSBExtensions& Extensions() { return FExtensions; }
  // The host the transport connects to: checked against the certificate when no server name is
  // set.
  const std::string& TargetHost() const { return FTargetHost; }
  void SetTargetHost(const std::string& host) { FTargetHost = host; }
  const TSBExtensions& PeerExtensions() const { return FPeerExtensions; }

  TSBVersions Versions() const { return FVersions; }
  void SetVersions(TSBVersions value) { FVersions = value; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool value) { FEnabled = value; }
  // Validates the server's chain against CertStorage before the owner's handler sees it.
  bool AutoValidateCertificates() const { return FAutoValidate; }
  void SetAutoValidateCertificates(bool value) { FAutoValidate = value; }
  TX509Store* CertStorage() const { return FCertStorage; }
  void SetCertStorage(TX509Store* store) { FCertStorage = store; }
  TX509Store* ClientCertStorage() const { return FClientCertStorage; }
  void SetClientCertStorage(TX509Store* store) { FClientCertStorage = store; }

  // Per-suite enable flags by engine suite number (wltTLSNames); all enabled after construction.
  bool CipherSuites(int suite) const;
  void SetCipherSuites(int suite, bool enabled);
  // Compression: only index 0 (none) exists.
  bool CompressionAlgorithms(int index) const { return index == 0; }
  void SetCompressionAlgorithms(int, bool) {}

  // Starts a full handshake (sends the ClientHello).
  void Open();
  // Starts an abbreviated handshake on the kept session.
  void ResumeSession();
  // Reads raw bytes through OnReceive once, processes them, sends what the protocol needs through
  // OnSend and hands deciphered application data to OnData.
  void DataAvailable();
  void SendData(const void* buffer, int size);
  // Ends the session: with `silent` no close alert is sent and the session is kept for resumption.
  void Close(bool silent);
  // Drops the session state without a word to the peer.
  void InternalReset();
  void Renegotiate();

  bool Active() const { return FActive; }
  // A session exists (established, handshaking, or ended by the peer and not yet closed).
  bool HasSession() const { return FSsl != nullptr; }
  // The handshake of the current session has finished (the session may have ended since).
  bool HandshakeDone() const { return FHandshakeDone; }
  // The handshake state numbered as the names of wltTLSNames (12 after an established session).
  int State() const { return FState; }
  bool ResumeSessionPossible() const { return FSession != nullptr; }
  bool SessionResumed() const { return FResumed; }
  int CurrentVersion() const { return FCurrentVersion; }
  int CipherSuite() const { return FCipherSuite; }
  int CompressionAlgorithm() const { return 0; }
  // The server asked for a client certificate during this session.
  bool ClientCertificateRequested() const { return FCertificateRequested; }
  void ClearClientCertificateRequested() { FCertificateRequested = false; }
  // The engine's own validation of the server's chain (CertStorage, the server name).
  void InternalValidate(int& validity, TSBCertificateValidityReasons& reasons);
  // The server's chain of the last handshake, leaf first (null before one).
  TX509Chain* ServerChain() const { return FServerChain.get(); }
  // The first certificate of that chain that ended its validation other than cvOk, with the
  // validity and reasons it ended with, when the chain was refused (null otherwise).
  const TX509Cert* RefusedCertificate() const { return FRefusedCertificate.get(); }
  int RefusedValidity() const { return FRefusedValidity; }
  TSBCertificateValidityReasons RefusedReasons() const { return FRefusedReasons; }
  // The OpenSSL cipher list the enabled suites give (what reaches OpenSSL).
  std::string OpenSslCipherList();
  SSL_CTX* Context() const { return FContext; }

 protected:
  bool FCertificateRequested = false;

 private:
  static int VerifyCallback(X509_STORE_CTX* context, void* arg);
  static int ClientCertCallback(SSL* ssl, void* arg);
  static int StatusCallback(SSL* ssl, void* arg);
  static void InfoCallback(const SSL* ssl, int where, int ret);
  static void MessageCallback(int writing, int version, int contentType, const void* buffer,
                              std::size_t length, SSL* ssl, void* arg);
  static unsigned int PskCallback(SSL* ssl, const char* hint, char* identity,
                                  unsigned int maxIdentityLength, unsigned char* psk,
                                  unsigned int maxPskLength);
  // The client certificate from OnCertificateNeeded; false when it gave none that loads.
  bool UseNeededCertificate(SSL* ssl);
  static int AddCustomExtension(SSL* ssl, unsigned int type, unsigned int context,
                                const unsigned char** out, std::size_t* outlen, X509* cert,
                                std::size_t chainIndex, int* alert, void* arg);
  // Registers the custom extension types not yet known to the context.
  void RegisterCustomExtensions();
  void StartSession(bool resume);
  void FreeSession();
  // Drives the handshake and reads; false when the session ended.
  void Drive();
  void Flush();
  void Fail(int errorCode, bool remote);
  void UpdateState();
  void Established();

  SSL_CTX* FContext = nullptr;
  SSL* FSsl = nullptr;
  BIO* FNetIn = nullptr;   // bytes from the peer, read by OpenSSL
  BIO* FNetOut = nullptr;  // bytes OpenSSL wrote for the peer
  SSL_SESSION* FSession = nullptr;
  TX509Store* FCertStorage = nullptr;
  TX509Store* FClientCertStorage = nullptr;
  std::unique_ptr<TX509Chain> FServerChain;
  std::unique_ptr<TX509Cert> FRefusedCertificate;
  int FRefusedValidity = cvOk;
  TSBCertificateValidityReasons FRefusedReasons = 0;
  std::vector<std::unique_ptr<TX509Cert>> FClientAnswers;
  TSBExtensions FExtensions;
  std::string FTargetHost;
  TSBExtensions FPeerExtensions;
  std::vector<bool> FSuites;
  std::string FCipherList;              // OpenSslCipherList's answer for FCipherListSuites
  std::vector<bool> FCipherListSuites;  // empty until the first answer
  std::string FContextCiphers;  // the list set on FContext (empty: none)
  std::vector<int> FRegisteredExtensions;
  TSBVersions FVersions;
  bool FEnabled = false;
  bool FAutoValidate = true;
  bool FActive = false;
  bool FResumed = false;
  bool FHandshakeDone = false;
  int FState = 0;
  int FCurrentVersion = 0;
  int FCipherSuite = 0;
  int FAlertReceived = -1;
  int FAlertSent = -1;
};

// The engine as the TLS client transport makes it.
class TwltElSSLClient : public TwltTLSClient {
 public:
  explicit TwltElSSLClient(TComponent* owner = nullptr) : TwltTLSClient(owner) {}
  using TwltTLSClient::FCertificateRequested;
};

// A TLS alert description as the engine's error code (0x12801...).
int AlertToErrorCode(int alert);

}  // namespace halyard

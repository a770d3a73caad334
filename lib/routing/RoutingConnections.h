// The routing connections that speak MLLP: the common base of every kind (TTCPConnection), plain
// TCP (TLLPConnection) and TLS (TSMLLPConnection). The message is enciphered for the
// destination's key and signed with the "Default" key; the reply must be signed.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/Encoding.h"
#include "core/VarRec.h"
#include "routing/RoutingConnectionIntf.h"

namespace halyard {

class IEncryptionEngine;
class THL7TLSClientHandler;
class TidHL7;

inline constexpr const char* kLogRoutingConnectionsSwitch = "LogHL7RoutingConnections";
inline constexpr const char* kPayloadToBeSent = "Routing connection message payload to be sent";
inline constexpr const char* kPayloadReceived =
    "Routing connection message payload received in reply";
inline constexpr const char* kRoutingSigningKey = "Default";
// Waits for a connection still being made: at most this many (each LLPConnectWait, 20 ms).
inline constexpr int kRoutingConnectWaits = 100;
inline constexpr const char* kNoCompleteMLLPReply =
    "No complete MLLP reply from %s:%d within %d ms";
inline constexpr const char* kMLLPReplyDiscarded =
    "MLLP reply for %s discarded while waiting for %s";
inline constexpr const char* kNoMatchingMLLPReply =
    "No MLLP reply for %s from %s:%d: %d replies for other messages discarded";
// Replies for other messages read after the first one before the send is given up.
inline constexpr int kMLLPFurtherReplies = 4;

// Payload records are written only with the command-line switch "LogHL7RoutingConnections";
// start-up sets this from the command line (tests set it directly).
void SetLogRoutingPayloads(bool on);
bool LogRoutingPayloads();
// Sets payload logging from the program's command line (RegisterRouting calls it).
void ReadRoutingSwitches();

struct TTCPConnectionArgs {
  std::string IPAddress;
  int Port = 0;
  std::string Path;
  std::string EncryptionType;
  std::string ServerKeyName;
  std::optional<TTextEncoding> ForcedEncoding;
  int TimeoutSeconds = 180;
  bool SendEMail = false;
  bool UnicodeAware = false;
  bool DetectUnicodeAware = false;
  bool HL7BatchesAllowed = true;
};

class TTCPConnection : public TebInterfacedObject, public virtual IRoutingConnection {
 public:
  // Raises EHL7EncryptionError "%s Encryption not available" for an engine name not registered;
  // an empty name fails the assertion "No encryption type specified".
  explicit TTCPConnection(const TTCPConnectionArgs& args);
  ~TTCPConnection() override;

  std::string DestinationKeyName() override { return FServerKeyName; }
  bool BatchesAllowed() override { return FBatchesAllowed; }
  std::string RESTMethod(const std::string& restPath, std::string& contentType,
                         bool tls) override;
  bool ServerAlive() override { return true; }
  std::string URL() override { return {}; }

  bool DetectUnicodeAware() const { return FDetectUnicodeAware; }
  void SetDetectUnicodeAware(bool value) { FDetectUnicodeAware = value; }
  bool UnicodeAware() const { return FUnicodeAware; }
  const std::optional<TTextEncoding>& ForcedEncoding() const { return FForcedEncoding; }
  void SetForcedEncoding(std::optional<TTextEncoding> value) { FForcedEncoding = value; }
  bool SendEMail() const { return FSendEMail; }
  void SetSendEMail(bool value) { FSendEMail = value; }
  int TimeOut() const { return FTimeOut; }
  const TRef<IEncryptionEngine>& Encryption() const { return FEncryption; }

 protected:
  void LogPayloadSent(const std::string& payload);
  void LogPayloadReceived(const std::string& reply);

  bool FBatchesAllowed;
  bool FDetectUnicodeAware;
  std::optional<TTextEncoding> FForcedEncoding;
  bool FSendEMail;
  int FPort;
  std::string FPath;
  std::string FIPAddress;
  std::string FServerKeyName;
  TRef<IEncryptionEngine> FEncryption;
  int FTimeOut;
  bool FUnicodeAware;
};

class TLLPConnection : public TTCPConnection {
 public:
  explicit TLLPConnection(const TTCPConnectionArgs& args);
  ~TLLPConnection() override;

  // The message goes as Windows-1252 bytes whatever UnicodeAware says, MSH-18 naming them;
  // characters it cannot hold are replaced, and such a send logs one level-2 line naming the
  // message's control ID (MLLPMessageBytes). The reply is read in the character set its own
  // MSH-18 names (MLLPMessageText); it must come whole within the time-out (else
  // EHL7CommunicationError, and the next send connects again); a reply whose MSA-2 names another
  // message is logged and passed over.
  std::string SendHL7Message(const std::string& message) override;
  // "OK" at once; nothing is sent.
  std::string SendAdminMessage(const std::string& queryString,
                               const std::string& inMessage) override;
  // A plain TCP connection attempt of its own (also for the TLS kind).
  bool ServerAlive() override;

  TidHL7& Client() { return *FidHL7; }

 protected:
  // Two-step construction so the TLS kind can configure its handler before the client is set up.
  struct TDeferSetup {};
  TLLPConnection(const TTCPConnectionArgs& args, TDeferSetup);
  void SetUpClient();
  // Sets the client's I/O handler: none (plain TCP) here.
  virtual void ConfigureClient(TidHL7& client);
  void EnsureStarted();
  // The reply of `controlID` deciphered, reading on past replies for other messages.
  std::string DecipheredReply(std::string reply, const std::string& controlID);
  // The connection is dropped, so the next send connects again, and the error raised.
  [[noreturn]] void FailExchange(const char* format, const TArgs& args);

  std::unique_ptr<TidHL7> FidHL7;
};

class TSMLLPConnection : public TLLPConnection {
 public:
  TSMLLPConnection(const TTCPConnectionArgs& args, const std::string& clientCertificateCommonName,
                   bool trustSystemCAs);
  ~TSMLLPConnection() override;

  std::string ClientCertificateCommonName();
  void SetClientCertificateCommonName(const std::string& value);
  bool TrustSystemCAs();
  void SetTrustSystemCAs(bool value);

 protected:
  void ConfigureClient(TidHL7& client) override;

 private:
  THL7TLSClientHandler& TLSHandler();
  std::unique_ptr<THL7TLSClientHandler> FTLSHandler;
};

}  // namespace halyard

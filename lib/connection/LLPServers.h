// The MLLP server kinds: HL7 messages enciphered for the server's key and signed with the
// practice's, sent in an MLLP frame over a pooled TCP connection (plain or TLS), and the signed
// reply deciphered. PIT reports, administration requests and downloads are not offered over MLLP.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "connection/ServerBase.h"

namespace halyard {

class THL7TLSClientHandler;
class TidHL7;
class TStream;

inline constexpr const char* kLLPNotConnected = "LLP not connected";
inline constexpr const char* kLLPConnectionRefused = "Connection Refused from Server";
inline constexpr const char* kNoServerKey = "No Server Key";
inline constexpr const char* kPITNotViaLLP = "PIT not Available via LLP";
inline constexpr const char* kAdminNotOnLLP = "Admin messages not available on LLP Servers";
inline constexpr const char* kNotViaLLP = "Not Available via LLP";
inline constexpr const char* kClearTextNotAllowed = "Clear-text sending to %s is not allowed";
// The administration service of an MLLP server listens this many ports below it.
inline constexpr int kLLPAdminPortOffset = 2000;
// Waits for a connection that is still being made: at most this many, this long each.
inline constexpr int kLLPConnectWaits = 300;
inline constexpr std::chrono::milliseconds kLLPConnectWaitStep{20};

// Replaces the pause between those waits (tests); null restores the sleep.
void SetLLPConnectWait(std::function<void()> wait);
// One pause between those waits (the routing connections' MLLP clients wait the same way).
void LLPConnectWait();
inline constexpr const char* kMLLPCharactersReplaced =
    "Characters outside Windows-1252 replaced in message %s sent over MLLP";

// A message as an MLLP frame carries it: Windows-1252 bytes, MSH-18 naming them as it does on
// the road to a server that reads no UTF-8. A character Windows-1252 has no byte for goes as
// "?", and the framework log says so at level 2, naming the message's control ID.
std::string MLLPMessageBytes(const std::string& message);
// The text of an MLLP message's bytes (a reply, deciphered; also the proxied route's), read in
// the character set its own MSH-18 names (HL7ReceivedBytesEncoding): Windows-1252 unless that is
// UTF-8 or ISO-8859-1.
std::string MLLPMessageText(const std::string& bytes);
// MSH-10 of an HL7 text (the first segment's tenth field), empty when there is none.
std::string MessageControlID(const std::string& message);
// MSA-2 of an HL7 text (the control ID of the message it acknowledges); none without an MSA
// segment.
std::optional<std::string> AcknowledgedControlID(const std::string& message);

// Whether a plain TCP connection to an MLLP listener at `host` and `port` can be made; the
// client's failures raise.
bool MLLPServerAlive(const std::string& host, int port);

class TIdHL7Server : public TCommonServer {
 public:
  TIdHL7Server(std::string serverName, TRef<IFramework> framework);
  ~TIdHL7Server() override;

  // After the common keys: "MLLP_MAX_FRAME_SIZE" and "MLLP_REPLY_TIMEOUT".
  void LoadConfig(IebStorage& store) override;
  void SaveConfig(IebStorage& store) override;

  // The message goes as MLLPMessageBytes has it; the reply is read as MLLPMessageText reads it.
  std::string SendHL7Message(const std::string& inMessage, THL7MessageType messageType) override;
  // The bytes go as they are; the reply's deciphered bytes come back as they came.
  std::string SendHL7MessageByteString(const std::string& inMessage,
                                       THL7MessageType messageType) override;
  using TCommonServer::SendPITMessage;
  // Raise EHL7ParameterError: not offered over MLLP.
  void SendPITMessage(TStream& inMessage, TStream& outMessage) override;
  std::string SendAdminMessage(const std::string& queryString, const std::string& inMessage,
                               THL7MessageType messageType) override;
  void SendAdminMessage(const std::string& queryString, TStream& inMessage,
                        THL7MessageType messageType, TStream& outMessage) override;
  void GetUnspecifiedData(const std::string& url, TStream& outStream, std::string& contentType,
                          THL7MessageType messageType) override;
  // The HTTP administration service 2000 ports below the MLLP port.
  TRef<IAdminInterface> AdminInterface() override;
  // A plain TCP connection attempt of its own (also for the TLS kind).
  bool Internal_IsServerContactable() override;
  bool ServerAlive() override;
  bool ServerAliveNow() override;

  // Sets the connection's I/O handler before it connects: none (plain TCP) here.
  virtual void ConfigureTransport(TidHL7& client);

  int MaxFrameSize() const { return FMaxFrameSize; }
  void SetMaxFrameSize(int value) { FMaxFrameSize = value; }
  int ReplyTimeout() const { return FReplyTimeout; }
  void SetReplyTimeout(int value) { FReplyTimeout = value; }

 protected:
  // Called before the connection goes back to the pool.
  virtual void ReleaseTransport(TidHL7& client);
  // Whether a message may leave without encipherment: over TLS, or in clear to a host whose
  // every address is a loopback one or on the LAN ("LOCAL_LAN_MASK").
  bool ClearTextAllowed();
  // Sends `payload` (8-bit text, enciphered here) and gives the deciphered reply's bytes; the
  // monitor sees `monitorText` and the reply's text. Clear text to a host ClearTextAllowed
  // refuses raises EHL7EncryptionError before anything is sent.
  std::string Exchange(const std::string& payload, const std::string& securityLine,
                       const std::string& monitorText);

  int FMaxFrameSize;
  int FReplyTimeout;
};

class TIdHL7TLSServer : public TIdHL7Server {
 public:
  TIdHL7TLSServer(std::string serverName, TRef<IFramework> framework);
  ~TIdHL7TLSServer() override;
  void LoadConfig(IebStorage& store) override;
  void SaveConfig(IebStorage& store) override;
  void ConfigureTransport(TidHL7& client) override;

  // Handed to the TLS handler when the connection is made.
  const std::string& ClientCertificateCommonName() const { return FClientCertificateCommonName; }
  void SetClientCertificateCommonName(const std::string& value) {
    FClientCertificateCommonName = value;
  }
  bool TrustSystemCAs() const { return FTrustSystemCAs; }
  void SetTrustSystemCAs(bool value) { FTrustSystemCAs = value; }

 protected:
  // The TLS transport belongs to this object's handler: the connection never goes back to the
  // pool holding it.
  void ReleaseTransport(TidHL7& client) override;

 private:
  THL7TLSClientHandler& Handler();
  std::unique_ptr<THL7TLSClientHandler> FTLSHandler;
  std::string FClientCertificateCommonName;
  bool FTrustSystemCAs = false;
};

void RegisterLLPServerKinds();

}  // namespace halyard

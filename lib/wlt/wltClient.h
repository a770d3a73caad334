// The common base of the protocol clients: a TCP session that owns one text connection and
// connects it, and a UDP session for datagrams and broadcasts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/Component.h"
#include "wlt/wltTextConnection.h"

namespace halyard {

enum class TwltMaxLineAction { maException, maSplit };

using TNotifySession = std::function<void(TComponent& sender)>;

class TwltTCPClientSession : public TComponent {
 public:
  explicit TwltTCPClientSession(TComponent* owner = nullptr);

  const std::string& Host() const { return FHost; }
  void SetHost(const std::string& host) { FHost = host; }
  int Port() const { return FPort; }
  void SetPort(int port) { FPort = port; }
  int Timeout() const { return FTimeout; }
  void SetTimeout(int ms) { FTimeout = ms; }
  int ConnectTimeout() const { return FConnectTimeout; }
  void SetConnectTimeout(int ms) { FConnectTimeout = ms; }
  TwltMaxLineAction MaxLineAction() const { return FMaxLineAction; }
  void SetMaxLineAction(TwltMaxLineAction value) { FMaxLineAction = value; }
  TNotifySession OnConnected;
  TNotifySession OnDisconnecting;
  TwltTransport* IOHandler() const { return FIOHandler; }
  // Stores the transport (the caller keeps it) and makes it the connection's transport.
  void SetIOHandler(TwltTransport* transport);
  // The connection, or null after Detach.
  TwltTextConnection* Sess() const { return FSess; }

  bool Connected() const;

  // Breaks off the session from another thread: the socket under a blocked read or write is shut
  // down and the owning thread's call fails; that thread closes the socket itself.
  virtual void AbortSession();
  // Connects the connection to Host and Port unless already connected; then OnConnected.
  virtual void Connect(int timeoutMs);
  virtual void Connect();
  // When connected: OnDisconnecting, then DisconnectSocket.
  virtual void Disconnect();
  // Hands the connection to the caller, who owns it from then on.
  virtual TwltTextConnection* Detach();
  virtual void DisconnectSocket();
  virtual std::int32_t ReadInteger(bool convert);
  virtual void ReadStream(TStream& stream, std::int32_t byteCount, bool readUntilDisconnect);
  virtual void ResetSocket();
  virtual void WriteInteger(std::int32_t value, bool convert);
  virtual void WriteStream(TStream& stream, bool all, bool writeByteCount, std::int64_t size);

  // The connection's transport := `transport`, owned by the connection.
  void Attach(TwltTransport* transport);
  std::string DebugMessage() const { return ClassName(); }

 private:
  void ConnectedHandler();

  int FConnectTimeout = 0;
  std::string FHost;
  TwltTransport* FIOHandler = nullptr;
  TwltMaxLineAction FMaxLineAction = TwltMaxLineAction::maException;
  int FPort = 0;
  TwltTextConnection* FSess = nullptr;
  int FTimeout = 0;
};

// Where a UDP session's datagrams go: the socket, or a recording transport in tests.
class IwltDatagramSender {
 public:
  virtual ~IwltDatagramSender() = default;
  virtual int SendDatagram(const void* buf, int len, const std::string& host, int port) = 0;
};

class TwltUDPClientSession : public TComponent {
 public:
  static constexpr const char* kBroadcastAddress = "255.255.255.255";
  static constexpr const char* kAllNodesAddress = "ff02::1";

  explicit TwltUDPClientSession(TComponent* owner = nullptr);

  int BufferSize() const { return FBufferSize; }
  void SetBufferSize(int bytes) { FBufferSize = bytes; }
  const std::string& Host() const { return FHost; }
  void SetHost(const std::string& host) { FHost = host; }
  int Port() const { return FPort; }
  void SetPort(int port) { FPort = port; }
  int ReceiveTimeout() const { return FReceiveTimeout; }
  // Stores and sets the socket's receive time-out.
  void SetReceiveTimeout(int ms);
  TwltUDPSocket& Sock() const { return *FSock; }
  bool BroadcastEnabled() const { return FSock->broadcast(); }
  // Sends through `sender` instead of the socket (tests; null restores the socket).
  void SetDatagramSender(IwltDatagramSender* sender) { FSender = sender; }

  // The UTF-8 bytes of `data` to Host and Port, or to the given host and port.
  void Send(const std::string& data);
  void Send(const std::string& host, int port, const std::string& data);
  void SendBuffer(const std::string& host, int port, const void* buffer, int count);
  // To "ff02::1" (IPv6) or "255.255.255.255" at `port`; the broadcast setting stays on.
  void Broadcast(const std::string& data, int port, bool ipv6);
  // Waits at most `ms` (-1: ReceiveTimeout) for a datagram; 0 with an empty address when none
  // came.
  int ReceiveBuffer(void* buffer, int size, std::string& peerIP, int& peerPort, int ms = -1);
  // A datagram of at most BufferSize bytes as text.
  std::string ReceiveString(std::string& peerIP, int& peerPort, int ms = -1);

 private:
  int FBufferSize = 0;
  std::string FHost;
  int FPort = 0;
  int FReceiveTimeout = 0;
  TwltUDPSocket* FSock = nullptr;
  IwltDatagramSender* FSender = nullptr;
};

}  // namespace halyard

// The byte transports of the transport library: the abstract transport every protocol reads and
// writes through, and its socket implementation with stream, datagram and listening kinds.
// Sockets are blocking unless Async is set; every wait is a poll, bounded by a time-out or woken
// by Abort() from another thread. Would-block is a Recv/Send result of -1, end of stream a Recv
// result of 0; other failures raise EwltSocketError with the Winsock number of the failure.
#pragma once

#include <poll.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

#include "core/Component.h"
#include "core/ebInterfaceBase.h"
#include "wlt/WltExceptions.h"
#include "wlt/wltSockAddr.h"

namespace halyard {

class TwltTransport;
class TwltTCPSocket;

// Observes a socket's traffic. A socket calls Sent after every successful send and Received after
// every receive of more than 0 bytes; Opened and Closed are for transports that report their
// connection's life.
class IwltTransportLog : public virtual IInterface {
 public:
  virtual void Opened(TwltTransport& transport) = 0;
  virtual void Closed(TwltTransport& transport) = 0;
  virtual void Sent(TwltTransport& transport, int count) = 0;
  virtual void Received(TwltTransport& transport, int count) = 0;
};

using TNotifyTransport = std::function<void(TwltTransport& sender)>;
// The wait of the relay (poll's signature); tests inject one to read the waits it asks for.
using TPollFunction = std::function<int(pollfd* fds, nfds_t count, int timeoutMs)>;
// Makes the socket object of an accepted connection (a class of TwltTCPSocket or a descendant).
using TwltTCPSocketClass = std::function<TwltTCPSocket*(TComponent* owner)>;

// A transport: a component that moves bytes. Time-outs are milliseconds (0: none), the keep-alive
// time seconds.
class TwltTransport : public TComponent {
 public:
  explicit TwltTransport(TComponent* owner = nullptr) : TComponent(owner) {}

  bool Async() const { return FAsync; }
  int connect_timeout() const { return Fconnect_timeout; }
  int keepalive_timeout() const { return Fkeepalive_timeout; }
  int recv_timeout() const { return Frecv_timeout; }
  int send_timeout() const { return Fsend_timeout; }
  const TNotifyTransport& OnConnected() const { return FOnConnected; }

  virtual void SetAsync(bool value) { FAsync = value; }
  virtual void SetConnectTimeout(int ms) { Fconnect_timeout = ms; }
  virtual void SetOnConnected(TNotifyTransport handler) { FOnConnected = std::move(handler); }
  virtual void SetRecvTimeout(int ms) { Frecv_timeout = ms; }
  virtual void SetSendTimeout(int ms) { Fsend_timeout = ms; }
  virtual bool Connected() const { return FConnected; }
  virtual int handle() const { return -1; }
  virtual TRef<IwltTransportLog> Log() const { return nullptr; }
  virtual void SetHandle(int) {}
  virtual void SetKeepaliveTimeout(int seconds) { Fkeepalive_timeout = seconds; }
  virtual void SetLog(TRef<IwltTransportLog>) {}

  virtual bool Accept(TwltTransport& listener) = 0;
  virtual TwltTransport* AcceptConnection(TwltTransport& listener) = 0;
  virtual TwltTransport* QueueConnection(TwltTransport& listener) = 0;
  virtual TwltTransport* AcceptTransport(TComponent* owner) = 0;
  virtual void AfterAccept() {}
  virtual void Close() = 0;
  virtual void Connect(const std::string& peerHost, int peerPort) = 0;
  virtual void Disconnect() = 0;
  virtual void Open() = 0;
  virtual std::string PeerIP() const = 0;
  virtual int PeerPort() const = 0;
  virtual std::string LocalIP() const = 0;
  virtual int LocalPort() const = 0;
  virtual bool Readable(int timeoutMs) = 0;
  virtual int Recv(void* buf, int len) = 0;
  virtual int Peek(void* buf, int len) = 0;
  virtual bool ReadableBreak(TwltTransport& breaker, int timeoutMs) = 0;
  virtual bool Writeable(int timeoutMs) = 0;
  virtual void Reset() = 0;
  virtual int Send(const void* buf, int len) = 0;
  virtual void setsockopt(int level, int optname, const void* optval, int optlen) = 0;
  virtual void shutdown(int how) = 0;
  virtual void UpdatePeerName(const std::string&, int) {}
  // Breaks off a blocked call from another thread: the owning thread's call fails with
  // EwltSocketError 10053 and the owning thread closes the handle itself. Never closes here.
  virtual void Abort() {}

  // Copies bytes both ways between this transport and `peer` until both directions have ended or
  // either handle is gone. `pollFn` replaces poll (tests).
  void data_pump(TwltTransport* peer, int bufSize, const TPollFunction& pollFn = {});
  // Calls OnConnected with this transport when it is set.
  void DoConnected();

 protected:
  void SetConnectedFlag(bool value) { FConnected = value; }

 private:
  bool FAsync = false;
  bool FConnected = false;
  int Fconnect_timeout = 0;
  int Fkeepalive_timeout = 0;
  TNotifyTransport FOnConnected;
  int Frecv_timeout = 0;
  int Fsend_timeout = 0;
};

// A transport over one operating-system socket.
class TwltSocket : public TwltTransport {
 public:
  explicit TwltSocket(TComponent* owner = nullptr);
  ~TwltSocket() override;

  void SetAsync(bool value) override;
  void SetRecvTimeout(int ms) override;
  void SetSendTimeout(int ms) override;
  int handle() const override { return Fhandle.load(std::memory_order_acquire); }
  TRef<IwltTransportLog> Log() const override { return FLog; }
  void SetHandle(int value) override;
  void SetKeepaliveTimeout(int seconds) override;
  void SetLog(TRef<IwltTransportLog> log) override { FLog = std::move(log); }

  bool Accept(TwltTransport& listener) override;
  TwltTransport* AcceptConnection(TwltTransport& listener) override;
  TwltTransport* QueueConnection(TwltTransport& listener) override;
  TwltTransport* AcceptTransport(TComponent* owner) override;
  void Close() override;
  void Connect(const std::string& peerHost, int peerPort) override;
  void Disconnect() override;
  void Open() override {}
  std::string PeerIP() const override { return dst_addr(); }
  int PeerPort() const override { return dst_port(); }
  std::string LocalIP() const override { return src_addr(); }
  int LocalPort() const override { return src_port(); }
  bool Readable(int timeoutMs) override { return select_read(timeoutMs); }
  int Recv(void* buf, int len) override { return recvsocket(buf, len, 0); }
  int Peek(void* buf, int len) override { return recvsocket(buf, len, MSG_PEEK); }
  bool ReadableBreak(TwltTransport& breaker, int timeoutMs) override;
  bool Writeable(int timeoutMs) override { return select_write(timeoutMs); }
  void Reset() override;
  int Send(const void* buf, int len) override { return sendsocket(buf, len, 0); }
  void setsockopt(int level, int optname, const void* optval, int optlen) override;
  void shutdown(int how) override;
  void UpdatePeerName(const std::string& peerIP, int peerPort) override;
  void Abort() override;

  virtual void bind(const std::string& serverIP, int serverPort);

  void BuildSocket(bool v6);
  // Marks a socket made around an accepted handle as connected.
  void MarkConnected() { SetConnectedFlag(true); }
  bool HandleAllocated() const { return handle() != -1; }
  void ioctl(unsigned long cmd, int& arg);
  int recvsocket(void* buf, int len, int flags);
  int recvfrom(void* buf, int len, int flags, std::string& destIP, int& destPort);
  int sendsocket(const void* buf, int len, int flags);
  int sendto(const void* buf, int len, int flags, const std::string& destIP, int destPort);
  bool select_read(int ms);
  bool select_write(int ms);

  const TSockaddr& dst() const { return Fdst; }
  const TSockaddr& src() const { return Fsrc; }
  void SetDst(const TSockaddr& value) { Fdst = value; }
  std::string dst_addr() const;
  void SetDstAddr(const std::string& text);
  int dst_port() const;
  void SetDstPort(int port);
  std::string src_addr() const;
  void SetSrcAddr(const std::string& text);
  int src_port() const;
  void SetSrcPort(int port);
  bool Isv6() const { return FIsv6; }
  void SetIsv6(bool value);
  int socket_type() const { return Fsocket_type; }

 protected:
  void SetSocketType(int type) { Fsocket_type = type; }
  // The destination of a connect or sendto: family by FIsv6, the address from the literal or a
  // look-up of the host text.
  void BuildAddress(TSockaddr& address, const std::string& host, int port) const;

 private:
  // Closes the handle under the handle lock (so Abort never touches a reused descriptor).
  int CloseHandle();
  // After a failed receive or send: disconnects for 10057/10054 (and after Abort) and raises.
  [[noreturn]] void FailTransfer(int error, int sysErrno, const std::string& contextFmt,
                                 const TArgs& args);
  bool Poll(short events, int ms);
  // Runs a send until it is not interrupted; would-block is -1 on a non-blocking socket.
  int SendWith(const std::function<long()>& send, const char* context);

  TSockaddr Fdst;
  bool FIsv6 = false;
  std::atomic<int> Fhandle{-1};
  TRef<IwltTransportLog> FLog;
  int Fsocket_type = SOCK_STREAM;
  TSockaddr Fsrc;
  std::mutex FHandleLock;
  std::atomic<bool> FAborted{false};
};

class TwltTCPSocket : public TwltSocket {
 public:
  explicit TwltTCPSocket(TComponent* owner = nullptr);
};

class TwltUDPSocket : public TwltSocket {
 public:
  explicit TwltUDPSocket(TComponent* owner = nullptr);
  bool broadcast() const { return Fbroadcast; }
  void SetBroadcast(bool value);

 private:
  bool Fbroadcast = false;
};

class TwltTCPListener : public TwltTCPSocket {
 public:
  explicit TwltTCPListener(TComponent* owner = nullptr) : TwltTCPSocket(owner) {}
  TwltTransport* AcceptTransport(TComponent* owner) override;
  // Accepts the next connection as a socket made by `socketClass` (TwltTCPSocket when empty),
  // owned by `owner`. EwltSocketError "acceptsocket" when nothing could be accepted (10035 on a
  // non-blocking listener without a waiting connection).
  virtual TwltTCPSocket* acceptsocket(TComponent* owner, const TwltTCPSocketClass& socketClass);
  // The handle of the next connection, or -1; the peer's address goes to `saddr`.
  virtual int acceptsocket(TSockaddr& saddr);
  virtual void listen(int backlog);
};

// The thread's current blocking transport (set while a socket call may block), or null.
TwltTransport* CurrentBlockingTransport();

}  // namespace halyard

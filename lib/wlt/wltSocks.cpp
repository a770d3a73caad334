#include "wlt/wltSocks.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "core/Exception.h"
#include "core/FailureKit.h"
#include "wlt/wltThreadControl.h"

namespace halyard {

namespace {

constexpr const char* kSocket = "socket";
constexpr const char* kBindV6 = "bind(v6)";
constexpr const char* kBindV4 = "bind(v4)";
constexpr const char* kBindNameV6 = "bind.getsockname(v6)";
constexpr const char* kBindNameV4 = "bind.getsockname(v4)";
constexpr const char* kCloseSocket = "closesocket";
constexpr const char* kConnect = "Connect (%s,%d)";
constexpr const char* kGetSockName = "getsockname failed.";
constexpr const char* kIoctl = "ioctl";
constexpr const char* kAcceptSocket = "acceptsocket";
constexpr const char* kListen = "listen";
constexpr const char* kRecvSocket = "recvsocket %s:%d handle=%s";
constexpr const char* kRecvFrom = "recvfrom";
constexpr const char* kSendSocket = "sendsocket";
constexpr const char* kSendTo = "sendto";
constexpr const char* kSetSockOpt = "setsockopt";
constexpr const char* kShutdown = "shutdown";
constexpr const char* kHandleExists = "Socket handle already exists";
constexpr const char* kAcceptTransportMissing = "%s.AcceptTransport is not implemented";
constexpr const char* kQueueConnectionMissing = "%s.QueueConnection is not implemented";
constexpr const char* kRecvLength = "recvsocket: len >= 0";
constexpr const char* kRecvFromLength = "recvfrom: len >= 1";
constexpr const char* kSendLength = "sendsocket: len >= 1";
constexpr const char* kSendToLength = "sendto: len >= 1";
constexpr const char* kPumpPeer = "data_pump: peer assigned";

constexpr int kPumpFirstWait = 1000;
constexpr int kPumpLongestWait = 30000;
constexpr int kPumpShortestWait = 100;

thread_local TwltTransport* tBlockingTransport = nullptr;

// Runs the shut-down check and marks the thread's current blocking transport for one call.
class TBlockingCall {
 public:
  explicit TBlockingCall(TwltTransport* transport) {
    CheckThreadShutdown();
    tBlockingTransport = transport;
  }
  ~TBlockingCall() { tBlockingTransport = nullptr; }
  TBlockingCall(const TBlockingCall&) = delete;
  TBlockingCall& operator=(const TBlockingCall&) = delete;
};

// poll() on one descriptor for at most `ms` (below 0: no limit), repeated after a signal with the
// time that is left. Returns poll's result.
int PollOne(int fd, short events, int ms) {
  pollfd entry{fd, events, 0};
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(ms, 0));
  for (;;) {
    int wait = ms;
    if (ms >= 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      wait = static_cast<int>(std::max<std::int64_t>(left.count(), 0));
    }
    int result = poll(&entry, 1, wait);
    if (result == -1 && errno == EINTR) continue;
    return result;
  }
}

timeval ToTimeval(int ms) {
  timeval value{};
  if (ms > 0) {
    value.tv_sec = ms / 1000;
    value.tv_usec = (ms % 1000) * 1000;
  }
  return value;
}

void SetPort(TSockaddr& address, int port) {
  if (address.IsV6()) address.V6.sin6_port = htons(static_cast<std::uint16_t>(port));
  else address.V4.sin_port = htons(static_cast<std::uint16_t>(port));
}

int GetPort(const TSockaddr& address) {
  return ntohs(address.IsV6() ? address.V6.sin6_port : address.V4.sin_port);
}

std::string AddressText(const TSockaddr& address) {
  if (address.IsV6()) {
    TIPv6Address bytes;
    std::memcpy(bytes.data(), &address.V6.sin6_addr, 16);
    return ip_str6(bytes);
  }
  return ip_str(address.V4.sin_addr.s_addr);
}

void SetAddressText(TSockaddr& address, const std::string& text) {
  if (address.IsV6()) {
    TIPv6Address bytes = str_ip6(text);
    std::memcpy(&address.V6.sin6_addr, bytes.data(), 16);
  } else {
    address.V4.sin_addr.s_addr = str_ip(text);
  }
}

constexpr const char* kSocketCloseWhere = "TwltSocket.Destroy";

// Closes a socket that is going; a close the peer or the system refuses leaves nothing to do.
void CloseIgnoringSocketErrors(TwltSocket& socket) {
  try {
    socket.Close();
  } catch (const EwltSocketError&) {
  }
}

}  // namespace

TwltTransport* CurrentBlockingTransport() {
  return tBlockingTransport;
}

// ---------------------------------------------------------------------------------------------
// TwltTransport

void TwltTransport::DoConnected() {
  if (FOnConnected) FOnConnected(*this);
}

void TwltTransport::data_pump(TwltTransport* peer, int bufSize, const TPollFunction& pollFn) {
  HALYARD_ASSERT(peer != nullptr, kPumpPeer);
  std::vector<char> buffer(static_cast<std::size_t>(std::max(bufSize, 1)));
  int wait = kPumpFirstWait;
  bool thisEnded = false;
  bool peerEnded = false;
  auto pump = [&](TwltTransport& from, TwltTransport& to, bool& ended) {
    int n = from.Recv(buffer.data(), static_cast<int>(buffer.size()));
    if (n > 0) {
      to.Send(buffer.data(), n);
    } else if (n == 0 || SocketLastError() != kWSAEWOULDBLOCK) {
      ended = true;
      to.shutdown(SHUT_WR);
    }
  };
  while (handle() != -1 && peer->handle() != -1 && !(thisEnded && peerEnded)) {
    pollfd fds[2] = {{handle(), POLLIN, 0}, {peer->handle(), POLLIN, 0}};
    // A direction that has ended is not watched any more: its end of stream stays readable.
    if (thisEnded) fds[0].fd = -1;
    if (peerEnded) fds[1].fd = -1;
    int result = pollFn ? pollFn(fds, 2, wait) : poll(fds, 2, wait);
    if (result < 0) {
      if (!pollFn && errno == EINTR) continue;
      break;
    }
    if (result == 0) {
      wait = std::min(wait * 2, kPumpLongestWait);
      continue;
    }
    if (fds[0].revents != 0 && !thisEnded) pump(*this, *peer, thisEnded);
    if (fds[1].revents != 0 && !peerEnded && handle() != -1 && peer->handle() != -1)
      pump(*peer, *this, peerEnded);
    wait = std::max(wait / 4, kPumpShortestWait);
  }
}

// ---------------------------------------------------------------------------------------------
// TwltSocket

TwltSocket::TwltSocket(TComponent* owner) : TwltTransport(owner) {
  SocketsStartup();
}

TwltSocket::~TwltSocket() {
  if (HandleAllocated())
    RunWithoutRaising(kSocketCloseWhere, [&] { CloseIgnoringSocketErrors(*this); });
  SocketsCleanup();
}

int TwltSocket::CloseHandle() {
  std::lock_guard<std::mutex> guard(FHandleLock);
  int fd = Fhandle.exchange(-1, std::memory_order_acq_rel);
  if (fd == -1) return 0;
  // Never repeated after EINTR: the descriptor is gone by then.
  return ::close(fd);
}

void TwltSocket::BuildSocket(bool v6) {
  if (HandleAllocated()) return;
  FIsv6 = v6;
  int fd = ::socket(v6 ? AF_INET6 : AF_INET, Fsocket_type | SOCK_CLOEXEC, 0);
  if (fd == -1) throw EwltSocketError(kSocket, SocketLastError(), errno);
  FAborted.store(false, std::memory_order_release);
  Fhandle.store(fd, std::memory_order_release);
}

void TwltSocket::SetHandle(int value) {
  std::lock_guard<std::mutex> guard(FHandleLock);
  FAborted.store(false, std::memory_order_release);
  Fhandle.store(value, std::memory_order_release);
}

void TwltSocket::SetIsv6(bool value) {
  if (HandleAllocated()) throw EwltSocketError(kHandleExists, 0);
  FIsv6 = value;
}

void TwltSocket::BuildAddress(TSockaddr& address, const std::string& host, int port) const {
  address = TSockaddr();
  if (FIsv6) {
    address.V6.sin6_family = AF_INET6;
    TIPv6Address bytes = IsIPv6Literal(host) ? str_ip6(host) : HostNameToAddr6(host);
    std::memcpy(&address.V6.sin6_addr, bytes.data(), 16);
  } else {
    address.V4.sin_family = AF_INET;
    address.V4.sin_addr.s_addr = IsIPv4Literal(host) ? str_ip(host) : HostNameToAddr(host);
  }
  SetPort(address, port);
}

void TwltSocket::Connect(const std::string& peerHost, int peerPort) {
  BuildSocket(FIsv6 || IsIPv6Host(peerHost));
  BuildAddress(Fdst, peerHost, peerPort);
  {
    TBlockingCall blocking(this);
    auto fail = [&](int error, int sysErrno) {
      throw EwltSocketError(kConnect, {peerHost, peerPort}, error, sysErrno);
    };
    if (connect_timeout() <= 0) {
      if (::connect(handle(), &Fdst.Any, Fdst.Length()) == -1) {
        // A connect that a signal interrupted goes on in the background: wait for its outcome.
        if (errno != EINTR) fail(SocketLastError(), errno);
        if (PollOne(handle(), POLLOUT, -1) < 0) fail(SocketLastError(), errno);
        int error = 0;
        socklen_t length = sizeof error;
        ::getsockopt(handle(), SOL_SOCKET, SO_ERROR, &error, &length);
        if (error != 0) fail(WinsockErrorFromErrno(error), error);
      }
    } else {
      bool wasAsync = Async();
      SetAsync(true);
      try {
        if (::connect(handle(), &Fdst.Any, Fdst.Length()) == -1) {
          int error = SocketLastError();
          int sysErrno = errno;
          if (error != kWSAEINPROGRESS && error != kWSAEWOULDBLOCK) fail(error, sysErrno);
          if (!Writeable(connect_timeout())) fail(kWSAETIMEDOUT, ETIMEDOUT);
          // A refused or unreachable peer also makes the socket writeable: ask for the outcome.
          int pending = 0;
          socklen_t length = sizeof pending;
          if (::getsockopt(handle(), SOL_SOCKET, SO_ERROR, &pending, &length) == -1)
            fail(SocketLastError(), errno);
          if (pending != 0) fail(WinsockErrorFromErrno(pending), pending);
        }
      } catch (...) {
        SetAsync(wasAsync);
        throw;
      }
      SetAsync(wasAsync);
    }
    socklen_t length = sizeof(TSockaddr);
    if (::getsockname(handle(), &Fsrc.Any, &length) == -1)
      throw EwltSocketError(kGetSockName, SocketLastError(), errno);
  }
  SetConnectedFlag(true);
  DoConnected();
  Open();
}

void TwltSocket::bind(const std::string& serverIP, int serverPort) {
  BuildSocket(IsIPv6Host(serverIP));
  int on = 1;
  setsockopt(SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  bool v6 = FIsv6;
  if (v6) Fsrc.V6.sin6_family = AF_INET6;
  else Fsrc.V4.sin_family = AF_INET;
  SetPort(Fsrc, serverPort);
  if (!serverIP.empty()) {
    if (v6) {
      TIPv6Address bytes = IsIPv6Literal(serverIP) ? str_ip6(serverIP) : HostNameToAddr6(serverIP);
      std::memcpy(&Fsrc.V6.sin6_addr, bytes.data(), 16);
    } else {
      Fsrc.V4.sin_addr.s_addr = IsIPv4Literal(serverIP) ? str_ip(serverIP) : HostNameToAddr(serverIP);
    }
  }
  if (::bind(handle(), &Fsrc.Any, Fsrc.Length()) == -1)
    throw EwltSocketError(v6 ? kBindV6 : kBindV4, SocketLastError(), errno);
  if (serverPort == 0) {
    socklen_t length = sizeof(TSockaddr);
    if (::getsockname(handle(), &Fsrc.Any, &length) == -1)
      throw EwltSocketError(v6 ? kBindNameV6 : kBindNameV4, SocketLastError(), errno);
  }
}

void TwltSocket::Close() {
  if (!HandleAllocated()) return;
  if (CloseHandle() == -1) {
    int error = SocketLastError();
    // EINTR: Linux has released the descriptor anyway.
    if (error != kWSAEBADF && error != kWSAEINTR) {
      SetConnectedFlag(false);
      throw EwltSocketError(kCloseSocket, error, errno);
    }
  }
  SetConnectedFlag(false);
}

void TwltSocket::Disconnect() {
  if (Connected()) {
    try {
      shutdown(SHUT_RDWR);
    } catch (const EwltSocketError&) {
    }
  }
  Reset();
}

void TwltSocket::Reset() {
  if (!HandleAllocated()) return;
  linger value{1, 0};
  try {
    setsockopt(SOL_SOCKET, SO_LINGER, &value, sizeof value);
  } catch (const EwltSocketError&) {
  }
  Close();
}

void TwltSocket::Abort() {
  std::lock_guard<std::mutex> guard(FHandleLock);
  FAborted.store(true, std::memory_order_release);
  int fd = Fhandle.load(std::memory_order_acquire);
  // Wakes a blocked recv, send, poll, connect or accept of the owning thread, which then fails
  // and closes the handle itself.
  if (fd != -1) ::shutdown(fd, SHUT_RDWR);
}

void TwltSocket::FailTransfer(int error, int sysErrno, const std::string& contextFmt,
                              const TArgs& args) {
  if (FAborted.load(std::memory_order_acquire)) error = kWSAECONNABORTED;
  if (error == kWSAENOTCONN || error == kWSAECONNRESET || error == kWSAECONNABORTED)
    Disconnect();
  throw EwltSocketError(contextFmt, args, error, sysErrno);
}

int TwltSocket::recvsocket(void* buf, int len, int flags) {
  HALYARD_ASSERT(len >= 0, kRecvLength);
  TBlockingCall blocking(this);
  // Nothing asked, nothing to wait for (a blocking recv of 0 bytes would wait for data).
  if (len == 0) return 0;
  for (;;) {
    long n = ::recv(handle(), buf, static_cast<std::size_t>(len), flags);
    if (n > 0) {
      if (FLog) FLog->Received(*this, static_cast<int>(n));
      return static_cast<int>(n);
    }
    if (n == 0) {
      if (FAborted.load(std::memory_order_acquire))
        FailTransfer(kWSAECONNABORTED, 0, kRecvSocket,
                     {LocalIP(), LocalPort(), std::to_string(handle())});
      Disconnect();
      return 0;
    }
    int sysErrno = errno;
    if (sysErrno == EINTR) continue;
    int error = WinsockErrorFromErrno(sysErrno);
    if (error == kWSAEWOULDBLOCK) {
      if (Async() && !FAborted.load(std::memory_order_acquire)) return -1;
      // On a blocking socket the receive time-out ran out.
      if (!Async()) error = kWSAETIMEDOUT;
    }
    FailTransfer(error, sysErrno, kRecvSocket, {LocalIP(), LocalPort(), std::to_string(handle())});
  }
}

int TwltSocket::recvfrom(void* buf, int len, int flags, std::string& destIP, int& destPort) {
  HALYARD_ASSERT(len >= 1, kRecvFromLength);
  TBlockingCall blocking(this);
  TSockaddr from;
  for (;;) {
    socklen_t length = sizeof(TSockaddr);
    long n = ::recvfrom(handle(), buf, static_cast<std::size_t>(len), flags, &from.Any, &length);
    if (n == -1) {
      int sysErrno = errno;
      if (sysErrno == EINTR) continue;
      int error = WinsockErrorFromErrno(sysErrno);
      if (error == kWSAEWOULDBLOCK && !Async()) error = kWSAETIMEDOUT;
      FailTransfer(error, sysErrno, kRecvFrom, {});
    }
    if (n == 0) Disconnect();
    if (n > 0 && FLog) FLog->Received(*this, static_cast<int>(n));
    destIP = AddressText(from);
    destPort = GetPort(from);
    return static_cast<int>(n);
  }
}

int TwltSocket::SendWith(const std::function<long()>& send, const char* context) {
  TBlockingCall blocking(this);
  for (;;) {
    long n = send();
    if (n >= 0) {
      if (n > 0 && FLog) FLog->Sent(*this, static_cast<int>(n));
      return static_cast<int>(n);
    }
    int sysErrno = errno;
    if (sysErrno == EINTR) continue;
    int error = WinsockErrorFromErrno(sysErrno);
    if (error == kWSAEWOULDBLOCK) {
      if (Async()) return -1;
      // On a blocking socket the send time-out ran out.
      error = kWSAETIMEDOUT;
    }
    FailTransfer(error, sysErrno, context, {});
  }
}

int TwltSocket::sendsocket(const void* buf, int len, int flags) {
  HALYARD_ASSERT(len >= 1, kSendLength);
  return SendWith(
      [&] { return ::send(handle(), buf, static_cast<std::size_t>(len), flags | MSG_NOSIGNAL); },
      kSendSocket);
}

int TwltSocket::sendto(const void* buf, int len, int flags, const std::string& destIP,
                       int destPort) {
  HALYARD_ASSERT(len >= 1, kSendToLength);
  if (!HandleAllocated()) BuildSocket(FIsv6 || IsIPv6Host(destIP));
  TSockaddr to;
  BuildAddress(to, destIP, destPort);
  return SendWith(
      [&] {
        return ::sendto(handle(), buf, static_cast<std::size_t>(len), flags | MSG_NOSIGNAL,
                        &to.Any, to.Length());
      },
      kSendTo);
}

bool TwltSocket::Poll(short events, int ms) {
  TBlockingCall blocking(this);
  // A failing wait reads as ready: the read or write that follows reports the error.
  return PollOne(handle(), events, ms) != 0;
}

bool TwltSocket::select_read(int ms) {
  return Poll(POLLIN, ms);
}

bool TwltSocket::select_write(int ms) {
  return Poll(POLLOUT, ms);
}

bool TwltSocket::ReadableBreak(TwltTransport& breaker, int timeoutMs) {
  TBlockingCall blocking(this);
  pollfd fds[2] = {{handle(), POLLIN, 0}, {breaker.handle(), POLLIN, 0}};
  int result = poll(fds, 2, timeoutMs < 0 ? -1 : timeoutMs);
  if (result < 0) return true;
  return fds[0].revents != 0;
}

void TwltSocket::setsockopt(int level, int optname, const void* optval, int optlen) {
  if (::setsockopt(handle(), level, optname, optval, static_cast<socklen_t>(optlen)) == -1)
    throw EwltSocketError(kSetSockOpt, SocketLastError(), errno);
}

void TwltSocket::shutdown(int how) {
  if (::shutdown(handle(), how) == -1) {
    int error = SocketLastError();
    if (error != kWSAENOTCONN) throw EwltSocketError(kShutdown, error, errno);
  }
}

void TwltSocket::ioctl(unsigned long cmd, int& arg) {
  if (::ioctl(handle(), cmd, &arg) == -1) throw EwltSocketError(kIoctl, SocketLastError(), errno);
}

void TwltSocket::SetAsync(bool value) {
  if (value == Async()) return;
  TwltTransport::SetAsync(value);
  int arg = value ? 1 : 0;
  ioctl(FIONBIO, arg);
}

void TwltSocket::SetRecvTimeout(int ms) {
  TwltTransport::SetRecvTimeout(ms);
  timeval value = ToTimeval(ms);
  setsockopt(SOL_SOCKET, SO_RCVTIMEO, &value, sizeof value);
}

void TwltSocket::SetSendTimeout(int ms) {
  TwltTransport::SetSendTimeout(ms);
  timeval value = ToTimeval(ms);
  setsockopt(SOL_SOCKET, SO_SNDTIMEO, &value, sizeof value);
}

void TwltSocket::SetKeepaliveTimeout(int seconds) {
  TwltTransport::SetKeepaliveTimeout(seconds);
  SetKeepAlive(handle(), seconds);
}

void TwltSocket::UpdatePeerName(const std::string& peerIP, int peerPort) {
  if (peerIP.empty()) {
    if (HandleAllocated()) {
      TBlockingCall blocking(this);
      socklen_t length = sizeof(TSockaddr);
      ::getpeername(handle(), &Fdst.Any, &length);
    }
    return;
  }
  Fdst = TSockaddr();
  if (!IsIPv6Host(peerIP)) {
    Fdst.V4.sin_family = AF_INET;
    Fdst.V4.sin_addr.s_addr = str_ip(peerIP);
  } else {
    Fdst.V6.sin6_family = AF_INET6;
    TIPv6Address bytes = str_ip6(peerIP);
    std::memcpy(&Fdst.V6.sin6_addr, bytes.data(), 16);
  }
  SetPort(Fdst, peerPort);
}

bool TwltSocket::Accept(TwltTransport& listener) {
  auto& tcpListener = dynamic_cast<TwltTCPListener&>(listener);
  int fd = tcpListener.acceptsocket(Fdst);
  if (fd == -1) return false;
  SetHandle(fd);
  SetConnectedFlag(true);
  Open();
  return true;
}

TwltTransport* TwltSocket::AcceptConnection(TwltTransport& listener) {
  auto& tcpListener = dynamic_cast<TwltTCPListener&>(listener);
  return tcpListener.acceptsocket(nullptr, nullptr);
}

TwltTransport* TwltSocket::AcceptTransport(TComponent*) {
  throw EwltException(kAcceptTransportMissing, {ClassName()});
}

TwltTransport* TwltSocket::QueueConnection(TwltTransport&) {
  throw EwltException(kQueueConnectionMissing, {ClassName()});
}

std::string TwltSocket::dst_addr() const {
  return AddressText(Fdst);
}

void TwltSocket::SetDstAddr(const std::string& text) {
  SetAddressText(Fdst, text);
}

int TwltSocket::dst_port() const {
  return GetPort(Fdst);
}

void TwltSocket::SetDstPort(int port) {
  SetPort(Fdst, port);
}

std::string TwltSocket::src_addr() const {
  return AddressText(Fsrc);
}

void TwltSocket::SetSrcAddr(const std::string& text) {
  SetAddressText(Fsrc, text);
}

int TwltSocket::src_port() const {
  return GetPort(Fsrc);
}

void TwltSocket::SetSrcPort(int port) {
  SetPort(Fsrc, port);
}

// ---------------------------------------------------------------------------------------------

TwltTCPSocket::TwltTCPSocket(TComponent* owner) : TwltSocket(owner) {
  SetSocketType(SOCK_STREAM);
}

TwltUDPSocket::TwltUDPSocket(TComponent* owner) : TwltSocket(owner) {
  SetSocketType(SOCK_DGRAM);
}

void TwltUDPSocket::SetBroadcast(bool value) {
  Fbroadcast = value;
  if (!HandleAllocated()) BuildSocket(Isv6());
  int on = value ? 1 : 0;
  setsockopt(SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
}

TwltTransport* TwltTCPListener::AcceptTransport(TComponent* owner) {
  return acceptsocket(owner, nullptr);
}

int TwltTCPListener::acceptsocket(TSockaddr& saddr) {
  TBlockingCall blocking(this);
  for (;;) {
    socklen_t length = sizeof(TSockaddr);
    int fd = ::accept4(handle(), &saddr.Any, &length, SOCK_CLOEXEC);
    if (fd == -1 && errno == EINTR) continue;
    return fd;
  }
}

TwltTCPSocket* TwltTCPListener::acceptsocket(TComponent* owner,
                                             const TwltTCPSocketClass& socketClass) {
  TSockaddr address;
  int fd = acceptsocket(address);
  if (fd == -1) throw EwltSocketError(kAcceptSocket, SocketLastError(), errno);
  std::unique_ptr<TwltTCPSocket> made;
  try {
    made.reset(socketClass ? socketClass(owner) : new TwltTCPSocket(owner));
  } catch (...) {
    ::close(fd);
    throw;
  }
  made->SetDst(address);
  made->SetIsv6(Isv6());
  made->SetHandle(fd);
  made->MarkConnected();
  made->Open();
  return made.release();
}

void TwltTCPListener::listen(int backlog) {
  if (::listen(handle(), backlog) == -1) throw EwltSocketError(kListen, SocketLastError(), errno);
}

}  // namespace halyard

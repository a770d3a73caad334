// Message framing over the capture socket, and the pipe errors with their codes.
#include "capture/UNamedPipeCommon.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/RetryOnEintr.h"
#include "core/SysError.h"
#include "core/SysUtils.h"

namespace halyard {

namespace {

constexpr const char* kBrokenPipeText = "The pipe has been ended.";
constexpr const char* kMoreDataText = "More data is available.";

std::string PipeErrorText(std::uint32_t code) {
  if (code == kPipeErrorBrokenPipe) return kBrokenPipeText;
  if (code == kPipeErrorMoreData) return kMoreDataText;
  return ErrnoText(static_cast<int>(code));
}

std::uint32_t LittleEndian32(const std::uint8_t* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

}  // namespace

EPipeError::EPipeError(std::uint32_t code, const std::string& context)
    : EOSError("System Error.  Code: " + std::to_string(code) + ".\n" + PipeErrorText(code) +
               (context.empty() ? std::string() : "; " + context)),
      FErrorCode(code) {}

std::unique_ptr<Exception> EPipeError::Clone() const {
  return std::make_unique<EPipeError>(*this);
}

void EPipeError::Raise() const {
  throw *this;
}

std::uint32_t PipeErrorCode(int error) {
  if (error == EPIPE || error == ECONNRESET) return kPipeErrorBrokenPipe;
  return static_cast<std::uint32_t>(error);
}

void RaisePipeError(std::uint32_t code, const std::string& context) {
  throw EPipeError(code, context);
}

void RaiseLastPipeError(const std::string& context) {
  RaisePipeError(PipeErrorCode(errno), context);
}

TNamedPipeBase::TNamedPipeBase(const std::string& targetName, const std::string& server)
    : FPipeName("\\\\" + (server.empty() ? std::string(".") : server) + "\\pipe\\" + targetName),
      FTargetName(targetName) {}

TNamedPipeBase::~TNamedPipeBase() = default;

std::string TNamedPipeBase::SocketName() const {
  return kPipeNamespace + FTargetName;
}

void TNamedPipeBase::Attach(TScopedFd fd) {
  std::lock_guard<std::mutex> guard(FHandleLock);
  FPipeHandle = std::move(fd);
  FRemaining = -1;
  FMessageLimitMs = 0;
  FReadUntil = FMessageDeadline = TPipeClock::time_point::max();
  FMinBytesPerSecond = 0;
}

void TNamedPipeBase::Close() {
  std::lock_guard<std::mutex> guard(FHandleLock);
  if (FPipeHandle && FPipeHandle.Close() != 0) RaiseLastPipeError(ClassName() + ".Close");
  FRemaining = -1;
}

void TNamedPipeBase::Disconnect() {}

void TNamedPipeBase::ShutdownConnection() {
  std::lock_guard<std::mutex> guard(FHandleLock);
  if (FPipeHandle) ::shutdown(FPipeHandle.Get(), SHUT_RDWR);
}

void TNamedPipeBase::PeerCredentials(pid_t& pid, uid_t& uid, const std::string& operation) {
  ucred credentials{};
  socklen_t length = sizeof(credentials);
  if (!FPipeHandle ||
      ::getsockopt(FPipeHandle.Get(), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
    RaiseLastPipeError(ClassName() + operation);
  pid = credentials.pid;
  uid = credentials.uid;
}

std::uint32_t TNamedPipeBase::GetPeerProcessId() {
  pid_t pid = 0;
  uid_t uid = 0;
  PeerCredentials(pid, uid, ".GetPeerProcessId");
  return static_cast<std::uint32_t>(pid);
}

std::uint32_t TNamedPipeBase::GetPeerSessionId() {
  pid_t pid = 0;
  uid_t uid = 0;
  PeerCredentials(pid, uid, ".GetPeerSessionId");
  return static_cast<std::uint32_t>(uid);
}

void TNamedPipeBase::FailAndDisconnect(std::uint32_t code, const std::string& operation,
                                       bool propagateDisconnect) {
  FRemaining = -1;
  if (propagateDisconnect) {
    Disconnect();
  } else {
    try {
      Disconnect();
    } catch (...) {
      // The failed call's own code is the one to report.
    }
  }
  RaisePipeError(code, ClassName() + operation);
}

void TNamedPipeBase::SetDeadlines(int messageMs, TPipeClock::time_point until) {
  FMessageLimitMs = std::max(messageMs, 0);
  FReadUntil = until;
}

void TNamedPipeBase::SetMinimumReceiveRate(std::int64_t bytesPerSecond, int budgetMs) {
  FMinBytesPerSecond = std::max<std::int64_t>(bytesPerSecond, 0);
  FReadBudget = std::chrono::milliseconds(std::max(budgetMs, 0));
  FReadWaited = TPipeClock::duration::zero();
  FBytesRead = 0;
}

void TNamedPipeBase::AwaitReadable(const std::string& operation) {
  TPipeClock::time_point deadline = FMessageDeadline;
  const TPipeClock::time_point start = TPipeClock::now();
  if (FMinBytesPerSecond > 0) {
    const auto earned = std::chrono::duration_cast<TPipeClock::duration>(
        std::chrono::duration<double>(static_cast<double>(FBytesRead) /
                                      static_cast<double>(FMinBytesPerSecond)));
    deadline = std::min(deadline, start + FReadBudget + earned - FReadWaited);
  }
  AwaitReady(POLLIN, deadline, operation);
  FReadWaited += TPipeClock::now() - start;
}

TNamedPipeBase::TPipeClock::time_point TNamedPipeBase::NextMessageDeadline() const {
  if (FMessageLimitMs == 0) return FReadUntil;
  return std::min(FReadUntil, TPipeClock::now() + std::chrono::milliseconds(FMessageLimitMs));
}

void TNamedPipeBase::AwaitReady(short events, TPipeClock::time_point deadline,
                                const std::string& operation) {
  if (deadline == TPipeClock::time_point::max()) return;
  const bool propagate = operation == ".Receive";
  for (;;) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - TPipeClock::now()).count();
    if (left <= 0) FailAndDisconnect(ETIMEDOUT, operation, propagate);
    pollfd wait{Handle(), events, 0};
    const int ready = ::poll(&wait, 1, static_cast<int>(std::min<std::int64_t>(left, 1 << 30)));
    if (ready > 0) return;
    if (ready < 0 && errno != EINTR) FailAndDisconnect(PipeErrorCode(errno), operation, propagate);
  }
}

void TNamedPipeBase::ReadExactly(void* buffer, std::size_t count, int flags,
                                 const std::string& operation) {
  auto* bytes = static_cast<std::uint8_t*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    AwaitReadable(operation);
    const ssize_t got =
        RetryOnEintr([&] { return ::recv(Handle(), bytes + done, count - done, flags); });
    if (got < 0) FailAndDisconnect(PipeErrorCode(errno), operation, operation == ".Receive");
    FBytesRead += got;
    // The peer closed inside a message: the message is lost, the pipe broken.
    if (got == 0) FailAndDisconnect(kPipeErrorBrokenPipe, operation, operation == ".Receive");
    done += static_cast<std::size_t>(got);
  }
}

bool TNamedPipeBase::ReadMessageLength(const std::string& operation) {
  FMessageDeadline = NextMessageDeadline();
  AwaitReadable(operation);
  std::uint8_t length[4];
  const ssize_t got = RetryOnEintr([&] { return ::recv(Handle(), length, 4, 0); });
  if (got < 0) FailAndDisconnect(PipeErrorCode(errno), operation, true);
  FBytesRead += got;
  if (got == 0) return false;
  if (got < 4) ReadExactly(length + got, static_cast<std::size_t>(4 - got), 0, operation);
  FRemaining = LittleEndian32(length);
  return true;
}

std::uint32_t TNamedPipeBase::Receive(void* buffer, std::uint32_t count) {
  if (count == 0 && !FZeroLengthMessages) return 0;
  if (!FPipeHandle) RaisePipeError(EBADF, ClassName() + ".Receive");
  if (FRemaining < 0 && !ReadMessageLength(".Receive"))
    FailAndDisconnect(kPipeErrorBrokenPipe, ".Receive", true);
  const auto take = static_cast<std::uint32_t>(std::min<std::int64_t>(count, FRemaining));
  ReadExactly(buffer, take, 0, ".Receive");
  FRemaining -= take;
  if (FRemaining == 0) FRemaining = -1;
  return take;
}

std::uint32_t TNamedPipeBase::Peek(void* buffer, std::uint32_t count) {
  if (count == 0 && !FZeroLengthMessages) return 0;
  if (!FPipeHandle) RaisePipeError(EBADF, ClassName() + ".Peek");
  if (FRemaining >= 0) {
    const auto take = static_cast<std::uint32_t>(std::min<std::int64_t>(count, FRemaining));
    const ssize_t got =
        RetryOnEintr([&] { return ::recv(Handle(), buffer, take, MSG_PEEK | MSG_DONTWAIT); });
    if (got < 0 && errno != EAGAIN) FailAndDisconnect(PipeErrorCode(errno), ".Peek", false);
    return got < 0 ? 0 : static_cast<std::uint32_t>(got);
  }
  // Between messages the next message's length stands first: peek it with the bytes after it.
  std::string bytes(4 + static_cast<std::size_t>(count), '\0');
  const ssize_t got = RetryOnEintr(
      [&] { return ::recv(Handle(), bytes.data(), bytes.size(), MSG_PEEK | MSG_DONTWAIT); });
  if (got < 0 && errno != EAGAIN) FailAndDisconnect(PipeErrorCode(errno), ".Peek", false);
  if (got < 4) return 0;
  const std::uint32_t length = LittleEndian32(reinterpret_cast<const std::uint8_t*>(bytes.data()));
  const auto take = static_cast<std::uint32_t>(
      std::min<std::int64_t>({static_cast<std::int64_t>(count), length, got - 4}));
  std::memcpy(buffer, bytes.data() + 4, take);
  return take;
}

void TNamedPipeBase::ReceiveBuffer(void* buffer, std::uint32_t count) {
  const std::uint32_t got = Receive(buffer, count);
  if (got != count) throw EQDException("Unable to read expected buffer size %u", {count});
}

std::string TNamedPipeBase::ReceiveBytes(std::uint32_t count) {
  constexpr std::uint32_t kPiece = 65536;
  std::string bytes;
  std::uint32_t done = 0;
  do {
    const std::uint32_t want = std::min(kPiece, count - done);
    bytes.resize(done + want);
    const std::uint32_t got = Receive(bytes.data() + done, want);
    done += got;
    if (got < want || FRemaining < 0) break;
  } while (done < count);
  bytes.resize(done);
  if (done != count) throw EQDException("Unable to read expected buffer size %u", {count});
  return bytes;
}

void TNamedPipeBase::SetReceiveTimeout(int milliseconds) {
  timeval timeout{milliseconds / 1000, (milliseconds % 1000) * 1000};
  if (FPipeHandle)
    ::setsockopt(FPipeHandle.Get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
}

std::uint32_t TNamedPipeBase::Send(const void* buffer, std::uint32_t count) {
  return SendMessages({{buffer, count}});
}

std::uint32_t TNamedPipeBase::SendMessages(std::initializer_list<TPipeMessage> messages) {
  constexpr std::size_t kMostMessages = 4;
  HALYARD_ASSERT(messages.size() <= kMostMessages, "Too many pipe messages at once");
  std::uint8_t lengths[kMostMessages][4];
  iovec parts[2 * kMostMessages];
  std::size_t partCount = 0;
  std::size_t left = 0;
  std::uint32_t lastCount = 0;
  for (const TPipeMessage& message : messages) {
    lastCount = message.Count;
    // Without zero-length messages an empty message is not written at all.
    if (message.Count == 0 && !FZeroLengthMessages) continue;
    std::uint8_t* length = lengths[partCount / 2];
    for (int i = 0; i < 4; ++i) length[i] = static_cast<std::uint8_t>(message.Count >> (8 * i));
    parts[partCount++] = {length, 4};
    parts[partCount++] = {const_cast<void*>(message.Buffer), message.Count};
    left += 4 + message.Count;
  }
  if (partCount == 0) return 0;
  if (!FPipeHandle) RaisePipeError(EBADF, ClassName() + ".Send");
  // A peer that does not read cannot hold the writer past its deadline either.
  const TPipeClock::time_point deadline = NextMessageDeadline();
  const int flags = MSG_NOSIGNAL | (deadline == TPipeClock::time_point::max() ? 0 : MSG_DONTWAIT);
  std::size_t partIndex = 0;
  while (left > 0) {
    msghdr header{};
    header.msg_iov = parts + partIndex;
    header.msg_iovlen = partCount - partIndex;
    const ssize_t sent = RetryOnEintr([&] { return ::sendmsg(Handle(), &header, flags); });
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && (flags & MSG_DONTWAIT) != 0) {
      AwaitReady(POLLOUT, deadline, ".Send");
      continue;
    }
    if (sent < 0) FailAndDisconnect(PipeErrorCode(errno), ".Send", false);
    left -= static_cast<std::size_t>(sent);
    auto rest = static_cast<std::size_t>(sent);
    while (partIndex < partCount && rest >= parts[partIndex].iov_len) {
      rest -= parts[partIndex].iov_len;
      ++partIndex;
    }
    if (partIndex < partCount) {
      parts[partIndex].iov_base = static_cast<std::uint8_t*>(parts[partIndex].iov_base) + rest;
      parts[partIndex].iov_len -= rest;
    }
  }
  return lastCount;
}

void TNamedPipeBase::Flush() {
  if (!FPipeHandle) RaisePipeError(EBADF, std::string());
}

}  // namespace halyard

// The capture printer's local pipe: a stream socket in the user's own folder that carries whole
// messages, each framed with its length, and the errors its failures raise.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>

#include "core/Exception.h"
#include "core/ScopedFd.h"

namespace halyard {

// The pipe error codes the protocol layer tells apart.
inline constexpr std::uint32_t kPipeErrorBrokenPipe = 109;
inline constexpr std::uint32_t kPipeErrorMoreData = 234;
inline constexpr std::uint32_t kPipeErrorPipeConnected = 535;

// Every pipe's socket name starts so (`LocalSocketPath` of the platform layer).
inline constexpr const char* kPipeNamespace = "halyard/";

// A failure of a pipe operation: the code it stands for (kPipeErrorBrokenPipe for a peer gone,
// else the system's error number) and a message ending in the class and operation that failed.
class EPipeError : public EOSError {
 public:
  EPipeError(std::uint32_t code, const std::string& context);
  std::uint32_t ErrorCode() const { return FErrorCode; }
  std::unique_ptr<Exception> Clone() const override;
  [[noreturn]] void Raise() const override;

 private:
  std::uint32_t FErrorCode;
};

// Raises EPipeError for `code` with "; " + `context` after the system's text.
[[noreturn]] void RaisePipeError(std::uint32_t code, const std::string& context);
// The same with the calling thread's errno (EPIPE and ECONNRESET count as a broken pipe).
[[noreturn]] void RaiseLastPipeError(const std::string& context);
// The pipe code of a system error number.
std::uint32_t PipeErrorCode(int error);

// Blocking message reads and writes on an open pipe. A message is a 4-byte little-endian length
// and that many bytes; a read of Count returns at most what is left of the current message, the
// rest staying for the next read. One thread uses a pipe; only the server's StopListen and
// Disconnect may come from another one.
class TNamedPipeBase {
 public:
  TNamedPipeBase(const std::string& targetName, const std::string& server);
  virtual ~TNamedPipeBase();
  TNamedPipeBase(const TNamedPipeBase&) = delete;
  TNamedPipeBase& operator=(const TNamedPipeBase&) = delete;

  // "\\<server>\pipe\<target>": the name as the other side's messages show it.
  const std::string& PipeName() const { return FPipeName; }
  const std::string& TargetName() const { return FTargetName; }
  // The socket name: kPipeNamespace + the target name.
  std::string SocketName() const;
  // The connected descriptor, -1 when none.
  int Handle() const { return FPipeHandle.Get(); }
  bool ZeroLengthMessages() const { return FZeroLengthMessages; }
  void SetZeroLengthMessages(bool value) { FZeroLengthMessages = value; }

  void Close();
  std::uint32_t Receive(void* buffer, std::uint32_t count);
  std::uint32_t Peek(void* buffer, std::uint32_t count);
  // Receive that raises EQDException "Unable to read expected buffer size %u" unless exactly
  // `count` bytes came.
  void ReceiveBuffer(void* buffer, std::uint32_t count);
  // Exactly `count` bytes of the current message, read in pieces so that memory follows the bytes
  // that really come; a message with fewer bytes left gives what it had, then raises as
  // ReceiveBuffer does.
  std::string ReceiveBytes(std::uint32_t count);
  std::uint32_t Send(const void* buffer, std::uint32_t count);
  // Several messages written at once, in order, each framed as Send frames it (one system call
  // where the socket takes them all); returns the bytes of the last message written.
  struct TPipeMessage {
    const void* Buffer;
    std::uint32_t Count;
  };
  std::uint32_t SendMessages(std::initializer_list<TPipeMessage> messages);
  // Reads wait at most this long (0: no limit); a read that times out raises EPipeError EAGAIN.
  void SetReceiveTimeout(int milliseconds);
  // Deadlines that a slow peer cannot stretch: every message must have come whole `messageMs`
  // after the read began waiting for it, or gone whole that long after its write began (0: no
  // limit), and no read or write goes on past `until` (time_point::max(): never). One that
  // passes raises EPipeError ETIMEDOUT and drops the connection.
  using TPipeClock = std::chrono::steady_clock;
  void SetDeadlines(int messageMs, TPipeClock::time_point until);
  // A peer that keeps every message deadline with a byte now and then could still hold the
  // connection to its `until`. With a rate, the reads of this connection (from this call on)
  // may together wait at most `budgetMs` plus one second for every `bytesPerSecond` bytes that
  // came; past that they raise EPipeError ETIMEDOUT and drop the connection. 0: no such limit.
  void SetMinimumReceiveRate(std::int64_t bytesPerSecond, int budgetMs);
  // Writes are never buffered here; kept for the protocol's callers.
  void Flush();

  virtual void Disconnect();
  // The peer's process id and its user id (the session the peer runs in), from the kernel.
  virtual std::uint32_t GetPeerProcessId();
  virtual std::uint32_t GetPeerSessionId();

 protected:
  virtual void SetDefaults() {}
  // Call at the end of a derived constructor (virtual calls do not reach it from here).
  void Initialise() { SetDefaults(); }
  // Takes `fd` as the connected descriptor; the message state starts afresh.
  void Attach(TScopedFd fd);
  std::string ClassName() const { return FClassName; }
  void SetClassName(const std::string& name) { FClassName = name; }
  // The peer's kernel-reported credentials; raises as `operation` names.
  void PeerCredentials(pid_t& pid, uid_t& uid, const std::string& operation);
  // Shuts the connection down so that a read blocked on it in another thread returns.
  void ShutdownConnection();

 private:
  // Reads the length of the next message; false when the peer closed at a message boundary.
  bool ReadMessageLength(const std::string& operation);
  // Reads exactly `count` bytes of the current message (recv flags as given).
  void ReadExactly(void* buffer, std::size_t count, int flags, const std::string& operation);
  // Waits until the connection is readable (writable) or `deadline` passes.
  void AwaitReady(short events, TPipeClock::time_point deadline, const std::string& operation);
  // AwaitReady for the next bytes of a read: by the message deadline and the rate's, the wait
  // counted against the rate.
  void AwaitReadable(const std::string& operation);
  TPipeClock::time_point NextMessageDeadline() const;
  [[noreturn]] void FailAndDisconnect(std::uint32_t code, const std::string& operation,
                                      bool propagateDisconnect);

  bool FZeroLengthMessages = true;
  std::string FPipeName;
  std::string FTargetName;
  std::string FClassName = "TNamedPipeBase";
  // Held while the descriptor changes and while another thread shuts it down.
  std::mutex FHandleLock;
  TScopedFd FPipeHandle;
  // Bytes of the current message not read yet; -1 between messages.
  std::int64_t FRemaining = -1;
  int FMessageLimitMs = 0;
  TPipeClock::time_point FReadUntil = TPipeClock::time_point::max();
  // When the message being read must have come; max() for none.
  TPipeClock::time_point FMessageDeadline = TPipeClock::time_point::max();
  // The minimum rate: what the reads waited and received since it was set.
  std::int64_t FMinBytesPerSecond = 0;
  std::chrono::milliseconds FReadBudget{0};
  TPipeClock::duration FReadWaited{0};
  std::int64_t FBytesRead = 0;
};

}  // namespace halyard

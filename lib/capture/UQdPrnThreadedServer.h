// The print receiver: a thread that listens on the capture pipe, serves one client at a time,
// collects each job in memory, hands the job's first page to the page handler and answers with a
// reply job made of that page alone.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/Exception.h"
#include "core/Thread.h"

namespace halyard {

class TMemoryStream;
class TMetafile;
class TQdPrnProtocolServer;
class TStream;

class TQdPrnServerHandler;

using TNotifyException = std::function<void(TQdPrnServerHandler& sender, const Exception& e,
                                            const std::string& location)>;
using TMetafileReceivedEvent = std::function<void(TQdPrnServerHandler& sender, TMetafile& page)>;
// The first page of a PDF job, as a one-page document the handler may change.
using TPDFPageReceivedEvent = std::function<void(TQdPrnServerHandler& sender, std::string& page)>;
using TQdPrnStreamEvent = std::function<void(TQdPrnServerHandler& sender, TStream& stream)>;
// Waits `milliseconds` unless woken by a stop; tests put a recording clock in its place.
using TQdPrnPause = std::function<void(TQdPrnServerHandler& sender, int milliseconds)>;

// A job is held in memory up to this many bytes unless the settings say otherwise.
inline constexpr std::int64_t kDefaultMaxJobBytes = 64 * 1024 * 1024;
// How often a taken pipe name is tried again, and the rest after a connection failed outright.
inline constexpr int kListenRetryMs = 3000;
inline constexpr int kFailureRestMs = 1000;

class TQdPrnServerHandler {
 public:
  TQdPrnServerHandler();
  ~TQdPrnServerHandler();
  TQdPrnServerHandler(const TQdPrnServerHandler&) = delete;
  TQdPrnServerHandler& operator=(const TQdPrnServerHandler&) = delete;

  void SetServer(TQdPrnProtocolServer* server) { FServer = server; }
  bool DocStarted() const { return FFs != nullptr; }
  bool Terminated() const { return FTerminated.load(); }
  std::uint32_t JobId() const { return FJobId; }
  void SetMaxJobBytes(std::int64_t bytes) { FMaxJobBytes = bytes; }

  // The receiver loop; returns when terminated.
  void DoIt();
  // Installs the job reactions on the server (DoIt does it first).
  void InstallReactions();
  // Waits for the next client and serves it until it says goodbye, fails or the receiver stops;
  // the connection is dropped after. Nothing escapes, memory that ran out included: false when
  // the wait itself failed (no client was served), true otherwise.
  bool ServeOneClient() noexcept;
  // From any thread: sets the stop flag, wakes a pause and stops listening.
  void Terminate();
  void WaitForUserAction();
  void SignalUserActionComplete();

  TNotifyException OnNotifyException;
  TMetafileReceivedEvent OnReceivedMetafile;
  TPDFPageReceivedEvent OnReceivedPDFPage;
  TQdPrnStreamEvent OnReceivedSpoolStream;
  TQdPrnPause Pause;

 private:
  void HandleStartDoc();
  void HandleStartDoc2(std::uint32_t jobId);
  void HandleWriteData(const std::uint8_t* buffer, std::uint32_t count);
  void HandleEndDoc();
  void HandleAbortDoc();
  // The reply to an EMF spool job: its first page alone.
  void ReplyToSpoolJob(TMemoryStream& reply);
  // The reply to a PDF job: its first page as a document of its own.
  void ReplyToPDFJob(TMemoryStream& reply);
  void SendReplyJob(TStream& reply);
  void Sleep(int milliseconds);
  // Waits for the event: without time-out when `milliseconds` is negative.
  void WaitForEvent(int milliseconds);
  void SignalEvent();

  TQdPrnProtocolServer* FServer = nullptr;
  std::vector<std::uint8_t> FBuffer;
  std::unique_ptr<TMemoryStream> FFs;
  std::uint32_t FJobId = 0;
  std::int64_t FMaxJobBytes = kDefaultMaxJobBytes;
  std::mutex FEventLock;
  std::condition_variable FEventChanged;
  bool FEventSignalled = false;
  std::atomic<bool> FTerminated{false};
  std::atomic<bool> FWaitForUserAction{false};
};

// The thread the receiver runs on; created suspended, started by its owner.
class TQdPrnServerThread : public TThread {
 public:
  TQdPrnServerThread() : TThread(true) {}
  ~TQdPrnServerThread() override;
  void SetHandler(TQdPrnServerHandler* handler) { FHandler = handler; }

 protected:
  void Execute() override;
  // A stop reaches the handler, which wakes whatever it waits for.
  void TerminatedSet() override;

 private:
  TQdPrnServerHandler* FHandler = nullptr;
};

}  // namespace halyard

// The .csl file log: an IebLog sink that captures each accepted call on the caller's thread and
// queues it; one writer thread per log replays the calls into its .csl file writer, so a caller
// never waits for the disk.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/DateUtils.h"
#include "core/Thread.h"
#include "core/ebKernelObjects.h"
#include "core/ebLogBase.h"

namespace halyard {

class TebCodeSite;
class TebCSFileDirect;

// One captured log call that can replay itself on a logging API object.
class ICodesiteSender : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{2AADA71D-A791-4637-9473-791143D18FDB}";
  // Replays the captured call on the writer, after giving it the caller's thread id, time stamp
  // and logging context.
  virtual void SendLogMessage(TebCodeSite& codesiteObject) = 0;
  virtual void EnterMethod(const TObject* obj, const std::string& methodName) = 0;
  virtual void ExitMethod(const TObject* obj, const std::string& methodName) = 0;
  virtual void Send(int msgType, const std::string& msg) = 0;
  virtual void Send(int msgType, const std::string& description, bool value) = 0;
  virtual void Send(int msgType, const std::string& description, double value) = 0;
  virtual void Send(int msgType, const std::string& description, int value) = 0;
  // `e` may be null ("Nil Exception").
  virtual void SendException(const Exception* e, const std::string& location,
                             const std::string& backTrace) = 0;
  virtual void SendFmtMsg(int msgType, const std::string& fmtMsg, const TArgs& args) = 0;
  virtual void SendInteger(int logLevel, const std::string& msg, int value) = 0;
  virtual void SendMemoryStatus(int logLevel) = 0;
  virtual void SendMsg(int logLevel, const std::string& msg) = 0;
  virtual void SendString(int logLevel, const std::string& msg, const std::string& value) = 0;
  virtual void SendStringList(int logLevel, const std::string& msg, const TStringList& list) = 0;
  virtual void SendXMLData(int logLevel, const std::string& msg, const std::string& xmlData) = 0;
};

// One captured call: which call it was, its arguments, and who called when (thread id, local time
// stamp, request, correlation and session ids and actor of the calling thread).
class TCodesiteObject : public TebInterfacedObject, public virtual ICodesiteSender {
 public:
  void SendLogMessage(TebCodeSite& codesiteObject) override;
  void EnterMethod(const TObject* obj, const std::string& methodName) override;
  void ExitMethod(const TObject* obj, const std::string& methodName) override;
  void Send(int msgType, const std::string& msg) override;
  void Send(int msgType, const std::string& description, bool value) override;
  void Send(int msgType, const std::string& description, double value) override;
  void Send(int msgType, const std::string& description, int value) override;
  void SendException(const Exception* e, const std::string& location,
                     const std::string& backTrace) override;
  void SendFmtMsg(int msgType, const std::string& fmtMsg, const TArgs& args) override;
  void SendInteger(int logLevel, const std::string& msg, int value) override;
  void SendMemoryStatus(int logLevel) override;
  void SendMsg(int logLevel, const std::string& msg) override;
  void SendString(int logLevel, const std::string& msg, const std::string& value) override;
  void SendStringList(int logLevel, const std::string& msg, const TStringList& list) override;
  void SendXMLData(int logLevel, const std::string& msg, const std::string& xmlData) override;

  int MethodCalled() const { return FMethodCalled; }
  std::uint32_t ThreadID() const { return FThreadID; }
  const TTimeStamp& TimeStamp() const { return FTimeStamp; }

 private:
  void Capture(int methodCalled);

  std::string FActor;
  bool FBoolValue = false;
  std::string FCorrelationId;
  double FExt = 0;
  std::int32_t FMethodCalled = 0;
  std::int32_t FMsgType = 0;
  std::string FStr1;
  std::string FStr2;
  std::int32_t FInt = 0;
  std::uint32_t FThreadID = 0;
  std::int32_t FLogLevel = 0;
  std::string FRequestId;
  std::string FSessionId;
  TTimeStamp FTimeStamp;
};

// Makes the .csl writer the writer thread owns (tests pass one that can be slowed down).
using TCSFileWriterFactory = std::function<std::unique_ptr<TebCSFileDirect>()>;

// How many captured calls a file log keeps queued for its writer unless told otherwise.
inline constexpr std::size_t kDefaultLogQueueCapacity = 50000;

// The first-in first-out queue of captured calls between the callers and the writer thread,
// with the log's stop signal. A caller's Put holds the lock only to append and wakes the writer
// only when it waits; the writer takes everything queued in one go, so callers and writer rarely
// meet on the lock. Calls never taken are released when the queue goes.
//
// The queue holds at most `capacity` calls: a caller never waits for a slow or failing disk, so
// when the queue is full the oldest call is dropped and counted instead.
class TCodesiteQueue {
 public:
  using TBatch = std::deque<TRef<ICodesiteSender>>;

  explicit TCodesiteQueue(std::size_t capacity = kDefaultLogQueueCapacity);
  TCodesiteQueue(const TCodesiteQueue&) = delete;
  TCodesiteQueue& operator=(const TCodesiteQueue&) = delete;

  void Put(TRef<ICodesiteSender> item);
  // Waits up to `timeout` ms (INFINITE allowed) for calls, then appends all of them to `batch`
  // in order. False when nothing was taken: the time ran out, or the stop signal is set (it wins
  // over queued calls, which stay for TakeAllNow).
  bool TakeAll(TBatch& batch, std::uint32_t timeout);
  // Appends whatever is queued, without waiting and whatever the stop signal says.
  void TakeAllNow(TBatch& batch);
  std::int32_t Count();
  std::size_t Capacity() const { return FCapacity; }
  // Calls dropped since the last call of this function.
  std::uint64_t TakeDroppedCount();

  void SignalStop();
  void ResetStop();
  bool StopSignalled();
  // Waits up to `timeout` ms for the stop signal; true when it is set.
  bool WaitForStop(std::uint32_t timeout);

 private:
  std::mutex FLock;
  std::condition_variable FChanged;
  TBatch FItems;
  const std::size_t FCapacity;
  std::uint64_t FDropped = 0;
  std::atomic<bool> FStop{false};  // changed under FLock, read without it
  bool FWriterWaiting = false;
};

// The writer thread of one file log: it takes captured calls off the queue in order and replays
// them into its own writer, keeps the file open while calls keep coming and closes it after an
// idle interval. When the log stops, it writes what is still queued, for at most a bounded time,
// before it ends: those are often the messages that explain why the program is stopping.
//
// Calls that could not be written, or that the full queue dropped, are counted; once a record
// can be written again, one record saying how many were lost comes first. When writing starts
// failing the thread pauses once, to give the disk a moment, and then goes on without pausing
// until a record is written again.
class TLoggingThread : public TThread {
 public:
  // Makes the log file's folders and the writer, writes a separator record from the calling
  // thread, and starts the thread.
  static TLoggingThread* CreateForQueue(TCodesiteQueue& queue, const std::string& fileName,
                                        std::uint32_t logMaxSize, std::uint32_t maxParts,
                                        std::uint32_t maxFileOpenMilliSecs,
                                        std::uint32_t maxStopDrainMilliSecs,
                                        const TCSFileWriterFactory& writerFactory = nullptr);
  ~TLoggingThread() override;

  // The writer; touch it only while the thread is not running.
  TebCSFileDirect& Writer() { return *FCodesiteObj; }

 protected:
  TLoggingThread(TCodesiteQueue& queue, std::unique_ptr<TebCSFileDirect> writer,
                 std::uint32_t maxFileOpenMilliSecs, std::uint32_t maxStopDrainMilliSecs);
  void Execute() override;

 private:
  // Writes one call (after the record of lost calls, when there are any).
  void Handle(const TRef<ICodesiteSender>& item, bool stopping);
  // Runs one write on the writer; false, with the failure kept for the report, when it did not
  // become a record.
  bool Attempt(const std::function<void(TebCSFileDirect&)>& write);
  // Replays one call; false when it did not become a record.
  bool Replay(const TRef<ICodesiteSender>& item);
  // Writes the record of lost calls; false when it could not be written.
  bool WriteLostRecord();
  // A write failed: counts the lost call and, at the start of a failure episode, reports it and,
  // unless stopping, pauses.
  void Failed(bool stopping);

  TCodesiteQueue& FQueue;
  std::unique_ptr<TebCSFileDirect> FCodesiteObj;
  std::uint32_t FMaxFileOpenMilliSecs;
  std::uint32_t FMaxStopDrainMilliSecs;
  std::uint64_t FLost = 0;  // calls not written and not yet reported in a record
  bool FFailing = false;
  std::string FFailure;  // what the last failed write raised
};

// The file log sink. Any thread may call it: an accepted call costs the level test, one small
// capture object and one queue insertion; rejected calls cost only the level test. Before Start
// and after Stop every call does nothing.
class TebCSLog : public TebLogBase {
 public:
  // InitLogSettings of this class, then Start unless `suspended`. At most `queueCapacity` calls
  // wait for the writer; beyond that the oldest are dropped (and counted in the file).
  explicit TebCSLog(bool suspended = false,
                    std::size_t queueCapacity = kDefaultLogQueueCapacity);
  ~TebCSLog() override;

  // Raises Exception "TebCSLog already started" when started. The file name, size, parts and
  // idle time are handed to the writer here; later changes wait for the next Start.
  void Start();
  // Ends the writer thread: what is still queued is written first, for at most
  // MaxStopDrainMilliSecs, then the file is closed.
  void Stop();
  bool Started() const { return FStarted.load(); }

  // 0 gives 0; 1 to 6 give the message types "Level1" to "Level6" (24 to 29); any other 30.
  static int LeveltoColour(int level);

  std::string LogFileName();
  void SetLogFileName(const std::string& value);
  std::uint32_t MaxLogParts() const { return FMaxLogParts.load(); }
  void SetMaxLogParts(std::uint32_t value) { FMaxLogParts = value; }
  std::uint32_t MaxLogSize() const { return FMaxLogSize.load(); }
  void SetMaxLogSize(std::uint32_t value) { FMaxLogSize = value; }
  // Idle time after which the file is closed; 0 means 1000 ms.
  std::uint32_t MaxFileOpenMilliSecs() const { return FMaxFileOpenMilliSecs.load(); }
  void SetMaxFileOpenMilliSecs(std::uint32_t value) { FMaxFileOpenMilliSecs = value; }
  std::uint32_t MaxStopDrainMilliSecs() const { return FMaxStopDrainMilliSecs.load(); }
  void SetMaxStopDrainMilliSecs(std::uint32_t value) { FMaxStopDrainMilliSecs = value; }
  // Calls captured and not yet taken by the writer.
  std::int32_t QueuedCount() { return FQueue.Count(); }
  // Tests replace the writer the next Start makes.
  void SetFileWriterFactory(TCSFileWriterFactory factory);

  // Reads the log file name; writing is ignored.
  std::string ConnectionString() override { return LogFileName(); }
  void SetConnectionString(const std::string&) override {}

  using TebLogBase::EnterMethod;
  using TebLogBase::EnterMethodAutoExit;
  using TebLogBase::ExitMethod;
  using TebLogBase::SendException;
  using TebLogBase::SendExceptionBacktrace;
  using TebLogBase::SendInteger;
  using TebLogBase::SendStackTrace;
  using TebLogBase::SendString;
  using TebLogBase::SendStringList;
  using TebLogBase::SendXMLData;

  // The plain operations of IebLog. Method entry and exit are kept only while LogLevel is above
  // 3. SendException is not filtered by level; its back trace is a stack report only when both
  // `includeBackTrace` and LogExceptionBackTraces are set. SendExceptionBacktrace keeps the back
  // trace it is given; depth and chain id are not kept. Check points, separators and date-times
  // are not written.
#define HALYARD_LOG_OPERATION(result, name, parameters) result name parameters override;
#define HALYARD_LOG_FORMATTED_OPERATION(result, name, parameters)
#include "logging/IebLogOperations.def"
#undef HALYARD_LOG_FORMATTED_OPERATION
#undef HALYARD_LOG_OPERATION
  TRef<IInterface> EnterMethodAutoExit(const TObject* obj, const std::string& methodNameFmt,
                                       const TArgs& methodNameArgs) override;
  void SendFmtMsg(int level, int msgType, const std::string& fmtMsg, const TArgs& args) override;

 protected:
  // For descendants whose InitLogSettings must run: their constructor calls Initialize itself,
  // since a base constructor cannot reach a descendant's override.
  struct TDeferredInit {};
  explicit TebCSLog(TDeferredInit, std::size_t queueCapacity = kDefaultLogQueueCapacity);
  void Initialize(bool suspended);

  // Sets the level, file name, size and parts: here "Debug", "Log.csl" beside the program,
  // 50000 KB and 10 parts.
  virtual void InitLogSettings();

  // Nothing is kept before Start or after Stop.
  bool Keeps(int level) const override { return Accepts(level); }

 private:
  bool Accepts(int level) const { return FStarted.load() && Passes(level); }
  bool MethodsLogged() { return FStarted.load() && LogLevel() > llInfo; }
  TRef<TCodesiteObject> NewLogCall() { return MakeRef<TCodesiteObject>(); }
  void Queue(const TRef<TCodesiteObject>& call);

  TCodesiteQueue FQueue;
  std::unique_ptr<TLoggingThread> FLoggingThread;
  std::mutex FSettingsLock;  // guards the file name and the writer factory
  std::string FLogFileName;
  std::atomic<std::uint32_t> FMaxLogParts{0};
  std::atomic<std::uint32_t> FMaxLogSize{0};
  std::atomic<std::uint32_t> FMaxFileOpenMilliSecs{0};
  std::atomic<std::uint32_t> FMaxStopDrainMilliSecs{3000};
  std::atomic<bool> FStarted{false};
  std::mutex FStartStopLock;
  TCSFileWriterFactory FWriterFactory;
};

}  // namespace halyard

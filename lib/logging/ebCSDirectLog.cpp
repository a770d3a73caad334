// The .csl file log and its writer thread.
#include "logging/ebCSDirectLog.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <limits>
#include <utility>

#include "core/FailureKit.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/ebLogBase.h"
#include "core/ebLogDataThreadElements.h"
#include "core/ebStackTrace.h"
#include "logging/CSFileDirectIntf.h"
#include "logging/ebLogMethodAutoExit.h"
#include "platform/Paths.h"
#include "util/ebString.h"

namespace halyard {

namespace {

constexpr const char* kAlreadyStarted = "TebCSLog already started";
constexpr const char* kNilException = "Nil Exception";
constexpr const char* kNilObject = "Nil";
constexpr const char* kExceptionLabel = "Exception";
constexpr const char* kUnknownLogMessage = "Unknown Log Message";
constexpr const char* kBacktraceCrashed =
    "TebCSLog.SendException crashed while performing backtrace. ClassName: %s, Message: %s";
constexpr const char* kStackTraceError = "Error Retrieving Stack trace:";
constexpr const char* kLoggingThreadError = "Error with logging thread";
constexpr const char* kLogFileNotWritten = "the log file could not be written";
// The count goes in as %s because WriteLostRecord passes the 64-bit number already turned into
// text.
constexpr const char* kRecordsLost = "%s log records were lost: the log file could not be written "
                                     "or could not keep up";

// Takes the place of an interval of 0 in TLoggingThread::Execute.
constexpr std::uint32_t kDefaultMaxFileOpenMilliSecs = 1000;
constexpr std::uint32_t kErrorPauseMilliSecs = 1000;

// Which capture operation made a TCodesiteObject; the numbers travel nowhere but are kept as
// the log writer knows them.
enum : int {
  // Numbering starts at 1, so the 0 of a TCodesiteObject that has captured nothing matches no case
  // in SendLogMessage and ends in its default branch.
  kCallEnterMethod = 1,
  kCallExitMethod = 2,
  kCallSendException = 3,
  kCallSendInteger = 4,
  kCallSendMemoryStatus = 5,
  kCallSendString = 6,
  kCallSendMsg = 7,
  kCallSendStringList = 8,
  kCallSendXMLData = 9,
  kCallSend = 10,
  kCallSendBoolean = 11,
  kCallSendDouble = 12,
  kCallSendNumber = 13,
  kCallSendFmtMsg = 14,
};

// The local date and time of a log call as a time stamp. Working out the local time asks the
// system for the time-zone rules, a file look-up that would cost a caller more than the rest of
// its log call; the local time of the start of the current second is therefore kept per thread
// and only the milliseconds are added, so each thread asks at most once a second.
TTimeStamp LocalTimeStampNow() {
  // The smallest possible value equals no real second, so the first call on each thread fills the
  // cache.
  thread_local std::int64_t cachedSecond = std::numeric_limits<std::int64_t>::min();
  thread_local TTimeStamp cachedStart;
  const std::int64_t msecs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
  // Rounds down for times before 1970 too, where plain division would round towards zero and give
  // negative milliseconds. For -1500 ms: (-1500 - 999) / 1000 is -2, and the rest is -1500 + 2000
  // = 500 ms.
  const std::int64_t second = msecs >= 0 ? msecs / 1000 : (msecs - 999) / 1000;
  const int millisecond = static_cast<int>(msecs - second * 1000);
  if (second != cachedSecond) {
    // localtime_r need not read the time-zone setting itself, so it is refreshed here; a changed
    // zone is picked up when the second next changes.
    tzset();
    const time_t seconds = static_cast<time_t>(second);
    struct tm local {};
    localtime_r(&seconds, &local);
    TDateTime start = 0;
    // A leap second shows as :59.
    if (!TryEncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                           local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec, 0, start))
      return DateTimeToTimeStamp(Now());
    cachedStart = DateTimeToTimeStamp(start);
    // Set only after cachedStart is valid: a failed conversion returns earlier and leaves the old
    // pair matching each other.
    cachedSecond = second;
  }
  // The copy keeps the cached start at a whole second. Adding at most 999 ms to it cannot reach
  // the next second, so the date part never needs a carry.
  TTimeStamp stamp = cachedStart;
  stamp.Time += millisecond;
  return stamp;
}

// The writer thread's failures go to standard error: the log itself is what failed.
void ReportLoggingThreadError(const std::string& failure) {
  LogWithoutRaising([&] {
    const std::string line = std::string(kLoggingThreadError) + ": " + failure;
    std::fprintf(stderr, "%s\n", line.c_str());
  });
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TCodesiteObject

void TCodesiteObject::Capture(int methodCalled) {
  FMethodCalled = methodCalled;
  // Must run on the thread that makes the log call: the id and the TLoggingThreadVars values
  // belong to the current thread, and the writer thread would find its own instead. Each capture
  // method therefore calls Capture first, then stores its arguments.
  FThreadID = CurrentThreadId();
  FTimeStamp = LocalTimeStampNow();
  FRequestId = TLoggingThreadVars::GetRequestID();
  FCorrelationId = TLoggingThreadVars::GetCorrelationId();
  FSessionId = TLoggingThreadVars::GetAuthSessionID();
  FActor = TLoggingThreadVars::GetAuthActor();
}

void TCodesiteObject::EnterMethod(const TObject* obj, const std::string& methodName) {
  Capture(kCallEnterMethod);
  // The class name is copied now because the object may be gone by the time the writer thread
  // replays the call; the pointer itself is not kept.
  FStr1 = obj ? obj->ClassName() : kNilObject;
  FStr2 = methodName;
}

void TCodesiteObject::ExitMethod(const TObject* obj, const std::string& methodName) {
  Capture(kCallExitMethod);
  FStr1 = obj ? obj->ClassName() : kNilObject;
  FStr2 = methodName;
}

void TCodesiteObject::Send(int msgType, const std::string& msg) {
  Capture(kCallSend);
  FMsgType = msgType;
  FStr1 = msg;
}

void TCodesiteObject::Send(int msgType, const std::string& description, bool value) {
  Capture(kCallSendBoolean);
  FMsgType = msgType;
  FStr1 = description;
  FBoolValue = value;
}

void TCodesiteObject::Send(int msgType, const std::string& description, double value) {
  Capture(kCallSendDouble);
  FMsgType = msgType;
  FStr1 = description;
  FExt = value;
}

void TCodesiteObject::Send(int msgType, const std::string& description, int value) {
  Capture(kCallSendNumber);
  FMsgType = msgType;
  FStr1 = description;
  FInt = value;
}

void TCodesiteObject::SendException(const Exception* e, const std::string& location,
                                    const std::string& backTrace) {
  Capture(kCallSendException);
  FStr1 = location;
  // SendLogMessage later puts the location in front. Location "Save", class "EDisk" and message
  // "full" become "Save:EDisk:full", with any back trace starting on the next line; a null
  // exception gives "Save:Nil Exception".
  FStr2 = e ? e->ClassName() + ":" + e->Message() : kNilException;
  if (!backTrace.empty()) FStr2 += "\r\n" + backTrace;
}

void TCodesiteObject::SendFmtMsg(int msgType, const std::string& fmtMsg, const TArgs& args) {
  Capture(kCallSendFmtMsg);
  FMsgType = msgType;
  // Formatted on the caller's thread, so only the finished text is queued and the arguments need
  // not outlive the call.
  FStr1 = SafeFormat(fmtMsg, args);
}

void TCodesiteObject::SendInteger(int logLevel, const std::string& msg, int value) {
  Capture(kCallSendInteger);
  FLogLevel = logLevel;
  FStr1 = msg;
  FInt = value;
}

void TCodesiteObject::SendMemoryStatus(int logLevel) {
  Capture(kCallSendMemoryStatus);
  FLogLevel = logLevel;
}

void TCodesiteObject::SendMsg(int logLevel, const std::string& msg) {
  Capture(kCallSendMsg);
  FLogLevel = logLevel;
  FStr1 = msg;
}

void TCodesiteObject::SendString(int logLevel, const std::string& msg, const std::string& value) {
  Capture(kCallSendString);
  FLogLevel = logLevel;
  FStr1 = msg;
  FStr2 = value;
}

void TCodesiteObject::SendStringList(int logLevel, const std::string& msg,
                                     const TStringList& list) {
  Capture(kCallSendStringList);
  FLogLevel = logLevel;
  FStr1 = msg;
  // The list is flattened to one string here, so the caller may change or free it at once. The
  // replay can then treat it like a SendString call.
  FStr2 = list.Text();
}

void TCodesiteObject::SendXMLData(int logLevel, const std::string& msg,
                                  const std::string& xmlData) {
  Capture(kCallSendXMLData);
  FLogLevel = logLevel;
  FStr1 = msg;
  FStr2 = xmlData;
}

// Runs on the writer thread and turns the number stored by Capture back into a call. FStr1, FStr2
// and the value fields mean different things for each number, so a new capture method needs its
// own case here that reads the same fields it filled.
void TCodesiteObject::SendLogMessage(TebCodeSite& codesiteObject) {
  TebCodeSite& writer = codesiteObject;
  // One writer object serves all records, so the whole context is set before every replay; a field
  // left out would keep the value of the previous caller's record.
  writer.SetThreadID(FThreadID);
  writer.SetTimeStamp(FTimeStamp);
  writer.SetRequestId(FRequestId);
  writer.SetCorrelationId(FCorrelationId);
  writer.SetSessionID(FSessionId);
  writer.SetActor(FActor);
  // The request id serves as the record's category as well.
  writer.SetCategory(FRequestId);
  switch (FMethodCalled) {
    case kCallEnterMethod:
      writer.EnterMethod(FStr1 + ":" + FStr2);
      break;
    case kCallExitMethod:
      writer.ExitMethod(FStr1 + ":" + FStr2);
      break;
    case kCallSendException:
      writer.SendString(mtException, kExceptionLabel, FStr1 + ":" + FStr2);
      break;
    case kCallSendInteger:
      writer.SendInteger(FLogLevel, FStr1, FInt);
      break;
    case kCallSendMemoryStatus:
      writer.SendMemoryStatus();
      break;
    case kCallSendString:
    case kCallSendStringList:
      writer.SendString(FLogLevel, FStr1, FStr2);
      break;
    case kCallSendMsg:
      writer.SendMsg(FLogLevel, FStr1);
      break;
    case kCallSendXMLData:
      writer.SendXMLData(FLogLevel, FStr1, FStr2);
      break;
    case kCallSend:
      writer.Send(FMsgType, FStr1);
      break;
    case kCallSendBoolean:
      writer.Send(FMsgType, FStr1, FBoolValue);
      break;
    case kCallSendDouble:
      writer.Send(FMsgType, FStr1, FExt);
      break;
    case kCallSendNumber:
      writer.Send(FMsgType, FStr1, FInt);
      break;
    case kCallSendFmtMsg:
      writer.SendMsg(FMsgType, FStr1);
      break;
    default:
      // An unexpected number still leaves an error record that shows it, so the call does not
      // vanish silently.
      writer.SendInteger(mtError, kUnknownLogMessage, FMethodCalled);
      break;
  }
}

// ---------------------------------------------------------------------------------------------
// TCodesiteQueue

TCodesiteQueue::TCodesiteQueue(std::size_t capacity) : FCapacity(capacity > 0 ? capacity : 1) {}

void TCodesiteQueue::Put(TRef<ICodesiteSender> item) {
  // An empty reference is refused here, so the writer thread can call through every item without a
  // null test.
  if (!item) return;
  bool wake = false;
  TRef<ICodesiteSender> dropped;  // released outside the lock
  {
    std::lock_guard<std::mutex> guard(FLock);
    // The capacity is at least 1, since the constructor turns 0 into 1, so a full queue has a
    // front item to drop. With capacity 3 holding A, B, C, putting D drops A, raises FDropped by
    // one and leaves B, C, D.
    if (FItems.size() >= FCapacity) {
      dropped = std::move(FItems.front());
      FItems.pop_front();
      ++FDropped;
    }
    FItems.push_back(std::move(item));
    // Read under the lock that TakeAll holds while it sets the flag and tests the queue. Either
    // the writer is seen waiting and is woken, or it finds the new item by itself.
    wake = FWriterWaiting;
  }
  // Notified after the lock is released, so the woken writer does not run straight into a lock
  // still held here.
  if (wake) FChanged.notify_all();
}

std::uint64_t TCodesiteQueue::TakeDroppedCount() {
  std::lock_guard<std::mutex> guard(FLock);
  // Reading and zeroing happen under one lock, so each dropped call is handed over exactly once.
  return std::exchange(FDropped, 0);
}

bool TCodesiteQueue::TakeAll(TBatch& batch, std::uint32_t timeout) {
  std::unique_lock<std::mutex> guard(FLock);
  // Passed to the wait as its condition, so a spurious wake-up goes back to waiting, and a call or
  // stop that came earlier is noticed without any wait.
  auto ready = [this] { return FStop.load() || !FItems.empty(); };
  FWriterWaiting = true;
  if (timeout == INFINITE)
    FChanged.wait(guard, ready);
  else
    FChanged.wait_for(guard, std::chrono::milliseconds(timeout), ready);
  // Cleared before the lock is let go, so callers skip the notification while the writer is busy
  // replaying.
  FWriterWaiting = false;
  if (FStop || FItems.empty()) return false;
  if (batch.empty()) {
    // The usual case: exchanging the two deques takes constant time however many calls are queued,
    // so callers are held up only briefly. FItems receives the empty deque.
    batch.swap(FItems);
  } else {
    // Calls already in the batch are older, so the new ones go behind them to keep the order.
    std::move(FItems.begin(), FItems.end(), std::back_inserter(batch));
    FItems.clear();
  }
  return true;
}

void TCodesiteQueue::TakeAllNow(TBatch& batch) {
  std::lock_guard<std::mutex> guard(FLock);
  std::move(FItems.begin(), FItems.end(), std::back_inserter(batch));
  FItems.clear();
}

std::int32_t TCodesiteQueue::Count() {
  std::lock_guard<std::mutex> guard(FLock);
  return static_cast<std::int32_t>(FItems.size());
}

void TCodesiteQueue::SignalStop() {
  {
    std::lock_guard<std::mutex> guard(FLock);
    // Although FStop is atomic, it is changed under the lock. Otherwise it could change between a
    // waiter's test and its sleep, the notification would be missed, and an INFINITE wait might
    // not end.
    FStop = true;
  }
  FChanged.notify_all();
}

void TCodesiteQueue::ResetStop() {
  std::lock_guard<std::mutex> guard(FLock);
  // The queued items are left alone: a call that slipped in after the last writer thread ended is
  // written by the next one.
  FStop = false;
}

bool TCodesiteQueue::StopSignalled() {
  return FStop.load();
}

bool TCodesiteQueue::WaitForStop(std::uint32_t timeout) {
  // Leaves FWriterWaiting false, so calls put during the pause do not wake the writer; only
  // SignalStop or the timeout ends it.
  std::unique_lock<std::mutex> guard(FLock);
  return FChanged.wait_for(guard, std::chrono::milliseconds(timeout),
                           [this] { return FStop.load(); });
}

// ---------------------------------------------------------------------------------------------
// TLoggingThread

TLoggingThread* TLoggingThread::CreateForQueue(TCodesiteQueue& queue, const std::string& fileName,
                                               std::uint32_t logMaxSize, std::uint32_t maxParts,
                                               std::uint32_t maxFileOpenMilliSecs,
                                               std::uint32_t maxStopDrainMilliSecs,
                                               const TCSFileWriterFactory& writerFactory) {
  // All of this runs on the thread that calls Start, so an exception raised here reaches the
  // caller of Start and the log stays stopped.
  ForceSharedDirectories(ExtractFilePath(fileName));
  std::unique_ptr<TebCSFileDirect> writer =
      writerFactory ? writerFactory() : std::make_unique<TebCSFileDirect>();
  writer->SetPath(fileName);
  writer->SetMaxSize(logMaxSize);
  writer->SetSilentErrors(true);
  writer->SetMaxParts(maxParts);
  writer->SetKeepOpen(true);
  // The separator is written before the writer thread exists, so it carries the starting thread's
  // id and context, and the writer can be used here without a lock.
  writer->SetThreadID(CurrentThreadId());
  writer->SetTimeStamp(LocalTimeStampNow());
  writer->SetRequestId(TLoggingThreadVars::GetRequestID());
  writer->SetCorrelationId(TLoggingThreadVars::GetCorrelationId());
  writer->SetSessionID(TLoggingThreadVars::GetAuthSessionID());
  writer->SetActor(TLoggingThreadVars::GetAuthActor());
  writer->AddSeparator();
  std::unique_ptr<TLoggingThread> thread(
      new TLoggingThread(queue, std::move(writer), maxFileOpenMilliSecs, maxStopDrainMilliSecs));
  // Starts the thread only once the object is fully built, because Execute uses its members. Until
  // release() the unique_ptr destroys the thread object if this raises; after that the caller owns
  // it.
  thread->AfterConstruction();
  return thread.release();
}

TLoggingThread::TLoggingThread(TCodesiteQueue& queue, std::unique_ptr<TebCSFileDirect> writer,
                               std::uint32_t maxFileOpenMilliSecs,
                               std::uint32_t maxStopDrainMilliSecs)
    : TThread(false),
      FQueue(queue),
      FCodesiteObj(std::move(writer)),
      FMaxFileOpenMilliSecs(maxFileOpenMilliSecs),
      FMaxStopDrainMilliSecs(maxStopDrainMilliSecs) {}

TLoggingThread::~TLoggingThread() {
  // The signal comes first because a thread waiting in TakeAll wakes only for a call or a stop.
  // The wait must end here, while the members that Execute uses still exist.
  FQueue.SignalStop();
  TerminateAndWait();
}

bool TLoggingThread::Attempt(const std::function<void(TebCSFileDirect&)>& write) {
  // A write can fail without raising, in which case only the writer's failure counter shows it.
  // The write counts as done only when it returned normally and the counter did not move.
  const std::uint64_t failedBefore = FCodesiteObj->FailedWrites();
  try {
    write(*FCodesiteObj);
    if (FCodesiteObj->FailedWrites() == failedBefore) return true;
    FFailure = kLogFileNotWritten;
  } catch (const Exception& e) {
    FFailure = e.ClassName() + ": " + e.Message();
  } catch (...) {
    // Nothing may leave this function by exception: it would end Execute, and the log would have
    // no writer.
    FFailure = kLogFileNotWritten;
  }
  return false;
}

bool TLoggingThread::Replay(const TRef<ICodesiteSender>& item) {
  return Attempt([&](TebCSFileDirect& writer) { item->SendLogMessage(writer); });
}

bool TLoggingThread::WriteLostRecord() {
  const bool written = Attempt([&](TebCSFileDirect& writer) {
    writer.SetThreadID(CurrentThreadId());
    writer.SetTimeStamp(LocalTimeStampNow());
    // The record is the writer's own: no caller's context.
    writer.SetRequestId("");
    writer.SetCorrelationId("");
    writer.SetSessionID("");
    writer.SetActor("");
    writer.SetCategory("");
    writer.SendMsg(mtWarning, Format(kRecordsLost, {std::to_string(FLost)}));
  });
  // Reset only once the record is written; after a failure the count stays and grows until a later
  // attempt succeeds.
  if (written) FLost = 0;
  return written;
}

void TLoggingThread::Failed(bool stopping) {
  // Counts the call that Handle was given, whether its own replay failed or the record of lost
  // calls before it did.
  ++FLost;
  // Later failures of the same episode are only counted, so a disk that stays broken neither fills
  // standard error nor slows the emptying of the queue.
  if (FFailing) return;
  FFailing = true;
  ReportLoggingThreadError(FFailure);
  // A failing disk is given a moment once per episode; a stop ends the pause.
  if (!stopping) FQueue.WaitForStop(kErrorPauseMilliSecs);
}

void TLoggingThread::Handle(const TRef<ICodesiteSender>& item, bool stopping) {
  FLost += FQueue.TakeDroppedCount();
  // The order matters: when the record of lost calls cannot be written, the call itself is not
  // tried. With 3 calls dropped and that record failing, FLost becomes 4. If it is written but the
  // replay fails, FLost goes to 0 and then to 1.
  if ((FLost > 0 && !WriteLostRecord()) || !Replay(item)) {
    Failed(stopping);
    return;
  }
  FFailing = false;
}

void TLoggingThread::Execute() {
  NameThreadForDebugging("csl-writer");
  // Replaced before first use: a wait of 0 ms would give up at once and close the file after
  // nearly every batch.
  if (FMaxFileOpenMilliSecs == 0) FMaxFileOpenMilliSecs = kDefaultMaxFileOpenMilliSecs;
  std::uint32_t wait = INFINITE;
  TCodesiteQueue::TBatch batch;
  std::size_t next = 0;
  while (!Terminated() && !FQueue.StopSignalled()) {
    // The batch counts as used up when next reaches its size; items before next have been handled
    // but stay in memory until the batch is cleared.
    if (next == batch.size()) {
      batch.clear();
      next = 0;
      if (!FQueue.TakeAll(batch, wait)) {
        // Idle for the interval, or asked to stop: let go of the file either way, so another
        // program can open it.
        FCodesiteObj->CloseLogFile();
        // With the file closed there is nothing left to time out, so the thread sleeps until a
        // call or a stop instead of waking once per interval.
        wait = INFINITE;
        // Goes back to the loop test, which ends the loop when a stop caused the false result.
        continue;
      }
      wait = FMaxFileOpenMilliSecs;
    }
    // next moves on before the write, so a call that fails is counted as lost and not tried again.
    Handle(batch[next++], false);
  }
  // Stopping: what is in hand and what is still queued is written, for a bounded time, since
  // the last records before a stop are often those that explain it.
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline =
      Clock::now() + std::chrono::milliseconds(FMaxStopDrainMilliSecs);
  // The time is tested between calls, so one slow write can overrun the deadline. A limit of 0
  // skips the loop, and everything left is counted as lost below.
  while (Clock::now() < deadline) {
    if (next == batch.size()) {
      batch.clear();
      next = 0;
      FQueue.TakeAllNow(batch);
      if (batch.empty()) break;
    }
    Handle(batch[next++], true);
  }
  // What the bounded drain had no time for is lost as well: say so, if the file takes it.
  FLost += batch.size() - next + FQueue.TakeDroppedCount();
  // Cleared only after the unwritten rest was counted. With 10 calls in hand and 4 handled, 6 were
  // added above; 5 more found in the queue make 11.
  batch.clear();
  FQueue.TakeAllNow(batch);
  FLost += batch.size();
  batch.clear();
  if (FLost > 0) WriteLostRecord();
  LogWithoutRaising([&] { FCodesiteObj->CloseLogFile(); });
}

// ---------------------------------------------------------------------------------------------
// TebCSLog

TebCSLog::TebCSLog(bool suspended, std::size_t queueCapacity)
    : TebLogBase(llDebug), FQueue(queueCapacity) {
  SetLogExceptionBackTraces(false);
  // A virtual call made during construction reaches this class's InitLogSettings, so a descendant
  // with its own settings must use the TDeferredInit constructor.
  Initialize(suspended);
}

TebCSLog::TebCSLog(TDeferredInit, std::size_t queueCapacity)
    : TebLogBase(llDebug), FQueue(queueCapacity) {
  SetLogExceptionBackTraces(false);
}

TebCSLog::~TebCSLog() {
  try {
    // Lets the writer finish what is queued; an exception must not leave a destructor, so it is
    // swallowed.
    Stop();
  } catch (...) {
  }
  // The thread goes while FQueue, which it holds by reference, is still alive.
  FLoggingThread.reset();
}

void TebCSLog::Initialize(bool suspended) {
  InitLogSettings();
  if (!suspended) Start();
}

void TebCSLog::InitLogSettings() {
  SetLogLevel(llDebug);
  SetLogFileName(IncludeTrailingPathDelimiter(ExtractFilePath(ExecutablePath())) + "Log");
  SetMaxLogSize(50000);
  SetMaxLogParts(10);
}

int TebCSLog::LeveltoColour(int level) {
  if (level == 0) return mtInfo;
  // Level 3 gives mtLevel1 + 2, which is 26. Negative levels and those above 6 fall through to
  // mtLevel7.
  if (level >= 1 && level <= 6) return mtLevel1 + level - 1;
  return mtLevel7;
}

std::string TebCSLog::LogFileName() {
  std::lock_guard<std::mutex> guard(FSettingsLock);
  return FLogFileName;
}

void TebCSLog::SetLogFileName(const std::string& value) {
  std::lock_guard<std::mutex> guard(FSettingsLock);
  FLogFileName = value;
}

void TebCSLog::SetFileWriterFactory(TCSFileWriterFactory factory) {
  std::lock_guard<std::mutex> guard(FSettingsLock);
  FWriterFactory = std::move(factory);
}

void TebCSLog::Start() {
  std::lock_guard<std::mutex> guard(FStartStopLock);
  if (FStarted.load()) throw Exception(kAlreadyStarted);
  // The stopped thread goes first: its destruction signals the stop, which the new thread must
  // not see.
  FLoggingThread.reset();
  // Must come before the new thread is made: with the old signal still set, it would leave its
  // main loop at once.
  FQueue.ResetStop();
  std::string fileName;
  TCSFileWriterFactory factory;
  {
    // Held only for the copy, so LogFileName and the setters are not blocked while folders and the
    // file are being made.
    std::lock_guard<std::mutex> settings(FSettingsLock);
    fileName = FLogFileName;
    factory = FWriterFactory;
  }
  FLoggingThread.reset(TLoggingThread::CreateForQueue(
      FQueue, fileName, FMaxLogSize.load(), FMaxLogParts.load(), FMaxFileOpenMilliSecs.load(),
      FMaxStopDrainMilliSecs.load(), factory));
  // Set last: if making the thread raises, the log still counts as stopped and calls are turned
  // away.
  FStarted = true;
}

void TebCSLog::Stop() {
  std::lock_guard<std::mutex> guard(FStartStopLock);
  // Calls arriving from now on are dropped; those already queued are written by the thread
  // before it ends.
  FStarted = false;
  // Never started, so there is nothing to wait for. After a stop the finished thread object is
  // kept until the next Start or the destructor, so a second Stop is harmless.
  if (!FLoggingThread) return;
  // Only the stop signal asks the thread to stop: a thread terminated before it got going would
  // skip its work, and with it the writing of what is queued.
  FQueue.SignalStop();
  if (FLoggingThread->Started() && !FLoggingThread->Finished()) FLoggingThread->WaitFor();
}

void TebCSLog::Queue(const TRef<TCodesiteObject>& call) {
  // From here on the writer thread may read the object without a lock, so the call must be
  // completely captured first and not changed afterwards.
  FQueue.Put(TRef<ICodesiteSender>(call));
}

void TebCSLog::AddCheckPoint() {}

void TebCSLog::AddSeparator() {}

void TebCSLog::ResetCheckPoint() {}

void TebCSLog::SendDateTime(int, int, const std::string&, TDateTime) {}

void TebCSLog::SendInteger(int level, const std::string& msg, int value) {
  if (!Accepts(level)) return;
  TRef<TCodesiteObject> call = NewLogCall();
  // The level is used up by the filter and converted here, so the captured object holds a message
  // type: level 2 is stored as 25.
  call->SendInteger(LeveltoColour(level), msg, value);
  Queue(call);
}

void TebCSLog::SendMemoryStatus(int level) {
  if (!Accepts(level)) return;
  TRef<TCodesiteObject> call = NewLogCall();
  call->SendMemoryStatus(level);
  Queue(call);
}

void TebCSLog::SendString(int level, const std::string& msg, const std::string& value) {
  if (!Accepts(level)) return;
  TRef<TCodesiteObject> call = NewLogCall();
  call->SendString(LeveltoColour(level), msg, value);
  Queue(call);
}

void TebCSLog::EnterMethod(const TObject* obj, const std::string& methodName) {
  if (!MethodsLogged()) return;
  TRef<TCodesiteObject> call = NewLogCall();
  call->EnterMethod(obj, methodName);
  Queue(call);
}

TRef<IInterface> TebCSLog::EnterMethodAutoExit(const TObject* obj, const std::string& methodName) {
  // Callers must accept an empty reference: with methods not logged there is no entry, and so no
  // exit to write.
  if (!MethodsLogged()) return nullptr;
  EnterMethod(obj, methodName);
  return MakeRef<TAutoExitLogEnterMethod>(obj, methodName, TRef<IebLog>(this));
}

TRef<IInterface> TebCSLog::EnterMethodAutoExit(const TObject* obj, const std::string& methodNameFmt,
                                               const TArgs& methodNameArgs) {
  if (!MethodsLogged()) return nullptr;
  // The name is formatted here for the entry record, while the exit object receives the format and
  // its arguments separately.
  EnterMethod(obj, FormatText(methodNameFmt, methodNameArgs));
  return MakeRef<TAutoExitLogEnterMethodFmt>(obj, methodNameFmt, methodNameArgs,
                                             TRef<IebLog>(this));
}

void TebCSLog::ExitMethod(const TObject* obj, const std::string& methodName) {
  if (!MethodsLogged()) return;
  TRef<TCodesiteObject> call = NewLogCall();
  call->ExitMethod(obj, methodName);
  Queue(call);
}

void TebCSLog::SendException(const Exception& e, const std::string& location,
                             bool includeBackTrace) {
  // Tested before the back trace is made, so a stopped log does not pay for a stack walk.
  if (!FStarted.load()) return;
  std::string backTrace;
  if (includeBackTrace && LogExceptionBackTraces()) {
    try {
      backTrace = StackTraceReport(DumbTrace());
    } catch (const Exception& failure) {
      // The failure text takes the place of the back trace, so the exception itself is still
      // logged.
      backTrace = SafeFormat(kBacktraceCrashed, {failure.ClassName(), failure.Message()});
    }
  }
  SendExceptionBacktrace(e, location, backTrace, 0, TGUID{});
}

void TebCSLog::SendExceptionBacktrace(const Exception& e, const std::string& location,
                                      const std::string& backTrace, int, const TGUID&) {
  if (!FStarted.load()) return;
  TRef<TCodesiteObject> call = NewLogCall();
  call->SendException(&e, location, backTrace);
  Queue(call);
}

void TebCSLog::SendStringList(int level, const std::string& msg, const TStringList& list) {
  if (!Accepts(level)) return;
  TRef<TCodesiteObject> call = NewLogCall();
  call->SendStringList(LeveltoColour(level), msg, list);
  Queue(call);
}

void TebCSLog::Send(int level, int msgType, const std::string& msg) {
  if (!Accepts(level)) return;
  TRef<TCodesiteObject> call = NewLogCall();
  call->Send(msgType, msg);
  Queue(call);
}

void TebCSLog::SendMsg(int level, int msgType, const std::string& msg) {
  // Captured as a plain Send, so the replay goes through that case of SendLogMessage.
  Send(level, msgType, msg);
}

void TebCSLog::Send(int level, int msgType, const std::string& description, bool value) {
  if (!Accepts(level)) return;
  TRef<TCodesiteObject> call = NewLogCall();
  call->Send(msgType, description, value);
  Queue(call);
}

void TebCSLog::Send(int level, int msgType, const std::string& description, double value) {
  if (!Accepts(level)) return;
  TRef<TCodesiteObject> call = NewLogCall();
  call->Send(msgType, description, value);
  Queue(call);
}

void TebCSLog::Send(int level, int msgType, const std::string& description, int value) {
  if (!Accepts(level)) return;
  TRef<TCodesiteObject> call = NewLogCall();
  call->Send(msgType, description, value);
  Queue(call);
}

void TebCSLog::SendFmtMsg(int level, int msgType, const std::string& fmtMsg, const TArgs& args) {
  if (!Accepts(level)) return;
  TRef<TCodesiteObject> call = NewLogCall();
  call->SendFmtMsg(msgType, fmtMsg, args);
  Queue(call);
}

void TebCSLog::SendStackTrace(int level, const std::string& msg) {
  if (!Accepts(level)) return;
  std::string stack;
  try {
    // Must be taken on the calling thread; on the writer thread it would show the writer's own
    // stack.
    stack = ThreadStackReport(DumbTrace(), 0);
  } catch (const Exception& e) {
    stack = std::string(kStackTraceError) + "\r\n" + e.ClassName() + "\r\n" + e.Message();
  }
  TRef<TCodesiteObject> call = NewLogCall();
  // The level only decides whether the call is kept; the record's type is always mtStackTrace,
  // also when the text describes a failed trace.
  call->SendString(mtStackTrace, msg, stack);
  Queue(call);
}

void TebCSLog::SendXMLData(int level, const std::string& msg, const std::string& xmlData) {
  if (!Accepts(level)) return;
  TRef<TCodesiteObject> call = NewLogCall();
  call->SendXMLData(LeveltoColour(level), msg, xmlData);
  Queue(call);
}

}  // namespace halyard

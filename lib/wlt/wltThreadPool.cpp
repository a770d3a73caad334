#include "wlt/wltThreadPool.h"

#include <algorithm>
#include <chrono>

#include "wlt/wltLog.h"

namespace halyard {

namespace {

constexpr const char* kDefaultTaskName = "WLT poll thread";
constexpr const char* kIdleTaskName = "idle poll thread";
constexpr const char* kProcException = "Exception in Poll thread for proc: $%p";
constexpr const char* kHandlerException = "Exception in Poll thread exception handler";
constexpr int kDrainStepMs = 10;

// The address the log shows for a procedure: its code for a plain function, else the callable.
const void* ProcAddress(const TThreadProc& proc) {
  if (auto* function = proc.target<bool (*)(void*)>())
    return reinterpret_cast<const void*>(*function);
  return static_cast<const void*>(&proc);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TwltPollThread

TwltPollThread::TwltPollThread(bool createSuspended, bool freeOnTerminate, TThreadProc pollproc,
                               void* data, const std::string& taskName)
    : TThread(createSuspended), Fpollproc(std::move(pollproc)), Fdata(data) {
  SetFreeOnTerminate(freeOnTerminate);
  NameThreadForDebugging(taskName.empty() ? kDefaultTaskName : taskName, ThreadID());
}

TwltPollThread::~TwltPollThread() {
  TerminateAndWait();
}

void TwltPollThread::Execute() {
  PollLoop();
}

void TwltPollThread::PollLoop() {
  bool done = false;
  do {
    try {
      done = Fpollproc(Fdata);
    } catch (const Exception& e) {
      try {
        LogException(kProcException, {ProcAddress(Fpollproc)}, e);
      } catch (const Exception& inner) {
        LogException(kHandlerException, {}, inner);
      }
    }
  } while (!Terminated() && !done);
}

// ---------------------------------------------------------------------------------------------
// TwltPollPoolState

struct TwltPollPoolState {
  mutable std::mutex CS;  // guards everything below
  std::vector<TwltPooledPollThread*> Idle;
  bool Closed = false;
  std::size_t StackSize = 0;
  int FirstIdleWait = TwltPollThreadPool::kDefaultFirstIdleWait;
  int SecondIdleWait = TwltPollThreadPool::kDefaultSecondIdleWait;

  // False when the pool is gone: the thread ends instead.
  bool AddIdle(TwltPooledPollThread* thread) {
    std::lock_guard<std::mutex> guard(CS);
    if (Closed) return false;
    Idle.push_back(thread);
    return true;
  }
  // True (and the thread removed) when the thread is still idle, so it may end; false when
  // StartPollThread has taken it and its work is on the way.
  bool LeaveIfIdle(TwltPooledPollThread* thread) {
    std::lock_guard<std::mutex> guard(CS);
    auto found = std::find(Idle.begin(), Idle.end(), thread);
    if (found == Idle.end()) return false;
    Idle.erase(found);
    return true;
  }
  std::pair<int, int> IdleWaits() const {
    std::lock_guard<std::mutex> guard(CS);
    return {FirstIdleWait, SecondIdleWait};
  }
};

// ---------------------------------------------------------------------------------------------
// TwltPooledPollThread

TwltPooledPollThread::TwltPooledPollThread(bool createSuspended, TThreadProc pollproc, void* data,
                                           std::shared_ptr<TwltPollPoolState> pool,
                                           const std::string& taskName)
    : TwltPollThread(true, true, std::move(pollproc), data, taskName), FPool(std::move(pool)) {
  {
    std::lock_guard<std::mutex> guard(FPool->CS);
    SetStackSize(FPool->StackSize);
  }
  if (!createSuspended) Start();
}

void TwltPooledPollThread::Execute() {
  for (;;) {
    PollLoop();
    Fpollproc = nullptr;
    Fdata = nullptr;
    if (Terminated() || !FPool->AddIdle(this)) return;
    auto [firstWait, secondWait] = FPool->IdleWaits();
    bool more = WaitMore(firstWait);
    if (!more) {
      NameThreadForDebugging(kIdleTaskName);
      more = WaitMore(secondWait);
    }
    // Ending and leaving the idle list are one step: a thread that StartPollThread took in the
    // meantime waits for the work it is being given.
    if (!more && !FPool->LeaveIfIdle(this)) more = WaitMore(-1);
    if (!more) return;
    if (Terminated()) {
      FPool->LeaveIfIdle(this);
      return;
    }
  }
}

void TwltPooledPollThread::TerminatedSet() {
  std::lock_guard<std::mutex> guard(FMoreLock);
  FMoreSignal.notify_all();
}

void TwltPooledPollThread::GiveWork(TThreadProc pollproc, void* data) {
  std::lock_guard<std::mutex> guard(FMoreLock);
  Fpollproc = std::move(pollproc);
  Fdata = data;
  FMore = true;
  FMoreSignal.notify_all();
}

bool TwltPooledPollThread::WaitMore(int ms) {
  std::unique_lock<std::mutex> lock(FMoreLock);
  auto woken = [this] { return FMore || Terminated(); };
  if (ms < 0) FMoreSignal.wait(lock, woken);
  else FMoreSignal.wait_for(lock, std::chrono::milliseconds(ms), woken);
  bool more = FMore || Terminated();
  FMore = false;
  return more;
}

// ---------------------------------------------------------------------------------------------
// TwltPollThreadPool

TwltPollThreadPool::TwltPollThreadPool() : FState(std::make_shared<TwltPollPoolState>()) {}

TwltPollThreadPool::~TwltPollThreadPool() {
  {
    std::lock_guard<std::mutex> guard(FState->CS);
    FState->Closed = true;
    for (auto at = FState->Idle.rbegin(); at != FState->Idle.rend(); ++at) (*at)->Terminate();
  }
  while (IdleCount() > 0) TThread::Sleep(kDrainStepMs);
}

int TwltPollThreadPool::IdleCount() const {
  std::lock_guard<std::mutex> guard(FState->CS);
  return static_cast<int>(FState->Idle.size());
}

std::size_t TwltPollThreadPool::StackSize() const {
  std::lock_guard<std::mutex> guard(FState->CS);
  return FState->StackSize;
}

void TwltPollThreadPool::SetStackSize(std::size_t bytes) {
  std::lock_guard<std::mutex> guard(FState->CS);
  FState->StackSize = bytes;
}

void TwltPollThreadPool::SetIdleWaits(int firstMs, int secondMs) {
  std::lock_guard<std::mutex> guard(FState->CS);
  FState->FirstIdleWait = firstMs;
  FState->SecondIdleWait = secondMs;
}

TwltPooledPollThread* TwltPollThreadPool::StartPollThread(TThreadProc pollproc, void* data,
                                                          const std::string& taskName) {
  TwltPooledPollThread* thread = nullptr;
  {
    std::lock_guard<std::mutex> guard(FState->CS);
    if (!FState->Idle.empty()) {
      thread = FState->Idle.back();
      FState->Idle.pop_back();
    }
  }
  if (thread != nullptr) {
    if (!taskName.empty()) TThread::NameThreadForDebugging(taskName, thread->ThreadID());
    thread->GiveWork(std::move(pollproc), data);
  } else {
    thread = new TwltPooledPollThread(true, std::move(pollproc), data, FState, taskName);
    thread->Start();
  }
  return thread;
}

}  // namespace halyard

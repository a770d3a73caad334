// The class library's thread class over system threads, and the process-wide small thread ids.
#include "core/Thread.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <system_error>

#include "core/FailureKit.h"

namespace halyard {
namespace {

constexpr const char* kExecuteName = "TThread.Execute";
constexpr const char* kTerminateName = "TThread.DoTerminate";
constexpr const char* kStartError = "Cannot call Start on a running or suspended thread";
constexpr const char* kWaitForSelfError = "Cannot call WaitFor on the current thread";
constexpr const char* kWaitForNotStartedError =
    "Cannot call WaitFor on a thread that was not started";
constexpr const char* kWaitForFreeOnTerminateError =
    "Cannot call WaitFor on a thread that frees itself on terminate";
// The kernel keeps 16 bytes of a thread's name, the last being the terminating zero.
constexpr std::size_t kMaxThreadNameBytes = 15;

std::atomic<std::uint32_t> gLastThreadId{0};
thread_local std::uint32_t tThreadId = 0;

// The signal stack of a thread of ours. A crash handler needs a stack to run on; after a stack
// overflow the thread's own stack has none left, so every thread gets one of its own for as long
// as it runs (a thread that has one already keeps it).
class TAlternateSignalStack {
 public:
  TAlternateSignalStack() {
    stack_t current{};
    if (::sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE)) return;
    // Not zero-filled: the pages stay untouched (not resident) until a signal uses them.
    FMemory = std::make_unique_for_overwrite<char[]>(kSize);
    stack_t alternate{};
    alternate.ss_sp = FMemory.get();
    alternate.ss_size = kSize;
    if (::sigaltstack(&alternate, nullptr) != 0) FMemory.reset();
  }
  ~TAlternateSignalStack() {
    if (!FMemory) return;
    stack_t disabled{};
    disabled.ss_flags = SS_DISABLE;
    ::sigaltstack(&disabled, nullptr);
  }
  TAlternateSignalStack(const TAlternateSignalStack&) = delete;
  TAlternateSignalStack& operator=(const TAlternateSignalStack&) = delete;

 private:
  static constexpr std::size_t kSize = 64 * 1024;
  std::unique_ptr<char[]> FMemory;
};

std::uint32_t NextThreadId() {
  std::uint32_t id;
  do {
    id = gLastThreadId.fetch_add(1) + 1;
  } while (id == 0);  // 0 means "no thread" after the counter wraps
  return id;
}

// Live thread objects by id, so that a thread can be named by id before or while it runs.
struct TThreadDirectory {
  std::mutex lock;
  std::map<std::uint32_t, TThread*> threads;
};

// Never destroyed: a self-freeing thread may still leave the directory while the process's
// statics are being destroyed.
TThreadDirectory& Directory() {
  static TThreadDirectory* directory = new TThreadDirectory;
  return *directory;
}

// The name cut to what the kernel keeps, without splitting a UTF-8 sequence.
std::string KernelThreadName(const std::string& name) {
  if (name.size() <= kMaxThreadNameBytes) return name;
  std::size_t cut = kMaxThreadNameBytes;
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  return name.substr(0, cut);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TThreadHandle

namespace {

constexpr std::size_t kMinStackSize = 64 * 1024;

void* RunThreadBody(void* body) {
  std::unique_ptr<std::function<void()>> owned(static_cast<std::function<void()>*>(body));
  (*owned)();
  return nullptr;
}

}  // namespace

TThreadHandle& TThreadHandle::operator=(TThreadHandle&& other) noexcept {
  if (this != &other) {
    if (FJoinable) detach();
    swap(other);
  }
  return *this;
}

TThreadHandle::~TThreadHandle() {
  if (FJoinable) detach();
}

TThreadHandle TThreadHandle::Create(std::function<void()> body, std::size_t stackSize) {
  pthread_attr_t attributes;
  int error = pthread_attr_init(&attributes);
  if (error != 0) throw std::system_error(error, std::generic_category(), "pthread_attr_init");
  if (stackSize > 0) {
    std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    // The system's minimum leaves no room for the thread-local storage of a real program.
    std::size_t size = std::max<std::size_t>(
        {stackSize, static_cast<std::size_t>(PTHREAD_STACK_MIN), kMinStackSize});
    size = (size + page - 1) / page * page;
    error = pthread_attr_setstacksize(&attributes, size);
  }
  auto owned = std::make_unique<std::function<void()>>(std::move(body));
  TThreadHandle handle;
  if (error == 0) error = pthread_create(&handle.FHandle, &attributes, RunThreadBody, owned.get());
  pthread_attr_destroy(&attributes);
  if (error != 0) throw std::system_error(error, std::generic_category(), "pthread_create");
  owned.release();
  handle.FJoinable = true;
  return handle;
}

void TThreadHandle::join() {
  if (!FJoinable) throw std::system_error(EINVAL, std::generic_category(), "join");
  FJoinable = false;
  pthread_join(FHandle, nullptr);
}

void TThreadHandle::detach() {
  if (!FJoinable) throw std::system_error(EINVAL, std::generic_category(), "detach");
  FJoinable = false;
  pthread_detach(FHandle);
}

void TThreadHandle::swap(TThreadHandle& other) noexcept {
  std::swap(FHandle, other.FHandle);
  std::swap(FJoinable, other.FJoinable);
}

// ---------------------------------------------------------------------------------------------
// TThread

std::uint32_t CurrentThreadId() {
  if (tThreadId == 0) tThreadId = NextThreadId();
  return tThreadId;
}

TThread::TThread(bool createSuspended)
    : FCreateSuspended(createSuspended), FThreadID(NextThreadId()) {
  TThreadDirectory& directory = Directory();
  std::lock_guard<std::mutex> guard(directory.lock);
  directory.threads[FThreadID] = this;
}

TThread::~TThread() {
  {
    TThreadDirectory& directory = Directory();
    std::lock_guard<std::mutex> guard(directory.lock);
    directory.threads.erase(FThreadID);
  }
  if (!FStarted) return;
  if (CurrentThreadId() == FThreadID) {
    // Deleted on its own thread (free on terminate): the thread is already detached.
    std::lock_guard<std::mutex> guard(FLock);
    if (FThread.joinable()) FThread.detach();
    return;
  }
  Terminate();
  std::lock_guard<std::mutex> joinGuard(FJoinLock);
  if (FThread.joinable()) FThread.join();
}

void TThread::TerminateAndWait() {
  if (!FStarted || FFreeOnTerminate || CurrentThreadId() == FThreadID) return;
  Terminate();
  WaitFor();
}

void TThread::AfterConstruction() {
  if (!FCreateSuspended && !FStarted) Start();
}

void TThread::Start() {
  std::lock_guard<std::mutex> guard(FLock);
  if (FStarted) throw EThread(kStartError);
  FStarted = true;
  try {
    FThread = TThreadHandle::Create([this] { Run(); }, FStackSize);
  } catch (const std::system_error& e) {
    FStarted = false;
    throw EThread(std::string("Thread creation error: ") + e.what());
  }
}

void TThread::Terminate() {
  FTerminated = true;
  TerminatedSet();
}

void TThread::TerminatedSet() {}

int TThread::WaitFor() {
  if (CurrentThreadId() == FThreadID) throw EThread(kWaitForSelfError);
  if (!FStarted) throw EThread(kWaitForNotStartedError);
  if (FFreeOnTerminate) throw EThread(kWaitForFreeOnTerminateError);
  std::lock_guard<std::mutex> joinGuard(FJoinLock);
  TThreadHandle running;
  {
    std::lock_guard<std::mutex> guard(FLock);
    running.swap(FThread);
  }
  if (running.joinable()) running.join();
  return FReturnValue;
}

void TThread::SetOnTerminate(TThreadNotifyEvent handler) {
  std::lock_guard<std::mutex> guard(FLock);
  FOnTerminate = std::move(handler);
}

std::shared_ptr<const Exception> TThread::FatalException() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FFatalException;
}

void TThread::DoTerminate() {
  TThreadNotifyEvent handler;
  {
    std::lock_guard<std::mutex> guard(FLock);
    handler = FOnTerminate;
  }
  if (handler) handler(*this);
}

void TThread::Run() {
  TAlternateSignalStack signalStack;
  tThreadId = FThreadID;
  ApplyDebugName();
  // A thread terminated before it got going does not run its work at all.
  // The failure that ends the thread is kept as its fatal exception and logged once; when memory
  // ran out it is the failure of memory made in advance, so keeping it asks for none.
  if (!FTerminated) {
    std::shared_ptr<const Exception> error = RunThreadTop(kExecuteName, [this] { Execute(); });
    if (error) {
      std::lock_guard<std::mutex> guard(FLock);
      FFatalException = std::move(error);
    }
  }
  bool freeThread = FFreeOnTerminate;
  FFinished = true;
  std::shared_ptr<const Exception> error = RunThreadTop(kTerminateName, [this] { DoTerminate(); });
  if (error) {
    std::lock_guard<std::mutex> guard(FLock);
    if (!FFatalException) FFatalException = std::move(error);
  }
  if (freeThread) {
    {
      // Start holds this lock until FThread is assigned, so the detach never races with it.
      std::lock_guard<std::mutex> guard(FLock);
      FThread.detach();
    }
    delete this;
  }
}

void TThread::ApplyDebugName() {
  std::lock_guard<std::mutex> guard(FLock);
  if (!FDebugName.empty()) pthread_setname_np(pthread_self(), FDebugName.c_str());
}

void TThread::NameThreadForDebugging(const std::string& name) {
  NameThreadForDebugging(name, CurrentThreadId());
}

void TThread::NameThreadForDebugging(const std::string& name, std::uint32_t threadId) {
  std::string kernelName = KernelThreadName(name);
  bool isCaller = threadId == CurrentThreadId();
  {
    TThreadDirectory& directory = Directory();
    std::lock_guard<std::mutex> guard(directory.lock);
    auto found = directory.threads.find(threadId);
    if (found != directory.threads.end()) {
      TThread& thread = *found->second;
      std::lock_guard<std::mutex> threadGuard(thread.FLock);
      thread.FDebugName = kernelName;
      // A thread that is still starting picks the name up itself in Run.
      if (!isCaller && thread.FThread.joinable())
        pthread_setname_np(thread.FThread.native_handle(), kernelName.c_str());
    }
  }
  if (isCaller) pthread_setname_np(pthread_self(), kernelName.c_str());
}

void TThread::Sleep(int milliseconds) {
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void TThread::Yield() {
  std::this_thread::yield();
}

}  // namespace halyard

// The class library's thread class: start, terminate flag, wait with return
// value, self-freeing threads, captured fatal exceptions and small per-thread ids.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <string>
#include <thread>
#include <utility>

#include "core/Exception.h"

namespace halyard {

class TThread;

// A joinable system thread made with a chosen stack size (std::thread has no way to ask for one).
class TThreadHandle {
 public:
  TThreadHandle() = default;
  TThreadHandle(TThreadHandle&& other) noexcept { swap(other); }
  TThreadHandle& operator=(TThreadHandle&& other) noexcept;
  TThreadHandle(const TThreadHandle&) = delete;
  TThreadHandle& operator=(const TThreadHandle&) = delete;
  // A thread still joinable here is detached, never terminated.
  ~TThreadHandle();

  // Runs `body` on a new thread with `stackSize` bytes of stack (0: the system's default; a
  // size below 64 KiB is raised to that). Raises std::system_error.
  static TThreadHandle Create(std::function<void()> body, std::size_t stackSize);

  bool joinable() const { return FJoinable; }
  void join();
  void detach();
  pthread_t native_handle() const { return FHandle; }
  void swap(TThreadHandle& other) noexcept;

 private:
  pthread_t FHandle{};
  bool FJoinable = false;
};

using TThreadNotifyEvent = std::function<void(TThread& sender)>;

// A small id of the calling thread, unique in the process and never 0. The id of a TThread is
// known from its construction and is the one its thread reports.
std::uint32_t CurrentThreadId();

// Base of the program's threads: a subclass puts its work in Execute.
//
// C++ has no hook after the most-derived constructor, so the base constructor never starts the
// thread: a thread made with createSuspended = false starts in AfterConstruction, which NewThread
// calls for you; a suspended one starts with Start.
//
// Destroying a started thread that has not finished sets Terminated and waits for it. In C++ the
// subclass's part (its members and its overrides) is already gone when the base destructor runs,
// so every subclass that may be destroyed while running calls TerminateAndWait first thing in its
// own destructor; the base destructor's wait is only the last resort. A FreeOnTerminate thread
// deletes itself after Execute and OnTerminate; no one may then wait for it or destroy it.
class TThread {
 public:
  explicit TThread(bool createSuspended);
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;
  virtual ~TThread();

  // Starts the thread unless it was created suspended or has already started.
  void AfterConstruction();
  // Raises EThread "Cannot call Start on a running or suspended thread" when already started.
  void Start();
  // Sets Terminated and calls TerminatedSet; Execute is expected to look at Terminated.
  void Terminate();
  // Waits for the thread to end and returns its ReturnValue. Raises EThread "Cannot call WaitFor
  // on the current thread" from the thread itself, and EThread for a thread never started or one
  // that frees itself.
  int WaitFor();
  // Terminate and WaitFor for a started thread that does not free itself, called from another
  // thread; does nothing otherwise. Subclass destructors call it.
  void TerminateAndWait();

  bool Terminated() const { return FTerminated.load(); }
  bool Finished() const { return FFinished.load(); }
  bool Started() const { return FStarted.load(); }
  bool CreatedSuspended() const { return FCreateSuspended; }
  bool FreeOnTerminate() const { return FFreeOnTerminate.load(); }
  void SetFreeOnTerminate(bool value) { FFreeOnTerminate = value; }
  // Called on this thread after Execute ends, before a FreeOnTerminate thread deletes itself.
  void SetOnTerminate(TThreadNotifyEvent handler);
  // The stack of the thread that Start makes (0: the system's default, usually 8 MiB of address
  // space); servers with many session threads ask for a small one. Set before Start.
  std::size_t StackSize() const { return FStackSize; }
  void SetStackSize(std::size_t bytes) { FStackSize = bytes; }
  std::uint32_t ThreadID() const { return FThreadID; }
  int ReturnValue() const { return FReturnValue.load(); }
  // The exception that escaped Execute (or OnTerminate), or null; when memory ran out, the
  // failure of memory made in advance (EOutOfMemory "Out of memory", core/FailureKit.h). The
  // failure is logged once as well.
  std::shared_ptr<const Exception> FatalException() const;

  // Names the calling thread for debuggers and `ps`, cut to the 15 bytes the system keeps.
  static void NameThreadForDebugging(const std::string& name);
  // Names the thread with the given id: a TThread of this process (running or not yet started)
  // or the calling thread. Other ids are ignored.
  static void NameThreadForDebugging(const std::string& name, std::uint32_t threadId);
  static void Sleep(int milliseconds);
  static void Yield();

 protected:
  virtual void Execute() = 0;
  // Called by Terminate after the flag is set: a subclass wakes its waits here.
  virtual void TerminatedSet();
  // Calls OnTerminate; runs on this thread after Execute.
  virtual void DoTerminate();
  void SetReturnValue(int value) { FReturnValue = value; }

 private:
  void Run();
  void ApplyDebugName();

  const bool FCreateSuspended;
  const std::uint32_t FThreadID;
  std::atomic<bool> FStarted{false};
  std::atomic<bool> FTerminated{false};
  std::atomic<bool> FFinished{false};
  std::atomic<bool> FFreeOnTerminate{false};
  std::atomic<int> FReturnValue{0};
  mutable std::mutex FLock;  // guards the std::thread object, the handler, the name, the error
  std::mutex FJoinLock;      // one joiner at a time
  std::size_t FStackSize = 0;
  TThreadHandle FThread;
  TThreadNotifyEvent FOnTerminate;
  std::string FDebugName;
  std::shared_ptr<const Exception> FFatalException;
};

// Makes a thread object and starts it unless it was created suspended. The caller owns the
// object unless it frees itself on terminate.
template <typename T, typename... Args>
T* NewThread(Args&&... args) {
  std::unique_ptr<T> thread(new T(std::forward<Args>(args)...));
  thread->AfterConstruction();
  return thread.release();
}

}  // namespace halyard

// Waitable kernel objects (events, semaphores, mutexes) behind handles, the wait functions with
// the Windows wait codes, mutexes gated by a cross-process lock, and decoding of wait codes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ebException.h"

namespace halyard {

// ---------------------------------------------------------------------------------------------
// Wait codes, time-outs and status codes. The values are those of the Windows wait functions,
// which callers store, compare and decode.

inline constexpr std::uint32_t WAIT_OBJECT_0 = 0;
inline constexpr std::uint32_t WAIT_ABANDONED_0 = 128;
inline constexpr std::uint32_t WAIT_TIMEOUT = 258;
inline constexpr std::uint32_t WAIT_FAILED = 0xFFFFFFFF;
// A time-out that never runs out.
inline constexpr std::uint32_t INFINITE = 0xFFFFFFFF;
// The most handles one wait takes.
inline constexpr std::uint32_t MAXIMUM_WAIT_OBJECTS = 64;

// Status of creating or opening a kernel object.
inline constexpr std::uint32_t ERROR_SUCCESS = 0;
inline constexpr std::uint32_t ERROR_FILE_NOT_FOUND = 2;
inline constexpr std::uint32_t ERROR_INVALID_HANDLE = 6;
inline constexpr std::uint32_t ERROR_INVALID_PARAMETER = 87;
inline constexpr std::uint32_t ERROR_ALREADY_EXISTS = 183;

// How a wait ended.
enum class TPxaWaitResult {
  pxaSignaled = 0,
  pxaTimeout = 1,
  pxaAbandoned = 2,
  pxaError = 3,
  pxaNoWait = 4,  // no wait has taken place, or nothing was waited on
};

// ---------------------------------------------------------------------------------------------
// Kernel objects and the wait functions

class TKernelObject;  // the state behind a handle; private to the source of ebSyncObjs

// A reference to a waitable kernel object. Copies refer to the same object, which lives as long
// as any handle to it (or a thread that owns it, for a mutex). A default handle is the invalid
// handle.
class THandle {
 public:
  THandle() = default;
  explicit THandle(std::shared_ptr<TKernelObject> object) : FObject(std::move(object)) {}

  TKernelObject* get() const { return FObject.get(); }
  const std::shared_ptr<TKernelObject>& object() const { return FObject; }
  friend bool operator==(const THandle& a, const THandle& b) { return a.FObject == b.FObject; }

 private:
  std::shared_ptr<TKernelObject> FObject;
};

// True unless the handle is the invalid handle.
bool HandleIsValid(const THandle& handle);

// Creation and opening. Names are shared within the process: creating a name that exists gives
// the existing object with status ERROR_ALREADY_EXISTS (its initial settings are ignored), a name
// held by an object of another kind fails with ERROR_INVALID_HANDLE, and opening a missing name
// fails with ERROR_FILE_NOT_FOUND. A failure returns the invalid handle. An empty name makes an
// unnamed object. Objects shared with other processes are made by the platform layer.
THandle CreateEvent(bool manualReset, bool initialState, const std::string& name,
                    std::uint32_t& status);
THandle OpenEvent(const std::string& name, std::uint32_t& status);
// Fails with ERROR_INVALID_PARAMETER unless 0 <= initialCount <= maximumCount and 0 < maximum.
THandle CreateSemaphore(std::int32_t initialCount, std::int32_t maximumCount,
                        const std::string& name, std::uint32_t& status);
THandle OpenSemaphore(const std::string& name, std::uint32_t& status);
THandle CreateMutex(bool initialOwner, const std::string& name, std::uint32_t& status);
THandle OpenMutex(const std::string& name, std::uint32_t& status);

// State changes; each returns false for an invalid handle or one of another kind.
bool SetEvent(const THandle& event);
bool ResetEvent(const THandle& event);
// Releases the threads waiting now (all of them for a manual-reset event, one for an auto-reset
// event) and leaves the event not signalled.
bool PulseEvent(const THandle& event);
// False, with nothing changed, when the count would pass the maximum or releaseCount < 1.
bool ReleaseSemaphore(const THandle& semaphore, std::int32_t releaseCount,
                      std::int32_t* previousCount = nullptr);
// False unless the calling thread owns the mutex. Ownership is recursive: a thread releases as
// often as it acquired. A thread that ends while owning a mutex abandons it: the next thread to
// acquire it gets WAIT_ABANDONED_0 (plus the index) and owns it.
bool ReleaseMutex(const THandle& mutex);

// Waits for the object and takes it (resets an auto-reset event, counts a semaphore down, owns a
// mutex). Returns WAIT_OBJECT_0, WAIT_ABANDONED_0, WAIT_TIMEOUT, or WAIT_FAILED for an invalid
// handle.
std::uint32_t WaitForSingleObject(const THandle& handle, std::uint32_t milliseconds);
// Waits for any one (the lowest index that is signalled wins; only it is taken) or for all at
// once (all are taken together; WAIT_OBJECT_0, or WAIT_ABANDONED_0 plus the lowest abandoned
// index). WAIT_FAILED for no handles, more than MAXIMUM_WAIT_OBJECTS, an invalid handle, or the
// same object twice in a wait for all.
std::uint32_t WaitForMultipleObjects(std::uint32_t count, const THandle* handles, bool waitAll,
                                     std::uint32_t milliseconds);

// The number of waits under way that include the object (for diagnostics and tests).
std::size_t WaitingCount(const THandle& handle);

// The system's text for a creation status ("The handle is invalid.").
std::string SysErrorMessage(std::uint32_t code);
// Raises EOSError "System Error.  Code: <code>.\n<text>".
[[noreturn]] void RaiseOSError(std::uint32_t code);

// A lock shared with other processes that a mutex takes along with its in-process ownership.
// Both operations run under the kernel lock and must not block. Waits that include a mutex with
// a gate poll it every few milliseconds, since other processes do not wake them.
class IProcessGate {
 public:
  virtual ~IProcessGate() = default;
  // Takes the cross-process lock without waiting; `abandoned` tells that its previous holder
  // ended without giving it back.
  virtual bool TryEnter(bool& abandoned) = 0;
  // Gives the lock back. With `abandoned` the holder thread ended while owning it, and the next
  // holder (in any process) is to be told so.
  virtual void Leave(bool abandoned) = 0;
};
using TProcessGateFactory = std::function<std::unique_ptr<IProcessGate>()>;

// Creates a mutex gated by a cross-process lock, or gives the one this process already made
// under `name` (status ERROR_ALREADY_EXISTS). These names are apart from those of CreateMutex.
// `makeGate` runs only when a new mutex is made; what it raises reaches the caller. An initial
// owner is granted only when the gate can be entered at once.
THandle CreateGatedMutex(bool initialOwner, const std::string& name,
                         const TProcessGateFactory& makeGate, std::uint32_t& status);
// The gated mutex this process made under `name`, or the invalid handle (ERROR_FILE_NOT_FOUND).
THandle OpenGatedMutex(const std::string& name, std::uint32_t& status);

// ---------------------------------------------------------------------------------------------
// Decoding wait codes

bool IsWaitSignaled(std::uint32_t code, std::uint32_t count);
std::uint32_t SignaledIndex(std::uint32_t code);
bool IsWaitAbandoned(std::uint32_t code, std::uint32_t count);
std::uint32_t AbandonedWaitIndex(std::uint32_t code);
bool IsWaitTimeout(std::uint32_t code);
bool IsWaitFailed(std::uint32_t code);
// The class of a wait code for `count` handles. Raises EWaitableException "Invalid Call to
// GetWaitResult - no waits have occurred, WaitResult=<code>" for a code outside every range.
TPxaWaitResult WaitCodeToResult(std::uint32_t code, std::uint32_t count);

}  // namespace halyard

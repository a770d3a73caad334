// The program's synchronisation layer. Every kernel object's state lives under one process-wide
// kernel lock; a waiting thread registers with the objects it waits for, and whoever makes an
// object available completes the waits it can on the waiters' behalf, so that wait-any, wait-all,
// pulses and mutex ownership behave as one step, as the Windows wait functions do.
#include "core/ebSyncObjs.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <map>
#include <new>
#include <thread>

namespace halyard {

namespace kernel {

struct TWaiter;

// The kernel's record of a thread: the mutexes it owns, which it abandons when it ends.
struct TThreadRecord {
  // Each entry is a strong reference, so a mutex stays alive while a thread owns it, even after
  // its last handle is closed. Own adds to the list, and ReleaseMutex and the thread's end take
  // from it.
  std::vector<std::shared_ptr<TKernelObject>> owned;
};

// A wait's place in the list of one object's waits, held by the wait itself, so that waiting
// asks for no memory: a thread short of memory still waits out its interval.
struct TWaitLink {
  TWaiter* waiter = nullptr;
  TWaitLink* previous = nullptr;
  TWaitLink* next = nullptr;
};

// One thread's wait in progress.
struct TWaiter {
  // Null when the wait includes no mutex, since only mutexes look at the thread.
  TThreadRecord* thread = nullptr;
  const std::shared_ptr<TKernelObject>* objects = nullptr;
  std::uint32_t count = 0;
  bool waitAll = false;
  // Set by whichever thread completes the wait, under the kernel lock. From then on the objects
  // are already taken for the waiter, so nobody may try to satisfy it again.
  bool done = false;
  std::uint32_t result = WAIT_TIMEOUT;
  // Each wait has its own condition variable, so completing one wait wakes exactly that thread.
  std::condition_variable wakeUp;
  std::array<TWaitLink, MAXIMUM_WAIT_OBJECTS> links;  // one per object waited for
};

// An object's waits in progress, in arrival order.
struct TWaitList {
  TWaitLink* first = nullptr;
  TWaitLink* last = nullptr;
  std::size_t size = 0;

  // When the list is empty the link becomes both first and last; otherwise the old last link
  // points to it. The link belongs to the waiter and must stay in place until it is removed.
  void Append(TWaitLink& link) {
    link.previous = last;
    link.next = nullptr;
    (last ? last->next : first) = &link;
    last = &link;
    ++size;
  }
  // A link knows both neighbours, so it comes out without a search. A missing neighbour means that
  // the list's own end pointer has to move instead.
  void Remove(TWaitLink& link) {
    (link.previous ? link.previous->next : first) = link.next;
    (link.next ? link.next->previous : last) = link.previous;
    link.previous = link.next = nullptr;
    --size;
  }
};

enum class TKind { Event, Semaphore, Mutex };

// Kept for the life of the process: threads that end during exit still release their mutexes.
// Made in place, so that the first wait asks for no memory.
std::mutex& KernelLock() {
  alignas(std::mutex) static unsigned char storage[sizeof(std::mutex)];
  // The lock is built in static storage and never destroyed, since no destructor runs for an
  // object made by placement new.
  static std::mutex* lock = new (storage) std::mutex;
  return *lock;
}

// Abandons what the thread still owns when the thread ends (see ~TThreadExit).
struct TThreadExit {
  ~TThreadExit();
};

// Plain pointers, so that objects destroyed late in a thread's (or the process's) end may still
// wait and release: they get a fresh record, which is then never freed.
thread_local TThreadRecord* tRecord = nullptr;
// Tells ThisThread that the exit hook has already run, so that it does not set up another one for
// a record made after it.
thread_local bool tExitDone = false;

// The record's address is the thread's identity in mutex ownership. The first call in a thread
// also creates the exit hook, whose destructor gives up whatever the thread still owns.
TThreadRecord& ThisThread() {
  if (!tRecord) {
    tRecord = new TThreadRecord;
    if (!tExitDone) {
      static thread_local TThreadExit exitHook;
      (void)exitHook;
    }
  }
  return *tRecord;
}

// How often a wait that includes a gated mutex looks at the gate again; other processes that
// give it up cannot wake this one.
constexpr std::chrono::milliseconds kGatePollInterval{5};

}  // namespace kernel

// The state behind a handle. All fields are guarded by the kernel lock.
class TKernelObject : public std::enable_shared_from_this<TKernelObject> {
 public:
  explicit TKernelObject(kernel::TKind kind) : Kind(kind) {}

  const kernel::TKind Kind;
  // Event
  bool ManualReset = false;
  // For an auto-reset event this also remembers a signal that found no waiter, until one wait
  // takes it.
  bool Signaled = false;
  // Semaphore
  std::int32_t Count = 0;
  // Count stays between 0 and this value: creation checks the start value, and a release that
  // would go past it is refused whole.
  std::int32_t Maximum = 0;
  // Mutex
  kernel::TThreadRecord* Owner = nullptr;
  // How many times the owner has taken the mutex; it becomes free when this returns to 0.
  std::uint32_t Recursion = 0;
  // Used by mutexes without a gate; with a gate, the gate keeps this mark. The next owner takes
  // the mark over and clears it, so one abandonment is reported once.
  bool Abandoned = false;
  std::unique_ptr<IProcessGate> Gate;
  // Waits in progress that include this object, in arrival order.
  kernel::TWaitList Waiters;
};

namespace kernel {
namespace {

using TObjectPtr = std::shared_ptr<TKernelObject>;

// Whether `thread` could take the object now, leaving aside a mutex's gate.
bool LocallyAvailable(const TKernelObject& object, const TThreadRecord* thread) {
  switch (object.Kind) {
    case TKind::Event:
      return object.Signaled;
    case TKind::Semaphore:
      return object.Count > 0;
    case TKind::Mutex:
      // A thread can always take a mutex it already owns, which is what makes mutexes recursive.
      return object.Owner == nullptr || object.Owner == thread;
  }
  return false;
}

// Makes `thread` the owner of a free mutex whose gate, if any, it has entered.
void Own(TKernelObject& mutex, TThreadRecord* thread, bool& abandoned) {
  mutex.Owner = thread;
  mutex.Recursion = 1;
  if (mutex.Abandoned) {
    abandoned = true;
    mutex.Abandoned = false;
  }
  // The record needs a strong reference, so the mutex must already be held by a shared pointer
  // when this runs.
  thread->owned.push_back(mutex.shared_from_this());
}

// Takes an object that is locally available. False only when a mutex's gate refused.
bool Take(TKernelObject& object, TThreadRecord* thread, bool& abandoned) {
  switch (object.Kind) {
    case TKind::Event:
      // An auto-reset event lets one wait through and falls back by itself; a manual-reset event
      // stays signalled for the others.
      if (!object.ManualReset) object.Signaled = false;
      return true;
    case TKind::Semaphore:
      --object.Count;
      return true;
    case TKind::Mutex:
      // A repeated take by the owner does not touch the gate. The gate is entered once per
      // ownership and left once, in ReleaseOwnership.
      if (object.Owner == thread) {
        ++object.Recursion;
        return true;
      }
      if (object.Gate) {
        bool gateAbandoned = false;
        if (!object.Gate->TryEnter(gateAbandoned)) return false;
        abandoned = abandoned || gateAbandoned;
      }
      Own(object, thread, abandoned);
      return true;
  }
  return false;
}

// Completes the wait if it can be completed now, taking what it waits for.
bool TrySatisfy(TWaiter& waiter) {
  if (!waiter.waitAll) {
    // Wait-any takes the first object it can get, in the order of the array, so a lower index
    // wins. With an unset event at 0 and a semaphore of count 2 at 1, the count drops to 1 and the
    // result is WAIT_OBJECT_0 + 1.
    for (std::uint32_t index = 0; index < waiter.count; ++index) {
      TKernelObject& object = *waiter.objects[index];
      bool abandoned = false;
      if (LocallyAvailable(object, waiter.thread) && Take(object, waiter.thread, abandoned)) {
        waiter.result = (abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + index;
        waiter.done = true;
        return true;
      }
    }
    return false;
  }

  // Wait-all first looks at every object without taking any, so a wait that cannot complete holds
  // nothing back from others.
  for (std::uint32_t index = 0; index < waiter.count; ++index)
    if (!LocallyAvailable(*waiter.objects[index], waiter.thread)) return false;

  // Gates are the only part that can still refuse, so they are entered first and given back if
  // one refuses; everything else is taken only once all gates are held.
  std::array<bool, MAXIMUM_WAIT_OBJECTS> gateEntered{};
  std::array<bool, MAXIMUM_WAIT_OBJECTS> gateAbandoned{};
  for (std::uint32_t index = 0; index < waiter.count; ++index) {
    TKernelObject& object = *waiter.objects[index];
    // Only a free mutex needs its gate entered; one that this thread already owns has the gate
    // from its first take.
    if (object.Kind != TKind::Mutex || !object.Gate || object.Owner != nullptr) continue;
    bool abandoned = false;
    if (!object.Gate->TryEnter(abandoned)) {
      // The gates entered so far are left again with the abandoned mark they gave, so the mark
      // reaches the next one to enter instead of being lost here.
      for (std::uint32_t entered = 0; entered < index; ++entered)
        if (gateEntered[entered]) waiter.objects[entered]->Gate->Leave(gateAbandoned[entered]);
      return false;
    }
    gateEntered[index] = true;
    gateAbandoned[index] = abandoned;
  }
  std::uint32_t firstAbandoned = MAXIMUM_WAIT_OBJECTS;
  // Nothing can refuse from here on. A mutex whose gate was entered above goes straight to Own,
  // because Take would try to enter the gate a second time.
  for (std::uint32_t index = 0; index < waiter.count; ++index) {
    TKernelObject& object = *waiter.objects[index];
    bool abandoned = gateAbandoned[index];
    if (gateEntered[index])
      Own(object, waiter.thread, abandoned);
    else
      Take(object, waiter.thread, abandoned);
    if (abandoned && firstAbandoned == MAXIMUM_WAIT_OBJECTS) firstAbandoned = index;
  }
  // One abandoned mutex marks the whole wait, and the first one gives the index: if entries 1 and
  // 2 were abandoned, the result is WAIT_ABANDONED_0 + 1.
  waiter.result =
      firstAbandoned == MAXIMUM_WAIT_OBJECTS ? WAIT_OBJECT_0 : WAIT_ABANDONED_0 + firstAbandoned;
  waiter.done = true;
  return true;
}

// Completes, in arrival order, the waits that the object's new state allows.
void Kick(TKernelObject& object) {
  for (TWaitLink* link = object.Waiters.first; link; link = link->next) {
    TWaiter* waiter = link->waiter;
    // Once the signal or the last count is used up, no later wait can gain anything from this
    // object. With a count of 2 and three single waits, two complete and the loop ends.
    if (object.Kind != TKind::Mutex && !LocallyAvailable(object, nullptr)) break;
    // A completed wait stays linked until its own thread runs again; satisfying it twice would
    // take the objects twice.
    if (waiter->done) continue;
    if (TrySatisfy(*waiter)) waiter->wakeUp.notify_one();
  }
}

// The mutex is free before the waits are looked at, so Kick can hand it straight to the first one
// able to take it. The owner's list is left to the caller.
void ReleaseOwnership(TKernelObject& mutex, bool abandoned) {
  mutex.Owner = nullptr;
  mutex.Recursion = 0;
  if (mutex.Gate)
    mutex.Gate->Leave(abandoned);  // the gate carries the mark to whoever enters next
  else
    mutex.Abandoned = abandoned;
  Kick(mutex);
}

// Named objects of this process. Entries of objects that are gone are swept now and then.
struct TNameTable {
  // The references are weak, so a name does not keep its object alive: when the last strong
  // reference goes, the name can be created anew.
  std::map<std::string, std::weak_ptr<TKernelObject>> names;
  std::size_t nextSweep = 64;

  TObjectPtr Find(const std::string& name) {
    auto found = names.find(name);
    return found == names.end() ? nullptr : found->second.lock();
  }
  void Add(const std::string& name, const TObjectPtr& object) {
    names[name] = object;
    // A sweep waits until the table has doubled, which keeps its cost small per name. If 50 of 64
    // entries are still alive the next comes at 100; if 10 are, it comes at 64 again.
    if (names.size() < nextSweep) return;
    std::erase_if(names, [](const auto& entry) { return entry.second.expired(); });
    nextSweep = std::max<std::size_t>(64, names.size() * 2);
  }
};

std::mutex& NamesLock() {
  static std::mutex* lock = new std::mutex;
  return *lock;
}
TNameTable& LocalNames() {
  static TNameTable* table = new TNameTable;
  return *table;
}
TNameTable& GatedNames() {
  static TNameTable* table = new TNameTable;
  return *table;
}

// Creates through `make` or gives the existing object of the name. Lock order: names, then
// kernel.
template <typename Make>
THandle CreateNamed(TNameTable& table, TKind kind, const std::string& name, std::uint32_t& status,
                    Make make) {
  // Unnamed objects are always new and never enter a table, so they need no names lock.
  if (name.empty()) {
    TObjectPtr object = make();
    status = object ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
    return THandle(object);
  }
  std::lock_guard<std::mutex> guard(NamesLock());
  // An existing object is returned as it is and `make` is not called, so the caller's initial
  // state, counts or ownership request have no effect, and bad counts go unnoticed. The status
  // tells the two cases apart.
  if (TObjectPtr existing = table.Find(name)) {
    if (existing->Kind != kind) {
      status = ERROR_INVALID_HANDLE;
      return THandle();
    }
    status = ERROR_ALREADY_EXISTS;
    return THandle(existing);
  }
  // The names lock is held while the object is made, so two threads creating the same name cannot
  // both make one. `make` must therefore not create or open a named object itself, as this lock
  // cannot be taken twice.
  TObjectPtr object = make();
  if (!object) {
    status = ERROR_INVALID_PARAMETER;
    return THandle();
  }
  table.Add(name, object);
  status = ERROR_SUCCESS;
  return THandle(object);
}

THandle OpenNamed(TNameTable& table, TKind kind, const std::string& name, std::uint32_t& status) {
  std::lock_guard<std::mutex> guard(NamesLock());
  // An empty name is treated as not found, because unnamed objects cannot be opened.
  TObjectPtr existing = name.empty() ? nullptr : table.Find(name);
  if (!existing) {
    status = ERROR_FILE_NOT_FOUND;
    return THandle();
  }
  if (existing->Kind != kind) {
    status = ERROR_INVALID_HANDLE;
    return THandle();
  }
  status = ERROR_SUCCESS;
  return THandle(existing);
}

// An empty handle and a handle of another kind both give null, which the state-changing functions
// report by returning false.
TKernelObject* ObjectOfKind(const THandle& handle, TKind kind) {
  TKernelObject* object = handle.get();
  return object && object->Kind == kind ? object : nullptr;
}

}  // namespace

TThreadExit::~TThreadExit() {
  TThreadRecord* record = tRecord;
  // The record is detached first, so that anything on this thread that asks for a record from now
  // on gets a fresh one instead of the one deleted below.
  tRecord = nullptr;
  tExitDone = true;
  if (!record) return;
  std::vector<std::shared_ptr<TKernelObject>> abandoned;
  {
    std::lock_guard<std::mutex> guard(KernelLock());
    // The references move to a local vector declared outside the lock's block, so a mutex that
    // loses its last reference here is destroyed after the kernel lock is released.
    abandoned.swap(record->owned);
    for (const auto& mutex : abandoned) ReleaseOwnership(*mutex, true);
  }
  // By now no mutex names this record as its owner, so its address can be reused by a later
  // thread's record without confusion.
  delete record;
}

}  // namespace kernel

using kernel::KernelLock;
using kernel::TKind;

// ---------------------------------------------------------------------------------------------
// Creation, state changes and waits

bool HandleIsValid(const THandle& handle) {
  return handle.get() != nullptr;
}

THandle CreateEvent(bool manualReset, bool initialState, const std::string& name,
                    std::uint32_t& status) {
  return kernel::CreateNamed(kernel::LocalNames(), TKind::Event, name, status, [&] {
    auto event = std::make_shared<TKernelObject>(TKind::Event);
    event->ManualReset = manualReset;
    event->Signaled = initialState;
    return event;
  });
}

THandle OpenEvent(const std::string& name, std::uint32_t& status) {
  return kernel::OpenNamed(kernel::LocalNames(), TKind::Event, name, status);
}

THandle CreateSemaphore(std::int32_t initialCount, std::int32_t maximumCount,
                        const std::string& name, std::uint32_t& status) {
  return kernel::CreateNamed(
      kernel::LocalNames(), TKind::Semaphore, name, status, [&]() -> kernel::TObjectPtr {
        // Null makes CreateNamed report ERROR_INVALID_PARAMETER. An initial count of 0 is allowed:
        // all units then start out as taken.
        if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) return nullptr;
        auto semaphore = std::make_shared<TKernelObject>(TKind::Semaphore);
        semaphore->Count = initialCount;
        semaphore->Maximum = maximumCount;
        return semaphore;
      });
}

THandle OpenSemaphore(const std::string& name, std::uint32_t& status) {
  return kernel::OpenNamed(kernel::LocalNames(), TKind::Semaphore, name, status);
}

THandle CreateMutex(bool initialOwner, const std::string& name, std::uint32_t& status) {
  return kernel::CreateNamed(kernel::LocalNames(), TKind::Mutex, name, status, [&] {
    auto mutex = std::make_shared<TKernelObject>(TKind::Mutex);
    if (initialOwner) {
      std::lock_guard<std::mutex> guard(KernelLock());
      bool abandoned = false;
      // The mutex is new and free, so it can be owned without a wait. Own still needs the kernel
      // lock.
      kernel::Own(*mutex, &kernel::ThisThread(), abandoned);
    }
    return mutex;
  });
}

THandle OpenMutex(const std::string& name, std::uint32_t& status) {
  return kernel::OpenNamed(kernel::LocalNames(), TKind::Mutex, name, status);
}

THandle CreateGatedMutex(bool initialOwner, const std::string& name,
                         const TProcessGateFactory& makeGate, std::uint32_t& status) {
  if (name.empty()) {
    status = ERROR_INVALID_PARAMETER;
    return THandle();
  }
  // Gated mutexes have their own name table, so a gated mutex and an ordinary object may share a
  // name without meeting.
  return kernel::CreateNamed(kernel::GatedNames(), TKind::Mutex, name, status, [&] {
    auto mutex = std::make_shared<TKernelObject>(TKind::Mutex);
    // The gate is made under the names lock, so the factory must not create or open named objects.
    mutex->Gate = makeGate();
    if (initialOwner) {
      std::lock_guard<std::mutex> guard(KernelLock());
      bool abandoned = false;
      // A gate held elsewhere leaves the new mutex unowned, and the status is still ERROR_SUCCESS.
      if (mutex->Gate->TryEnter(abandoned)) kernel::Own(*mutex, &kernel::ThisThread(), abandoned);
    }
    return mutex;
  });
}

THandle OpenGatedMutex(const std::string& name, std::uint32_t& status) {
  return kernel::OpenNamed(kernel::GatedNames(), TKind::Mutex, name, status);
}

bool SetEvent(const THandle& event) {
  TKernelObject* object = kernel::ObjectOfKind(event, TKind::Event);
  if (!object) return false;
  std::lock_guard<std::mutex> guard(KernelLock());
  object->Signaled = true;
  // An auto-reset event may be taken during this call and be unsignalled again on return. If no
  // wait could take it, the signal stays for the next one.
  kernel::Kick(*object);
  return true;
}

bool ResetEvent(const THandle& event) {
  TKernelObject* object = kernel::ObjectOfKind(event, TKind::Event);
  if (!object) return false;
  std::lock_guard<std::mutex> guard(KernelLock());
  // No waits need checking, as turning a signal off cannot complete any.
  object->Signaled = false;
  return true;
}

bool PulseEvent(const THandle& event) {
  TKernelObject* object = kernel::ObjectOfKind(event, TKind::Event);
  if (!object) return false;
  std::lock_guard<std::mutex> guard(KernelLock());
  // Signalled only for the waits registered now: an auto-reset event is taken by the first of
  // them that can complete, a manual-reset event by all.
  object->Signaled = true;
  kernel::Kick(*object);
  // The event ends up unsignalled even if it was signalled before the pulse, so a thread that
  // starts to wait later gets nothing from it.
  object->Signaled = false;
  return true;
}

bool ReleaseSemaphore(const THandle& semaphore, std::int32_t releaseCount,
                      std::int32_t* previousCount) {
  TKernelObject* object = kernel::ObjectOfKind(semaphore, TKind::Semaphore);
  if (!object || releaseCount < 1) return false;
  std::lock_guard<std::mutex> guard(KernelLock());
  // Subtracting instead of adding keeps the test from overflowing. With a maximum of 5 and a count
  // of 3, releasing 3 is refused because only 2 fit, and the count stays at 3.
  if (releaseCount > object->Maximum - object->Count) return false;
  if (previousCount) *previousCount = object->Count;
  object->Count += releaseCount;
  kernel::Kick(*object);
  return true;
}

bool ReleaseMutex(const THandle& mutex) {
  TKernelObject* object = kernel::ObjectOfKind(mutex, TKind::Mutex);
  if (!object) return false;
  kernel::TThreadRecord& self = kernel::ThisThread();
  // Declared before the guard, so it is destroyed after the kernel lock is released. It takes over
  // the reference from the owned list, which keeps the mutex alive while its waits are looked at.
  std::shared_ptr<TKernelObject> released;
  std::lock_guard<std::mutex> guard(KernelLock());
  // Only the owning thread may release; a free mutex has no owner and is refused too.
  if (object->Owner != &self) return false;
  // Inner releases only count down. A mutex taken three times becomes free at the third release.
  if (--object->Recursion > 0) return true;
  auto found = std::find_if(self.owned.begin(), self.owned.end(),
                            [object](const auto& owned) { return owned.get() == object; });
  if (found != self.owned.end()) {
    released = std::move(*found);
    self.owned.erase(found);
  }
  kernel::ReleaseOwnership(*object, false);
  return true;
}

// Tries once, and if that fails links itself to every object and sleeps. The thread that changes
// an object does the taking, so on waking the result is already final.
std::uint32_t WaitForMultipleObjects(std::uint32_t count, const THandle* handles, bool waitAll,
                                     std::uint32_t milliseconds) {
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) return WAIT_FAILED;
  // The wait keeps its own references, so closing a handle elsewhere cannot pull an object away
  // from under it.
  std::array<std::shared_ptr<TKernelObject>, MAXIMUM_WAIT_OBJECTS> objects;
  bool polled = false;
  bool takesMutex = false;
  for (std::uint32_t index = 0; index < count; ++index) {
    objects[index] = handles[index].object();
    if (!objects[index]) return WAIT_FAILED;
    // One gated mutex makes the whole wait poll, because a gate given up by another process
    // signals nothing here.
    if (objects[index]->Gate) polled = true;
    if (objects[index]->Kind == kernel::TKind::Mutex) takesMutex = true;
    // Wait-all refuses the same object twice, since availability is checked per entry: a semaphore
    // of count 1 listed twice would pass both checks and be taken down to -1.
    if (waitAll)
      for (std::uint32_t earlier = 0; earlier < index; ++earlier)
        if (objects[earlier] == objects[index]) return WAIT_FAILED;
  }

  kernel::TWaiter waiter;
  // Only a mutex is owned by a thread: a wait for events and semaphores alone needs no record of
  // the thread, whose first making asks for memory.
  waiter.thread = takesMutex ? &kernel::ThisThread() : nullptr;
  waiter.objects = objects.data();
  waiter.count = count;
  waiter.waitAll = waitAll;

  // Declared after the references, so the lock is released before they are dropped and an object
  // that ends with this wait is not destroyed under it.
  std::unique_lock<std::mutex> lock(KernelLock());
  if (kernel::TrySatisfy(waiter)) return waiter.result;
  // A zero interval only tests the objects; it never joins the waiting lists.
  if (milliseconds == 0) return WAIT_TIMEOUT;

  // The first try and the linking happen under one hold of the lock, so a signal cannot slip in
  // between unseen.
  for (std::uint32_t index = 0; index < count; ++index) {
    waiter.links[index].waiter = &waiter;
    objects[index]->Waiters.Append(waiter.links[index]);
  }
  using Clock = std::chrono::steady_clock;
  const bool unlimited = milliseconds == INFINITE;
  // For an unlimited wait this value is computed but not looked at.
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  // The loop also absorbs spurious wake-ups: only `done` or the deadline ends it.
  while (!waiter.done) {
    Clock::time_point now = Clock::now();
    if (!unlimited && now >= deadline) break;
    if (polled) {
      Clock::time_point wake = now + kernel::kGatePollInterval;
      // The last look falls on the deadline itself: with 12 ms to wait, the wake-ups come at about
      // 5, 10 and 12 ms.
      if (!unlimited) wake = std::min(wake, deadline);
      waiter.wakeUp.wait_until(lock, wake);
      if (!waiter.done) kernel::TrySatisfy(waiter);
    } else if (unlimited) {
      waiter.wakeUp.wait(lock);
    } else {
      waiter.wakeUp.wait_until(lock, deadline);
    }
  }
  // The links live in this function's waiter, so they must leave the lists before it returns,
  // whether the wait succeeded or not.
  for (std::uint32_t index = 0; index < count; ++index)
    objects[index]->Waiters.Remove(waiter.links[index]);
  // A wait completed just as its interval ran out counts as a success, because the objects have
  // already been taken for it.
  return waiter.done ? waiter.result : WAIT_TIMEOUT;
}

std::uint32_t WaitForSingleObject(const THandle& handle, std::uint32_t milliseconds) {
  return WaitForMultipleObjects(1, &handle, false, milliseconds);
}

// Includes waits that are completed but whose threads have not run yet to unlink themselves.
std::size_t WaitingCount(const THandle& handle) {
  TKernelObject* object = handle.get();
  if (!object) return 0;
  std::lock_guard<std::mutex> guard(KernelLock());
  return object->Waiters.size;
}

std::string SysErrorMessage(std::uint32_t code) {
  switch (code) {
    case ERROR_SUCCESS:
      return "The operation completed successfully.";
    case ERROR_FILE_NOT_FOUND:
      return "The system cannot find the file specified.";
    case ERROR_INVALID_HANDLE:
      return "The handle is invalid.";
    case ERROR_INVALID_PARAMETER:
      return "The parameter is incorrect.";
    case ERROR_ALREADY_EXISTS:
      return "Cannot create a file when that file already exists.";
    default:
      return "Unknown error " + std::to_string(code) + ".";
  }
}

void RaiseOSError(std::uint32_t code) {
  // For code 5, which has no text of its own above, the message is "System Error.  Code: 5."
  // followed on the next line by "Unknown error 5."
  throw EOSError("System Error.  Code: " + std::to_string(code) + ".\n" + SysErrorMessage(code));
}

// ---------------------------------------------------------------------------------------------
// Wait codes

bool IsWaitSignaled(std::uint32_t code, std::uint32_t count) {
  // Success codes start at 0, so the code itself is the index: with 3 handles, 0 to 2 are
  // successes and 3 is not.
  return code < count;
}
std::uint32_t SignaledIndex(std::uint32_t code) {
  return code;
}
bool IsWaitAbandoned(std::uint32_t code, std::uint32_t count) {
  return code >= WAIT_ABANDONED_0 && code - WAIT_ABANDONED_0 < count;
}
// Meaningful only after IsWaitAbandoned accepted the code; a smaller code would wrap around to a
// large number.
std::uint32_t AbandonedWaitIndex(std::uint32_t code) {
  return code - WAIT_ABANDONED_0;
}
bool IsWaitTimeout(std::uint32_t code) {
  return code == WAIT_TIMEOUT;
}
bool IsWaitFailed(std::uint32_t code) {
  return code == WAIT_FAILED;
}

TPxaWaitResult WaitCodeToResult(std::uint32_t code, std::uint32_t count) {
  // Without handles no code can mean anything, so the count is tested before the code.
  if (count == 0) return TPxaWaitResult::pxaNoWait;
  if (IsWaitSignaled(code, count)) return TPxaWaitResult::pxaSignaled;
  if (IsWaitTimeout(code)) return TPxaWaitResult::pxaTimeout;
  if (IsWaitFailed(code)) return TPxaWaitResult::pxaError;
  if (IsWaitAbandoned(code, count)) return TPxaWaitResult::pxaAbandoned;
  // Reached by a code that fits no group for this count, such as 5 with 3 handles.
  throw EWaitableException("Invalid Call to GetWaitResult - no waits have occurred, WaitResult=" +
                           std::to_string(code));
}

TPxaWaitResult TPxaSyncClass::WaitResult(std::uint32_t waitValue, std::uint32_t handleCount) {
  if (IsWaitSignaled(waitValue, handleCount)) return TPxaWaitResult::pxaSignaled;
  if (IsWaitTimeout(waitValue)) return TPxaWaitResult::pxaTimeout;
  if (IsWaitAbandoned(waitValue, handleCount)) return TPxaWaitResult::pxaAbandoned;
  // Unlike WaitCodeToResult, this raises nothing: a code that fits no group counts as an error,
  // just as a failed wait does.
  return TPxaWaitResult::pxaError;
}

// ---------------------------------------------------------------------------------------------
// Kernel object classes

TPxaKernel::~TPxaKernel() = default;

std::uint32_t TPxaKernel::Wait(std::uint32_t milliseconds) const {
  return WaitForSingleObject(FHandle, milliseconds);
}

std::uint32_t TPxaKernel::WaitforMultiple(const std::vector<const TPxaWaitableObject*>& objects,
                                          bool waitForAll, std::uint32_t milliseconds) const {
  // This object takes one place itself, so the list may hold at most MAXIMUM_WAIT_OBJECTS - 1
  // others.
  if (objects.size() + 1 > MAXIMUM_WAIT_OBJECTS) return WAIT_FAILED;
  std::array<THandle, MAXIMUM_WAIT_OBJECTS> handles;
  // This object is index 0 in the result and objects[i] is index i + 1. In a wait-any, this object
  // wins when several are ready.
  handles[0] = FHandle;
  for (std::size_t index = 0; index < objects.size(); ++index)
    handles[index + 1] = objects[index]->Handle();
  return WaitForMultipleObjects(static_cast<std::uint32_t>(objects.size() + 1), handles.data(),
                                waitForAll, milliseconds);
}

std::uint32_t TPxaKernel::WaitforTwo(const TPxaWaitableObject& other, bool waitForAll,
                                     std::uint32_t milliseconds) const {
  const THandle handles[2] = {FHandle, other.Handle()};
  return WaitForMultipleObjects(2, handles, waitForAll, milliseconds);
}

void TPxaKernel::SetCreated(THandle handle, std::uint32_t status) {
  FHandle = std::move(handle);
  FdwStatus = status;
  // ERROR_ALREADY_EXISTS is accepted: the wrapper then shares the object that already had the
  // name. The status is stored first, so it tells the two successful outcomes apart.
  if (status != ERROR_SUCCESS && status != ERROR_ALREADY_EXISTS) RaiseOSError(status);
}

void TPxaKernel::CheckHandle() const {
  HALYARD_ASSERT(HandleIsValid(FHandle), "Kernel object has no handle");
}

TPxaMutex::TPxaMutex(bool initialOwner, const std::string& name) {
  std::uint32_t status = ERROR_INVALID_HANDLE;
  THandle handle = CreateMutex(initialOwner, name, status);
  SetCreated(std::move(handle), status);
}

std::unique_ptr<TPxaMutex> TPxaMutex::CreateExisting(const std::string& name) {
  std::unique_ptr<TPxaMutex> mutex(new TPxaMutex());
  std::uint32_t status = ERROR_INVALID_HANDLE;
  THandle handle = OpenMutex(name, status);
  // An unknown or empty name, or a name of another kind, raises here, and the unique pointer frees
  // the half-made wrapper.
  mutex->SetCreated(std::move(handle), status);
  return mutex;
}

bool TPxaMutex::Release() {
  CheckHandle();
  return ReleaseMutex(Handle());
}

TPxaSemaphore::TPxaSemaphore(std::int32_t initialCount, std::int32_t maximumCount,
                             const std::string& name) {
  std::uint32_t status = ERROR_INVALID_HANDLE;
  THandle handle = CreateSemaphore(initialCount, maximumCount, name, status);
  SetCreated(std::move(handle), status);
}

std::unique_ptr<TPxaSemaphore> TPxaSemaphore::CreateExisting(const std::string& name) {
  std::unique_ptr<TPxaSemaphore> semaphore(new TPxaSemaphore());
  std::uint32_t status = ERROR_INVALID_HANDLE;
  THandle handle = OpenSemaphore(name, status);
  semaphore->SetCreated(std::move(handle), status);
  return semaphore;
}

bool TPxaSemaphore::Release(std::int32_t releaseCount, std::int32_t& previousCount) {
  CheckHandle();
  std::int32_t previous = 0;
  // The caller's variable is written only on success; a refused release leaves it untouched.
  if (!ReleaseSemaphore(Handle(), releaseCount, &previous)) return false;
  previousCount = previous;
  return true;
}

bool TPxaSemaphore::Release(std::int32_t releaseCount) {
  CheckHandle();
  return ReleaseSemaphore(Handle(), releaseCount);
}

TPxaEvent::TPxaEvent(bool manualReset, bool initialState, const std::string& name) {
  std::uint32_t status = ERROR_INVALID_HANDLE;
  THandle handle = CreateEvent(manualReset, initialState, name, status);
  SetCreated(std::move(handle), status);
}

std::unique_ptr<TPxaEvent> TPxaEvent::CreateExisting(const std::string& name) {
  std::unique_ptr<TPxaEvent> event(new TPxaEvent());
  std::uint32_t status = ERROR_INVALID_HANDLE;
  THandle handle = OpenEvent(name, status);
  event->SetCreated(std::move(handle), status);
  return event;
}

bool TPxaEvent::Signal() {
  CheckHandle();
  return SetEvent(Handle());
}

bool TPxaEvent::Reset() {
  CheckHandle();
  return ResetEvent(Handle());
}

bool TPxaEvent::Pulse() {
  CheckHandle();
  return PulseEvent(Handle());
}

// ---------------------------------------------------------------------------------------------
// Auto-lock guards

TPxaAutoLock::TPxaAutoLock(TPxaMutex& mutex)
    : FWaitClass(TWaitClass::wcMutex), FHandle(mutex.Handle()) {
  // A mutex abandoned by its last owner is taken like any other, as the wait's result is not
  // looked at. The guard's own handle keeps the kernel object alive until the release.
  WaitForSingleObject(FHandle, INFINITE);
}

TPxaAutoLock::TPxaAutoLock(const THandle& mutexHandle)
    : FWaitClass(TWaitClass::wcMutexHandle), FHandle(mutexHandle) {
  WaitForSingleObject(FHandle, INFINITE);
}

TPxaAutoLock::TPxaAutoLock(TCriticalSection& cs)
    : FWaitClass(TWaitClass::wcCriticalSection), FWaitObject(&cs) {
  cs.Acquire();
}

TPxaAutoLock::TPxaAutoLock(TPxaCriticalSection& cs)
    : FWaitClass(TWaitClass::wcCriticalSection), FWaitObject(&cs.CS()) {
  // The stored pointer is the inner critical section, so one branch of the destructor serves both
  // constructors. The section must outlive the guard.
  cs.Enter();
}

TPxaAutoLock::TPxaAutoLock(TPxaSemaphore& semaphore)
    : FWaitClass(TWaitClass::wcSemaphore), FHandle(semaphore.Handle()) {
  // On failure the constructor raises, so the destructor does not run and no unit is given back
  // that was not taken.
  if (semaphore.Wait(semaphore.DefaultWaitTime()) != WAIT_OBJECT_0)
    throw EWaitableException(semaphore.WaitErrorMessage());
}

// Mutexes and critical sections belong to a thread, so such a guard has to be destroyed on the
// thread that made it.
TPxaAutoLock::~TPxaAutoLock() {
  switch (FWaitClass) {
    case TWaitClass::wcCriticalSection:
      static_cast<TCriticalSection*>(FWaitObject)->Release();
      break;
    case TWaitClass::wcMutex:
    case TWaitClass::wcMutexHandle:
      ReleaseMutex(FHandle);
      break;
    case TWaitClass::wcSemaphore:
      ReleaseSemaphore(FHandle, 1);
      break;
  }
}

// The lock lasts as long as the returned reference. It must be kept in a named variable, since a
// discarded result unlocks at the end of the statement.
TRef<IInterface> AutoLock(TPxaCriticalSection& cs) {
  return MakeRef<TPxaAutoLock>(cs);
}

TRef<IInterface> AutoLock(TCriticalSection& cs) {
  return MakeRef<TPxaAutoLock>(cs);
}

// ---------------------------------------------------------------------------------------------
// Threads that can be waited for, and wait collections

TWaitableThread::TWaitableThread(bool createSuspended) : TThread(createSuspended) {
  std::uint32_t status = ERROR_INVALID_HANDLE;
  // A manual-reset event stays signalled once the thread has ended, so any number of waits,
  // including later ones, see the end.
  FHandle = CreateEvent(true, false, "", status);
}

void TWaitableThread::DoTerminate() {
  // Signalling from a destructor makes sure that waiting threads are released even if the
  // inherited call raises, and only after that call is over.
  struct TSignalOnExit {
    const THandle& handle;
    ~TSignalOnExit() { SetEvent(handle); }
  } signal{FHandle};
  TThread::DoTerminate();
}

TPxaWaitableCollection::TPxaWaitableCollection() = default;

TPxaWaitableCollection::~TPxaWaitableCollection() {
  // Blocks until every owned thread has ended.
  FreeOwnedThreads();
}

bool TPxaWaitableCollection::AddHandle(const THandle& handle) {
  if (FCount >= static_cast<std::int32_t>(MAXIMUM_WAIT_OBJECTS)) return false;
  FHandles[FCount++] = handle;
  return true;
}

bool TPxaWaitableCollection::AddObject(const TPxaWaitableObject& waitableObject) {
  return AddHandle(waitableObject.Handle());
}

bool TPxaWaitableCollection::AddThread(const TWaitableThread& thread) {
  return AddHandle(thread.Handle());
}

void TPxaWaitableCollection::AddThreadOwned(TWaitableThread* thread) {
  // Fullness is checked before ownership passes, so when this raises the caller still owns the
  // thread and the AddHandle below cannot fail.
  if (FCount >= static_cast<std::int32_t>(MAXIMUM_WAIT_OBJECTS))
    throw Exception("Can currenly only handle 64 threads");
  HALYARD_ASSERT(thread != nullptr, "No thread given");
  // A thread that frees itself would be deleted a second time by this collection.
  HALYARD_ASSERT(!thread->FreeOnTerminate(), "An owned thread may not free itself");
  FObjectList.emplace_back(thread);
  AddHandle(thread->Handle());
}

bool TPxaWaitableCollection::AddCollection(const TPxaWaitableCollection& other) {
  bool added = true;
  // Stops at the first handle that does not fit and keeps those already added: with 60 of 64
  // places used, adding 6 handles stores 4 and returns false. Owned threads stay with the other
  // collection.
  for (std::int32_t index = 0; index < other.FCount && added; ++index)
    added = AddHandle(other.FHandles[index]);
  return added;
}

void TPxaWaitableCollection::Assign(const TPxaWaitableCollection& source) {
  // Only the handles are copied. Owned threads and the last wait's result stay as they are on both
  // sides.
  FCount = source.FCount;
  FHandles = source.FHandles;
}

std::uint32_t TPxaWaitableCollection::Wait(bool waitAll, std::uint32_t milliseconds) {
  if (FCount == 0)
    FWaitResult = WAIT_FAILED;
  else
    FWaitResult = WaitForMultipleObjects(static_cast<std::uint32_t>(FCount), FHandles.data(),
                                         waitAll, milliseconds);
  // A signalled result frees all owned threads, also after a wait-any where only one has ended;
  // the others are then asked to stop and waited for. Handles and count are kept, so the position
  // can still be read.
  if (!FObjectList.empty() && GetWaitResult() == TPxaWaitResult::pxaSignaled) FreeOwnedThreads();
  return FWaitResult;
}

TPxaWaitResult TPxaWaitableCollection::GetWaitResult() const {
  const auto count = static_cast<std::uint32_t>(FCount);
  // An empty collection reads as pxaNoWait, although Wait stored WAIT_FAILED for it.
  if (count == 0 || FWaitResult == 0xFFFFFFFE) return TPxaWaitResult::pxaNoWait;
  if (IsWaitSignaled(FWaitResult, count)) return TPxaWaitResult::pxaSignaled;
  if (IsWaitTimeout(FWaitResult)) return TPxaWaitResult::pxaTimeout;
  if (IsWaitFailed(FWaitResult)) return TPxaWaitResult::pxaError;
  if (IsWaitAbandoned(FWaitResult, count)) return TPxaWaitResult::pxaAbandoned;
  throw EWaitableException("Invalid Call to Collection WaitResult - no waits have occurred");
}

std::uint32_t TPxaWaitableCollection::Succeeded_Position() const {
  HALYARD_ASSERT(GetWaitResult() == TPxaWaitResult::pxaSignaled, "Wait did not succeed");
  return FWaitResult;
}

void TPxaWaitableCollection::Clear() {
  FCount = 0;
  // Overwriting the handles drops their references to the kernel objects, which a count of 0 alone
  // would not do.
  FHandles.fill(THandle());
  FreeOwnedThreads();
}

void TPxaWaitableCollection::TerminateAll() {
  // Only asks the owned threads to stop and returns at once. Threads added by handle or by
  // AddThread are not reached.
  for (const auto& thread : FObjectList) thread->Terminate();
}

void TPxaWaitableCollection::FreeOwnedThreads() {
  // Each thread is asked to stop and waited for as it is freed.
  FObjectList.clear();
}

// ---------------------------------------------------------------------------------------------
// Conditions and condition monitors

TPxaCondition::TPxaCondition() = default;
TPxaCondition::~TPxaCondition() = default;

// Derived classes supply the test. The monitor evaluates it with its lock held, and may do so on
// another thread than the one waiting for it.
bool TPxaCondition::Condition() {
  throw Exception("You must override Condition.Condition and not call inherited");
}

void TPxaCondition::SignalEvent() {
  FEvent.Signal();
}

void TPxaCondition::WaitForEvent() {
  FEvent.Wait(INFINITE);
}

bool TpxaConditionNode::IsLowerPriority(IPxaCondition& thanACondition) const {
  // A smaller number means a lower priority; equal priorities are not lower, which keeps equal
  // waiters in order of arrival.
  return GetCondition()->GetPriority() < thanACondition.GetPriority();
}

TRef<IPxaCondition> TPxaConditionSentinal::GetCondition() const {
  throw ELinkedListError("Accessing data on sentinal Node");
}

void TPxaConditionSentinal::SetCondition(TRef<IPxaCondition>) {
  throw ELinkedListError("Accessing data on sentinal Node");
}

namespace {

template <typename Node>
void Unlink(Node* node) {
  // Lists are rings through a sentinel, so both neighbours always exist and no end needs a special
  // case. The node is left pointing to itself, as an empty ring.
  node->FPrevious->FNext = node->FNext;
  node->FNext->FPrevious = node->FPrevious;
  node->FNext = node;
  node->FPrevious = node;
}

template <typename Node>
void LinkAfter(Node* position, Node* node) {
  // The node's own links are set first, because the old successor is reachable only through
  // position->FNext, which is overwritten last.
  node->FNext = position->FNext;
  node->FPrevious = position;
  position->FNext->FPrevious = node;
  position->FNext = node;
}

// Frees every node of a list but its sentinel.
template <typename Node>
void FreeNodes(Node& sentinel) {
  while (sentinel.FNext != &sentinel) {
    Node* node = sentinel.FNext;
    Unlink(node);
    delete node;
  }
}

}  // namespace

// The lock is a semaphore of one unit and not a mutex, because HandOff passes it to another
// thread, which later releases it. A mutex would refuse a release by a thread that did not take
// it.
TPxaConditionMonitor::TPxaConditionMonitor() : FcsMutex(std::make_unique<TPxaSemaphore>(1, 1)) {}

TPxaConditionMonitor::~TPxaConditionMonitor() {
  FreeNodes<TpxaConditionNode>(FMasterNode);
  FreeNodes<TpxaConditionNode>(FFreenode);
}

void TPxaConditionMonitor::Enter() {
  HALYARD_ASSERT(FcsMutex != nullptr, "Monitor has no lock");
  FcsMutex->Wait(INFINITE);
}

void TPxaConditionMonitor::Leave() {
  HandOff();
}

// The caller must have entered the monitor. It returns with the monitor held again and the
// condition true, so the caller goes on as if it had never let go, and still owes a Leave.
bool TPxaConditionMonitor::WaitForCondition(const TRef<IPxaCondition>& condition) {
  if (condition->Condition()) return true;

  TpxaConditionNode* node;
  // Nodes are reused from the free list, and a new one is made only when that is empty.
  if (FFreenode.FNext != &FFreenode) {
    node = FFreenode.FNext;
    Unlink(node);
  } else {
    node = new TPxaConditionNodeData;
    ++FNodesAllocated;
  }
  node->SetCondition(condition);

  // Behind every waiter of the same or a higher priority.
  TpxaConditionNode* position = FMasterNode.FPrevious;
  // Searches from the tail. With priorities 5, 3, 1 waiting, a newcomer of 3 passes the 1 and
  // stops behind the old 3, giving 5, 3, 3, 1.
  while (!position->IsMaster() && position->IsLowerPriority(*condition))
    position = position->FPrevious;
  LinkAfter(position, node);

  // The node must be in the list before the lock is given up, or another thread could make the
  // condition true and find nobody to wake.
  HandOff();
  // The event is auto-reset and keeps a signal given before this thread gets here.
  condition->WaitForEvent();
  return true;
}

// Must be called with the monitor held. It wakes at most one thread, the first in priority order
// whose condition is true now, and releases the lock only if there is none.
void TPxaConditionMonitor::HandOff() {
  for (TpxaConditionNode* node = FMasterNode.FNext; !node->IsMaster(); node = node->FNext) {
    TRef<IPxaCondition> condition = node->GetCondition();
    if (!condition->Condition()) continue;
    // All work on the lists is finished before the signal, since the woken thread owns them from
    // then on. The local reference keeps the condition alive after the node lets go of it.
    Unlink(node);
    node->SetCondition(nullptr);
    LinkAfter(FFreenode.FPrevious, node);
    // The lock stays taken: it now belongs to the thread woken here.
    condition->SignalEvent();
    return;
  }
  FcsMutex->Release(1);
}

// ---------------------------------------------------------------------------------------------
// Linked list, queue and handler thread

void* TPxaSentinalNode::GetData() const {
  throw ELinkedListError("Should not happen on sentinal node");
}

void TPxaSentinalNode::SetData(void*) {
  throw ELinkedListError("Should not happen on sentinal node");
}

TPxaLinkedList::TPxaLinkedList() = default;

TPxaLinkedList::~TPxaLinkedList() {
  std::lock_guard<TCriticalSection> guard(FCritSec);
  // Only the nodes are freed; the items they carry are bare pointers that the list does not own.
  FreeNodes<TPxaLinkedListBaseNode>(FMasterNode);
  FreeNodes<TPxaLinkedListBaseNode>(FFreenode);
}

// Called with the list's lock held. Nodes are not freed while the list lives, so their number
// follows its longest length.
TPxaLinkedListBaseNode* TPxaLinkedList::NewNode() {
  if (FFreenode.FNext != &FFreenode) {
    TPxaLinkedListBaseNode* node = FFreenode.FNext;
    Unlink(node);
    return node;
  }
  ++FNodesAllocated;
  return new TPxaDataNode;
}

void TPxaLinkedList::RecycleNode(TPxaLinkedListBaseNode* node) {
  Unlink(node);
  // Cleared so that a spare node does not keep an old item's pointer.
  node->SetData(nullptr);
  LinkAfter<TPxaLinkedListBaseNode>(FFreenode.FPrevious, node);
}

bool TPxaLinkedList::Insert(bool atHead, void* data) {
  std::lock_guard<TCriticalSection> guard(FCritSec);
  TPxaLinkedListBaseNode* node = NewNode();
  node->SetData(data);
  // At the head the node goes right after the sentinel, at the tail right after the last node. In
  // an empty list both are the sentinel itself.
  LinkAfter<TPxaLinkedListBaseNode>(atHead ? &FMasterNode : FMasterNode.FPrevious, node);
  ++Fcount;
  // Signalled under the lock that guards the count, as the resets are, so the event cannot end up
  // contradicting Fcount.
  FNotEmpty.Signal();
  return true;
}

bool TPxaLinkedList::PutonHeadofList(void* data) {
  return Insert(true, data);
}
bool TPxaLinkedList::PutonTailofList(void* data) {
  return Insert(false, data);
}

bool TPxaLinkedList::Take(bool fromHead, void*& data, std::uint32_t timeout, TPxaEvent* interrupt) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout);
  std::uint32_t remaining = timeout;
  for (;;) {
    // The wait runs outside the lock, so producers are never held up by waiting readers.
    if (interrupt) {
      // The interrupt is index 0 and the list's event index 1. If both are ready the interrupt
      // wins, and false is returned though an item is waiting.
      if (interrupt->WaitforTwo(FNotEmpty, false, remaining) != WAIT_OBJECT_0 + 1) return false;
    } else if (FNotEmpty.Wait(remaining) != WAIT_OBJECT_0) {
      return false;
    }
    {
      std::lock_guard<TCriticalSection> guard(FCritSec);
      if (Fcount > 0) {
        TPxaLinkedListBaseNode* node = fromHead ? FMasterNode.FNext : FMasterNode.FPrevious;
        data = node->GetData();
        RecycleNode(node);
        if (--Fcount == 0) FNotEmpty.Reset();
        return true;
      }
    }
    // Another reader took the item this one was woken for; wait again for the rest of the time.
    if (timeout != INFINITE) {
      // Rounding up keeps the wait from ending early: 0.4 ms left becomes 1 ms, where rounding
      // down would give 0 and stop at once.
      auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      remaining = static_cast<std::uint32_t>(left);
    }
  }
}

bool TPxaLinkedList::GetFromHeadofList(void*& data, std::uint32_t timeout, TPxaEvent* interrupt) {
  return Take(true, data, timeout, interrupt);
}

bool TPxaLinkedList::GetFromTailofList(void*& data, std::uint32_t timeout, TPxaEvent* interrupt) {
  return Take(false, data, timeout, interrupt);
}

bool TPxaLinkedList::Remove(void* thisOne, const TPxaListEquals& equals, void*& data) {
  // An empty list returns at once; this call does not wait for items to arrive.
  if (FNotEmpty.Wait(0) != WAIT_OBJECT_0) return false;
  std::lock_guard<TCriticalSection> guard(FCritSec);
  bool removed = false;
  for (TPxaLinkedListBaseNode* node = FMasterNode.FNext; node != &FMasterNode; node = node->FNext) {
    // The comparison runs under the list's lock, from head to tail, so only the first match is
    // removed. Without a match `data` is left untouched.
    if (!equals(thisOne, node->GetData())) continue;
    data = node->GetData();
    --Fcount;
    RecycleNode(node);
    removed = true;
    // The loop must end here: the node now sits in the free list, and following its FNext would
    // never lead back to this list's sentinel.
    break;
  }
  if (Fcount == 0) FNotEmpty.Reset();
  return removed;
}

std::int32_t TPxaLinkedList::Count() {
  std::lock_guard<TCriticalSection> guard(FCritSec);
  // The number may be out of date as soon as the lock is released, so Take checks it again under
  // its own lock.
  return Fcount;
}

TPxaThread::TPxaThread(TRef<IPxaThreadHandler> handler, bool createSuspended)
    : TWaitableThread(createSuspended), FHandler(std::move(handler)) {}

TPxaThread* TPxaThread::CreateThread(TRef<IPxaThreadHandler> handler, bool createSuspended) {
  return NewThread<TPxaThread>(std::move(handler), createSuspended);
}

TPxaThread::~TPxaThread() {
  // Cleared first, so that the end of the thread does not call an event about an object already
  // being destroyed.
  SetOnTerminate(nullptr);
  // The handler runs on this object's thread, so the thread must be done before the handler
  // reference goes.
  if (Started() && !FreeOnTerminate() && CurrentThreadId() != ThreadID()) {
    Terminate();
    try {
      // An exception must not leave a destructor, as that would end the program; a failed wait is
      // therefore ignored.
      WaitFor();
    } catch (...) {
    }
  }
  FHandler = nullptr;
}

void TPxaThread::Execute() {
  HALYARD_ASSERT(FHandler != nullptr, "No thread handler assigned");
  // The handler receives this thread object, and the thread's work lasts as long as this call.
  // Destroying the object from another thread waits for it to return.
  FHandler->ExecuteInThread(*this);
}

}  // namespace halyard

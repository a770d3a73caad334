// A counted reference that threads read, make on first read and replace at once: the form of a
// value an object keeps, made from its other fields when first asked for.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "core/ebInterfaceBase.h"

namespace halyard {

// The slot holds one reference (or none) to an interfaced object. What it promises:
// - Who may write: any thread, at any time. Load, MakeOnce, LoadChanged and the assignments each
//   take the slot whole; a reader never meets an object freed by another thread's replacement,
//   since a replaced reference is dropped only after the slot is let go, and a reader counts the
//   object it loads before letting go (the slot's low bit is held for those few instructions).
// - The maker of MakeOnce may run on several threads that find the slot empty at once: each makes
//   its own, the first published is kept and answered to all, the others' copies are dropped. A
//   maker therefore has no effect but its result.
// - A maker that throws publishes nothing: the slot is left empty and the exception goes to the
//   caller; the next read makes it again. A change (LoadChanged) that throws empties the slot.
// - An object held here is never written through it by a reader: a value that has to change is
//   made anew (a copy, changed before it is published) in LoadChanged, which runs while the slot
//   is held, so a thread that loaded the old one goes on reading it unchanged and a thread that
//   loads after the change sees it.
template <class T>
class TAtomicRef {
 public:
  TAtomicRef() noexcept = default;
  TAtomicRef(const TAtomicRef&) = delete;
  TAtomicRef& operator=(const TAtomicRef&) = delete;
  ~TAtomicRef() {
    if (T* held = ToObject(FWord.load(std::memory_order_acquire))) held->_Release();
  }

  // The reference held, counted for the caller; null when there is none.
  TRef<T> Load() const {
    if (FWord.load(std::memory_order_acquire) == 0) return nullptr;
    const std::uintptr_t word = Hold();
    TRef<T> held(ToObject(word));
    FWord.store(word, std::memory_order_release);
    return held;
  }
  explicit operator bool() const noexcept {
    return (FWord.load(std::memory_order_acquire) & ~kHeld) != 0;
  }
  // Whether the slot holds `object` (compared by address; never counted or read through).
  bool Holds(const T* object) const noexcept {
    return ToObject(FWord.load(std::memory_order_acquire) & ~kHeld) == object;
  }

  TAtomicRef& operator=(TRef<T> value) {
    Exchange(value.release());
    return *this;
  }
  TAtomicRef& operator=(std::nullptr_t) {
    Exchange(nullptr);
    return *this;
  }

  // The reference held; when there is none, `make` (answering a TRef<T>, null for none) makes one
  // and it is published unless another thread published first, whose reference is answered.
  template <class TMake>
  TRef<T> MakeOnce(TMake&& make) {
    if (TRef<T> held = Load()) return held;
    TRef<T> made = make();
    if (!made || Replace(nullptr, made)) return made;
    return Load();
  }

  // The reference held, or the one `change` (called with the held object, or null, while the
  // slot is held: no other thread loads or replaces meanwhile) answers in its place; a null
  // answer keeps it. A change that throws leaves the slot empty, so that the next read makes the
  // value again from what it is made of. `change` is short and never touches this slot.
  template <class TChange>
  TRef<T> LoadChanged(TChange&& change) {
    const std::uintptr_t word = Hold();
    TRef<T> changed;
    try {
      changed = change(ToObject(word));
    } catch (...) {
      FWord.store(0, std::memory_order_release);
      if (T* old = ToObject(word)) old->_Release();
      throw;
    }
    if (!changed) {
      TRef<T> held(ToObject(word));
      FWord.store(word, std::memory_order_release);
      return held;
    }
    T* made = changed.get();
    made->_AddRef();
    FWord.store(ToWord(made), std::memory_order_release);
    if (T* old = ToObject(word)) old->_Release();
    return changed;
  }

 private:
  static constexpr std::uintptr_t kHeld = 1;
  static T* ToObject(std::uintptr_t word) noexcept { return reinterpret_cast<T*>(word & ~kHeld); }
  static std::uintptr_t ToWord(T* object) noexcept { return reinterpret_cast<std::uintptr_t>(object); }

  // Takes the slot's bit and answers the word it had (the bit clear); the caller lets it go by
  // storing a word without it.
  std::uintptr_t Hold() const noexcept {
    std::uintptr_t word = FWord.load(std::memory_order_relaxed);
    for (;;) {
      if (word & kHeld) {
        std::this_thread::yield();
        word = FWord.load(std::memory_order_relaxed);
        continue;
      }
      if (FWord.compare_exchange_weak(word, word | kHeld, std::memory_order_acquire,
                                      std::memory_order_relaxed))
        return word;
    }
  }
  // Puts `desired` in when the slot holds `expected` (null: when it is empty) and answers whether
  // it did; `desired` is dropped when it did not.
  bool Replace(const T* expected, TRef<T> desired) {
    const std::uintptr_t word = Hold();
    if (ToObject(word) != expected) {
      FWord.store(word, std::memory_order_release);
      return false;
    }
    FWord.store(ToWord(desired.release()), std::memory_order_release);
    if (T* old = ToObject(word)) old->_Release();
    return true;
  }
  void Exchange(T* object) {
    const std::uintptr_t word = Hold();
    FWord.store(ToWord(object), std::memory_order_release);
    if (T* old = ToObject(word)) old->_Release();
  }

  mutable std::atomic<std::uintptr_t> FWord{0};
};

}  // namespace halyard

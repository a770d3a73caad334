// A String field of the generated classes, which may hold its text alone until a String is asked
// for.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/ebInterfaceBase.h"
#include "ocl/IOCLStringGen.h"
#include "ocl/OCLText.h"

namespace halyard {

// A record read from a result holds tens of thousands of codes, units and dates, most of them
// never read as objects. A field set with SetText keeps the text in its one word (a short text in
// place, a longer one in a block shared with the same texts of the record) and makes the String
// the first time it is read, once, whichever thread reads first; from then on it holds that
// String, as a field set with a String does. A first read that fails (no memory for the String)
// leaves the field holding its text, and the block it may share with other fields its count; the
// next read tries again. A field is read and set as the TRef it stands for: null, or a String.
class TIsoStringField {
 public:
  TIsoStringField() noexcept = default;
  TIsoStringField(const TIsoStringField&) = delete;
  TIsoStringField& operator=(const TIsoStringField&) = delete;
  ~TIsoStringField() { Dispose(FWord.load(std::memory_order_relaxed)); }

  TIsoStringField& operator=(const TRef<IOCLString>& value) {
    Replace(reinterpret_cast<std::uintptr_t>(TRef<IOCLString>(value).release()));
    return *this;
  }
  TIsoStringField& operator=(std::nullptr_t) {
    Replace(0);
    return *this;
  }
  // A String of `text`, made when the field is first read.
  void SetText(std::string_view text) { Replace(Tagged(TOCLText(text).ReleaseWord())); }

  // The String (made now if the field holds its text alone), or null; the field keeps it.
  IOCLString* get() const {
    const std::uintptr_t word = FWord.load(std::memory_order_acquire);
    return IsText(word) ? Made() : reinterpret_cast<IOCLString*>(word);
  }
  operator TRef<IOCLString>() const { return TRef<IOCLString>(get()); }
  IOCLString* operator->() const { return get(); }
  explicit operator bool() const noexcept { return FWord.load(std::memory_order_acquire) != 0; }
  // Whether the field holds a text whose String is not made yet.
  bool HoldsTextAlone() const noexcept { return IsText(FWord.load(std::memory_order_acquire)); }

  friend bool operator==(const TIsoStringField& field, std::nullptr_t) noexcept { return !field; }

 private:
  // A text's word: a text in place has its low bit set; a block's address is tagged with bit 1
  // (a String's address has neither: it is aligned as its virtual table pointer is).
  static constexpr std::uintptr_t kBlockTag = 2;
  static bool IsText(std::uintptr_t word) noexcept { return (word & 3) != 0; }
  static std::uintptr_t Tagged(std::uintptr_t textWord) noexcept {
    return (textWord & 1) ? textWord : textWord | kBlockTag;
  }
  // The text of a word, which then holds it no more (its block's count goes with the text).
  static TOCLText TextOf(std::uintptr_t word) noexcept {
    return TOCLText::AdoptWord((word & 1) ? word : word & ~kBlockTag);
  }
  // A counted copy of a word's text: the word still holds its own.
  static TOCLText CopyOf(std::uintptr_t word) noexcept {
    TOCLText held = TextOf(word);
    TOCLText copy(held);
    held.ReleaseWord();
    return copy;
  }
  static void Dispose(std::uintptr_t word) noexcept;
  void Replace(std::uintptr_t word) noexcept;
  IOCLString* Made() const;

  mutable std::atomic<std::uintptr_t> FWord{0};
};

}  // namespace halyard

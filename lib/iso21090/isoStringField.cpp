// A String field that may hold its text alone until it is read.
#include "iso21090/isoStringField.h"

#include <mutex>
#include <utility>

#include "ocl/ebOCLString.h"

namespace halyard {

namespace {
// Held while a field's String is made and while a field holding a text is set: a text's block is
// given up only by the one who holds it. A String is made once in a field's life.
std::mutex& MakingLock() {
  static std::mutex lock;
  return lock;
}
}  // namespace

void TIsoStringField::Dispose(std::uintptr_t word) noexcept {
  if (word == 0) return;
  if (IsText(word)) {
    TextOf(word);  // released as the text goes
  } else {
    TRef<IOCLString>::Adopt(reinterpret_cast<IOCLString*>(word));
  }
}

void TIsoStringField::Replace(std::uintptr_t word) noexcept {
  std::uintptr_t old;
  if (IsText(FWord.load(std::memory_order_acquire))) {
    // A reader may be making the String of the text this replaces.
    std::lock_guard<std::mutex> lock(MakingLock());
    old = FWord.exchange(word, std::memory_order_acq_rel);
  } else {
    old = FWord.exchange(word, std::memory_order_acq_rel);
  }
  Dispose(old);
}

IOCLString* TIsoStringField::Made() const {
  std::lock_guard<std::mutex> lock(MakingLock());
  const std::uintptr_t word = FWord.load(std::memory_order_acquire);
  if (!IsText(word)) return reinterpret_cast<IOCLString*>(word);
  // The String takes a copy of the text, so that the field gives its word up only once the String
  // is made: should making it throw, the field and every field sharing its block are as they were.
  TRef<IOCLString> made(MakeRef<TOCLString>(CopyOf(word)).get());
  IOCLString* string = made.release();
  FWord.store(reinterpret_cast<std::uintptr_t>(string), std::memory_order_release);
  Dispose(word);
  return string;
}

}  // namespace halyard

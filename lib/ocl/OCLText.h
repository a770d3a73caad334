// The text a String value holds, in one word: up to seven bytes in place, a longer text in a
// counted block that is never written after it is made, so that Strings with the same text may
// share it. Setting a String's text gives it a new TOCLText; no other String changes.
//
// A patient's record repeats the same codes, units and dates over thousands of observations.
// While a TOCLTextSharing lives on a thread, the longer texts made there are looked up in its
// table first, and Strings of the same text share one block. The table holds its blocks only
// while it lives; a block lives as long as the last text that holds it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace halyard {

class TOCLText {
 public:
  // The most bytes held in place.
  static constexpr std::size_t kInPlace = sizeof(std::uintptr_t) - 1;

  TOCLText() noexcept = default;
  // The text, from the thread's sharing table when one is open and the text is longer than
  // kInPlace. Raises std::length_error for a text of 4 GiB or more.
  explicit TOCLText(std::string_view text);
  TOCLText(const TOCLText& other) noexcept : FBits(other.FBits) { Retain(); }
  TOCLText(TOCLText&& other) noexcept : FBits(other.FBits) { other.FBits = kEmpty; }
  TOCLText& operator=(const TOCLText& other) noexcept {
    TOCLText copy(other);
    Swap(copy);
    return *this;
  }
  TOCLText& operator=(TOCLText&& other) noexcept {
    TOCLText moved(std::move(other));
    Swap(moved);
    return *this;
  }
  ~TOCLText() { Release(); }

  std::string_view View() const noexcept {
    if (InPlace()) return {InPlaceChars(), static_cast<std::size_t>((FBits & 0xFF) >> 1)};
    const TBlock* block = Block();
    return {block->Chars(), block->Size};
  }
  std::size_t size() const noexcept { return View().size(); }
  bool empty() const noexcept { return size() == 0; }
  std::string Str() const { return std::string(View()); }
  // Whether the two hold one block (in-place texts never do).
  bool SharesBlockWith(const TOCLText& other) const noexcept {
    return !InPlace() && FBits == other.FBits;
  }

  void Swap(TOCLText& other) noexcept { std::swap(FBits, other.FBits); }

  // The text's one word handed over (this text is left empty), and a text taken back from such a
  // word: for a holder that keeps a text in a word of its own until it makes a String of it. A
  // word with its low bit set is a text in place; any other is a block's address, aligned as
  // ::operator new aligns.
  std::uintptr_t ReleaseWord() noexcept { return std::exchange(FBits, kEmpty); }
  static TOCLText AdoptWord(std::uintptr_t word) noexcept {
    TOCLText text;
    text.FBits = word;
    return text;
  }

 private:
  friend class TOCLTextSharing;

  struct TBlock {
    std::atomic<std::uint32_t> Count{1};
    std::uint32_t Size = 0;
    char* Chars() noexcept { return reinterpret_cast<char*>(this + 1); }
    const char* Chars() const noexcept { return reinterpret_cast<const char*>(this + 1); }
    std::string_view View() const noexcept { return {Chars(), Size}; }
  };
  static_assert(alignof(TBlock) >= 2, "the low bit tells a block from text in place");

  // In place: the low byte is (length << 1) | 1 and the bytes above it are the text, in the
  // order they lie in memory. A block: its address, whose low bit is 0.
  static constexpr std::uintptr_t kEmpty = 1;

  bool InPlace() const noexcept { return (FBits & 1) != 0; }
  const char* InPlaceChars() const noexcept { return reinterpret_cast<const char*>(&FBits) + InPlaceOffset(); }
  static constexpr std::size_t InPlaceOffset() noexcept;
  TBlock* Block() const noexcept { return reinterpret_cast<TBlock*>(FBits); }
  void Retain() const noexcept {
    if (!InPlace()) Block()->Count.fetch_add(1, std::memory_order_relaxed);
  }
  void Release() noexcept {
    if (!InPlace()) ReleaseBlock(Block());
  }
  static void ReleaseBlock(TBlock* block) noexcept {
    if (block->Count.fetch_sub(1, std::memory_order_acq_rel) == 1) Free(block);
  }
  static TBlock* NewBlock(std::string_view text);
  static void Free(TBlock* block) noexcept;

  std::uintptr_t FBits = kEmpty;
};

// The length byte is the word's low byte: the first byte in memory on a little-endian machine,
// the last on a big-endian one; the text takes the other seven.
constexpr std::size_t TOCLText::InPlaceOffset() noexcept {
  static_assert(sizeof(std::uintptr_t) == 8, "a text in place takes a 64-bit word");
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  return 0;
#else
  return 1;
#endif
}

// Opens a sharing table on this thread for the time of its life (a table opened inside another
// leaves the outer one in use).
class TOCLTextSharing {
 public:
  TOCLTextSharing();
  ~TOCLTextSharing();
  TOCLTextSharing(const TOCLTextSharing&) = delete;
  TOCLTextSharing& operator=(const TOCLTextSharing&) = delete;
  // The distinct texts the table holds.
  std::size_t Count() const { return FCount; }

 private:
  friend class TOCLText;
  // One place of the table: a block and the hash of its text, so that a look-up reads a block
  // only where the hashes agree and a growth reads none. No block: the place is free.
  struct TSlot {
    std::size_t Hash = 0;
    TOCLText::TBlock* Block = nullptr;
  };
  // The block of `text`, shared when the table has it, else made and kept (counted once for
  // the table).
  TOCLText::TBlock* Shared(std::string_view text);
  // The table's places twice as many (at least kFirstSlots), its blocks placed again by their
  // hashes.
  void Grow();
  static TOCLTextSharing*& Open();

  static constexpr std::size_t kFirstSlots = 256;
  // Open addressing with linear probing over a power of two of places, at most half of them
  // taken.
  std::vector<TSlot> FSlots;
  std::size_t FCount = 0;
  // False for a table opened inside another, which stays unused.
  bool FInUse = false;
};

}  // namespace halyard

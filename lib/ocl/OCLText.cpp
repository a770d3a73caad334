// Texts of String values: in place or in a shared block, and the sharing table of a record read.
#include "ocl/OCLText.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <new>
#include <stdexcept>

namespace halyard {

// Builds a String's text as one word. Short texts are packed into the word itself; longer ones go
// to a counted block, taken from the thread's open sharing table or made new by NewBlock. The
// table keeps one count of its own on each block and gives it back when destroyed, so a block
// outlives the table while a text still holds it.
TOCLText::TOCLText(std::string_view text) {
  if (text.size() <= kInPlace) {
    unsigned char word[sizeof(std::uintptr_t)] = {};
    std::memcpy(word + InPlaceOffset(), text.data(), text.size());
    const unsigned char length = static_cast<unsigned char>((text.size() << 1) | 1);
    // The low bit 1 marks a text in place: three bytes give (3 << 1) | 1 = 7, and View shifts that
    // back to 3.
    word[InPlaceOffset() == 0 ? sizeof word - 1 : 0] = length;
    std::memcpy(&FBits, word, sizeof word);
    return;
  }
  TOCLTextSharing* sharing = TOCLTextSharing::Open();
  FBits = reinterpret_cast<std::uintptr_t>(sharing ? sharing->Shared(text) : NewBlock(text));
}

TOCLText::TBlock* TOCLText::NewBlock(std::string_view text) {
  if (text.size() >= std::numeric_limits<std::uint32_t>::max())
    throw std::length_error("a String's text of 4 GiB or more");
  void* memory = ::operator new(sizeof(TBlock) + text.size());
  auto* block = new (memory) TBlock;
  block->Size = static_cast<std::uint32_t>(text.size());
  std::memcpy(block->Chars(), text.data(), text.size());
  return block;
}

void TOCLText::Free(TBlock* block) noexcept {
  block->~TBlock();
  ::operator delete(block);
}

TOCLTextSharing*& TOCLTextSharing::Open() {
  thread_local TOCLTextSharing* open = nullptr;
  return open;
}

TOCLTextSharing::TOCLTextSharing() {
  TOCLTextSharing*& open = Open();
  FInUse = open == nullptr;
  if (FInUse) open = this;
}

TOCLTextSharing::~TOCLTextSharing() {
  if (FInUse) Open() = nullptr;
  for (const TSlot& slot : FSlots)
    if (slot.Block) TOCLText::ReleaseBlock(slot.Block);  // the table's count
}

void TOCLTextSharing::Grow() {
  // Doubling from 256 keeps the size a power of two, which the mask needs. The 129th distinct text
  // would take more than half of 256 places, so it brings the table to 512.
  std::vector<TSlot> slots(std::max(kFirstSlots, 2 * FSlots.size()));
  const std::size_t mask = slots.size() - 1;
  for (const TSlot& slot : FSlots) {
    if (!slot.Block) continue;
    std::size_t at = slot.Hash & mask;
    while (slots[at].Block) at = (at + 1) & mask;
    slots[at] = slot;
  }
  FSlots.swap(slots);
}

TOCLText::TBlock* TOCLTextSharing::Shared(std::string_view text) {
  const std::size_t hash = std::hash<std::string_view>()(text);
  // Room for one more first, so that a failed growth leaves the table as it was and makes no
  // block.
  if (2 * (FCount + 1) > FSlots.size()) Grow();
  const std::size_t mask = FSlots.size() - 1;
  std::size_t at = hash & mask;
  // The probe ends at a free place, which exists because at most half are taken; that place then
  // receives the new block.
  for (; FSlots[at].Block; at = (at + 1) & mask) {
    TOCLText::TBlock* block = FSlots[at].Block;
    if (FSlots[at].Hash == hash && block->View() == text) {
      block->Count.fetch_add(1, std::memory_order_relaxed);
      return block;
    }
  }
  TOCLText::TBlock* block = TOCLText::NewBlock(text);
  FSlots[at] = {hash, block};
  ++FCount;
  block->Count.fetch_add(1, std::memory_order_relaxed);  // the table's and the new text's
  return block;
}

}  // namespace halyard

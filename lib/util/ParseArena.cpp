// Each piece of memory starts with a header naming the block set it was cut from (null for the
// heap). A block set counts the pieces still alive: it starts with a large bias while its scope
// is open, each free takes one off, and closing the scope takes off the bias less the pieces cut;
// whichever brings the count to zero returns the blocks. Pieces freed while the set lives are not
// reused, except list buffers freed on the parsing thread while its scope is open: a list that
// grows leaves its old buffer, which the next list of that size takes. A few of the largest
// blocks are kept for the next parse rather than returned: fresh memory from the system costs a
// page fault per page, as much as the parse itself for a large document read again and again (a
// message page shown, then the next). Under AddressSanitizer freed pieces are poisoned, so use
// after free is still reported (until a list buffer is taken again).
#include "util/ParseArena.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#define HALYARD_PARSE_ARENA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HALYARD_PARSE_ARENA_ASAN 1
#endif
#endif
#ifdef HALYARD_PARSE_ARENA_ASAN
#include <sanitizer/asan_interface.h>
#define PARSE_ARENA_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define PARSE_ARENA_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

namespace halyard {

namespace {
constexpr std::size_t kAlign = alignof(void*);
// List buffers up to this size are taken again once freed, while the parse runs.
constexpr std::size_t kLargestReused = 1024;
}  // namespace

struct TParseBlockSet {
  struct TBlock {
    TBlock* Next;
    std::size_t Size;
  };
  std::atomic<std::int64_t> Live{0};
  std::int64_t Cut = 0;
  char* Cursor = nullptr;
  char* End = nullptr;
  std::size_t NextBlockSize = 0;
  TBlock* Blocks = nullptr;
  // Freed list buffers by size in words, linked through their headers; the parsing thread's only.
  void* Reusable[kLargestReused / kAlign + 1] = {};
};

namespace {

// The models' types need no more than pointer alignment (ParseArena.h); the header keeps it.
struct THeader {
  TParseBlockSet* Arena;
#ifdef HALYARD_PARSE_ARENA_ASAN
  std::size_t Size;  // what to poison when the piece is freed
#endif
};

constexpr std::int64_t kOpenBias = std::int64_t(1) << 62;
// Blocks double from a size that keeps a small document small.
constexpr std::size_t kFirstBlock = std::size_t(4) << 10;
constexpr std::size_t kLargestBlock = std::size_t(1) << 20;
// Larger pieces (long lists of children) come from the heap: a block would mostly hold waste.
constexpr std::size_t kLargestPiece = std::size_t(16) << 10;

// Largest blocks kept between parses, at most this many (16 MB).
constexpr int kCachedBlocks = 16;

thread_local TParseBlockSet* tCurrent = nullptr;

// Frees counted on this thread and not yet taken off their block set (TParseArenaFreeBatch).
struct TFreeBatch {
  int Depth = 0;
  TParseBlockSet* Arena = nullptr;
  std::int64_t Count = 0;
};
thread_local TFreeBatch tFreeBatch;

// Free blocks of kLargestBlock bytes. Never destroyed: objects of a static document may be freed
// after static destructors have run.
struct TBlockCache {
  std::mutex Lock;
  int Count = 0;
  void* Blocks[kCachedBlocks];
};

TBlockCache& BlockCache() {
  static TBlockCache* const cache = new TBlockCache;
  return *cache;
}

void* NewBlock(std::size_t size) {
  if (size == kLargestBlock) {
    TBlockCache& cache = BlockCache();
    std::lock_guard<std::mutex> guard(cache.Lock);
    if (cache.Count > 0) return cache.Blocks[--cache.Count];
  }
  return ::operator new(size);
}

void FreeBlock(void* block, std::size_t size) noexcept {
  if (size == kLargestBlock) {
    TBlockCache& cache = BlockCache();
    std::lock_guard<std::mutex> guard(cache.Lock);
    if (cache.Count < kCachedBlocks) {
      cache.Blocks[cache.Count++] = block;
      return;
    }
  }
  ::operator delete(block);
}

std::size_t RoundUp(std::size_t size) {
  return (size + kAlign - 1) & ~(kAlign - 1);
}

void ReturnBlocks(TParseBlockSet* arena) noexcept {
  for (TParseBlockSet::TBlock* block = arena->Blocks; block != nullptr;) {
    TParseBlockSet::TBlock* next = block->Next;
    PARSE_ARENA_UNPOISON(block, block->Size);
    FreeBlock(block, block->Size);
    block = next;
  }
  delete arena;
}

// Takes `count` freed pieces off the set's count; the last returns the blocks.
void TakeOff(TParseBlockSet* arena, std::int64_t count) noexcept {
  if (arena->Live.fetch_sub(count, std::memory_order_acq_rel) == count) ReturnBlocks(arena);
}

void FlushFreeBatch() noexcept {
  TParseBlockSet* const arena = std::exchange(tFreeBatch.Arena, nullptr);
  const std::int64_t count = std::exchange(tFreeBatch.Count, 0);
  if (count != 0) TakeOff(arena, count);
}

void* CutPiece(TParseBlockSet& arena, std::size_t pieceSize) {
  if (static_cast<std::size_t>(arena.End - arena.Cursor) < pieceSize) {
    const std::size_t blockSize =
        std::max(arena.NextBlockSize, RoundUp(sizeof(TParseBlockSet::TBlock)) + pieceSize);
    if (arena.NextBlockSize < kLargestBlock) arena.NextBlockSize *= 2;
    auto* block = static_cast<TParseBlockSet::TBlock*>(NewBlock(blockSize));
    block->Next = arena.Blocks;
    block->Size = blockSize;
    arena.Blocks = block;
    arena.Cursor = reinterpret_cast<char*>(block) + RoundUp(sizeof(TParseBlockSet::TBlock));
    arena.End = reinterpret_cast<char*>(block) + blockSize;
  }
  void* piece = arena.Cursor;
  arena.Cursor += pieceSize;
  ++arena.Cut;
  return piece;
}

}  // namespace

void* ParseArenaAllocate(std::size_t size) {
  static_assert(sizeof(THeader) % kAlign == 0);
  TParseBlockSet* arena = tCurrent;
  THeader* header = nullptr;
  if (arena != nullptr && size <= kLargestPiece) {
    const std::size_t rounded = RoundUp(size);
    if (rounded <= kLargestReused && arena->Reusable[rounded / kAlign] != nullptr) {
      void*& head = arena->Reusable[rounded / kAlign];
      header = static_cast<THeader*>(head);
      PARSE_ARENA_UNPOISON(header, sizeof(THeader) + rounded);
      head = *reinterpret_cast<void**>(header);
      ++arena->Cut;
    } else {
      header = static_cast<THeader*>(CutPiece(*arena, sizeof(THeader) + rounded));
    }
  } else {
    if (size > static_cast<std::size_t>(-1) - sizeof(THeader)) throw std::bad_alloc();
    header = static_cast<THeader*>(::operator new(sizeof(THeader) + size));
    arena = nullptr;
  }
  header->Arena = arena;
#ifdef HALYARD_PARSE_ARENA_ASAN
  header->Size = size;
#endif
  return header + 1;
}

void ParseArenaFreeSized(void* memory, std::size_t size) noexcept {
  if (memory == nullptr) return;
  THeader* header = static_cast<THeader*>(memory) - 1;
  TParseBlockSet* arena = header->Arena;
  const std::size_t rounded = RoundUp(size);
  // Only the thread whose scope is open touches the lists; the open scope's bias keeps the
  // count above zero.
  if (arena == nullptr || arena != tCurrent || rounded > kLargestReused) {
    ParseArenaFree(memory);
    return;
  }
  void*& head = arena->Reusable[rounded / kAlign];
  *reinterpret_cast<void**>(header) = head;
  head = header;
#ifdef HALYARD_PARSE_ARENA_ASAN
  ASAN_POISON_MEMORY_REGION(header, sizeof(THeader) + rounded);
#endif
  arena->Live.fetch_sub(1, std::memory_order_acq_rel);
}

void ParseArenaFree(void* memory) noexcept {
  if (memory == nullptr) return;
  THeader* header = static_cast<THeader*>(memory) - 1;
  TParseBlockSet* arena = header->Arena;
  if (arena == nullptr) {
    ::operator delete(header);
    return;
  }
#ifdef HALYARD_PARSE_ARENA_ASAN
  ASAN_POISON_MEMORY_REGION(header, sizeof(THeader) + RoundUp(header->Size));
#endif
  if (tFreeBatch.Depth > 0) {
    if (arena != tFreeBatch.Arena) {
      FlushFreeBatch();
      tFreeBatch.Arena = arena;
    }
    ++tFreeBatch.Count;
    return;
  }
  TakeOff(arena, 1);
}

TParseArenaFreeBatch::TParseArenaFreeBatch() noexcept { ++tFreeBatch.Depth; }

TParseArenaFreeBatch::~TParseArenaFreeBatch() {
  if (--tFreeBatch.Depth == 0) FlushFreeBatch();
}

TParseArena::TParseArena() : FArena(new TParseBlockSet), FPrevious(tCurrent) {
  FArena->Live.store(kOpenBias, std::memory_order_relaxed);
  FArena->NextBlockSize = kFirstBlock;
  tCurrent = FArena;
}

TParseArena::~TParseArena() {
  tCurrent = FPrevious;
  const std::int64_t change = FArena->Cut - kOpenBias;
  if (FArena->Live.fetch_add(change, std::memory_order_acq_rel) + change == 0) ReturnBlocks(FArena);
}

}  // namespace halyard

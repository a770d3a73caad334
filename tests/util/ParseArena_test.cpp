#include "util/ParseArena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace halyard {
namespace {

struct TNode : TParseArenaObject {
  explicit TNode(int value) : Value(value) {}
  virtual ~TNode() = default;
  int Value;
  std::vector<int, TParseArenaAllocator<int>> Items;
};

struct alignas(64) TWideNode : TNode {
  TWideNode() : TNode(64) {}
  std::uint8_t Wide[64] = {};
};

// Pieces of every size class, inside nested scopes and outside any, hold their bytes, keep pointer
// alignment, and are freed in any order.
TEST(ParseArena, PiecesHoldTheirBytesInAndOutOfScopes) {
  struct Case {
    const char* Name;
    int Scopes;  // open scopes while allocating
    std::size_t Size;
  };
  const Case cases[] = {
      {"outside, small", 0, 1},         {"outside, large", 0, 100000},
      {"one scope, empty", 1, 0},       {"one scope, small", 1, 24},
      {"one scope, odd", 1, 13},        {"one scope, a block's worth", 1, 5000},
      {"one scope, largest cut", 1, 16 << 10}, {"one scope, from the heap", 1, (16 << 10) + 1},
      {"nested scopes", 2, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<void*> pieces;
    {
      std::unique_ptr<TParseArena> outer = c.Scopes > 0 ? std::make_unique<TParseArena>() : nullptr;
      std::unique_ptr<TParseArena> inner = c.Scopes > 1 ? std::make_unique<TParseArena>() : nullptr;
      for (int i = 0; i < 300; ++i) {
        void* piece = ParseArenaAllocate(c.Size);
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(piece) % alignof(void*), 0u);
        std::memset(piece, i & 0xFF, c.Size);
        pieces.push_back(piece);
      }
      // Half freed while the scopes are open, the rest after they closed.
      for (std::size_t i = 0; i < pieces.size(); i += 2) ParseArenaFree(pieces[i]);
    }
    for (std::size_t i = 1; i < pieces.size(); i += 2) {
      const auto* bytes = static_cast<const std::uint8_t*>(pieces[i]);
      for (std::size_t b = 0; b < c.Size; ++b)
        ASSERT_EQ(bytes[b], static_cast<std::uint8_t>(i & 0xFF)) << "piece " << i << " byte " << b;
      ParseArenaFree(pieces[i]);
    }
  }
  ParseArenaFree(nullptr);
}

// Objects made in a scope outlive it, grow their lists outside it and are freed on other threads;
// over-aligned classes keep their alignment.
TEST(ParseArena, ObjectsOutliveTheirScopeAndMoveBetweenThreads) {
  std::vector<std::unique_ptr<TNode>> nodes;
  {
    TParseArena arena;
    for (int i = 0; i < 2000; ++i) {
      nodes.push_back(std::make_unique<TNode>(i));
      nodes.back()->Items.assign(static_cast<std::size_t>(i % 7), i);
    }
    nodes.push_back(std::make_unique<TWideNode>());
  }
  for (auto& node : nodes) node->Items.push_back(-1);  // regrowth outside the scope
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(nodes.back().get()) % 64, 0u);
  EXPECT_EQ(nodes.back()->Value, 64);

  std::vector<std::unique_ptr<TNode>> moved(std::make_move_iterator(nodes.begin() + 1000),
                                            std::make_move_iterator(nodes.end()));
  nodes.resize(1000);
  std::thread other([&moved] {
    for (std::size_t i = 0; i + 1 < moved.size(); ++i) {
      const int value = static_cast<int>(i) + 1000;
      ASSERT_EQ(moved[i]->Value, value);
      ASSERT_EQ(moved[i]->Items.size(), static_cast<std::size_t>(value % 7) + 1);
    }
    moved.clear();
  });
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    ASSERT_EQ(nodes[i]->Value, static_cast<int>(i));
    ASSERT_EQ(nodes[i]->Items.back(), -1);
  }
  nodes.clear();
  other.join();
}

// A list buffer freed by the parsing thread while its scope is open is taken by the next list of
// that size; one freed elsewhere, or after the scope, is not.
TEST(ParseArena, FreedListBuffersAreTakenAgainOnlyByTheirOpenParse) {
  std::vector<void*> kept;
  auto allocate = [&kept](std::size_t size) { return kept.emplace_back(ParseArenaAllocate(size)); };
  {
    TParseArena arena;
    void* first = ParseArenaAllocate(32);
    ParseArenaFreeSized(first, 32);
    EXPECT_NE(allocate(40), first) << "taken by another size";
    void* again = ParseArenaAllocate(32);
    EXPECT_EQ(again, first);
    void* fresh = ParseArenaAllocate(32);
    EXPECT_NE(fresh, first);

    std::thread([fresh] { ParseArenaFreeSized(fresh, 32); }).join();
    EXPECT_NE(allocate(32), fresh) << "freed by another thread";
    {
      TParseArena nested;
      ParseArenaFreeSized(again, 32);  // the outer parse's piece: not the nested one's to take
      EXPECT_NE(allocate(32), again) << "taken by a nested parse";
    }
    EXPECT_NE(allocate(32), again) << "taken after a nested parse freed it";

    std::vector<int, TParseArenaAllocator<int>> list;
    for (int i = 0; i < 100; ++i) list.push_back(i);
    std::vector<int, TParseArenaAllocator<int>> next(list.begin(), list.begin() + 64);
    EXPECT_EQ(next.back(), 63);
    EXPECT_EQ(list.back(), 99);
  }
  for (void* piece : kept) ParseArenaFree(piece);
}

// Pieces freed inside nested free batches, alternating between two block sets and the heap and
// between open and closed scopes, are taken off together: the pieces still alive keep their
// bytes while a later parse cuts and fills new blocks, and each set goes back at the end (the
// sanitizer builds report a set returned early or never).
TEST(ParseArena, FreeBatchesTakeFreedPiecesOffTogether) {
  constexpr std::size_t kSize = 200;
  constexpr int kCount = 3000;  // several blocks per set
  auto cut = [](std::vector<void*>& pieces, int mark) {
    for (int i = 0; i < kCount; ++i) {
      void* piece = ParseArenaAllocate(kSize);
      std::memset(piece, (mark + i) & 0xFF, kSize);
      pieces.push_back(piece);
    }
  };
  auto intact = [](const std::vector<void*>& pieces, int mark, std::size_t from,
                   std::size_t step = 2) {
    for (std::size_t i = from; i < pieces.size(); i += step) {
      const auto* bytes = static_cast<const std::uint8_t*>(pieces[i]);
      for (std::size_t b = 0; b < kSize; ++b)
        if (bytes[b] != static_cast<std::uint8_t>((mark + static_cast<int>(i)) & 0xFF))
          return false;
    }
    return true;
  };
  std::vector<void*> closed;  // its scope closes before the batch
  std::vector<void*> open;    // its scope is open during the batch
  {
    TParseArena arena;
    cut(closed, 1);
  }
  TParseArena openArena;
  cut(open, 2);
  void* heap = ParseArenaAllocate(100000);
  {
    TParseArenaFreeBatch outer;
    for (std::size_t i = 0; i < closed.size(); i += 2) {
      TParseArenaFreeBatch inner;
      ParseArenaFree(closed[i]);
      ParseArenaFree(open[i]);
    }
    ParseArenaFree(heap);
    std::vector<void*> later;
    {
      TParseArena next;
      cut(later, 3);
    }
    EXPECT_TRUE(intact(closed, 1, 1));
    EXPECT_TRUE(intact(open, 2, 1));
    EXPECT_TRUE(intact(later, 3, 0));
    for (void* piece : later) ParseArenaFree(piece);
  }
  EXPECT_TRUE(intact(closed, 1, 1));
  {
    TParseArenaFreeBatch batch;
    for (std::size_t i = 1; i < closed.size(); i += 2) ParseArenaFree(closed[i]);
    std::thread([&open] {
      TParseArenaFreeBatch other;
      for (std::size_t i = 1; i < open.size(); i += 4) ParseArenaFree(open[i]);
    }).join();
  }
  EXPECT_TRUE(intact(open, 2, 3, 4)) << "pieces freed on another thread";
  for (std::size_t i = 3; i < open.size(); i += 4) ParseArenaFree(open[i]);
}

}  // namespace
}  // namespace halyard

// TebMapRoot: the maps of message structures kept by message name, the current map, and the data
// tree that validating a message's segment names builds, queried by location path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "hl7/structures/HL7MapNodes.h"

namespace halyard {

class TStringList;

// Templates and maps nest at most this many levels; deeper ones raise "Structure nested too
// deeply".
inline constexpr std::int32_t kMaxMapDepth = 64;

// A caller's name for a position it asks again and again, such as a cursor's read at its
// indexes: the caller gives each key exactly one position text, and the answer that text had on
// a data tree is then found by the key alone.
struct THL7PositionKey {
  std::int32_t Form = 0;         // the caller's form of position
  std::int32_t Indexes[4] = {};  // the indexes that complete the form
  bool operator==(const THL7PositionKey&) const = default;
};

class TebMapRoot {
 public:
  TebMapRoot();
  ~TebMapRoot();
  TebMapRoot(const TebMapRoot&) = delete;
  TebMapRoot& operator=(const TebMapRoot&) = delete;

  // Adds a rule under the rule reached from the map root through `parents` (comma text of
  // names, each step the last child of that name); the map root is made on first use.
  void AddMapNode(const std::string& parents, const std::string& segmentName, bool canRepeat,
                  bool optional);
  void AddMapNode(const std::vector<std::string>& parents, const std::string& segmentName,
                  bool canRepeat, bool optional);
  // Reads template lines into a new current map; with `addToCache` it is also kept under
  // `messageName`.
  void WriteMap(const std::string& messageName, const TStringList& map, bool addToCache);

  // The name of the current map.
  const std::string& MessageName() const { return FMessageName; }
  // Selects the cached map of that name (letter case ignored); "Unknown Message: %s" when none.
  void SetMessageName(const std::string& messageName);
  bool MessageinCache(std::string_view messageName) const;
  // Whether the current map belongs to the cache.
  bool MapinCache() const { return FMapinCache; }
  void AddCurrentMessagetoCache(const std::string& messageName);
  // Frees every cached map but the current one.
  void ClearCache();
  // Empties the data tree and drops the current map.
  void ClearMap();
  // A new, empty current map (used by the template reader).
  TebMapNode* NewMap();

  // The current map's root rule, or null.
  TebMapNode* MapRoot() const { return FMapRoot; }

  // Builds the data tree for the segment names in message order; raises the map exceptions for
  // a message that does not fit. The entries made before an exception stay.
  void ParseList(const std::vector<std::string>& input);
  void ParseList(const TStringList& input);
  void ParseList(const std::string* names, std::size_t count);
  // The current data tree; ParseList and ClearData put another in its place (ask again after
  // them).
  TebSegmentNode& ParsedData() { return *FData; }
  void ClearData();

  // Location paths: comma-separated steps NAME=k from the data root ("=0" when left out).
  std::int32_t HL7SegmentIndex(const std::string& position);
  std::int32_t HL7SegmentIndex(TStringList& location);
  std::int32_t HL7SegmentCount(const std::string& position);
  std::int32_t HL7SegmentCount(TStringList& location);
  // As the text forms, for the position named by `key`: `position()` makes its text when the
  // answer for the key is not kept with the current data tree.
  template <class MakePosition>
  std::int32_t HL7SegmentIndex(const THL7PositionKey& key, MakePosition&& position);
  template <class MakePosition>
  std::int32_t HL7SegmentCount(const THL7PositionKey& key, MakePosition&& position);
  // The entry for one path step: the (k+1)-th child of `parent` named `name`, or null.
  TebSegmentNode* HL7SegmentNode(TebSegmentNode* parent, const std::string& name,
                                 const std::string& indexText);

 private:
  struct TCachedMap {
    std::string Key;  // upper-cased message name
    std::unique_ptr<TebMapNode> Map;
  };

  // Answers by position key in a table of open slots, searched from the key's hash.
  class TKeyedAnswers {
   public:
    const std::int32_t* Find(const THL7PositionKey& key) const;
    // Up to the answer limit; a table half full doubles.
    void Keep(const THL7PositionKey& key, std::int32_t answer);
    void Clear();

   private:
    struct TSlot {
      THL7PositionKey Key;
      std::int32_t Answer = 0;
      bool Used = false;
    };
    std::size_t SlotOf(const THL7PositionKey& key) const;
    std::vector<TSlot> FSlots;
    std::size_t FMask = 0;  // FSlots.size() - 1, a power of two less one
    std::size_t FCount = 0;
  };
  // The answers a data tree gave to positions, kept while the tree stays as it is (a cursor
  // asks the same positions of every message of a shape).
  struct TTreeAnswers {
    std::unordered_map<std::string, std::int32_t> Indexes;
    std::unordered_map<std::string, std::int32_t> Counts;
    TKeyedAnswers KeyedIndexes;
    TKeyedAnswers KeyedCounts;
  };
  // A data tree built from a complete list of names against a map, kept for the next list of
  // the same names (a batch holds few shapes of message, and a handler selects each again).
  struct TKeptTree {
    const TebMapNode* Map = nullptr;
    std::vector<std::string> Names;
    std::unique_ptr<TebSegmentNode> Data;
    std::unique_ptr<TTreeAnswers> Answers;
    std::uint64_t Kept = 0;  // FKeptClock when kept
  };
  // One step of the last plain position walked: where its text ends, and the entry it reached.
  struct TWalkedStep {
    std::size_t End;
    TebSegmentNode* Node;
  };

  TCachedMap* CacheEntry(std::string_view messageName);
  void DropCurrentMap();
  // Whether the current data tree is the complete tree of `names` on the current map.
  bool DataIsTreeOf(const std::string* names, std::size_t count) const;
  // Makes a kept tree of `names` on the current map the current data tree; false when none.
  bool TakeKeptTree(const std::string* names, std::size_t count);
  // Frees the kept trees (a map they follow is changed or freed).
  void ForgetKeptTrees();
  static void ForgetAnswers(TTreeAnswers& answers);
  // The answer kept for `key`, else `answer()`, kept.
  template <class Answer>
  static std::int32_t KeptAnswer(TKeyedAnswers& answers, const THL7PositionKey& key,
                                 Answer&& answer);
  static void KeepAnswer(std::unordered_map<std::string, std::int32_t>& answers,
                         const std::string& position, std::int32_t answer);
  // Sets `reached` to the entry a plain position reaches (null when a step finds nothing), the
  // steps it shares with the last position walked taken from that walk; false, and nothing
  // walked, for a position with quotes.
  bool WalkPlainSteps(std::string_view position, TebSegmentNode*& reached);
  // HL7SegmentCount without the kept answers.
  std::int32_t CountAt(const std::string& position);
  TebSegmentNode* WalkTo(const TStringList& location, std::int32_t steps);
  // One step "NAME=k" (k 0 when left out or not a number) from `node`; null when it names nothing.
  static TebSegmentNode* StepInto(TebSegmentNode* node, std::string_view step);

  std::unique_ptr<TebSegmentNode> FData;
  // FData's names and map while it is a complete tree (FDataComplete).
  bool FDataComplete = false;
  const TebMapNode* FDataMap = nullptr;
  std::vector<std::string> FDataNames;
  std::unique_ptr<TTreeAnswers> FAnswers;  // of FData as it is
  std::vector<TKeptTree> FKeptTrees;
  std::uint64_t FKeptClock = 0;
  // An emptied root and answers for the next data tree, so that keeping trees does not
  // allocate.
  std::unique_ptr<TebSegmentNode> FSpareRoot;
  std::unique_ptr<TTreeAnswers> FSpareAnswers;
  std::string FWalkedText;
  std::vector<TWalkedStep> FWalkedSteps;
  // Entries of earlier data trees, reused by the next one.
  TParseNodePool FEntryPool;
  TebMapNode* FMapRoot = nullptr;
  std::unique_ptr<TebMapNode> FOwnMap;  // the current map while it is not cached
  TebSegmentNode* FActiveNode = nullptr;
  std::vector<TCachedMap> FMapCache;
  bool FMapinCache = false;
  std::string FMessageName;
};

// A cursor's reads ask for one key after another: the search is inline, so that the key is
// hashed where it is made. The form is mixed; the indexes are added in, so that the keys of a
// cursor stepping through one index (the observations of an order) take neighbouring slots.
inline std::size_t TebMapRoot::TKeyedAnswers::SlotOf(const THL7PositionKey& key) const {
  std::uint64_t hash = (static_cast<std::uint32_t>(key.Form) + 1) * 0x9E3779B97F4A7C15ull;
  hash ^= hash >> 32;
  hash += static_cast<std::uint64_t>(static_cast<std::uint32_t>(key.Indexes[0])) * 131 +
          static_cast<std::uint64_t>(static_cast<std::uint32_t>(key.Indexes[1])) * 37 +
          static_cast<std::uint32_t>(key.Indexes[2]) +
          static_cast<std::uint64_t>(static_cast<std::uint32_t>(key.Indexes[3])) * 11;
  return static_cast<std::size_t>(hash) & FMask;
}

inline const std::int32_t* TebMapRoot::TKeyedAnswers::Find(const THL7PositionKey& key) const {
  if (FCount == 0) return nullptr;
  for (std::size_t at = SlotOf(key);; at = (at + 1) & FMask) {
    const TSlot& slot = FSlots[at];
    if (!slot.Used) return nullptr;
    if (slot.Key == key) return &slot.Answer;
  }
}

template <class Answer>
std::int32_t TebMapRoot::KeptAnswer(TKeyedAnswers& answers, const THL7PositionKey& key,
                                    Answer&& answer) {
  if (const std::int32_t* kept = answers.Find(key)) return *kept;
  const std::int32_t value = answer();
  answers.Keep(key, value);
  return value;
}

template <class MakePosition>
std::int32_t TebMapRoot::HL7SegmentIndex(const THL7PositionKey& key, MakePosition&& position) {
  return KeptAnswer(FAnswers->KeyedIndexes, key, [&] { return HL7SegmentIndex(position()); });
}

template <class MakePosition>
std::int32_t TebMapRoot::HL7SegmentCount(const THL7PositionKey& key, MakePosition&& position) {
  return KeptAnswer(FAnswers->KeyedCounts, key, [&] { return HL7SegmentCount(position()); });
}

}  // namespace halyard

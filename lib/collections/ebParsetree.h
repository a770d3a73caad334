// The generic parse-tree node: a named node that owns its children in order and finds them by
// name. The structure maps and their data trees build on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "collections/TreeSink.h"

namespace halyard {

class TebParseNode;

// Emptied nodes kept for reuse, so that a tree rebuilt again and again does not allocate anew.
// The nodes are linked through themselves, so that keeping one asks for no memory: a tree is
// emptied into the pool whole whatever memory is left. Take hands out the node put in last, or
// the first of the nodes ClearInto put in together (they go in as the tree was built).
class TParseNodePool {
 public:
  TParseNodePool() = default;
  TParseNodePool(const TParseNodePool&) = delete;
  TParseNodePool& operator=(const TParseNodePool&) = delete;
  ~TParseNodePool() { clear(); }

  bool empty() const { return FHead == nullptr; }
  std::size_t size() const { return FSize; }
  // The node Take hands out next; null when empty.
  TebParseNode* front() const { return FHead; }
  // Keeps `node`, which has no children, to be handed out next.
  void Put(std::unique_ptr<TebParseNode> node) noexcept;
  // The next node, taken out of the pool; null when empty.
  std::unique_ptr<TebParseNode> Take() noexcept;
  // Frees every node kept.
  void clear() noexcept;

 private:
  friend class TebParseNode;
  TebParseNode* FHead = nullptr;
  std::size_t FSize = 0;
};

// A short name packed into one integer, so that names can be compared with one instruction:
// names of up to eight bytes without a NUL byte pack one to one; any other name (and the name
// whose bytes are all 0xFF) gets kLongNameKey and is compared as text.
inline constexpr std::uint64_t kLongNameKey = ~std::uint64_t{0};
inline std::uint64_t PackedNameKey(std::string_view name) {
  if (name.size() > 8) return kLongNameKey;
  std::uint64_t key = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto byte = static_cast<unsigned char>(name[i]);
    if (byte == 0) return kLongNameKey;
    key |= std::uint64_t{byte} << (8 * i);
  }
  return key;
}

// A named tree node. Children are kept in order under the name they had when added; an entry may
// be empty after SetChild padded the list. Lookups by name stay cheap for nodes with many
// children (a name index is kept once a node has more than a few children).
class TebParseNode {
 public:
  TebParseNode(TebParseNode* parentNode, std::string nodeName);
  TebParseNode(const TebParseNode&) = delete;
  TebParseNode& operator=(const TebParseNode&) = delete;
  virtual ~TebParseNode();

  // Frees every child, sets Tag to -1 and the name to empty; the parent stays.
  void Clear();
  // As Clear, but the freed children (and theirs) go to `pool` emptied, with their child lists'
  // room kept, while it holds fewer than `poolLimit` nodes; the rest are freed. Asks for memory
  // only before anything changes: when that fails the tree is left whole.
  void ClearInto(TParseNodePool& pool, std::size_t poolLimit);

  int Count() const { return static_cast<int>(FItems.size()); }
  bool isLeaf() const { return FItems.empty(); }
  bool isNode() const { return !FItems.empty(); }

  // Index of the last child whose name equals `value` exactly; -1 when none.
  int indexof(std::string_view value) const;
  // Number of children named `value` exactly.
  int CountNamed(std::string_view value) const;
  // The (occurrence+1)-th child named `value` exactly, in child order; null when there are fewer.
  TebParseNode* NthChildNamed(std::string_view value, int occurrence) const;

  // This node's index among its parent's children; -1 without a parent.
  int ParentIndex() const;

  // Appends `node` under its name and takes ownership; returns it.
  TebParseNode* AddChild(std::unique_ptr<TebParseNode> node);
  // The child at `index` (not owned by the caller).
  TebParseNode* GetChild(int index) const;
  // Stores `node` under its name at `index`, padding the list with empty entries up to it; a
  // child already there is freed.
  void SetChild(int index, std::unique_ptr<TebParseNode> node);
  // The child found by indexof, or null.
  TebParseNode* ChildByName(std::string_view name) const;
  // Name under which the child at `index` was stored.
  const std::string& ChildName(int index) const;
  TebParseNode* LastChild() const { return FItems.empty() ? nullptr : FItems.back().node.get(); }
  // The child at `index`, which the caller knows to be in range; null for a padding entry.
  TebParseNode* ChildAt(int index) const { return FItems[index].node.get(); }
  // indexof for a name whose PackedNameKey is `key`.
  int IndexOfKey(std::uint64_t key, std::string_view value) const;

  // Adds this node's display text as a child of `origin`, then its children under it, depth
  // first.
  void WritetoTreelist(ITreeSink& treeNodes, ITreeSink::THandle origin) const;

  const std::string& NodeName() const { return FNodeName; }
  // NodeName packed (see PackedNameKey).
  std::uint64_t NodeNameKey() const { return FNodeNameKey; }
  virtual void SetNodeName(std::string value);
  // The text a tree view shows for the node.
  virtual std::string DisplayText() const;

  std::int32_t Tag() const { return FTag; }
  void SetTag(std::int32_t value) { FTag = value; }
  TebParseNode* ParentNode() const { return F_ParentNode; }

 protected:
  // Appends the next node of `pool` (not empty) as a new child-less child named `nodeName`,
  // whose PackedNameKey is `nameKey`, with Tag -1; returns it.
  TebParseNode* AddPooledChild(TParseNodePool& pool, std::string_view nodeName,
                               std::uint64_t nameKey);

 private:
  // A child and the key of the name it is listed under. That name is the child's own name until
  // the child is renamed or cleared; then the entry keeps the old name in `keptName`.
  struct TEntry {
    std::unique_ptr<TebParseNode> node;
    std::uint64_t key = 0;
    std::unique_ptr<std::string> keptName;
  };
  using TNameIndex = std::unordered_map<std::string, std::vector<int>>;

  static const std::string& EntryName(const TEntry& entry);
  // Whether the entry is listed under `value`, whose PackedNameKey is `key`: short names compare
  // as keys alone.
  static bool EntryNamed(const TEntry& entry, std::uint64_t key, std::string_view value) {
    return entry.key == key && (key != kLongNameKey || EntryName(entry) == value);
  }
  // Before this node's name changes: the entry listing it keeps the current name.
  void KeepNameInHolder();
  const std::vector<int>* IndexesNamed(std::string_view value) const;
  void IndexEntry(int index);
  void UnindexEntry(int index);
  void BuildNameIndex();

  std::vector<TEntry> FItems;
  // Child indexes by name, ascending; made once the node has more than kIndexThreshold children.
  std::unique_ptr<TNameIndex> FNameIndex;
  std::string FNodeName;
  std::uint64_t FNodeNameKey;
  std::int32_t FTag = -1;
  TebParseNode* F_ParentNode;
  // The node whose child list holds this node (not always F_ParentNode), or null.
  TebParseNode* FHolder = nullptr;
  // While the node waits its turn to be freed, or is kept in a pool, the next one.
  TebParseNode* FNextFree = nullptr;
  friend class TParseNodePool;
};

}  // namespace halyard

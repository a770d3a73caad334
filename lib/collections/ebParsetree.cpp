// The generic parse-tree node.
#include "collections/ebParsetree.h"

#include <algorithm>
#include <utility>

#include "core/Exception.h"
#include "core/FreeInTurn.h"

namespace halyard {

namespace {

// Below this many children a scan is as quick as a hash lookup and costs no memory.
constexpr std::size_t kIndexThreshold = 32;

constexpr const char* kNoSuchChild = "TebParseNode: Accessing no existant child";

}  // namespace

TebParseNode::TebParseNode(TebParseNode* parentNode, std::string nodeName)
    : FNodeName(std::move(nodeName)),
      FNodeNameKey(PackedNameKey(FNodeName)),
      F_ParentNode(parentNode) {}

TebParseNode::~TebParseNode() {
  // Children are freed in turn: no chain of nodes can exhaust the stack, and nothing is asked of
  // the allocator, so a tree is freed whole when memory has run out too.
  FreeSubtreesInTurn(*this, &TebParseNode::FNextFree, [](TebParseNode& node, auto& put) {
    for (TEntry& entry : node.FItems) put(entry.node.release());
    node.FItems.clear();
    node.FNameIndex.reset();
  });
}

void TebParseNode::Clear() {
  // The holder keeps the name first: that is the one step that asks for memory.
  KeepNameInHolder();
  FItems.clear();
  FNameIndex.reset();
  FTag = -1;
  FNodeName.clear();
  FNodeNameKey = PackedNameKey(FNodeName);
}

void TebParseNode::ClearInto(TParseNodePool& pool, std::size_t poolLimit) {
  // Depth first in child order, which is the order a tree is built in: the pool hands the nodes
  // out in that order again, so that a like tree gets each node back in its old place (its name
  // already set, room for as many children). The walk climbs back through each node's holder,
  // the index of the next child to visit kept in the node's tag, so that no chain of nodes can
  // exhaust the stack. The nodes kept are linked through themselves and the rest freed in turn:
  // past the holder's note of this node's name, nothing here asks for memory.
  KeepNameInHolder();
  const std::size_t room = poolLimit > pool.FSize ? poolLimit - pool.FSize : 0;
  TebParseNode* kept = nullptr;
  TebParseNode** keptEnd = &kept;
  std::size_t keptCount = 0;
  TebParseNode* node = this;
  FTag = 0;
  for (;;) {
    if (static_cast<std::size_t>(node->FTag) < node->FItems.size()) {
      TEntry& entry = node->FItems[static_cast<std::size_t>(node->FTag++)];
      if (!entry.node) continue;
      if (keptCount == room) {
        entry.node.reset();
        continue;
      }
      TebParseNode* child = entry.node.release();
      child->FNextFree = nullptr;
      *keptEnd = child;
      keptEnd = &child->FNextFree;
      ++keptCount;
      child->FTag = 0;
      node = child;
      continue;
    }
    if (node == this) break;
    TebParseNode* holder = node->FHolder;
    node->FHolder = nullptr;
    node->FItems.clear();
    node->FNameIndex.reset();
    node = holder;
  }
  *keptEnd = pool.FHead;
  pool.FHead = kept;
  pool.FSize += keptCount;
  Clear();
}

void TParseNodePool::Put(std::unique_ptr<TebParseNode> node) noexcept {
  TebParseNode* kept = node.release();
  kept->FNextFree = FHead;
  FHead = kept;
  ++FSize;
}

std::unique_ptr<TebParseNode> TParseNodePool::Take() noexcept {
  TebParseNode* next = FHead;
  if (!next) return nullptr;
  FHead = next->FNextFree;
  next->FNextFree = nullptr;
  --FSize;
  return std::unique_ptr<TebParseNode>(next);
}

void TParseNodePool::clear() noexcept {
  while (FHead) Take();
}

TebParseNode* TebParseNode::AddPooledChild(TParseNodePool& pool, std::string_view nodeName,
                                           std::uint64_t nameKey) {
  TEntry& entry = FItems.emplace_back();
  entry.node = pool.Take();
  TebParseNode* added = entry.node.get();
  added->FItems.clear();
  added->FNameIndex.reset();
  added->KeepNameInHolder();
  // A short name that packs to the same key is the same name already.
  if (nameKey != added->FNodeNameKey || nameKey == kLongNameKey) {
    added->FNodeName.assign(nodeName);
    added->FNodeNameKey = nameKey;
  }
  added->FTag = -1;
  added->F_ParentNode = this;
  added->FHolder = this;
  entry.key = nameKey;
  if (FNameIndex)
    IndexEntry(Count() - 1);
  else if (FItems.size() > kIndexThreshold)
    BuildNameIndex();
  return added;
}

const std::string& TebParseNode::EntryName(const TEntry& entry) {
  static const std::string kNoName;
  if (entry.keptName) return *entry.keptName;
  return entry.node ? entry.node->FNodeName : kNoName;
}

void TebParseNode::KeepNameInHolder() {
  if (!FHolder) return;
  for (TEntry& entry : FHolder->FItems) {
    if (entry.node.get() != this) continue;
    if (!entry.keptName) entry.keptName = std::make_unique<std::string>(FNodeName);
    break;
  }
}

const std::vector<int>* TebParseNode::IndexesNamed(std::string_view value) const {
  if (!FNameIndex) return nullptr;
  auto found = FNameIndex->find(std::string(value));
  return found == FNameIndex->end() ? nullptr : &found->second;
}

int TebParseNode::indexof(std::string_view value) const {
  return IndexOfKey(PackedNameKey(value), value);
}

int TebParseNode::IndexOfKey(std::uint64_t key, std::string_view value) const {
  if (FNameIndex) {
    const std::vector<int>* indexes = IndexesNamed(value);
    return indexes == nullptr || indexes->empty() ? -1 : indexes->back();
  }
  for (int index = Count() - 1; index >= 0; --index)
    if (EntryNamed(FItems[index], key, value)) return index;
  return -1;
}

int TebParseNode::CountNamed(std::string_view value) const {
  if (FNameIndex) {
    const std::vector<int>* indexes = IndexesNamed(value);
    return indexes == nullptr ? 0 : static_cast<int>(indexes->size());
  }
  const std::uint64_t key = PackedNameKey(value);
  return static_cast<int>(std::count_if(FItems.begin(), FItems.end(), [&](const TEntry& entry) {
    return EntryNamed(entry, key, value);
  }));
}

TebParseNode* TebParseNode::NthChildNamed(std::string_view value, int occurrence) const {
  if (occurrence < 0) return nullptr;
  if (FNameIndex) {
    const std::vector<int>* indexes = IndexesNamed(value);
    if (indexes == nullptr || occurrence >= static_cast<int>(indexes->size())) return nullptr;
    return FItems[(*indexes)[occurrence]].node.get();
  }
  const std::uint64_t key = PackedNameKey(value);
  for (const TEntry& entry : FItems)
    if (EntryNamed(entry, key, value) && occurrence-- == 0) return entry.node.get();
  return nullptr;
}

int TebParseNode::ParentIndex() const {
  if (F_ParentNode == nullptr) return -1;
  const std::vector<TEntry>& siblings = F_ParentNode->FItems;
  for (std::size_t index = 0; index < siblings.size(); ++index)
    if (siblings[index].node.get() == this) return static_cast<int>(index);
  HALYARD_ASSERT(false, "TebParseNode.Parentindex: Cannot find self in Parent");
  return -1;
}

TebParseNode* TebParseNode::AddChild(std::unique_ptr<TebParseNode> node) {
  HALYARD_ASSERT(node != nullptr, "TebParseNode.AddChild: Cannot add nil node");
  TebParseNode* added = node.get();
  added->KeepNameInHolder();
  added->FHolder = this;
  TEntry& entry = FItems.emplace_back();
  entry.key = added->FNodeNameKey;
  entry.node = std::move(node);
  if (FNameIndex)
    IndexEntry(Count() - 1);
  else if (FItems.size() > kIndexThreshold)
    BuildNameIndex();
  return added;
}

TebParseNode* TebParseNode::GetChild(int index) const {
  if (index < 0 || index >= Count()) throw EQDException(kNoSuchChild);
  TebParseNode* child = FItems[index].node.get();
  HALYARD_ASSERT(child != nullptr, "TebParseNode.GetChild: Returning nil object");
  return child;
}

void TebParseNode::SetChild(int index, std::unique_ptr<TebParseNode> node) {
  HALYARD_ASSERT(node != nullptr, "TebParseNode:SetChild: Cannot add nil node");
  if (index < 0) throw EQDException(kNoSuchChild);
  while (Count() <= index) {
    FItems.push_back(TEntry{});
    if (FNameIndex) IndexEntry(Count() - 1);
  }
  if (FNameIndex) UnindexEntry(index);
  std::unique_ptr<TebParseNode> replaced = std::move(FItems[index].node);
  node->KeepNameInHolder();
  node->FHolder = this;
  FItems[index].key = node->FNodeNameKey;
  FItems[index].keptName.reset();
  FItems[index].node = std::move(node);
  if (FNameIndex)
    IndexEntry(index);
  else if (FItems.size() > kIndexThreshold)
    BuildNameIndex();
}

TebParseNode* TebParseNode::ChildByName(std::string_view name) const {
  int index = indexof(name);
  return index < 0 ? nullptr : FItems[index].node.get();
}

const std::string& TebParseNode::ChildName(int index) const {
  if (index < 0 || index >= Count()) throw EQDException(kNoSuchChild);
  return EntryName(FItems[index]);
}

void TebParseNode::WritetoTreelist(ITreeSink& treeNodes, ITreeSink::THandle origin) const {
  // Depth first without recursion: each pending node carries the handle of its tree parent.
  std::vector<std::pair<const TebParseNode*, ITreeSink::THandle>> pending{{this, origin}};
  while (!pending.empty()) {
    auto [node, parent] = pending.back();
    pending.pop_back();
    ITreeSink::THandle handle = treeNodes.AddChildNode(parent, node->DisplayText());
    for (auto entry = node->FItems.rbegin(); entry != node->FItems.rend(); ++entry)
      if (entry->node) pending.emplace_back(entry->node.get(), handle);
  }
}

void TebParseNode::SetNodeName(std::string value) {
  KeepNameInHolder();
  FNodeName = std::move(value);
  FNodeNameKey = PackedNameKey(FNodeName);
}

std::string TebParseNode::DisplayText() const { return FNodeName; }

void TebParseNode::IndexEntry(int index) {
  std::vector<int>& indexes = (*FNameIndex)[EntryName(FItems[index])];
  indexes.insert(std::upper_bound(indexes.begin(), indexes.end(), index), index);
}

void TebParseNode::UnindexEntry(int index) {
  auto found = FNameIndex->find(EntryName(FItems[index]));
  if (found == FNameIndex->end()) return;
  std::vector<int>& indexes = found->second;
  auto position = std::lower_bound(indexes.begin(), indexes.end(), index);
  if (position != indexes.end() && *position == index) indexes.erase(position);
}

void TebParseNode::BuildNameIndex() {
  FNameIndex = std::make_unique<TNameIndex>();
  for (int index = 0; index < Count(); ++index) IndexEntry(index);
}

}  // namespace halyard

// Parsed nodes and the parse tree.
#include "collections/ParsedNodes.h"

#include <functional>

#include "core/Exception.h"
#include "core/StringList.h"

namespace halyard {

namespace {

// Below this many children a backward scan is as quick as a hash lookup and costs no memory.
constexpr std::size_t kKeyIndexThreshold = 32;

}  // namespace

// ---------------------------------------------------------------------------------------------
// TParsedNodeList

const TParsedNode& TParsedNodeList::Items(int index) const {
  // The vector's own subscript does no range check, so a bad index, negative ones included, is
  // turned into an exception here.
  if (index < 0 || index >= Count())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return FItems[index];
}

void TParsedNodeList::Pop() {
  HALYARD_ASSERT(!FItems.empty(), "No items on stack");
  FItems.pop_back();
}

// Five nodes with a count of 2 pop three times; a count at or above the size changes nothing. A
// negative count also leaves the list alone, where popping on would end in the assertion in Pop.
void TParsedNodeList::ReduceToSize(int count) {
  while (Count() > count && count >= 0) Pop();
}

void TParsedNodeList::WriteToStrings(TStringList& strings) const {
  for (const TParsedNode& node : FItems)
    strings.Add(node.Location() + "@" + std::to_string(node.NodePosition()));
}

// ---------------------------------------------------------------------------------------------
// TParseTreeNode

std::size_t TParseTreeNode::TKeyHash::operator()(const TKey& key) const {
  return std::hash<std::string>()(key.name) * 31u + static_cast<std::size_t>(key.index);
}

TParseTreeNode::TParseTreeNode(std::string nodeName, std::int32_t nodeIndex,
                               std::int32_t nodePosition)
    : FNodeIndex(nodeIndex), FNodeName(std::move(nodeName)), FNodePosition(nodePosition) {}

TParseTreeNode::~TParseTreeNode() = default;

const std::vector<std::unique_ptr<TParseTreeNode>>& TParseTreeNode::Items() const {
  HALYARD_ASSERT(!FItems.empty(), "Assertion failure");
  return FItems;
}

// The result is this node, not the new child, which is why PlaceNode reads the child back from the
// end of the list.
TParseTreeNode* TParseTreeNode::Addnode(std::unique_ptr<TParseTreeNode> node) {
  HALYARD_ASSERT(node != nullptr, "Assertion failure");
  FItems.push_back(std::move(node));
  // The child must already be in the list, since IndexChild reads it from there by position.
  if (FKeyIndex) {
    IndexChild(Count() - 1);
  } else if (FItems.size() > kKeyIndexThreshold) {
    // The 33rd child gets here: all 33 are entered at once, and later children are added one by
    // one through the branch above.
    FKeyIndex = std::make_unique<TKeyIndex>();
    for (int child = 0; child < Count(); ++child) IndexChild(child);
  }
  return this;
}

void TParseTreeNode::IndexChild(int childIndex) {
  const TParseTreeNode& child = *FItems[childIndex];
  // Assignment overwrites an earlier child with the same name and index, so the last duplicate
  // wins, as it does in the backward scan of IndexOfNode. The name count below still includes
  // both.
  FKeyIndex->positions[TKey{child.FNodeName, child.FNodeIndex}] = childIndex;
  ++FKeyIndex->nameCounts[child.FNodeName];
}

int TParseTreeNode::IndexOfNode(std::string_view name, std::int32_t index) const {
  if (FKeyIndex) {
    auto found = FKeyIndex->positions.find(TKey{std::string(name), index});
    return found == FKeyIndex->positions.end() ? -1 : found->second;
  }
  // Scanning from the end finds the last duplicate, the same answer the key index gives.
  for (int child = Count() - 1; child >= 0; --child)
    if (FItems[child]->FNodeIndex == index && FItems[child]->FNodeName == name) return child;
  return -1;
}

// The returned pointer stays valid while more children are added, because growing the list moves
// only the owning pointers and not the nodes.
TParseTreeNode* TParseTreeNode::PlaceNode(std::string_view name, std::int32_t index,
                                          std::int32_t position) {
  int found = IndexOfNode(name, index);
  if (found >= 0) return FItems[found].get();
  Addnode(std::make_unique<TParseTreeNode>(std::string(name), index, position));
  return FItems.back().get();
}

int TParseTreeNode::CountNamed(std::string_view name) const {
  if (FKeyIndex) {
    auto found = FKeyIndex->nameCounts.find(std::string(name));
    return found == FKeyIndex->nameCounts.end() ? 0 : found->second;
  }
  // The index plays no part: children OBR=0 and OBR=1 count as 2 for OBR.
  int count = 0;
  for (const auto& child : FItems)
    if (child->FNodeName == name) ++count;
  return count;
}

TParseTreeNode* TParseTreeNode::LastNode() const {
  return FItems.empty() ? nullptr : FItems.back().get();
}

std::string TParseTreeNode::DisplayString() const {
  if (FNodePosition == -1) return FNodeName;
  return FNodeName + "@" + std::to_string(FNodePosition);
}

}  // namespace halyard

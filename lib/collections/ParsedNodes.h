// What a structure match produces: the accepted items with their location paths, and the parse
// tree built from them that answers location-path queries.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace halyard {

class TStringList;

// The kind recorded with a parsed node; only ntDefined is produced.
enum TNodeType { ntRoot, ntDefined, ntOptional, ntRepeatGroup, ntRepeatNode };

// One accepted item: its location path and its 0-based position in the input list.
class TParsedNode {
 public:
  TParsedNode(TNodeType nodeType, std::string location, std::int32_t nodePosition)
      : FLocation(std::move(location)), FNodePosition(nodePosition), FNodeType(nodeType) {}

  const std::string& Location() const { return FLocation; }
  std::int32_t NodePosition() const { return FNodePosition; }
  TNodeType NodeType() const { return FNodeType; }

 private:
  std::string FLocation;
  std::int32_t FNodePosition;
  TNodeType FNodeType;
};

// The parsed nodes of a match in acceptance order.
class TParsedNodeList {
 public:
  void AddNode(TParsedNode node) { FItems.push_back(std::move(node)); }
  void Reserve(int count) { FItems.reserve(count > 0 ? static_cast<std::size_t>(count) : 0); }
  int Count() const { return static_cast<int>(FItems.size()); }
  const TParsedNode& Items(int index) const;
  // Removes the last node; an empty list is the assertion "No items on stack".
  void Pop();
  // Pops until Count equals `count`.
  void ReduceToSize(int count);
  // Adds one line "location@position" per node (HISTORY=0,OBR=0@5).
  void WriteToStrings(TStringList& strings) const;

 private:
  std::vector<TParsedNode> FItems;
};

// A node of the parse tree: a path step NAME=index, with the input position of the item it
// stands for (-1 for a group or an intermediate step). Children are found by (name, index)
// through a key index once a node has more than a few, so building a tree of n items and a
// loop of queries over them stay linear.
class TParseTreeNode {
 public:
  TParseTreeNode(std::string nodeName, std::int32_t nodeIndex, std::int32_t nodePosition);
  TParseTreeNode(const TParseTreeNode&) = delete;
  TParseTreeNode& operator=(const TParseTreeNode&) = delete;
  ~TParseTreeNode();

  // The children; reading them on a node that has none is the assertion "Assertion failure".
  const std::vector<std::unique_ptr<TParseTreeNode>>& Items() const;
  int Count() const { return static_cast<int>(FItems.size()); }
  std::int32_t NodeIndex() const { return FNodeIndex; }
  const std::string& NodeName() const { return FNodeName; }
  std::int32_t NodePosition() const { return FNodePosition; }

  // Appends `node`; returns this node.
  TParseTreeNode* Addnode(std::unique_ptr<TParseTreeNode> node);
  // Index of the last child with exactly this name and index; -1 when none.
  int IndexOfNode(std::string_view name, std::int32_t index) const;
  // The child found by IndexOfNode, else a new last child with the three values (an existing
  // child keeps its position).
  TParseTreeNode* PlaceNode(std::string_view name, std::int32_t index, std::int32_t position);
  // Number of children named exactly `name`.
  int CountNamed(std::string_view name) const;
  TParseTreeNode* LastNode() const;
  // The name, then "@" and the position unless the position is -1.
  std::string DisplayString() const;

 private:
  struct TKey {
    std::string name;
    std::int32_t index;
    bool operator==(const TKey& other) const {
      return index == other.index && name == other.name;
    }
  };
  struct TKeyHash {
    std::size_t operator()(const TKey& key) const;
  };
  struct TKeyIndex {
    std::unordered_map<TKey, int, TKeyHash> positions;
    std::unordered_map<std::string, int> nameCounts;
  };

  void IndexChild(int childIndex);

  std::vector<std::unique_ptr<TParseTreeNode>> FItems;
  std::unique_ptr<TKeyIndex> FKeyIndex;
  std::int32_t FNodeIndex;
  std::string FNodeName;
  std::int32_t FNodePosition;
};

}  // namespace halyard

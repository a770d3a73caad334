// How the lightweight DOM keeps its wrappers safe: who owns a light-model node that is in no tree,
// and how wrappers learn that the nodes they point to were destroyed. Used by XML/ebDOMLite and
// XML/ebDOMObjects only.
#pragma once

#include <memory>
#include <unordered_set>
#include <vector>

#include "XML/XMLLite.h"

namespace halyard {

using TDOMNodeSet = std::unordered_set<const TXMLNode*>;

// Adds `node` (when `includeSelf`) and every node below it, of every kind, to `nodes`.
void CollectDOMSubtree(const TXMLNode* node, bool includeSelf, TDOMNodeSet& nodes);

// The nodes a DOM object is told about: a set collected beforehand, or the subtree under one node
// (that node too), found by climbing each asked node's parent links, which asks for no memory.
// A node asked about must be alive.
class TDOMNodes {
 public:
  TDOMNodes(const TDOMNodeSet& nodes) : FSet(&nodes) {}  // NOLINT: a set is such nodes
  static TDOMNodes Within(const TXMLNode* root) { return TDOMNodes(root); }

  bool Empty() const { return FSet ? FSet->empty() : FRoot == nullptr; }
  bool Contains(const TXMLNode* node) const {
    if (FSet) return FSet->count(node) != 0;
    for (const TXMLObj* at = node; at != nullptr; at = at->Parent())
      if (at == FRoot) return true;
    return false;
  }

 private:
  explicit TDOMNodes(const TXMLNode* root) : FRoot(root) {}
  const TDOMNodeSet* FSet = nullptr;
  const TXMLNode* FRoot = nullptr;
};

// Keeps light-model nodes that are in no tree. A held node's Parent link points at its holder,
// so whoever reaches the node can tell that it is free and take it over.
class TebFreeNodes final : public TXMLObj {
 public:
  TebFreeNodes() = default;
  ~TebFreeNodes() override;

  // Free nodes whose owner went while node objects still pointed into them are kept, holder and
  // all, in a list through the holders (see TebDOM::KeepOrphans): the next holder kept.
  TebFreeNodes* NextKept = nullptr;

  void Encode(TXMLWriter& writer) const override;

  void Hold(std::unique_ptr<TXMLNode> node);
  // Null when the node is not held here.
  std::unique_ptr<TXMLNode> Release(const TXMLNode* node);
  bool Holds(const TXMLNode* node) const;
  // The holder of a free node, or null for a node in a tree (or the root of a document).
  static TebFreeNodes* HolderOf(const TXMLNode* node);

 private:
  std::vector<std::unique_ptr<TXMLNode>> FNodes;
};

// A DOM object that points into the light tree. Its DOM tells it when nodes are destroyed (a
// replaced document, replaced children, a free node released with its owner), so that it never
// touches them again.
class TebDOMTracked {
 public:
  TebDOMTracked() = default;
  TebDOMTracked(const TebDOMTracked&) = delete;
  TebDOMTracked& operator=(const TebDOMTracked&) = delete;
  virtual ~TebDOMTracked() = default;

  // The nodes are gone (or going): forget every pointer into them.
  virtual void NodesDestroyed(const TDOMNodes& nodes) = 0;
  // Whether the object stands for one of the nodes (so they must be kept alive).
  virtual bool References(const TDOMNodes& nodes) const = 0;

 private:
  friend class TebDOM;
  TebDOMTracked* FPrevTracked = nullptr;
  TebDOMTracked* FNextTracked = nullptr;
};

}  // namespace halyard

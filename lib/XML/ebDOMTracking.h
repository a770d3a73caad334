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

// Keeps light-model nodes that are in no tree. A held node's Parent link points at its holder,
// so whoever reaches the node can tell that it is free and take it over.
class TebFreeNodes final : public TXMLObj {
 public:
  TebFreeNodes() = default;
  ~TebFreeNodes() override;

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
  virtual void NodesDestroyed(const TDOMNodeSet& nodes) = 0;
  // Whether the object stands for one of the nodes (so they must be kept alive).
  virtual bool References(const TDOMNodeSet& nodes) const = 0;

 private:
  friend class TebDOM;
  TebDOMTracked* FPrevTracked = nullptr;
  TebDOMTracked* FNextTracked = nullptr;
};

}  // namespace halyard

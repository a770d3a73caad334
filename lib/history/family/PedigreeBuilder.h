// The pedigree laid out from a family history: a person or union node for every relative and
// couple, linked into one tree under a hidden apex (chains of hidden nodes put a parentless
// couple on its generation's row), placed by the tree positioner and shifted into the margins;
// then every union is replaced by the person nodes of its partners, and relatives without a
// relationship get the one the calculator works out.
//
// The builder owns every node it makes; the tree's links and the node list do not keep a node
// alive beyond the builder. Parent links that form a cycle (a person recorded among its own
// ancestors) are not followed round: the persons of the cycle hang under the apex by their
// generation, with one level-3 log line.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "history/family/FamilyTreeBuilder.h"
#include "history/family/FamilyTreeWalk.h"
#include "history/family/PedigreeNodes.h"

namespace halyard {

class IPedigreeBuilder : public virtual IInterface {
 public:
  virtual TRef<IFamilyTreeNode> NodeWithRelative(const std::string& relativeID) = 0;
  virtual TRef<IFamilyTreeNode> TopLevelNode(const std::string& relativeID) = 0;
  virtual TRef<IFamilyTreeNode> TopLevelNode(const TStringList* relativeIDs) = 0;
  virtual void Initialise() = 0;
  virtual void ExpandUnionNodes() = 0;
  virtual TRef<IFamilyTreeNode> GetApexNode() = 0;
  virtual TNodeList& GetNodeList() = 0;
};

// The genogram's layout constants.
inline constexpr int kPedigreeLeftMargin = 10;  // the first row's y
inline constexpr int kPedigreeTopMargin = 20;   // the leftmost node's x

class TPedigreeBuilder : public TebInterfacedObject, public virtual IPedigreeBuilder {
 public:
  // Collects, links, lays out and expands; raises EAssertionFailed
  // "TPedigreeBuilder.Initialise: Family history must be defined." for a null family history.
  explicit TPedigreeBuilder(const TRef<IFamilyHistory>& familyHistory);
  static TRef<TPedigreeBuilder> CreateWithFamilyHistory(const TRef<IFamilyHistory>& familyHistory);
  ~TPedigreeBuilder() override;

  TRef<IFamilyTreeNode> NodeWithRelative(const std::string& relativeID) override;
  TRef<IFamilyTreeNode> TopLevelNode(const std::string& relativeID) override;
  TRef<IFamilyTreeNode> TopLevelNode(const TStringList* relativeIDs) override;
  void Initialise() override;
  void ExpandUnionNodes() override;
  TRef<IFamilyTreeNode> GetApexNode() override { return FRootNode; }
  TNodeList& GetNodeList() override { return *FNodeList; }

  // Whether the collection met parent links that form a cycle.
  bool CycleMet() const { return FWalk.CycleReported(); }

 private:
  void CollectNodes();
  void AddAncestry(const TRef<IRelative>& relative);
  void AddFounder(const TRef<IRelative>& relative);
  void AddOffspringOf(const TRef<IRelative>& father, const TRef<IRelative>& mother);
  // The children whose other parent is not recorded, once per parent: they hang under the
  // parent's first union, beside the children of a couple the parent is in.
  void AddSingleParentOffspringOf(const TRef<IRelative>& parent);
  void AddUnreachedRelatives();
  void BuildTree();
  void AttachParentlessNodes();
  void ExpandFounderUnions();
  void ExpandDescendantUnions();
  void AssignRelationships();

  TRef<IRelative> RelativeWithID(const std::string& id);
  TRef<IFamilyUnionsNode> Union(const TRef<IRelative>& father, const TRef<IRelative>& mother);
  TRef<IPersonNode> Person(const TRef<IRelative>& relative);
  // Appends `child` under `parent` unless that would put a node below itself.
  bool Attach(const TRef<IFamilyTreeNode>& parent, const TRef<IFamilyTreeNode>& child);
  TRef<IFamilyTreeNode> Keep(const TRef<IFamilyTreeNode>& node);
  void ReplaceUnion(int index, const TRef<IFamilyUnionsNode>& unionNode,
                    const std::vector<TRef<IFamilyTreeNode>>& persons);
  TRef<IFamilyTreeNode> NewPersonFor(const TRef<IFamilyUnionsNode>& unionNode,
                                     const TRef<IRelative>& relative, int x);

  TRef<IFamilyHistory> FFamilyHistory;
  TRef<IFamilyTreeNode> FRootNode;
  TRef<TNodeList> FNodeList;
  TRef<TFamilyTreeBuilder> FamilyTreeBuilder;
  // Every node made for this pedigree, hidden and replaced ones included.
  std::vector<TRef<IFamilyTreeNode>> FNodes;
  TFamilyTreeWalk FWalk;
  std::set<const IRelative*> FSingleParentOffspringAdded;
};

}  // namespace halyard

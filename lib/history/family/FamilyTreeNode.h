// One box of a family tree as the tree positioner places it: its links (parent, first child,
// siblings and the left neighbour on its row), the positioner's working values, the final
// coordinates and an identifier of its own. The pedigree's person, couple and spacer nodes
// derive from it.
//
// Links do not own: whoever builds a tree keeps its nodes (the pedigree builder holds every node
// it makes), and a link whose node is gone reads null. So the links may run both ways without
// forming reference cycles, and a tree taken apart frees its nodes with their holder.
#pragma once

#include <string>

#include "collections/LockedInterfaceList.h"
#include "core/ebInterfaceBase.h"
#include "history/family/FamilyHistoryTypes.h"
#include "history/family/WeakReference.h"

namespace halyard {

// Width of a box of n persons: n * kPersonPitch - kPersonGap.
inline constexpr int kPersonPitch = 82;
inline constexpr int kPersonGap = 2;
inline constexpr int kDefaultNodeHeight = 46;

class IFamilyTreeNode : public virtual IInterface {
 public:
  virtual TRef<IFamilyTreeNode> GetLeftMostOffspring() = 0;
  virtual TRef<IFamilyTreeNode> GetLeftNeighbour() = 0;
  virtual TRef<IFamilyTreeNode> GetLeftSibling() = 0;
  virtual double GetModifier() = 0;
  virtual int GetNumPersons() = 0;
  virtual TRef<IFamilyTreeNode> GetParentNode() = 0;
  virtual double GetPreliminaryPosition() = 0;
  virtual TRef<IFamilyTreeNode> GetRightSibling() = 0;
  virtual int GetX_Coordinate() = 0;
  virtual int GetY_Coordinate() = 0;
  virtual void SetLeftMostOffspring(const TRef<IFamilyTreeNode>& value) = 0;
  virtual void SetLeftNeighbour(const TRef<IFamilyTreeNode>& value) = 0;
  virtual void SetLeftSibling(const TRef<IFamilyTreeNode>& value) = 0;
  virtual void SetModifier(double value) = 0;
  virtual void SetParentNode(const TRef<IFamilyTreeNode>& value) = 0;
  virtual void SetPreliminaryPosition(double value) = 0;
  virtual void SetRightSibling(const TRef<IFamilyTreeNode>& value) = 0;
  virtual void SetX_Coordinate(int value) = 0;
  virtual void SetY_Coordinate(int value) = 0;
  virtual int GetHeight() = 0;
  virtual int GetWidth() = 0;
  // Called on the parent: exchanges two adjacent children, node1 left of node2; otherwise
  // nothing changes.
  virtual void SwapNodes(const TRef<IFamilyTreeNode>& node1, const TRef<IFamilyTreeNode>& node2) = 0;
  virtual void MoveToFirstSibling() = 0;
  virtual void MoveToLastSibling() = 0;
  virtual bool IsLeaf() = 0;
  virtual bool IsOnlyChild() = 0;
  // Appends the child at the end of the chain, taking it from its former parent first.
  virtual void AddChild(const TRef<IFamilyTreeNode>& child) = 0;
  virtual int ChildIndex(const TRef<IFamilyTreeNode>& child) = 0;
  virtual TRef<IFamilyTreeNode> GetChild(int index) = 0;
  virtual int GetNumberOfChildren() = 0;
  virtual int SubtreeDepth() = 0;
  virtual int LeftSize() = 0;
  virtual int RightSize() = 0;
  virtual int TopSize() = 0;
  virtual int BottomSize() = 0;
  virtual bool GetDeceased() = 0;
  virtual bool GetIsProband() = 0;
  virtual TRelativeGender GetGender() = 0;
  virtual int GetGenogramLevel() = 0;
  virtual std::string GetIdentifier() = 0;
  virtual std::string GetAge() = 0;
  virtual std::string GetSubText() = 0;
  virtual std::string GetAsString() = 0;
  virtual std::string GetUniqueIdentifier() = 0;
  virtual bool GetVisible() = 0;
  virtual bool HasRelativeID(const std::string& value) = 0;
  virtual void DetachChild(const TRef<IFamilyTreeNode>& child) = 0;
  virtual void DetachAllChildren() = 0;
  // Hands this node's children to its parent (last first) and leaves the parent.
  virtual void RemoveNode() = 0;
  virtual void SetHeight(int value) = 0;
  virtual void SetVisible(bool value) = 0;
  // Takes the layout and links of `source`, not its unique identifier.
  virtual void ShallowCopy(const TRef<IFamilyTreeNode>& source) = 0;
  virtual bool IsChildOf(const std::string& fatherIdentity, const std::string& motherIdentity) = 0;
  virtual bool HasParents() = 0;
  virtual bool HasCondition(const std::string& snomedCTCode) = 0;
};

// Two references denote the same node when their unique identifiers agree.
bool SameNode(IFamilyTreeNode* a, IFamilyTreeNode* b);

class TFamilyTreeNode : public TebInterfacedObject,
                        public TLifeAnchored,
                        public virtual IFamilyTreeNode {
 public:
  // CreateEmpty: no links, height 46, visible, a new unique identifier.
  TFamilyTreeNode();
  // Create: every field from its argument.
  TFamilyTreeNode(const TRef<IFamilyTreeNode>& parentNode,
                  const TRef<IFamilyTreeNode>& leftMostOffspring,
                  const TRef<IFamilyTreeNode>& leftSibling,
                  const TRef<IFamilyTreeNode>& rightSibling, int numChildren, int xCoord,
                  int yCoord, int height, const TRef<IFamilyTreeNode>& leftNeighbour,
                  double preliminaryPosition, double modifier);
  ~TFamilyTreeNode() override;
  // Cuts the weak references to it once its count is 0.
  std::int32_t _Release() override { return ReleaseCuttingLinks(Anchor()); }

  TRef<IFamilyTreeNode> GetLeftMostOffspring() override { return FLeftMostOffspring.Get(); }
  TRef<IFamilyTreeNode> GetLeftNeighbour() override { return FLeftNeighbour.Get(); }
  TRef<IFamilyTreeNode> GetLeftSibling() override { return FLeftSibling.Get(); }
  double GetModifier() override { return FModifier; }
  int GetNumPersons() override { return 1; }
  TRef<IFamilyTreeNode> GetParentNode() override { return FParentNode.Get(); }
  double GetPreliminaryPosition() override { return FPreliminaryPosition; }
  TRef<IFamilyTreeNode> GetRightSibling() override { return FRightSibling.Get(); }
  int GetX_Coordinate() override { return FX_Coordinate; }
  int GetY_Coordinate() override { return FY_Coordinate; }
  void SetLeftMostOffspring(const TRef<IFamilyTreeNode>& value) override {
    FLeftMostOffspring.Set(value);
  }
  void SetLeftNeighbour(const TRef<IFamilyTreeNode>& value) override { FLeftNeighbour.Set(value); }
  void SetLeftSibling(const TRef<IFamilyTreeNode>& value) override { FLeftSibling.Set(value); }
  void SetModifier(double value) override { FModifier = value; }
  void SetParentNode(const TRef<IFamilyTreeNode>& value) override { FParentNode.Set(value); }
  void SetPreliminaryPosition(double value) override { FPreliminaryPosition = value; }
  void SetRightSibling(const TRef<IFamilyTreeNode>& value) override { FRightSibling.Set(value); }
  void SetX_Coordinate(int value) override { FX_Coordinate = value; }
  void SetY_Coordinate(int value) override { FY_Coordinate = value; }
  int GetHeight() override { return FHeight; }
  int GetWidth() override { return GetNumPersons() * kPersonPitch - kPersonGap; }
  void SwapNodes(const TRef<IFamilyTreeNode>& node1, const TRef<IFamilyTreeNode>& node2) override;
  void MoveToFirstSibling() override;
  void MoveToLastSibling() override;
  bool IsLeaf() override { return FLeftMostOffspring.Peek() == nullptr; }
  bool IsOnlyChild() override { return !FLeftSibling.Peek() && !FRightSibling.Peek(); }
  void AddChild(const TRef<IFamilyTreeNode>& child) override;
  int ChildIndex(const TRef<IFamilyTreeNode>& child) override;
  TRef<IFamilyTreeNode> GetChild(int index) override;
  int GetNumberOfChildren() override { return FNumberOfChildren; }
  int SubtreeDepth() override;
  int LeftSize() override { return GetWidth() / 2; }
  int RightSize() override { return GetWidth() / 2; }
  int TopSize() override { return FHeight / 2; }
  int BottomSize() override { return FHeight / 2; }
  // The genealogical answers of a plain node; the pedigree kinds give their own.
  bool GetDeceased() override { return false; }
  bool GetIsProband() override { return false; }
  TRelativeGender GetGender() override { return rgUnknown; }
  int GetGenogramLevel() override { return 0; }
  std::string GetIdentifier() override { return {}; }
  std::string GetAge() override { return {}; }
  std::string GetSubText() override { return {}; }
  std::string GetAsString() override { return {}; }
  std::string GetUniqueIdentifier() override { return FUniqueIdentifier; }
  bool GetVisible() override { return FVisible; }
  bool HasRelativeID(const std::string&) override { return false; }
  void DetachChild(const TRef<IFamilyTreeNode>& child) override;
  void DetachAllChildren() override;
  void RemoveNode() override;
  void SetHeight(int value) override { FHeight = value; }
  void SetVisible(bool value) override { FVisible = value; }
  void ShallowCopy(const TRef<IFamilyTreeNode>& source) override;
  bool IsChildOf(const std::string&, const std::string&) override { return false; }
  bool HasParents() override { return false; }
  bool HasCondition(const std::string&) override { return false; }

 private:
  TRef<IFamilyTreeNode> Self() { return TRef<IFamilyTreeNode>(this); }

  int FHeight = kDefaultNodeHeight;
  TWeakRef<IFamilyTreeNode> FLeftMostOffspring;
  TWeakRef<IFamilyTreeNode> FLeftNeighbour;
  TWeakRef<IFamilyTreeNode> FLeftSibling;
  double FModifier = 0.0;
  int FNumberOfChildren = 0;
  TWeakRef<IFamilyTreeNode> FParentNode;
  double FPreliminaryPosition = 0.0;
  TWeakRef<IFamilyTreeNode> FRightSibling;
  std::string FUniqueIdentifier;
  bool FVisible = true;
  int FX_Coordinate = 0;
  int FY_Coordinate = 0;
};

// A working list of nodes.
class IFamilyTreeNodes : public virtual IInterfaceList {};

class TFamilyTreeNodes : public TLockedInterfaceList, public virtual IFamilyTreeNodes {
 public:
  TRef<IFamilyTreeNode> Node(int index) { return Supports<IFamilyTreeNode>(Get(index)); }
};

// One entry of the positioner's list of levels: the node last placed on its level.
class IPreviousNode : public virtual IInterface {
 public:
  virtual TRef<IPreviousNode> GetNextLevel() = 0;
  virtual TRef<IFamilyTreeNode> GetPrevNode() = 0;
  virtual void SetNextLevel(const TRef<IPreviousNode>& value) = 0;
  virtual void SetPrevNode(const TRef<IFamilyTreeNode>& value) = 0;
};

class TPreviousNode : public TebInterfacedObject, public virtual IPreviousNode {
 public:
  TRef<IPreviousNode> GetNextLevel() override { return FNextLevel; }
  TRef<IFamilyTreeNode> GetPrevNode() override { return FPrevNode.Get(); }
  void SetNextLevel(const TRef<IPreviousNode>& value) override { FNextLevel = value; }
  void SetPrevNode(const TRef<IFamilyTreeNode>& value) override { FPrevNode.Set(value); }

 private:
  TRef<IPreviousNode> FNextLevel;
  TWeakRef<IFamilyTreeNode> FPrevNode;
};

}  // namespace halyard

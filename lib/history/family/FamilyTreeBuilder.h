// The tree positioner: Walker's node positioning for general trees, placing parents centred over
// their children and pushing neighbouring subtrees apart just enough. Two adjacent boxes are
// never closer than the wider box, space is spread over the subtrees between by persons, and
// nodes are told apart by their unique identifiers.
#pragma once

#include <string>

#include "history/family/FamilyTreeNode.h"

namespace halyard {

enum TRootOrientation : unsigned char { roNorth, roSouth, roEast, roWest };

class IFamilyTreeBuilder : public virtual IInterface {
 public:
  virtual int GetLevelSeparation() = 0;
  virtual int GetMaxDepth() = 0;
  virtual TRootOrientation GetRootOrientation() = 0;
  virtual int GetSiblingSeparation() = 0;
  virtual int GetSubtreeSeparation() = 0;
  virtual void SetLevelSeparation(int value) = 0;
  virtual void SetMaxDepth(int value) = 0;
  virtual void SetRootOrientation(TRootOrientation value) = 0;
  virtual void SetSiblingSeparation(int value) = 0;
  virtual void SetSubtreeSeparation(int value) = 0;
  // False for a null apex; the apex's coordinates before the call are its place afterwards.
  virtual bool PositionTree(const TRef<IFamilyTreeNode>& apexNode) = 0;
  virtual void FirstWalk(const TRef<IFamilyTreeNode>& node, int level) = 0;
  virtual bool SecondWalk(const TRef<IFamilyTreeNode>& node, int level, double modsum) = 0;
  virtual void Apportion(const TRef<IFamilyTreeNode>& node, int level) = 0;
  virtual TRef<IFamilyTreeNode> GetLeftmost(const TRef<IFamilyTreeNode>& node, int level,
                                            int depth) = 0;
  virtual double MeanNodeSize(const TRef<IFamilyTreeNode>& leftNode,
                              const TRef<IFamilyTreeNode>& rightNode) = 0;
  virtual bool CheckExtentsRange(double x, double y) = 0;
  virtual void InitPrevNodeList() = 0;
  virtual void ClearPrevNodeList() = 0;
  virtual TRef<IFamilyTreeNode> GetPrevNodeAtLevel(int level) = 0;
  virtual void SetPrevNodeAtLevel(int level, const TRef<IFamilyTreeNode>& node) = 0;
  // Moves the node's descendants so that their smallest x becomes topMargin and their smallest
  // y leftMargin (the margins apply crosswise); the node itself stays.
  virtual void PostPositionShift(const TRef<IFamilyTreeNode>& node, int leftMargin,
                                 int topMargin) = 0;
};

class TFamilyTreeBuilder : public TebInterfacedObject, public virtual IFamilyTreeBuilder {
 public:
  TFamilyTreeBuilder() = default;
  ~TFamilyTreeBuilder() override;

  int GetLevelSeparation() override { return FLevelSeparation; }
  int GetMaxDepth() override { return FMaxDepth; }
  TRootOrientation GetRootOrientation() override { return FRootOrientation; }
  int GetSiblingSeparation() override { return FSiblingSeparation; }
  int GetSubtreeSeparation() override { return FSubtreeSeparation; }
  void SetLevelSeparation(int value) override { FLevelSeparation = value; }
  void SetMaxDepth(int value) override { FMaxDepth = value; }
  void SetRootOrientation(TRootOrientation value) override { FRootOrientation = value; }
  void SetSiblingSeparation(int value) override { FSiblingSeparation = value; }
  void SetSubtreeSeparation(int value) override { FSubtreeSeparation = value; }
  bool PositionTree(const TRef<IFamilyTreeNode>& apexNode) override;
  void FirstWalk(const TRef<IFamilyTreeNode>& node, int level) override;
  bool SecondWalk(const TRef<IFamilyTreeNode>& node, int level, double modsum) override;
  void Apportion(const TRef<IFamilyTreeNode>& node, int level) override;
  TRef<IFamilyTreeNode> GetLeftmost(const TRef<IFamilyTreeNode>& node, int level,
                                    int depth) override;
  double MeanNodeSize(const TRef<IFamilyTreeNode>& leftNode,
                      const TRef<IFamilyTreeNode>& rightNode) override;
  bool CheckExtentsRange(double, double) override { return true; }
  void InitPrevNodeList() override;
  void ClearPrevNodeList() override;
  TRef<IFamilyTreeNode> GetPrevNodeAtLevel(int level) override;
  void SetPrevNodeAtLevel(int level, const TRef<IFamilyTreeNode>& node) override;
  void PostPositionShift(const TRef<IFamilyTreeNode>& node, int leftMargin,
                         int topMargin) override;

  // The node recorded on a level whose Identifier equals `identity` (without regard to case).
  TRef<IFamilyTreeNode> NodeByIdentity(const std::string& identity);

 private:
  int FLevelSeparation = 120;
  int FMaxDepth = 100;
  TRootOrientation FRootOrientation = roNorth;
  int FSiblingSeparation = 2;
  int FSubtreeSeparation = 4;
  double FxTopAdjustment = 0;
  double FyTopAdjustment = 0;
  TRef<IPreviousNode> FLevelZeroPtr;
};

}  // namespace halyard

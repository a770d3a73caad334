// The genogram control: one movable node per visible pedigree node, union, sibship and descent
// lines recomputed at every paint under the nodes, the condition legend at the lower right, the
// relative events, a picture of the whole graph and printing.
#pragma once

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "history/family/FamilyTreeNode.h"
#include "history_ui/family/GenogramGeometry.h"

class QPrinter;

namespace halyard {

class TNodeList;
class TGenogram;

struct TGenogramCondition {
  std::string SnomedCode;
  std::string Text;
};

// At most four conditions, marked in colour on every symbol and explained in the legend.
class TGenogramConditionList {
 public:
  explicit TGenogramConditionList(TGenogram* genogram = nullptr) : FGenogram(genogram) {}
  bool CanAddCondition() const { return Count() < kMaxDisplayConditions; }
  // Ignored once four are held.
  void AddCondition(const std::string& text, const std::string& snomedCode);
  void Clear();
  // Replaces the list by (text, code) pairs; those beyond the fourth are skipped.
  void SetConditions(const std::vector<std::pair<std::string, std::string>>& conditions);
  // Without regard to ASCII letter case.
  bool ConditonExists(const std::string& snomedCode) const;
  int Count() const { return static_cast<int>(FItems.size()); }
  const TGenogramCondition& Item(int index) const { return FItems.at(index); }
  std::vector<std::string> Texts() const;
  TLegendMetrics GetLegendMetrics(const QFont& font) const;
  void DrawLegend(QPainter& painter, TGPoint bottomRight);
  TGRect PreviousLegendRect() const { return FPreviousLegendRect; }

 private:
  void Changed();
  TGenogram* FGenogram;
  std::vector<TGenogramCondition> FItems;
  TGRect FPreviousLegendRect;
};

// The legend's font: the node label face at size 8.
QFont GenogramFont(int pointSize, bool bold = false);

// One drawn relative. Movable, not resizable; the whole node rectangle is its hit region.
class TGenoGramNode : public QGraphicsItem {
 public:
  TGenoGramNode(TGenogram* owner, const TRef<IFamilyTreeNode>& node);
  TGRect Bounds() const;
  std::array<TGPoint, 4> Vertices() const { return TGenogramNodeGeometry(Bounds()).Outline(); }
  std::string RelativeID() const;
  std::string RelativeName() const;
  std::string Age() const;
  std::string SubText() const;
  TRelativeGender Gender() const;
  bool Deceased() const;
  bool IsProband() const;
  bool HasCondition(const std::string& snomedCode) const;
  // The relative's own identifier when the tree node is a person; empty otherwise.
  std::string PersonRelativeID() const;
  TRef<IFamilyTreeNode> TreeNode() const { return FNode; }
  void SetConditionList(TGenogramConditionList* list);
  void SetIncludeSubText(bool value);
  bool IncludeSubText() const { return FIncludeSubText; }

  QRectF boundingRect() const override;
  QPainterPath shape() const override;
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
  // Draws the node at its scene place; used for the screen and for pictures.
  void DrawFigure(QPainter& painter, bool selected) const;

 protected:
  QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
  void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
  void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
  void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;

 private:
  void DrawMaleSymbol(QPainter& painter, const TGenogramNodeGeometry& g) const;
  void DrawFemaleSymbol(QPainter& painter, const TGenogramNodeGeometry& g) const;
  void DrawUnknownSymbol(QPainter& painter, const TGenogramNodeGeometry& g) const;
  void DrawLabels(QPainter& painter, const TGenogramNodeGeometry& g, bool selected) const;
  void DrawDeceasedMark(QPainter& painter, const TGenogramNodeGeometry& g) const;
  void DrawProbandArrow(QPainter& painter, const TGenogramNodeGeometry& g) const;

  TGenogram* FOwner;
  TRef<IFamilyTreeNode> FNode;
  TGenogramConditionList* FConditionList = nullptr;
  bool FIncludeSubText = false;
  int FWidth = kGenogramNodeWidth;
  int FHeight = kGenogramNodeHeight;
};

using TRelativeSelectedEvent =
    std::function<void(TGenogram& graph, TGenoGramNode* node, const std::string& relativeID)>;

class TGenogram : public QGraphicsView {
 public:
  explicit TGenogram(QWidget* parent = nullptr);
  ~TGenogram() override;
  // Discards every node and makes one for each visible entry; null empties the genogram.
  void SetNodes(TNodeList* list);
  void SelectWithRelativeID(const std::string& relativeID);
  std::vector<std::string> GetSelectedRelativeIDs() const;
  TGenogramConditionList& DisplayConditions() { return *FDisplayConditions; }
  void ClearDisplayConditions();
  void ApplyDisplayConditions();
  bool IncludeSubText() const { return FIncludeSubText; }
  void SetIncludeSubText(bool value);
  void GetMinimumBounds(int& width, int& height) const;
  // The whole graph, its lines and legend, minimum bounds + 1 in size, 24 bits a pixel.
  QImage AsBitmap() const;
  // Asks for a printer first; false when cancelled.
  bool PrintGenogram();
  // Prints on an already chosen printer: inset 20, scaled to fit, proportions kept.
  void PrintGenogramTo(QPrinter& printer) const;
  std::vector<TGenoGramNode*> Nodes() const;
  TGenoGramNode* NodeWithRelativeID(const std::string& relativeID) const;
  // The connector lines for the nodes where they stand now.
  std::vector<TGSegment> ConnectorLines() const;

  // Chooses the printer for PrintGenogram, false when cancelled; a print dialog while unset.
  std::function<bool(QPrinter& printer)> OnChoosePrinter;
  TRelativeSelectedEvent OnRelativeDoubleClick;
  TRelativeSelectedEvent OnRelativeMouseEnter;
  TRelativeSelectedEvent OnRelativeMouseLeave;
  TRelativeSelectedEvent OnRelativeSelected;
  // Any double-click in the graph, after the nodes have handled it.
  std::function<void(TGenogram& graph)> OnDoubleClick;

  void Raise(const TRelativeSelectedEvent& event, TGenoGramNode* node);

 protected:
  void drawForeground(QPainter* painter, const QRectF& rect) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void DeselectAll();
  void SelectionChanged();
  void DrawConnectors(QPainter& painter) const;
  TGRect ObjectsExtent() const;
  friend class TGenogramScene;

  QGraphicsScene* FScene;
  std::unique_ptr<TGenogramConditionList> FDisplayConditions;
  bool FIncludeSubText = false;
  TNodeList* FList = nullptr;
  std::vector<TGenoGramNode*> FPreviousSelection;
  bool FDestroying = false;
};

}  // namespace halyard

/*
 * Shows a family tree as a scene of movable nodes and reports what the user does with them.
 * SetNodes fills the scene, and the nodes read names, gender and conditions from their tree nodes
 * as they paint. A repaint goes in layers: the scene's background draws the connectors, the nodes
 * draw themselves, and the view's foreground adds the legend. The nodes share one condition list
 * by pointer, and a change to it comes back through ApplyDisplayConditions. AsBitmap replays the
 * same layers into an image, which printing scales to the page.
 */
#include "history_ui/family/Genogram.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyleOptionGraphicsItem>

#include <algorithm>
#include <cctype>

#include "history/family/PedigreeNodes.h"

namespace halyard {

namespace {

const QColor kOutlineGrey(0xA9, 0xA9, 0xA9);
const QColor kSubTextGrey(0xA0, 0xA0, 0xA4);
const QColor kConnectorGrey(0xD0, 0xD0, 0xD0);
// The name shown for a node that stands for no relative.
const char* const kPlaceholderName = "Unknown Relative";

// Blank text gives an empty string. For "  Ann " the first kept index is 2 and the last 4, so 3
// characters are copied.
std::string Trimmed(const std::string& text) {
  const auto begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return {};
  return text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
}

// The sizes are compared first because std::equal takes no end for b and would read past it. The
// cast keeps bytes above 127 from reaching tolower as negative values, which is undefined.
bool SameText(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// Passes width and height instead of the far corner, since QRect counts its corner as inclusive:
// its right() is left + width - 1.
QRect ToQRect(const TGRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }
QPoint ToQPoint(const TGPoint& p) { return QPoint(p.X, p.Y); }
// Legend swatches and node symbols both pass the condition's place in the list, which is what
// keeps their colours in agreement. The index must not be negative.
QColor ConditionColour(int index) { return QColor::fromRgb(ConditionColours[index % 4]); }

// Keeps the painter's state for the length of one drawing routine, also on failure.
class TPainterScope {
 public:
  explicit TPainterScope(QPainter& painter) : FPainter(painter) { FPainter.save(); }
  ~TPainterScope() { FPainter.restore(); }
  // A copy would call restore() a second time for one save() and unbalance the painter's stack.
  TPainterScope(const TPainterScope&) = delete;
  TPainterScope& operator=(const TPainterScope&) = delete;

 private:
  QPainter& FPainter;
};

// The text drawn into area, the area becoming the drawn text's rectangle (its bottom the text's
// bottom); answers half of the free width.
int DrawTextBlock(QPainter& painter, QRect& area, const QString& text, bool centred) {
  const int flags = Qt::TextWordWrap | Qt::AlignVCenter | (centred ? Qt::AlignHCenter : Qt::AlignLeft);
  // Measures with ample height first, so that wrapped text reports its full height instead of
  // being limited by the caller's area.
  QRect measured = painter.boundingRect(QRect(area.left(), area.top(), area.width(), 10000),
                                        Qt::TextWordWrap | Qt::AlignTop |
                                            (centred ? Qt::AlignHCenter : Qt::AlignLeft),
                                        text);
  const int usedWidth = measured.width();
  // With an area 100 wide and text 60 wide this is 20, the gap on each side of centred text. A
  // word too long to wrap can make it negative.
  const int half = (area.width() - usedWidth) / 2;
  // The full width is kept and only the height shrinks to the text, so a caller can move the area
  // down by its height to reach the next line.
  QRect target(area.left(), area.top(), area.width(), measured.height());
  painter.drawText(target, flags, text);
  area = target;
  return half;
}

}  // namespace

QFont GenogramFont(int pointSize, bool bold) {
  QFont font(QStringLiteral("Tahoma"));
  font.setStyleHint(QFont::SansSerif);
  if (!QFontDatabase::hasFamily(QStringLiteral("Tahoma")))
    font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  // Size and weight are set after the fallback, which replaces the whole font and would otherwise
  // discard them.
  font.setPointSize(pointSize);
  font.setBold(bold);
  return font;
}

// --- condition list --------------------------------------------------------------------------

void TGenogramConditionList::AddCondition(const std::string& text, const std::string& snomedCode) {
  // A full list drops the condition without notifying the genogram.
  if (!CanAddCondition()) return;
  // The struct holds the code first, the reverse of the parameters. Both are strings, so swapping
  // them would still compile.
  FItems.push_back({snomedCode, text});
  Changed();
}

void TGenogramConditionList::Clear() {
  FItems.clear();
  Changed();
}

void TGenogramConditionList::SetConditions(
    const std::vector<std::pair<std::string, std::string>>& conditions) {
  // Clear and each AddCondition notify the genogram separately, so three pairs cause four
  // refreshes.
  Clear();
  for (const auto& [text, code] : conditions) {
    if (!CanAddCondition()) break;
    AddCondition(text, code);
  }
}

bool TGenogramConditionList::ConditonExists(const std::string& snomedCode) const {
  return std::any_of(FItems.begin(), FItems.end(), [&](const TGenogramCondition& condition) {
    return SameText(condition.SnomedCode, snomedCode);
  });
}

std::vector<std::string> TGenogramConditionList::Texts() const {
  std::vector<std::string> texts;
  for (const TGenogramCondition& condition : FItems) texts.push_back(condition.Text);
  return texts;
}

// The font must be the one the legend is drawn with, or the layout will not fit the text.
TLegendMetrics TGenogramConditionList::GetLegendMetrics(const QFont& font) const {
  return LegendMetrics(Texts(), QFontMetrics(font));
}

void TGenogramConditionList::DrawLegend(QPainter& painter, TGPoint bottomRight) {
  // An empty list leaves the remembered rectangle as it was.
  if (FItems.empty()) return;
  const QFont font = GenogramFont(8);
  const TLegendLayout layout = LayoutLegend(GetLegendMetrics(font), Count(), bottomRight);
  // The screen and AsBitmap both draw through here, so this holds the frame of whichever came
  // last, in that painter's coordinates.
  FPreviousLegendRect = layout.Frame;
  TPainterScope scope(painter);
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(Qt::white);
  painter.drawRect(ToQRect(layout.Frame));
  painter.setFont(font);
  for (int i = 0; i < Count(); ++i) {
    painter.setBrush(ConditionColour(i));
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(ToQRect(layout.Swatches[i]));
    painter.setPen(Qt::black);
    painter.drawText(ToQRect(layout.TextAreas[i]), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                     QString::fromStdString(FItems[i].Text));
  }
}

void TGenogramConditionList::Changed() {
  // A list made without a genogram has nobody to notify.
  if (FGenogram != nullptr) FGenogram->ApplyDisplayConditions();
}

// --- node ------------------------------------------------------------------------------------

TGenoGramNode::TGenoGramNode(TGenogram* owner, const TRef<IFamilyTreeNode>& node)
    : FOwner(owner), FNode(node) {
  // Without ItemSendsGeometryChanges Qt would not report moves to itemChange, and the connectors
  // would not follow a dragged node.
  setFlags(ItemIsMovable | ItemIsSelectable | ItemSendsGeometryChanges);
  setAcceptHoverEvents(true);
  // Without a tree node the item stays at the origin with the default size.
  if (FNode) {
    setPos(FNode->GetX_Coordinate(), FNode->GetY_Coordinate());
    FWidth = FNode->GetWidth();
    FHeight = FNode->GetHeight();
  }
}

// A drag can leave a fractional position, so it is rounded before the size is added. At (10.6,
// 20.2) with size 80 by 90 the result is 11, 20, 91, 110, and the width stays exact.
TGRect TGenoGramNode::Bounds() const {
  const int left = static_cast<int>(std::lround(pos().x()));
  const int top = static_cast<int>(std::lround(pos().y()));
  return {left, top, left + FWidth, top + FHeight};
}

// This is the tree node's identifier; PersonRelativeID gives the one held by the relative behind
// it, which lookups and events use.
std::string TGenoGramNode::RelativeID() const { return FNode ? FNode->GetIdentifier() : ""; }
std::string TGenoGramNode::RelativeName() const {
  return FNode ? FNode->GetAsString() : kPlaceholderName;
}
std::string TGenoGramNode::Age() const { return FNode ? FNode->GetAge() : ""; }
std::string TGenoGramNode::SubText() const { return FNode ? FNode->GetSubText() : ""; }
TRelativeGender TGenoGramNode::Gender() const { return FNode ? FNode->GetGender() : rgUnknown; }
bool TGenoGramNode::Deceased() const { return FNode && FNode->GetDeceased(); }
bool TGenoGramNode::IsProband() const { return FNode && FNode->GetIsProband(); }
bool TGenoGramNode::HasCondition(const std::string& snomedCode) const {
  return FNode && FNode->HasCondition(snomedCode);
}

// Empty when the tree node is no person or has no person data. Such a node is not found by
// NodeWithRelativeID and raises no relative events.
std::string TGenoGramNode::PersonRelativeID() const {
  const TRef<IPersonNode> person = Supports<IPersonNode>(FNode);
  if (!person) return {};
  const TRef<IRelative> relative = person->GetPersonData();
  return relative ? relative->GetRelativeID() : std::string();
}

// The list is borrowed and must outlive the node's use of it; null turns the condition marks off.
void TGenoGramNode::SetConditionList(TGenogramConditionList* list) {
  FConditionList = list;
  update();
}

void TGenoGramNode::SetIncludeSubText(bool value) {
  FIncludeSubText = value;
  update();
}

QRectF TGenoGramNode::boundingRect() const {
  // Room for the proband arrow below left and for labels wider than the node.
  return QRectF(-60, -4, FWidth + 120, FHeight + 60);
}

// The default shape is the whole boundingRect, which would let clicks in the margin around the
// node select it.
QPainterPath TGenoGramNode::shape() const {
  QPainterPath path;
  path.addRect(0, 0, FWidth, FHeight);
  return path;
}

void TGenoGramNode::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  painter->save();
  // Qt hands over a painter whose origin is the node, while DrawFigure uses scene coordinates. For
  // a node at (200, 100) this cancels the offset; without it the figure would land at (400, 200).
  // It relies on nodes having no parent item, so that pos() is a scene position.
  painter->translate(-pos());
  DrawFigure(*painter, isSelected());
  painter->restore();
}

// Later steps cover earlier ones: symbol, deceased mark, labels, then handles. Since it works in
// scene coordinates, AsBitmap can call it directly with one translation for all nodes.
void TGenoGramNode::DrawFigure(QPainter& painter, bool selected) const {
  const TGenogramNodeGeometry g(Bounds());
  TPainterScope scope(painter);
  painter.setRenderHint(QPainter::Antialiasing, true);
  // The fill for male and female symbols unless the relative is the proband.
  painter.setBrush(Qt::white);
  switch (Gender()) {
    case rgMale: DrawMaleSymbol(painter, g); break;
    case rgFemale: DrawFemaleSymbol(painter, g); break;
    default: DrawUnknownSymbol(painter, g); break;
  }
  DrawDeceasedMark(painter, g);
  DrawLabels(painter, g, selected);
  if (selected) {
    // The seven handles, shown disabled: genogram nodes are not resizable.
    painter.setPen(QColor(0xE6, 0xE6, 0xFA));
    painter.setBrush(QColor(0xE6, 0xE6, 0xFA));
    const TGRect b = g.Bounds;
    const int mx = (b.Left + b.Right) / 2, my = (b.Top + b.Bottom) / 2;
    // Each handle is a 4 by 4 square centred on its point; the bottom middle has none.
    for (const QPoint& p : {QPoint(b.Left, b.Top), QPoint(b.Right, b.Top), QPoint(b.Right, b.Bottom),
                            QPoint(b.Left, b.Bottom), QPoint(b.Right, my), QPoint(b.Left, my),
                            QPoint(mx, b.Top)})
      painter.drawRect(p.x() - 2, p.y() - 2, 4, 4);
  }
}

void TGenoGramNode::DrawMaleSymbol(QPainter& painter, const TGenogramNodeGeometry& g) const {
  TPainterScope scope(painter);
  painter.setPen(QPen(kOutlineGrey, 1));
  // The fill goes under the condition marks, so it shows only where no coloured quadrant covers
  // it.
  if (IsProband()) painter.setBrush(QColor(0x41, 0x69, 0xE1));
  painter.drawRect(ToQRect(g.SymbolRect()));
  if (IsProband()) DrawProbandArrow(painter, g);
  if (FConditionList == nullptr) return;
  // The quadrant follows the condition's place in the list, not how many the relative has. Someone
  // with only the third condition gets quadrant 2 coloured and the others left alone, so positions
  // compare across relatives.
  for (int i = 0; i < std::min(FConditionList->Count(), 4); ++i) {
    if (!HasCondition(FConditionList->Item(i).SnomedCode)) continue;
    painter.setPen(QPen(kOutlineGrey, 1));
    painter.setBrush(ConditionColour(i));
    painter.drawRect(ToQRect(g.QuadrantRect(i)));
  }
}

void TGenoGramNode::DrawFemaleSymbol(QPainter& painter, const TGenogramNodeGeometry& g) const {
  TPainterScope scope(painter);
  painter.setPen(QPen(kOutlineGrey, 1));
  if (IsProband()) painter.setBrush(QColor(0x41, 0x69, 0xE1));
  painter.drawEllipse(ToQRect(g.SymbolRect()));
  if (IsProband()) DrawProbandArrow(painter, g);
  if (FConditionList == nullptr) return;
  for (int i = 0; i < std::min(FConditionList->Count(), 4); ++i) {
    if (!HasCondition(FConditionList->Item(i).SnomedCode)) continue;
    QPolygon polygon;
    for (const TGPoint& p : g.WedgePolygon(i)) polygon << ToQPoint(p);
    // The wedge is filled without a pen and then outlined as a polyline, which does not join the
    // last point back to the first.
    painter.setPen(Qt::NoPen);
    painter.setBrush(ConditionColour(i));
    painter.drawPolygon(polygon);
    painter.setPen(QPen(kOutlineGrey, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(polygon);
  }
}

// Draws neither condition marks nor a proband arrow. TextDontClip lets the large glyph reach
// beyond the symbol's rectangle.
void TGenoGramNode::DrawUnknownSymbol(QPainter& painter, const TGenogramNodeGeometry& g) const {
  TPainterScope scope(painter);
  QFont font = painter.font();
  font.setPointSize(32);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(ToQRect(g.SymbolRect()), Qt::AlignCenter | Qt::TextWordWrap | Qt::TextDontClip,
                   QStringLiteral("?"));
}

// The labels flow from one rectangle: DrawTextBlock shrinks it to the name, the age is placed
// beside it, and the subtext lines step down from it.
void TGenoGramNode::DrawLabels(QPainter& painter, const TGenogramNodeGeometry& g, bool selected) const {
  TPainterScope scope(painter);
  std::string name = RelativeName();
  if (Trimmed(name).empty()) name = "UNKNOWN";
  painter.setFont(GenogramFont(8, true));
  painter.setPen(selected ? QColor(0xFF, 0, 0) : QColor(Qt::black));
  QRect area = ToQRect(g.TextArea());
  const int halfFree = DrawTextBlock(painter, area, QString::fromStdString(name), true);
  if (FIncludeSubText && !Trimmed(Age()).empty()) {
    painter.setFont(GenogramFont(8));
    painter.setPen(kSubTextGrey);
    // Starts one letter M past the right edge of the centred name. With the area 100 wide from 0,
    // a name 60 wide and an M of 8, the age starts at 100 - 20 + 8 = 88. It uses a copy of the
    // area, so the subtext still hangs below the name.
    QRect ageArea = area.translated(area.width() - halfFree + QFontMetrics(painter.font()).horizontalAdvance('M'), 0);
    DrawTextBlock(painter, ageArea, QString::fromStdString(Age()), false);
  }
  if (FIncludeSubText && !Trimmed(SubText()).empty()) {
    painter.setFont(GenogramFont(7));
    painter.setPen(kSubTextGrey);
    // The pair \r\n comes first in the pattern, so a Windows line end splits once and gives no
    // empty line between.
    const QStringList lines = QString::fromStdString(SubText()).split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (const QString& line : lines) {
      // The height is that of the block just drawn. After a name at top 50 and 14 high the first
      // line starts at 64; if it wraps to 22 high, the next starts at 86.
      area.translate(0, area.height());
      DrawTextBlock(painter, area, line, true);
    }
  }
}

// Runs after the symbol so that the line crosses over any condition colours.
void TGenoGramNode::DrawDeceasedMark(QPainter& painter, const TGenogramNodeGeometry& g) const {
  if (!Deceased()) return;
  TPainterScope scope(painter);
  painter.setPen(QPen(QColor(0xFF, 0, 0), 2));
  const TGSegment mark = g.DeceasedMark();
  painter.drawLine(ToQPoint(mark.A), ToQPoint(mark.B));
}

void TGenoGramNode::DrawProbandArrow(QPainter& painter, const TGenogramNodeGeometry& g) const {
  TPainterScope scope(painter);
  painter.setPen(QPen(QColor(0, 0, 0xFF), 7));
  painter.setBrush(QColor(0, 0, 0xFF));
  const TGSegment shaft = g.ProbandArrowShaft();
  painter.drawLine(ToQPoint(shaft.A), ToQPoint(shaft.B));
  // The thick pen is for the shaft only; outlining the head with it would swell the head by
  // several pixels.
  painter.setPen(QPen(QColor(0, 0, 0xFF), 1));
  QPolygon head;
  for (const TGPoint& p : g.ProbandArrowHead()) head << ToQPoint(p);
  painter.drawPolygon(head);
}

QVariant TGenoGramNode::itemChange(GraphicsItemChange change, const QVariant& value) {
  // Lines depend on every node: a move repaints the whole graph.
  if (change == ItemPositionHasChanged && scene() != nullptr) scene()->update();
  return QGraphicsItem::itemChange(change, value);
}

void TGenoGramNode::hoverEnterEvent(QGraphicsSceneHoverEvent* event) {
  QGraphicsItem::hoverEnterEvent(event);
  if (FOwner != nullptr) FOwner->Raise(FOwner->OnRelativeMouseEnter, this);
}

void TGenoGramNode::hoverLeaveEvent(QGraphicsSceneHoverEvent* event) {
  QGraphicsItem::hoverLeaveEvent(event);
  if (FOwner != nullptr) FOwner->Raise(FOwner->OnRelativeMouseLeave, this);
}

// Qt's own handling goes first, so the press is dealt with before the owner's handler is told.
void TGenoGramNode::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) {
  QGraphicsItem::mouseDoubleClickEvent(event);
  if (FOwner != nullptr) FOwner->Raise(FOwner->OnRelativeDoubleClick, this);
}

// --- genogram --------------------------------------------------------------------------------

class TGenogramScene : public QGraphicsScene {
 public:
  explicit TGenogramScene(TGenogram* genogram) : QGraphicsScene(genogram), FGenogram(genogram) {}

 protected:
  // Qt paints the background before the items, which puts the connectors under the nodes. Only the
  // exposed rectangle is filled, but the full set of lines is drawn.
  void drawBackground(QPainter* painter, const QRectF& rect) override {
    painter->fillRect(rect, Qt::white);
    FGenogram->DrawConnectors(*painter);
  }

 private:
  TGenogram* FGenogram;
};

TGenogram::TGenogram(QWidget* parent)
    : QGraphicsView(parent),
      FScene(new TGenogramScene(this)),
      FDisplayConditions(std::make_unique<TGenogramConditionList>(this)) {
  setScene(FScene);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setRenderHint(QPainter::Antialiasing, true);
  // The legend is fixed to the viewport, so scrolling by copying pixels would drag old images of
  // it along; a full repaint avoids that.
  setViewportUpdateMode(FullViewportUpdate);
  setDragMode(NoDrag);
  // The view is the connection's context, so the lambda is disconnected when the view goes.
  QObject::connect(FScene, &QGraphicsScene::selectionChanged, this, [this] { SelectionChanged(); });
}

// The nodes go first, while the condition list they point to still exists; the scene itself is a
// child object that Qt deletes after the members. The flag and the blocked signals keep handlers
// from running on a half-destroyed view.
TGenogram::~TGenogram() {
  FDestroying = true;
  FScene->blockSignals(true);
  FScene->clear();
}

void TGenogram::SetNodes(TNodeList* list) {
  // These pointers would dangle once the scene is cleared. With signals blocked as well,
  // discarding selected nodes raises no OnRelativeSelected.
  FPreviousSelection.clear();
  FScene->blockSignals(true);
  FScene->clear();
  FScene->blockSignals(false);
  FList = list;
  if (list != nullptr) {
    for (int index = 0; index < list->GetCount(); ++index) {
      const TRef<IFamilyTreeNode> node = list->Node(index);
      // Entries are added in list order, and Nodes() hands them back in that order.
      if (!node || !node->GetVisible()) continue;
      auto* item = new TGenoGramNode(this, node);
      item->SetIncludeSubText(FIncludeSubText);
      item->SetConditionList(FDisplayConditions.get());
      // The scene takes ownership of the item here.
      FScene->addItem(item);
    }
  }
  const TGRect extent = ObjectsExtent();
  // The origin stays at 0, 0 and 100 is left beyond the farthest node: a right edge of 340 gives a
  // width of 440. The minimum of 10 keeps the rectangle from collapsing when nodes lie at negative
  // positions.
  FScene->setSceneRect(QRectF(0, 0, std::max(extent.Right + 100, 10), std::max(extent.Bottom + 100, 10)));
  viewport()->update();
}

// Builds a new vector on each call. The scene owns the nodes, so the pointers must not be kept
// across SetNodes.
std::vector<TGenoGramNode*> TGenogram::Nodes() const {
  std::vector<TGenoGramNode*> nodes;
  // Items in the order they were added.
  for (QGraphicsItem* item : FScene->items(Qt::AscendingOrder))
    if (auto* node = dynamic_cast<TGenoGramNode*>(item)) nodes.push_back(node);
  return nodes;
}

TGenoGramNode* TGenogram::NodeWithRelativeID(const std::string& relativeID) const {
  for (TGenoGramNode* node : Nodes()) {
    const std::string id = node->PersonRelativeID();
    // Nodes without an identifier are passed over, so an empty relativeID finds nothing.
    // ConnectorLines depends on this when a relative has no parent recorded.
    if (!id.empty() && SameText(id, relativeID)) return node;
  }
  return nullptr;
}

void TGenogram::DeselectAll() {
  // selectedItems returns a list of its own, so deselecting does not disturb the loop. Each change
  // reaches SelectionChanged.
  for (QGraphicsItem* item : FScene->selectedItems()) item->setSelected(false);
}

void TGenogram::SelectWithRelativeID(const std::string& relativeID) {
  TGenoGramNode* node = NodeWithRelativeID(relativeID);
  // An unknown identifier leaves the selection alone. So does a node already selected, even among
  // others, which lets a handler call this without starting another round of events.
  if (node == nullptr || node->isSelected()) return;
  DeselectAll();
  node->setSelected(true);
  ensureVisible(node);
}

// Reads the list SelectionChanged maintains, so the order is that of selecting, not of the scene.
std::vector<std::string> TGenogram::GetSelectedRelativeIDs() const {
  std::vector<std::string> ids;
  for (TGenoGramNode* node : FPreviousSelection) ids.push_back(node->RelativeID());
  return ids;
}

void TGenogram::mouseDoubleClickEvent(QMouseEvent* event) {
  QGraphicsView::mouseDoubleClickEvent(event);
  if (!FDestroying && OnDoubleClick) OnDoubleClick(*this);
}

// The common gate for the relative events: handlers receive a node that is not null and an
// identifier that is not empty, and nothing is raised during destruction.
void TGenogram::Raise(const TRelativeSelectedEvent& event, TGenoGramNode* node) {
  if (FDestroying || !event || node == nullptr) return;
  const std::string id = node->PersonRelativeID();
  if (!id.empty()) event(*this, node, id);
}

// Qt says only that the selection changed, so the difference is worked out here. If C and A were
// selected and now A and B are, the stored list becomes A, B, and the event is raised for C and
// then B. Both directions use the same event, so a handler must ask the node whether it is
// selected.
void TGenogram::SelectionChanged() {
  if (FDestroying) return;
  std::vector<TGenoGramNode*> now;
  for (TGenoGramNode* node : Nodes())
    if (node->isSelected()) now.push_back(node);
  // A copy, because the member is replaced below and a handler may change the selection again
  // during the loops.
  const std::vector<TGenoGramNode*> before = FPreviousSelection;
  // Keep the order in which nodes were selected.
  std::vector<TGenoGramNode*> ordered;
  for (TGenoGramNode* node : before)
    if (std::find(now.begin(), now.end(), node) != now.end()) ordered.push_back(node);
  for (TGenoGramNode* node : now)
    if (std::find(ordered.begin(), ordered.end(), node) == ordered.end()) ordered.push_back(node);
  // Stored before any event is raised, so a handler calling GetSelectedRelativeIDs sees the new
  // selection.
  FPreviousSelection = ordered;
  for (TGenoGramNode* node : before)
    if (std::find(now.begin(), now.end(), node) == now.end()) Raise(OnRelativeSelected, node);
  for (TGenoGramNode* node : now)
    if (std::find(before.begin(), before.end(), node) == before.end()) Raise(OnRelativeSelected, node);
}

void TGenogram::ClearDisplayConditions() { FDisplayConditions->Clear(); }

void TGenogram::ApplyDisplayConditions() {
  // The pointer is usually the same as before; setting it again is what makes each node repaint.
  for (TGenoGramNode* node : Nodes()) node->SetConditionList(FDisplayConditions.get());
  viewport()->update();
}

void TGenogram::SetIncludeSubText(bool value) {
  // Kept for the nodes a later SetNodes creates.
  FIncludeSubText = value;
  for (TGenoGramNode* node : Nodes()) node->SetIncludeSubText(value);
  viewport()->update();
}

// Groups children by their exact pair of parents. Two children of F and M share one union, while a
// third with only M known starts another, so half-siblings get separate lines.
std::vector<TGSegment> TGenogram::ConnectorLines() const {
  std::vector<TGSegment> lines;
  if (FList == nullptr) return lines;
  struct TUnion {
    TGenoGramNode* Father;
    TGenoGramNode* Mother;
    std::vector<TGRect> Children;
  };
  std::vector<TUnion> unions;
  for (TGenoGramNode* node : Nodes()) {
    const TRef<IPersonNode> person = Supports<IPersonNode>(node->TreeNode());
    if (!person) continue;
    const TRef<IRelative> relative = person->GetPersonData();
    if (!relative) continue;
    // A parent who has no node in the genogram comes back null and counts as absent; a child with
    // neither parent shown gets no line.
    TGenoGramNode* father = NodeWithRelativeID(relative->GetNaturalFatherID());
    TGenoGramNode* mother = NodeWithRelativeID(relative->GetNaturalMotherID());
    if (father == nullptr && mother == nullptr) continue;
    auto found = std::find_if(unions.begin(), unions.end(), [&](const TUnion& u) {
      return u.Father == father && u.Mother == mother;
    });
    if (found == unions.end()) {
      unions.push_back({father, mother, {}});
      // push_back may have moved the vector's storage, so the iterator is taken anew.
      found = unions.end() - 1;
    }
    found->Children.push_back(node->Bounds());
  }
  for (const TUnion& u : unions) {
    TConnectorNodes nodes;
    // These locals give the rectangles an address for TConnectorNodes, which holds pointers; they
    // must live until ConnectorSegments has returned.
    const TGRect fatherBounds = u.Father ? u.Father->Bounds() : TGRect{};
    const TGRect motherBounds = u.Mother ? u.Mother->Bounds() : TGRect{};
    nodes.Father = u.Father ? &fatherBounds : nullptr;
    nodes.Mother = u.Mother ? &motherBounds : nullptr;
    nodes.Children = u.Children;
    for (const TGSegment& segment : ConnectorSegments(nodes)) lines.push_back(segment);
  }
  return lines;
}

void TGenogram::DrawConnectors(QPainter& painter) const {
  TPainterScope scope(painter);
  painter.setPen(QPen(kConnectorGrey, 1));
  for (const TGSegment& line : ConnectorLines()) painter.drawLine(ToQPoint(line.A), ToQPoint(line.B));
}

void TGenogram::drawForeground(QPainter* painter, const QRectF&) {
  // The legend stays at the viewport's lower right, whatever the scroll position.
  painter->save();
  // The painter arrives in scene coordinates; after the reset it works in viewport pixels.
  painter->resetTransform();
  FDisplayConditions->DrawLegend(*painter, {viewport()->width(), viewport()->height()});
  painter->restore();
}

TGRect TGenogram::ObjectsExtent() const {
  const std::vector<TGenoGramNode*> nodes = Nodes();
  if (nodes.empty()) return {};
  // Starting from the first node, not an empty rectangle, keeps the origin out of the result: a
  // lone node at 200 gives Left 200. Labels and arrows outside the node rectangles are not
  // counted.
  TGRect extent = nodes.front()->Bounds();
  for (TGenoGramNode* node : nodes) {
    const TGRect b = node->Bounds();
    extent = {std::min(extent.Left, b.Left), std::min(extent.Top, b.Top),
              std::max(extent.Right, b.Right), std::max(extent.Bottom, b.Bottom)};
  }
  return extent;
}

void TGenogram::GetMinimumBounds(int& width, int& height) const {
  const TLegendMetrics legend = FDisplayConditions->GetLegendMetrics(GenogramFont(8));
  const TGRect extent = ObjectsExtent();
  // The legend's size is added in both directions to make room for it at the lower right. An
  // extent of 300 by 200 with a legend of 120 by 60 gives 470 by 310.
  width = extent.Width() + legend.LegendWidth + 50;
  height = extent.Height() + legend.LegendHeight + 50;
}

QImage TGenogram::AsBitmap() const {
  int width = 0, height = 0;
  GetMinimumBounds(width, height);
  QImage image(width + 1, height + 1, QImage::Format_RGB888);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, true);
  const TGRect extent = ObjectsExtent();
  // The drawing starts at the objects' top left, with room for the proband arrow.
  painter.translate(-extent.Left + 25, -extent.Top + 5);
  DrawConnectors(painter);
  // Drawn as unselected, so the picture has no handles or red names whatever is selected on
  // screen.
  for (TGenoGramNode* node : Nodes()) node->DrawFigure(painter, false);
  painter.resetTransform();
  // The legend at the picture's own lower right, so that it is always in the picture.
  FDisplayConditions->DrawLegend(painter, {width + 1, height + 1});
  return image;
}

bool TGenogram::PrintGenogram() {
  QPrinter printer(QPrinter::HighResolution);
  // A set handler takes the place of the dialog; a refusal from either ends here with nothing
  // printed.
  if (OnChoosePrinter) {
    if (!OnChoosePrinter(printer)) return false;
  } else {
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return false;
  }
  PrintGenogramTo(printer);
  return true;
}

void TGenogram::PrintGenogramTo(QPrinter& printer) const {
  // The name must be set before the painter begins, when the print job starts.
  printer.setDocName(QStringLiteral("Pedigree Genogram"));
  const QImage picture = AsBitmap();
  QPainter painter;
  if (!painter.begin(&printer)) return;
  const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
  // The lower limit of 1 keeps the area valid on a page smaller than the margins.
  const QRect area(20, 20, std::max(1, page.width() - 40), std::max(1, page.height() - 40));
  // Scales up as well as down. A 500 by 300 picture in a 1000 by 1400 area becomes 1000 by 600,
  // and centring puts its top at 20 + 400 = 420.
  QSize size = picture.size().scaled(area.size(), Qt::KeepAspectRatio);
  const QRect target(area.left() + (area.width() - size.width()) / 2,
                     area.top() + (area.height() - size.height()) / 2, size.width(), size.height());
  painter.drawImage(target, picture);
  painter.end();
}

}  // namespace halyard

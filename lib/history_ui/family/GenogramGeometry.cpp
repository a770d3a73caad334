#include "history_ui/family/GenogramGeometry.h"

#include <QFontMetrics>
#include <QRect>
#include <QString>

#include <algorithm>
#include <cmath>

namespace halyard {

namespace {

int RoundEven(double value) { return static_cast<int>(std::nearbyint(value)); }

}  // namespace

TGRect TGenogramNodeGeometry::SymbolRect() const {
  const int x0 = Bounds.Left + (Bounds.Width() - kSymbolSize) / 2;
  return {x0, Bounds.Top, x0 + kSymbolSize, Bounds.Top + kSymbolSize};
}

TGPoint TGenogramNodeGeometry::SymbolCentre() const {
  const TGRect r = SymbolRect();
  return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
}

TGPoint TGenogramNodeGeometry::SymbolTopCentre() const {
  const TGRect r = SymbolRect();
  return {(r.Left + r.Right) / 2, r.Top};
}

TGPoint TGenogramNodeGeometry::SymbolBottomCentre() const {
  const TGRect r = SymbolRect();
  return {(r.Left + r.Right) / 2, r.Bottom};
}

TGPoint TGenogramNodeGeometry::SymbolLeftMiddle() const {
  const TGRect r = SymbolRect();
  return {r.Left, (r.Top + r.Bottom) / 2};
}

TGPoint TGenogramNodeGeometry::SymbolRightMiddle() const {
  const TGRect r = SymbolRect();
  return {r.Right, (r.Top + r.Bottom) / 2};
}

std::array<TGPoint, 4> TGenogramNodeGeometry::Outline() const {
  return {TGPoint{Bounds.Left, Bounds.Top}, TGPoint{Bounds.Right, Bounds.Top},
          TGPoint{Bounds.Right, Bounds.Bottom}, TGPoint{Bounds.Left, Bounds.Bottom}};
}

TGRect TGenogramNodeGeometry::QuadrantRect(int quadrant) const {
  const TGRect r = SymbolRect();
  const int mx = (r.Left + r.Right) / 2;
  const int my = (r.Top + r.Bottom) / 2;
  switch (quadrant) {
    case 0: return {r.Left, r.Top, mx, my + 1};
    case 1: return {mx, r.Top, r.Right, my + 1};
    case 2: return {r.Left, my, mx, r.Bottom};
    case 3: return {mx, my + 1, r.Right, r.Bottom};
    default: return {};
  }
}

std::vector<TGPoint> TGenogramNodeGeometry::WedgePolygon(int quadrant) const {
  static constexpr int kStart[4] = {0, 270, 90, 180};
  if (quadrant < 0 || quadrant > 3) return {};
  const TGPoint c = SymbolCentre();
  const int start = kStart[quadrant];
  const int end = start + 90;
  std::vector<TGPoint> points;
  points.push_back(c);
  for (int degree = start; degree <= end; ++degree) {
    const double theta = degree * M_PI / 180.0;
    points.push_back({RoundEven(c.X - 15 * std::sin(theta)),
                      RoundEven(c.Y - 15 * std::cos(theta))});
  }
  points.push_back(c);
  return points;
}

TGSegment TGenogramNodeGeometry::DeceasedMark() const {
  const TGRect r = SymbolRect();
  return {{r.Left - 1, r.Bottom + 1}, {r.Right + 1, r.Top - 1}};
}

TGSegment TGenogramNodeGeometry::ProbandArrowShaft() const {
  return {{Bounds.Left - 20, Bounds.Bottom + 20}, {Bounds.Left - 8, Bounds.Bottom + 8}};
}

std::array<TGPoint, 3> TGenogramNodeGeometry::ProbandArrowHead() const {
  const TGPoint apex{Bounds.Left - 4, Bounds.Bottom + 4};
  const TGPoint tail{Bounds.Left - 20, Bounds.Bottom + 20};
  const double alpha = std::atan2(apex.Y - tail.Y, apex.X - tail.X);
  const double spread = M_PI / 6;
  auto corner = [&](double angle) {
    return TGPoint{RoundEven(apex.X - 16 * std::cos(angle)),
                   RoundEven(apex.Y - 16 * std::sin(angle))};
  };
  return {corner(alpha + spread), apex, corner(alpha - spread)};
}

std::vector<TGSegment> ConnectorSegments(const TConnectorNodes& nodes) {
  std::vector<TGSegment> lines;
  const TGRect* father = nodes.Father;
  const TGRect* mother = nodes.Mother;
  if (father == nullptr && mother == nullptr) return lines;
  const auto geometry = [](const TGRect* rect) { return TGenogramNodeGeometry(*rect); };
  TGPoint s;
  int yp = 0;
  if (father != nullptr) {
    s = geometry(father).SymbolBottomCentre();
    yp = s.Y;
  }
  if (mother != nullptr) {
    s = geometry(mother).SymbolBottomCentre();
    yp = s.Y;
  }
  const bool both = father != nullptr && mother != nullptr;
  TGPoint rmF, lmM, lmF, bcF, bcM;
  if (both) {
    const TGenogramNodeGeometry f = geometry(father);
    const TGenogramNodeGeometry m = geometry(mother);
    rmF = f.SymbolRightMiddle();
    lmF = f.SymbolLeftMiddle();
    lmM = m.SymbolLeftMiddle();
    bcF = f.SymbolBottomCentre();
    bcM = m.SymbolBottomCentre();
    lines.push_back({rmF, lmM});
    s = {(rmF.X + lmM.X) / 2, (rmF.Y + lmM.Y) / 2};
    yp = std::max(bcF.Y, bcM.Y);
  }
  int c = s.Y;
  const bool slanted = both && rmF.X != lmM.X;
  const auto unionY = [&](int x) {
    const std::int32_t product = (lmM.Y - rmF.Y) * (x - rmF.X);
    return lmF.Y + RoundEven(static_cast<double>(product) / (lmM.X - rmF.X));
  };
  if (nodes.Children.empty()) return lines;
  if (nodes.Children.size() == 1) {
    const TGPoint tc = geometry(&nodes.Children[0]).SymbolTopCentre();
    int d = tc.X;
    if (both) {
      if (d < bcF.X) d = bcF.X;
      if (bcM.X < d) d = bcM.X;
      if (slanted) c = unionY(d);
    } else {
      d = s.X;
    }
    lines.push_back({tc, {d, c}});
    return lines;
  }
  int leftX = INT_MAX, rightX = 0, topY = INT_MAX;
  for (const TGRect& child : nodes.Children) {
    const TGenogramNodeGeometry g(child);
    leftX = std::min(leftX, g.SymbolTopCentre().X);
    rightX = std::max(rightX, g.SymbolTopCentre().X);
    topY = std::min(topY, g.SymbolRect().Top);
  }
  const int ys = yp + RoundEven(static_cast<double>((topY - yp) * 80) / 100.0);
  lines.push_back({{leftX, ys}, {rightX, ys}});
  for (const TGRect& child : nodes.Children) {
    const TGPoint tc = geometry(&child).SymbolTopCentre();
    lines.push_back({tc, {tc.X, ys}});
  }
  const int h = (leftX + rightX) / 2;
  int x = h;
  if (both) {
    const int o = (rmF.X + lmM.X) / 2;
    if (h < rmF.X + father->Width() / 2 ||
        (lmM.X - mother->Width() / 2 < h && leftX <= o && leftX <= rightX))
      x = o;
    else
      x = h;
    if (x < bcF.X) x = std::max(bcF.X, leftX);
    if (bcM.X < x) x = std::min(bcM.X, rightX);
    if (slanted) c = unionY(x);
  }
  lines.push_back({{x, ys}, {x, c}});
  return lines;
}

TLegendMetrics LegendMetrics(const std::vector<std::string>& texts, const QFontMetrics& metrics) {
  TLegendMetrics result;
  if (texts.empty()) return result;
  int widest = 0;
  int heights = 0;
  for (const std::string& text : texts) {
    const QRect measured =
        metrics.boundingRect(QRect(10, 10, 50, 50), Qt::TextSingleLine, QString::fromStdString(text));
    widest = std::max(widest, measured.width());
    result.LineHeight = std::max(result.LineHeight, measured.height());
    heights += measured.height() + 5;
  }
  result.LegendWidth = 3 * result.LineHeight + widest + 20;
  result.LegendHeight = 5 + heights + 2;
  return result;
}

TLegendLayout LayoutLegend(const TLegendMetrics& metrics, int count, TGPoint bottomRight) {
  TLegendLayout layout;
  if (count <= 0) return layout;
  layout.Frame = {bottomRight.X - metrics.LegendWidth - 2, bottomRight.Y - metrics.LegendHeight - 2,
                  bottomRight.X - 2, bottomRight.Y - 2};
  const int x0 = layout.Frame.Left + metrics.LineHeight + 10;
  const int pitch = metrics.LineHeight + 5;
  for (int i = 0; i < count; ++i) {
    const int top = layout.Frame.Top + i * pitch + 5;
    const int bottom = layout.Frame.Top + (i + 1) * pitch;
    layout.Swatches.push_back({x0, top, x0 + metrics.LineHeight, bottom});
    layout.TextAreas.push_back({x0 + 2 * metrics.LineHeight, top, layout.Frame.Right, bottom});
  }
  return layout;
}

}  // namespace halyard

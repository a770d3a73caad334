// The genogram's drawing geometry as plain values: a node's symbol points, the condition
// quadrants and wedges, the proband arrow, the legend frame and the connector lines between
// parents and children. The widgets only paint what these answer.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

class QFontMetrics;

namespace halyard {

struct TGPoint {
  int X = 0;
  int Y = 0;
  bool operator==(const TGPoint&) const = default;
};

// Left, top, right, bottom; right and bottom lie one past the last pixel.
struct TGRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool operator==(const TGRect&) const = default;
};

struct TGSegment {
  TGPoint A;
  TGPoint B;
  bool operator==(const TGSegment&) const = default;
};

// The colours that mark conditions 0 to 3, as 0xRRGGBB.
inline constexpr std::array<std::uint32_t, 4> ConditionColours = {0xFFFF00, 0xFA8072, 0xADFF2F,
                                                                  0x66CCFF};
inline constexpr int kMaxDisplayConditions = 4;
inline constexpr int kSymbolSize = 30;
inline constexpr int kGenogramNodeWidth = 80;
inline constexpr int kGenogramNodeHeight = 46;

// The symbol and its anchor points for a node with the given bounds.
struct TGenogramNodeGeometry {
  TGRect Bounds;
  explicit TGenogramNodeGeometry(TGRect bounds) : Bounds(bounds) {}
  static TGenogramNodeGeometry At(int left, int top, int width = kGenogramNodeWidth,
                                  int height = kGenogramNodeHeight) {
    return TGenogramNodeGeometry({left, top, left + width, top + height});
  }
  TGRect SymbolRect() const;
  TGPoint SymbolCentre() const;
  TGPoint SymbolTopCentre() const;
  TGPoint SymbolBottomCentre() const;
  TGPoint SymbolLeftMiddle() const;
  TGPoint SymbolRightMiddle() const;
  // The four corners, left-top first, clockwise.
  std::array<TGPoint, 4> Outline() const;
  // The square's quadrant 0..3 filled for a condition.
  TGRect QuadrantRect(int quadrant) const;
  // The circle's wedge 0..3: the centre, the rim points degree by degree, the centre again.
  std::vector<TGPoint> WedgePolygon(int quadrant) const;
  // The deceased mark, one pixel beyond the symbol's lower-left and upper-right corners.
  TGSegment DeceasedMark() const;
  TGSegment ProbandArrowShaft() const;
  // First base corner, apex, second base corner.
  std::array<TGPoint, 3> ProbandArrowHead() const;
  // Where the labels start.
  TGRect TextArea() const { return {Bounds.Left, Bounds.Top + 40, Bounds.Right, Bounds.Bottom}; }
};

// The parents and children of one couple (either parent may be missing) as node bounds; the
// lines joining them.
struct TConnectorNodes {
  const TGRect* Father = nullptr;
  const TGRect* Mother = nullptr;
  std::vector<TGRect> Children;
};
std::vector<TGSegment> ConnectorSegments(const TConnectorNodes& nodes);

// The legend's size for condition texts in the given font.
struct TLegendMetrics {
  int LegendWidth = 0;
  int LegendHeight = 0;
  int LineHeight = 0;
};
TLegendMetrics LegendMetrics(const std::vector<std::string>& texts, const QFontMetrics& metrics);

// The legend's frame, swatches and text areas for a lower-right corner.
struct TLegendLayout {
  TGRect Frame;
  std::vector<TGRect> Swatches;
  std::vector<TGRect> TextAreas;
};
TLegendLayout LayoutLegend(const TLegendMetrics& metrics, int count, TGPoint bottomRight);

}  // namespace halyard

// Recording and replaying the display list.
#include "htmlview_ui/HTMLDisplayList.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <utility>

namespace halyard {

void THTMLDisplayList::Clear() {
  FOperations.clear();
  FClips.clear();
  FClipStack.clear();
  FFonts.clear();
  FImages.clear();
  FBands.clear();
  FTall.clear();
}

void THTMLDisplayList::PushClip(const QRectF& box, const QPainterPath& rounded) {
  TClip clip;
  clip.Parent = FClipStack.empty() ? -1 : FClipStack.back();
  clip.Box = clip.Parent < 0 ? box : box.intersected(FClips[clip.Parent].Box);
  clip.Path = rounded;
  FClips.push_back(std::move(clip));
  FClipStack.push_back(static_cast<int>(FClips.size()) - 1);
}

void THTMLDisplayList::PopClip() {
  if (!FClipStack.empty()) FClipStack.pop_back();
}

void THTMLDisplayList::Add(TOperation operation) {
  operation.Clip = FClipStack.empty() ? -1 : FClipStack.back();
  if (operation.Clip >= 0) operation.Box = operation.Box.intersected(FClips[operation.Clip].Box);
  if (operation.Box.isEmpty()) return;
  FOperations.push_back(std::move(operation));
}

void THTMLDisplayList::FillRect(const QRectF& box, const QColor& color) {
  TOperation operation;
  operation.Kind = TKind::FillRect;
  operation.Box = box;
  operation.Color = color;
  Add(std::move(operation));
}

void THTMLDisplayList::FillPath(const QPainterPath& path, const QColor& color) {
  TOperation operation;
  operation.Kind = TKind::FillPath;
  operation.Box = path.boundingRect();
  operation.Path = path;
  operation.Color = color;
  Add(std::move(operation));
}

void THTMLDisplayList::StrokePath(const QPainterPath& path, const QPen& pen) {
  TOperation operation;
  operation.Kind = TKind::StrokePath;
  const qreal half = pen.widthF() / 2 + 1;
  operation.Box = path.boundingRect().adjusted(-half, -half, half, half);
  operation.Path = path;
  operation.Pen = pen;
  Add(std::move(operation));
}

void THTMLDisplayList::Text(const QPointF& baseline, const QRectF& box, int font,
                            const QString& text, const QColor& color) {
  TOperation operation;
  operation.Kind = TKind::Text;
  operation.Box = box;
  operation.Point = baseline;
  operation.Resource = font;
  operation.Text = text;
  operation.Color = color;
  Add(std::move(operation));
}

void THTMLDisplayList::Image(const QRectF& box, int image) {
  TOperation operation;
  operation.Kind = TKind::Image;
  operation.Box = box;
  // The picture keeps its own place and size: the box shrinks to the clip for banding, and a
  // picture drawn into that would be squeezed instead of cut.
  operation.Point = box.topLeft();
  operation.Size = box.size();
  operation.Resource = image;
  Add(std::move(operation));
}

void THTMLDisplayList::TiledImage(const QRectF& area, int image, const QPointF& origin,
                                  const QSizeF& tile, bool repeatX, bool repeatY) {
  if (tile.width() < 1 || tile.height() < 1) return;
  TOperation operation;
  operation.Kind = TKind::TiledImage;
  operation.Box = area;
  operation.Resource = image;
  operation.Point = origin;
  operation.Size = tile;
  operation.RepeatX = repeatX;
  operation.RepeatY = repeatY;
  Add(std::move(operation));
}

void THTMLDisplayList::Control(const QRect& box, int index) {
  TOperation operation;
  operation.Kind = TKind::Control;
  operation.Box = box;
  operation.Resource = index;
  Add(std::move(operation));
}

int THTMLDisplayList::AddFont(const QFont& font) {
  FFonts.push_back(font);
  return static_cast<int>(FFonts.size()) - 1;
}

int THTMLDisplayList::AddImage(const QImage& image) {
  FImages.push_back(image);
  return static_cast<int>(FImages.size()) - 1;
}

void THTMLDisplayList::Finish(int) {
  // An operation taller than this many bands (a page may make a box two billion pixels tall)
  // is kept aside and looked at on every replay, so the bands stay as many as the short
  // operations need.
  constexpr int kMaxBandedSpan = 64;
  struct TSpan {
    int First;
    int Last;
  };
  std::vector<TSpan> spans(FOperations.size());
  FBands.clear();
  FTall.clear();
  for (std::size_t index = 0; index < FOperations.size(); ++index) {
    const QRectF& box = FOperations[index].Box;
    const double top = std::clamp(box.top(), 0.0, 2147483647.0);
    const double bottom = std::clamp(std::ceil(box.bottom()) - 1, top, 2147483647.0);
    spans[index] = {static_cast<int>(top) / kHTMLDisplayBandHeight,
                    static_cast<int>(bottom) / kHTMLDisplayBandHeight};
    if (spans[index].Last - spans[index].First >= kMaxBandedSpan) {
      FTall.push_back(static_cast<std::uint32_t>(index));
      spans[index].First = -1;
      continue;
    }
  }
  // Only the bands that hold something are kept, in order: a page cannot make millions of
  // empty ones by placing one word far down.
  std::vector<std::pair<int, std::uint32_t>> filed;
  for (std::size_t index = 0; index < FOperations.size(); ++index) {
    if (spans[index].First < 0) continue;
    for (int band = spans[index].First; band <= spans[index].Last; ++band)
      filed.emplace_back(band, static_cast<std::uint32_t>(index));
  }
  std::stable_sort(filed.begin(), filed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [band, index] : filed) {
    if (FBands.empty() || FBands.back().Index != band) FBands.push_back({band, {}});
    FBands.back().Members.push_back(index);
  }
}

void THTMLDisplayList::ApplyClip(QPainter& painter, int clip) const {
  if (clip < 0) {
    painter.setClipping(false);
    return;
  }
  painter.setClipRect(FClips[clip].Box);
  for (int at = clip; at >= 0; at = FClips[at].Parent)
    if (!FClips[at].Path.isEmpty()) painter.setClipPath(FClips[at].Path, Qt::IntersectClip);
}

void THTMLDisplayList::Replay(QPainter& painter, const QRect& area,
                              const TControlPainter& controls) const {
  if (area.isEmpty()) return;
  const int first = std::max(0, area.top()) / kHTMLDisplayBandHeight;
  const int last = std::max(0, area.bottom()) / kHTMLDisplayBandHeight;
  std::vector<std::uint32_t> chosen;
  auto band = std::lower_bound(FBands.begin(), FBands.end(), first,
                               [](const TBand& held, int index) { return held.Index < index; });
  int bandsUsed = 0;
  for (; band != FBands.end() && band->Index <= last; ++band, ++bandsUsed)
    chosen.insert(chosen.end(), band->Members.begin(), band->Members.end());
  chosen.insert(chosen.end(), FTall.begin(), FTall.end());
  if (bandsUsed > 1 || !FTall.empty()) {
    std::sort(chosen.begin(), chosen.end());
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
  }
  const QRectF view(area);
  painter.save();
  const bool wasClipping = painter.hasClipping();
  const QPainterPath outerClip = painter.clipPath();
  int appliedClip = -2;
  for (std::uint32_t index : chosen) {
    const TOperation& operation = FOperations[index];
    if (!operation.Box.intersects(view)) continue;
    if (operation.Clip != appliedClip) {
      ApplyClip(painter, operation.Clip);
      if (wasClipping) painter.setClipPath(outerClip, Qt::IntersectClip);
      appliedClip = operation.Clip;
    }
    switch (operation.Kind) {
      case TKind::FillRect:
        painter.fillRect(operation.Box, operation.Color);
        break;
      case TKind::FillPath:
        painter.fillPath(operation.Path, operation.Color);
        break;
      case TKind::StrokePath:
        painter.strokePath(operation.Path, operation.Pen);
        break;
      case TKind::Text:
        painter.setFont(FFonts[static_cast<std::size_t>(operation.Resource)]);
        painter.setPen(operation.Color);
        painter.drawText(operation.Point, operation.Text);
        break;
      case TKind::Image: {
        const QImage& image = FImages[static_cast<std::size_t>(operation.Resource)];
        painter.drawImage(QRectF(operation.Point, operation.Size), image);
        break;
      }
      case TKind::TiledImage: {
        const QImage& image = FImages[static_cast<std::size_t>(operation.Resource)];
        const QRectF paintArea = operation.Box.intersected(view);
        const qreal tileW = operation.Size.width();
        const qreal tileH = operation.Size.height();
        qreal startX = operation.Point.x();
        qreal startY = operation.Point.y();
        if (operation.RepeatX) startX -= std::ceil((startX - paintArea.left()) / tileW) * tileW;
        if (operation.RepeatY) startY -= std::ceil((startY - paintArea.top()) / tileH) * tileH;
        painter.save();
        painter.setClipRect(operation.Box, Qt::IntersectClip);
        for (qreal y = startY; y < paintArea.bottom(); y += tileH) {
          for (qreal x = startX; x < paintArea.right(); x += tileW) {
            painter.drawImage(QRectF(x, y, tileW, tileH), image);
            if (!operation.RepeatX) break;
          }
          if (!operation.RepeatY) break;
        }
        painter.restore();
        break;
      }
      case TKind::Control:
        if (controls) controls(painter, operation.Resource, operation.Box.toAlignedRect());
        break;
    }
  }
  painter.restore();
}

}  // namespace halyard

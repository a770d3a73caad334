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

void THTMLDisplayList::Finish(int documentHeight) {
  const int bands =
      std::max(1, (documentHeight + kHTMLDisplayBandHeight - 1) / kHTMLDisplayBandHeight);
  FBands.assign(static_cast<std::size_t>(bands), {});
  for (std::size_t index = 0; index < FOperations.size(); ++index) {
    const QRectF& box = FOperations[index].Box;
    const int first =
        std::clamp(static_cast<int>(std::floor(box.top())) / kHTMLDisplayBandHeight, 0, bands - 1);
    const int last = std::clamp(static_cast<int>(std::ceil(box.bottom())) / kHTMLDisplayBandHeight,
                                0, bands - 1);
    for (int band = first; band <= last; ++band)
      FBands[static_cast<std::size_t>(band)].push_back(static_cast<std::uint32_t>(index));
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
  if (FBands.empty() || area.isEmpty()) return;
  const int bands = static_cast<int>(FBands.size());
  const int first = std::clamp(area.top() / kHTMLDisplayBandHeight, 0, bands - 1);
  const int last = std::clamp(area.bottom() / kHTMLDisplayBandHeight, 0, bands - 1);
  std::vector<std::uint32_t> chosen;
  for (int band = first; band <= last; ++band) {
    const auto& members = FBands[static_cast<std::size_t>(band)];
    chosen.insert(chosen.end(), members.begin(), members.end());
  }
  if (first != last) {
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
        painter.drawImage(operation.Box, image);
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

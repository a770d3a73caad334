// What one layout draws, recorded once as painter operations and bucketed in bands of 512
// pixels, so painting and scrolling replay only the bands in view, never the document tree.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QPen>
#include <QRect>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class QPainter;

namespace halyard {

inline constexpr int kHTMLDisplayBandHeight = 512;

class THTMLDisplayList {
 public:
  enum class TKind : std::uint8_t {
    FillPath,
    FillRect,
    StrokePath,
    Text,
    Image,
    TiledImage,
    Control
  };

  // Draws form control `index` (of the document's control list) into `box`.
  using TControlPainter = std::function<void(QPainter& painter, int index, const QRect& box)>;

  void Clear();

  // Recording, in painting order. Every operation keeps the clip in force when it was added.
  void PushClip(const QRectF& box, const QPainterPath& rounded);
  void PopClip();
  void FillRect(const QRectF& box, const QColor& color);
  void FillPath(const QPainterPath& path, const QColor& color);
  void StrokePath(const QPainterPath& path, const QPen& pen);
  void Text(const QPointF& baseline, const QRectF& box, int font, const QString& text,
            const QColor& color);
  void Image(const QRectF& box, int image);
  // `image` repeated across `area` from `origin` (a tile's top-left corner) in the directions
  // asked, each tile `tile` large.
  void TiledImage(const QRectF& area, int image, const QPointF& origin, const QSizeF& tile,
                  bool repeatX, bool repeatY);
  void Control(const QRect& box, int index);
  int AddFont(const QFont& font);
  int AddImage(const QImage& image);
  // Files every operation under the bands it touches; call once after recording.
  void Finish(int documentHeight);
  // The operations too tall to band, replayed with every band.
  const std::vector<std::uint32_t>& TallOperations() const { return FTall; }

  // Paints the operations that touch `area` (document pixels) in their recorded order.
  void Replay(QPainter& painter, const QRect& area, const TControlPainter& controls) const;

  std::size_t OperationCount() const { return FOperations.size(); }
  // The bands that hold operations, from the top: the `band`th one's index (its top is the index
  // times the band height) and its operations, in order.
  std::size_t BandCount() const { return FBands.size(); }
  int BandIndex(std::size_t band) const { return FBands[band].Index; }
  const std::vector<std::uint32_t>& Band(std::size_t band) const { return FBands[band].Members; }
  QRectF OperationBox(std::size_t index) const { return FOperations[index].Box; }

 private:
  struct TClip {
    QRectF Box;         // the clip's extent, already intersected with the enclosing clip
    QPainterPath Path;  // empty for a plain rectangle
    int Parent = -1;
  };
  struct TOperation {
    TKind Kind = TKind::FillRect;
    int Clip = -1;
    int Resource = -1;  // font, image or control index
    QRectF Box;         // what it may paint, for banding
    QColor Color;
    QPointF Point;
    QSizeF Size;
    bool RepeatX = false;
    bool RepeatY = false;
    QPainterPath Path;
    QPen Pen;
    QString Text;
  };

  void Add(TOperation operation);
  void ApplyClip(QPainter& painter, int clip) const;

  std::vector<TOperation> FOperations;
  std::vector<TClip> FClips;
  std::vector<int> FClipStack;
  std::vector<QFont> FFonts;
  std::vector<QImage> FImages;
  struct TBand {
    int Index = 0;
    std::vector<std::uint32_t> Members;
  };
  std::vector<TBand> FBands;
  std::vector<std::uint32_t> FTall;
};

}  // namespace halyard

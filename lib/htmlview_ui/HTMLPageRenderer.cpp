// The off-screen renderer: a print-media engine document per call, replayed into an image.
#include "htmlview_ui/HTMLPageRenderer.h"

#include <QPainter>
#include <algorithm>
#include <cstring>

#include "htmlview_ui/HTMLEngine.h"
#include "htmlview_ui/HTMLPagination.h"

namespace halyard {

// Called back during a display list's replay, both for whole pictures and for page slices; it
// leaves the painter's state as it found it.
void PaintHTMLPlainControl(QPainter& painter, const THTMLFormControl& control, const QRect& box) {
  using TType = THTMLFormControl::TType;
  painter.save();
  painter.setPen(QColor(0x76, 0x76, 0x76));
  painter.setBrush(control.Type == TType::Submit ? QColor(0xef, 0xef, 0xef) : Qt::white);
  // A one-pixel outline reaches one pixel past the rectangle's right and bottom, so the shape is
  // drawn one smaller to stay inside the box.
  if (control.Type == TType::Radio)
    painter.drawEllipse(box.adjusted(0, 0, -1, -1));
  else
    painter.drawRect(box.adjusted(0, 0, -1, -1));
  painter.setPen(Qt::black);
  painter.setBrush(Qt::black);
  QString text;
  switch (control.Type) {
    case TType::CheckBox:
      if (control.Checked) painter.drawText(box, Qt::AlignCenter, QStringLiteral("\u2713"));
      break;
    case TType::Radio:
      // In a 13-pixel box the dot is 6 wide, 7 with its outline, which leaves 3 pixels free on
      // each side.
      if (control.Checked) painter.drawEllipse(box.adjusted(3, 3, -4, -4));
      break;
    case TType::Select:
      // An index outside the options, such as -1, leaves the text empty and only the frame is
      // drawn.
      if (control.Selected >= 0 && control.Selected < static_cast<int>(control.OptionTexts.size()))
        text =
            QString::fromStdString(control.OptionTexts[static_cast<std::size_t>(control.Selected)]);
      break;
    default:
      text = QString::fromStdString(control.Value);
      break;
  }
  if (!text.isEmpty()) {
    QFont font(QStringLiteral("Liberation Sans"));
    // Set in pixels, not points, so the text follows the painter's scale and not the device's
    // resolution; a PDF at 300 dpi would otherwise enlarge it.
    font.setPixelSize(13);
    painter.setFont(font);
    painter.drawText(
        box.adjusted(4, 0, -4, 0),
        (control.Type == TType::Submit ? Qt::AlignCenter : Qt::AlignLeft) | Qt::AlignVCenter, text);
  }
  painter.restore();
}

THTMLBitmap HTMLBitmapFromImage(const QImage& image) {
  THTMLBitmap bitmap;
  // A failed rendering arrives here as a null image and goes out as a bitmap without pixels.
  if (image.isNull()) return bitmap;
  bitmap.Width = image.width();
  bitmap.Height = image.height();
  bitmap.Pixels.resize(static_cast<std::size_t>(bitmap.Width) * bitmap.Height);
  // Copied row by row, so the source's line stride need not equal its width. Four bytes are taken
  // for each pixel, so the image must be in a 32-bit format, as the ARGB32 images made here are.
  for (int row = 0; row < bitmap.Height; ++row)
    std::memcpy(bitmap.Pixels.data() + static_cast<std::size_t>(row) * bitmap.Width,
                image.constScanLine(row), static_cast<std::size_t>(bitmap.Width) * 4);
  return bitmap;
}

QImage RenderHTMLToImage(const std::string& html, std::int32_t width, std::int32_t maxHeight,
                         const THTMLImageSource& images) {
  // The order matters: the image source is set before loading, the layout gives the height, and
  // the recording must exist before the replay.
  THTMLEngineDocument document(THTMLMedia::Print);
  SetHTMLImageSource(document, images);
  document.Load(html);
  document.Layout(width);
  document.Record();
  // At least one row, since an image of height 0 would be null and look like a failure.
  int height = std::max(1, document.Height());
  if (maxHeight > 0) height = std::min(height, maxHeight);
  QImage image(document.LayoutWidth(), height, QImage::Format_ARGB32);
  // Null when the size is too large or memory runs out; a painter could not begin on it.
  if (image.isNull()) return image;
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  const auto& controls = document.Controls();
  // The replay passes a control's index and box; the index refers to this same document's control
  // list.
  document.DisplayList().Replay(
      painter, image.rect(), [&controls](QPainter& target, int index, const QRect& box) {
        PaintHTMLPlainControl(target, controls[static_cast<std::size_t>(index)], box);
      });
  painter.end();
  return image;
}

THTMLBitmap THTMLPageRenderer::RenderAsBitmap(const std::string& html, std::int32_t width,
                                              std::int32_t maxHeight) {
  return HTMLBitmapFromImage(RenderHTMLToImage(html, width, maxHeight));
}

THTMLBitmap THTMLPageRenderer::RenderAsBitmap(const std::string& html, std::int32_t width,
                                              std::int32_t maxHeight,
                                              const THTMLImageSource& images) {
  return HTMLBitmapFromImage(RenderHTMLToImage(html, width, maxHeight, images));
}

TRef<IHTMLPagedDocument> THTMLPageRenderer::Paginate(const std::string& html,
                                                     const THTMLPageOptions& options) {
  return MakeRef<THTMLPagedDocument>(html, options, true);
}

std::int32_t THTMLPageRenderer::CountPages(const std::string& html,
                                           const THTMLPageOptions& options) {
  // Counting needs only the layout and the cuts, so the recording is skipped.
  return MakeRef<THTMLPagedDocument>(html, options, false)->PageCount();
}

}  // namespace halyard

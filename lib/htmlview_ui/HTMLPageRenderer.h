// Documents drawn as pictures or put on A4 pages off screen: one engine document per call, on any
// thread.
#pragma once

#include <QImage>
#include <cstdint>
#include <string>

#include "html/seams/HTMLPageRendererIntf.h"

class QPainter;
class QRect;

namespace halyard {

struct THTMLFormControl;

// The document laid out `width` pixels wide for print media and drawn on white, as tall as its
// content, at most `maxHeight` (no limit when 0 or less). Form controls are drawn plainly (no
// widget style, which belongs to the main thread); panels stay empty.
// Images come from `images` (none without it).
QImage RenderHTMLToImage(const std::string& html, std::int32_t width, std::int32_t maxHeight,
                         const THTMLImageSource& images = {});

// A form control in a picture: a frame, a check or a dot, the shown text; no widget style.
void PaintHTMLPlainControl(QPainter& painter, const THTMLFormControl& control, const QRect& box);
// The picture's pixels as the seam hands them out.
THTMLBitmap HTMLBitmapFromImage(const QImage& image);

class THTMLPageRenderer : public TebInterfacedObject, public virtual IHTMLPageRenderer {
 public:
  THTMLBitmap RenderAsBitmap(const std::string& html, std::int32_t width,
                             std::int32_t maxHeight) override;
  THTMLBitmap RenderAsBitmap(const std::string& html, std::int32_t width, std::int32_t maxHeight,
                             const THTMLImageSource& images) override;
  TRef<IHTMLPagedDocument> Paginate(const std::string& html,
                                    const THTMLPageOptions& options) override;
  std::int32_t CountPages(const std::string& html, const THTMLPageOptions& options) override;
};

}  // namespace halyard

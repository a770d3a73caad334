// Documents drawn as pictures off screen: one engine document per call, on any thread.
#pragma once

#include <QImage>
#include <cstdint>
#include <string>

#include "html/HTMLPageRendererIntf.h"

namespace halyard {

// The document laid out `width` pixels wide for print media and drawn on white, as tall as its
// content, at most `maxHeight` (no limit when 0 or less). Form controls are drawn plainly (no
// widget style, which belongs to the main thread); panels stay empty.
QImage RenderHTMLToImage(const std::string& html, std::int32_t width, std::int32_t maxHeight);

class THTMLPageRenderer : public TebInterfacedObject, public virtual IHTMLPageRenderer {
 public:
  THTMLBitmap RenderAsBitmap(const std::string& html, std::int32_t width,
                             std::int32_t maxHeight) override;
};

}  // namespace halyard

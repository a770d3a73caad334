// The seam through which code below the user-interface layer has an HTML document drawn as a
// picture: the display library installs the renderer, pages and document builders ask for it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ebInterface.h"

namespace halyard {

// A drawn document: `Width` × `Height` pixels, each 0xAARRGGBB, row after row from the top.
struct THTMLBitmap {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::vector<std::uint32_t> Pixels;
};

class IHTMLPageRenderer : public virtual IInterface {
 public:
  // Lays the document out `width` pixels wide (clamped as the engine clamps every layout) and
  // draws it on white, as tall as its content but at most `maxHeight` pixels (no limit when
  // `maxHeight` is 0 or less). One document per call; safe on any thread, and the same call
  // gives the same pixels on every thread.
  virtual THTMLBitmap RenderAsBitmap(const std::string& html, std::int32_t width,
                                     std::int32_t maxHeight) = 0;
};

// The display library installs its renderer; null removes it.
void SetHTMLPageRenderer(TRef<IHTMLPageRenderer> renderer);
// The installed renderer, or null.
TRef<IHTMLPageRenderer> HTMLPageRenderer();

}  // namespace halyard

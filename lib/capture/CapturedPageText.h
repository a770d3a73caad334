// The text of one captured page, whatever it was printed as (a metafile page or a PDF page): one
// pass reports every piece of text touching a rectangle of interest. Coordinates are the page's
// frame unit (1/100 mm from the top-left corner); texts are UTF-8.
#pragma once

#include <functional>
#include <string>

#include "core/Graphics.h"

namespace halyard {

struct TCapturedTextPiece {
  std::string FullText;
  TRect FullRect;
  std::string InterestText;
  TRect InterestRect;
  // Negative: the character height, as a logical font's height gives it.
  int FontHeight = 0;
  int SpaceWidth = 0;
};

using TCapturedTextHandler = std::function<void(const TCapturedTextPiece& piece)>;

class ICapturedPageText {
 public:
  virtual ~ICapturedPageText() = default;
  // One pass with `interestRect` as the rectangle of interest; pieces in page order.
  virtual void Process(const TRect& interestRect, const TCapturedTextHandler& handler) = 0;
};

}  // namespace halyard

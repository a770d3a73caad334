// A link on a PDF page, as the engine's PDF writer draws it and the document builders finish it.
// Standard library only: the PDF joining unit builds as C++17 with nothing else in sight.
#pragma once

#include <cstdint>
#include <string>

namespace halyard {

// A link on a PDF page, in PDF points from the page's top-left corner.
struct TPDFLinkArea {
  std::int32_t Page = 0;  // from 0
  double Left = 0;
  double Top = 0;
  double Right = 0;
  double Bottom = 0;
  std::string Url;
};

}  // namespace halyard

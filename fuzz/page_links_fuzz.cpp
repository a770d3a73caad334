// Link texts and image names of a shown page, as its HTML may carry them, into a page: the hint,
// the link handling and the image look-up (the page's own images, then the shared button images
// and the generated strips). A hint is the "hint" parameter or the link itself; only the page's
// two actions are handled, each with a refresh; an image name gives a memory stream or null.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/Streams.h"
#include "core/StrCase.h"
#include "html/xhtml/UFrameworkHTMLLinkEvaluator.h"
#include "html/pages/UHTMLPage.h"
#include "html/pages/UHTMLPageEvent.h"

namespace {

class TFuzzPageGraphic : public halyard::TPageGraphic {
 public:
  void SaveToStream(halyard::TStream& stream) const override { stream.WriteBuffer("GIF89a", 6); }
};

void RestockImages(halyard::THTMLPage& page) {
  page.AddImage("chart.png", std::make_unique<halyard::TStringStream>("chart"));
  page.AddImage("Graph.JPEG", std::make_unique<TFuzzPageGraphic>());
}

void CheckOneLink(halyard::THTMLPage& page, const std::string& text) {
  using namespace halyard;
  TRef<THTMLPageEvent> event = MakeRef<THTMLPageEvent>(nullptr, nullptr, text);
  std::string hint = "stale";
  page.GetHint(event, hint);
  if (!hint.empty() && hint != text && hint != GetLinkParameter(text, "hint", ""))
    __builtin_trap();

  const std::string action = GetLinkParameter(text, "action", "");
  const bool owned = SameText(action, "ClearGraphs") || SameText(action, "CHANGE_DISPLAY_TYPE");
  const int imagesBefore = page.GetImages().Count();
  bool handled = !owned;
  page.HandleLink(event, handled);
  if (handled != owned || event->GetRefresh() != owned) __builtin_trap();
  if (!SameText(action, "ClearGraphs") && page.GetImages().Count() != imagesBefore)
    __builtin_trap();
  if (SameText(action, "CHANGE_DISPLAY_TYPE") &&
      page.GetActiveDisplayTypes() != GetLinkParameter(text, "display_type", ""))
    __builtin_trap();

  // Every name is answered without an error: the page's images are memory streams.
  TMemoryStream* image = page.GetImageMemoryStream(text);
  if (image != nullptr && image->Size() < 0) __builtin_trap();
  if (page.GetImages().Count() == 0) RestockImages(page);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  halyard::TRef<halyard::THTMLPage> page = halyard::MakeRef<halyard::THTMLPage>();
  RestockImages(*page);
  std::size_t start = 0;
  while (start <= input.size()) {
    std::size_t end = input.find('\n', start);
    if (end == std::string_view::npos) end = input.size();
    CheckOneLink(*page, std::string(input.substr(start, end - start)));
    start = end + 1;
  }
  return 0;
}

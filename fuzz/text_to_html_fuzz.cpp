// Any bytes as message text into the HTML text conversion, with every flag and with an
// evaluator that accepts every link: valid UTF-8 in gives valid UTF-8 out, and no "<" of the
// input survives outside the tags and anchors the conversion makes itself.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/Utf8.h"
#include "html/xhtml/HTMLLinkEvaluatorIntf.h"
#include "html/xhtml/UHTMLText.h"
#include "util/ebString.h"

namespace {

class TAcceptAllLinks : public halyard::TebInterfacedObject,
                        public virtual halyard::IHTMLLinkEvaluator {
 public:
  bool IsLinkValid(const std::string&, std::string&) override { return true; }
};

// The output with the conversion's own markup taken out.
std::string WithoutOwnMarkup(std::string text) {
  for (std::size_t at; (at = text.find("<a href=\"")) != std::string::npos;) {
    const std::size_t end = text.find("\" target=\"_blank\">", at);
    if (end == std::string::npos) __builtin_trap();
    text.erase(at, end + 18 - at);
  }
  for (std::string_view tag : {"</a>", "<br />", "<b>", "</b>", "<u>", "</u>",
                               "<FONT COLOR=\"RED\">", "<FONT COLOR=\"blue\">", "</FONT>"})
    text = halyard::ReplaceAll(text, tag, "");
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned flags = data[0];
  const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  halyard::TRef<TAcceptAllLinks> evaluator = halyard::MakeRef<TAcceptAllLinks>();
  const std::string html = halyard::TextToHTML(input, (flags & 1) != 0, (flags & 2) != 0,
                                               (flags & 4) != 0 ? evaluator.get() : nullptr);
  if (halyard::Utf8IsValid(input) && !halyard::Utf8IsValid(html)) __builtin_trap();
  if (WithoutOwnMarkup(html).find('<') != std::string::npos) __builtin_trap();
  return 0;
}

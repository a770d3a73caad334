// Fuzzed monograph mark-up through the scanner, as a Composition section and as any other: every
// "<" of the fragment opens one of the scanner's own elements, so the database's text can never
// write markup of its own; image sources are quoted attribute values. The fragment as the page
// writes it parses as XML.
#include <libxml/parser.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "html/seams/UMedicationHTMLAdapterCorrish.h"
#include "medication/MIMSTextToHTML.h"

using namespace halyard;

namespace {

bool StartsKnownElement(std::string_view rest) {
  static const char* const kElements[] = {
      "<p>",   "<b>",    "</b>",  "<i>",    "</i>",     "</span>",
      "<sub>", "</sub>", "<sup>", "</sup>", "<br><img src=\"", "<span class=\"mimsHD"};
  for (const char* element : kElements) {
    if (rest.substr(0, std::strlen(element)) == element) return true;
  }
  return false;
}

void CheckWellFormed(const std::string& html) {
  const std::string wrapped = "<div>" + MIMSFragmentToXHTML(html) + "</div>";
  xmlDocPtr doc = xmlReadMemory(wrapped.data(), static_cast<int>(wrapped.size()), nullptr, "UTF-8",
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc) __builtin_trap();
  xmlFreeDoc(doc);
}

void Check(const std::string& html) {
  CheckWellFormed(html);
  for (std::size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
    const std::string_view rest = std::string_view(html).substr(at);
    if (!StartsKnownElement(rest)) __builtin_trap();
    if (rest.substr(0, 14) == "<br><img src=\"") {
      const std::size_t close = rest.find('"', 14);
      if (close == std::string_view::npos || rest.substr(close, 2) != "\">") __builtin_trap();
      if (rest.substr(14, close - 14).find_first_of("<>") != std::string_view::npos)
        __builtin_trap();
      at += close;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  static const TRef<IMedicationHTMLAdapter> adapter = MakeRef<TMedicationHTMLAdapterCorrish>();
  Check(MIMSTextToHTML(adapter, text, "Composition"));
  Check(MIMSTextToHTML(adapter, text, "Dosage"));
  return 0;
}

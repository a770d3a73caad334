// HTML from outside senders made into well-formed XHTML through HTML Tidy, with what a page must
// never carry taken out (scripts, frames, plug-ins, event handlers, script URLs).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace halyard {

// Inputs above this are refused before Tidy runs; cleaned pages deeper than the nesting limit
// are refused after it.
inline constexpr std::size_t kMaxHTMLDocumentBytes = 32u * 1024u * 1024u;
inline constexpr int kMaxHTMLNestingDepth = 512;

// The lenient form: Tidy's XHTML (XML declaration, Tidy's default document type), sanitised.
// Never raises: when Tidy gives up, or the document is refused, the result is empty rather than
// the unsanitised input, so nothing live from outside gets through.
std::string TidyHTMLToXHTML(std::string_view html);

// The strict form: a transitional document type, "&nbsp;" written "&#160;" and empty titles
// filled, so the light XML reader accepts the result. Raises EHTMLToXHTMLException when Tidy
// produces nothing or fails, and for refused documents; EXMLParseError when Tidy's output is
// still not well-formed.
std::string HTMLToXHTML(std::string_view html);

// What one clean-up takes: its work units (allocations, reports, nodes walked, text read by the
// fix-ups) and the most memory it held at once, as the allocator lays it out.
struct THTMLCleanUpCost {
  std::size_t Work = 0;
  std::size_t PeakBytes = 0;
};
// The strict form's clean-up of `html`, its result dropped, with what it took; the whole cost
// when it ran to its end, else what it took until it was stopped (an empty cost for a page over
// kMaxHTMLDocumentBytes). Raises EXMLParseError as HTMLToXHTML does. For measuring pages against
// the ceilings.
THTMLCleanUpCost MeasureHTMLToXHTML(std::string_view html);
// The most any clean-up may take, whatever the page's size; a page that needs more gives "HTML
// document too costly to convert" in the strict form and the empty text in the lenient one.
THTMLCleanUpCost HTMLCleanUpCeiling();

}  // namespace halyard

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

}  // namespace halyard

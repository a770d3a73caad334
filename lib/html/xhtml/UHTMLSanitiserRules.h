// The rules every HTML document from outside passes before anything shows it: which elements and
// attributes are live content, and how deeply markup may nest before a parser sees it. The Tidy
// clean-up and the display engine's gate apply the same table.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace halyard {

// True for elements that run code, load other documents or replace the page (dropped with their
// content), and for a meta element whose http-equiv is a refresh. Names in any case.
bool SanitiserDropsElement(std::string_view name, std::string_view httpEquiv);

// True for every "on…" attribute and every attribute whose value is a script URL (in a style,
// anywhere in it).
bool SanitiserAttributeIsLive(std::string_view name, std::string_view value);

// A prefixed attribute other than "xml:" and "xmlns:" ones: its prefix is declared nowhere in
// the page, which no namespace-aware reader then takes.
bool SanitiserAttributeHasForeignPrefix(std::string_view name);

// The value as a browser reads a URL from it: character references decoded, blanks and control
// characters dropped, letters in lower case.
std::string SanitiserURLForm(std::string_view value);

// Prepares markup for a parser: an upper estimate of how deeply it will nest (start tags push,
// end tags pop back to their element, void and self-closed elements do not nest, and a sibling
// element replaces the open one of its kind unless a container lies between them), and the end
// tags of tables that are not open dropped (a browser ignores them too; Tidy can loop on them).
// False when more than `maxOpenElements` would be open at once.
bool PrepareHTMLForParser(std::string_view html, std::size_t maxOpenElements,
                          std::string& prepared);

}  // namespace halyard

// The shared sanitiser table: live elements and attributes, script URLs, the nesting pre-scan.
#include "html/xhtml/UHTMLSanitiserRules.h"

#include <array>
#include <utility>
#include <vector>

#include "core/CharClass.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"

namespace halyard {

namespace {

// Elements that run code, load other documents or replace the page: dropped with their content.
constexpr std::array<std::string_view, 7> kSanitiserDroppedElements = {
    "script", "iframe", "frame", "object", "embed", "applet", "base"};
// Kept in lower case and with the colon, because they are matched against SanitiserURLForm's
// output; without the colon a relative link such as "javascript/help.html" would match too.
constexpr std::array<std::string_view, 2> kSanitiserScriptSchemes = {"javascript:", "vbscript:"};

// Elements that never hold content, and those a start tag of their own kind closes.
constexpr std::array<std::string_view, 16> kPreScanVoidElements = {
    "area",   "base", "br",   "col",   "embed",  "hr",    "img", "input",
    "keygen", "link", "meta", "param", "source", "track", "wbr", "frame"};
constexpr std::array<std::string_view, 8> kPreScanSiblingElements = {"p",  "li", "dt", "dd",
                                                                     "td", "th", "tr", "option"};
// These stop the search for an open sibling: in "<ul><li><ul><li>" the second "li" meets the inner
// "ul" first, so the outer item stays open and the depth is 4.
constexpr std::array<std::string_view, 7> kPreScanContainerElements = {
    "table", "ul", "ol", "dl", "select", "div", "blockquote"};

bool PreScanNameIn(std::string_view name, const auto& names) {
  for (std::string_view candidate : names)
    if (name == candidate) return true;
  return false;
}

}  // namespace

// Scans forward with a stack of open element names and only then writes the copy, so when the
// result is false `prepared` still holds what the caller had in it.
bool PrepareHTMLForParser(std::string_view html, std::size_t maxOpenElements,
                          std::string& prepared) {
  std::vector<std::string> open;
  // Half-open byte ranges of `html` to leave out of the copy, in the order found.
  std::vector<std::pair<std::size_t, std::size_t>> strayTableEnds;
  std::size_t at = 0;
  while ((at = html.find('<', at)) != std::string_view::npos) {
    const std::size_t tagStart = at;
    ++at;
    if (at >= html.size()) break;
    if (html[at] == '!' || html[at] == '?') continue;
    const bool endTag = html[at] == '/';
    if (endTag) ++at;
    std::size_t nameEnd = at;
    while (nameEnd < html.size() && IsAsciiAlnum(html[nameEnd])) ++nameEnd;
    // A "<" with no name after it, as in "a < b", is text and opens nothing.
    if (nameEnd == at) continue;
    const std::string name = LowerCase(html.substr(at, nameEnd - at));
    const std::size_t tagEnd = html.find('>', nameEnd);
    const bool selfClosed =
        tagEnd != std::string_view::npos && tagEnd > nameEnd && html[tagEnd - 1] == '/';
    // Resuming after the name rather than after ">" means that a tag without ">" does not end the
    // scan.
    at = nameEnd;
    if (endTag) {
      bool closed = false;
      // Closing an element also closes what is open inside it: with div, b, i open, "</b>" leaves
      // div. An end tag without a match leaves the stack as it was.
      for (std::size_t index = open.size(); index > 0; --index) {
        if (open[index - 1] == name) {
          open.resize(index - 1);
          closed = true;
          break;
        }
      }
      if (!closed && name == "table")
        strayTableEnds.emplace_back(tagStart,
                                    tagEnd == std::string_view::npos ? nameEnd : tagEnd + 1);
      continue;
    }
    if (selfClosed || PreScanNameIn(name, kPreScanVoidElements)) continue;
    if (PreScanNameIn(name, kPreScanSiblingElements)) {
      // A row, cell, item or paragraph closes the open one of its kind in the same container.
      for (std::size_t index = open.size(); index > 0; --index) {
        // The old sibling goes with everything inside it: with table, tr, td open, a new "tr"
        // leaves table, tr after the push below.
        if (open[index - 1] == name) {
          open.resize(index - 1);
          break;
        }
        if (PreScanNameIn(open[index - 1], kPreScanContainerElements)) break;
      }
    }
    open.push_back(name);
    // Exactly maxOpenElements may be open. Stopping here also bounds the stack, and with it the
    // searches through it for each tag.
    if (open.size() > maxOpenElements) return false;
  }
  prepared.clear();
  prepared.reserve(html.size());
  std::size_t copied = 0;
  for (const auto& [start, end] : strayTableEnds) {
    prepared.append(html.substr(copied, start - copied));
    copied = end;
  }
  prepared.append(html.substr(copied));
  return true;
}

// Gives a form for comparison: "Java&#115;cript:" becomes "javascript:".
std::string SanitiserURLForm(std::string_view value) {
  std::string text;
  text.reserve(value.size());
  for (std::size_t index = 0; index < value.size(); ++index) {
    char ch = value[index];
    if (ch == '&' && index + 2 < value.size() && value[index + 1] == '#') {
      const bool hex = value[index + 2] == 'x' || value[index + 2] == 'X';
      std::size_t digit = index + (hex ? 3 : 2);
      unsigned long code = 0;
      std::size_t end = digit;
      // The bound is tested before each digit, so `code` stays below 0x1100000 and cannot overflow
      // however many digits follow.
      while (end < value.size() && (hex ? IsHexDigit(value[end]) : IsAsciiDigit(value[end])) &&
             code < 0x110000) {
        code = code * (hex ? 16 : 10) +
               static_cast<unsigned long>(hex ? HexDigitValue(value[end]) : DigitValue(value[end]));
        ++end;
      }
      if (end > digit) {
        // The semicolon is optional: "&#106avascript:" reads 106 as "j" and goes on with "a".
        if (end < value.size() && value[end] == ';') ++end;
        index = end - 1;
        // References to blanks, control characters up to 0x20 and anything from 0x80 up add
        // nothing; the schemes compared are plain ASCII.
        if (code > 0x20 && code < 0x80) text += AsciiToLower(static_cast<char>(code));
        continue;
      }
    }
    if (ch == '&') {
      // The named references that hide the pieces of a scheme.
      for (std::string_view named : {"&colon;", "&tab;", "&newline;"}) {
        if (SameText(value.substr(index, named.size()), named)) {
          if (named == "&colon;") text += ':';
          index += named.size() - 1;
          // Zero marks a match for the test after the loop; a tab or newline reference thus
          // vanishes like the raw character, while an "&" that matches nothing is copied.
          ch = 0;
          break;
        }
      }
      if (ch == 0) continue;
    }
    // The cast keeps bytes from 0x80 up, which are negative where char is signed and would
    // otherwise be dropped as blanks.
    if (static_cast<unsigned char>(ch) <= 0x20) continue;
    text += AsciiToLower(ch);
  }
  return text;
}

bool SanitiserAttributeHasForeignPrefix(std::string_view name) {
  const std::size_t colon = name.find(':');
  if (colon == std::string_view::npos) return false;
  // "xlink:href" gives "xlink" and counts as foreign, "xml:lang" does not; a name starting with a
  // colon has an empty prefix and counts too.
  const std::string prefix = LowerCase(name.substr(0, colon));
  return prefix != "xml" && prefix != "xmlns";
}

bool SanitiserAttributeIsLive(std::string_view name, std::string_view value) {
  const std::string lowerName = LowerCase(name);
  if (lowerName.size() > 2 && lowerName.starts_with("on")) return true;
  const std::string url = SanitiserURLForm(value);
  for (std::string_view scheme : kSanitiserScriptSchemes) {
    // Tested whatever the attribute's name. Outside a style only the start matters, so a title
    // that merely mentions "javascript:" further on stays.
    if (url.starts_with(scheme)) return true;
    if (lowerName == "style" && url.find(scheme) != std::string::npos) return true;
  }
  return false;
}

bool SanitiserDropsElement(std::string_view name, std::string_view httpEquiv) {
  const std::string lowerName = LowerCase(name);
  for (std::string_view dropped : kSanitiserDroppedElements)
    if (lowerName == dropped) return true;
  // The value is normalised first, so " Re&#102;resh" is recognised as well; httpEquiv plays no
  // part for other elements.
  return lowerName == "meta" && SameText(SanitiserURLForm(httpEquiv), "refresh");
}

}  // namespace halyard

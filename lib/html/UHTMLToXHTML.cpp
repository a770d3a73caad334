// The HTML clean-up: one Tidy document per call, fed and read as UTF-8, its report kept in its
// own buffer (Tidy never prints), then the sanitiser over Tidy's tree before it is written.
#include "html/UHTMLToXHTML.h"

#include <tidy/tidy.h>
#include <tidy/tidybuffio.h>

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "core/CharClass.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "util/ebString.h"
#include "html/HTMLExceptions.h"
#include "html/UXHTMLParser.h"

namespace halyard {

namespace {

constexpr const char* kHTMLToXHTMLSevereError =
    "A severe error (%d) has occurred during HTML to XHTML conversion: %s";
constexpr const char* kHTMLDocumentTooLarge = "HTML document too large (%d bytes)";
constexpr const char* kHTMLNestedTooDeeply = "HTML nested too deeply";

// Elements that run code, load other documents or replace the page: dropped with their content.
constexpr std::array<std::string_view, 7> kSanitiserDroppedElements = {
    "script", "iframe", "frame", "object", "embed", "applet", "base"};
constexpr std::array<std::string_view, 2> kSanitiserScriptSchemes = {"javascript:", "vbscript:"};

// Tidy's parser recurses once per open element, so markup nested past this many levels is
// refused before Tidy sees it (the walk after Tidy applies the tighter kMaxHTMLNestingDepth).
constexpr std::size_t kMaxHTMLOpenElementsBeforeTidy = 4 * kMaxHTMLNestingDepth;

// Elements that never hold content, and those a start tag of their own kind closes.
constexpr std::array<std::string_view, 16> kPreScanVoidElements = {
    "area", "base", "br", "col", "embed", "hr", "img", "input", "keygen", "link", "meta",
    "param", "source", "track", "wbr", "frame"};
constexpr std::array<std::string_view, 8> kPreScanSiblingElements = {
    "p", "li", "dt", "dd", "td", "th", "tr", "option"};
constexpr std::array<std::string_view, 7> kPreScanContainerElements = {
    "table", "ul", "ol", "dl", "select", "div", "blockquote"};

bool PreScanNameIn(std::string_view name, const auto& names) {
  for (std::string_view candidate : names)
    if (name == candidate) return true;
  return false;
}

// Prepares the markup for Tidy: an upper estimate of how deeply Tidy will nest it (start tags
// push, end tags pop back to their element, void and self-closed elements do not nest, and a
// sibling element replaces the open one of its kind unless a container lies between them), and
// the end tags of tables that are not open dropped, which this Tidy can loop on forever after an
// inferred row (a browser ignores them too). False when the markup nests too deeply.
bool PrepareHTMLForTidy(std::string_view html, std::string& prepared) {
  std::vector<std::string> open;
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
    if (nameEnd == at) continue;
    const std::string name = LowerCase(html.substr(at, nameEnd - at));
    const std::size_t tagEnd = html.find('>', nameEnd);
    const bool selfClosed = tagEnd != std::string_view::npos && tagEnd > nameEnd &&
                            html[tagEnd - 1] == '/';
    at = nameEnd;
    if (endTag) {
      bool closed = false;
      for (std::size_t index = open.size(); index > 0; --index) {
        if (open[index - 1] == name) {
          open.resize(index - 1);
          closed = true;
          break;
        }
      }
      if (!closed && name == "table")
        strayTableEnds.emplace_back(tagStart, tagEnd == std::string_view::npos ? nameEnd
                                                                               : tagEnd + 1);
      continue;
    }
    if (selfClosed || PreScanNameIn(name, kPreScanVoidElements)) continue;
    if (PreScanNameIn(name, kPreScanSiblingElements)) {
      // A row, cell, item or paragraph closes the open one of its kind in the same container.
      for (std::size_t index = open.size(); index > 0; --index) {
        if (open[index - 1] == name) {
          open.resize(index - 1);
          break;
        }
        if (PreScanNameIn(open[index - 1], kPreScanContainerElements)) break;
      }
    }
    open.push_back(name);
    if (open.size() > kMaxHTMLOpenElementsBeforeTidy) return false;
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

// Owns the Tidy document and its two buffers for one call.
class TTidySession {
 public:
  TTidySession() : FDoc(tidyCreate()) {
    tidyBufInit(&FErrors);
    tidyBufInit(&FOutput);
  }
  ~TTidySession() {
    tidyBufFree(&FErrors);
    tidyBufFree(&FOutput);
    tidyRelease(FDoc);
  }
  TTidySession(const TTidySession&) = delete;
  TTidySession& operator=(const TTidySession&) = delete;

  TidyDoc Doc() const { return FDoc; }
  TidyBuffer& Errors() { return FErrors; }
  TidyBuffer& Output() { return FOutput; }
  static std::string Text(const TidyBuffer& buffer) {
    if (!buffer.bp || buffer.size == 0) return {};
    return std::string(reinterpret_cast<const char*>(buffer.bp), buffer.size);
  }

 private:
  TidyDoc FDoc;
  TidyBuffer FErrors;
  TidyBuffer FOutput;
};

// The value as a browser reads a URL from it: character references decoded, blanks and control
// characters dropped, letters in lower case.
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
      while (end < value.size() && (hex ? IsHexDigit(value[end]) : IsAsciiDigit(value[end])) &&
             code < 0x110000) {
        code = code * (hex ? 16 : 10) +
               static_cast<unsigned long>(hex ? HexDigitValue(value[end]) : DigitValue(value[end]));
        ++end;
      }
      if (end > digit) {
        if (end < value.size() && value[end] == ';') ++end;
        index = end - 1;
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
          ch = 0;
          break;
        }
      }
      if (ch == 0) continue;
    }
    if (static_cast<unsigned char>(ch) <= 0x20) continue;
    text += AsciiToLower(ch);
  }
  return text;
}

bool SanitiserAttributeIsLive(std::string_view name, std::string_view value) {
  const std::string lowerName = LowerCase(name);
  if (lowerName.size() > 2 && lowerName.starts_with("on")) return true;
  const std::string url = SanitiserURLForm(value);
  for (std::string_view scheme : kSanitiserScriptSchemes) {
    if (url.starts_with(scheme)) return true;
    if (lowerName == "style" && url.find(scheme) != std::string::npos) return true;
  }
  return false;
}

// A prefixed attribute other than "xml:" and "xmlns:" ones: its prefix is declared nowhere in
// the page, which no namespace-aware reader then takes.
bool SanitiserAttributeHasForeignPrefix(std::string_view name) {
  const std::size_t colon = name.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string prefix = LowerCase(name.substr(0, colon));
  return prefix != "xml" && prefix != "xmlns";
}

bool SanitiserElementIsDropped(TidyNode node) {
  const char* rawName = tidyNodeGetName(node);
  const std::string name = LowerCase(rawName ? rawName : "");
  for (std::string_view dropped : kSanitiserDroppedElements)
    if (name == dropped) return true;
  if (name != "meta") return false;
  for (TidyAttr attr = tidyAttrFirst(node); attr; attr = tidyAttrNext(attr)) {
    const char* attrName = tidyAttrName(attr);
    const char* attrValue = tidyAttrValue(attr);
    if (attrName && attrValue && SameText(attrName, "http-equiv") &&
        SameText(SanitiserURLForm(attrValue), "refresh"))
      return true;
  }
  return false;
}

void SanitiseTidyAttributes(TidyDoc doc, TidyNode node) {
  for (TidyAttr attr = tidyAttrFirst(node); attr;) {
    TidyAttr next = tidyAttrNext(attr);
    const char* name = tidyAttrName(attr);
    const char* value = tidyAttrValue(attr);
    if (SanitiserAttributeIsLive(name ? name : "", value ? value : "") ||
        SanitiserAttributeHasForeignPrefix(name ? name : ""))
      tidyAttrDiscard(doc, node, attr);
    attr = next;
  }
}

// False when the tree nests deeper than kMaxHTMLNestingDepth.
bool SanitiseTidyChildren(TidyDoc doc, TidyNode parent, int depth) {
  for (TidyNode child = tidyGetChild(parent); child;) {
    const TidyNodeType type = tidyNodeGetType(child);
    if (type == TidyNode_Start || type == TidyNode_StartEnd) {
      if (SanitiserElementIsDropped(child)) {
        child = tidyDiscardElement(doc, child);
        continue;
      }
      SanitiseTidyAttributes(doc, child);
      if (depth >= kMaxHTMLNestingDepth) return false;
      if (!SanitiseTidyChildren(doc, child, depth + 1)) return false;
    }
    child = tidyGetNext(child);
  }
  return true;
}

// Drops what a page from outside must never carry: the elements above, meta refreshes, every
// "on…" attribute and every attribute whose value is a script URL (in a style, anywhere in it).
// False when the page nests too deeply to be walked.
bool SanitizeReceivedXHTML(TidyDoc doc) {
  return SanitiseTidyChildren(doc, tidyGetRoot(doc), 0);
}

enum class TTidyForm { Lenient, Strict };

struct TTidyOutcome {
  int status = 0;
  bool tooDeep = false;
  std::string errors;
  std::optional<std::string> output;  // absent when a step before saving failed
};

TTidyOutcome RunTidy(std::string_view html, TTidyForm form) {
  TTidySession session;
  TidyDoc doc = session.Doc();
  tidyOptSetBool(doc, TidyXhtmlOut, yes);
  tidyOptSetBool(doc, TidyXmlDecl, yes);
  tidyOptSetBool(doc, TidyMark, no);
  tidySetCharEncoding(doc, "utf8");
  if (form == TTidyForm::Strict) tidyOptSetValue(doc, TidyDoctype, "loose");

  TTidyOutcome outcome;
  std::string input;  // zero-terminated for Tidy
  if (!PrepareHTMLForTidy(html, input)) {
    outcome.tooDeep = true;
    return outcome;
  }
  int status = tidySetErrorBuffer(doc, &session.Errors());
  if (status >= 0) status = tidyParseString(doc, input.c_str());
  if (status >= 0) status = tidyCleanAndRepair(doc);
  if (status >= 0) status = tidyRunDiagnostics(doc);
  if (status > 0) tidyOptSetBool(doc, TidyForceOutput, yes);
  outcome.status = status;
  outcome.errors = TTidySession::Text(session.Errors());
  if (status < 0) return outcome;
  if (!SanitizeReceivedXHTML(doc)) {
    outcome.tooDeep = true;
    return outcome;
  }
  const int saveStatus = tidySaveBuffer(doc, &session.Output());
  if (saveStatus < 0) {
    outcome.status = saveStatus;
    return outcome;
  }
  outcome.output = TTidySession::Text(session.Output());
  return outcome;
}

void EmptyTitleCallback(TXMLNode& node, bool&, bool&, TXMLAttribute*) {
  if (node.ValueAsString().empty()) node.SetValueAsString("title");
}

std::string FixEmptyTitles(std::string_view xhtml) {
  TXHTMLParser parser(EmptyTitleCallback);
  parser.AddFlag("title");
  return parser.Execute(xhtml);
}

}  // namespace

std::string TidyHTMLToXHTML(std::string_view html) {
  if (html.size() > kMaxHTMLDocumentBytes) return {};
  TTidyOutcome outcome = RunTidy(html, TTidyForm::Lenient);
  return outcome.output ? *outcome.output : std::string();
}

std::string HTMLToXHTML(std::string_view html) {
  if (html.size() > kMaxHTMLDocumentBytes)
    throw EHTMLToXHTMLException(
        Format(kHTMLDocumentTooLarge, TArgs{static_cast<long long>(html.size())}));
  TTidyOutcome outcome = RunTidy(html, TTidyForm::Strict);
  if (outcome.status >= 1 && !outcome.errors.empty()) QDLogger().SendMsg(outcome.errors);
  if (outcome.tooDeep) throw EHTMLToXHTMLException(kHTMLNestedTooDeeply);
  if (!outcome.output || outcome.output->empty())
    throw EHTMLToXHTMLException(
        Format(kHTMLToXHTMLSevereError, TArgs{outcome.status, outcome.errors}));
  return FixEmptyTitles(ReplaceAll(*outcome.output, "&nbsp;", "&#160;"));
}

}  // namespace halyard

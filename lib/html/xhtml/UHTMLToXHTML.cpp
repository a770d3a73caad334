// The HTML clean-up: one Tidy document per call, fed and read as UTF-8, its report kept in its
// own buffer (Tidy never prints), then the sanitiser over Tidy's tree before it is written.
#include "html/xhtml/UHTMLToXHTML.h"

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
#include "html/xhtml/UHTMLSanitiserRules.h"
#include "html/xhtml/UXHTMLParser.h"

namespace halyard {

namespace {

constexpr const char* kHTMLToXHTMLSevereError =
    "A severe error (%d) has occurred during HTML to XHTML conversion: %s";
constexpr const char* kHTMLDocumentTooLarge = "HTML document too large (%d bytes)";
constexpr const char* kHTMLNestedTooDeeply = "HTML nested too deeply";

// Tidy's parser recurses once per open element, so markup nested past this many levels is
// refused before Tidy sees it (the walk after Tidy applies the tighter kMaxHTMLNestingDepth).
constexpr std::size_t kMaxHTMLOpenElementsBeforeTidy = 4 * kMaxHTMLNestingDepth;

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

bool SanitiserElementIsDropped(TidyNode node) {
  const char* rawName = tidyNodeGetName(node);
  std::string httpEquiv;
  for (TidyAttr attr = tidyAttrFirst(node); attr; attr = tidyAttrNext(attr)) {
    const char* attrName = tidyAttrName(attr);
    const char* attrValue = tidyAttrValue(attr);
    if (attrName && attrValue && SameText(attrName, "http-equiv")) httpEquiv = attrValue;
  }
  return SanitiserDropsElement(rawName ? rawName : "", httpEquiv);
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
  if (!PrepareHTMLForParser(html, kMaxHTMLOpenElementsBeforeTidy, input)) {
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

// Style sheets, parameters and transformations over libxslt.
#include "XML/LibxmlStyle.h"

#include <libxml/parser.h>
#include <libxml/xinclude.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include "XML/LibxmlSetup.h"
#include "XML/LibxmlUtil.h"
#include "XML/XMLExceptions.h"
#include "core/SysUtils.h"

namespace halyard {

namespace {

// XInclude in transformations: entities substituted, DTDs loaded with their default attributes,
// CDATA as text; never from the network.
constexpr int kXIncludeFlags =
    XML_PARSE_NOENT | XML_PARSE_DTDLOAD | XML_PARSE_DTDATTR | XML_PARSE_NOCDATA | XML_PARSE_NONET;

// Freeing a style sheet also frees the document it was compiled from, so that document must have
// no other owner by then.
struct TStylesheetFree {
  void operator()(xsltStylesheet* style) const { xsltFreeStylesheet(style); }
};
using TStylesheetOwner = std::unique_ptr<xsltStylesheet, TStylesheetFree>;

struct TTransformContextFree {
  void operator()(xsltTransformContext* context) const { xsltFreeTransformContext(context); }
};
using TTransformContextOwner = std::unique_ptr<xsltTransformContext, TTransformContextFree>;

// Puts the thread's entity-substitution default back when the transformation returns.
class TSubstituteEntitiesScope {
 public:
  // The libxml2 call sets the new default and returns the old one, which the destructor puts back,
  // also when an exception ends the transformation.
  TSubstituteEntitiesScope() : FOld(xmlSubstituteEntitiesDefault(1)) {}
  ~TSubstituteEntitiesScope() { xmlSubstituteEntitiesDefault(FOld); }
  TSubstituteEntitiesScope(const TSubstituteEntitiesScope&) = delete;
  TSubstituteEntitiesScope& operator=(const TSubstituteEntitiesScope&) = delete;

 private:
  int FOld;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// TLibXMLStyle

TLibXMLStyle::~TLibXMLStyle() {
  if (FStyle) xsltFreeStylesheet(FStyle);
}

TRef<TLibXMLStyle> TLibXMLStyle::CreateFromFile(const std::string& fileName) {
  auto style = MakeRef<TLibXMLStyle>();
  style->LoadFromFile(fileName);
  return style;
}

void TLibXMLStyle::LoadFromFile(const std::string& fileName) {
  auto source = MakeRef<TLibXMLDoc>();
  // Load errors leave from here, before Compile runs, so a style sheet compiled earlier stays in
  // place.
  source->LoadFromFile(fileName);
  Compile(source);
}

void TLibXMLStyle::LoadFromString(const std::string& text) {
  auto source = MakeRef<TLibXMLDoc>();
  source->LoadFromString(text);
  Compile(source);
}

void TLibXMLStyle::Compile(const TRef<ILibxmlDocument>& source) {
  // The compiled style sheet takes the document over.
  source->SetOwnsReference(false);
  xmlDoc* doc = source->GetxmlDoc();
  HALYARD_ASSERT(doc != nullptr, "Assertion failure");
  // The old style sheet goes before the new one is compiled. If compiling fails, FStyle is null
  // and GetStyle returns null; the old one does not come back.
  if (FStyle) {
    xsltFreeStylesheet(FStyle);
    FStyle = nullptr;
  }
  TLibxmlCall call;
  FStyle = xsltParseStylesheetDoc(doc);
  if (!FStyle) {
    // libxslt takes the document over only on success. After a failure it is still ours, and the
    // source object has already given up its ownership, so it is freed here.
    xmlFreeDoc(doc);
    throw ELibxlstError("Failed to create style sheet object");
  }
  if (call.MustRaise()) {
    // Reports can come with a style sheet that did compile. It is dropped, and its document with
    // it, before the exception leaves, so no half-accepted style sheet stays in FStyle.
    xsltFreeStylesheet(FStyle);
    FStyle = nullptr;
    call.RaiseReported();
  }
}

// ---------------------------------------------------------------------------------------------
// TLibxmlXsltParams

std::string XPathStringLiteral(const std::string& value) {
  if (value.find('"') == std::string::npos) return "\"" + value + "\"";
  if (value.find('\'') == std::string::npos) return "'" + value + "'";
  // XPath 1.0 literals have no escape character, so a text with both kinds of quotation mark must
  // be put together from pieces. For example a"b'c becomes concat('a"b', "'", 'c').
  std::string text = "concat(";
  std::size_t start = 0;
  for (;;) {
    std::size_t quote = value.find('\'', start);
    // At the last piece quote is npos, and the huge length that results is cut by substr to the
    // rest of the text. A value that ends in an apostrophe gives an empty last piece '', which is
    // valid.
    text += "'" + value.substr(start, quote - start) + "'";
    if (quote == std::string::npos) break;
    text += ", \"'\", ";
    start = quote + 1;
  }
  return text + ")";
}

TLibxmlXsltParams::TLibxmlXsltParams(const TStringList* params) {
  // The buffer stays empty without parameters, which is how GetParams knows to return null.
  if (!params || params->Count() == 0) return;
  FDataBuffer.reserve(static_cast<std::size_t>(params->Count()) * 2 + 1);
  for (int index = 0; index < params->Count(); ++index) {
    FDataBuffer.push_back(params->Names(index));
    // The value goes in as it stands and is evaluated as XPath: "n=5" passes the number 5, "n='x'"
    // the string x, while "n=x" selects child elements named x.
    FDataBuffer.push_back(params->ValueFromIndex(index));
  }
  FDataBuffer.emplace_back();
}

void TLibxmlXsltParams::AppendPair(const std::string& name, const std::string& value) {
  // An empty buffer first gets its closing entry, so the steps below are the same for every pair:
  // one entry becomes name, value, closing entry, and each further pair adds two.
  if (FDataBuffer.empty()) FDataBuffer.emplace_back();
  // The closing entry moves two places on; the pair takes the places before it.
  FDataBuffer.back() = name;
  FDataBuffer.push_back(value);
  FDataBuffer.emplace_back();
}

const char** TLibxmlXsltParams::GetParams() {
  if (FDataBuffer.empty()) return nullptr;
  // The pointers are collected anew on each call, because adding a pair can move the strings. The
  // last entry stays null and ends the list for libxslt: with one pair, places 0 and 1 are set and
  // place 2 is null.
  FPointerArray.assign(FDataBuffer.size(), nullptr);
  for (std::size_t index = 0; index + 1 < FDataBuffer.size(); ++index)
    FPointerArray[index] = FDataBuffer[index].c_str();
  return FPointerArray.data();
}

void TLibxmlXsltParams::AddParam(const std::string& name, const std::string& value) {
  AppendPair(name, XPathStringLiteral(value));
}

void TLibxmlXsltParams::AddParam(const std::string& name, int value) {
  // Without quotation marks the value reaches the style sheet as an XPath number, not as a string.
  AppendPair(name, IntToStr(value));
}

// ---------------------------------------------------------------------------------------------
// TransformWithStylesheet

bool TransformWithStylesheet(const TRef<ILibxmlDocument>& document, const std::string& styleSheet,
                             std::string& result, const TStringList* params) {
  return TransformWithStylesheet(document, reinterpret_cast<const std::uint8_t*>(styleSheet.data()),
                                 styleSheet.size(), result, params);
}

bool TransformWithStylesheet(const TRef<ILibxmlDocument>& document,
                             const std::vector<std::uint8_t>& styleSheet, std::string& result,
                             const TStringList* params) {
  return TransformWithStylesheet(document, styleSheet.data(), styleSheet.size(), result, params);
}

bool TransformWithStylesheet(const TRef<ILibxmlDocument>& document, const char* styleSheet,
                             int count, std::string& result, const TStringList* params) {
  // A negative count is taken as 0, since the cast alone would turn it into a huge size.
  return TransformWithStylesheet(document, reinterpret_cast<const std::uint8_t*>(styleSheet),
                                 count > 0 ? static_cast<std::size_t>(count) : 0, result, params);
}

bool TransformWithStylesheet(const TRef<ILibxmlDocument>& document,
                             const std::uint8_t* styleSheet, std::size_t count,
                             std::string& result, const TStringList* params) {
  // Cleared before anything can fail, so each false return leaves an empty result.
  result.clear();
  auto parameters = MakeRef<TLibxmlXsltParams>(params);
  TSubstituteEntitiesScope substitution;
  TLibxmlCall call;
  xmlDoc* source = document ? document->GetxmlDoc() : nullptr;
  // XInclude works on the caller's own tree, so the included nodes stay in the document after the
  // transformation.
  if (source) xmlXIncludeProcessFlags(source, kXIncludeFlags);
  call.RaiseReported();

  // The encoding given here overrides the one in the text's XML declaration, so the bytes must be
  // UTF-8 whatever it says. No URL is passed, so the text brings no base address for relative
  // references.
  TxmlDocOwner styleDoc(xmlReadMemory(reinterpret_cast<const char*>(styleSheet),
                                      static_cast<int>(count), nullptr, "UTF-8",
                                      XML_PARSE_NONET));
  call.RaiseReported();
  if (!styleDoc) return false;
  xmlXIncludeProcessFlags(styleDoc.get(), kXIncludeFlags);
  call.RaiseReported();
  TStylesheetOwner style(xsltParseStylesheetDoc(styleDoc.get()));
  if (!style) return false;
  // Must come before the next RaiseReported: if that threw while both owners held the document, it
  // would be freed twice. When compiling fails, styleDoc still owns the document and frees it.
  styleDoc.release();  // the style sheet owns it now
  call.RaiseReported();

  // Declared after the style sheet, so it is destroyed before it; the context points into the
  // style sheet and must not outlive it.
  TTransformContextOwner context(xsltNewTransformContext(style.get(), source));
  if (!context) return false;
  // For documents the style sheet loads while it runs.
  xsltSetCtxtParseOptions(context.get(), XML_PARSE_PEDANTIC | XML_PARSE_NONET);
  // Has to be set before the style sheet is applied, because libxslt asks these preferences each
  // time a running style sheet wants to read or write something.
  xsltSetCtxtSecurityPrefs(XSLTSecurityPrefs(), context.get());
  TxmlDocOwner output(xsltApplyStylesheetUser(style.get(), source, parameters->GetParams(),
                                              nullptr, nullptr, context.get()));
  // Errors reported during the run are raised before the output is looked at, so a partly built
  // result is not returned as a success.
  call.RaiseReported();
  if (!output) return false;
  xmlChar* buffer = nullptr;
  int length = 0;
  if (xsltSaveResultToString(&buffer, &length, output.get(), style.get()) != 0) {
    xmlFree(buffer);
    return false;
  }
  TxmlCharOwner owner(buffer);
  // A transformation that produces no nodes leaves buffer null and length 0. That still counts as
  // success, with an empty result.
  if (buffer) result.assign(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
  return true;
}

}  // namespace halyard

// Documents, XPath and the document list over libxml2.
#include "XML/LibxmlDocument.h"

#include <libxml/parser.h>
#include <libxml/xmlsave.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <libxslt/transform.h>
#include <libxslt/xsltutils.h>

#include <exception>
#include <filesystem>

#include "XML/LibxmlSetup.h"
#include "XML/LibxmlStyle.h"
#include "XML/LibxmlUtil.h"
#include "XML/XMLExceptions.h"
#include "core/SysUtils.h"
#include "platform/AtomicFile.h"

namespace halyard {

namespace {

constexpr const char* kSaveFailed = "Failed to save XML document to %s";

[[noreturn]] void RaiseSaveFailed(const std::string& target) {
  throw ElibxmlError(kSaveFailed, {target});
}

[[noreturn]] void RaiseFileSaveFailed(const std::string& fileName, int /*error*/) {
  RaiseSaveFailed(fileName);
}

// Where a save writes: a stream, with the first exception it raised kept for the caller. No
// exception crosses libxml2; a failed write returns -1 so that libxml2 stops.
struct TStreamSink {
  TStream* Stream = nullptr;
  std::exception_ptr Error;
  bool Failed = false;

  static int Write(void* context, const char* buffer, int len) {
    auto* sink = static_cast<TStreamSink*>(context);
    // After the first failure the stream is not touched again, so a later write cannot replace the
    // exception in Error.
    if (sink->Failed) return -1;
    try {
      sink->Stream->WriteBuffer(buffer, len);
      return len;
    } catch (...) {
      sink->Error = std::current_exception();
      sink->Failed = true;
      return -1;
    }
  }
  // Closes nothing: the stream belongs to the caller and stays usable after libxml2 closes its
  // buffer.
  static int Close(void*) { return 0; }
};

// A source stream for xmlReadIO.
struct TStreamSource {
  TStream* Stream = nullptr;
  std::exception_ptr Error;

  static int Read(void* context, char* buffer, int len) {
    auto* source = static_cast<TStreamSource*>(context);
    try {
      // A count of 0 tells libxml2 that the input has ended; an exception becomes -1, which stops
      // the parse.
      return static_cast<int>(source->Stream->Read(buffer, len));
    } catch (...) {
      source->Error = std::current_exception();
      return -1;
    }
  }
};

// Serialises the document as plain UTF-8 XML into the sink; false when anything failed.
bool SavePlain(xmlDoc* doc, TStreamSink& sink) {
  if (!doc) return false;
  // As XML also when the document is an HTML result of a style sheet.
  xmlSaveCtxtPtr save =
      xmlSaveToIO(TStreamSink::Write, TStreamSink::Close, &sink, "UTF-8", XML_SAVE_AS_XML);
  if (!save) return false;
  long saved = xmlSaveDoc(save, doc);
  xmlSaveFlush(save);
  int closed = xmlSaveClose(save);
  // libxml2 buffers its output, so a write may fail only at the flush or the close; that is why
  // the sink is asked last, after `save` is closed.
  return saved >= 0 && closed >= 0 && !sink.Failed;
}

// Serialises a transformation result with its style sheet's output settings into the sink.
bool SaveStyled(xmlDoc* doc, xsltStylesheetPtr style, TStreamSink& sink) {
  if (!doc) return false;
  xmlOutputBufferPtr buffer =
      xmlOutputBufferCreateIO(TStreamSink::Write, TStreamSink::Close, &sink, nullptr);
  if (!buffer) return false;
  int saved = xsltSaveResultTo(buffer, doc, style);
  int closed = xmlOutputBufferClose(buffer);
  return saved >= 0 && closed >= 0 && !sink.Failed;
}

xsltStylesheetPtr StyleOf(const TRef<ILibxmlStyle>& style) {
  return style ? style->GetStyle() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TLibXMLDoc

TLibXMLDoc::TLibXMLDoc() = default;

TLibXMLDoc::~TLibXMLDoc() {
  ReleaseDocument();
}

TRef<TLibXMLDoc> TLibXMLDoc::CreateNew(const std::string& rootName,
                                       const std::string& rootNamespace) {
  auto document = MakeRef<TLibXMLDoc>();
  document->FxmlDoc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
  xmlNode* root = xmlNewNode(nullptr, ToXml(rootName));
  // From here the tree owns the root, so freeing the document frees it too.
  xmlDocSetRootElement(document->FxmlDoc, root);
  xmlNewNs(root, ToXml(rootNamespace), nullptr);
  return document;
}

// Takes over `result`: the new object frees it, since FOwnsReference starts out true. Holding
// `style` keeps the sheet at hand for later saves.
TRef<TLibXMLDoc> TLibXMLDoc::CreateFromXSLTResult(_xmlDoc* result,
                                                  const TRef<ILibxmlStyle>& style) {
  auto document = MakeRef<TLibXMLDoc>();
  document->FxmlDoc = result;
  document->FStyle = style;
  return document;
}

void TLibXMLDoc::RaiseException(const std::string& message) {
  throw ElibxmlError(message);
}

void TLibXMLDoc::RaiseException(const std::string& messageFmt, const TArgs& args) {
  throw ElibxmlError(messageFmt, args);
}

// Runs before each load and on destruction. Froot goes first because it wraps a node of the tree
// about to be freed. With FOwnsReference false the document is neither freed nor cleared from
// FxmlDoc, so the pointer stays until a load replaces it.
void TLibXMLDoc::ReleaseDocument() {
  Froot = nullptr;
  if (FOwnsReference && FxmlDoc) {
    xmlDoc* doc = FxmlDoc;
    FxmlDoc = nullptr;
    xmlFreeDoc(doc);
  }
}

// A report rejects the parse even if a tree came back. That tree is freed here because FxmlDoc
// never received it; xmlFreeDoc accepts null.
void TLibXMLDoc::TakeParseResult(_xmlDoc* doc, bool reported, const std::string& report) {
  if (reported) {
    xmlFreeDoc(doc);
    throw ElibxmlError(report);
  }
  // A null `doc` without a report leaves FxmlDoc unchanged; LoadFromFile checks for that case
  // itself.
  if (doc) FxmlDoc = doc;
}

void TLibXMLDoc::LoadFromFile(const std::string& fileName) {
  // The old document goes before the new one is checked, so a missing file or bad XML leaves an
  // owning object empty.
  ReleaseDocument();
  std::error_code error;
  // The path is made absolute and loses its "." and ".." parts, so the check, the allowance and
  // the read all use one name: with current directory /data, "in/../a.xml" becomes "/data/a.xml".
  std::string fullName =
      std::filesystem::absolute(fileName, error).lexically_normal().string();
  InstallLibxmlErrorHandler();
  TLibxmlCall call;
  if (!std::filesystem::is_regular_file(fullName, error))
    RaiseException("File \"%s\" does not exist", {fullName});
  xmlDoc* doc;
  {
    // The allowance lasts for this one read and ends with the block, before the result is judged.
    TAllowedMainDocument allowed(fullName);
    doc = xmlReadFile(fullName.c_str(), "UTF-8", XML_PARSE_NONET);
  }
  TakeParseResult(doc, call.Reported(), call.Report());
  HALYARD_ASSERT(doc != nullptr, ("Failed to parse xmlDoc file \"" + fullName + "\"").c_str());
}

void TLibXMLDoc::LoadFromString(const std::string& text) {
  ReleaseDocument();
  HALYARD_ASSERT(!text.empty(), "Blank xmlDoc String");
  InstallLibxmlErrorHandler();
  TLibxmlCall call;
  // The "UTF-8" argument outweighs an encoding named in the XML declaration; the XHTML and stream
  // loads pass null and let the parser detect it.
  xmlDoc* doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, "UTF-8",
                              XML_PARSE_NONET);
  TakeParseResult(doc, call.Reported(), call.Report());
}

void TLibXMLDoc::LoadFromXHTMLString(const std::string& xhtml) {
  ReleaseDocument();
  HALYARD_ASSERT(!xhtml.empty(), "Blank xmlDoc String");
  InstallLibxmlErrorHandler();
  TLibxmlCall call;
  // The process's entity loader serves the XHTML entity set as the Strict DTD and refuses any
  // other DTD, so named character references resolve without fetching anything.
  xmlDoc* doc = xmlReadMemory(xhtml.data(), static_cast<int>(xhtml.size()), nullptr, nullptr,
                              XML_PARSE_DTDLOAD | XML_PARSE_NONET);
  TakeParseResult(doc, call.Reported(), call.Report());
}

void TLibXMLDoc::LoadFromStream(TStream& stream) {
  ReleaseDocument();
  InstallLibxmlErrorHandler();
  TLibxmlCall call;
  TStreamSource source{&stream, nullptr};
  xmlDoc* doc =
      xmlReadIO(TStreamSource::Read, nullptr, &source, nullptr, nullptr, XML_PARSE_NONET);
  // A failed read also upsets the parse, so the stream's own exception is checked first; otherwise
  // the caller could get a parse report in its place.
  if (source.Error) {
    xmlFreeDoc(doc);
    std::rethrow_exception(source.Error);
  }
  TakeParseResult(doc, call.Reported(), call.Report());
}

// Wraps the root once and hands out the same wrapper until ReleaseDocument drops it. Without a
// document or a root element, the null pointer fails the assertion in TLibxmlNode.
TRef<ILibxmlNode> TLibXMLDoc::Getroot() {
  if (!Froot) Froot = MakeRef<TLibxmlNode>(FxmlDoc ? xmlDocGetRootElement(FxmlDoc) : nullptr);
  return Froot;
}

void TLibXMLDoc::SaveToFile(const std::string& fileName) {
  // Written beside the target and renamed over it, so a failed save leaves the old file whole.
  TAtomicFileWriter file(fileName, std::nullopt, RaiseFileSaveFailed);
  TStreamSink sink{&file, nullptr, false};
  bool saved = FStyle ? SaveStyled(FxmlDoc, StyleOf(FStyle), sink) : SavePlain(FxmlDoc, sink);
  // Leaving before Commit keeps the target untouched. An exception kept in the sink is not
  // rethrown here, as it is in SaveToStream; the caller gets the failure with the file name.
  if (!saved) RaiseSaveFailed(fileName);
  file.Commit();
}

std::string TLibXMLDoc::SaveAsString() {
  if (FStyle) {
    xmlChar* buffer = nullptr;
    int length = 0;
    if (xsltSaveResultToString(&buffer, &length, FxmlDoc, StyleOf(FStyle)) != 0) {
      xmlFree(buffer);
      RaiseSaveFailed("string");
    }
    // `owner` frees the libxslt buffer even if building the string throws. An empty result reports
    // success with no buffer, hence the null test.
    TxmlCharOwner owner(buffer);
    return buffer ? std::string(reinterpret_cast<const char*>(buffer),
                                static_cast<std::size_t>(length))
                  : std::string();
  }
  TStringStream text;
  TStreamSink sink{&text, nullptr, false};
  if (!SavePlain(FxmlDoc, sink)) RaiseSaveFailed("string");
  return text.DataString();
}

// Writes plain XML even when FStyle is set, unlike the other two saves.
void TLibXMLDoc::SaveToStream(TStream& stream) {
  TStreamSink sink{&stream, nullptr, false};
  bool saved = SavePlain(FxmlDoc, sink);
  if (sink.Error) std::rethrow_exception(sink.Error);
  if (!saved) RaiseSaveFailed("stream");
}

TRef<ILibxmlDocument> TLibXMLDoc::Transform(const TRef<ILibxmlStyle>& style) {
  TLibxmlCall call;
  // `result` is owned before reports are raised, so a tree that came with a report is freed as the
  // exception leaves; release() otherwise passes it to the new document.
  TxmlDocOwner result(xsltApplyStylesheet(StyleOf(style), FxmlDoc, nullptr));
  call.RaiseReported();
  if (!result) return nullptr;
  return CreateFromXSLTResult(result.release(), style);
}

// ---------------------------------------------------------------------------------------------
// TLibxmlXpath

namespace {

struct TXPathObjectFree {
  void operator()(xmlXPathObject* object) const { xmlXPathFreeObject(object); }
};
using TXPathObjectOwner = std::unique_ptr<xmlXPathObject, TXPathObjectFree>;

// The nodes of a result that can be wrapped: namespace nodes of a node set are libxml2 copies of
// a different structure and are left out.
std::vector<xmlNode*> ResultNodes(const TXPathObjectOwner& result) {
  std::vector<xmlNode*> nodes;
  if (!result || result->type != XPATH_NODESET || !result->nodesetval) return nodes;
  for (int index = 0; index < result->nodesetval->nodeNr; ++index) {
    xmlNode* node = result->nodesetval->nodeTab[index];
    if (node && node->type != XML_NAMESPACE_DECL) nodes.push_back(node);
  }
  return nodes;
}

// A reported error, such as a malformed expression, is raised rather than returned as an empty
// result.
TXPathObjectOwner Evaluate(xmlXPathContext* context, const std::string& expression) {
  TLibxmlCall call;
  TXPathObjectOwner result(xmlXPathEvalExpression(ToXml(expression), context));
  call.RaiseReported();
  return result;
}

}  // namespace

TLibxmlXpath::TLibxmlXpath(const TRef<ILibxmlDocument>& context)
    : Fdoc(context ? context->GetxmlDoc() : nullptr) {
  // Made in the body because Fcontext is declared before Fdoc, so an initialiser would run before
  // Fdoc has its value.
  Fcontext = xmlXPathNewContext(Fdoc);
}

TLibxmlXpath::~TLibxmlXpath() {
  xmlXPathFreeContext(Fcontext);
}

TRef<ILibxmlNode> TLibxmlXpath::EvalNode(const std::string& expression) {
  // The result object is freed at the end of this statement, but the nodes listed here belong to
  // the document and stay valid.
  std::vector<xmlNode*> nodes = ResultNodes(Evaluate(Fcontext, expression));
  if (nodes.empty()) return nullptr;
  return MakeRef<TLibxmlNode>(nodes.front());
}

TRef<ILibxmlNodeList> TLibxmlXpath::EvalNodes(const std::string& expression) {
  auto list = MakeRef<TLibxmlNodeList>();
  for (xmlNode* node : ResultNodes(Evaluate(Fcontext, expression)))
    list->Add(MakeRef<TLibxmlNode>(node));
  return list;
}

std::string TLibxmlXpath::EvalString(const std::string& expression) {
  TXPathObjectOwner result = Evaluate(Fcontext, expression);
  if (!result || result->type != XPATH_NODESET || !result->nodesetval ||
      result->nodesetval->nodeNr == 0)
    return {};
  // The set is used unfiltered, so a namespace node counts here although EvalNode passes over it.
  // A result that is not a node set was turned away above: "count(//a)" gives "", not the number.
  return TakeXml(xmlXPathCastNodeSetToString(result->nodesetval));
}

void TLibxmlXpath::RegisterNS(const std::string& prefix, const std::string& namespaceURI) {
  xmlXPathRegisterNs(Fcontext, ToXml(prefix), ToXml(namespaceURI));
}

// ---------------------------------------------------------------------------------------------
// TLibxmlDocumentList

int TLibxmlDocumentList::AddKey(const std::string& key, const TRef<ILibxmlDocument>& value) {
  return AddKeyed(key, value);
}

TRef<ILibxmlDocument> TLibxmlDocumentList::GetItems(int index) {
  return Supports<ILibxmlDocument>(Get(index));
}

}  // namespace halyard

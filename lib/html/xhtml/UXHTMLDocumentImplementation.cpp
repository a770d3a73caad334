// The minimal XHTML page and the display edits.
#include "html/xhtml/UXHTMLDocumentImplementation.h"

#include "html/xhtml/UCreateHTML.h"
#include "html/xhtml/UHTMLImageInjector.h"
#include "html/xhtml/UXHTMLParser.h"

namespace halyard {

namespace {

constexpr const char* kSendingAuthorityHeaderClass = "sendingAuthorityHeader";
constexpr const char* kSendingAuthorityFooterClass = "sendingAuthorityFooter";
constexpr const char* kReportDisplayClass = "reportDisplay";

TXMLNode* FirstBodyElement(TXMLDoc& doc) {
  TXMLNode* root = doc.Root();
  return root->Name() == "body" ? root : root->FindNode("body");
}

void AddSendingAuthorityFlags(TXHTMLParser& parser) {
  parser.AddFlag("div", "class", kSendingAuthorityHeaderClass)->SetRemoveNode(true);
  parser.AddFlag("div", "class", kSendingAuthorityFooterClass)->SetRemoveNode(true);
}

}  // namespace

TXHTMLDocument::TXHTMLDocument(std::string_view title)
    : FXMLDoc(std::make_unique<TXMLDoc>("html")) {
  FXMLDoc->SetEncodingString("utf-8");
  FXMLDoc->SetDOCTYPE(kXHTMLStrictDocType);
  TXMLNode* root = FXMLDoc->Root();
  root->AttributeAdd("xmlns", kXHTMLNamespace);
  FHead = root->NodeNew("head");
  FTitle = FHead->NodeNew("title");
  SetTitle(title);
  FBody = root->NodeNew("body");
}

TXHTMLDocument::~TXHTMLDocument() = default;

std::string TXHTMLDocument::Title() const {
  return FTitle->ValueAsString();
}

void TXHTMLDocument::SetTitle(std::string_view title) {
  FTitle->SetValueAsString(title);
}

std::string TXHTMLDocument::AsString() const {
  return FXMLDoc->WriteToString();
}

TRef<IXHTMLDocument> CreateXHTMLDocument(std::string_view title) {
  return MakeRef<TXHTMLDocument>(title);
}

std::string StripBeforeHTMLTag(std::string_view text) {
  const std::size_t start = text.find("<html");
  return std::string(start == std::string_view::npos ? text : text.substr(start));
}

void ClearRootAttributes(TXMLDoc& doc) {
  TXMLAttributeList* attributes = doc.Root()->Attributes();
  while (attributes && attributes->Count() > 0) attributes->Delete(attributes->Count() - 1);
}

bool XMLNodeHasClass(const TXMLNode& node, std::string_view className) {
  return node.GetAttributeByName("class") == className;
}

std::string MessageBodyHTML(std::string_view xhtml, int messageIndex) {
  TXMLDoc doc;
  doc.SetPreserveWhitespace(true);
  doc.ReadFromString(xhtml);
  TXMLNode* body = FirstBodyElement(doc);
  if (!body) return std::string(xhtml);
  // The index travels in the callback itself, so concurrent calls never share it.
  TXHTMLParser parser([messageIndex](TXMLNode&, bool&, bool&, TXMLAttribute* attribute) {
    if (!attribute || messageIndex <= 0) return;
    const std::string value = attribute->ValueAsString();
    if (value.starts_with(kHL7v2OBXImageLink))
      attribute->SetValueAsString(value + "." + std::to_string(messageIndex));
  });
  AddSendingAuthorityFlags(parser);
  parser.AddFlag("img", "src");
  parser.Execute(*body);
  return body->innerHTML();
}

std::string ReportDisplayHTML(std::string_view xhtml) {
  TXMLDoc doc;
  doc.ReadFromString(xhtml);
  if (TXMLNode* display = doc.Root()->SearchNodeRecursively("div", "class", kReportDisplayClass)) {
    std::string inner = display->innerHTML();
    if (!inner.empty()) return inner;
  }
  if (TXMLNode* body = FirstBodyElement(doc)) {
    TXHTMLParser parser;
    AddSendingAuthorityFlags(parser);
    parser.Execute(*body);
    std::string inner = body->innerHTML();
    if (!inner.empty()) return inner;
  }
  return std::string(xhtml);
}

}  // namespace halyard

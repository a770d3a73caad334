// The minimal XHTML page behind IXHTMLDocument, and the display edits over XHTML text: cutting
// what precedes the `html` element, clearing the root's attributes, testing an element's class,
// and taking the displayable part out of a generated result page.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "XML/XMLLite.h"
#include "html/xhtml/UXHTMLDocument.h"

namespace halyard {

class TXHTMLDocument : public TebInterfacedObject, public virtual IXHTMLDocument {
 public:
  explicit TXHTMLDocument(std::string_view title = {});
  ~TXHTMLDocument() override;

  TXMLNode* Head() const override { return FHead; }
  std::string Title() const override;
  void SetTitle(std::string_view title) override;
  TXMLNode* Body() const override { return FBody; }
  // Declaration with version "1.0" and encoding "utf-8", the document type, the `html` element.
  std::string AsString() const override;

 private:
  std::unique_ptr<TXMLDoc> FXMLDoc;
  TXMLNode* FHead = nullptr;
  TXMLNode* FTitle = nullptr;
  TXMLNode* FBody = nullptr;
};

// The text from the first "<html" (case-sensitive) on; unchanged without one.
std::string StripBeforeHTMLTag(std::string_view text);
// Deletes the root element's attributes, the last first.
void ClearRootAttributes(TXMLDoc& doc);
// The whole `class` value equals className, case-sensitively: an element listing several
// classes matches only the whole list.
bool XMLNodeHasClass(const TXMLNode& node, std::string_view className);

// The inner HTML of the page's body without the sending authority header and footer; with a
// message index above 0, each image source "hl7v2://OBX.<n>" gains "." and the index, so the
// images of several messages shown together stay apart. Without a body the text comes back
// unchanged; text that is not well-formed raises EXMLParseError.
std::string MessageBodyHTML(std::string_view xhtml, int messageIndex);
// The inner HTML of the page's first "reportDisplay" block; when that is empty, of its body
// without the sending authority header and footer; when that is empty too, the text unchanged.
// Text that is not well-formed raises EXMLParseError.
std::string ReportDisplayHTML(std::string_view xhtml);

}  // namespace halyard

// The XHTML 1.0 Strict page builder.
#include "html/xhtml/UCreateHTML.h"

namespace halyard {

namespace {

constexpr const char* kW3CValidatorReferer = "http://validator.w3.org/check?uri=referer";
constexpr const char* kW3CValidXHTMLBadge = "http://www.w3.org/Icons/valid-xhtml10-blue";

}  // namespace

TNativeHTML::TNativeHTML() {
  SetupRoot(*this);
  BuildSkeleton();
}

TNativeHTML::~TNativeHTML() = default;

void TNativeHTML::SetupRoot(TXMLDoc& doc) {
  TXMLNode* root = doc.Root();
  root->SetName("html");
  doc.SetDOCTYPE(kXHTMLStrictDocType);
  root->AttributeAdd("xmlns", kXHTMLNamespace);
  root->AttributeAdd("xml:lang", "en");
}

void TNativeHTML::BuildSkeleton() {
  FHead = Root()->NodeNew("head");
  FStyle = FHead->NodeNew("style");
  FStyle->AttributeAdd("type", "text/css");
  FBody = Root()->NodeNew("body");
  // The title element is made only by SetTitle. After Clear the old pointer would refer to a freed
  // node, so it has to be reset along with the others.
  FTitle = nullptr;
}

void TNativeHTML::Clear() {
  TXMLDoc::Clear();
  // A detached style element is no longer in the tree, so it is released separately. From the base
  // Clear until BuildSkeleton has run, the element pointers must not be used.
  FDetachedStyle.reset();
  SetupRoot(*this);
  BuildSkeleton();
}

std::string TNativeHTML::StyleSheet() const {
  // This works after HTML() has taken the element out too, since FDetachedStyle keeps it alive.
  return FStyle->ValueAsString();
}

void TNativeHTML::SetStyleSheet(std::string_view text) {
  FStyle->SetValueAsString(text);
}

std::string TNativeHTML::Title() const {
  return FTitle ? FTitle->ValueAsString() : std::string();
}

void TNativeHTML::SetTitle(std::string_view text) {
  // The element is created once; later calls replace its text, so the head gets no second title
  // from here.
  if (!FTitle) FTitle = FHead->NodeNew("title");
  FTitle->SetValueAsString(text);
}

void TNativeHTML::AddW3CImage() {
  // XHTML Strict allows no inline element directly in the body, hence the paragraph around the
  // link.
  TXMLNode* anchor = FBody->NodeNew("p")->NodeNew("a");
  anchor->AttributeAdd("href", kW3CValidatorReferer);
  TXMLNode* image = anchor->NodeNew("img");
  image->AttributeAdd("src", kW3CValidXHTMLBadge);
  image->AttributeAdd("alt", "Valid XHTML 1.0 Strict");
  image->AttributeAdd("height", 31);
  image->AttributeAdd("width", 88);
  image->AttributeAdd("border", 0);
}

std::string TNativeHTML::HTML() {
  // The first test keeps a second call from looking for an element that has already left the head.
  if (!FDetachedStyle && StyleSheet().empty()) {
    const int styleIndex = FHead->IndexOfNode(FStyle);
    if (styleIndex >= 0) FDetachedStyle = FHead->ExtractNode(styleIndex);
  }
  return WriteToString();
}

}  // namespace halyard

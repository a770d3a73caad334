// The XHTML 1.0 Strict document the program's own pages are built on: a light XML document whose
// root is an `html` element with a `head` (an empty `style`, later a `title`) and a `body`.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "XML/XMLLite.h"

namespace halyard {

// The document type every program-made XHTML page carries after "<!DOCTYPE ".
inline constexpr const char* kXHTMLStrictDocType =
    "html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
    "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\"";
inline constexpr const char* kXHTMLNamespace = "http://www.w3.org/1999/xhtml";

// An XHTML page under construction: content goes under Body() and Head(), the text comes from
// HTML(). The element pointers belong to the document tree.
class TNativeHTML : public TXMLDoc {
 public:
  TNativeHTML();
  ~TNativeHTML() override;

  // Names any document's root "html", sets the XHTML Strict document type and appends the
  // `xmlns` and `xml:lang` attributes; adds no children. Call it once per fresh root.
  static void SetupRoot(TXMLDoc& doc);

  // Frees the whole tree and makes the fresh skeleton again; the title is dropped.
  void Clear();

  TXMLNode* Body() const { return FBody; }
  TXMLNode* Head() const { return FHead; }
  std::string StyleSheet() const;
  void SetStyleSheet(std::string_view text);
  // "" until a title is set.
  std::string Title() const;
  void SetTitle(std::string_view text);

  // A paragraph with the W3C validator badge, appended to the body.
  void AddW3CImage();

  // The page as text. An empty style sheet takes the `style` element out of the page for good:
  // a style sheet set afterwards is not written.
  std::string HTML();

 private:
  void BuildSkeleton();

  TXMLNode* FBody = nullptr;
  TXMLNode* FHead = nullptr;
  TXMLNode* FStyle = nullptr;
  TXMLNode* FTitle = nullptr;
  // The `style` element once HTML() has taken it out of `head`.
  std::unique_ptr<TXMLNode> FDetachedStyle;
};

}  // namespace halyard

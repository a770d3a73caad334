// A minimal XHTML 1.0 Strict page with a title, as an interface: display segments wrap saved
// documents in it, small printed pages are built on it.
#pragma once

#include <string>
#include <string_view>

#include "core/ebInterface.h"

namespace halyard {

class TXMLNode;

class IXHTMLDocument : public virtual IInterface {
 public:
  virtual TXMLNode* Head() const = 0;
  virtual std::string Title() const = 0;
  virtual void SetTitle(std::string_view title) = 0;
  virtual TXMLNode* Body() const = 0;
  virtual std::string AsString() const = 0;
};

// The title element is always there, empty without a title, so the page stays valid.
TRef<IXHTMLDocument> CreateXHTMLDocument(std::string_view title = {});

}  // namespace halyard

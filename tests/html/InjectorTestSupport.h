// What the injector and CDA tests share: a walk over every element of a written page.
#pragma once

#include <functional>
#include <string>

#include "XML/XMLLite.h"

namespace halyard {

// Reads the page and calls `visit` for every element, in document order.
inline void ForEachElement(const std::string& page, const std::function<void(TXMLNode&)>& visit) {
  TXMLDoc doc;
  doc.ReadFromString(page);
  std::function<void(TXMLNode&)> walk = [&](TXMLNode& node) {
    visit(node);
    for (int index = 0; index < node.Nodes()->ElementCount(); ++index)
      walk(*node.Nodes()->GetElement(index));
  };
  walk(*doc.Root());
}

}  // namespace halyard

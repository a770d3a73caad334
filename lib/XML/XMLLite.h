// The light XML document model: a document with its declaration, DOCTYPE, the items around one
// root element, and elements holding attributes and children (elements, text, comments, CDATA);
// its writers and the escaping of stored text. Reading text into a document is TXMLDoc's
// LoadFromFile, LoadFromStream and ReadFromString.
#pragma once

#include "XML/XMLExceptions.h"
#include "XML/XMLLiteNode.h"
#include "XML/XMLLiteObj.h"
#include "XML/XMLLiteWriter.h"

namespace halyard {

// Every child element of the node, in document order; none for no node.
template <class F>
void ForEachElement(const TXMLNode* node, F&& visit) {
  const TXMLNodeList* children = node ? node->Nodes() : nullptr;
  for (int i = 0; children && i < children->ElementCount(); ++i) visit(children->GetElement(i));
}

}  // namespace halyard

// The model's own XML form: the ".model" document (root "GELLO" in the model namespace) and the
// form of each element and element list; the readers make elements only through the
// element-class registry.
#pragma once

#include <string>

#include "rtti/model/RTTIElement.h"

namespace halyard {

class IRTTIGlobals;

// "<host>/gello/1.1"; the host is "http://model.halyard.invalid" until the program sets another.
std::string ModelNamespaceURI();
void SetModelNamespaceHost(const std::string& host);

// Reads "name" and "kind" of `node`, makes an element of that kind and lets it read the node;
// null for an absent node or an empty kind.
TRef<IRTTIElement> LoadFromXMLNode(TXMLNode* node, const TRef<IRTTIGlobals>& globals);
// The element written onto the root of a fresh "GELLO" document in the model namespace, as
// text (the development environment shows one element so); no element gives the bare root.
std::string ElementToXMLString(const TRef<IRTTIElement>& element);

// The element list's form: one child "element" per item; read child by child, merging into an
// item of the same name when the list merges.
void WriteListXML(const TRef<IRTTIElementList>& list, TXMLNode* node);
void ReadListXML(const TRef<IRTTIElementList>& list, TXMLNode* node, const TRef<IRTTIGlobals>& globals);

// The class of a type name: the globals' BuildClass, or a bare placeholder without globals.
TRef<IRTTIClass> BuildClassFor(const TRef<IRTTIGlobals>& globals, const std::string& typeName);

}  // namespace halyard

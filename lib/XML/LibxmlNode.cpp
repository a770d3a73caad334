// Node, attribute, list and iterator wrappers over libxml2 trees.
#include "XML/LibxmlNode.h"

#include <libxml/c14n.h>
#include <libxml/tree.h>

#include "XML/LibxmlUtil.h"
#include "core/Exception.h"
#include "core/SysUtils.h"
#include "core/Utf8.h"

namespace halyard {

// ---------------------------------------------------------------------------------------------
// TLibxmlInterfaceList

void TLibxmlInterfaceList::CheckIndex(int index) const {
  if (index < 0 || index >= static_cast<int>(FItems.size()))
    throw EListError(Format("List index out of bounds (%d)", {index}));
}

TRef<IInterface> TLibxmlInterfaceList::Get(int index) {
  CheckIndex(index);
  return FItems[static_cast<std::size_t>(index)];
}

void TLibxmlInterfaceList::Put(int index, const TRef<IInterface>& item) {
  CheckIndex(index);
  FItems[static_cast<std::size_t>(index)] = item;
}

void TLibxmlInterfaceList::SetCapacity(int capacity) {
  // Only a capacity below the count raises. reserve never shrinks, so with 3 items and room for 8,
  // asking for 5 changes nothing.
  if (capacity < static_cast<int>(FItems.size()))
    throw EListError(Format("List capacity out of bounds (%d)", {capacity}));
  FItems.reserve(static_cast<std::size_t>(capacity));
}

void TLibxmlInterfaceList::Clear() {
  FItems.clear();
  FKeys.clear();
}

void TLibxmlInterfaceList::Delete(int index) {
  CheckIndex(index);
  FItems.erase(FItems.begin() + index);
}

void TLibxmlInterfaceList::Exchange(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  std::swap(FItems[static_cast<std::size_t>(index1)], FItems[static_cast<std::size_t>(index2)]);
}

TRef<IInterface> TLibxmlInterfaceList::First() {
  return FItems.empty() ? nullptr : FItems.front();
}

TRef<IInterface> TLibxmlInterfaceList::Last() {
  return FItems.empty() ? nullptr : FItems.back();
}

int TLibxmlInterfaceList::IndexOfItem(const TRef<IInterface>& item) {
  for (std::size_t index = 0; index < FItems.size(); ++index)
    if (FItems[index] == item) return static_cast<int>(index);
  return -1;
}

int TLibxmlInterfaceList::Add(const TRef<IInterface>& item) {
  FItems.push_back(item);
  return static_cast<int>(FItems.size()) - 1;
}

void TLibxmlInterfaceList::Insert(int index, const TRef<IInterface>& item) {
  // The count itself is a valid index here and appends, which is why CheckIndex is not used.
  if (index < 0 || index > static_cast<int>(FItems.size()))
    throw EListError(Format("List index out of bounds (%d)", {index}));
  FItems.insert(FItems.begin() + index, item);
}

int TLibxmlInterfaceList::Remove(const TRef<IInterface>& item) {
  int index = IndexOfItem(item);
  if (index >= 0) Delete(index);
  return index;
}

// Two positions are in play: the item's is stored with the key, the key's is returned. After two
// plain Add calls on an empty list, the first AddKeyed stores 2 and returns 0.
int TLibxmlInterfaceList::AddKeyed(const std::string& key, const TRef<IInterface>& value) {
  int position = Add(value);
  FKeys.emplace_back(key, position);
  return static_cast<int>(FKeys.size()) - 1;
}

int TLibxmlInterfaceList::IndexOfKey(const std::string& key) {
  for (const auto& [name, position] : FKeys)
    if (Utf8SameText(name, key)) return position;
  return -1;
}

int TLibxmlNodeList::AddKey(const std::string& key, const TRef<ILibxmlNode>& value) {
  return AddKeyed(key, value);
}

TRef<ILibxmlNode> TLibxmlNodeList::GetItems(int index) {
  return Supports<ILibxmlNode>(Get(index));
}

// ---------------------------------------------------------------------------------------------
// TLibXMLAttribute

TLibXMLAttribute::TLibXMLAttribute(_xmlAttr* attr) : Fattr(attr) {}

std::string TLibXMLAttribute::GetLocalName() {
  return FromXml(Fattr->name);
}

std::string TLibXMLAttribute::GetName() {
  if (Fattr->ns && Fattr->ns->prefix)
    return FromXml(Fattr->ns->prefix) + ":" + FromXml(Fattr->name);
  return FromXml(Fattr->name);
}

std::string TLibXMLAttribute::GetValue() {
  return Fattr->children ? FromXml(Fattr->children->content) : std::string();
}

std::string TLibXMLAttribute::Prefix() {
  return Fattr->ns ? FromXml(Fattr->ns->prefix) : std::string();
}

std::string TLibXMLAttribute::NamespaceURI() {
  return Fattr->ns ? FromXml(Fattr->ns->href) : std::string();
}

// ---------------------------------------------------------------------------------------------
// TlibxmlIterator

TlibxmlIterator::TlibxmlIterator(_xmlNode* parent) : FxmlNode(xmlFirstElementChild(parent)) {}

bool TlibxmlIterator::Next(TRef<ILibxmlNode>& node) {
  if (!FxmlNode) {
    node = nullptr;
    return false;
  }
  node = MakeRef<TLibxmlNode>(FxmlNode);
  // The walk moves on before the caller sees the node, so unlinking that node does not break it;
  // the following sibling must stay in the tree.
  FxmlNode = xmlNextElementSibling(FxmlNode);
  return true;
}

// ---------------------------------------------------------------------------------------------
// TLibxmlNode

TLibxmlNode::TLibxmlNode(_xmlNode* node) : FxmlNode(node) {
  HALYARD_ASSERT(node != nullptr, "Assertion failure");
}

TLibxmlNode::TLibxmlNode(const std::string& name) : FxmlNode(xmlNewNode(nullptr, ToXml(name))) {}

// Built on first use and kept until an attribute changes: AddAttribute and SetAttributeByName
// reset it, and a new method that alters attributes must do so too. The wrappers hold raw xmlAttr
// pointers, so a stale list could point at freed memory.
TLibxmlInterfaceList& TLibxmlNode::AttributeList() {
  if (!Fattributes) {
    Fattributes = MakeRef<TLibxmlInterfaceList>();
    // Only elements have an attribute chain; an XPath result may be an attribute node, whose
    // structure ends before that field.
    if (FxmlNode->type != XML_ELEMENT_NODE) return *Fattributes;
    for (xmlAttr* attr = FxmlNode->properties; attr; attr = attr->next)
      Fattributes->Add(MakeRef<TLibXMLAttribute>(attr));
  }
  return *Fattributes;
}

// Holds element children only, so text and comments take no positions. The list is filled before
// it is stored, so an exception midway leaves no partial cache; AddChild, AppendCopy and Clear
// drop it because they change the children.
TRef<ILibxmlNodeList> TLibxmlNode::ChildList() {
  if (!Fchildren) {
    auto list = MakeRef<TLibxmlNodeList>();
    for (xmlNode* child = xmlFirstElementChild(FxmlNode); child;
         child = xmlNextElementSibling(child))
      list->Add(MakeRef<TLibxmlNode>(child));
    Fchildren = list;
  }
  return Fchildren;
}

void TLibxmlNode::AddAttribute(const std::string& name, const std::string& value) {
  // xmlNewProp adds without looking for an attribute of that name; SetAttributeByName is the call
  // that replaces one.
  xmlNewProp(FxmlNode, ToXml(name), ToXml(value));
  Fattributes = nullptr;
}

// Canonicalises a copy in a document of its own, because with no node set given the C14N call
// covers the whole document.
std::string TLibxmlNode::GetCanonicalXML() {
  std::string result;
  TxmlDocOwner doc(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
  xmlNode* copy = xmlDocCopyNode(FxmlNode, doc.get(), 1);
  if (!copy) return result;
  xmlDocSetRootElement(doc.get(), copy);
  xmlOutputBufferPtr buffer = NewStringOutputBuffer(result);
  if (!buffer) return result;
  xmlC14NDocSaveTo(doc.get(), nullptr, XML_C14N_EXCLUSIVE_1_0, nullptr, 0, buffer);
  // Closing flushes what is still buffered into `result`, so the text is complete only after this
  // line.
  xmlOutputBufferClose(buffer);
  return result;
}

void TLibxmlNode::Clear() {
  xmlNodeSetContent(FxmlNode, reinterpret_cast<const xmlChar*>(""));
  // The old list wraps nodes that xmlNodeSetContent has just freed. Wrappers a caller still holds
  // for them must not be used again. Attributes survive, so Fattributes stays.
  Fchildren = nullptr;
}

// Compares the full name, prefix included, so "id" does not find "p:id". A missing attribute and
// an empty one both give "".
std::string TLibxmlNode::GetAttributeByName(const std::string& name) {
  TLibxmlInterfaceList& list = AttributeList();
  for (int index = 0; index < list.GetCount(); ++index) {
    auto attribute = Supports<ILibxmlAttribute>(list.Get(index));
    if (attribute->GetName() == name) return attribute->GetValue();
  }
  return {};
}

TRef<ILibxmlAttribute> TLibxmlNode::GetAttributes(int index) {
  return Supports<ILibxmlAttribute>(AttributeList().Get(index));
}

int TLibxmlNode::GetAttributesCount() {
  return AttributeList().GetCount();
}

std::string TLibxmlNode::GetLocalName() {
  return FromXml(FxmlNode->name);
}

TRef<ILibxmlNode> TLibxmlNode::GetNodeByPath(const std::string& path) {
  return WalkPath(path, false);
}

TRef<ILibxmlNodeList> TLibxmlNode::GetNodes() {
  return ChildList();
}

std::string TLibxmlNode::GetName() {
  if (FxmlNode->ns && FxmlNode->ns->prefix)
    return FromXml(FxmlNode->ns->prefix) + ":" + FromXml(FxmlNode->name);
  return FromXml(FxmlNode->name);
}

std::string TLibxmlNode::GetNamespaceURI() {
  return FxmlNode->ns ? FromXml(FxmlNode->ns->href) : std::string();
}

int TLibxmlNode::GetNodeCount() {
  return ChildList()->GetCount();
}

std::string TLibxmlNode::GetValue() {
  // An attribute node (from XPath) keeps its text in its children and has no content field.
  if (FxmlNode->type == XML_ATTRIBUTE_NODE)
    return FxmlNode->children ? FromXml(FxmlNode->children->content) : std::string();
  if (FxmlNode->type != XML_ELEMENT_NODE && FxmlNode->content) return FromXml(FxmlNode->content);
  // Only the first direct text node counts: "<n>one<b/>two</n>" gives "one", and CDATA sections
  // are passed over.
  for (xmlNode* child = FxmlNode->children; child; child = child->next)
    if (child->type == XML_TEXT_NODE) return FromXml(child->content);
  return {};
}

// Follows local names from this node, taking the first match at each step and ignoring namespaces.
// Empty steps are skipped, so "/a//b" walks like "a/b" and "" returns this node. Without `create`
// a missing step ends in null; with it, each missing step is added without a namespace.
TRef<ILibxmlNode> TLibxmlNode::WalkPath(const std::string& path, bool create) {
  TRef<ILibxmlNode> current(this);
  std::size_t start = 0;
  while (current && start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string token = path.substr(start, end - start);
    // Must move on before the `continue` below, or an empty step would loop forever. For "a/b"
    // `start` runs 0, 2, 4, and 4 lies past the length 3, which ends the walk.
    start = end + 1;
    if (token.empty()) continue;
    TRef<ILibxmlNode> next = current->GetNodeByLocalName(token, 0);
    if (!next && create) next = current->AddChild(token, "", "");
    current = next;
  }
  return current;
}

std::string TLibxmlNode::GetValueByPath(const std::string& path) {
  std::size_t at = path.find('@');
  // With no '@', `at` is npos and substr keeps the whole path. "a/b@id" walks "a/b" and reads its
  // attribute id; "@id" reads this node's own; a trailing '@' is ignored and gives the text.
  TRef<ILibxmlNode> node = WalkPath(path.substr(0, at), false);
  if (!node) return {};
  if (at != std::string::npos && at + 1 < path.size())
    return node->GetAttributeByName(path.substr(at + 1));
  return node->GetValue();
}

// Missing steps are created. Attributes are replaced but text is appended: starting from nothing,
// storing "x" twice under "a/b" leaves "xx", while under "a/b@id" it leaves "x".
void TLibxmlNode::SetValueByPath(const std::string& path, const std::string& value) {
  std::size_t at = path.find('@');
  TRef<ILibxmlNode> node = WalkPath(path.substr(0, at), true);
  if (at != std::string::npos && at + 1 < path.size())
    node->SetAttributeByName(path.substr(at + 1), value);
  else
    node->SetValue(value);
}

std::string TLibxmlNode::GetXMLOuter() {
  std::string result;
  xmlOutputBufferPtr buffer = NewStringOutputBuffer(result);
  if (!buffer) return result;
  // Writes the node as it stands, with no added whitespace. A namespace declared on an ancestor is
  // not added to the text.
  xmlNodeDumpOutput(buffer, nullptr, FxmlNode, 1, 0, nullptr);
  xmlOutputBufferClose(buffer);
  return result;
}

TRef<IlibxmlIterator> TLibxmlNode::GetIterator() {
  return MakeRef<TlibxmlIterator>(FxmlNode);
}

TRef<ILibxmlNode> TLibxmlNode::AddChild(const std::string& name, const std::string& namespaceURI,
                                        const std::string& prefix) {
  xmlNode* child = xmlAddChild(FxmlNode, xmlNewNode(nullptr, ToXml(name)));
  HALYARD_ASSERT(child != nullptr, "Assertion failure");
  // Declared only: the child's own namespace stays unset until the text is read again.
  if (!namespaceURI.empty()) xmlNewNs(child, ToXml(namespaceURI), ToXmlOrNull(prefix));
  Fchildren = nullptr;
  return MakeRef<TLibxmlNode>(child);
}

TRef<ILibxmlNode> TLibxmlNode::GetNodeByLocalName(const std::string& name, int index) {
  if (index < 0) index = 0;
  TRef<ILibxmlNodeList> children = ChildList();
  for (int position = 0; position < children->GetCount(); ++position) {
    TRef<ILibxmlNode> child = children->GetItems(position);
    // `index` drops only on a name match, because && stops before it otherwise. With children a,
    // b, a and index 1, the first a lowers it to 0, b is passed over and the second a is returned.
    if (child->GetLocalName() == name && index-- == 0) return child;
  }
  return nullptr;
}

TRef<ILibxmlNode> TLibxmlNode::GetNodeByName(const std::string& name) {
  TRef<ILibxmlNodeList> children = ChildList();
  for (int position = 0; position < children->GetCount(); ++position) {
    TRef<ILibxmlNode> child = children->GetItems(position);
    if (child->GetName() == name) return child;
  }
  return nullptr;
}

TRef<ILibxmlNode> TLibxmlNode::AppendCopy(const TRef<ILibxmlNode>& node) {
  xmlNode* copy = xmlDocCopyNode(node->GetxmlNode(), FxmlNode->doc, 1);
  HALYARD_ASSERT(copy != nullptr, "Assertion failure");
  xmlNode* added = xmlAddChild(FxmlNode, copy);
  Fchildren = nullptr;
  // `added` is wrapped, not `copy`: when text meets text at the end of the children, xmlAddChild
  // merges them and frees the copy.
  return MakeRef<TLibxmlNode>(added);
}

// The caller has already placed the opening tag, so `indent` governs only the children and the
// closing tag. For <a><b/></a> and 0 the lines are "<a>", then "<b />" after two spaces, then
// "</a>".
std::string TLibxmlNode::GetIndentedXML(int indent) {
  std::string name = GetName();
  std::string text = "<" + name;
  TLibxmlInterfaceList& attributes = AttributeList();
  for (int index = 0; index < attributes.GetCount(); ++index) {
    auto attribute = Supports<ILibxmlAttribute>(attributes.Get(index));
    text += " " + attribute->GetName() + "=\"" + attribute->GetValue() + "\"";
  }
  TRef<ILibxmlNodeList> children = ChildList();
  std::string value = GetValue();
  if (children->GetCount() == 0 && value.empty()) return text + " />";
  text += ">" + value;
  if (children->GetCount() > 0) {
    text += "\r\n";
    for (int index = 0; index < children->GetCount(); ++index) {
      text += std::string(static_cast<std::size_t>(indent + 2), ' ');
      text += children->GetItems(index)->GetIndentedXML(indent + 2);
      text += "\r\n";
    }
    text += std::string(static_cast<std::size_t>(indent > 0 ? indent : 0), ' ');
  }
  return text + "</" + name + ">";
}

void TLibxmlNode::SetAttributeByName(const std::string& name, const std::string& value) {
  xmlSetProp(FxmlNode, ToXml(name), ToXml(value));
  Fattributes = nullptr;
}

void TLibxmlNode::SetValue(const std::string& value) {
  // Fchildren stays valid, because the added text is not an element. Special characters need no
  // escaping: the content is taken as raw text.
  xmlNodeAddContent(FxmlNode, ToXml(value));
}

}  // namespace halyard

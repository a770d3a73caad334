// The lightweight DOM's container, document node and implementation object.
#include "XML/ebDOMObjects.h"

#include <vector>

#include "XML/XMLLite.h"
#include "core/Exception.h"

namespace halyard {

namespace {

constexpr const char* kCDataNotSupported = "CData not currently supported";
constexpr const char* kEntityReferenceNotSupported = "Entity Reference not currently supported";
constexpr const char* kProcessingInstructionNotSupported =
    "Processing Instruction not currently supported";
constexpr const char* kNotImplemented = "Not Implemented";
constexpr const char* kDOMInvalidCast = "Invalid class typecast";
// Joined with a prefix it gives the name of the root attribute that declares it: prefix "x" is
// looked up and stored as "xmlns:x".
constexpr std::string_view kDeclarationPrefix = "xmlns:";

// Wraps a node a factory just made; the wrapper owns it until it is put into a tree.
template <class TWrapper>
TRef<TWrapper> WrapNewNode(const TRef<IebDOM>& dom, TXMLDoc* doc, std::unique_ptr<TXMLNode> node) {
  // The node stays in the unique_ptr while the wrapper is built from its raw pointer, so a failing
  // MakeRef still frees it. Ownership moves only afterwards, because node.get() would be null once
  // the pointer was moved.
  node->SetDocument(doc);
  TRef<TWrapper> wrapper = MakeRef<TWrapper>(dom, node.get(), nullptr);
  wrapper->TakeOwnership(std::move(node));
  return wrapper;
}

}  // namespace

// ---- TebDOM
// --------------------------------------------------------------------------------------

TebDOM::TebDOM() : FDocumentObject(std::make_unique<TXMLDoc>()) {}

TebDOM::~TebDOM() {
  // The link is read before the holder is deleted, since the chain runs through the holders
  // themselves.
  while (TebFreeNodes* holder = FKeptHolders) {
    FKeptHolders = holder->NextKept;
    delete holder;
  }
  FDocumentObject.reset();
  // GetDocument hands this node out but the DOM owns it through a raw pointer, so it is deleted
  // here. It goes while the tracking list still exists, as the node keeps a plain reference to
  // this DOM.
  delete FDOMInterface;
}

TRef<IebDocument> TebDOM::GetDocument() {
  if (FDOMInterface == nullptr)
    FDOMInterface = CreateContained<TebDocument>(static_cast<IebDOM*>(this), *this);
  return TRef<IebDocument>(FDOMInterface);
}

void TebDOM::AddNamespace(std::string_view prefix, std::string_view namespaceURI) {
  // The first declaration of a prefix wins. If "x" already stands for "urn:a", a call with "x" and
  // "urn:b" changes nothing and raises nothing. An empty URI counts as not declared, because the
  // lookup returns the same empty string for both.
  if (!prefixToNamespaceURI(prefix).empty()) return;
  const std::string name = std::string(kDeclarationPrefix) + std::string(prefix);
  FDocumentObject->Root()->AttributeAdd(std::string_view(name), namespaceURI);
}

std::string TebDOM::GetasString() {
  return FDocumentObject->WriteToString();
}

TXMLDoc* TebDOM::GetDocumentObject() {
  return FDocumentObject.get();
}

void TebDOM::LoadfromFile(const std::string& fileName) {
  // When loading raises, ReplaceTree never reaches its notice to the node objects, so they go on
  // pointing into the old tree. That is right only as long as a failed load leaves the tree
  // untouched.
  ReplaceTree([&] { FDocumentObject->LoadFromFile(fileName); });
}

std::string TebDOM::namespaceURItoPrefix(std::string_view namespaceURI) {
  const TXMLAttributeList* attributes = FDocumentObject->Root()->Attributes();
  if (attributes == nullptr) return {};
  for (int index = 0; index < attributes->Count(); ++index) {
    const TXMLAttribute* attribute = attributes->Items(index);
    // The search ends at the first attribute with this value. With xmlns:x="urn:a" the result for
    // "urn:a" is "x"; if a plain xmlns="urn:a" comes first, the result is empty, which looks the
    // same as no match.
    if (attribute->ValueAsString() != namespaceURI) continue;
    const std::string& name = attribute->Name();
    const std::size_t colon = name.find(':');
    return colon == std::string::npos ? std::string() : name.substr(colon + 1);
  }
  return {};
}

TXMLNode* TebDOM::ParentForNode(const TXMLNode* node) {
  TXMLNode* root = FDocumentObject->Root();
  // The root has no parent, so the walk is skipped. Elsewhere the node is only compared by address
  // and never read.
  if (node == root) return nullptr;
  // A node has one parent, so the order of the search does not change the answer.
  std::vector<TXMLNode*> pending{root};
  while (!pending.empty()) {
    TXMLNode* element = pending.back();
    pending.pop_back();
    const TXMLNodeList* children = element->Nodes();
    if (children == nullptr) continue;
    // Only element children are visited, so a text or comment node is not found here;
    // FindHoldingNode looks through the whole child list instead.
    for (int index = 0; index < children->ElementCount(); ++index) {
      TXMLNode* child = children->GetElement(index);
      if (child == node) return element;
      pending.push_back(child);
    }
  }
  return nullptr;
}

TXMLNode* TebDOM::FindHoldingNode(const TXMLNode* node) {
  if (!FDocumentObject->HasRoot()) return nullptr;
  std::vector<TXMLNode*> pending{FDocumentObject->Root()};
  while (!pending.empty()) {
    TXMLNode* element = pending.back();
    pending.pop_back();
    // Asks the element's own child list first, then queues its element children. The root itself
    // yields null, as no list holds it. The explicit stack keeps deep trees from using up the call
    // stack.
    if (element->IndexOfNode(node) >= 0) return element;
    const TXMLNodeList* children = element->Nodes();
    if (children == nullptr) continue;
    for (int index = 0; index < children->ElementCount(); ++index)
      pending.push_back(children->GetElement(index));
  }
  return nullptr;
}

std::string TebDOM::prefixToNamespaceURI(std::string_view prefix) {
  const TXMLAttributeList* attributes = FDocumentObject->Root()->Attributes();
  if (attributes == nullptr) return {};
  const TXMLAttribute* declaration =
      attributes->GetByName(std::string(kDeclarationPrefix) + std::string(prefix));
  return declaration ? declaration->ValueAsString() : std::string();
}

void TebDOM::SaveToFile(const std::string& fileName) {
  FDocumentObject->SaveToFile(fileName);
}

void TebDOM::SetasString(std::string_view value) {
  ReplaceTree([&] { FDocumentObject->ReadFromString(value); });
}

void TebDOM::Track(TebDOMTracked* object) {
  // Inserts at the head through links inside the object, so tracking needs no memory of its own. A
  // null previous link marks the head, which Untrack relies on.
  object->FPrevTracked = nullptr;
  object->FNextTracked = FTracked;
  if (FTracked != nullptr) FTracked->FPrevTracked = object;
  FTracked = object;
}

void TebDOM::Untrack(TebDOMTracked* object) {
  // Without a previous link the object is either the head or not in the list. The second test
  // tells them apart, so untracking an object that is not linked leaves the list alone.
  if (object->FPrevTracked != nullptr)
    object->FPrevTracked->FNextTracked = object->FNextTracked;
  else if (FTracked == object)
    FTracked = object->FNextTracked;
  if (object->FNextTracked != nullptr) object->FNextTracked->FPrevTracked = object->FPrevTracked;
  // Cleared links make a second Untrack of the same object do nothing.
  object->FPrevTracked = nullptr;
  object->FNextTracked = nullptr;
}

void TebDOM::KeepOrphans(std::unique_ptr<TebFreeNodes> holder) noexcept {
  // Only pointers are moved from here on, which is what lets the function be noexcept. The
  // destructor frees the chain.
  TebFreeNodes* kept = holder.release();
  kept->NextKept = FKeptHolders;
  FKeptHolders = kept;
}

void TebDOM::NodesDestroyed(const TDOMNodes& nodes) {
  if (nodes.Empty()) return;
  // The next link is read after the call, so an object must stay tracked while it handles the
  // notice. Untrack clears that link and would end the walk before the remaining objects are told.
  for (TebDOMTracked* object = FTracked; object != nullptr; object = object->FNextTracked)
    object->NodesDestroyed(nodes);
}

bool TebDOM::IsReferenced(const TDOMNodes& nodes) const {
  for (const TebDOMTracked* object = FTracked; object != nullptr; object = object->FNextTracked)
    if (object->References(nodes)) return true;
  return false;
}

TRef<IebDOM> NewDOM() {
  return MakeRef<TebDOM>();
}

// ---- TebDocument
// ---------------------------------------------------------------------------------

TebDocument::TebDocument(TebDOM& dom)
    : TebNode(dom), FOwnerDOM(dom), FNativeXML(dom.GetDocumentObject()) {}

TRef<IebDOM> TebDocument::GetDOM() {
  // Turns the plain reference into a counted one; the wrappers made below receive it and so keep
  // the DOM alive.
  return TRef<IebDOM>(&FOwnerDOM);
}

TXMLNode* TebDocument::GetXMLNode() {
  // The TXMLDoc pointer stays valid for the DOM's whole life because loading and createDocument
  // refill the same object. The root does not, so it must not be cached.
  return FNativeXML->Root();
}

TRef<IebDocumentType> TebDocument::GetdocType() {
  return nullptr;
}

TRef<IebAttr> TebDocument::createAttribute(std::string_view name) {
  return MakeRef<TebAttrNode>(nullptr, GetDOM(), name, "");
}

TRef<IebAttr> TebDocument::createAttributeNS(std::string_view namespaceURI,
                                             std::string_view qualifiedName) {
  // For "urn:a" and "a:id" this puts xmlns:a="urn:a" on the root and then makes an attribute named
  // "a:id". The declaration remains even if the attribute is never attached.
  if (!namespaceURI.empty()) FOwnerDOM.AddNamespace(DOMNamePrefix(qualifiedName), namespaceURI);
  return createAttribute(qualifiedName);
}

TRef<IebCDATASection> TebDocument::createCDATASection(std::string_view /*data*/) {
  throw EDOMException(kDOMNotSupportedErr, kCDataNotSupported);
}

TRef<IebComment> TebDocument::createComment(std::string_view data) {
  return WrapNewNode<TebComment>(GetDOM(), FNativeXML, std::make_unique<TXMLCommentNode>(data));
}

TRef<IebDocumentFragment> TebDocument::createDocumentFragment() {
  // Null, not an exception as for CDATA sections, so callers must test the result.
  // getElementsByTagNameNS and importNode answer the same way.
  return nullptr;
}

TRef<IebElement> TebDocument::createElement(std::string_view tagName) {
  return WrapNewNode<TebElement>(GetDOM(), FNativeXML, std::make_unique<TXMLNode>(tagName));
}

TRef<IebElement> TebDocument::createElementNS(std::string_view namespaceURI,
                                              std::string_view qualifiedName) {
  // The declaration goes on the current root, not on the new element, so replacing the tree later
  // drops it.
  FOwnerDOM.AddNamespace(DOMNamePrefix(qualifiedName), namespaceURI);
  return createElement(qualifiedName);
}

TRef<IebEntityReference> TebDocument::createEntityReference(std::string_view /*name*/) {
  throw EDOMException(kDOMNotSupportedErr, kEntityReferenceNotSupported);
}

TRef<IebProcessingInstruction> TebDocument::createProcessingInstruction(std::string_view /*target*/,
                                                                        std::string_view /*data*/) {
  throw EDOMException(kDOMNotSupportedErr, kProcessingInstructionNotSupported);
}

TRef<IebText> TebDocument::createTextNode(std::string_view data) {
  return WrapNewNode<TebText>(GetDOM(), FNativeXML,
                              std::make_unique<TXMLTextNode>(std::string(data)));
}

TRef<IebElement> TebDocument::GetdocumentElement() {
  // Each call makes a new wrapper around the same root node; compare GetImplementedBy, not the
  // wrappers, to see whether two stand for one element.
  return MakeRef<TebElement>(GetDOM(), GetXMLNode(), nullptr);
}

TRef<IebDOMImplementation> TebDocument::GetDOMImplementation() {
  return MakeRef<TebDOMImplementation>(GetDOM());
}

TRef<IebElement> TebDocument::getElementById(std::string_view elementId) {
  TXMLNode* found = nullptr;
  if (!GetXMLNode()->ElementByID(elementId, found)) return nullptr;
  return MakeRef<TebElement>(GetDOM(), found, nullptr);
}

TRef<IebNodeList> TebDocument::getElementsByTagName(std::string_view tagName) {
  return MakeRef<TebElementNodeList>(GetDOM(), GetXMLNode(), tagName);
}

TRef<IebNodeList> TebDocument::getElementsByTagNameNS(std::string_view /*namespaceURI*/,
                                                      std::string_view /*localName*/) {
  return nullptr;
}

TRef<IebNode> TebDocument::importNode(const TRef<IebNode>& /*importedNode*/, bool /*deep*/) {
  return nullptr;
}

// ---- TebDOMImplementation
// ------------------------------------------------------------------------

TebDOMImplementation::TebDOMImplementation(const TRef<IebDOM>& dom) : FDOM(dom) {}

bool TebDOMImplementation::hasFeature(std::string_view /*feature*/, std::string_view /*version*/) {
  return false;
}

TRef<IebDocument> TebDOMImplementation::createDocument(std::string_view namespaceURI,
                                                       std::string_view qualifiedName,
                                                       const TRef<IebDocumentType>& doctype) {
  auto* dom = dynamic_cast<TebDOM*>(FDOM.get());
  // ReplaceTree and Doc exist only on TebDOM, so another IebDOM cannot be used. The check comes
  // before any change to the document.
  if (dom == nullptr) throw EInvalidCast(kDOMInvalidCast);
  // Read before anything changes, so that a failing doctype leaves the document as it was.
  const std::string doctypeName = doctype ? doctype->Getname() : std::string();
  TXMLDoc& doc = dom->Doc();
  dom->ReplaceTree([&] { doc.Clear(); });
  // Fetched after the clearing, since a root pointer taken earlier would refer to the destroyed
  // tree.
  TXMLNode* root = doc.Root();
  root->SetName(qualifiedName);
  // This is the default declaration, without a colon: "urn:a" and "page" give a root page with
  // xmlns="urn:a". prefixToNamespaceURI does not find it, as it looks only for names starting with
  // "xmlns:".
  if (!namespaceURI.empty()) root->AttributeAdd(std::string_view("xmlns"), namespaceURI);
  if (doctype) doc.SetDOCTYPE(doctypeName);
  // The same document node as before the call, if one was already made; it now stands for the new
  // root.
  return dom->GetDocument();
}

TRef<IebDocumentType> TebDOMImplementation::createDocumentType(std::string_view /*qualifiedName*/,
                                                               std::string_view /*publicId*/,
                                                               std::string_view /*systemId*/) {
  throw EDOMException(kDOMNotSupportedErr, kNotImplemented);
}

}  // namespace halyard

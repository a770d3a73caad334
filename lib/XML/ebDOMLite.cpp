// The lightweight DOM's node objects over the light XML model.
#include "XML/ebDOMLite.h"

#include <algorithm>
#include <cstdint>

#include "XML/XMLLite.h"
#include "XML/ebDOMObjects.h"
#include "core/CharClass.h"
#include "core/Exception.h"

namespace halyard {

namespace {

constexpr const char* kCannotAppendToAttribute = "Cannot append child to Attribute";
constexpr const char* kNotOnAttribute = "Not possible on attribute Node";
constexpr const char* kAttributesOfAttribute = "attributes cannot have attributes";
constexpr const char* kRefChildNotFound = "refChild not found";
constexpr const char* kHierarchyRequest = "Hierarchy request error";
constexpr const char* kWrongDocument = "Node belongs to another document";
// Raised for a node whose light-model node has been destroyed for whatever reason; replacing the
// children through SetinnerHTML leads here too, not just a replaced document.
constexpr const char* kReplacedDocument = "Node belongs to a replaced document";
constexpr const char* kInvalidCast = "Invalid class typecast";

// Marked noreturn so that callers can go on after their bounds test as if the index were valid;
// index 5 gives "List index out of bounds (5)".
[[noreturn]] void LiteIndexError(int index) {
  throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

// The node object behind an interface that must wrap a light-model node: an attribute snapshot
// (or no node) there is the run time's invalid cast.
TebNode& NodeObject(const TRef<IebNode>& node) {
  // A null reference also ends here: dynamic_cast of a null pointer gives null, so a missing
  // argument and an attribute snapshot raise the same error.
  auto* object = dynamic_cast<TebNode*>(node.get());
  if (object == nullptr) throw EInvalidCast(kInvalidCast);
  return *object;
}

// Tests for null only. It serves the methods that work through the interface and so accept
// attribute snapshots, which NodeObject would refuse.
template <class I>
I& Required(const TRef<I>& reference) {
  if (!reference) throw EInvalidCast(kInvalidCast);
  return *reference;
}

TebDOM& DOMObjectOf(const TRef<IebDOM>& dom) {
  auto* object = dynamic_cast<TebDOM*>(dom.get());
  if (object == nullptr) throw EInvalidCast(kInvalidCast);
  return *object;
}

// ---- Byte offsets into UTF-8 text that never cut a sequence ------------------------------------

std::size_t Clamp(std::int64_t position, std::size_t size) {
  // Takes 64-bit positions so that callers can add an int offset and an int count without
  // overflow; anything past the end becomes the size, anything negative 0.
  if (position < 0) return 0;
  return static_cast<std::size_t>(
      std::min<std::int64_t>(position, static_cast<std::int64_t>(size)));
}

// Moves a position inside a UTF-8 sequence back to the sequence's first byte.
std::size_t CharStart(const std::string& text, std::size_t position) {
  // Bytes of the form 10xxxxxx continue a sequence. In a two-byte character at 0, position 1 moves
  // back to 0. A position equal to the size is left alone, since it marks the end and there is no
  // byte to look at.
  while (position > 0 && position < text.size() &&
         (static_cast<unsigned char>(text[position]) & 0xC0) == 0x80)
    --position;
  return position;
}

}  // namespace

// ---- EDOMException ------------------------------------------------------------------------------

EDOMException::EDOMException(std::int8_t code, std::string message)
    : EQDException(std::move(message)), Fcode(code) {}

// Copies at the type EDOMException, so the code in Fcode survives when the exception is held
// through its base class.
std::unique_ptr<Exception> EDOMException::Clone() const {
  return std::make_unique<EDOMException>(*this);
}

// Throws a copy with the static type of this class, so a handler for EDOMException still catches
// it with its code. A class derived from this one needs its own Raise and Clone, or it would be
// cut down to EDOMException.
void EDOMException::Raise() const {
  throw *this;
}

// A name without a colon comes back whole, unlike TXMLObj::ExtractPrefix, which gives an empty
// string for it: "xsd:string" gives "xsd", "item" gives "item".
std::string DOMNamePrefix(std::string_view name) {
  const std::size_t colon = name.find(':');
  return std::string(colon == std::string_view::npos ? name : name.substr(0, colon));
}

// Splits at the first colon only, so "a:b:c" gives "b:c"; a name without a colon is its own local
// part.
std::string DOMNameLocalPart(std::string_view name) {
  const std::size_t colon = name.find(':');
  return std::string(colon == std::string_view::npos ? name : name.substr(colon + 1));
}

// ---- TebNode: life and links --------------------------------------------------------------------

TebNode::TebNode(const TRef<IebDOM>& dom, TXMLNode* node, TXMLNode* parent)
    : FParent(parent), FDOM(dom), FXMLNode(node), FTracked(true), FDOMObject(&DOMObjectOf(dom)) {
  // Registration is what lets this object hear of destroyed light nodes through NodesDestroyed.
  // FDOMObject is a plain pointer; the reference in FDOM keeps its target alive.
  FDOMObject->Track(this);
}

// Leaves FDOM empty and FXMLNode null and does not register, so FTracked must be false for the
// destructor to skip Untrack.
TebNode::TebNode(TebDOM& containerDOM)
    : FParent(nullptr), FXMLNode(nullptr), FTracked(false), FDOMObject(&containerDOM) {}

TebNode::~TebNode() {
  // Untracking comes first: this object still points at FXMLNode, and while tracked it would
  // itself count as a reference when IsReferenced is asked below.
  if (FTracked) FDOMObject->Untrack(this);
  // Holding a holder is not enough: an insertion or SetOwnNode(false) may have released the node
  // from it since. A stale pointer must not be used at all.
  if (FHolder && !FStale && FHolder->Holds(FXMLNode)) {
    // Other node objects still pointing into the free node keep it (with its holder) alive until
    // the DOM goes. Nothing here asks for memory: the subtree is told by its parent links, and
    // the holder is kept in a list that runs through the holders.
    const TDOMNodes nodes = TDOMNodes::Within(FXMLNode);
    // When nobody else points into the subtree, it is freed with FHolder once this destructor
    // ends. NodesDestroyed is still needed then, because References does not count the cached
    // FParent of other node objects, and those pointers have to be cleared before the memory goes.
    if (FDOMObject->IsReferenced(nodes))
      FDOMObject->KeepOrphans(std::move(FHolder));
    else
      FDOMObject->NodesDestroyed(nodes);
  }
  // The attribute map and the child list refer back to this object through FOwner, so they are
  // dropped while its members still exist, whatever the order in which the members are declared.
  FAttributes.reset();
  FNodeList.reset();
}

TRef<IebDOM> TebNode::GetDOM() {
  return FDOM;
}

// The gate for access to the light node: once FStale is set, FXMLNode may point at freed memory.
// Methods of this class and its helpers should come through here rather than read the field.
TXMLNode* TebNode::GetXMLNode() {
  if (FStale) throw EDOMException(kDOMInvalidStateErr, kReplacedDocument);
  return FXMLNode;
}

// The holder is made on first use and kept after it is emptied, so a node that is removed,
// inserted and removed again through the same object returns to the same holder.
void TebNode::TakeOwnership(std::unique_ptr<TXMLNode> node) {
  if (!FHolder) FHolder = std::make_unique<TebFreeNodes>();
  FHolder->Hold(std::move(node));
}

void TebNode::NodesDestroyed(const TDOMNodes& nodes) {
  // A stale node may be gone already: only a set is asked about it.
  if (!FStale && nodes.Contains(FXMLNode)) FStale = true;
  // FParent is only a cache: clearing it makes FindParent ask the DOM again, while the object
  // itself stays usable.
  if (FParent != nullptr && nodes.Contains(FParent)) FParent = nullptr;
}

// Counts the wrapped node but not the cached parent: losing the parent costs a new look-up, losing
// the node makes the object unusable.
bool TebNode::References(const TDOMNodes& nodes) const {
  return !FStale && nodes.Contains(FXMLNode);
}

// Calls GetXMLNode first, so a stale object raises before any search. A null answer is not
// remembered: a node without a parent is looked up again on each call.
TXMLNode* TebNode::FindParent() {
  TXMLNode* node = GetXMLNode();
  if (FParent == nullptr) FParent = GetDOM()->ParentForNode(node);
  return FParent;
}

// Makes a new node object on each call, so two reads of the same child give different objects over
// one light node; compare the light nodes, not the interfaces. Callers check the index beforehand.
TRef<IebNode> TebNode::WrapChild(TXMLNode& parent, int index) {
  TXMLNode* child = parent.Nodes()->Items(index);
  // Text the light model made on its own may lack the link; the DOM relies on it to move nodes.
  if (child->Parent() != &parent) child->SetParent(&parent);
  // Passing the parent on fills the child's FParent, which spares a later sibling step the search
  // for it.
  return MakeRef<TebNode>(GetDOM(), child, &parent);
}

TRef<IebNode> TebNode::SiblingStep(int direction) {
  TXMLNode* node = GetXMLNode();
  TXMLNode* parent = FindParent();
  if (parent == nullptr) return nullptr;
  const int position = parent->IndexOfNode(node);
  HALYARD_ASSERT(position >= 0, kAssertionFailure);
  // With three children, stepping forward from position 2 gives 3, and stepping back from 0 gives
  // -1; both are past the ends and return null.
  const int target = position + direction;
  if (target < 0 || target >= parent->DOMNodeCount()) return nullptr;
  return WrapChild(*parent, target);
}

// ---- TebNode: reads
// ------------------------------------------------------------------------------

std::string TebNode::GetnodeName() {
  return GetXMLNode()->Name();
}

TRef<IebNode> TebNode::cloneNode(bool deep) {
  const TXMLNode& node = *GetXMLNode();
  std::unique_ptr<TXMLNode> copy;
  // Text and comments stay what they are; the light model's Clone would make them elements named
  // "#text" or "#comment", which no parser reads back.
  switch (node.Kind()) {
    case TXMLNodeKind::Text:
      // ValueDirect is the stored, still escaped text, and the constructor takes that form, as it
      // does from the parser. Going through ValueAsString here would lose the escaping.
      copy = std::make_unique<TXMLTextNode>(node.ValueDirect());
      break;
    case TXMLNodeKind::CDATA:
      copy = std::make_unique<TXMLCDATANode>(node.ValueDirect());
      break;
    case TXMLNodeKind::Comment:
      copy = std::make_unique<TXMLCommentNode>(node.ValueDirect());
      break;
    case TXMLNodeKind::Element:
      copy = node.Clone(deep, false);
      break;
  }
  // The copy belongs to no tree, so the new object must own it. Until TakeOwnership runs, the
  // local pointer still owns it and frees it if making the object fails.
  TRef<TebNode> wrapper = MakeRef<TebNode>(GetDOM(), copy.get(), nullptr);
  wrapper->TakeOwnership(std::move(copy));
  return wrapper;
}

TRef<IebNamedNodeMap> TebNode::Getattributes() {
  // Called only for its stale check; without it a stale node would still hand out its map. The map
  // is then made once and reused, and it reads the element anew on each request.
  GetXMLNode();
  if (!FAttributes)
    FAttributes.reset(CreateContained<TebNamedNodeMap>(static_cast<IebNode*>(this), *this));
  return TRef<IebNamedNodeMap>(FAttributes.get());
}

TRef<IebNodeList> TebNode::GetchildNodes() {
  GetXMLNode();
  if (!FNodeList) FNodeList.reset(CreateContained<TebNodeList>(static_cast<IebNode*>(this), *this));
  return TRef<IebNodeList>(FNodeList.get());
}

TRef<IebNode> TebNode::GetfirstChild() {
  TXMLNode& node = *GetXMLNode();
  if (node.DOMNodeCount() == 0) return nullptr;
  return WrapChild(node, 0);
}

TXMLNode* TebNode::GetImplementedBy() {
  return GetXMLNode();
}

TRef<IebNode> TebNode::GetlastChild() {
  TXMLNode& node = *GetXMLNode();
  if (node.DOMNodeCount() == 0) return nullptr;
  return WrapChild(node, node.DOMNodeCount() - 1);
}

// "soap:Body" gives "Body".
std::string TebNode::GetlocalName() {
  return DOMNameLocalPart(GetXMLNode()->Name());
}

std::string TebNode::GetnamespaceURI() {
  const std::string prefix = Getprefix();
  if (prefix.empty()) return {};
  return GetDOM()->prefixToNamespaceURI(prefix);
}

TRef<IebNode> TebNode::GetnextSibling() {
  return SiblingStep(1);
}

std::int16_t TebNode::GetnodeType() {
  return 1;
}

std::string TebNode::GetnodeValue() {
  return GetXMLNode()->ValueAsString();
}

TRef<IebDocument> TebNode::GetownerDocument() {
  return GetDOM()->GetDocument();
}

// True only for the object whose own holder has the node. A free node kept by the DOM or owned by
// another node object reads false here.
bool TebNode::GetOwnNode() {
  return !FStale && FHolder && FHolder->Holds(FXMLNode);
}

TRef<IebNode> TebNode::GetparentNode() {
  TXMLNode* parent = FindParent();
  if (parent == nullptr) return nullptr;
  // The parent's own parent is left null and found by FindParent if somebody asks for it.
  return MakeRef<TebNode>(GetDOM(), parent, nullptr);
}

std::string TebNode::Getprefix() {
  return DOMNamePrefix(GetXMLNode()->Name());
}

TRef<IebNode> TebNode::GetpreviousSibling() {
  return SiblingStep(-1);
}

bool TebNode::hasAttributes() {
  return GetXMLNode()->AttributesCount() > 0;
}

bool TebNode::hasChildNodes() {
  return GetXMLNode()->DOMNodeCount() > 0;
}

bool TebNode::isSupported(std::string_view /*feature*/, std::string_view /*version*/) {
  return false;
}

void TebNode::normalize() {}

// ---- TebNode: changes
// ----------------------------------------------------------------------------

void TebNode::CheckInsertable(TebNode& child, TXMLNode& node, TXMLNode& parent) {
  // Node objects are tracked by one DOM, which reports destroyed nodes only to its own; a node
  // moved to another DOM would escape that, so the DOM objects must be identical.
  if (child.FDOMObject != FDOMObject) throw EDOMException(kDOMWrongDocumentErr, kWrongDocument);
  if (!parent.IsElement()) throw EDOMException(kDOMHierarchyRequestErr, kHierarchyRequest);
  TXMLDoc& doc = FDOMObject->Doc();
  // The root is held by the document and not by a child list, so there is no place from which
  // DetachForInsert could extract it.
  if (doc.HasRoot() && &node == doc.Root())
    throw EDOMException(kDOMHierarchyRequestErr, kHierarchyRequest);
  // The node may not go into itself or below itself.
  for (const TXMLObj* ancestor = &parent; ancestor != nullptr; ancestor = ancestor->Parent()) {
    // If a holds b and b holds c, appending a to c walks c, b, a and stops here; the first step
    // also catches a node put into itself. Without this test the subtree would be cut off from the
    // document and own itself.
    if (ancestor == &node) throw EDOMException(kDOMHierarchyRequestErr, kHierarchyRequest);
    if (dynamic_cast<const TXMLNode*>(ancestor) == nullptr) break;
  }
}

std::unique_ptr<TXMLNode> TebNode::DetachForInsert(TebNode& child, TXMLNode& node,
                                                   TXMLNode& parent) {
  // All the checks come before the first change, so a refused insertion leaves the node where it
  // was.
  CheckInsertable(child, node, parent);
  // A free node has one holder, which may belong to a different node object than the one passed in
  // or to the DOM; Release hands over the ownership wherever it lies.
  if (TebFreeNodes* holder = TebFreeNodes::HolderOf(&node)) return holder->Release(&node);
  // A node in a tree leaves its old place first, so that it is never in two child lists.
  TXMLNode* holding = dynamic_cast<TXMLNode*>(node.Parent());
  // The parent link is only a hint, since adding to a child list sets no link. So it is believed
  // only if that parent really lists the node; then the cached parent is tried in the same way,
  // and last the DOM searches.
  if (holding == nullptr || holding->IndexOfNode(&node) < 0) {
    if (child.FParent != nullptr && child.FParent->IndexOfNode(&node) >= 0)
      holding = child.FParent;
    else
      holding = FDOMObject->FindHoldingNode(&node);
  }
  if (holding == nullptr) throw EDOMException(kDOMHierarchyRequestErr, kHierarchyRequest);
  std::unique_ptr<TXMLNode> taken = holding->ExtractNode(holding->IndexOfNode(&node));
  // The old link is cleared so that the node does not name a parent that no longer lists it; the
  // caller attaches it to the new one.
  taken->SetParent(nullptr);
  return taken;
}

TRef<IebNode> TebNode::appendChild(const TRef<IebNode>& newChild) {
  TebNode& child = NodeObject(newChild);
  TXMLNode& node = *child.GetXMLNode();
  TXMLNode& parent = *GetXMLNode();
  parent.AddNode(DetachForInsert(child, node, parent));
  // The cached parent may be the old one, so it is dropped and FindParent looks it up again on
  // demand.
  child.FParent = nullptr;
  return newChild;
}

TRef<IebNode> TebNode::insertBefore(const TRef<IebNode>& newChild, const TRef<IebNode>& refChild) {
  if (!refChild) return appendChild(newChild);
  TebNode& child = NodeObject(newChild);
  TebNode& reference = NodeObject(refChild);
  TXMLNode& node = *child.GetXMLNode();
  TXMLNode* referenceNode = reference.GetXMLNode();
  TXMLNode& parent = *GetXMLNode();
  // Checked before anything is detached; a wrong reference child must not cost the new child its
  // old place.
  if (parent.IndexOfNode(referenceNode) < 0)
    throw EDOMException(kDOMNotFoundErr, kRefChildNotFound);
  // A node put before itself stays where it is. Detaching it would remove the reference too,
  // leaving no index to insert at; the usual checks still apply.
  if (&node == referenceNode) {
    CheckInsertable(child, node, parent);
    return newChild;
  }
  std::unique_ptr<TXMLNode> taken = DetachForInsert(child, node, parent);
  taken->SetParent(&parent);
  // The index is taken after the detaching, which may have shifted it. Moving A before C in A, B,
  // C: C was at 2 but is at 1 once A is out, and inserting at 1 gives B, A, C.
  parent.Nodes()->Insert(parent.IndexOfNode(referenceNode), std::move(taken));
  child.FParent = nullptr;
  return newChild;
}

TRef<IebNode> TebNode::removeChild(const TRef<IebNode>& oldChild) {
  TebNode& child = NodeObject(oldChild);
  TXMLNode* node = child.GetXMLNode();
  TXMLNode& parent = *GetXMLNode();
  const int index = parent.IndexOfNode(node);
  // The removed node is not freed but passes to the object given as oldChild and lives with it. A
  // node that is not a child of this one is returned untouched, without an error.
  if (index >= 0) child.TakeOwnership(parent.ExtractNode(index));
  return oldChild;
}

TRef<IebNode> TebNode::replaceChild(const TRef<IebNode>& newChild, const TRef<IebNode>& oldChild) {
  TebNode& fresh = NodeObject(newChild);
  TebNode& old = NodeObject(oldChild);
  TXMLNode& node = *fresh.GetXMLNode();
  TXMLNode* oldNode = old.GetXMLNode();
  TXMLNode& parent = *GetXMLNode();
  // Replacing a node by itself, or one that is not a child here, changes nothing and raises
  // nothing.
  if (parent.IndexOfNode(oldNode) < 0 || &node == oldNode) return oldChild;
  // Detaching first also covers a new child that lies inside the old one: it is taken out before
  // the old subtree leaves and does not go with it.
  std::unique_ptr<TXMLNode> taken = DetachForInsert(fresh, node, parent);
  // Read after the detaching for the same reason as in insertBefore: replacing C by A in A, B, C
  // finds C at 1, and the result is B, A.
  const int index = parent.IndexOfNode(oldNode);
  old.TakeOwnership(parent.ExtractNode(index));
  taken->SetParent(&parent);
  parent.Nodes()->Insert(index, std::move(taken));
  fresh.FParent = nullptr;
  return oldChild;
}

void TebNode::SetOwnNode(bool value) {
  TXMLNode* node = GetXMLNode();
  // Only a node in no tree can be owned: taking one out of a tree would free it twice, and one
  // given up is kept by the DOM rather than lost.
  if (value) {
    TebFreeNodes* holder = TebFreeNodes::HolderOf(node);
    // Takes the node over from another node object or from the DOM. For a node in a tree there is
    // no holder, and the request has no effect.
    if (holder != nullptr && holder != FHolder.get()) TakeOwnership(holder->Release(node));
  } else if (FHolder && FHolder->Holds(node)) {
    FDOMObject->Orphans().Hold(FHolder->Release(node));
  }
}

void TebNode::Setprefix(std::string_view value) {
  TXMLNode& node = *GetXMLNode();
  // Replaces a prefix or adds one: with "new", both "old:name" and "name" become "new:name".
  node.SetName(std::string(value) + ":" + DOMNameLocalPart(node.Name()));
}

// ---- TebElement
// ----------------------------------------------------------------------------------

std::string TebElement::NSName(std::string_view namespaceURI, std::string_view localName) {
  // The NS methods turn the namespace into the prefix the DOM gives for it and then look for that
  // literal name. An attribute written with another prefix is not matched, even if that prefix is
  // bound to the same namespace.
  return GetDOM()->namespaceURItoPrefix(namespaceURI) + ":" + std::string(localName);
}

std::string TebElement::GettagName() {
  return GetXMLNode()->Name();
}

std::string TebElement::getAttribute(std::string_view name) {
  return GetXMLNode()->GetAttributeByName(name);
}

TRef<IebAttr> TebElement::getAttributeNode(std::string_view name) {
  TXMLNode* node = GetXMLNode();
  // The result is a snapshot with its own copy of name and value: later changes to the element do
  // not show in it, nor the other way round. An absent attribute gives a snapshot as well, so
  // presence has to be asked through hasAttribute.
  return MakeRef<TebAttrNode>(node, GetDOM(), name, node->GetAttributeByName(name));
}

TRef<IebAttr> TebElement::getAttributeNodeNS(std::string_view namespaceURI,
                                             std::string_view localName) {
  return getAttributeNode(NSName(namespaceURI, localName));
}

std::string TebElement::getAttributeNS(std::string_view namespaceURI, std::string_view localName) {
  return getAttribute(NSName(namespaceURI, localName));
}

TRef<IebNodeList> TebElement::getElementsByTagName(std::string_view name) {
  return MakeRef<TebElementNodeList>(GetDOM(), GetXMLNode(), name);
}

TRef<IebNodeList> TebElement::getElementsByTagNameNS(std::string_view namespaceURI,
                                                     std::string_view localName) {
  return getElementsByTagName(NSName(namespaceURI, localName));
}

std::string TebElement::GetinnerHTML() {
  return GetXMLNode()->innerHTML();
}

bool TebElement::hasAttribute(std::string_view name) {
  return GetXMLNode()->HasAttribute(name);
}

bool TebElement::hasAttributeNS(std::string_view namespaceURI, std::string_view localName) {
  return hasAttribute(NSName(namespaceURI, localName));
}

void TebElement::removeAttribute(std::string_view name) {
  // An element may have no attribute list at all, in which case there is nothing to delete.
  if (TXMLAttributeList* attributes = GetXMLNode()->Attributes())
    attributes->DeleteAttributeByName(name);
}

TRef<IebAttr> TebElement::removeAttributeNode(const TRef<IebAttr>& oldAttr) {
  IebAttr& attribute = Required(oldAttr);
  const std::string name = attribute.Getname();
  // The returned object has no owner element. Its value comes from the argument and not from the
  // element, which is searched by name only.
  TRef<IebAttr> snapshot = MakeRef<TebAttrNode>(nullptr, GetDOM(), name, attribute.GetValue());
  removeAttribute(name);
  return snapshot;
}

void TebElement::removeAttributeNS(std::string_view namespaceURI, std::string_view localName) {
  removeAttribute(NSName(namespaceURI, localName));
}

void TebElement::setAttribute(std::string_view name, std::string_view value) {
  GetXMLNode()->SetAttributeByName(name, value);
}

TRef<IebAttr> TebElement::setAttributeNode(const TRef<IebAttr>& newAttr) {
  IebAttr& attribute = Required(newAttr);
  const std::string name = attribute.Getname();
  // Copies name and value into the element; the passed object is not attached. What comes back is
  // a new snapshot tied to this element, not the attribute that was there before.
  setAttribute(name, attribute.GetValue());
  return getAttributeNode(name);
}

TRef<IebAttr> TebElement::setAttributeNodeNS(const TRef<IebAttr>& newAttr) {
  return setAttributeNode(newAttr);
}

void TebElement::setAttributeNS(std::string_view namespaceURI, std::string_view localName,
                                std::string_view value) {
  setAttribute(NSName(namespaceURI, localName), value);
}

void TebElement::SetinnerHTML(std::string_view value) {
  TXMLNode& node = *GetXMLNode();
  TDOMNodeSet oldChildren;
  // The old subtree is gathered while it still exists, because the assignment below destroys it
  // and it could not be walked afterwards.
  CollectDOMSubtree(&node, false, oldChildren);
  // Raises before changing anything when the text does not parse.
  node.SetinnerHTML(value);
  // By now the collected addresses belong to destroyed nodes; they serve only for comparison and
  // must not be followed. Node objects over them turn stale here.
  DOMObject().NodesDestroyed(oldChildren);
}

// ---- TebCharacterData
// ----------------------------------------------------------------------------

std::string TebCharacterData::Getdata() {
  return GetXMLNode()->ValueAsString();
}

void TebCharacterData::Setdata(std::string_view value) {
  GetXMLNode()->SetValueAsString(value);
}

void TebCharacterData::appendData(std::string_view arg) {
  Setdata(Getdata() + std::string(arg));
}

void TebCharacterData::deleteData(int offset, int count) {
  std::string text = Getdata();
  // Offsets count bytes from 1. An offset outside the text or a count below 1 leaves the text as
  // it is.
  if (offset < 1 || static_cast<std::size_t>(offset) > text.size() || count < 1) return;
  const std::size_t start = CharStart(text, static_cast<std::size_t>(offset) - 1);
  // On "abcdef" with offset 2 and count 3, start is 1 and end is 4, which leaves "aef". An end
  // inside a UTF-8 sequence moves back, so that character stays whole; a start inside one takes
  // the whole character along.
  const std::size_t end =
      CharStart(text, Clamp(std::int64_t{offset} - 1 + std::int64_t{count}, text.size()));
  text.erase(start, end - start);
  Setdata(text);
}

int TebCharacterData::Getlength() {
  // A length in bytes, in line with the byte offsets of the other methods: a two-byte character
  // counts as 2.
  return static_cast<int>(Getdata().size());
}

void TebCharacterData::insertData(int offset, std::string_view arg) {
  std::string text = Getdata();
  // An offset below 1 inserts at the front and one past the end appends; "X" at offset 2 of "abc"
  // gives "aXbc".
  const std::size_t position = CharStart(text, Clamp(std::int64_t{offset} - 1, text.size()));
  text.insert(position, arg);
  Setdata(text);
}

void TebCharacterData::replaceData(int offset, int count, std::string_view arg) {
  const std::string text = Getdata();
  const std::int64_t first = std::int64_t{offset} - 1;
  // On "abcdef" with offset 2, count 3 and "X", head is 1 and tail is 4, giving "aXef". An offset
  // past the end makes both equal the size, so the text is appended.
  const std::size_t head = CharStart(text, Clamp(first, text.size()));
  // A negative count keeps everything from the offset on rather than repeating text.
  const std::size_t tail =
      std::max(head, CharStart(text, Clamp(first + std::max(count, 0), text.size())));
  Setdata(text.substr(0, head) + std::string(arg) + text.substr(tail));
}

std::string TebCharacterData::substringData(int offset, int count) {
  const std::string text = Getdata();
  // An offset below 1 reads from the first byte with the full count, so offset 0 and count 2 give
  // the first two bytes.
  const std::int64_t first = offset < 1 ? 0 : std::int64_t{offset} - 1;
  if (count < 0 || first >= static_cast<std::int64_t>(text.size())) return {};
  const std::size_t start = CharStart(text, static_cast<std::size_t>(first));
  const std::size_t end = CharStart(text, Clamp(first + count, text.size()));
  // Both ends move back to character starts, so a range that ends inside its first character is
  // empty: offset 1 and count 1 on a two-byte character give 0 and 0.
  return end > start ? text.substr(start, end - start) : std::string();
}

TRef<IebText> TebText::splitText(int /*offset*/) {
  return nullptr;
}

// ---- TebAttrNode
// ---------------------------------------------------------------------------------

TebAttrNode::TebAttrNode(TXMLNode* node, const TRef<IebDOM>& dom, std::string_view name,
                         std::string_view value)
    : FAttrName(name), FAttrValue(value), FXMLNode(node), FDOM(dom), FDOMObject(&DOMObjectOf(dom)) {
  // Snapshots are tracked because of the element pointer they keep. Even one made without an
  // element registers, as the destructor untracks unconditionally.
  FDOMObject->Track(this);
}

TebAttrNode::~TebAttrNode() {
  FDOMObject->Untrack(this);
}

void TebAttrNode::NodesDestroyed(const TDOMNodes& nodes) {
  if (FXMLNode != nullptr && nodes.Contains(FXMLNode)) {
    FXMLNode = nullptr;
    // Keeps a destroyed element apart from one that never was: GetownerElement raises for the
    // first and returns null for the second. Name and value are copies and stay readable either
    // way.
    FElementGone = true;
  }
}

bool TebAttrNode::References(const TDOMNodes& nodes) const {
  // A live snapshot counts as a reference, so a free element it points to is kept by the DOM
  // rather than destroyed.
  return FXMLNode != nullptr && nodes.Contains(FXMLNode);
}

std::string TebAttrNode::GetnodeName() {
  return FAttrName;
}

TRef<IebNode> TebAttrNode::appendChild(const TRef<IebNode>& /*newChild*/) {
  throw EDOMException(kDOMInvalidModificationErr, kCannotAppendToAttribute);
}

TRef<IebNode> TebAttrNode::cloneNode(bool /*deep*/) {
  return MakeRef<TebAttrNode>(nullptr, FDOM, FAttrName, FAttrValue);
}

TRef<IebNamedNodeMap> TebAttrNode::Getattributes() {
  throw EDOMException(kDOMInvalidAccessErr, kAttributesOfAttribute);
}

TRef<IebNodeList> TebAttrNode::GetchildNodes() {
  // Null and not an empty list, so callers must test the result before asking for its length.
  return nullptr;
}

TRef<IebNode> TebAttrNode::GetfirstChild() {
  return nullptr;
}

TXMLNode* TebAttrNode::GetImplementedBy() {
  return nullptr;
}

TRef<IebNode> TebAttrNode::GetlastChild() {
  return nullptr;
}

std::string TebAttrNode::GetlocalName() {
  return FAttrName;
}

std::string TebAttrNode::GetnamespaceURI() {
  return {};
}

TRef<IebNode> TebAttrNode::GetnextSibling() {
  return nullptr;
}

std::int16_t TebAttrNode::GetnodeType() {
  return 2;
}

std::string TebAttrNode::GetnodeValue() {
  return FAttrValue;
}

TRef<IebDocument> TebAttrNode::GetownerDocument() {
  return FDOM->GetDocument();
}

bool TebAttrNode::GetOwnNode() {
  return false;
}

TRef<IebNode> TebAttrNode::GetparentNode() {
  // Shares the rules of GetownerElement, including the exception once the element has been
  // destroyed.
  return GetownerElement();
}

std::string TebAttrNode::Getprefix() {
  return DOMNamePrefix(FAttrName);
}

TRef<IebNode> TebAttrNode::GetpreviousSibling() {
  return nullptr;
}

bool TebAttrNode::hasAttributes() {
  return false;
}

bool TebAttrNode::hasChildNodes() {
  return false;
}

TRef<IebNode> TebAttrNode::insertBefore(const TRef<IebNode>& /*newChild*/,
                                        const TRef<IebNode>& /*refChild*/) {
  throw EDOMException(kDOMInvalidModificationErr, kNotOnAttribute);
}

bool TebAttrNode::isSupported(std::string_view /*feature*/, std::string_view /*version*/) {
  return false;
}

void TebAttrNode::normalize() {
  // Lower-cases ASCII letters in the snapshot's own name; the attribute in the element keeps its
  // spelling.
  std::transform(FAttrName.begin(), FAttrName.end(), FAttrName.begin(), AsciiToLower);
}

TRef<IebNode> TebAttrNode::removeChild(const TRef<IebNode>& /*oldChild*/) {
  throw EDOMException(kDOMInvalidModificationErr, kNotOnAttribute);
}

TRef<IebNode> TebAttrNode::replaceChild(const TRef<IebNode>& /*newChild*/,
                                        const TRef<IebNode>& /*oldChild*/) {
  throw EDOMException(kDOMInvalidModificationErr, kNotOnAttribute);
}

void TebAttrNode::SetOwnNode(bool /*value*/) {}

void TebAttrNode::Setprefix(std::string_view value) {
  if (value == Getprefix()) return;
  FAttrName = std::string(value) + ":" + DOMNameLocalPart(FAttrName);
}

std::string TebAttrNode::Getname() {
  return FAttrName;
}

TRef<IebElement> TebAttrNode::GetownerElement() {
  if (FElementGone) throw EDOMException(kDOMInvalidStateErr, kReplacedDocument);
  if (FXMLNode == nullptr) return nullptr;
  return MakeRef<TebElement>(FDOM, FXMLNode, nullptr);
}

bool TebAttrNode::Getspecified() {
  return !FAttrName.empty();
}

std::string TebAttrNode::GetValue() {
  return FAttrValue;
}

void TebAttrNode::SetValue(std::string_view value) {
  // Changes the snapshot only. The element sees the value when the snapshot is passed to
  // setAttributeNode or to a map's setNamedItem.
  FAttrValue = value;
}

// ---- TebNamedNodeMap
// -----------------------------------------------------------------------------

TebNamedNodeMap::TebNamedNodeMap(TebNode& owner) : FOwner(owner) {}

TRef<IebNode> TebNamedNodeMap::Snapshot(TXMLNode& node, std::string_view name) {
  return MakeRef<TebAttrNode>(&node, FOwner.GetDOM(), name, node.GetAttributeByName(name));
}

std::string TebNamedNodeMap::NSName(std::string_view namespaceURI, std::string_view localName) {
  return FOwner.GetDOM()->namespaceURItoPrefix(namespaceURI) + ":" + std::string(localName);
}

TRef<IebNode> TebNamedNodeMap::getNamedItem(std::string_view name) {
  return Snapshot(*FOwner.GetXMLNode(), name);
}

int TebNamedNodeMap::Getlength() {
  return FOwner.GetXMLNode()->AttributesCount();
}

TRef<IebNode> TebNamedNodeMap::getNamedItemNS(std::string_view namespaceURI,
                                              std::string_view localName) {
  return getNamedItem(NSName(namespaceURI, localName));
}

TRef<IebNode> TebNamedNodeMap::item(int index) {
  TXMLNode& node = *FOwner.GetXMLNode();
  const TXMLAttributeList* attributes = node.Attributes();
  // LiteIndexError does not return, so past this line the list is known to exist and the index to
  // be in range.
  if (attributes == nullptr || index < 0 || index >= attributes->Count()) LiteIndexError(index);
  const TXMLAttribute* attribute = attributes->Items(index);
  return MakeRef<TebAttrNode>(&node, FOwner.GetDOM(), attribute->Name(),
                              attribute->ValueAsString());
}

TRef<IebNode> TebNamedNodeMap::removeNamedItem(const TRef<IebNode>& node) {
  // Only the name of the given node counts; its value and owner are not compared with the
  // element's attribute.
  return RemoveByName(Required(node).GetnodeName());
}

TRef<IebNode> TebNamedNodeMap::RemoveByName(const std::string& name) {
  TXMLNode& element = *FOwner.GetXMLNode();
  TXMLAttributeList* attributes = element.Attributes();
  if (attributes == nullptr || !attributes->HaveAttribute(name)) return nullptr;
  // Taken before the deletion because it reads the value from the element. Unlike the result of
  // removeAttributeNode, it still names the element as its owner.
  TRef<IebNode> snapshot = Snapshot(element, name);
  attributes->DeleteAttributeByName(name);
  return snapshot;
}

TRef<IebNode> TebNamedNodeMap::removeNamedItemNS(std::string_view namespaceURI,
                                                 std::string_view localName) {
  return RemoveByName(NSName(namespaceURI, localName));
}

TRef<IebNode> TebNamedNodeMap::setNamedItem(const TRef<IebNode>& node) {
  IebNode& attribute = Required(node);
  const std::string name = attribute.GetnodeName();
  const std::string value = attribute.GetnodeValue();
  FOwner.GetXMLNode()->AttributeAdd(std::string_view(name), std::string_view(value));
  return nullptr;
}

TRef<IebNode> TebNamedNodeMap::setNamedItemNS(const TRef<IebNode>& arg) {
  IebNode& attribute = Required(arg);
  FOwner.GetXMLNode()->SetAttributeByName(attribute.GetnodeName(), attribute.GetnodeValue());
  return nullptr;
}

// ---- TebNodeList
// ---------------------------------------------------------------------------------

TebNodeList::TebNodeList(TebNode& owner) : FOwner(owner) {}

// Reads the owner's children on each call, so the list follows every insertion and removal, and an
// index may mean another child after a change.
TRef<IebNode> TebNodeList::Getitem(int index) {
  TXMLNode& node = *FOwner.GetXMLNode();
  if (index < 0 || index >= node.DOMNodeCount()) LiteIndexError(index);
  return FOwner.WrapChild(node, index);
}

int TebNodeList::Getlength() {
  return FOwner.GetXMLNode()->DOMNodeCount();
}

// ---- TebElementNodeList
// --------------------------------------------------------------------------

TebElementNodeList::TebElementNodeList(const TRef<IebDOM>& dom, TXMLNode* node,
                                       std::string_view name)
    : FDOM(dom), FDOMObject(&DOMObjectOf(dom)) {
  // Filled once, so later insertions do not appear. Tracking starts after the search: if that
  // raises, the destructor does not run and could not untrack the object.
  node->NodeListByTagName(name, FNodes, true);
  FDOMObject->Track(this);
}

TebElementNodeList::~TebElementNodeList() {
  FDOMObject->Untrack(this);
}

void TebElementNodeList::NodesDestroyed(const TDOMNodes& nodes) {
  // Destroyed entries become null instead of being erased, so the other elements keep their
  // indexes while a caller loops over the list.
  for (TXMLNode*& node : FNodes)
    if (node != nullptr && nodes.Contains(node)) node = nullptr;
}

bool TebElementNodeList::References(const TDOMNodes& nodes) const {
  return std::any_of(FNodes.begin(), FNodes.end(), [&nodes](const TXMLNode* node) {
    return node != nullptr && nodes.Contains(node);
  });
}

TRef<IebNode> TebElementNodeList::Getitem(int index) {
  if (index < 0 || index >= Getlength()) LiteIndexError(index);
  TXMLNode* node = FNodes[static_cast<std::size_t>(index)];
  // A nulled entry still counts in Getlength, so a valid index may raise here; the entries around
  // it remain readable.
  if (node == nullptr) throw EDOMException(kDOMInvalidStateErr, kReplacedDocument);
  return MakeRef<TebElement>(FDOM, node, nullptr);
}

int TebElementNodeList::Getlength() {
  return static_cast<int>(FNodes.size());
}

}  // namespace halyard

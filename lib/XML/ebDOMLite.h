// The lightweight DOM's node objects: thin reference-counted wrappers around the nodes of the
// light XML model (XML/XMLLite.h), the attribute snapshots, the attribute map and the two node
// lists. The tree, its text and attributes live only in the light model. The document and the
// container TebDOM are in XML/ebDOMObjects.h.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "XML/ebDOMLiteIntf.h"
#include "XML/ebDOMTracking.h"
#include "core/ebInterfaceBase.h"

namespace halyard {

class TebDOM;
class TebNamedNodeMap;
class TebNodeList;

// ----------------------------------------------------------------------------------------------
// Node objects

// A view of one light-model node. Every navigation step makes a new wrapper. A node made by the
// document's factory operations, copied by cloneNode or taken out by removeChild/replaceChild is
// owned by its wrapper until it is put into a tree. A wrapper of a node that a replaced document
// (or replaced children) took with it raises EDOMException 11 instead of touching it.
class TebNode : public TebInterfacedObject, public virtual IebNode, protected TebDOMTracked {
 public:
  // `parent` is the remembered parent (null when not known).
  TebNode(const TRef<IebDOM>& dom, TXMLNode* node, TXMLNode* parent);
  ~TebNode() override;

  std::string GetnodeName() override;
  TRef<IebNode> appendChild(const TRef<IebNode>& newChild) override;
  TRef<IebNode> cloneNode(bool deep) override;
  TRef<IebNamedNodeMap> Getattributes() override;
  TRef<IebNodeList> GetchildNodes() override;
  TRef<IebNode> GetfirstChild() override;
  TXMLNode* GetImplementedBy() override;
  TRef<IebNode> GetlastChild() override;
  std::string GetlocalName() override;
  std::string GetnamespaceURI() override;
  TRef<IebNode> GetnextSibling() override;
  std::int16_t GetnodeType() override;
  std::string GetnodeValue() override;
  TRef<IebDocument> GetownerDocument() override;
  bool GetOwnNode() override;
  TRef<IebNode> GetparentNode() override;
  std::string Getprefix() override;
  TRef<IebNode> GetpreviousSibling() override;
  bool hasAttributes() override;
  bool hasChildNodes() override;
  TRef<IebNode> insertBefore(const TRef<IebNode>& newChild, const TRef<IebNode>& refChild) override;
  bool isSupported(std::string_view feature, std::string_view version) override;
  void normalize() override;
  TRef<IebNode> removeChild(const TRef<IebNode>& oldChild) override;
  TRef<IebNode> replaceChild(const TRef<IebNode>& newChild, const TRef<IebNode>& oldChild) override;
  void SetOwnNode(bool value) override;
  void Setprefix(std::string_view value) override;

  // The DOM the node belongs to, and the wrapped node (EDOMException 11 when it is gone).
  virtual TRef<IebDOM> GetDOM();
  virtual TXMLNode* GetXMLNode();

  // Makes this wrapper the owner of a node that is in no tree.
  void TakeOwnership(std::unique_ptr<TXMLNode> node);
  TebDOM& DOMObject() const { return *FDOMObject; }

 protected:
  // For the document node, whose DOM is its container: no counted reference, not tracked.
  explicit TebNode(TebDOM& containerDOM);

  void NodesDestroyed(const TDOMNodes& nodes) override;
  bool References(const TDOMNodes& nodes) const override;

 private:
  // The remembered parent, else the DOM's search (kept when found).
  TXMLNode* FindParent();
  TRef<IebNode> SiblingStep(int direction);
  TRef<IebNode> WrapChild(TXMLNode& parent, int index);
  // Takes `node` out of wherever it is (a tree or a holder) for insertion under `parent`, after
  // checking that it may go there.
  std::unique_ptr<TXMLNode> DetachForInsert(TebNode& child, TXMLNode& node, TXMLNode& parent);
  void CheckInsertable(TebNode& child, TXMLNode& node, TXMLNode& parent);

  TXMLNode* FParent;
  TRef<IebDOM> FDOM;
  TXMLNode* FXMLNode;
  bool FStale = false;
  bool FTracked;
  TebDOM* FDOMObject;
  std::unique_ptr<TebFreeNodes> FHolder;
  std::unique_ptr<TebNamedNodeMap> FAttributes;
  std::unique_ptr<TebNodeList> FNodeList;

  friend class TebNamedNodeMap;
  friend class TebNodeList;
};

// An element.
class TebElement : public TebNode, public virtual IebElement {
 public:
  using TebNode::TebNode;

  std::string GettagName() override;
  std::string getAttribute(std::string_view name) override;
  TRef<IebAttr> getAttributeNode(std::string_view name) override;
  TRef<IebAttr> getAttributeNodeNS(std::string_view namespaceURI,
                                   std::string_view localName) override;
  std::string getAttributeNS(std::string_view namespaceURI, std::string_view localName) override;
  TRef<IebNodeList> getElementsByTagName(std::string_view name) override;
  TRef<IebNodeList> getElementsByTagNameNS(std::string_view namespaceURI,
                                           std::string_view localName) override;
  std::string GetinnerHTML() override;
  bool hasAttribute(std::string_view name) override;
  bool hasAttributeNS(std::string_view namespaceURI, std::string_view localName) override;
  void removeAttribute(std::string_view name) override;
  TRef<IebAttr> removeAttributeNode(const TRef<IebAttr>& oldAttr) override;
  void removeAttributeNS(std::string_view namespaceURI, std::string_view localName) override;
  void setAttribute(std::string_view name, std::string_view value) override;
  TRef<IebAttr> setAttributeNode(const TRef<IebAttr>& newAttr) override;
  TRef<IebAttr> setAttributeNodeNS(const TRef<IebAttr>& newAttr) override;
  void setAttributeNS(std::string_view namespaceURI, std::string_view localName,
                      std::string_view value) override;
  void SetinnerHTML(std::string_view value) override;

 private:
  std::string NSName(std::string_view namespaceURI, std::string_view localName);
};

// Text or comment: the text read with character references resolved, written escaped.
class TebCharacterData : public TebNode, public virtual IebCharacterData {
 public:
  using TebNode::TebNode;

  std::string Getdata() override;
  void appendData(std::string_view arg) override;
  void deleteData(int offset, int count) override;
  int Getlength() override;
  void insertData(int offset, std::string_view arg) override;
  void replaceData(int offset, int count, std::string_view arg) override;
  void Setdata(std::string_view value) override;
  std::string substringData(int offset, int count) override;
};

class TebText : public TebCharacterData, public virtual IebText {
 public:
  using TebCharacterData::TebCharacterData;
  TRef<IebText> splitText(int offset) override;
};

class TebComment : public TebCharacterData, public virtual IebComment {
 public:
  using TebCharacterData::TebCharacterData;
};

// ----------------------------------------------------------------------------------------------
// Attribute snapshots

// An attribute's name and value copied when the snapshot is made, bound to the element they were
// read from or written to (or to none).
class TebAttrNode : public TebInterfacedObject, public virtual IebAttr, protected TebDOMTracked {
 public:
  TebAttrNode(TXMLNode* node, const TRef<IebDOM>& dom, std::string_view name,
              std::string_view value);
  ~TebAttrNode() override;

  std::string GetnodeName() override;
  TRef<IebNode> appendChild(const TRef<IebNode>& newChild) override;
  TRef<IebNode> cloneNode(bool deep) override;
  TRef<IebNamedNodeMap> Getattributes() override;
  TRef<IebNodeList> GetchildNodes() override;
  TRef<IebNode> GetfirstChild() override;
  TXMLNode* GetImplementedBy() override;
  TRef<IebNode> GetlastChild() override;
  std::string GetlocalName() override;
  std::string GetnamespaceURI() override;
  TRef<IebNode> GetnextSibling() override;
  std::int16_t GetnodeType() override;
  std::string GetnodeValue() override;
  TRef<IebDocument> GetownerDocument() override;
  bool GetOwnNode() override;
  TRef<IebNode> GetparentNode() override;
  std::string Getprefix() override;
  TRef<IebNode> GetpreviousSibling() override;
  bool hasAttributes() override;
  bool hasChildNodes() override;
  TRef<IebNode> insertBefore(const TRef<IebNode>& newChild, const TRef<IebNode>& refChild) override;
  bool isSupported(std::string_view feature, std::string_view version) override;
  void normalize() override;
  TRef<IebNode> removeChild(const TRef<IebNode>& oldChild) override;
  TRef<IebNode> replaceChild(const TRef<IebNode>& newChild, const TRef<IebNode>& oldChild) override;
  void SetOwnNode(bool value) override;
  void Setprefix(std::string_view value) override;

  std::string Getname() override;
  TRef<IebElement> GetownerElement() override;
  bool Getspecified() override;
  std::string GetValue() override;
  void SetValue(std::string_view value) override;

 protected:
  void NodesDestroyed(const TDOMNodes& nodes) override;
  bool References(const TDOMNodes& nodes) const override;

 private:
  std::string FAttrName;
  std::string FAttrValue;
  TXMLNode* FXMLNode;
  TRef<IebDOM> FDOM;
  bool FElementGone = false;
  TebDOM* FDOMObject;
};

// ----------------------------------------------------------------------------------------------
// Attribute map and node lists

// The attributes of one node object's node; contained in (and counted by) that node object.
class TebNamedNodeMap : public TebInterfacedObject, public virtual IebNamedNodeMap {
 public:
  explicit TebNamedNodeMap(TebNode& owner);

  TRef<IebNode> getNamedItem(std::string_view name) override;
  int Getlength() override;
  TRef<IebNode> getNamedItemNS(std::string_view namespaceURI, std::string_view localName) override;
  TRef<IebNode> item(int index) override;
  TRef<IebNode> removeNamedItem(const TRef<IebNode>& node) override;
  TRef<IebNode> removeNamedItemNS(std::string_view namespaceURI,
                                  std::string_view localName) override;
  TRef<IebNode> setNamedItem(const TRef<IebNode>& node) override;
  TRef<IebNode> setNamedItemNS(const TRef<IebNode>& arg) override;

 private:
  TRef<IebNode> Snapshot(TXMLNode& node, std::string_view name);
  // A snapshot of the attribute, deleted; null when there is none.
  TRef<IebNode> RemoveByName(const std::string& name);
  std::string NSName(std::string_view namespaceURI, std::string_view localName);

  TebNode& FOwner;
};

// The live children of one node object's node; contained in (and counted by) that node object.
class TebNodeList : public TebInterfacedObject, public virtual IebNodeList {
 public:
  explicit TebNodeList(TebNode& owner);

  TRef<IebNode> Getitem(int index) override;
  int Getlength() override;

 private:
  TebNode& FOwner;
};

// The elements named as asked below one element, collected once when the list is made.
class TebElementNodeList : public TebInterfacedObject,
                           public virtual IebNodeList,
                           protected TebDOMTracked {
 public:
  TebElementNodeList(const TRef<IebDOM>& dom, TXMLNode* node, std::string_view name);
  ~TebElementNodeList() override;

  TRef<IebNode> Getitem(int index) override;
  int Getlength() override;

 protected:
  void NodesDestroyed(const TDOMNodes& nodes) override;
  bool References(const TDOMNodes& nodes) const override;

 private:
  TRef<IebDOM> FDOM;
  // Entries whose element was destroyed are null.
  std::vector<TXMLNode*> FNodes;
  TebDOM* FDOMObject;
};

// The text before the first colon of a name, the whole name when it has none; and the text after
// it, again the whole name without one.
std::string DOMNamePrefix(std::string_view name);
std::string DOMNameLocalPart(std::string_view name);

}  // namespace halyard
